// The compose store over an in-memory secure store that answers on a later turn of the event loop, as the
// real one does: the stored forms, lenient reads, unreadable values kept aside, overlapping changes and
// storage failures.
#include "mailbox/compose/compose_pro_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QTest>

using TestTask::run;

namespace {

// Exercises ComposeProStore over a MemorySecureStore whose values map the tests seed directly and
// inspect after each store call. Each test builds a fresh memory store with answerLater set, wraps
// it in one or two ComposeProStore objects, drives every coroutine call through run, and compares
// the raw text under the scheduled, templates and options keys, along with any keys carrying the
// _unreadable_ suffix. The three key strings are built from the store's own constants, so the
// expectations follow them. Small helpers build a sample scheduled message and reduce lists to ids
// for comparison.
const QString kScheduled = QString::fromLatin1(ComposeProStore::kScheduledKey);
const QString kTemplates = QString::fromLatin1(ComposeProStore::kTemplatesKey);
const QString kOptions = QString::fromLatin1(ComposeProStore::kOptionsKey);

// Builds a local-time instant on one fixed day, so only hour and minute vary between tests; the
// storedForms rows show that such a time is written without a zone offset.
QDateTime local(int h, int mi)
{
    return QDateTime(QDate(2026, 12, 24), QTime(h, mi), Qt::LocalTime);
}

// The default send time is 09:30 on that day, and passing std::nullopt gives a message without
// one. The recipient text holds a real newline and the subject non-ASCII letters, so the
// stored-form test also checks JSON escaping.
ScheduledMessage scheduled(const QString &id, std::optional<QDateTime> sendAt = local(9, 30))
{
    ScheduledMessage m;
    m.id = id;
    m.accountEmail = QStringLiteral("ana@vontari.test");
    m.to = QStringLiteral("a@x.com;\nb@x.com");
    m.subject = QStringLiteral("Përshëndetje");
    m.body = QStringLiteral("Hi");
    m.sendAt = sendAt;
    return m;
}

// Keeps list order, so a comparison checks both which messages survive and where they stand.
QStringList ids(const QList<ScheduledMessage> &messages)
{
    QStringList out;
    for (const ScheduledMessage &m : messages)
        out << m.id;
    return out;
}

// Scans every key in the memory store; the tests pass key plus _unreadable_ to count the copies
// kept aside for that key.
QStringList keysWith(const MemorySecureStore &store, const QString &prefix)
{
    QStringList keys;
    for (auto it = store.values.cbegin(); it != store.values.cend(); ++it) {
        if (it.key().startsWith(prefix))
            keys << it.key();
    }
    return keys;
}

} // namespace

// Each _data slot feeds rows to the test slot of the same name through QFETCH.
class TestComposeProStore : public QObject {
    Q_OBJECT

    static QCoro::Task<void> both(QCoro::Task<QList<ScheduledMessage>> a, QCoro::Task<void> b)
    {
        // QCoro tasks start running as soon as they are created, so by the time both awaits them
        // the pass and the addition have each begun and suspended on the store; awaiting them in
        // turn only collects their results.
        co_await std::move(a);
        co_await std::move(b);
    }

private Q_SLOTS:
    // What is written under each key, exactly.
    void storedForms_data()
    {
        // Each row names the save to perform, the key it lands under and the exact JSON expected
        // there, with members in written order and empty strings for cc, bcc and html.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("scheduled message")
            << "scheduled" << kScheduled
            << R"([{"id":"1","accountEmail":"ana@vontari.test","to":"a@x.com;\nb@x.com",)"
               R"("cc":"","bcc":"","subject":"Përshëndetje","body":"Hi","html":"",)"
               R"("sendAt":"2026-12-24T09:30:00.000"}])";
        // A failing message adds failures, retryAt and failure after sendAt, while the first row
        // shows a message without them stores none of the three.
        QTest::newRow("failing scheduled message")
            << "failing" << kScheduled
            << R"([{"id":"1","accountEmail":"ana@vontari.test","to":"a@x.com;\nb@x.com",)"
               R"("cc":"","bcc":"","subject":"Përshëndetje","body":"Hi","html":"",)"
               R"("sendAt":"2026-12-24T09:30:00.000","failures":2,"retryAt":"2026-12-24T09:34:00.000",)"
               R"("failure":"accountMissing"}])";
        QTest::newRow("template")
            << "template" << kTemplates
            << R"([{"id":"7","name":"Thanks","subject":"Faleminderit","body":"Thank you!"}])";
        // deliveryReceipt is written as false although the test never sets it, so every option
        // member is stored.
        QTest::newRow("options") << "options" << kOptions
                                 << R"({"priority":"high","readReceipt":true,"deliveryReceipt":false})";
    }
    void storedForms()
    {
        QFETCH(QString, what);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        MemorySecureStore memory;
        memory.answerLater = true;
        ComposeProStore store(memory);
        // Only one of the four saves runs per row, so the key holds exactly what that call wrote
        // to an empty store.
        if (what == QLatin1String("scheduled")) {
            run(store.addScheduled(scheduled(QStringLiteral("1"))));
        } else if (what == QLatin1String("failing")) {
            ScheduledMessage m = scheduled(QStringLiteral("1"));
            m.failures = 2;
            m.retryAt = local(9, 34);
            m.failure = QString::fromLatin1(ScheduledMessage::kAccountMissing);
            run(store.addScheduled(m));
        } else if (what == QLatin1String("template")) {
            run(store.addTemplate({QStringLiteral("7"), QStringLiteral("Thanks"),
                                   QStringLiteral("Faleminderit"), QStringLiteral("Thank you!")}));
        } else {
            DeliveryOptions options;
            options.priority = DeliveryOptions::Priority::high;
            options.readReceipt = true;
            run(store.saveOptions(options));
        }
        // Compares the raw text, so any change in member order, escaping or time format fails
        // here.
        QCOMPARE(memory.value(key), expected);
        // And it reads back as written.
        if (key == kScheduled)
            QCOMPARE(run(store.readScheduled()).constFirst().toJson().dump(),
                     nlohmann::ordered_json::parse(expected.toStdString()).at(0).dump());
    }

