/*
 * Owns the system tray icon and its two-entry menu and turns user gestures into showRequested or
 * quitRequested signals. Menu entries emit directly; icon activations are mapped to a
 * HostRules::TrayEvent and decided by HostRules::trayAction. ensurePresent has to succeed before
 * showBalloon does anything, because balloons are dropped while the icon is hidden. setTexts can
 * be called again at any time to relabel the icon and menu.
 */
#include "host_tray.h"

#include "host_log.h"
#include "host_rules.h"

#include <QAction>
#include <QIcon>

namespace {
// Unknown, the only other reason, maps to Other, which trayAction answers with Nothing.
HostRules::TrayEvent trayEvent(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return HostRules::TrayEvent::Click;
    case QSystemTrayIcon::DoubleClick:
        return HostRules::TrayEvent::DoubleClick;
    case QSystemTrayIcon::MiddleClick:
        return HostRules::TrayEvent::MiddleClick;
    case QSystemTrayIcon::Context:
        return HostRules::TrayEvent::ContextMenu;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return HostRules::TrayEvent::Other;
}
} // namespace

HostTray::HostTray(const TrayTexts &texts, QObject *parent)
    : QObject(parent), m_icon(QIcon(QStringLiteral(":/host/app_icon_rounded.png")))
{
    // Labels start empty and are filled by setTexts at the end of the constructor, which needs
    // both actions to exist.
    m_openAction = m_menu.addAction(QString());
    m_openAction->setObjectName(QStringLiteral("trayOpenAction"));
    m_openAction->setData(HostRules::kMenuOpenId);
    m_menu.setDefaultAction(m_openAction);
    m_menu.addSeparator();
    m_quitAction = m_menu.addAction(QString());
    m_quitAction->setObjectName(QStringLiteral("trayQuitAction"));
    m_quitAction->setData(HostRules::kMenuQuitId);

    // The Open entry and a click on the icon end in the same signal.
    connect(m_openAction, &QAction::triggered, this, &HostTray::showRequested);
    connect(m_quitAction, &QAction::triggered, this, &HostTray::quitRequested);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &HostTray::onActivated);

    // The menu belongs to the icon: a right click (or the platform's context gesture) opens it.
    m_icon.setContextMenu(&m_menu);
    setTexts(texts);
}

HostTray::~HostTray()
{
    // Detaches the menu before the members are destroyed, so the icon holds no pointer to a menu
    // that may already be gone.
    m_icon.setContextMenu(nullptr);
    m_icon.hide();
}

bool HostTray::ensurePresent()
{
    // An icon already shown counts as present, so repeated calls do not show it again.
    if (m_icon.isVisible())
        return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon.show();
    // show() gives no result, so visibility is checked again afterwards; a refusal is logged and
    // reported as false.
    if (!m_icon.isVisible()) {
        hostLog("vontari.window", QStringLiteral("tray icon could not be added"));
        return false;
    }
    return true;
}

void HostTray::remove()
{
    m_icon.hide();
}

void HostTray::showBalloon(const QString &title, const QString &text)
{
    // Nothing is queued: a balloon asked for while the icon is hidden is lost.
    if (m_icon.isVisible())
        m_icon.showMessage(title, text, QSystemTrayIcon::Information);
}

void HostTray::setTexts(const TrayTexts &texts)
{
    m_icon.setToolTip(texts.tooltip);
    m_openAction->setText(texts.openItem);
    m_quitAction->setText(texts.quitItem);
}

void HostTray::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // The context menu itself is opened by the icon; only clicks need an answer here.
    if (HostRules::trayAction(trayEvent(reason)) == HostRules::TrayAction::Show)
        emit showRequested();
}
