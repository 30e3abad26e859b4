// The contacts screen as a user meets it: ContactsPage offscreen over its view model and the real secure
// store (gnome-keyring on a private session bus), driven by objectName: the empty book, the editor and its
// refusals, favourites first, the filter, the row menu, moving a contact to a new address, deleting, and a
// stored book that cannot be read. Screenshots in both languages go to build/screenshots.
#include "features/contacts/contacts_view_model.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/keychain_secure_store.h"
#include "foundation/localization.h"
#include "mailbox/contacts/contact_store.h"
#include "support/keyring_fixture.h"
#include "support/page_host.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using TestTask::run;

namespace {

// Main key of the contacts book; init removes it before each test.
const QString kKey = QString::fromLatin1(ContactStore::kKey);

// Builds a contact with only address, name, phone and favourite set; other members keep their
// defaults.
MailContact contact(const QString &email, const QString &name, const QString &phone = {},
                    bool favorite = false)
{
    MailContact c;
    c.email = email;
    c.displayName = name;
    c.phone = phone;
    c.isFavorite = favorite;
    return c;
}

// One contacts screen in its own window.
struct Screen {
    // View model the page is bound to; the tests read rows and call actions through it.
    ContactsViewModel model;
    PageHost page{QStringLiteral("contacts")};

    // Switches the app language, shows the page over the model and attaches the store; if the page
    // does not show, the store is never attached.
    Screen(SecureStore &store, bool albanian)
    {
        AppText::use(albanian ? QStringLiteral("sq") : QStringLiteral("en"));
        if (!page.show(QStringLiteral("features/contacts/ContactsPage.qml"), &model, QSize(900, 680),
                       albanian))
            return;
        // The spy exists before setSecureStore, so a settled sent during the call is not missed;
        // the wait's result is not checked here.
        QSignalSpy settled(&model, &ContactsViewModel::settled);
        model.setSecureStore(&store);
        settled.wait(30000);
    }
    // Switches back to English, so a test in Albanian leaves no language behind.
    ~Screen() { AppText::use(QStringLiteral("en")); }

    // Opens the menu of a row.
    bool openRowMenu(int row)
    {
        // Delivers pending deferred deletions first, so row items scheduled for deletion by an
        // earlier reload are gone before the row is looked up by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QQuickItem *rowItem = page.find(QStringLiteral("contactRow%1").arg(row));
        // The menu button is found inside the row item, because every row's button has the same
        // objectName.
        return rowItem && page.click(page.find(QStringLiteral("contactRowMenuButton"), rowItem));
    }
    void type(const QString &field, const QString &value)
    {
        // An editor field's input is named after the field with an "Input" suffix.
        QQuickItem *input = page.find(field + QStringLiteral("Input"));
        QVERIFY2(input, qPrintable(field));
        // Focus goes to the field first, as it would for a user, and then the whole text is set at
        // once instead of key by key.
        input->forceActiveFocus();
        input->setProperty("text", value);
    }
    // Runs an action of the screen and waits until the view model has loaded again.
    template <typename Action> bool settle(Action action)
    {
        // The spy is made before the action, so a settled sent while the action runs still counts.
        QSignalSpy settled(&model, &ContactsViewModel::settled);
        action();
        // Returns false if the view model does not settle within 30 seconds.
        return settled.wait(30000);
    }
    QStringList titles()
    {
        // Reads titleRole from the row model in display order, the order the user sees.
        QStringList out;
        for (int i = 0; i < model.rows()->count(); ++i)
            out << model.rows()->data(model.rows()->index(i), ContactRowListModel::titleRole).toString();
        return out;
    }
};

} // namespace

class TestContactsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    // Real secure store the screens and the seeding go through.
    KeychainSecureStore m_secure;

    // Writes the book through a fresh ContactStore before the screen opens, so the first load
    // shows it.
    void seed(const QList<MailContact> &contacts) { run(ContactStore(m_secure).saveAll(contacts)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
    }
    // Each test starts with no book stored; a test that makes a kept-aside copy removes it itself.
    void init() { run(m_secure.remove(kKey)); }
    void cleanupTestCase() { m_keyring.reset(); }

    // From an empty book to a first contact through the editor, which says why an address is refused.
    void firstContactThroughTheEditor_data()
    {
        // Each row fixes a language and the texts the screen must show in it.
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("noContacts");
        QTest::addColumn<QString>("spaceRefusal");
        QTest::addColumn<QString>("domainRefusal");
        QTest::newRow("en") << false << "No contacts yet"
                            << "An email address cannot contain spaces."
                            << "The part after @ must be a domain such as example.com.";
        QTest::newRow("sq") << true << "Nuk ka ende kontakte"
                            << "Adresa e email-it nuk mund të ketë hapësira."
                            << "Pjesa pas @ duhet të jetë një domen si shembull.com.";
    }
    void firstContactThroughTheEditor()
    {
        QFETCH(bool, albanian);
        // Opens with an empty book, since init removed the key.
        Screen screen(m_secure, albanian);
        QVERIFY(screen.page.root);
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactsEmpty")));
        QTEST(screen.page.text(QStringLiteral("contactsEmptyText")), "noContacts");
        QVERIFY(screen.page.shown(QStringLiteral("contactsEmptyAdd")));
        screen.page.shoot(QStringLiteral("empty-") + (albanian ? "sq" : "en"));

        QVERIFY(screen.page.click(QStringLiteral("contactsNew")));
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactEditorEmail")));
        screen.type(QStringLiteral("contactEditorName"), QStringLiteral("Dritë Krasniqi"));
        // The space inside the address must be refused when saving.
        screen.type(QStringLiteral("contactEditorEmail"), QStringLiteral("drite krasniqi@shkolla.al"));
        QVERIFY(screen.page.click(QStringLiteral("contactEditorSave")));
        // The refusal appears only after Save is pressed.
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactEditorEmailError")));
        QTEST(screen.page.text(QStringLiteral("contactEditorEmailError")), "spaceRefusal");
        screen.page.shoot(QStringLiteral("editor-refused-") + (albanian ? "sq" : "en"));

        // The domain has no dot, so the second refusal is about the domain.
        screen.type(QStringLiteral("contactEditorEmail"), QStringLiteral("drite@shkolla"));
        QTRY_VERIFY(
            !screen.page.shown(QStringLiteral("contactEditorEmailError"))); // typing clears the refusal
        QVERIFY(screen.page.click(QStringLiteral("contactEditorSave")));
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactEditorEmailError")));
        QTEST(screen.page.text(QStringLiteral("contactEditorEmailError")), "domainRefusal");
        // Neither refused save stored anything.
        QVERIFY(!run(m_secure.read(kKey))); // nothing was stored

        // A padded, mixed-case address is accepted and stored trimmed and lower-cased, as the
        // checks below show.
        screen.type(QStringLiteral("contactEditorEmail"), QStringLiteral(" Drite@Shkolla.AL "));
        screen.type(QStringLiteral("contactEditorPhone"), QStringLiteral("+355 69 555 1234"));
        // A failing QVERIFY inside the lambda only returns from the lambda; settle then times out
        // and returns false, so the outer QVERIFY still fails the test.
        QVERIFY(screen.settle([&] { QVERIFY(screen.page.click(QStringLiteral("contactEditorSave"))); }));
        // A save that succeeds closes the editor.
        QVERIFY(!screen.model.editorOpen());
        QCOMPARE(screen.titles(), QStringList{QStringLiteral("Dritë Krasniqi")});
        const QList<MailContact> stored = run(ContactStore(m_secure).readAll());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().email, QStringLiteral("drite@shkolla.al"));
        QCOMPARE(stored.first().phone, QStringLiteral("+355 69 555 1234"));
    }

    // Favourites first, the filter (a part of a phone number finds its contact; nothing found says so), the
    // row menu, moving a contact to another address, deleting after the question. Both languages.
    void listFilterMenuAndEdits_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("noMatch");
        QTest::addColumn<QString>("favoriteItem");
        QTest::newRow("en") << false << "No contacts match “zzz”."
                            << "Add favorite";
        QTest::newRow("sq") << true << "Asnjë kontakt nuk përputhet me “zzz”."
                            << "Shto te të preferuarat";
    }
    void listFilterMenuAndEdits()
    {
        QFETCH(bool, albanian);
        MailContact ana = contact(QStringLiteral("ana@acme.example"), QStringLiteral("Ana Berisha"),
                                  QStringLiteral("+355 69 123 4567"));
        ana.avatarUrl = QStringLiteral("https://avatars.example/ana.png");
        ana.interactionCount = 12;
        ana.company = QStringLiteral("Acme");
        // One favourite and one contact without a name, so both favourite ordering and the address
        // used as a title can be checked.
        seed({ana, contact(QStringLiteral("zana@x.example"), QStringLiteral("Zana Hoxha"), {}, true),
              contact(QStringLiteral("bujar@x.example"), QString())});
        Screen screen(m_secure, albanian);
        QVERIFY(screen.page.root);
        // The favourite comes first, and the contact without a name is titled by its address.
        QCOMPARE(screen.titles(), (QStringList{"Zana Hoxha", "Ana Berisha", "bujar@x.example"}));
        // Titles come from the model; this waits for the view to create the row items the menu
        // steps use.
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactRow1")));
        screen.page.shoot(QStringLiteral("list-") + (albanian ? "sq" : "en"));

        // Part of the phone number, spaces included, finds the contact.
        screen.model.setSearchText(QStringLiteral("123 45"));
        QCOMPARE(screen.titles(), QStringList{QStringLiteral("Ana Berisha")});
        QVERIFY(screen.page.shown(QStringLiteral("contactsSearchClear")));
        screen.model.setSearchText(QStringLiteral("zzz"));
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactsEmpty")));
        QTEST(screen.page.text(QStringLiteral("contactsEmptyText")), "noMatch");
        // With a filter that finds nothing, the empty state shows no add button.
        QVERIFY(!screen.page.shown(QStringLiteral("contactsEmptyAdd")));
        screen.page.shoot(QStringLiteral("no-match-") + (albanian ? "sq" : "en"));
        QVERIFY(screen.page.click(QStringLiteral("contactsSearchClear")));
        // Clearing the filter brings back all three contacts.
        QCOMPARE(screen.titles().size(), 3);

        // The row menu of Ana: favourite, so she moves up among the favourites.
        QVERIFY(screen.openRowMenu(1));
        // The row menu opens asynchronously, so the test waits for its favourite item.
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactRowFavorite")));
        QTEST(screen.page.text(QStringLiteral("contactRowFavorite")), "favoriteItem");
        screen.page.shoot(QStringLiteral("row-menu-") + (albanian ? "sq" : "en"));
        // Once favourited, the first contact's title sorts before Zana's among the favourites.
        QVERIFY(screen.settle([&] { QVERIFY(screen.page.click(QStringLiteral("contactRowFavorite"))); }));
        QCOMPARE(screen.titles(), (QStringList{"Ana Berisha", "Zana Hoxha", "bujar@x.example"}));

        // A new address moves Ana: one contact, the avatar and counts kept.
        QVERIFY(screen.page.click(QStringLiteral("contactRow0")));
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactEditorEmail")));
        screen.page.shoot(QStringLiteral("editor-") + (albanian ? "sq" : "en"));
        // Zana's address is refused, because another contact already has it.
        screen.type(QStringLiteral("contactEditorEmail"), QStringLiteral("zana@x.example"));
        QVERIFY(screen.page.click(QStringLiteral("contactEditorSave")));
        QTRY_VERIFY(
            screen.page.shown(QStringLiteral("contactEditorEmailError"))); // another contact's address
        screen.type(QStringLiteral("contactEditorEmail"), QStringLiteral("ana.berisha@acme.example"));
        screen.type(QStringLiteral("contactEditorName"), QStringLiteral("ana"));
        QVERIFY(screen.settle([&] { QVERIFY(screen.page.click(QStringLiteral("contactEditorSave"))); }));
        QList<MailContact> stored = run(ContactStore(m_secure).readAll());
        // Still three contacts: the move left no copy under the old address.
        QCOMPARE(stored.size(), 3);
        // The moved address now sorts first among the stored addresses.
        const MailContact moved = stored.first();
        QCOMPARE(moved.email, QStringLiteral("ana.berisha@acme.example"));
        QCOMPARE(moved.displayName, QStringLiteral("ana"));
        QCOMPARE(moved.avatarUrl, ana.avatarUrl);
        QCOMPARE(moved.interactionCount, 12);
        QVERIFY(moved.isFavorite);

        // Delete Bujar after the question, which names him.
        QVERIFY(screen.openRowMenu(2));
        QVERIFY(screen.page.click(QStringLiteral("contactRowDelete")));
        // With no name stored, the delete question shows the address.
        QTRY_COMPARE(screen.page.text(QStringLiteral("deleteContactLabel")),
                     QStringLiteral("bujar@x.example"));
        screen.page.shoot(QStringLiteral("delete-") + (albanian ? "sq" : "en"));
        QVERIFY(screen.settle([&] { QVERIFY(screen.page.click(QStringLiteral("deleteContactConfirm"))); }));
        // The moved contact now shows its new name, and only the two favourites remain.
        QCOMPARE(screen.titles(), (QStringList{"ana", "Zana Hoxha"}));
    }

    // A stored book that cannot be read in full: the screen says so, shows what it could read, and the
    // stored text is kept aside unchanged when the next change is saved.
    void unreadableBookIsReportedAndKept_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("notice");
        QTest::newRow("en") << false << "Some saved contacts could not be read.";
        QTest::newRow("sq") << true << "Disa kontakte të ruajtura nuk u lexuan dot.";
    }
    void unreadableBookIsReportedAndKept()
    {
        QFETCH(bool, albanian);
        QFETCH(QString, notice);
        // One readable contact, a bare string, and a contact whose count is an object, so the list
        // is not whole yet both contacts are read.
        const QString stored = QStringLiteral(R"([{"email":"ana@x.example","display_name":"Ana"},"stray",)"
                                              R"({"email":"bo@x.example","interaction_count":{"n":3}}])");
        // Written straight to the secure store, past ContactStore, so it stays exactly as given.
        run(m_secure.write(kKey, stored));
        Screen screen(m_secure, albanian);
        QVERIFY(screen.page.root);
        QTRY_VERIFY(screen.page.shown(QStringLiteral("contactsNoticeText")));
        QVERIFY(screen.page.text(QStringLiteral("contactsNoticeText")).startsWith(notice));
        // The second contact has no name, so its address is its title.
        QCOMPARE(screen.titles(), (QStringList{"Ana", "bo@x.example"}));
        screen.page.shoot(QStringLiteral("unreadable-") + (albanian ? "sq" : "en"));

        // Favouriting the first row saves a change, which writes a whole list over the unreadable
        // one.
        QVERIFY(screen.settle([&] { screen.model.toggleFavorite(0); }));
        const ContactBook book = run(ContactStore(m_secure).readBook());
        QVERIFY(book.keptAsideKey.isEmpty()); // the new list is whole
        QCOMPARE(book.contacts.size(), 2);
        QVERIFY(book.contacts.first().isFavorite);
        // The copy made while reading holds the earlier text as it was.
        const QString keptKey =
            QString::fromLatin1(ContactStore::kKeptAsidePrefix) +
            QString::fromLatin1(
                QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
        // The kept-aside key is the prefix plus the first 16 hex characters of the SHA-256 of the
        // UTF-8 text, so the test can compute it without asking the store.
        QCOMPARE(run(m_secure.read(keptKey)), std::optional<QString>(stored));
        // Removed here, since init removes only the main key.
        run(m_secure.remove(keptKey));
    }
};

// QTEST_MAIN, not the GUI-less form, because the screen tests show QML pages.
QTEST_MAIN(TestContactsScreen)
#include "tst_contacts_screen.moc"
