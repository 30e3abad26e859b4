// The address book's store over an in-memory secure store that answers on a later turn of the event loop,
// as the real one does: overlapping changes, unreadable stored lists, storage failures, learning from sent
// mail, edits.
#include "mailbox/contacts/contact_list_codec.h"
#include "mailbox/contacts/contact_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QTest>

using TestTask::run;

namespace {

MailContact contact(const QString &email, const QString &name = {})
{
    MailContact c;
    c.email = email;
    c.displayName = name;
    return c;
}

// Key under which ContactStore keeps the whole encoded list; the tests seed it and read it
// straight from the memory store.
const QString kKey = QString::fromLatin1(ContactStore::kKey);

// Keeps list order, so comparing its result checks both which contacts came back and the order the
// store returned them in.
QStringList addresses(const QList<MailContact> &contacts)
{
    QStringList out;
    for (const MailContact &c : contacts)
        out << c.email;
    return out;
}

// Walks every key in the memory store and keeps those with the kept-aside prefix, so a test can
// count how many copies of an unreadable list exist.
QStringList keptAsideKeys(const MemorySecureStore &store)
{
    QStringList keys;
    for (auto it = store.values.cbegin(); it != store.values.cend(); ++it) {
        if (it.key().startsWith(QLatin1String(ContactStore::kKeptAsidePrefix)))
            keys << it.key();
    }
    return keys;
}

} // namespace

// Each slot makes its own MemorySecureStore, so no stored value carries from one test to the next;
// task results are taken through run.
class TestContactStore : public QObject {
    Q_OBJECT

    static QCoro::Task<void> both(QCoro::Task<void> a, QCoro::Task<void> b)
    {
        // QCoro tasks start running as soon as they are created, so both changes have already
        // begun before this awaits them; awaiting them in turn only collects their completion.
        co_await std::move(a);
        co_await std::move(b);
    }

private Q_SLOTS:
    // Two screens change the book at the same time: both changes are kept.
    void overlappingWritesAreAllKept_data()
    {
        // While the first store adds a contact, this column picks what the second store does at
        // the same time.
        QTest::addColumn<QString>("second"); // what the second store does
        QTest::newRow("two new contacts") << "upsert";
        QTest::newRow("a new contact and a favourite") << "favorite";
        QTest::newRow("a new contact and sent mail") << "record";
    }
    void overlappingWritesAreAllKept()
    {
        QFETCH(QString, second);
        MemorySecureStore memory;
        // Deferred answers let both tasks be in flight together: each has asked for the list
        // before either write lands, which is the overlap under test.
        memory.answerLater = true;
        // One existing contact, so each change has to merge with stored data rather than start
        // from an empty list.
        memory.values.insert(kKey, ContactListCodec::encode({contact(QStringLiteral("old@x.com"))}));
        // Two ContactStore objects over one MemorySecureStore stand for two screens; the stored
        // value is all they share.
        ContactStore screenA(memory);
        ContactStore screenB(memory);
        QCoro::Task<void> a = screenA.upsert(contact(QStringLiteral("new@x.com"), QStringLiteral("New")));
        QCoro::Task<void> b = second == QLatin1String("upsert")
                                  ? screenB.upsert(contact(QStringLiteral("other@x.com")))
                              : second == QLatin1String("favorite")
                                  ? screenB.setFavorite(QStringLiteral("OLD@x.com"), true)
                                  : screenB.recordRecipients({QStringLiteral("Old <old@x.com>")});
        run(both(std::move(a), std::move(b)));

        // A fresh ContactStore reads back, so the result comes from the stored value and not from
        // the state of either screen's store.
        const QList<MailContact> stored = run(ContactStore(memory).readAll());
        QVERIFY(addresses(stored).contains(QStringLiteral("new@x.com")));
        QVERIFY(addresses(stored).contains(QStringLiteral("old@x.com")));
        // The position from addresses matches the position in stored because addresses keeps
        // order; the previous check proved the address is present.
        const MailContact old = stored.at(addresses(stored).indexOf(QStringLiteral("old@x.com")));
        if (second == QLatin1String("upsert"))
            QVERIFY(addresses(stored).contains(QStringLiteral("other@x.com")));
        else if (second == QLatin1String("favorite"))
            QVERIFY(old.isFavorite);
        else
            QCOMPARE(old.interactionCount, 1);
    }

