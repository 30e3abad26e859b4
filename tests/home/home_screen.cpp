/*
 * Drives the root screen fixture for the screen tests. signedIn() shows the screen, logs the
 * provider's account in and starts the app. It then polls until the home view model has finished
 * loading with at least one row, and returns null if any step fails. Lookups walk the window's
 * visible item tree by objectName, depth first, and text(), viewModel() and click() all build on
 * find(). The destructor waits for the view model to go idle before deleting the root. It then
 * removes every stored account and switches the language back to English.
 */
#include "home_screen.h"

#include "foundation/localization.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QTest>

HomeScreen::HomeScreen(AppConfig config, const QString &language, QSize size)
    : RootScreenFixture(std::move(config), language, size)
{}

std::unique_ptr<HomeScreen> HomeScreen::signedIn(const DemoProviderFixture &provider, const QString &language,
                                                 int width)
{
    // The height is fixed at 820; only the width varies, and with it the layout the view model
    // picks.
    auto screen = std::make_unique<HomeScreen>(configFor(provider), language, QSize(width, 820));
    if (!screen->root)
        return nullptr;
    screen->window.show();
    if (!QTest::qWaitForWindowExposed(&screen->window))
        return nullptr;
    TestTask::run(screen->api->login(provider.email(), provider.password()));
    screen->app->start();
    const bool shown = QTest::qWaitFor(
        [&] {
            MailHomeViewModel *vm = screen->viewModel();
            // The page, and so its view model, may not exist yet; a null model simply keeps the
            // wait going.
            return vm && !vm->loading() && vm->rows()->count() > 0;
        },
        loadTimeoutMs);
    if (!shown)
        return nullptr;
    return screen;
}

HomeScreen::~HomeScreen()
{
    // Work the screen started is let finish, then the screen goes (its controller stops its services), then
    // the keyring is emptied.
    if (MailHomeViewModel *vm = viewModel())
        (void)QTest::qWaitFor([vm] { return !vm->busy(); }, 30000);
    delete root;
    root = nullptr;
    for (const StoredAccount &account : TestTask::run(store.readAccounts()))
        TestTask::run(store.removeAccount(account.email));
    AppText::use(QStringLiteral("en"));
}

QQuickItem *HomeScreen::findVisual(QQuickItem *item, const QString &name)
{
    // A hidden item prunes its whole subtree, so items under an invisible parent never match. The
    // item itself is tested before its children, and the children are tried in order.
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisual(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *HomeScreen::find(const QString &name, const QString &under) const
{
    QQuickItem *top = window.contentItem();
    if (!under.isEmpty())
        top = findVisual(top, under);
    if (!top && !under.isEmpty()) {
        // Popups (the drawer) live in the overlay, which is a child of the content item as well.
        return nullptr;
    }
    return findVisual(top, name);
}

QString HomeScreen::text(const QString &name, const QString &under) const
{
    QQuickItem *item = find(name, under);
    // A placeholder naming the missing item makes a failed comparison show which item was absent,
    // rather than an empty string.
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

MailHomeViewModel *HomeScreen::viewModel() const
{
    QQuickItem *page = find(QStringLiteral("mailHomePage"));
    return page ? page->property("vm").value<MailHomeViewModel *>() : nullptr;
}

bool HomeScreen::click(const QString &name, const QString &under)
{
    QQuickItem *item = find(name, under);
    if (!item)
        return false;
    // The centre is mapped into scene coordinates, which are the window coordinates that
    // mouseClick expects.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

bool HomeScreen::shoot(const QString &name)
{
    const QImage image = window.grabWindow();
    return !image.isNull() &&
           image.save(TestEnv::screenshotDir() + QStringLiteral("/") + name + QStringLiteral(".png"));
}
