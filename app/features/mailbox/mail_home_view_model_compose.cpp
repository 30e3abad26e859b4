// The mailbox screen's part in writing mail: which compose screen it opens (a new message, a reply, a reply
// to all, a forward, a draft of the Drafts folder continued) and what it does when the screen is done.
#include "features/compose/compose_view_model.h"
#include "features/mailbox/mail_home_view_model.h"
#include "features/reading/reading_pane_model.h"
#include "features/scheduled/scheduled_texts.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mailbox/compose/scheduled_send_engine.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/session/mail_session.h"
#include "mailbox/unified_mail_item.h"

namespace {

std::optional<StoredAccount> accountOf(const QList<StoredAccount> &accounts, const QString &address)
{
    for (const StoredAccount &account : accounts) {
        if (account.email.compare(address.trimmed(), Qt::CaseInsensitive) == 0)
            return account;
    }
    return std::nullopt;
}

// The answered or forwarded mark on the source message; a failure is only logged (the mail went out).
QCoro::Task<void> markSource(ImapMailService &imap, StoredAccount account, MailFolderItem folder,
                             MimeMessage message, bool forwarded)
{
    // Only ImapMailException is caught and logged; any other exception leaves the coroutine to
    // runDetached.
    try {
        if (forwarded)
            co_await imap.markForwarded(account, folder, message);
        else
            co_await imap.markAnswered(account, folder, message);
    } catch (const ImapMailException &error) {
        logLine("compose", QStringLiteral("the source message was not marked: ") + error.error().describe());
    }
}

} // namespace

void MailHomeViewModel::openCompose()
{
    if (!m_controller)
        return;
    // The account the list shows, else the open message's, else the first.
    std::optional<StoredAccount> from = m_controller->selectedAccount();
    // With no account selected, the open message's account is tried; when that also gives none,
    // _openComposeScreen falls back to the first account.
    if (!from && m_controller->openItem())
        from = accountOf(m_controller->accounts(), m_controller->openItem()->accountEmail());
    _openComposeScreen(ComposeMode::newMessage, from, std::nullopt, {}, std::nullopt);
}

void MailHomeViewModel::_composeFor(const QString &action)
{
    if (!m_controller || !m_controller->openItem())
        return;
    const UnifiedMailItem item = *m_controller->openItem();
    const std::optional<StoredAccount> from = accountOf(m_controller->accounts(), item.accountEmail());
    // newEmail starts a blank message addressed to the sender shown in the reading pane.
    if (action == QLatin1String("newEmail")) {
        _openComposeScreen(ComposeMode::newMessage, from, std::nullopt, m_readingPane->senderEmail(),
                           std::nullopt);
    } else if (action == QLatin1String("editDraft")) {
        // The draft carries its folder, message and uid, so the compose screen continues that
        // server draft.
        ServerDraft draft{item.folderPath(), item.message(), item.message().message().uid};
        _openComposeScreen(ComposeMode::newMessage, from, std::nullopt, {}, draft);
    } else {
        // Every name other than reply and replyAll becomes a forward; messageAction passes only
        // the compose names here.
        const ComposeMode mode = action == QLatin1String("reply")      ? ComposeMode::reply
                                 : action == QLatin1String("replyAll") ? ComposeMode::replyAll
                                                                       : ComposeMode::forward;
        // Remembered so _composeFinished can mark this message answered or forwarded once the
        // reply or forward is sent.
        m_composeSource = item;
        _openComposeScreen(mode, from, item.message(), {}, std::nullopt);
    }
}

void MailHomeViewModel::_openComposeScreen(ComposeMode mode, std::optional<StoredAccount> from,
                                           std::optional<MailMessageItem> source, const QString &initialTo,
                                           std::optional<ServerDraft> serverDraft,
                                           std::optional<ScheduledMessage> scheduled)
{
    // Only one compose screen at a time: a request while m_compose is set is dropped.
    if (!m_app || !m_session || !m_controller || m_compose)
        return;
    const QList<StoredAccount> accounts = m_controller->accounts();
    if (accounts.isEmpty())
        return;
    // A new message answers nothing, so a source left from an earlier reply must not be marked
    // when this one is sent.
    if (mode == ComposeMode::newMessage)
        m_composeSource.reset();
    ComposeSetup setup;
    setup.mode = mode;
    setup.from = from.value_or(accounts.first());
    setup.accounts = accounts;
    setup.source = std::move(source);
    setup.initialTo = initialTo;
    setup.serverDraft = std::move(serverDraft);
    // The quote shows remote images only when the user let the open message load them.
    setup.loadRemoteImages = m_readingPane->reader()->loadRemoteImages();
    setup.scheduled = std::move(scheduled);
    ComposeServices services;
    services.store = &m_app->sessionStore();
    services.smtp = m_session->smtp();
    services.signatureSync = m_app->signatureSync();
    services.scheduledSend = m_session->scheduledSend();

    // A child of this object; _composeFinished schedules its deletion.
    m_compose = new ComposeViewModel(this);
    connect(m_compose, &ComposeViewModel::finished, this, &MailHomeViewModel::_composeFinished);
    m_compose->start(std::move(setup), std::move(services));
    emit composeChanged();
}

