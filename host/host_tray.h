#pragma once

#include "tray_presence.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;

// The notification-area icon with its two-item menu ("Open", separator, "Quit") and the balloon.
// A click or double click on the icon asks for the window; the menu's items ask for Show and Quit.
class HostTray final : public QObject, public TrayPresence {
    Q_OBJECT
public:
    explicit HostTray(const TrayTexts &texts, QObject *parent = nullptr);
    ~HostTray() override;

    bool ensurePresent() override;
    void remove() override;
    void showBalloon(const QString &title, const QString &text) override;
    void setTexts(const TrayTexts &texts) override;

    QMenu *menu() { return &m_menu; }
    QSystemTrayIcon *icon() { return &m_icon; }

signals:
    void showRequested();
    void quitRequested();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    QMenu m_menu;
    QSystemTrayIcon m_icon;
    QAction *m_openAction = nullptr;
    QAction *m_quitAction = nullptr;
};
