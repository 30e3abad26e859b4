#pragma once

#include "host_desktop_channel.h"

#include <QObject>
#include <QQuickView>

class TrayPresence;

// The host's one top-level window: a Qt Quick view the application module renders into, hidden until
// its first frame. Closing hides it to the tray (or minimises it when there is no tray icon); only Quit
// ends it. It also answers the module's desktop channel.
class MainWindow final : public QObject {
    Q_OBJECT
public:
    static constexpr int kInitialX = 10;
    static constexpr int kInitialY = 10;
    static constexpr int kInitialWidth = 1280;
    static constexpr int kInitialHeight = 720;

    MainWindow(TrayPresence &tray, bool startMinimized, bool albanian, QObject *parent = nullptr);
    ~MainWindow() override;

    // Loads the module at modulePath and starts it with the arguments, this window, its engine and the
    // channel. False when the module could not be loaded or did not start.
    bool start(const QString &modulePath, const QStringList &arguments);

    QQuickView *view() { return &m_view; }
    DesktopChannel *channel() { return &m_channel; }

    bool isAlbanian() const { return m_albanian; }
    int unreadCount() const { return m_unread; }
    bool shownOnce() const { return m_shownOnce; }
    bool balloonShown() const { return m_balloonShown; }

public slots:
    // Brings the window back: maximised the first time, restored when minimised, then to the front.
    void show();
    // Ends the run: removes the tray icon, closes the window and emits finished().
    void quit();
    void setAlbanian(bool albanian);
    // The tray's tooltip shows this number of unread emails (none for 0).
    void setUnreadCount(int unread);

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onFirstFrame();
    void onCloseRequested();

    TrayPresence &m_tray;
    QQuickView m_view;
    HostDesktopChannel m_channel;
    bool m_startMinimized = false;
    bool m_albanian = false;
    int m_unread = 0;
    bool m_shownOnce = false;
    bool m_quitting = false;
    bool m_balloonShown = false;
};
