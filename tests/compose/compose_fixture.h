#pragma once

#include "features/compose/compose_view_model.h"
#include "foundation/account/stored_account.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/compose/scheduled_send_engine.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The compose screen's view model over the demo provider (SMTP submission and Dovecot) for one test
// binary: the real SMTP and IMAP services, a session store over an in-memory secure store (whose writes a
// test can make fail), and the IMAP service to read back what arrived.
struct ComposeFixture {
    DemoProviderFixture provider;
    QTemporaryDir data;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return data.path(); }};
    SessionStore store{secure, mirror};
    std::shared_ptr<SmtpMailService> smtp;
    ImapMailService imap;
    MailboxLoadResult demoMailbox;
    MailboxLoadResult dritaMailbox;

    bool start(QString *error)
    {
        AppText::use(QStringLiteral("en"));
        secure.answerLater = true;
        if (!provider.start(12)) {
            *error = provider.errorString();
            return false;
        }
        smtp = std::make_shared<SmtpMailService>(provider.caFile(), data.path());
        imap = ImapMailService(provider.caFile());
        demoMailbox = TestTask::run(imap.loadInitialMailbox(demo()), 60000);
        dritaMailbox = TestTask::run(imap.loadInitialMailbox(drita()), 60000);
        return true;
    }

    static StoredAccount account(const DemoProviderFixture &p, const QString &email, const QString &password)
    {
        // These tests sign in without the provider's API: no token.
        StoredAccount a = demoStoredAccount(p, email, password);
        a.accessToken.clear();
        return a;
    }
    StoredAccount demo() const { return account(provider, provider.email(), provider.password()); }
    StoredAccount drita() const
    {
        return account(provider, provider.secondEmail(), provider.secondPassword());
    }
    StoredAccount withWrongPassword(StoredAccount a) const
    {
        a.mailPassword = QStringLiteral("not-the-password");
        return a;
    }

    ComposeSetup setup(ComposeMode mode, const StoredAccount &from) const
    {
        ComposeSetup s;
        s.mode = mode;
        s.from = from;
        s.accounts = {demo(), drita()};
        return s;
    }
    // A started view model, once everything it loads is in.
    std::unique_ptr<ComposeViewModel> open(ComposeSetup s,
                                           std::chrono::milliseconds undo = std::chrono::milliseconds(300),
                                           ScheduledSendEngine *scheduledSend = nullptr)
    {
        auto vm = std::make_unique<ComposeViewModel>();
        vm->setUndoDuration(undo);
        QSignalSpy loaded(vm.get(), &ComposeViewModel::loaded);
        ComposeServices services;
        services.store = &store;
        services.smtp = smtp;
        services.scheduledSend = scheduledSend;
        vm->start(std::move(s), std::move(services));
        if (!loaded.wait(30000))
            qWarning("the compose view model did not load");
        return vm;
    }

    static MailFolderItem folderOf(const MailboxLoadResult &mailbox, bool (MailFolderItem::*role)() const)
    {
        for (const MailFolderItem &f : mailbox.folders) {
            if ((f.*role)())
                return f;
        }
        return mailbox.inbox;
    }
    QList<MailSearchHit> find(const StoredAccount &a, const MailFolderItem &folder, const QString &text)
    {
        return TestTask::run(imap.searchMail(a, {folder}, text), 60000);
    }
    // Messages the provider kept for addresses outside its own domain that contain the marker.
    int outboxHolding(const QString &marker) const
    {
        int count = 0;
        QDirIterator it(provider.value(QStringLiteral("OUTBOX_DIR")), {QStringLiteral("*.eml")}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(marker.toUtf8()))
                ++count;
        }
        return count;
    }
    // Waits for the screen to end; its outcome.
    static std::optional<ComposeViewModel::Outcome> waitFinished(QSignalSpy &finished, int timeoutMs = 90000)
    {
        if (finished.isEmpty() && !finished.wait(timeoutMs))
            return std::nullopt;
        return finished.first().first().value<ComposeViewModel::Outcome>();
    }
};
