#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

// A private X server (Xvfb) for one test binary, for screens that need a real display (Qt WebEngine under
// xcb). Xvfb picks a free display number itself and reports it on a pipe (-displayfd), so parallel test
// runs never collide. Plain POSIX process handling: it is meant to start before the application object
// exists. useForThisProcess() points DISPLAY and QT_QPA_PLATFORM of this process at it; the destructor
// stops the server and restores both.
class XvfbFixture {
public:
    XvfbFixture() = default;
    ~XvfbFixture();
    XvfbFixture(const XvfbFixture &) = delete;
    XvfbFixture &operator=(const XvfbFixture &) = delete;

    // False with a readable reason in error() when the server did not come up in time. screen: Xvfb's
    // "WIDTHxHEIGHTxDEPTH".
    bool start(int timeoutMs = 20000, const QByteArray &screen = "1280x1024x24");
    void stop();
    // ":N" once started.
    QString display() const { return m_display; }
    QString error() const { return m_error; }
    // Sets DISPLAY to this server and QT_QPA_PLATFORM to xcb; call before QGuiApplication is created.
    void useForThisProcess();

private:
    QString logText() const;
    void restoreEnvironment();

    QTemporaryDir m_root;
    pid_t m_pid = -1;
    QString m_display;
    QString m_error;
    bool m_environmentSet = false;
    QByteArray m_previousDisplay;
    QByteArray m_previousPlatform;
    bool m_hadDisplay = false;
    bool m_hadPlatform = false;
};
