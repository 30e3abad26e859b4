// The mailbox screen with the embedded web view, on a private X server (Xvfb, xcb): signed in through the
// demo provider over the real keyring, All Inboxes, Sent and back, an HTML message opened in Qt WebEngine
// until the page has loaded and shows the message's own text, then older pages, in both languages and the
// three layouts. Saves screenshots.
#include "features/mailbox/mail_home_view_model.h"
#include "home_html_mail.h"
#include "home_screen.h"
#include "home_walk.h"
#include "support/demo_provider_fixture.h"
#include "support/keyring_fixture.h"
#include "support/xvfb_fixture.h"
#include "web_page_probe.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtWebEngineQuick>

#include <cstdio>

namespace {

constexpr int kLoadTimeoutMs = HomeScreen::loadTimeoutMs;

// Whether the window's picture shows `colour` inside the item's rectangle: the page really was painted.
bool showsColour(QQuickWindow &window, QQuickItem *item, QRgb colour)
{
    const QImage image = window.grabWindow();
    if (image.isNull())
        return false;
    const qreal scale = image.width() / qMax(1.0, qreal(window.width()));
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect area = QRect(QPoint(qRound(scene.left() * scale), qRound(scene.top() * scale)),
                             QPoint(qRound(scene.right() * scale), qRound(scene.bottom() * scale)))
                           .intersected(image.rect());
    for (int y = area.top(); y < area.bottom(); y += 2) {
        for (int x = area.left(); x < area.right(); x += 2) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
        }
    }
    return false;
}

} // namespace

class TestHomeScreenWeb : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    DemoProviderFixture m_provider;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        QVERIFY2(m_provider.start(120), qPrintable(m_provider.errorString()));
        QVERIFY(HomeHtmlMail::append(m_provider) > 0);
    }

    void readAnHtmlMessage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *language : {"en", "sq"}) {
            for (const int width : {1280, 900, 600})
                QTest::addRow("%s %d", language, width) << QString::fromLatin1(language) << width;
        }
    }
    void readAnHtmlMessage()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        auto screen = HomeScreen::signedIn(m_provider, language, width);
        QVERIFY(screen);
        MailHomeViewModel *vm = screen->viewModel();
        HomeWalk walk(*screen, language, width, QStringLiteral("home_web_"));
        HOME_STEP(walk.seeAllInboxes());
        HOME_STEP(walk.openSentFromSidebar());
        HOME_STEP(walk.backToAllInboxes());

        // The HTML message heads All Inboxes; opened, the pane shows it in the web view.
        QCOMPARE(screen->text(QStringLiteral("rowSubject"), QStringLiteral("mailRow0")),
                 HomeHtmlMail::subject());
        HOME_STEP(walk.openFirstRow());
        ReadingPaneModel *pane = vm->readingPane();
        QTRY_VERIFY_WITH_TIMEOUT(pane->hasHtml() && !pane->opening(), kLoadTimeoutMs);
        QCOMPARE(pane->subject(), HomeHtmlMail::subject());
        const QString viewName = QStringLiteral("mail-html-") + pane->messageKey();
        QTRY_VERIFY_WITH_TIMEOUT(screen->find(viewName), kLoadTimeoutMs);
        QQuickItem *view = screen->find(viewName);
        // loadCount counts finished loads of the document (the view's "ready" only means it was handed over).
        QTRY_VERIFY_WITH_TIMEOUT(view->property("loadCount").toInt() > 0 || view->property("failed").toBool(),
                                 kLoadTimeoutMs);
        QVERIFY(!view->property("failed").toBool());
        QVERIFY(view->property("ready").toBool());
        auto *webView = view->property("webView").value<QQuickItem *>();
        QVERIFY(webView);
        QVERIFY(webView->isVisible());
        QVERIFY(webView->width() > 100 && webView->height() > 100);

        // The page holds the HTML part's text, read from the application's isolated world.
        WebPageProbe probe(screen->engine);
        QVERIFY2(probe.isValid(), qPrintable(probe.error()));
        const QString pageText =
            probe.run(webView, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
        QVERIFY2(pageText.contains(HomeHtmlMail::htmlHeading()), qPrintable(pageText));
        QVERIFY2(pageText.contains(HomeHtmlMail::htmlParagraph()), qPrintable(pageText));
        // Page scripts stayed off.
        QCOMPARE(webView->property("settings").value<QObject *>()->property("javascriptEnabled").toBool(),
                 false);
        // And the page was painted: the heading's blue band is on screen.
        QTRY_VERIFY_WITH_TIMEOUT(showsColour(screen->window, webView, qRgb(0x0B, 0x45, 0xB5)),
                                 kLoadTimeoutMs);
        QVERIFY(walk.shoot(QStringLiteral("open")));
        HOME_STEP(walk.closeMessage());

        HOME_STEP(walk.pageDown());
    }
};

int main(int argc, char **argv)
{
    // A real X server for Chromium, chosen before the application object connects to a display.
    XvfbFixture display;
    if (!display.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(display.error()));
        return 1;
    }
    display.useForThisProcess();
    // Qt WebEngine must be set up before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestHomeScreenWeb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_home_screen_web.moc"
