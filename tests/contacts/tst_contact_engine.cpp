// The address book's pure rules: derived values, merging, company guesses, ranking, the stored form.
#include "mailbox/contacts/contact_address_check.h"
#include "mailbox/contacts/contact_engine.h"
#include "mailbox/contacts/contact_list_codec.h"
#include "mailbox/contacts/sender_contact.h"

#include <QTest>

namespace {

// Sets only the address, name, count and favourite flag; every other field keeps MailContact's
// default.
MailContact contact(const QString &email, const QString &name = {}, int count = 0, bool favorite = false)
{
    MailContact c;
    c.email = email;
    c.displayName = name;
    c.interactionCount = count;
    c.isFavorite = favorite;
    return c;
}

// A fixed reference time keeps the recency ranking and merged interaction dates independent of the
// clock.
const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 0));

} // namespace

// Each engine rule is pure, so the tests build contacts in memory and compare results without any
// store. Expected lists are exact, which means order matters in merge, search and decoding.
class TestContactEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void derivedValues_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("initials");
        // The address is trimmed and lowercased and the name trimmed. The label becomes "Name
        // <address>", and the initials come from the first letters of the first two words.
        QTest::newRow("name") << " Ana@Vontari.COM "
                              << "  Ana Berisha "
                              << "Ana Berisha <ana@vontari.com>"
                              << "AB";
        // Only the first two words give initials ("Éva" and "van" give "ÉV"), and accented letters
        // are kept and uppercased.
        QTest::newRow("three words") << "x@y.zz"
                                     << "Éva van Dijk"
                                     << "Éva van Dijk <x@y.zz>"
                                     << "ÉV";
        // With no name, the label is just the address and the single initial comes from the
        // address's first letter.
        QTest::newRow("address only") << "drita.k@shkolla.al"
                                      << ""
                                      << "drita.k@shkolla.al"
                                      << "D";
        // Characters that are neither letters nor digits are skipped when picking an initial, so
        // "(2nd)" gives "2" and "office" gives "O".
        QTest::newRow("digits and marks") << "x@y.zz"
                                          << "(2nd) office"
                                          << "(2nd) office <x@y.zz>"
                                          << "2O";
        // A blank name falls back to the address. An address with no letter or digit gives empty
        // initials rather than a symbol.
        QTest::newRow("no letters") << "---@y.zz"
                                    << "  "
                                    << "---@y.zz"
                                    << "";
    }
    void derivedValues()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        const MailContact c = contact(email, name);
        QTEST(c.label(), "label");
        QTEST(c.initials(), "initials");
    }

    void merge_data()
    {
        QTest::addColumn<QList<MailContact>>("input");
        QTest::addColumn<QList<MailContact>>("expected");

        // The first entry has 3 interactions and a blank avatar. It is the one whose position and
        // address form survive the merge.
        MailContact first = contact(QStringLiteral("Ana@X.com"), QStringLiteral("Ana"), 3);
        first.lastInteractionAt = kNow.addDays(-3);
        first.avatarUrl = QStringLiteral(" ");
        // The same address written with a quoted name and angle brackets still folds into the
        // first entry.
        MailContact second =
            contact(QStringLiteral("\"Ana B\" <ana@x.com>"), QStringLiteral("Ana Berisha"), 4, true);
        second.lastInteractionAt = kNow.addDays(-1);
        second.avatarUrl = QStringLiteral("https://a/ana.png");
        second.phone = QStringLiteral("+355 69 123");
        // In the merged contact, the address is lowercased and the longer name wins. The counts
        // add up (3 + 4 = 7), the favourite flag and phone come from either entry, the later date
        // is kept, and the blank avatar gives way to the real one. The result stays in the first
        // entry's place, ahead of the other address.
        MailContact merged = contact(QStringLiteral("ana@x.com"), QStringLiteral("Ana Berisha"), 7, true);
        merged.lastInteractionAt = kNow.addDays(-1);
        merged.avatarUrl = QStringLiteral("https://a/ana.png");
        merged.phone = QStringLiteral("+355 69 123");
        QTest::newRow("case and angle brackets fold into the first")
            << QList<MailContact>{first, contact(QStringLiteral("bo@x.com")), second}
            << QList<MailContact>{merged, contact(QStringLiteral("bo@x.com"))};

        // When two names are the same length, the earlier one is kept, so "Anna" stays and "ANNA"
        // is dropped.
        QTest::newRow("equal length keeps the earlier text")
            << QList<MailContact>{contact(QStringLiteral("a@x.com"), QStringLiteral("Anna")),
                                  contact(QStringLiteral("A@x.com"), QStringLiteral("ANNA"))}
            << QList<MailContact>{contact(QStringLiteral("a@x.com"), QStringLiteral("Anna"))};

        // Entries without an @, with a space, or with a domain lacking a dot are removed rather
        // than kept.
        QTest::newRow("invalid addresses are dropped")
            << QList<MailContact>{contact(QStringLiteral("not an address")),
                                  contact(QStringLiteral("a b@x.com")), contact(QStringLiteral("a@nodot")),
                                  contact(QStringLiteral("ok@x.com"))}
            << QList<MailContact>{contact(QStringLiteral("ok@x.com"))};
    }
    void merge()
    {
        QFETCH(QList<MailContact>, input);
        QTEST(ContactEngine::merge(input), "expected");
    }

    void detectCompany_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("company");
        // The public suffix "co.uk" is removed and the remaining label capitalized. Free-mail
        // domains give no company, whatever their letter case, and so does text with no address.
        QTest::newRow("work domain") << "sara@acme.co.uk"
                                     << "Acme";
        QTest::newRow("name and brackets") << "Sara <sara@Vontari.com>"
                                           << "Vontari";
        QTest::newRow("free mail") << "x@gmail.com"
                                   << "";
        QTest::newRow("free mail upper case") << "x@ProtonMail.com"
                                              << "";
        QTest::newRow("no address") << "sara"
                                    << "";
    }
    void detectCompany()
    {
        QFETCH(QString, address);
        QTEST(ContactEngine::detectCompany(address), "company");
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QStringList>("expected"); // addresses, best first

        // A query of a single character returns no suggestions at all.
        QTest::newRow("one character") << "a" << QStringList() << QStringList();
        // A contact can be found by its company alone, even when neither its address nor its name
        // contains the query.
        QTest::newRow("company only") << "globex" << QStringList() << QStringList{"hank@corp.example"};
        // Being a favourite outranks 200 interactions.
        QTest::newRow("favourite beats 200 messages")
            << "tea" << QStringList() << QStringList{"teafav@x.example", "teabusy@x.example"};
        // An exact address match comes before a longer address that merely contains it.
        QTest::newRow("exact address first")
            << "drita@school.example" << QStringList()
            << QStringList{"drita@school.example", "drita@school.example.org"};
        // The stored address differs only in case from the excluded one and is still left out, so
        // exclusion ignores case.
        QTest::newRow("excluded, any case")
            << "drita" << QStringList{"DRITA@school.example"} << QStringList{"drita@school.example.org"};
        QTest::newRow("recent beats old")
            << "recent" << QStringList() << QStringList{"recent.new@x.example", "recent.old@x.example"};
        // Results are capped at eight. The book holds many9 down to many0, yet results run many0
        // to many7, so ties are not ordered by position in the book.
        QTest::newRow("at most eight")
            << "many" << QStringList()
            << QStringList{"many0@x.example", "many1@x.example", "many2@x.example", "many3@x.example",
                           "many4@x.example", "many5@x.example", "many6@x.example", "many7@x.example"};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, excluded);
        QList<MailContact> book;
        MailContact hank = contact(QStringLiteral("hank@corp.example"), QStringLiteral("Hank"));
        hank.company = QStringLiteral("Globex Corporation");
        book << hank << contact(QStringLiteral("teabusy@x.example"), {}, 200)
             << contact(QStringLiteral("teafav@x.example"), {}, 0, true)
             << contact(QStringLiteral("drita@school.example.org"))
             << contact(QStringLiteral("Drita@school.example"));
        MailContact recentNew = contact(QStringLiteral("recent.new@x.example"));
        recentNew.lastInteractionAt = kNow.addDays(-2);
        MailContact recentOld = contact(QStringLiteral("recent.old@x.example"));
        recentOld.lastInteractionAt = kNow.addDays(-100);
        book << recentOld << recentNew;
        // Counting down stores the "many" contacts in reverse order, which the "at most eight" row
        // relies on.
        for (int i = 9; i >= 0; --i)
            book << contact(QStringLiteral("many%1@x.example").arg(i));
        QStringList found;
        const QSet<QString> excludedSet(excluded.cbegin(), excluded.cend());
        // The reference time is passed in so recency is measured against it, not the current
        // clock.
        for (const ContactSuggestion &s : ContactEngine::search(query, book, excludedSet, kNow))
            found << s.contact.email;
        QTEST(found, "expected");
    }

    // The editor's check: the program's address parser decides, and a refusal says why.
    void addressCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("problem"); // -1: accepted
        // The accepted address comes back trimmed and lowercased; the bracket form gives up its
        // address lowercased as well.
        QTest::newRow("plain") << " Ana@X.com "
                               << "ana@x.com" << -1;
        QTest::newRow("name and brackets") << "Ana <ANA@x.com>"
                                           << "ana@x.com" << -1;
        QTest::newRow("nothing") << "   "
                                 << "" << int(ContactAddressProblem::empty);
        QTest::newRow("a space") << "ana berisha@x.com"
                                 << "" << int(ContactAddressProblem::containsSpace);
        // A space inside the brackets is still refused as a space, not as some other fault.
        QTest::newRow("a space in brackets") << "Ana <ana @x.com>"
                                             << "" << int(ContactAddressProblem::containsSpace);
        QTest::newRow("no at sign") << "ana.x.com"
                                    << "" << int(ContactAddressProblem::missingAt);
        QTest::newRow("no dot in the domain") << "ana@localhost"
                                              << "" << int(ContactAddressProblem::domainWithoutDot);
        // Cases with no specific reason, such as two @ signs or a domain starting with a dash, all
        // report the general invalid problem.
        QTest::newRow("two at signs") << "ana@@x.com"
                                      << "" << int(ContactAddressProblem::invalid);
        QTest::newRow("domain starts with a dash") << "ana@-x.com"
                                                   << "" << int(ContactAddressProblem::invalid);
    }
    void addressCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        QFETCH(int, problem);
        const ContactAddressCheck check = ContactAddressCheck::of(typed);
        QCOMPARE(check.address.value_or(QString()), address);
        // -1 stands for no problem, so accepted rows and refused rows share one integer column.
        QCOMPARE(check.problem ? int(*check.problem) : -1, problem);
    }

    // "Save as contact" of the reading pane's address menu.
    void senderContact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("company");
        QTest::newRow("name and work domain") << "Ana Berisha"
                                              << "Ana@Acme.example"
                                              << "ana@acme.example"
                                              << "Ana Berisha"
                                              << "Acme";
        // A label that repeats the address, ignoring case, is not kept as a display name.
        QTest::newRow("label that repeats the address") << "ANA@acme.example"
                                                        << "ana@acme.example"
                                                        << "ana@acme.example"
                                                        << ""
                                                        << "Acme";
        QTest::newRow("free mail") << "Bo"
                                   << "bo@gmail.com"
                                   << "bo@gmail.com"
                                   << "Bo"
                                   << "";
    }
    void senderContact()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        const MailContact c = ::senderContact(name, address);
        QTEST(c.email, "email");
        QTEST(c.displayName, "displayName");
        QTEST(c.company, "company");
        // A sender saved from the reading pane starts with no interactions and is not a favourite.
        QCOMPARE(c.interactionCount, 0);
        QVERIFY(!c.isFavorite);
    }

    void storedFormRoundTrip()
    {
        // Quotes, a non-ASCII letter and a line break check that the stored form escapes them and
        // decodes them back exactly.
        MailContact full = contact(QStringLiteral("ana@x.com"), QStringLiteral("Ana \"Ë\" Berisha"), 5, true);
        full.company = QStringLiteral("X");
        full.phone = QStringLiteral("+355 69");
        full.website = QStringLiteral("https://x.com");
        full.notes = QStringLiteral("line one\nline two");
        full.avatarUrl = QStringLiteral("https://x.com/a.png");
        full.lastInteractionAt = kNow;
        const QList<MailContact> list{full, contact(QStringLiteral("bo@x.com"))};
        const QString text = ContactListCodec::encode(list);
        // The stored form is a JSON array with snake_case keys, and each object starts with email
        // and then display_name.
        QVERIFY(text.startsWith(QStringLiteral("[{\"email\":\"ana@x.com\",\"display_name\":")));
        // The second contact's unset fields are written out explicitly as null, 0 or false rather
        // than left out.
        QVERIFY(text.contains(QStringLiteral("\"avatar_url\":null,\"interaction_count\":0,"
                                             "\"last_interaction_at\":null,\"is_favorite\":false}")));
        const ContactListCodec::Decoded decoded = ContactListCodec::decode(text);
        // complete is true only when nothing was dropped or coerced while reading.
        QVERIFY(decoded.complete);
        QCOMPARE(decoded.contacts, list);
    }

    void lenientReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("blank") << "  " << 0 << true << "";
        // Reading is lenient: the address is trimmed and lowercased, a numeric name becomes "42",
        // and a count given as "7" is accepted, and the result still counts as complete.
        QTest::newRow("numbers as text")
            << R"([{"email":" A@X.com ","display_name":42,"interaction_count":"7"}])" << 1 << true << "42";
        QTest::newRow("not json") << "[{\"email\":" << 0 << false << "";
        QTest::newRow("an object, not a list") << R"({"email":"a@x.com"})" << 0 << false << "";
        // An element that is not an object is skipped and the rest are kept, but the result is
        // marked incomplete.
        QTest::newRow("an element that is no object")
            << R"(["a@x.com",{"email":"b@x.com","display_name":"B"}])" << 1 << false << "B";
        // A name of the wrong type keeps the contact with an empty name and marks the list
        // incomplete. The same goes for a non-numeric count and for a favourite given as text.
        QTest::newRow("a list where a name goes")
            << R"([{"email":"a@x.com","display_name":["A"]}])" << 1 << false << "";
        QTest::newRow("a count that is no number")
            << R"([{"email":"a@x.com","interaction_count":"many"}])" << 1 << false << "";
        QTest::newRow("a favourite that is text")
            << R"([{"email":"a@x.com","is_favorite":"yes"}])" << 1 << false << "";
        // With an invalid address, one contact still comes back, but complete is false.
        QTest::newRow("an invalid address") << R"([{"email":"a b@x.com"}])" << 1 << false << "";
    }
    void lenientReading()
    {
        QFETCH(QString, text);
        const ContactListCodec::Decoded decoded = ContactListCodec::decode(text);
        QTEST(int(decoded.contacts.size()), "count");
        QTEST(decoded.complete, "complete");
        if (!decoded.contacts.isEmpty()) {
            QTEST(decoded.contacts.first().displayName, "firstName");
            // Any contact that is kept has an address that is already trimmed and lowercased.
            QCOMPARE(decoded.contacts.first().email, decoded.contacts.first().email.trimmed().toLower());
        }
    }
};

QTEST_GUILESS_MAIN(TestContactEngine)
#include "tst_contact_engine.moc"
