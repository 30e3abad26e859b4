/*
 * Splits a recipient field into pieces, turns each piece into a bare address, checks the pieces,
 * and rewrites the field when a suggestion is picked. Everything rests on separators(), a single
 * left-to-right scan that finds separator positions outside quotes and angle brackets. pieces()
 * cuts the text at those positions, parse() and validate() work on the resulting pieces, and
 * _lastPieceStart() uses the last position to find the piece being typed. The functions keep no
 * state, so they can be called in any order.
 */
#include "mailbox/compose/compose_addresses.h"

#include "foundation/localization.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool isSeparator(QChar c)
{
    return c == u',' || c == u';' || c == u'\n';
}

// The start of every piece and the end of the text: the separators outside quotes and angle brackets.
QList<qsizetype> separators(const QString &text)
{
    QList<qsizetype> found;
    bool quoted = false;
    bool angled = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a backslash skips the next character, so \" does not end the quoted
            // run. On the last character the skip runs past the end and the loop stops.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                quoted = false;
            else if (c == u'\n')
                quoted = false, found.append(i); // a line feed always ends a piece
        } else if (angled) {
            // Quotes are not tracked inside angle brackets, so a quote there does not start a
            // quoted run.
            if (c == u'>')
                angled = false;
            else if (c == u'\n')
                angled = false, found.append(i);
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'<') {
            angled = true;
        } else if (isSeparator(c)) {
            found.append(i);
        }
    }
    return found;
}

bool isBareAddress(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[^@\\s<>\"\\x00]+@[^@\\s<>\"\\x00]+\\.[^@\\s<>\"\\x00]+$"));
    return pattern.match(text).hasMatch();
}

struct NamedAddress {
    QString name;
    QString address;
};

// "Name <address>" split in its two parts; absent when piece is not of that form.
std::optional<NamedAddress> named(const QString &piece)
{
    const QString text = piece.trimmed();
    if (!text.endsWith(u'>'))
        return std::nullopt;
    const qsizetype open = text.lastIndexOf(u'<');
    if (open < 0)
        return std::nullopt;
    return NamedAddress{text.left(open).trimmed(), text.mid(open + 1, text.size() - open - 2).trimmed()};
}

// A display name as written before "<": plain text without angle brackets or quotes, or one quoted string.
bool isValidName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[^<>\"\\r\\n\\x00]*$"));
    static const QRegularExpression quoted(
        QStringLiteral("^\"(?:[^\"\\\\\\r\\n\\x00]|\\\\[^\\r\\n\\x00])*\"$"));
    return plain.match(name).hasMatch() || quoted.match(name).hasMatch();
}

} // namespace

QString RecipientProblem::text() const
{
    switch (kind) {
    case Kind::noRecipient:
        return AppText::tr(QStringLiteral("Enter at least one recipient."),
                           QStringLiteral("Vendos të paktën një marrës."));
    case Kind::invalidAddress:
        return AppText::tr(QStringLiteral("Invalid address: "), QStringLiteral("Adresë e pavlefshme: ")) +
               piece;
    }
    // Reached only for a Kind value outside the two handled cases.
    return {};
}

QStringList ComposeAddresses::pieces(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    QList<qsizetype> ends = separators(text);
    // The text's size is added as the final end, so the last piece runs to the end of the text.
    ends.append(text.size());
    for (const qsizetype end : ends) {
        const QString piece = text.mid(start, end - start).trimmed();
        if (!piece.isEmpty())
            out.append(piece);
        start = end + 1;
    }
    return out;
}

QString ComposeAddresses::addressOf(const QString &piece)
{
    const std::optional<NamedAddress> parts = named(piece);
    // Only a well-formed "Name <address>" is reduced to its address. A piece such as "<bad>" comes
    // back whole, trimmed.
    if (parts && isValidName(parts->name) && isBareAddress(parts->address))
        return parts->address;
    return piece.trimmed();
}

QStringList ComposeAddresses::parse(const QString &text)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &piece : pieces(text)) {
        const QString address = addressOf(piece);
        if (seen.contains(address.toLower()))
            continue;
        seen.insert(address.toLower());
        out.append(address);
    }
    return out;
}

bool ComposeAddresses::isValidEmail(const QString &piece)
{
    const QString text = piece.trimmed();
    if (isBareAddress(text))
        return true;
    const std::optional<NamedAddress> parts = named(text);
    return parts && isValidName(parts->name) && isBareAddress(parts->address);
}

std::optional<RecipientProblem> ComposeAddresses::validate(const QString &text, bool required)
{
    const QStringList all = pieces(text);
    // A blank field, or one made only of separators, has no pieces.
    if (all.isEmpty()) {
        if (required)
            return RecipientProblem{RecipientProblem::Kind::noRecipient, {}};
        return std::nullopt;
    }
    // Stops at the first bad piece, so only one problem is reported at a time.
    for (const QString &piece : all) {
        if (!isValidEmail(piece))
            return RecipientProblem{RecipientProblem::Kind::invalidAddress, piece};
    }
    return std::nullopt;
}

qsizetype ComposeAddresses::_lastPieceStart(const QString &text)
{
    const QList<qsizetype> found = separators(text);
    // With no separator the whole text is the last piece. Otherwise the last piece starts one past
    // the last separator, even when a quote or bracket is still open at the end.
    return found.isEmpty() ? 0 : found.last() + 1;
}

QString ComposeAddresses::currentToken(const QString &text)
{
    return text.mid(_lastPieceStart(text)).trimmed().toLower();
}

QString ComposeAddresses::applySuggestion(const QString &typed, const QString &label)
{
    QString entry = label.trimmed();
    const std::optional<NamedAddress> parts = named(entry);
    if (parts && !parts->name.isEmpty() && !parts->name.startsWith(u'"')) {
        static const QRegularExpression special(QStringLiteral("[,;\"<>\\\\]"));
        if (parts->name.contains(special)) {
            QString name = parts->name;
            // Backslashes are escaped before quotes. In the other order, the backslashes added in
            // front of quotes would be doubled.
            name.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
            entry = u'"' + name + QStringLiteral("\" <") + parts->address + u'>';
        }
    }
    // A line feed would split the entry into two pieces, so CR is dropped and LF becomes a space.
    entry.remove(u'\r').replace(u'\n', u' ');
    // The white space typed after the last separator stays.
    qsizetype start = _lastPieceStart(typed);
    while (start < typed.size() && typed.at(start).isSpace())
        ++start;
    return typed.left(start) + entry + QStringLiteral(", ");
}
