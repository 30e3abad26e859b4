// The rules of scheduled sending that need no server: recipients from the fields as typed, the HTML of a
// plain-text message, when a message is due, and the waits between failed attempts.
#include "mailbox/compose/scheduled_send_engine.h"

#include <QTest>

namespace {

// A fixed instant that every due case is measured against, so the results never depend on the real
// clock.
const QDateTime kNow(QDate(2026, 12, 24), QTime(9, 0), Qt::LocalTime);

} // namespace

class TestScheduledRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recipients_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("addresses");
        // An empty field gives no recipients rather than one empty address.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("commas and semicolons")
            << "a@x.com, b@x.com;c@x.com" << QStringList{"a@x.com", "b@x.com", "c@x.com"};
        QTest::newRow("separate lines") << "a@x.com\nb@x.com\n\n" << QStringList{"a@x.com", "b@x.com"};
        // Only the part inside angle brackets is kept, and its letter case is left as typed.
        QTest::newRow("name and address") << "Ana Berisha <Ana@X.com>" << QStringList{"Ana@X.com"};
        // The comma inside the quoted name must not split the entry, so two addresses come out,
        // not three.
        QTest::newRow("quoted name with a comma")
            << "\"Doe, Jane\" <jane@x.com>, b@x.com" << QStringList{"jane@x.com", "b@x.com"};
        // A piece with no address in it is dropped without failing the whole field.
        QTest::newRow("piece without an address dropped")
            << "a@x.com, not an address" << QStringList{"a@x.com"};
    }
    void recipients()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, addresses);
        QCOMPARE(ScheduledSendEngine::recipientsOf(field), addresses);
    }

    void html_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sent");
        QTest::newRow("stored HTML") << "<p>Hi</p>"
                                     << "Hi"
                                     << "<p>Hi</p>";
        // With no stored HTML, the body is escaped, each newline becomes <br>, and the result is
        // wrapped in one div.
        QTest::newRow("plain text escaped") << ""
                                            << "A < B & C > D\nnext"
                                            << "<div>A &lt; B &amp; C &gt; D<br>next</div>";
    }
    void html()
    {
        QFETCH(QString, html);
        QFETCH(QString, body);
        QFETCH(QString, sent);
        ScheduledMessage m;
        m.html = html;
        m.body = body;
        QCOMPARE(ScheduledSendEngine::htmlOf(m), sent);
    }

    void due_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("due");
        QTest::newRow("time passed") << "passed" << true;
        QTest::newRow("exactly now") << "now" << true;
        QTest::newRow("a second ahead") << "ahead" << false;
        QTest::newRow("unreadable time") << "unreadable" << false;
        QTest::newRow("held") << "held" << false;
        QTest::newRow("being sent") << "claimed" << false;
        QTest::newRow("waiting to retry") << "retry" << false;
        QTest::newRow("retry time reached") << "retried" << true;
    }
    void due()
    {
        QFETCH(QString, state);
        QFETCH(bool, due);
        ScheduledMessage m;
        // "now" sets the time to kNow and "ahead" to one second later; every other state starts a
        // minute in the past, so only the flags set below decide whether it is due.
        m.sendAt = state == QLatin1String("now")     ? kNow
                   : state == QLatin1String("ahead") ? kNow.addSecs(1)
                                                     : kNow.addSecs(-60);
        // Leaving sendAt without a value is the unreadable case, which is never due.
        if (state == QLatin1String("unreadable"))
            m.sendAt.reset();
        m.interrupted = state == QLatin1String("held");
        // A set sendingSince marks the message as taken by a pass, so it is not due even though
        // its time has passed.
        if (state == QLatin1String("claimed"))
            m.sendingSince = kNow;
        if (state == QLatin1String("retry"))
            m.retryAt = kNow.addSecs(1);
        // A retry time equal to now counts as reached, just as a send time equal to now does.
        if (state == QLatin1String("retried"))
            m.retryAt = kNow;
        QCOMPARE(m.isDueAt(kNow), due);
        // Rescheduled by the user, it is due at its new time whatever it went through.
        QVERIFY(m.rescheduledTo(kNow).isDueAt(kNow));
    }

    void retryDelays_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("minutes");
        // The wait doubles with each failure (1, 2, 4 minutes). A seventh failure would give 64
        // but is capped at 60, and so is any larger count.
        QTest::newRow("first") << 1 << 1;
        QTest::newRow("second") << 2 << 2;
        QTest::newRow("third") << 3 << 4;
        QTest::newRow("seventh") << 7 << 60;
        QTest::newRow("many") << 1000 << 60;
    }
    void retryDelays()
    {
        QFETCH(int, failures);
        QFETCH(int, minutes);
        // count() is compared with minutes directly, so the returned duration is taken to be in
        // minutes.
        QCOMPARE(ScheduledSendEngine::retryDelay(failures).count(), minutes);
    }
};

// A main with no GUI, because these rules need neither widgets nor a server.
QTEST_GUILESS_MAIN(TestScheduledRules)
#include "tst_scheduled_rules.moc"