    // A stored list that cannot be read in full is copied aside unchanged before anything is written
    // over it; what could be read stays usable; the copy is made once.
    void unreadableListIsKeptAside_data()
    {
        QTest::addColumn<QString>("stored");
        // stored is the raw text put under the key; readable is the addresses expected to survive
        // reading, in order.
        QTest::addColumn<QStringList>("readable");
        // Cut-off JSON: nothing can be read.
        QTest::newRow("not json") << "[{\"email\":\"a@x.com\"" << QStringList();
        QTest::newRow("an object") << R"({"a@x.com":{"display_name":"A"}})" << QStringList();
        QTest::newRow("a number") << "42" << QStringList();
        // A bare string among the objects is skipped, and only the object after it is read.
        QTest::newRow("a stray element")
            << R"(["a@x.com",{"email":"b@x.com","display_name":"B"}])" << QStringList{"b@x.com"};
        // A member of the wrong type marks the list as not whole, yet both contacts are still
        // read, including the one carrying the bad member.
        QTest::newRow("wrong member types")
            << R"([{"email":"b@x.com","is_favorite":"yes"},{"email":"c@x.com"}])"
            << QStringList{"b@x.com", "c@x.com"};
    }
    void unreadableListIsKeptAside()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, readable);
        MemorySecureStore memory;
        memory.answerLater = true;
        memory.values.insert(kKey, stored);
        ContactStore store(memory);

        // readBook both parses the list and reports the kept-aside key; the checks below show the
        // copy already exists right after reading, before any write.
        const ContactBook book = run(store.readBook());
        QCOMPARE(addresses(book.contacts), readable);
        QVERIFY(book.keptAsideKey.startsWith(QLatin1String(ContactStore::kKeptAsidePrefix)));
        QCOMPARE(memory.value(book.keptAsideKey), stored);

        // Writing a change replaces the main entry; the copy must stay as it was and no second
        // copy may appear.
        run(store.upsert(contact(QStringLiteral("new@x.com"))));
        QCOMPARE(memory.value(book.keptAsideKey), stored);
        QCOMPARE(keptAsideKeys(memory), QStringList{book.keptAsideKey});
        const ContactBook after = run(store.readBook());
        QVERIFY(after.keptAsideKey.isEmpty());
        QCOMPARE(addresses(after.contacts), (readable + QStringList{"new@x.com"}));
    }

    // Nothing is written when the stored list could not be read, or its copy could not be made.
    void failuresWriteNothing_data()
    {
        // true makes reading the key fail; false lets reading succeed but fails every write, so
        // the copy of the unreadable text cannot be made.
        QTest::addColumn<bool>("readFails");
        QTest::newRow("the list cannot be read") << true;
        QTest::newRow("the copy cannot be written") << false;
    }
    void failuresWriteNothing()
    {
        QFETCH(bool, readFails);
        // No deferred answers here; each reply arrives at once.
        MemorySecureStore memory;
        const QString stored = QStringLiteral("not a list");
        memory.values.insert(kKey, stored);
        if (readFails)
            memory.failingReads.insert(kKey);
        else
            memory.failAllWrites = true;
        ContactStore store(memory);
        // In both cases upsert must throw SecureStoreError, and the checks below show the main
        // entry kept its text and was never written.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, run(store.upsert(contact(QStringLiteral("a@x.com")))));
        QCOMPARE(memory.value(kKey), stored);
        QVERIFY(!memory.writtenKeys.contains(kKey));
    }

    void recordRecipientsLearns()
    {
        MemorySecureStore memory;
        ContactStore store(memory);
        MailContact known = contact(QStringLiteral("ana@acme.example"), QStringLiteral("Ana"));
        // A starting count of 4 shows that recorded mails add to the count rather than reset it.
        known.interactionCount = 4;
        run(store.saveAll({known}));
        const QDateTime now(QDate(2026, 12, 16), QTime(9, 30));
        // Two spellings of the same address (padded and upper-cased, and plain) both count for the
        // known contact; text without an address and an empty string add nothing, which leaves
        // three contacts.
        run(store.recordRecipients({QStringLiteral(" ANA@acme.example "), QStringLiteral("ana@acme.example"),
                                    QStringLiteral("\"Bo Kola\" <bo@globex.example>"),
                                    QStringLiteral("x@gmail.com"), QStringLiteral("no address"), QString()},
                                   now));
        const QList<MailContact> stored = run(store.readAll());
        QCOMPARE(addresses(stored),
                 (QStringList{"ana@acme.example", "bo@globex.example", "x@gmail.com"})); // sorted by address
        // 4 + 2 = 6: after trimming and ignoring case, both spellings matched the known contact.
        QCOMPARE(stored.at(0).interactionCount, 6);
        // The known contact keeps its stored name.
        QCOMPARE(stored.at(0).displayName, QStringLiteral("Ana"));
        QCOMPARE(stored.at(0).lastInteractionAt, std::optional<QDateTime>(now));
        // The new contact takes its name from the quoted part and its company from the address's
        // domain.
        QCOMPARE(stored.at(1).displayName, QStringLiteral("Bo Kola"));
        QCOMPARE(stored.at(1).company, QStringLiteral("Globex"));
        QCOMPARE(stored.at(1).interactionCount, 1);
        // No company is derived for the gmail.com address.
        QCOMPARE(stored.at(2).company, QString());
    }

    // Editing: a new address moves the contact (no copy left behind) and keeps what the editor does not
    // show; a shorter or re-capitalised name is kept as written.
    void editsReplaceTheContact()
    {
        MemorySecureStore memory;
        ContactStore store(memory);
        MailContact ana = contact(QStringLiteral("ana@x.com"), QStringLiteral("Ana Berisha"));
        ana.avatarUrl = QStringLiteral("https://x.com/ana.png");
        ana.interactionCount = 9;
        // Avatar, count and favourite are set so the replace can be checked for keeping them.
        ana.isFavorite = true;
        run(store.saveAll({ana, contact(QStringLiteral("bo@x.com"))}));

        MailContact edited = ana.copyWith(QStringLiteral("ana.b@x.com"), QStringLiteral("ana"));
        // The old address is given upper-cased, so replace must find it regardless of case.
        run(store.replace(QStringLiteral("ANA@x.com"), edited));
        const QList<MailContact> stored = run(store.readAll());
        // Only two contacts remain: nothing is left under the old address.
        QCOMPARE(addresses(stored), (QStringList{"ana.b@x.com", "bo@x.com"}));
        QCOMPARE(stored.first(), edited);

        // addIfMissing returns false when the address already exists, whatever its case, and true
        // when it adds the contact.
        QVERIFY(!run(store.addIfMissing(contact(QStringLiteral("Bo@X.com"), QStringLiteral("Bo")))));
        QVERIFY(run(store.addIfMissing(contact(QStringLiteral("cid@x.com")))));
        // remove also trims the address and ignores case.
        run(store.remove(QStringLiteral(" BO@x.com")));
        QCOMPARE(addresses(run(store.readAll())), (QStringList{"ana.b@x.com", "cid@x.com"}));
    }
};

QTEST_GUILESS_MAIN(TestContactStore)
#include "tst_contact_store.moc"
