// The address book in the real secure store (gnome-keyring's Secret Service on a private session bus): a
// book of 10,000 contacts kept whole, the chunked layout of small-entry stores against the same keyring,
// and two overlapping changes.
#include "foundation/chunked_secure_store.h"
#include "foundation/keychain_secure_store.h"
#include "mailbox/contacts/contact_store.h"
#include "support/keyring_fixture.h"
#include "support/run_task.h"

#include <QTest>

#include <memory>

using TestTask::run;

namespace {

QList<MailContact> book(int size)
{
    // Names with non-ASCII letters, an apostrophe and double quotes check that encoding and the
    // keyring keep such text.
    static const QStringList names{QStringLiteral("Ana Berisha"), QStringLiteral("Dritë Krasniqi"),
                                   QStringLiteral("Ëngjëll Hoxha"), QStringLiteral("Zoë O'Brien"),
                                   QStringLiteral("Luan \"Lu\" Gashi")};
    QList<MailContact> contacts;
    const QDateTime base(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 0; i < size; ++i) {
        MailContact c;
        c.email = QStringLiteral("person%1@company%2.example").arg(i, 5, 10, QLatin1Char('0')).arg(i % 97);
        c.displayName = names.at(i % names.size()) + QStringLiteral(" %1").arg(i);
        c.company = QStringLiteral("Company %1").arg(i % 97);
        c.phone = QStringLiteral("+355 69 %1").arg(1000000 + i);
        // Every tenth contact gets notes with a newline and an emoji; the others have empty notes.
        c.notes = i % 10 == 0 ? QStringLiteral("Takim të hënën.\nSjell dokumentet 📎") : QString();
        c.interactionCount = i % 50;
        // Each contact's last interaction is 600 seconds after the one before.
        c.lastInteractionAt = base.addSecs(qint64(i) * 600);
        c.isFavorite = i % 13 == 0;
        // Only some contacts get an avatar, so records with and without the optional field are
        // both stored.
        if (i % 7 == 0)
            c.avatarUrl = QStringLiteral("https://avatars.example/%1.png").arg(i);
        contacts << c;
    }
    return contacts;
}

// Both tasks have started before this runs, since QCoro tasks begin when created; it waits for one
// and then the other.
QCoro::Task<void> both(QCoro::Task<void> a, QCoro::Task<void> b)
{
    co_await std::move(a);
    co_await std::move(b);
}

} // namespace

// The keyring fixture is started once for all slots, and each slot removes the contacts key before
// it ends so the next one starts empty.
class TestContactsKeyring : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    // Talks to the keyring that the fixture starts in initTestCase; it is used only inside the
    // slots.
    KeychainSecureStore m_keychain;

private Q_SLOTS:
    void initTestCase()
    {
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        // If the fixture cannot start, the case stops with the fixture's error text.
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
    }
    // Destroys the fixture once every slot has run.
    void cleanupTestCase() { m_keyring.reset(); }

    // Secret Service: the whole book in one entry.
    void tenThousandContactsRoundTrip()
    {
        ContactStore store(m_keychain);
        const QList<MailContact> contacts = book(10000);
        run(store.saveAll(contacts), 120000);
        // A second ContactStore reads the book back, so the result comes from the keyring and not
        // from the first store.
        const QList<MailContact> read = run(ContactStore(m_keychain).readAll(), 120000);
        QCOMPARE(read.size(), contacts.size());
        QCOMPARE(read, contacts); // the generated addresses are already in sorted order
        run(m_keychain.remove(QString::fromLatin1(ContactStore::kKey)));
    }

    // The layout of a store whose entries hold 2,048 bytes (Windows), against the real keyring.
    void chunkedBookRoundTrip()
    {
        // Splits values into entries of at most 2048 bytes over the same keychain.
        ChunkedSecureStore chunked(m_keychain, 2048);
        ContactStore store(chunked);
        const QList<MailContact> contacts = book(300);
        const QString key = QString::fromLatin1(ContactStore::kKey);
        run(store.saveAll(contacts), 120000);
        // The main key is read straight from the keychain, past the chunking: a header there shows
        // the book was spread over several entries.
        const std::optional<QString> header = run(m_keychain.read(key));
        QVERIFY(header && header->startsWith(QLatin1String(ChunkedSecureStore::kHeaderPrefix)));
        QCOMPARE(run(ContactStore(chunked).readAll(), 120000), contacts);

        // Two contacts fit in a single entry, so saving them must turn the main key back into a
        // plain value, as the next check shows.
        run(store.saveAll(contacts.mid(0, 2)));
        QCOMPARE(run(store.readAll()), contacts.mid(0, 2));
        QVERIFY(!run(m_keychain.read(key))->startsWith(QLatin1String(ChunkedSecureStore::kHeaderPrefix)));
        run(chunked.remove(key));
        // After removal through the chunked store, the keychain has no value left under the main
        // key.
        QCOMPARE(run(m_keychain.read(key)), std::nullopt);
    }

    void overlappingChangesAreBothKept()
    {
        ContactStore screenA(m_keychain);
        ContactStore screenB(m_keychain);
        // Seeds person00000 to person00002.
        run(screenA.saveAll(book(3)));
        MailContact added;
        added.email = QStringLiteral("new@vontari.example");
        // Both tasks are created as arguments before both awaits them, so the two changes overlap
        // against the real keyring.
        run(both(screenA.upsert(added),
                 screenB.setFavorite(QStringLiteral("PERSON00001@company1.example"), true)));
        const QList<MailContact> read = run(ContactStore(m_keychain).readAll());
        QStringList addresses;
        for (const MailContact &c : read)
            addresses << c.email;
        // new@ sorts before every person@ address, so it comes first.
        QCOMPARE(addresses, (QStringList{"new@vontari.example", "person00000@company0.example",
                                         "person00001@company1.example", "person00002@company2.example"}));
        // Index 2 is person00001, the contact favourited through its upper-cased address.
        QVERIFY(read.at(2).isFavorite);
        run(m_keychain.remove(QString::fromLatin1(ContactStore::kKey)));
    }
};

QTEST_GUILESS_MAIN(TestContactsKeyring)
#include "tst_contacts_keyring.moc"
