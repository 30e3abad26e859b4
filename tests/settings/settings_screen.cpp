/*
 * Drives the settings screens of a signed-in HomeScreen in UI tests. open signs in, opens the
 * settings and waits for their view model to finish loading. The accessors fetch each page's view
 * model through its QML item's model property. click, openPage and back find items by objectName,
 * click their centre in the window and wait for pages to appear or disappear. Every method besides
 * open dereferences home, so it must not be null after open.
 */
#include "settings_screen.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>

namespace {

template <typename T> T *modelOf(const HomeScreen &home, const QString &page)
{
    // Returns null when the page is not shown, or when its model property does not hold a T.
    QQuickItem *item = home.find(page);
    return item ? item->property("model").value<T *>() : nullptr;
}

} // namespace

SettingsScreen SettingsScreen::open(const DemoProviderFixture &provider, const QString &language, int width)
{
    SettingsScreen screen;
    screen.home = HomeScreen::signedIn(provider, language, width);
    if (!screen.home)
        return screen;
    screen.home->viewModel()->openSettings();
    // Waits up to HomeScreen::loadTimeoutMs. On timeout home is reset, so the caller sees a null
    // home.
    const bool loaded = QTest::qWaitFor(
        [&] {
            SettingsViewModel *vm = screen.settings();
            return vm && !vm->loading();
        },
        HomeScreen::loadTimeoutMs);
    if (!loaded)
        screen.home.reset();
    return screen;
}

SettingsViewModel *SettingsScreen::settings() const
{
    return modelOf<SettingsViewModel>(*home, QStringLiteral("settingsPage"));
}

SyncSettingsViewModel *SettingsScreen::sync() const
{
    return modelOf<SyncSettingsViewModel>(*home, QStringLiteral("syncSettingsPage"));
}

AccountsViewModel *SettingsScreen::accounts() const
{
    return modelOf<AccountsViewModel>(*home, QStringLiteral("accountsPage"));
}

AboutViewModel *SettingsScreen::about() const
{
    return modelOf<AboutViewModel>(*home, QStringLiteral("aboutPage"));
}

bool SettingsScreen::openPage(const QString &entry, const QString &page)
{
    // The entry is scrolled into view first so that the click lands on it.
    scrollTo(QStringLiteral("settingsFlick"), entry);
    if (!click(entry))
        return false;
    return QTest::qWaitFor([&] { return home->find(page) != nullptr; }, 10000);
}

bool SettingsScreen::back(const QString &backButton, const QString &page)
{
    if (!click(backButton))
        return false;
    return QTest::qWaitFor([&] { return home->find(page) == nullptr; }, 10000);
}

bool SettingsScreen::click(const QString &name, const QString &under)
{
    // Pending deletions are flushed first, so items of a page that is closing are not found and
    // clicked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!QTest::qWaitFor([&] { return home->find(name, under) != nullptr; }, 5000))
        return false;
    QQuickItem *item = home->find(name, under);
    if (!item->isEnabled())
        return false;
    // The click point is the item's centre mapped into scene coordinates, which is what the
    // window's mouse event expects.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&home->window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

bool SettingsScreen::isEnabled(const QString &name) const
{
    QQuickItem *item = home->find(name);
    return item && item->isEnabled();
}

void SettingsScreen::scrollTo(const QString &flickable, const QString &name)
{
    QQuickItem *flick = home->find(flickable);
    QQuickItem *item = home->find(name);
    if (!flick || !item)
        return;
    QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
    const double y = item->mapToItem(content, QPointF(0, 0)).y();
    // maxY is never below zero, so content shorter than the view does not scroll.
    const double maxY = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
    // Puts the item a third of the way down the view. For example, item at y 900, view 600,
    // content 1200: 900 − 200 = 700, clamped to maxY 600.
    flick->setProperty("contentY", std::clamp(y - flick->height() / 3, 0.0, maxY));
    QCoreApplication::processEvents();
}
