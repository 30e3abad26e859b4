#pragma once

#include "mail/protocol/records/mail_message_item.h"

#include <QString>

#include <optional>

// The sending account's signature: its text and its (cleaned) HTML, either may be empty.
struct ComposeSignature {
    QString text;
    QString html;

    bool hasSignature() const { return !text.isEmpty() || !html.isEmpty(); }
    // The HTML in its "vontari-signature" block, or the text as HTML when there is no HTML.
    QString htmlBlock() const;
};

// The earlier message quoted below the text.
struct ComposeQuote {
    MailMessageItem message;
    bool isForward = false;
    bool loadRemoteImages = false; // the user allowed remote images for that message
};

struct ComposedBodies {
    QString html;
    QString plain;

    bool operator==(const ComposedBodies &) const = default;
};

// The two bodies that are sent, saved as a draft or scheduled: the user's text (without a signature it
// already ends with), then the signature when enabled, then the quote.
class ComposeBodies {
public:
    static ComposedBodies compose(const QString &body, const ComposeSignature &signature,
                                  bool signatureEnabled, const std::optional<ComposeQuote> &quote);
    // The body without the signature text when the body ends with it (only white space after it).
    static QString withoutSignatureText(const QString &body, const QString &signatureText);
    // The text escaped and wrapped in the body's font, line feeds as <br>.
    static QString plainToHtml(const QString &text);
    // "512 B", "1.5 KB", "2.0 MB".
    static QString formatSize(qint64 bytes);
};
