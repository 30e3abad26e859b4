// The settings' own rules without a screen: the displayed version, times of day, account initials and
// signature summaries, what the sync screen refuses while a switch is off, and the removal of an account with
// everything kept for it, over an in-memory secure store.
#include "features/settings/about_view_model.h"
#include "features/settings/accounts_view_model.h"
#include "features/settings/sync_settings_view_model.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/settings/account_removal.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QTest>

using TestTask::run;

namespace {

// The smallest account the store accepts in these tests: an address, an IMAP host and a password.
StoredAccount account(const QString &email)
{
    StoredAccount a;
    a.email = email;
    a.imapHost = QStringLiteral("imap.vontari.test");
    a.mailPassword = QStringLiteral("pw");
    return a;
}

// The message is due a day from now, so nothing treats it as already due during the test.
ScheduledMessage scheduled(const QString &id, const QString &email)
{
    ScheduledMessage m;
    m.id = id;
    m.accountEmail = email;
    m.to = QStringLiteral("besa@vontari.test");
    m.subject = QStringLiteral("Later");
    m.sendAt = QDateTime::currentDateTime().addDays(1);
    return m;
}

} // namespace

class TestSettingsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The part after "+" is shown in parentheses, even when it is empty; without "+" the version
    // is shown as given.
    void displayedVersion_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with build") << "1.0.0+157"
                                    << "1.0.0 (157)";
        QTest::newRow("without build") << "2.1.0"
                                       << "2.1.0";
        QTest::newRow("empty build") << "3.0.0+"
                                     << "3.0.0 ()";
    }
    void displayedVersion()
    {
        QFETCH(QString, build);
        QTEST(AboutViewModel::displayedVersion(build), "shown");
    }

    // Minutes wrap within a day: 1445 − 1440 gives 5, shown as "00:05", and −30 + 1440 gives 1410,
    // shown as "23:30".
    void timeText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("22:00") << 1320 << "22:00";
        QTest::newRow("07:00") << 420 << "07:00";
        QTest::newRow("midnight") << 0 << "00:00";
        QTest::newRow("last minute") << 1439 << "23:59";
        QTest::newRow("past the day") << 1445 << "00:05";
        QTest::newRow("negative") << -30 << "23:30";
    }
    void timeText()
    {
        QFETCH(int, minutes);
        QTEST(SyncSettingsViewModel::timeText(minutes), "text");
    }

    // The initial is the first letter or digit, uppercased, skipping leading punctuation. "?" is
    // used when the address has none.
    void initials_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initial");
        QTest::newRow("letter") << "ana@vontari.test"
                                << "A";
        QTest::newRow("after punctuation") << "_.dritë@vontari.test"
                                           << "D";
        QTest::newRow("digit") << "7shqipe@vontari.test"
                               << "7";
        QTest::newRow("accented") << "ëndrra@vontari.test"
                                  << "Ë";
        QTest::newRow("none") << "@."
                              << "?";
    }
    void initials()
    {
        QFETCH(QString, email);
        QTEST(AccountsViewModel::initialOf(email), "initial");
    }

    // Non-blank text is used as it is. Otherwise the HTML is reduced to plain text, one line per
    // paragraph with tags dropped.
    void signatureSummary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("summary");
        QTest::newRow("text wins") << "Ana\nVontari"
                                   << "<p>Other</p>"
                                   << "Ana\nVontari";
        QTest::newRow("blank text, html") << "   "
                                          << "<p>Besa <b>K.</b></p><p>Tiranë</p>"
                                          << "Besa K.\nTiranë";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void signatureSummary()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QTEST(AccountsViewModel::signatureSummary(text, html), "summary");
    }

    // The interval and the quiet times cannot change while their switch is off; their values stay.
    void syncChoicesRefusedWhileOff()
    {
        SyncSettingsViewModel vm;
        vm.setIntervalMinutes(15);
        QCOMPARE(vm.intervalMinutes(), 15);
        vm.setBackgroundSync(false);
        // Background sync is off, so the change to 30 is ignored and 15 stays.
        vm.setIntervalMinutes(30);
        QCOMPARE(vm.intervalMinutes(), 15);
        vm.setIntervalMinutes(0);
        vm.setBackgroundSync(true);
        // Zero is refused even with sync on, so the interval stays 15.
        vm.setIntervalMinutes(0);
        QCOMPARE(vm.intervalMinutes(), 15);

        // Quiet hours are still off here, so the start stays at its earlier value of 1320.
        vm.setQuietStart(23, 0);
        QCOMPARE(vm.quietStartMinutes(), 1320);
        vm.setQuietHoursEnabled(true);
        vm.setQuietStart(23, 15);
        // After these two calls the end reads 420; only the start change made while enabled is
        // kept.
        vm.setQuietEnd(24, 0);
        vm.setQuietEnd(6, 60);
        QCOMPARE(vm.quietStartMinutes(), 23 * 60 + 15);
        QCOMPARE(vm.quietEndMinutes(), 420);
    }

    // The removed account's scheduled messages, draft, signature and the account itself go; another
    // account's stay.
    void removalTakesEverythingOfTheAccount()
    {
        // Clears accounts remembered in process memory by earlier tests, so only this test's saves
        // count.
        SessionStore::forgetRememberedAccounts();
        QTemporaryDir dir;
        MemorySecureStore secure;
        const QString folder = dir.path();
        AccountMirror mirror([folder] { return folder; });
        SessionStore store(secure, mirror);
        const QString gone = QStringLiteral("Besa@Vontari.test");
        const QString kept = QStringLiteral("ana@vontari.test");
        run(store.saveAccount(account(kept)));
        run(store.saveAccount(account(gone)));
        for (const QString &email : {gone, kept}) {
            run(store.saveSignature(email, QStringLiteral("Signature of ") + email));
            run(store.saveSignatureHtml(email, QStringLiteral("<p>Signature</p>")));
            run(store.saveSignatureUpdatedAt(email, QDateTime::currentDateTimeUtc()));
            LocalComposeDraft draft;
            draft.accountEmail = email;
            draft.subject = QStringLiteral("Draft");
            run(store.saveComposeDraft(draft));
        }
        ComposeProStore pro(secure);
        // Message 1 uses the lowercase form of the removed address and message 3 its mixed-case
        // form; both must go, while message 2 stays.
        run(pro.addScheduled(scheduled(QStringLiteral("1"), QStringLiteral("besa@vontari.test"))));
        run(pro.addScheduled(scheduled(QStringLiteral("2"), kept)));
        run(pro.addScheduled(scheduled(QStringLiteral("3"), gone)));

        // The other two collaborators are null here, so only data kept in the session store and
        // the compose store is checked.
        AccountRemoval removal(store, nullptr, nullptr);
        run(removal.remove(account(gone)));

        const QList<StoredAccount> accounts = run(store.readAccounts());
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.first().email, kept);
        // The removed account's signature text, HTML, timestamp and draft all read as empty or
        // absent.
        QCOMPARE(run(store.readSignature(gone)), QString());
        QCOMPARE(run(store.readSignatureHtml(gone)), QString());
        QVERIFY(!run(store.readSignatureUpdatedAt(gone)));
        QVERIFY(!run(store.readComposeDraft(gone)));
        const QList<ScheduledMessage> left = run(pro.readScheduled());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, QStringLiteral("2"));

        // The kept account's signature, timestamp and draft are untouched.
        QCOMPARE(run(store.readSignature(kept)), QStringLiteral("Signature of ") + kept);
        QVERIFY(run(store.readSignatureUpdatedAt(kept)));
        QVERIFY(run(store.readComposeDraft(kept)));
    }
};

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
