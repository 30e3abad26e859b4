#pragma once

#include <QByteArray>
#include <QString>

// Texts that go into a header of an outgoing message (subject, addresses, file names, further header
// values): one line, whatever the text came from (typed, a template, a stored draft). The MIME library
// then encodes what is not plain ASCII (RFC 2047, RFC 2231).
class HeaderText {
public:
    // Line breaks, NUL and the other control characters (tabs included) become spaces; the text is trimmed.
    static QString singleLine(const QString &text);
    // The domain a Message-ID is made with: the sender's domain in its ASCII form, or "localhost" when that
    // is not a plain host name. (The library writes the Message-ID as it is given.)
    static QByteArray messageIdDomain(const QString &from);
};
