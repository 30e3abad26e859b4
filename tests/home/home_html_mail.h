#pragma once

#include <QByteArray>
#include <QString>

class DemoProviderFixture;

// One HTML message (text and HTML alternatives) put into the demo account's INBOX over IMAP and dated now,
// so that it heads All Inboxes: the seeded mailbox leaves it to chance which rows have HTML bodies.
namespace HomeHtmlMail {

QString subject();
// Text of the HTML part only (the plain-text alternative says something else): seen in a rendered page,
// it came from the HTML.
QString htmlHeading();
QString htmlParagraph();

QByteArray message(const QString &to);
// The new message's UID; throws what the IMAP connection throws.
qint64 append(const DemoProviderFixture &provider);

} // namespace HomeHtmlMail
