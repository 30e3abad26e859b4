#include "mail_request_policy.h"

bool MailRequestPolicy::allows(const QUrl &url, Kind kind, bool allowRemoteImages)
{
    const QString scheme = url.scheme().toLower();
    switch (kind) {
    case Kind::document:
        // The locked-down document loaded from memory; a navigation anywhere else is refused.
        return scheme == QLatin1String("data");
    case Kind::image:
        // Inline images (cid: resolved to data URIs) never leave the process.
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            return true;
        return allowRemoteImages && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    case Kind::other:
        return false;
    }
    return false;
}
