/*
 * Decides each web request of a message view. The request's resource type is reduced to a policy
 * kind, MailRequestPolicy judges the URL, and the outcome is signalled; a refused request is also
 * blocked, counted and logged.
 */
#include "mail_request_interceptor.h"

#include "foundation/log.h"
#include "mail_request_policy.h"

namespace {

// Only main-frame navigations and images are told apart. Scripts, stylesheets, fonts, subframes
// and every other type fall to other, which the policy always refuses.
MailRequestPolicy::Kind kindOf(const QWebEngineUrlRequestInfo &info)
{
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        return MailRequestPolicy::Kind::document;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
        return MailRequestPolicy::Kind::image;
    default:
        return MailRequestPolicy::Kind::other;
    }
}

} // namespace

void MailRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    if (MailRequestPolicy::allows(url, kindOf(info), m_allowRemoteImages)) {
        emit requestAllowed(url);
        return;
    }
    info.block(true);
    // Counted before the signal goes out, so a slot reading blockedCount() already sees this
    // request.
    ++m_blocked;
    logLine("vontari.mail_html", QStringLiteral("blocked request: resource type %1, %2://%3")
                                     .arg(int(info.resourceType()))
                                     .arg(url.scheme(), url.host()));
    emit requestBlocked(url);
}
