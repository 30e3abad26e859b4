// The reading pane with the embedded web view (Qt WebEngine, offscreen): an HTML message fills the pane
// under the header overlay, and scrolling the reader hides and shows the header.
#include "reading_pane_fixture.h"
#include "reading_test_message.h"

#include <QGuiApplication>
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

    // Opening the details puts the header above the reader with its compact toolbar.
    void expandedDetails()
    {
        Pane pane(QSize(1000, 800), false, true);
        pane.model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"),
                                           ReadingTestMessage::parse(ReadingTestMessage::htmlMime(), 9)));
        QTRY_VERIFY(pane.shown(QStringLiteral("readingReader")));
        const auto readerModel = [&pane] {
            QQuickItem *reader = pane.find(QStringLiteral("readingReader"));
            return reader ? reader->findChild<QObject *>(QStringLiteral("mailHtmlReaderModel")) : nullptr;
        };
        QVERIFY(readerModel());
        readerModel()->setProperty("themeMode", QStringLiteral("dark"));
        pane.model.toggleDetails();
        QTRY_VERIFY(!pane.find(QStringLiteral("readingHeaderOverlay")));
        QTRY_VERIFY(pane.shown(QStringLiteral("readingReader")));
        // The expanded layout's own reader goes on with the choices made in the collapsed one.
        QVERIFY(readerModel());
        QCOMPARE(readerModel()->property("themeMode").toString(), QStringLiteral("dark"));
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
