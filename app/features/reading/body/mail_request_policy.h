#pragma once

#include <QUrl>

// Which requests a message's web view may make. The document itself arrives as a data: URL; nothing
// else reaches the network, except images over http and https once the user allowed remote images for
// this message.
struct MailRequestPolicy {
    enum class Kind { document, image, other };

    static bool allows(const QUrl &url, Kind kind, bool allowRemoteImages);
};
