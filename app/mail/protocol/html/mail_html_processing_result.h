#pragma once

#include <QString>

// What MailHtmlProcessor::process hands back: the HTML that is safe to show.
struct MailHtmlProcessingResult {
    QString html;

    bool operator==(const MailHtmlProcessingResult &) const = default;
};
