// The reading pane with the embedded web view (Qt WebEngine, offscreen): an HTML message fills the pane
// under the header overlay, scrolling the reader hides and shows the header, and tooltips lie over the view.
#include "reading_pane_fixture.h"
#include "reading_test_message.h"

#include <QGuiApplication>
#include <QQmlExpression>
#include <QQuickStyle>
#include <QtWebEngineQuick>

using ReadingPaneFixture::kAccount;
using ReadingPaneFixture::Pane;

class ReadingPaneWebTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void headerOverlayHidesWhileReading()
    {
        Pane pane(QSize(1000, 800), false, false);
        QVERIFY(pane.root);
        pane.model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"),
                                           ReadingTestMessage::parse(ReadingTestMessage::htmlMime(), 9)));
        QTRY_VERIFY(pane.shown(QStringLiteral("readingReader")));
        QQuickItem *overlay = pane.find(QStringLiteral("readingHeaderOverlay"));
        QVERIFY(overlay);
        QTRY_VERIFY(pane.model.readerHeaderHeight() > 40);
        QCOMPARE(pane.text(QStringLiteral("readingSubject")), QStringLiteral("Welcome"));
        pane.shoot(QStringLiteral("reading_web_en_wide"));

        const double height = pane.model.readerHeaderHeight();
        pane.model.onReaderScroll(height + 30);
        QVERIFY(pane.model.readerHeaderHidden());
        QTRY_VERIFY(overlay->y() <= -height); // slid up by 105 % of its height
        QVERIFY(!overlay->isEnabled());
        // Back at the top the header returns once the 220 ms pause after the last change is over.
        QTRY_VERIFY((pane.model.onReaderScroll(0), !pane.model.readerHeaderHidden()));
        QTRY_COMPARE(overlay->y(), 0.0);
        QVERIFY(overlay->isEnabled());
    }

    // A toolbar button's tooltip lies over the web view (it is a popup of the window's overlay, above every
    // item); while the More menu is open no tooltip shows, so none covers the menu.
    void tooltipsOverTheWebViewNotOverMenus()
    {
        Pane pane(QSize(1000, 800), false, false);
        pane.model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"),
                                           ReadingTestMessage::parse(ReadingTestMessage::htmlMime(), 9)));
        QTRY_VERIFY(pane.shown(QStringLiteral("mailHtmlWebView")));
        QQuickItem *web = pane.find(QStringLiteral("mailHtmlWebView"));
        QTRY_VERIFY(web->parentItem()->property("loadCount").toInt() > 0);

        const auto toolTipOf = [](QQuickItem *button) {
            QQmlExpression expression(qmlContext(button), button, QStringLiteral("ToolTip.toolTip"));
            return expression.evaluate().value<QObject *>();
        };
        const auto hover = [&pane](QQuickItem *item) {
            QTest::mouseMove(&pane.window,
                             item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };

        QQuickItem *flag = pane.find(QStringLiteral("readingFlagButton"));
        QVERIFY(flag);
        hover(flag);
        QObject *tip = toolTipOf(flag);
        QVERIFY(tip);
        QTRY_VERIFY(tip->property("visible").toBool() && tip->property("opacity").toReal() == 1.0);
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Add flag"));
        auto *background = tip->property("background").value<QQuickItem *>();
        QVERIFY(background);
        const QRectF tipRect = background->mapRectToScene(background->boundingRect());
        const QRectF webRect = web->mapRectToScene(web->boundingRect());
        QVERIFY(tipRect.intersects(webRect));
        // Where the tooltip is, the screen shows the tooltip's dark grey, not the page or the header.
        const QImage frame = pane.window.grabWindow();
        const QPoint inside =
            QPointF(tipRect.left() + 3, tipRect.center().y()).toPoint() * frame.devicePixelRatio();
        QVERIFY2(qGray(frame.pixel(inside)) < 128, qPrintable(QString::number(frame.pixel(inside), 16)));
        pane.shoot(QStringLiteral("reading_web_tooltip_en"));

        QQuickItem *more = pane.find(QStringLiteral("readingMoreButton"));
        QVERIFY(more);
        hover(more);
        QTRY_VERIFY(tip->property("visible").toBool() &&
                    tip->property("text").toString() == QLatin1String("More"));
        pane.click(QStringLiteral("readingMoreButton"));
        QObject *menu = pane.root->findChild<QObject *>(QStringLiteral("readingMoreMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTRY_VERIFY(!tip->property("visible").toBool());
        // While the menu is open, every tooltip stays away (OpenMenus.any gates them); once it is closed, the
        // hovered button's tooltip shows again.
        const auto menusOpen = [more] {
            QQmlExpression any(qmlContext(more), more, QStringLiteral("OpenMenus.any"));
            return any.evaluate().toBool();
        };
        QVERIFY(menusOpen());
        hover(flag);
        pane.shoot(QStringLiteral("reading_web_more_menu_en"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(!menusOpen());
        QTRY_VERIFY(tip->property("visible").toBool() &&
                    tip->property("text").toString() == QLatin1String("Add flag"));
    }

    // Opening the details puts the header above the reader with its compact toolbar.
    void expandedDetails()
    {
        Pane pane(QSize(1000, 800), false, true);
        pane.model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"),
                                           ReadingTestMessage::parse(ReadingTestMessage::htmlMime(), 9)));
        QTRY_VERIFY(pane.shown(QStringLiteral("readingReader")));
        QQuickItem *collapsed = pane.find(QStringLiteral("readingReader"));
        QVERIFY(collapsed);
        QObject *readerModel = pane.model.reader();
        QCOMPARE(collapsed->property("model").value<QObject *>(), readerModel);
        readerModel->setProperty("themeMode", QStringLiteral("dark"));
        QTRY_VERIFY(collapsed->property("dark").toBool());
        pane.model.toggleDetails();
        QTRY_VERIFY(!pane.find(QStringLiteral("readingHeaderOverlay")));
        QTRY_VERIFY(pane.shown(QStringLiteral("readingReader")));
        // The expanded layout's reader shows the same reader model: it goes on with the choices made in the
        // collapsed one.
        QQuickItem *expanded = pane.find(QStringLiteral("readingReader"));
        QVERIFY(expanded);
        QCOMPARE(expanded->property("model").value<QObject *>(), readerModel);
        QVERIFY(expanded->property("dark").toBool());
        QCOMPARE(readerModel->property("themeMode").toString(), QStringLiteral("dark"));
        pane.shoot(QStringLiteral("reading_web_expanded_sq_wide"));
    }
};

int main(int argc, char **argv)
{
    // Qt WebEngine must be set up before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    ReadingPaneWebTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reading_pane_web.moc"
