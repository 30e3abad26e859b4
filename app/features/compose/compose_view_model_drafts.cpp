// The compose screen's drafts: kept on this device while a new message is written, saved in the server's
// Drafts folder on request, and what closing and switching the sending account do with them. A draft is
// said to be saved only where it was stored.
#include "features/compose/compose_view_model.h"

#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/mail_error_text.h"

void ComposeViewModel::_scheduleDraftSave()
{
    if (m_restoring || m_sending || !_ownsLocalDraft())
        return;
    m_autosave.stop();
    _setDraftStatus(ComposeDraftStatus::saving);
    m_autosave.start();
}

QCoro::Task<void> ComposeViewModel::_autosave()
{
    co_await _saveLocalDraft();
}

QCoro::Task<bool> ComposeViewModel::_saveLocalDraft()
{
    auto alive = m_alive;
    const bool kept = co_await m_drafts->saveLocal(_localDraft());
    if (!*alive)
        co_return kept;
    // A change typed meanwhile is saved by the next run.
    if (!m_autosave.isActive())
        _setDraftStatus(kept ? ComposeDraftStatus::saved : ComposeDraftStatus::notSaved);
    co_return kept;
}

void ComposeViewModel::saveDraftNow()
{
    if (m_started && !m_sending && !m_savingDraft)
        UncaughtErrors::runDetached(saveDraftNowTask());
}

QCoro::Task<void> ComposeViewModel::saveDraftNowTask()
{
    co_await _saveDraftNow();
}

QCoro::Task<ComposeViewModel::SaveOutcome> ComposeViewModel::_saveDraftNow()
{
    auto alive = m_alive;
    m_autosave.stop();
    if (!hasDraftContent()) {
        if (_ownsLocalDraft())
            co_await m_drafts->clearLocal(m_from.email);
        if (*alive)
            _setDraftStatus(ComposeDraftStatus::none);
        co_return SaveOutcome::nothingToSave;
    }
    m_savingDraft = true;
    emit stateChanged();
    _setDraftStatus(ComposeDraftStatus::saving);
    bool keptHere = false;
    if (_ownsLocalDraft())
        keptHere = co_await m_drafts->saveLocal(_localDraft());
    if (!*alive)
        co_return SaveOutcome::notSaved;
    const StoredAccount account = m_from;
    const ComposeDrafts::ServerSave saved = co_await m_drafts->saveServer(account, _draftContent());
    if (!*alive)
        co_return SaveOutcome::notSaved;
    m_savingDraft = false;
    emit stateChanged();
    if (!saved.error) {
        m_drafts->setServerCopy(saved.folder.value_or(QString()), saved.uid);
        m_changed = false;
        _setDraftStatus(ComposeDraftStatus::savedInDrafts);
        co_return SaveOutcome::savedOnServer;
    }
    const QString reason = MailErrorText::of(*saved.error);
    if (keptHere) {
        _setDraftStatus(ComposeDraftStatus::savedOnDevice);
        emit snack(ComposeTexts::draftSavedOnDeviceOnly() + reason);
        co_return SaveOutcome::savedOnDevice;
    }
    _setDraftStatus(ComposeDraftStatus::notSaved);
    emit snack(ComposeTexts::draftNotSaved() + reason);
    co_return SaveOutcome::notSaved;
}

// ---- closing
// -------------------------------------------------------------------------------------------------

void ComposeViewModel::requestClose()
{
    if (!m_started) {
        _finish(Outcome::closed, {});
        return;
    }
    if (m_sending || m_savingDraft)
        return;
    // A scheduled message stays as it was unless something changed.
    if (m_scheduledEdit && !m_changed) {
        _finish(Outcome::closed, {});
        return;
    }
    // Nothing typed, exactly what the server's Drafts folder holds, or a reply or forward as it opened
    // (its prefilled fields are not the user's writing): nothing to lose.
    const bool untouchedAnswer = !m_changed && m_setup.mode != ComposeMode::newMessage;
    if (!hasDraftContent() || untouchedAnswer ||
        (!m_changed && m_drafts->hasServerCopy() && !_ownsLocalDraft())) {
        _finish(Outcome::closed, {});
        return;
    }
    emit closeConfirmation();
}

void ComposeViewModel::discardAndClose()
{
    if (m_started && !m_sending && !m_savingDraft)
        UncaughtErrors::runDetached(discardAndCloseTask());
}

