#pragma once

#include <QString>
#include <QVariantMap>

// Every text of the message reader in the chosen language, by key (see the .cpp for the keys).
struct MailReaderTexts {
    static QVariantMap all(bool albanian, qsizetype htmlLength, bool remoteImagesLoaded);
    static QString blockedImageText(bool albanian);
    // "Large email (N KB)": N is the length in UTF-16 code units divided by 1024, rounded up.
    static QString largeMessageTitle(bool albanian, qsizetype htmlLength);

    // The question before a link leaves: title, lead (above the address), open, cancel.
    static QVariantMap linkQuestion(bool albanian);
    // The warning when the link's text names another site than the one it leads to.
    static QString linkWarning(bool albanian, const QString &textHost, const QString &destinationHost);
    // A link that no application took.
    static QString linkFailed(bool albanian);
};
