#pragma once

#include <QString>
#include <QStringList>

// vontari-mailtool sanitize [--remote-images] [--no-tracker-removal] [--dark]: mail HTML in, the complete
// document the reader's web view would show out, built with the same processing and document arguments.
struct SanitizeCommand {
    bool remoteImages = false;
    bool removeTrackingPixels = true;
    bool dark = false;

    // The options after "sanitize". Throws MailToolError (usage) for anything else.
    static SanitizeCommand parse(const QStringList &options);
    // The reader's document for this HTML; the placeholder text is in the current language.
    QString run(const QString &html) const;

    bool operator==(const SanitizeCommand &) const = default;
};
