/*
 * Sends body links to the desktop. open accepts only the schemes isOpenable allows and calls the
 * stored opener, which is QDesktopServices by default. It logs the reason whenever that opener
 * declines or throws.
 */
#include "mail_link_opener.h"

#include "foundation/log.h"

#include <QDesktopServices>

namespace {

bool openOnDesktop(const QUrl &url, QString *error)
{
    if (QDesktopServices::openUrl(url))
        return true;
    *error = QStringLiteral("no application accepted the %1 link").arg(url.scheme().toLower());
    return false;
}

} // namespace

MailLinkOpener::MailLinkOpener() : m_opener(openOnDesktop) {}

MailLinkOpener::MailLinkOpener(Opener opener) : m_opener(std::move(opener)) {}

bool MailLinkOpener::isOpenable(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

bool MailLinkOpener::open(const QUrl &url) const
{
    if (!isOpenable(url))
        return false;
    QString error;
    // An exception from an injected opener becomes the logged reason instead of leaving open();
    // the call then answers false.
    try {
        if (m_opener(url, &error))
            return true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    logLine("vontari.mail_html", QStringLiteral("cannot open link: ") + error);
    return false;
}
