#pragma once

#include "mail/protocol/html/mail_html_processing_result.h"

#include <QString>

// Turns untrusted mail HTML into HTML the reader may show: the allowlist sanitiser first, then the fixed
// removal steps, tracker removal and remote-image placeholders. Pure and stateless.
class MailHtmlProcessor {
public:
    static MailHtmlProcessingResult process(const QString &html, bool removeTrackingPixels,
                                            const QString &blockedImageText, bool loadRemoteImages);
    // Whether the unprocessed HTML refers to images on other hosts.
    static bool hasRemoteImages(const QString &html);

    // The placeholder that stands in for one blocked image.
    static QString placeholder(const QString &blockedImageText);
};
