#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A real freedesktop notification server for one test binary: dunst on a given X display and D-Bus session
// bus, with notifications that never time out and a history that keeps them. dunstctl (on the same bus)
// reads the server's state and performs a notification's default action, as a click on it does.
class DunstFixture {
public:
    DunstFixture() = default;
    ~DunstFixture();
    DunstFixture(const DunstFixture &) = delete;
    DunstFixture &operator=(const DunstFixture &) = delete;

    // Starts dunst and waits until it owns "org.freedesktop.Notifications" on busAddress. False with a
    // reason in error() otherwise.
    bool start(const QString &display, const QString &busAddress, int timeoutMs = 20000);
    void stop();
    QString error() const { return m_error; }

    // Notifications on screen now; -1 when dunstctl failed.
    int displayedCount() const;
    // Notifications in the history (closed ones), newest first: members "appname", "summary", "body",
    // "id", "icon_path", "category" as plain values.
    QList<QJsonObject> history() const;
    // Performs the default action of the newest notification on screen (what a click does).
    bool invokeDefaultAction() const;
    // Closes everything on screen (so it moves to the history).
    bool closeAll() const;

private:
    bool dunstctl(const QStringList &arguments, QByteArray *output = nullptr) const;
    QProcessEnvironment environment() const;

    QTemporaryDir m_root;
    QString m_display;
    QString m_busAddress;
    QString m_error;
    std::unique_ptr<QProcess> m_process;
};
