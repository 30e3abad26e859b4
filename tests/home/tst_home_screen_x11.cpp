// The mailbox used as a person uses it: a real window on a private X server with a window manager, driven
// only by real key presses and mouse clicks (xdotool). Signed in through the demo provider over the real
// keyring, the user moves through the list with the keyboard, reads plain and HTML messages in the web view,
// uses the shortcuts with the focus in the message, opens an attachment's preview and the save dialog,
// scrolls to older pages while new mail arrives, and opens the drawer of the medium layout. Saves
// screenshots of every step under build/screenshots.
#include "features/mailbox/mail_home_view_model.h"
#include "home_html_mail.h"
#include "home_screen.h"
#include "support/demo_provider_fixture.h"
#include "support/keyring_fixture.h"
#include "support/xvfb_fixture.h"
#include "x11_input.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtWebEngineQuick>

#include <cstdio>

namespace {

constexpr int kLoadTimeoutMs = HomeScreen::loadTimeoutMs;

QObject *fileDialogOf(QQuickItem *root)
{
    const QList<QObject *> all = root->findChildren<QObject *>();
    for (QObject *object : all) {
        if (object->inherits("QQuickFileDialog"))
            return object;
    }
    return nullptr;
}

// The name a screen reader hears for the item.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QQuickItem *messageList(const HomeScreen &screen)
{
    return screen.find(QStringLiteral("messageList"));
}

} // namespace