QCoro::Task<void> ComposeViewModel::discardAndCloseTask()
{
    auto alive = m_alive;
    m_autosave.stop();
    // Discarded means gone: from this device and from the server's Drafts folder.
    m_drafts->removeServerCopy(m_from);
    if (_ownsLocalDraft())
        co_await m_drafts->clearLocal(m_from.email);
    if (*alive)
        _finish(Outcome::closed, {});
}

void ComposeViewModel::saveAndClose()
{
    if (m_started && !m_sending && !m_savingDraft)
        UncaughtErrors::runDetached(saveAndCloseTask());
}

QCoro::Task<void> ComposeViewModel::saveAndCloseTask()
{
    auto alive = m_alive;
    if (m_scheduledEdit) {
        if (co_await _keepScheduledChanges() && *alive)
            _finish(Outcome::scheduled, ComposeTexts::scheduledChangesKept());
        co_return;
    }
    const SaveOutcome outcome = co_await _saveDraftNow();
    if (!*alive)
        co_return;
    switch (outcome) {
    case SaveOutcome::nothingToSave:
        _finish(Outcome::closed, {});
        break;
    case SaveOutcome::savedOnServer:
        _finish(Outcome::closed, ComposeTexts::draftStatus(ComposeDraftStatus::savedInDrafts));
        break;
    case SaveOutcome::savedOnDevice:
        _finish(Outcome::closed, ComposeTexts::draftStatus(ComposeDraftStatus::savedOnDevice));
        break;
    case SaveOutcome::notSaved:
        // Kept nowhere: the screen stays open with the text, the snack bar said why.
        break;
    }
}

QCoro::Task<bool> ComposeViewModel::_keepScheduledChanges()
{
    auto alive = m_alive;
    if (!_validateRecipients())
        co_return false;
    // Scheduled messages go without attachments.
    if (!m_attachments.isEmpty()) {
        emit snack(ComposeTexts::scheduleWithAttachments());
        co_return false;
    }
    m_savingDraft = true;
    emit stateChanged();
    const std::shared_ptr<ScheduledEditing> scheduledEdit = m_scheduledEdit;
    bool kept = true;
    try {
        co_await scheduledEdit->keepChanges(_scheduledText());
    } catch (const SecureStoreError &error) {
        logLine("compose",
                QStringLiteral("the scheduled email's changes were not saved: ") + error.message());
        kept = false;
    }
    if (!*alive)
        co_return kept;
    m_savingDraft = false;
    emit stateChanged();
    if (!kept)
        emit snack(ComposeTexts::scheduledChangesNotKept());
    co_return kept;
}

// ---- the sending account
// ---------------------------------------------------------------------------------------

QCoro::Task<void> ComposeViewModel::changeSendingAccountTask(int index)
{
    auto alive = m_alive;
    if (!canChangeFrom() || index < 0 || index >= m_setup.accounts.size() || index == fromIndex())
        co_return;
    const StoredAccount chosen = m_setup.accounts.at(index);
    m_autosave.stop();
    // The first account keeps what was written for it.
    if (_ownsLocalDraft())
        co_await _saveLocalDraft();
    if (!*alive)
        co_return;
    m_from = chosen;
    // A scheduled message being edited now goes from another account: a change to keep or drop.
    if (m_scheduledEdit)
        m_changed = true;
    // A copy saved in the first account's Drafts folder stays there; its UID means nothing in this one.
    m_drafts->forgetServerCopy();
    _setDraftStatus(ComposeDraftStatus::none);
    emit accountChanged();
    co_await _loadSignature(chosen.email);
    if (!*alive || !_ownsLocalDraft())
        co_return;
    const std::optional<LocalComposeDraft> draft = co_await m_drafts->readLocal(chosen.email);
    if (!*alive || m_from.email != chosen.email)
        co_return;
    m_restoring = true;
    if (!draft || draft->isEmpty()) {
        _fill({}, {}, {}, {}, {});
        m_showCcBcc = false;
        _setDraftStatus(ComposeDraftStatus::none);
    } else {
        _fill(draft->to, draft->cc, draft->bcc, draft->subject,
              ComposeBodies::withoutSignatureText(draft->body, m_signature.text));
        m_showCcBcc = !draft->cc.trimmed().isEmpty() || !draft->bcc.trimmed().isEmpty();
        _setDraftStatus(ComposeDraftStatus::restored);
    }
    emit fieldsChanged();
    m_restoring = false;
    m_changed = false;
}
