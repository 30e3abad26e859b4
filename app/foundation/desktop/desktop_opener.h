#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

// Hands a local file or a link to the desktop's default application and says whether one took it.
//
// On Linux the desktop's launcher (xdg-open) is run and watched: it ends with an error at once when no
// application handles the file's type, while a launcher still running after the grace time is waiting on the
// application it started, which counts as opened. Without a launcher (and on other platforms) Qt's own
// desktop services answer.
class DesktopOpener {
public:
    explicit DesktopOpener(QString launcher = defaultLauncher(),
                           std::chrono::milliseconds grace = std::chrono::seconds(3));

    // The desktop's launcher program, empty where Qt's desktop services are used instead.
    static QString defaultLauncher();

    // True when an application took the file or link.
    QCoro::Task<bool> open(QUrl url) const;

private:
    QString m_launcher;
    std::chrono::milliseconds m_grace;
};
