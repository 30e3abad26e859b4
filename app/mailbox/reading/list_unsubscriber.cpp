/*
 * Carries out a list unsubscribe: any non-mailto target goes to the URL opener, and a mailto
 * target becomes a plain-text message sent through the SMTP service. Either way the caller gets
 * back a display text, not an exception.
 */
#include "mailbox/reading/list_unsubscriber.h"

#include "foundation/localization.h"
#include "foundation/log.h"
#include "mail/protocol/services/smtp_mail_exception.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/mail_error_text.h"

#include <QUrlQuery>

namespace {

// Fully decoded value of the first query item whose key equals name ignoring case, e.g.
// "?Subject=stop" gives "stop" for "subject"; fallback when none matches.
QString queryValue(const QUrl &target, const QString &name, const QString &fallback)
{
    const QUrlQuery query(target);
    // Keys are compared without case: list servers write "Subject" as often as "subject".
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    }
    return fallback;
}

} // namespace

ListUnsubscriber::ListUnsubscriber(SmtpMailService &smtp, UrlOpener opener)
    : m_smtp(smtp), m_opener(std::move(opener))
{}

QString ListUnsubscriber::sentText()
{
    return AppText::tr(QStringLiteral("Unsubscribe request sent."),
                       QStringLiteral("Kërkesa për çregjistrim u dërgua."));
}

QString ListUnsubscriber::browserFailedText()
{
    return AppText::tr(QStringLiteral("The unsubscribe page could not be opened."),
                       QStringLiteral("Faqja e çregjistrimit nuk u hap dot."));
}

QCoro::Task<QString> ListUnsubscriber::unsubscribe(StoredAccount account, QUrl target)
{
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("mailto")) {
        // Every scheme but mailto, http and https included, goes to the opener, and an empty
        // opener counts as a failure; only the host is logged, not the whole link.
        if (m_opener && m_opener(target)) {
            QString done = sentText();
            co_return done;
        }
        logLine("vontari.mail_html", QStringLiteral("cannot open link: ") + target.host());
        QString failed = browserFailedText();
        co_return failed;
    }
    // The decoded mailto path is the one To address; subject and body are "unsubscribe" when the
    // query lacks them.
    const QStringList to{target.path(QUrl::FullyDecoded).trimmed()};
    const QString subject = queryValue(target, QStringLiteral("subject"), QStringLiteral("unsubscribe"));
    const QString text = queryValue(target, QStringLiteral("body"), QStringLiteral("unsubscribe"));
    const QStringList none;
    const QString noHtml;
    const QList<OutgoingAttachment> noAttachments;
    // SMTP errors become their mail error text and other standard exceptions their message, so the
    // failure is returned as text.
    try {
        co_await m_smtp.send(account, to, none, none, subject, noHtml, text, noAttachments);
    } catch (const SmtpMailException &e) {
        QString failed = MailErrorText::of(e.error());
        co_return failed;
    } catch (const std::exception &e) {
        QString failed = QString::fromUtf8(e.what());
        co_return failed;
    }
    QString done = sentText();
    co_return done;
}