    // Reads take what they can: text forms of other types, missing members as "", elements that are not
    // objects skipped; only what could not be read is kept aside.
    void lenientScheduledReads_data()
    {
        // keptAside says whether the read reports a key holding a copy of the unreadable original;
        // the non-objects row counts as unreadable even though one message still comes back.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("absent") << QString() << QStringList() << false;
        QTest::newRow("blank") << QStringLiteral("  ") << QStringList() << false;
        QTest::newRow("empty array") << QStringLiteral("[]") << QStringList() << false;
        // The number 12 is read as the text "12", and a sendAt without milliseconds is accepted.
        QTest::newRow("numbers as texts")
            << QStringLiteral(R"([{"id":12,"to":"a@x.com","sendAt":"2026-12-24T09:30:00"}])")
            << QStringList{"12"} << false;
        QTest::newRow("missing members") << QStringLiteral(R"([{"id":"3"}])") << QStringList{"3"} << false;
        QTest::newRow("non-objects skipped")
            << QStringLiteral(R"([1,{"id":"4","sendAt":"2026-12-24T09:30:00.000"},"x"])") << QStringList{"4"}
            << true;
        // An object where an array belongs yields no messages and is kept aside rather than read
        // as a one-element list.
        QTest::newRow("object instead of array") << QStringLiteral(R"({"id":"5"})") << QStringList() << true;
        QTest::newRow("not JSON") << QStringLiteral("[{\"id\":") << QStringList() << true;
    }
    void lenientScheduledReads()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, ids);
        QFETCH(bool, keptAside);
        MemorySecureStore memory;
        memory.answerLater = true;
        // A null QString leaves the key absent, which differs from the blank row that stores two
        // spaces.
        if (!stored.isNull())
            memory.values.insert(kScheduled, stored);
        ComposeProStore store(memory);
        // keptAsideKey is empty when nothing had to be put aside.
        const ScheduledList list = run(store.readScheduledList());
        QCOMPARE(::ids(list.messages), ids);
        QCOMPARE(!list.keptAsideKey.isEmpty(), keptAside);
        // The copy holds the stored text exactly as it was.
        if (keptAside)
            QCOMPARE(memory.value(list.keptAsideKey), stored);
        // The copy already exists after this single read, so reading an unreadable value itself
        // writes the copy; readable values leave none.
        QCOMPARE(keysWith(memory, kScheduled + QStringLiteral("_unreadable_")).size(), keptAside ? 1 : 0);
    }

    // A send time that cannot be read is never taken for "now": the message is never due, needs the user,
    // and its stored text survives the next write unchanged.
    void unreadableSendTimeIsKept_data()
    {
        // Each row's text is placed into sendAt; the empty row stores an empty string, and the
        // impossible row names a day its month lacks.
        QTest::addColumn<QString>("sendAt");
        QTest::newRow("garbage") << QStringLiteral("next tuesday");
        QTest::newRow("empty") << QString();
        QTest::newRow("impossible date") << QStringLiteral("2026-02-30T10:00:00");
    }
    void unreadableSendTimeIsKept()
    {
        QFETCH(QString, sendAt);
        MemorySecureStore memory;
        memory.answerLater = true;
        // The stored message has only an id and the unreadable sendAt, so every other member comes
        // from the lenient defaults.
        memory.values.insert(kScheduled, QStringLiteral(R"([{"id":"1","sendAt":"%1"}])").arg(sendAt));
        ComposeProStore store(memory);
        const QList<ScheduledMessage> read = run(store.readScheduled());
        QCOMPARE(read.size(), 1);
        // sendAt stays empty instead of falling back to the current time.
        QVERIFY(!read.first().sendAt);
        QVERIFY(read.first().needsAttention());
        // Even an instant fifty years after the fixed day does not make the message due.
        QVERIFY(!read.first().isDueAt(local(23, 59).addYears(50)));

        // Adding another message rewrites the whole list, which is where the unreadable text could
        // otherwise be lost.
        run(store.addScheduled(scheduled(QStringLiteral("2"))));
        const QList<ScheduledMessage> after = run(store.readScheduled());
        QCOMPARE(ids(after), (QStringList{"1", "2"}));
        // The original text travels in unreadableSendAt, and the stored JSON carries it back under
        // sendAt unchanged.
        QCOMPARE(after.first().unreadableSendAt, sendAt);
        QVERIFY(memory.value(kScheduled).contains(QStringLiteral(R"("sendAt":"%1")").arg(sendAt)));
    }

    // A stored value that cannot be read is copied aside before the next write, and that copy is never
    // written over: not by the next save, not by a second unreadable value.
    void unreadableValuesAreKeptAside_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        // Each row is unreadable for its key: a truncated array, an object where a list belongs,
        // an array where options belong, and a text that is not a boolean for readReceipt.
        QTest::newRow("scheduled list") << kScheduled << QStringLiteral(R"([{"id":"1"}, 2)");
        QTest::newRow("templates") << kTemplates << QStringLiteral(R"({"id":"1"})");
        QTest::newRow("options not an object") << kOptions << QStringLiteral(R"(["high"])");
        QTest::newRow("options of the wrong type")
            << kOptions << QStringLiteral(R"({"readReceipt":"maybe"})");
    }
    void unreadableValuesAreKeptAside()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        MemorySecureStore memory;
        memory.answerLater = true;
        memory.values.insert(key, stored);
        ComposeProStore store(memory);
        // Performs the save that belongs to the row's key, each through its own store call.
        const auto save = [&] {
            if (key == kScheduled)
                run(store.addScheduled(scheduled(QStringLiteral("9"))));
            else if (key == kTemplates)
                run(store.saveTemplates({{QStringLiteral("9"), QStringLiteral("n"), {}, {}}}));
            else
                run(store.saveOptions({}));
        };
        save();
        // The copy's key depends on both the key and the stored text, which is how a different
        // unreadable text gets a key of its own below.
        const QString aside = ComposeProStore::keptAsideKeyFor(key, stored);
        QCOMPARE(memory.value(aside), stored);
        // The save replaced the unreadable value with a readable one.
        QVERIFY(memory.value(key) != stored);
        // This save finds a readable value, so it must make no new copy and leave the first one
        // untouched.
        save();
        QCOMPARE(memory.value(aside), stored);
        QCOMPARE(keysWith(memory, key + QStringLiteral("_unreadable_")), QStringList{aside});

        // Another unreadable value gets a copy of its own.
        const QString second = stored + QStringLiteral(" ");
        memory.values.insert(key, second + QStringLiteral("]]"));
        save();
        // The first copy still holds the first text, and the count of two shows the second copy
        // did not replace it.
        QCOMPARE(memory.value(aside), stored);
        QCOMPARE(keysWith(memory, key + QStringLiteral("_unreadable_")).size(), 2);
    }

    // A message scheduled while a send pass rewrites the list is kept: every change reads and writes
    // under one lock that all stores of the process share.
    void additionDuringAPassIsKept()
    {
        MemorySecureStore memory;
        memory.answerLater = true;
        // Two separate store objects share one memory store, so any ordering of their changes must
        // come from the shared lock rather than from one object.
        ComposeProStore engineStore(memory);
        ComposeProStore screenStore(memory);
        run(engineStore.addScheduled(scheduled(QStringLiteral("due"))));
        // The pass: sent messages leave the list.
        ComposeProStore::ScheduledChange sent = [](QList<ScheduledMessage> messages) {
            // The change receives its own copy of the list as read and returns the list to write;
            // here it drops the message with id due.
            messages.removeIf([](const ScheduledMessage &m) { return m.id == QLatin1String("due"); });
            return messages;
        };
        // Both tasks exist before either is awaited, so without the lock their reads and writes
        // would interleave, and a lost update would leave either due still listed or new missing.
        QCoro::Task<QList<ScheduledMessage>> pass = engineStore.modifyScheduled(std::move(sent));
        QCoro::Task<void> add = screenStore.addScheduled(scheduled(QStringLiteral("new")));
        run(both(std::move(pass), std::move(add)));
        // Only new remains: the pass removed due and the addition survived.
        QCOMPARE(ids(run(engineStore.readScheduled())), QStringList{"new"});
    }

    // Replace and remove work by id and never bring back a message that is gone.
    void replaceAndRemove()
    {
        MemorySecureStore memory;
        memory.answerLater = true;
        ComposeProStore store(memory);
        run(store.addScheduled(scheduled(QStringLiteral("1"))));
        run(store.addScheduled(scheduled(QStringLiteral("2"))));
        // rescheduledTo gives a copy with the new send time, and replacing matches stored message
        // 2 by its id.
        ScheduledMessage moved = scheduled(QStringLiteral("2")).rescheduledTo(local(18, 0));
        QVERIFY(run(store.replaceScheduled(moved)));
        QVERIFY(run(store.removeScheduled(QStringLiteral("1"))));
        // A second remove of the same id returns false because nothing matches.
        QVERIFY(!run(store.removeScheduled(QStringLiteral("1"))));
        // Replacing an id that is no longer stored returns false and does not add the message
        // back, as the final list shows.
        QVERIFY(!run(store.replaceScheduled(scheduled(QStringLiteral("1")))));
        const QList<ScheduledMessage> left = run(store.readScheduled());
        QCOMPARE(ids(left), QStringList{"2"});
        QCOMPARE(left.first().sendAt, local(18, 0));
    }

    // Options: what is stored, read leniently; defaults when absent.
    void options_data()
    {
        // Priority is carried as int so the enum can pass through the data table.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("priority");
        QTest::addColumn<bool>("readReceipt");
        QTest::addColumn<bool>("deliveryReceipt");
        QTest::newRow("absent") << QString() << int(DeliveryOptions::Priority::normal) << false << false;
        QTest::newRow("all") << R"({"priority":"low","readReceipt":true,"deliveryReceipt":true})"
                             << int(DeliveryOptions::Priority::low) << true << true;
        // The text "true" is read as true, and the absent deliveryReceipt falls back to false.
        QTest::newRow("texts for booleans") << R"({"priority":"high","readReceipt":"true"})"
                                            << int(DeliveryOptions::Priority::high) << true << false;
        // An unknown priority name falls back to normal.
        QTest::newRow("unknown priority")
            << R"({"priority":"urgent"})" << int(DeliveryOptions::Priority::normal) << false << false;
    }
    void options()
    {
        QFETCH(QString, stored);
        QFETCH(int, priority);
        QFETCH(bool, readReceipt);
        QFETCH(bool, deliveryReceipt);
        MemorySecureStore memory;
        memory.answerLater = true;
        if (!stored.isNull())
            memory.values.insert(kOptions, stored);
        const DeliveryOptions options = run(ComposeProStore(memory).readOptions());
        QCOMPARE(int(options.priority), priority);
        QCOMPARE(options.readReceipt, readReceipt);
        QCOMPARE(options.deliveryReceipt, deliveryReceipt);
    }

    // A read of the secure store that fails is an error, and nothing is written after it.
    void failedReadNeverLeadsToAWrite_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("add scheduled") << "add";
        QTest::newRow("remove scheduled") << "remove";
        QTest::newRow("save templates") << "templates";
        QTest::newRow("save options") << "options";
    }
    void failedReadNeverLeadsToAWrite()
    {
        QFETCH(QString, operation);
        MemorySecureStore memory;
        memory.answerLater = true;
        // failAllReads makes every read of the memory store fail, so each operation fails at its
        // first read.
        memory.failAllReads = true;
        ComposeProStore store(memory);
        const auto act = [&] {
            if (operation == QLatin1String("add"))
                run(store.addScheduled(scheduled(QStringLiteral("1"))));
            else if (operation == QLatin1String("remove"))
                run(store.removeScheduled(QStringLiteral("1")));
            else if (operation == QLatin1String("templates"))
                run(store.saveTemplates({}));
            else
                run(store.saveOptions({}));
        };
        // Treating a failed read as an empty value would write over whatever is stored; a
        // writeCount of zero confirms nothing was written.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, act());
        QCOMPARE(memory.writeCount, 0);
        // The lock was given back.
        memory.failAllReads = false;
        // This add succeeding shows the failed call released the lock, and since the earlier add
        // wrote nothing, the list holds only the new message.
        run(store.addScheduled(scheduled(QStringLiteral("2"))));
        QCOMPARE(ids(run(store.readScheduled())), QStringList{"2"});
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which gives the coroutines an event loop to
// resume on without any GUI.
QTEST_GUILESS_MAIN(TestComposeProStore)
#include "tst_compose_pro_store.moc"
