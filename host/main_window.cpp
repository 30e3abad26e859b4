/*
 * Drives the host's one window: the constructor prepares the Quick view and the tray texts,
 * start() loads the module and arranges the first show, and show, quit and close handling each ask
 * HostRules which action to take. The flags m_shownOnce, m_quitting and m_balloonShown are shared
 * across these methods. Once quit() sets m_quitting, show(), the first-frame show and the close
 * interception all stand down. The channel's three actions call back into show, setAlbanian and
 * setUnreadCount.
 */
#include "main_window.h"

#include "first_page_probe.h"
#include "host_log.h"
#include "host_rules.h"
#include "module_loader.h"
#include "tray_presence.h"

#include <QEvent>
#include <QIcon>
#include <QTimer>

// The channel's actions capture this. They are safe to call only while the window lives; the
// channel is a member, so it is destroyed together with the window.
MainWindow::MainWindow(TrayPresence &tray, bool startMinimized, bool albanian, QObject *parent)
    : QObject(parent), m_tray(tray),
      m_channel(HostDesktopChannel::Actions{[this] { show(); }, [this](bool value) { setAlbanian(value); },
                                            [this](int unread) { setUnreadCount(unread); }}),
      m_startMinimized(startMinimized), m_albanian(albanian)
{
    m_view.setTitle(QStringLiteral("Vontari Mail"));
    m_view.setIcon(QIcon(QStringLiteral(":/host/app_icon_rounded.png")));
    m_view.setResizeMode(QQuickView::SizeRootObjectToView);
    m_view.setGeometry(kInitialX, kInitialY, kInitialWidth, kInitialHeight);
    // Every Close event sent to the view passes through eventFilter first, which turns it into
    // hide-to-tray or minimise.
    m_view.installEventFilter(this);
    // At construction the unread count is still 0, so the tooltip shows only the program name.
    m_tray.setTexts(TrayTexts::forLanguage(m_albanian));
}

MainWindow::~MainWindow()
{
    // Detached before the view member is destroyed, so the filter is no longer consulted for it.
    m_view.removeEventFilter(this);
    m_tray.remove();
}

bool MainWindow::start(const QString &modulePath, const QStringList &arguments)
{
    // Queued so onFirstFrame runs on this object's thread, wherever frameSwapped is emitted;
    // single-shot so only the first frame triggers it.
    connect(&m_view, &QQuickWindow::frameSwapped, this, &MainWindow::onFirstFrame,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    FirstPageProbe::attachIfRequested(m_view);
    const AppEntryContext context{arguments, m_view.engine(), &m_view, &m_channel};
    QString failure;
    // On failure the reason is logged and false returned; main then skips the event loop and exits
    // with kExitStartFailed.
    if (!ModuleLoader::start(modulePath, context, &failure)) {
        hostLog("vontari.window", failure);
        return false;
    }
    // Qt renders no frame for a window that was never exposed, so a hidden window would wait for its
    // first frame forever. Its first frame is due on the first turn of the event loop, once the
    // module's own start-up work has run; a window the module exposed itself reports frameSwapped first.
    QTimer::singleShot(0, this, &MainWindow::onFirstFrame);
    return true;
}

void MainWindow::onFirstFrame()
{
    // Both the queued frameSwapped and the zero timer can reach here, so m_shownOnce turns the
    // second call into a no-op. m_quitting keeps a quit that arrives before the first frame from
    // reopening the window.
    if (HostRules::showAfterFirstFrame(m_startMinimized) && !m_shownOnce && !m_quitting) {
        m_view.showMaximized();
        m_shownOnce = true;
    }
}

void MainWindow::show()
{
    if (m_quitting)
        return;
    // The action depends on whether the window was ever shown and whether it is minimised right
    // now.
    switch (HostRules::showAction(m_shownOnce, m_view.windowStates().testFlag(Qt::WindowMinimized))) {
    case HostRules::ShowAction::ShowMaximized:
        m_view.showMaximized();
        m_shownOnce = true;
        break;
    case HostRules::ShowAction::Restore:
        // Keeps a maximised window maximised, like restoring from the taskbar.
        m_view.setWindowStates(m_view.windowStates() & ~Qt::WindowMinimized);
        m_view.setVisible(true);
        break;
    case HostRules::ShowAction::ShowNormal:
        // setVisible rather than show(): show() would also reset the user's maximised state.
        m_view.setVisible(true);
        break;
    }
    // Raising and activating happen after every branch, so a visible window behind others also
    // comes forward.
    m_view.raise();
    m_view.requestActivate();
}

void MainWindow::quit()
{
    // Tray Quit and the session ending can both arrive. Without this guard, finished() would be
    // emitted twice.
    if (m_quitting)
        return;
    // Set before close() so the event filter lets this Close through instead of hiding the window.
    m_quitting = true;
    m_tray.remove();
    m_view.close();
    emit finished();
}

void MainWindow::setAlbanian(bool albanian)
{
    m_albanian = albanian;
    // The texts are pushed even when the language is unchanged, and the current unread count is
    // kept.
    m_tray.setTexts(TrayTexts::forLanguage(albanian, m_unread));
}

void MainWindow::setUnreadCount(int unread)
{
    // An unchanged count skips rebuilding and resetting the tray texts.
    if (m_unread == unread)
        return;
    m_unread = unread;
    m_tray.setTexts(TrayTexts::forLanguage(m_albanian, m_unread));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only the view's own Close is intercepted, and only while not quitting. Ignoring the event
    // and returning true keeps the window alive.
    if (watched == &m_view && event->type() == QEvent::Close && !m_quitting) {
        event->ignore();
        onCloseRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MainWindow::onCloseRequested()
{
    // ensurePresent() tries to add the icon first, so hiding is chosen only when there is a tray
    // to return from.
    const HostRules::CloseAction action = HostRules::closeAction(m_quitting, m_tray.ensurePresent());
    switch (action) {
    case HostRules::CloseAction::Close:
        return;
    case HostRules::CloseAction::HideToTray:
        m_view.hide();
        // m_balloonShown is passed to the rule and set after each balloon, so the rule can limit
        // how often the balloon appears.
        if (HostRules::showBalloonOnHide(action, m_balloonShown)) {
            // Balloon texts do not depend on the unread count, so the default 0 is enough here.
            const TrayTexts texts = TrayTexts::forLanguage(m_albanian);
            m_tray.showBalloon(texts.balloonTitle, texts.balloonText);
            m_balloonShown = true;
        }
        return;
    case HostRules::CloseAction::Minimize:
        // OR-ing in the minimised flag keeps any maximised state, so restoring later returns to
        // it.
        m_view.setWindowStates(m_view.windowStates() | Qt::WindowMinimized);
        return;
    }
}
