// The undo window after Send: it decides once, for sending when its time runs out and against it on undo,
// whichever comes first; its countdown starts at the whole seconds of its length.
#include "mailbox/compose/undo_send_window.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TstUndoSendWindow : public QObject {
    Q_OBJECT

private slots:
    void decidesOnce_data()
    {
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<bool>("send");
        QTest::newRow("runs out") << 50 << false << 1 << true;
        QTest::newRow("undone") << 60000 << true << 60 << false;
        QTest::newRow("five seconds undone") << 5000 << true << 5 << false;
        QTest::newRow("part of a second counts") << 1500 << true << 2 << false;
    }
    void decidesOnce()
    {
        QFETCH(int, durationMs);
        QFETCH(bool, undo);
        UndoSendWindow window;
        window.setDuration(std::chrono::milliseconds(durationMs));
        QSignalSpy decided(&window, &UndoSendWindow::decided);
        window.start();
        QVERIFY(window.isOpen());
        QTEST(window.secondsLeft(), "firstCount");
        window.start(); // nothing while open
        if (undo)
            window.undo();
        else
            QVERIFY(decided.wait(10000));
        QCOMPARE(decided.size(), 1);
        QTEST(decided.first().first().toBool(), "send");
        QVERIFY(!window.isOpen());
        QCOMPARE(window.secondsLeft(), 0);
        window.undo(); // nothing once decided
        QCOMPARE(decided.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstUndoSendWindow)
#include "tst_undo_send_window.moc"