void MailHomeViewModel::editScheduled(const QString &id)
{
    // The same conditions _openComposeScreen checks, tested before beginEdit so a scheduled
    // message is not held from sending when no screen could open.
    if (m_session && m_controller && !m_compose)
        UncaughtErrors::runDetached(_editScheduled(id));
}

QCoro::Task<void> MailHomeViewModel::_editScheduled(QString id)
{
    QPointer<MailHomeViewModel> self(this);
    QPointer<ScheduledSendEngine> engine = m_session->scheduledSend();
    if (!engine)
        co_return;
    ScheduledEditStart start;
    try {
        // beginEdit holds the message from sending; a store read failure is logged and shown as a
        // snack instead.
        start = co_await engine->beginEdit(id);
    } catch (const SecureStoreError &error) {
        logLine("compose", QStringLiteral("a scheduled email could not be read: ") + error.message());
        if (self)
            emit self->snack(ScheduledTexts::readFailed());
        co_return;
    }
    // No message means a refusal: "being sent" when the engine is sending it now, otherwise it was
    // sent or cancelled meanwhile.
    if (!start.message) {
        if (self)
            emit self->snack(start.refusal == ScheduledEditStart::Refusal::beingSent
                                 ? ScheduledTexts::beingSent()
                                 : ScheduledTexts::gone());
        co_return;
    }
    // After the await the view model may be gone, its controller released or another compose
    // screen open; the hold is released so the message can still be sent.
    if (!self || !self->m_controller || self->m_compose) {
        if (engine)
            engine->endEdit(id);
        co_return;
    }
    // Its own account when still signed in; else the first, which the screen lets the user change.
    const std::optional<StoredAccount> from =
        accountOf(self->m_controller->accounts(), start.message->accountEmail);
    self->_openComposeScreen(ComposeMode::newMessage, from, std::nullopt, {}, std::nullopt, start.message);
    // The screen holds it from here; when no screen opened, nothing does.
    if (!self->m_compose && engine)
        engine->endEdit(id);
}

void MailHomeViewModel::_composeFinished(ComposeViewModel::Outcome outcome, const QString &message)
{
    ComposeViewModel *compose = m_compose;
    if (!compose)
        return;
    const ComposeMode mode = compose->mode();
    // Cleared before composeChanged so QML reads null; deleteLater because this runs inside the
    // compose object's own finished emission.
    m_compose = nullptr;
    emit composeChanged();
    compose->deleteLater();
    if (!message.isEmpty())
        emit snack(message);
    // Only a sent reply or forward goes on to mark its source; a cancelled or failed outcome stops
    // after the snack.
    if (outcome != ComposeViewModel::Outcome::sent || !m_composeSource || !m_session || !m_controller)
        return;
    const UnifiedMailItem source = *m_composeSource;
    // Reset so the source is marked at most once.
    m_composeSource.reset();
    std::optional<MailFolderItem> folder;
    // The source folder is found by exact path among its account's folders; a folder no longer
    // listed skips the mark.
    for (const MailFolderItem &candidate : m_controller->foldersByAccount(source.accountEmail())) {
        if (candidate.path() == source.folderPath())
            folder = candidate;
    }
    const std::optional<StoredAccount> owner = accountOf(m_controller->accounts(), source.accountEmail());
    if (!folder || !owner || mode == ComposeMode::newMessage)
        return;
    // Forward marks the source forwarded, reply and reply-all mark it answered; it runs detached,
    // after the mail has gone out.
    UncaughtErrors::runDetached(markSource(m_session->imap(), *owner, *folder, source.message().message(),
                                           mode == ComposeMode::forward));
}
