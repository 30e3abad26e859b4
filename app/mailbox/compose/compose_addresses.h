#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Why a recipient field cannot be sent as it is. The text is chosen in the language current when it is shown.
struct RecipientProblem {
    enum class Kind { noRecipient, invalidAddress };
    Kind kind = Kind::noRecipient;
    QString piece; // the first piece that is not an address (invalidAddress)

    QString text() const;

    bool operator==(const RecipientProblem &) const = default;
};

// The recipient fields of the compose screen: a text of pieces separated by ",", ";" or line feeds, each a
// bare address or "Name <address>". A separator inside a quoted name ("Berisha, Ana" <ana@example.al>) or
// inside the angle brackets does not separate.
class ComposeAddresses {
public:
    // The pieces, trimmed, empty ones dropped.
    static QStringList pieces(const QString &text);
    // "Name <a@b.c>" gives "a@b.c"; any other piece is returned trimmed.
    static QString addressOf(const QString &piece);
    // The bare addresses to send to, in order, each once (compared without case).
    static QStringList parse(const QString &text);
    // A bare address, or a name (plain or quoted) followed by an address in angle brackets.
    static bool isValidEmail(const QString &piece);
    // The field's problem, or nothing when it can be sent; required: at least one recipient.
    static std::optional<RecipientProblem> validate(const QString &text, bool required);

    // The piece being typed (the last one), trimmed and lower-cased: what suggestions are searched for.
    static QString currentToken(const QString &text);
    // The typed text with its last piece replaced by the chosen contact's label and ", ". A name that holds a
    // separator or a quote is quoted, so that the entry stays one recipient.
    static QString applySuggestion(const QString &typed, const QString &label);

    // Where the last piece starts in text.
    static qsizetype _lastPieceStart(const QString &text);
};