class TestHomeScreenX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    DemoProviderFixture m_provider;
    QProcess m_windowManager;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QAccessible::setActive(true);
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(m_windowManager.waitForStarted(), "openbox did not start");
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        QVERIFY2(m_provider.start(120), qPrintable(m_provider.errorString()));
        QVERIFY(HomeHtmlMail::append(m_provider) > 0);
    }

    void cleanupTestCase()
    {
        m_windowManager.terminate();
        m_windowManager.waitForFinished(5000);
    }

    // Wide layout, 1600 × 1000: keys, shortcuts, attachments, older pages and new mail.
    void keyboardAndMouse()
    {
        auto screen = HomeScreen::signedIn(m_provider, QStringLiteral("en"), 1600);
        QVERIFY(screen);
        screen->window.resize(1600, 1000);
        QVERIFY(X11Input::activate(screen->window));
        MailHomeViewModel *vm = screen->viewModel();
        QVERIFY(vm);
        QTRY_VERIFY(screen->window.activeFocusItem() != nullptr);
        QVERIFY(screen->shoot(QStringLiteral("x11_inbox_en")));

        // Down opens the first message, j and k move on and back, Enter opens the row the keys are on.
        QVERIFY(X11Input::key(QStringLiteral("Down")));
        QTRY_COMPARE_WITH_TIMEOUT(vm->openIndex(), 0, kLoadTimeoutMs);
        QVERIFY(X11Input::key(QStringLiteral("j")));
        QTRY_COMPARE(vm->openIndex(), 1);
        QVERIFY(X11Input::key(QStringLiteral("Down")));
        QTRY_COMPARE(vm->openIndex(), 2);
        QVERIFY(X11Input::key(QStringLiteral("k")));
        QTRY_COMPARE(vm->openIndex(), 1);
        QVERIFY(screen->find(QStringLiteral("rowFocusRing"), QStringLiteral("mailRow1")));
        QVERIFY(screen->shoot(QStringLiteral("x11_keys_en")));

        // The shortcuts answer wherever the focus is in the mailbox, the message's web view included.
        QQuickItem *reader = screen->find(QStringLiteral("readingReader"));
        QVERIFY(reader);
        QVERIFY(X11Input::click(reader, QPointF(reader->width() / 2, reader->height() - 40)));
        QVERIFY(X11Input::key(QStringLiteral("ctrl+k")));
        QTRY_VERIFY(screen->find(QStringLiteral("searchPage")));
        QVERIFY(screen->shoot(QStringLiteral("x11_shortcut_en")));
        QVERIFY(X11Input::key(QStringLiteral("Escape")));
        QTRY_VERIFY(!screen->find(QStringLiteral("searchPage")));

        // Back to the list with the mouse, then Down until a message with an attachment is open.
        QVERIFY(X11Input::click(screen->find(QStringLiteral("mailRow0"))));
        QTRY_COMPARE(vm->openIndex(), 0);
        QQuickItem *save = nullptr;
        for (int step = 0; step < 40 && !save; ++step) {
            QVERIFY(X11Input::key(QStringLiteral("Down")));
            QTRY_COMPARE_WITH_TIMEOUT(vm->openIndex(), step + 1, kLoadTimeoutMs);
            // The collapsed details name the attachments in a link that opens them.
            (void)QTest::qWaitFor(
                [&] { return screen->find(QStringLiteral("readingAttachmentLink")) != nullptr; }, 2000);
            if (QQuickItem *link = screen->find(QStringLiteral("readingAttachmentLink"))) {
                QVERIFY(X11Input::click(link));
                QTRY_VERIFY_WITH_TIMEOUT(screen->find(QStringLiteral("attachmentSaveButton")),
                                         kLoadTimeoutMs);
            }
            save = screen->find(QStringLiteral("attachmentSaveButton"));
        }
        QVERIFY2(save, "no message with an attachment in the first 40 rows");
        QVERIFY(screen->shoot(QStringLiteral("x11_attachment_en")));

        // The preview opens from its button and Escape closes it.
        QVERIFY(X11Input::click(screen->find(QStringLiteral("attachmentPreviewButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(screen->find(QStringLiteral("previewFileName")), kLoadTimeoutMs);
        QVERIFY(screen->shoot(QStringLiteral("x11_preview_en")));
        QVERIFY(X11Input::key(QStringLiteral("Escape")));
        QTRY_VERIFY(!screen->find(QStringLiteral("previewFileName")));

        // Save asks where, in Qt's own file dialog (built from QML modules that must be on the machine).
        QObject *dialog = fileDialogOf(screen->root);
        QVERIFY(dialog);
        QVERIFY(X11Input::click(screen->find(QStringLiteral("attachmentSaveButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), kLoadTimeoutMs);
        QVERIFY(screen->shoot(QStringLiteral("x11_save_en")));
        QVERIFY(X11Input::key(QStringLiteral("Escape")));
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // Tab walks through named controls, never out of the window.
        for (int step = 0; step < 6; ++step) {
            QQuickItem *before = screen->window.activeFocusItem();
            QVERIFY(X11Input::key(QStringLiteral("Tab")));
            QTRY_VERIFY(screen->window.activeFocusItem() != before);
            QQuickItem *focused = screen->window.activeFocusItem();
            QVERIFY(focused && focused->isVisible());
            QVERIFY2(!accessibleName(focused).isEmpty(), focused->metaObject()->className());
        }
        QVERIFY(screen->shoot(QStringLiteral("x11_tab_en")));

        // Older pages, then new mail arriving over IMAP: the list keeps its pages and its place.
        QQuickItem *list = messageList(*screen);
        QVERIFY(list);
        const int firstPage = vm->rows()->count();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                X11Input::wheel(list, 10);
                QTest::qWait(300);
                return vm->rows()->count() > firstPage && !vm->loadingOlder();
            }(),
            kLoadTimeoutMs);
        X11Input::wheel(list, 5);
        QTRY_VERIFY(!vm->loadingOlder() && !list->property("moving").toBool());
        const int loaded = vm->rows()->count();
        const qreal contentY = list->property("contentY").toReal();
        QVERIFY(contentY > 0);
        const QString openKey = vm->rows()->rows().at(vm->openIndex()).key;
        QVERIFY(HomeHtmlMail::append(m_provider) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(vm->rows()->count(), loaded + 1, kLoadTimeoutMs);
        // The rows that were in view are still there: one row came in above, the view moved with it.
        QTest::qWait(500);
        QCOMPARE(vm->rows()->count(), loaded + 1);
        QVERIFY2(list->property("contentY").toReal() - list->property("originY").toReal() > 0,
                 "the list went back to the top");
        QCOMPARE(vm->rows()->rows().at(vm->openIndex()).key, openKey);
        QVERIFY(screen->shoot(QStringLiteral("x11_new_mail_en")));
    }

    // Medium layout in Albanian: the drawer opens and closes over the list without moving it.
    void drawerKeepsThePlace()
    {
        auto screen = HomeScreen::signedIn(m_provider, QStringLiteral("sq"), 1000);
        QVERIFY(screen);
        screen->window.resize(1000, 800);
        QVERIFY(X11Input::activate(screen->window));
        MailHomeViewModel *vm = screen->viewModel();
        QQuickItem *list = messageList(*screen);
        QVERIFY(vm && list);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                X11Input::wheel(list, 4);
                QTest::qWait(300);
                return list->property("contentY").toReal() > 0;
            }(),
            kLoadTimeoutMs);
        QTRY_VERIFY(!vm->loadingOlder() && !list->property("moving").toBool());
        QVERIFY(screen->shoot(QStringLiteral("x11_scrolled_sq")));
        const qreal before = list->property("contentY").toReal();
        QVERIFY2(before > 0, qPrintable(QStringLiteral("list at %1,%2 in a window at %3,%4 (%5x%6), %7 rows")
                                            .arg(list->mapToGlobal(QPointF(0, 0)).x())
                                            .arg(list->mapToGlobal(QPointF(0, 0)).y())
                                            .arg(screen->window.x())
                                            .arg(screen->window.y())
                                            .arg(screen->window.width())
                                            .arg(screen->window.height())
                                            .arg(vm->rows()->count())));

        QObject *drawer = screen->root->findChild<QObject *>(QStringLiteral("homeDrawer"));
        QVERIFY(drawer);
        QVERIFY(X11Input::click(screen->find(QStringLiteral("appBarMenu"))));
        QTRY_VERIFY(drawer->property("opened").toBool());
        QVERIFY(screen->shoot(QStringLiteral("x11_drawer_sq")));
        QVERIFY(X11Input::key(QStringLiteral("Escape")));
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QTest::qWait(300);
        QCOMPARE(list->property("contentY").toReal(), before);

        // Keys still move through the list afterwards.
        QVERIFY(X11Input::key(QStringLiteral("Down")));
        QTRY_VERIFY_WITH_TIMEOUT(vm->openIndex() >= 0, kLoadTimeoutMs);
        QVERIFY(screen->shoot(QStringLiteral("x11_keys_sq")));
    }
};

int main(int argc, char **argv)
{
    // A real X server, chosen before the application object connects to a display.
    XvfbFixture display;
    if (!display.start(20000, "1920x1200x24")) {
        std::fprintf(stderr, "%s\n", qPrintable(display.error()));
        return 1;
    }
    display.useForThisProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestHomeScreenX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_home_screen_x11.moc"
