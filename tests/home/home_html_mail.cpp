/*
 * Builds one raw multipart/alternative message and stores it in the demo account's INBOX; the
 * message's HTML part carries the heading and paragraph texts that the screen tests look for.
 * message() assembles the headers and both parts as CRLF-separated bytes, with a fresh boundary, a
 * fresh Message-ID and the current UTC date. append() fills IMAP settings from the provider
 * fixture and builds the message for the account's own address. It then runs connect, append and
 * disconnect on a mail worker and waits up to 30 seconds for the UID.
 */
#include "home_html_mail.h"

#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/mail_socket_type.h"
#include "mail/protocol/services/mail_worker_pool.h"
#include "support/demo_provider_fixture.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QUuid>

namespace HomeHtmlMail {

QString subject()
{
    return QStringLiteral("Vontari web view check");
}

QString htmlHeading()
{
    return QStringLiteral("Përshëndetje nga faqja HTML");
}

QString htmlParagraph()
{
    return QStringLiteral("This paragraph only exists in the HTML part of the message.");
}

QByteArray message(const QString &to)
{
    // A new UUID per call gives each message its own boundary, which is reused for the opening,
    // middle and closing delimiters below.
    const QByteArray boundary = "vontari-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QByteArray html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
        "<table width=\"560\" cellpadding=\"0\" cellspacing=\"0\"><tr><td style=\"background:#0B45B5;"
        "color:#ffffff;padding:16px\"><h1 style=\"margin:0;font-size:24px\">" +
        htmlHeading().toUtf8() + "</h1></td></tr><tr><td style=\"padding:16px\"><p>" +
        htmlParagraph().toUtf8() +
        "</p><p>Lexo m&euml; shum&euml; n&euml; <a href=\"https://vontari.test/read\">faqen "
        "ton&euml;</a>.</p>"
        "</td></tr></table></body></html>";
    // Header lines end in CRLF and an empty line ends the headers. The last delimiter carries a
    // trailing "--" that closes the multipart body. Both parts are declared 8bit UTF-8, so the
    // UTF-8 text goes in unencoded.
    return "From: Arta Krasniqi <arta@vontari.test>\r\n"
           "To: " +
           to.toUtf8() + "\r\nSubject: " + subject().toUtf8() +
           "\r\nDate: " + QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1() +
           "\r\nMessage-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
           "@vontari.test>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/alternative; boundary=\"" +
           boundary + "\"\r\n\r\n--" + boundary +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
           "The plain-text alternative.\r\n--" +
           boundary +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + html +
           "\r\n--" + boundary + "--\r\n";
}

qint64 append(const DemoProviderFixture &provider)
{
    MailServerSettings settings;
    settings.host = provider.mailHost();
    settings.port = provider.imapsPort();
    settings.socketType = MailSocketType::implicitTls;
    settings.userName = provider.email();
    settings.password = provider.password();
    settings.extraCaFile = provider.caFile();
    const QByteArray data = message(provider.email());
    // Settings and bytes are captured by value, so the job handed to the worker holds its own
    // copies.
    auto work = [settings, data] {
        ImapConnection connection(settings);
        connection.connect();
        const std::optional<qint64> uid = connection.append(QStringLiteral("INBOX"), data, {});
        connection.disconnect();
        // An append that reports no UID yields 0.
        return uid.value_or(0);
    };
    return TestTask::run(runMailWorker<qint64>(std::move(work)), 30000);
}

} // namespace HomeHtmlMail
