// The compose screen's fields, addresses, attachments and texts.
#include "features/compose/compose_view_model.h"

#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/compose/compose_addresses.h"
#include "mailbox/compose/reply_quote.h"
#include "mailbox/contacts/contact_engine.h"
#include "mailbox/mail_error_text.h"

#include <QSet>
#include <QVariantMap>

ComposeViewModel::ComposeViewModel(QObject *parent) : QObject(parent)
{
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(std::chrono::milliseconds(900));
    connect(&m_autosave, &QTimer::timeout, this, [this] { UncaughtErrors::runDetached(_autosave()); });
    connect(&m_undo, &UndoSendWindow::decided, this, &ComposeViewModel::_undoDecided);
    // Both the opening or closing of the undo window and its countdown feed undoChanged, which the
    // undoOpen and undoText properties report.
    connect(&m_undo, &UndoSendWindow::openChanged, this, &ComposeViewModel::undoChanged);
    connect(&m_undo, &UndoSendWindow::secondsLeftChanged, this, &ComposeViewModel::undoChanged);
}

// Clears the shared flag, so that anything still holding a copy of m_alive can tell that the view
// model is gone.
ComposeViewModel::~ComposeViewModel()
{
    *m_alive = false;
}

void ComposeViewModel::start(ComposeSetup setup, ComposeServices services)
{
    // Runs only once, and only when a session store and an SMTP service are given; otherwise the
    // view model stays empty, like one built by QML alone.
    if (m_started || !services.store || !services.smtp)
        return;
    m_setup = std::move(setup);
    m_services = std::move(services);
    m_from = m_setup.from;
    // The sending account is one of those offered in the From list.
    if (fromIndex() < 0)
        m_setup.accounts.prepend(m_from);
    m_drafts = std::make_unique<ComposeDrafts>(*m_services.store, m_services.smtp);
    // For a continued server draft, its folder and uid are handed to the drafts helper.
    if (m_setup.serverDraft)
        m_drafts->setServerCopy(m_setup.serverDraft->folder, m_setup.serverDraft->uid);

    ComposeInitialFields initial = ComposeInitialFields::prepare(
        m_setup.mode, m_setup.source, m_setup.accounts, m_setup.initialTo, m_setup.serverDraft);
    if (m_setup.scheduled) {
        // The text as scheduled; its signature is taken off once the signature is read (_loadAll).
        const ScheduledMessage &scheduled = *m_setup.scheduled;
        // A scheduled message replaces the prepared fields entirely. Cc and Bcc are shown when
        // either one holds more than whitespace.
        initial = ComposeInitialFields{};
        initial.to = scheduled.to;
        initial.cc = scheduled.cc;
        initial.bcc = scheduled.bcc;
        initial.subject = scheduled.subject;
        initial.body = scheduled.body;
        initial.showCcBcc = !scheduled.cc.trimmed().isEmpty() || !scheduled.bcc.trimmed().isEmpty();
        m_scheduledEdit = std::make_shared<ScheduledEditing>(scheduled, m_services.scheduledSend,
                                                             m_services.store->secureStore());
    }
    m_restoring = true;
    _fill(initial.to, initial.cc, initial.bcc, initial.subject, initial.body);
    m_showCcBcc = initial.showCcBcc;
    m_restoring = false;
    // The opening content does not count as an edit, so closing at once has nothing to lose.
    m_changed = false;
    m_started = true;
    emit startedChanged();
    emit accountChanged();
    emit stateChanged();
    emit textsChanged();
    // The signals go out first, so the screen shows the filled fields while the signature,
    // contacts, draft, templates and options are still loading.
    UncaughtErrors::runDetached(_loadAll());
}

QString ComposeViewModel::modeName() const
{
    // These are the names the QML mode property reports; newMessage and any unlisted value fall
    // through to "newMessage".
    switch (m_setup.mode) {
    case ComposeMode::newMessage:
        break;
    case ComposeMode::reply:
        return QStringLiteral("reply");
    case ComposeMode::replyAll:
        return QStringLiteral("replyAll");
    case ComposeMode::forward:
        return QStringLiteral("forward");
    }
    return QStringLiteral("newMessage");
}

QString ComposeViewModel::title() const
{
    if (m_scheduledEdit)
        return ComposeTexts::editScheduledTitle();
    return ComposeTexts::title(m_setup.mode);
}

void ComposeViewModel::setAlbanian(bool albanian)
{
    if (albanian == m_albanian)
        return;
    m_albanian = albanian;
    // The quote's header lines are in the language of the moment it is built.
    m_quotePreview.reset();
    emit textsChanged();
    emit fieldErrorsChanged();
    emit stateChanged();
    emit undoChanged();
    emit draftStatusChanged();
    emit quoteChanged();
}

// ---- fields
// ------------------------------------------------------------------------------------------------

void ComposeViewModel::setTo(const QString &text)
{
    _setField(Field::to, text);
}

void ComposeViewModel::setCc(const QString &text)
{
    _setField(Field::cc, text);
}

void ComposeViewModel::setBcc(const QString &text)
{
    _setField(Field::bcc, text);
}

void ComposeViewModel::setSubject(const QString &text)
{
    _setField(Field::subject, text);
}

void ComposeViewModel::setBody(const QString &text)
{
    _setField(Field::body, text);
}

void ComposeViewModel::_setField(Field field, const QString &text)
{
    // Maps the field to its storage and to its error slot; subject and body have no error slot, so
    // problem stays null for them.
    QString *value = nullptr;
    std::optional<RecipientProblem> *problem = nullptr;
    switch (field) {
    case Field::to:
        value = &m_to;
        problem = &m_toProblem;
        break;
    case Field::cc:
        value = &m_cc;
        problem = &m_ccProblem;
        break;
    case Field::bcc:
        value = &m_bcc;
        problem = &m_bccProblem;
        break;
    case Field::subject:
        value = &m_subject;
        break;
    case Field::body:
        value = &m_body;
        break;
    }
    // Unchanged text is ignored. While a send is under way, edits are refused unless they come
    // from a restore.
    if (*value == text || (m_sending && !m_restoring))
        return;
    *value = text;
    emit fieldsChanged();
    // Editing a recipient field clears its shown error until the next validation.
    if (problem && problem->has_value()) {
        problem->reset();
        emit fieldErrorsChanged();
    }
    // Only user edits mark the screen changed and schedule a draft save; a restore does neither.
    if (!m_restoring) {
        m_changed = true;
        _scheduleDraftSave();
    }
}

void ComposeViewModel::_fill(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                             const QString &body)
{
    // Writes the fields directly instead of going through _setField, so no change mark and no
    // draft save follow. All three recipient errors are cleared.
    m_to = to;
    m_cc = cc;
    m_bcc = bcc;
    m_subject = subject;
    m_body = body;
    m_toProblem.reset();
    m_ccProblem.reset();
    m_bccProblem.reset();
    emit fieldsChanged();
    emit fieldErrorsChanged();
}

void ComposeViewModel::setShowCcBcc(bool show)
{
    if (show == m_showCcBcc)
        return;
    m_showCcBcc = show;
    emit fieldsChanged();
}

QString ComposeViewModel::toError() const
{
    return m_toProblem ? m_toProblem->text() : QString();
}

QString ComposeViewModel::ccError() const
{
    return m_ccProblem ? m_ccProblem->text() : QString();
}

QString ComposeViewModel::bccError() const
{
    return m_bccProblem ? m_bccProblem->text() : QString();
}

bool ComposeViewModel::_validateRecipients()
{
    // All three fields are checked every time, without stopping at the first problem, so every
    // error shows together.
    m_toProblem = ComposeAddresses::validate(m_to, true);
    m_ccProblem = ComposeAddresses::validate(m_cc, false);
    m_bccProblem = ComposeAddresses::validate(m_bcc, false);
    emit fieldErrorsChanged();
    // An error in a hidden Cc or Bcc field opens those fields, so that the error is visible.
    if ((m_ccProblem || m_bccProblem) && !m_showCcBcc) {
        m_showCcBcc = true;
        emit fieldsChanged();
    }
    return !m_toProblem && !m_ccProblem && !m_bccProblem;
}

bool ComposeViewModel::hasDraftContent() const
{
    // A field holding only whitespace counts as empty.
    for (const QString *field : {&m_to, &m_cc, &m_bcc, &m_subject, &m_body}) {
        if (!field->trimmed().isEmpty())
            return true;
    }
    return !m_attachments.isEmpty();
}

QVariantList ComposeViewModel::suggestions(const QString &fieldText) const
{
    const QString token = ComposeAddresses::currentToken(fieldText);
    // A piece shorter than two characters gives no suggestions.
    if (token.size() < 2)
        return {};
    QSet<QString> excluded;
    // Addresses already in the field are trimmed, lowercased and excluded, so that they are not
    // suggested a second time.
    for (const QString &piece : ComposeAddresses::pieces(fieldText))
        excluded.insert(ComposeAddresses::addressOf(piece).trimmed().toLower());
    QVariantList rows;
    for (const ContactSuggestion &suggestion : ContactEngine::search(token, m_contacts, excluded)) {
        const MailContact &c = suggestion.contact;
        const QString address = c.normalizedEmail();
        QString subtitle = address;
        // The subtitle becomes "address • company" when a company is set.
        if (!c.company.trimmed().isEmpty())
            subtitle += QStringLiteral(" • ") + c.company.trimmed();
        const QString initials = c.initials();
        // The title falls back to the address when the display name is blank, and the initials
        // fall back to "?".
        rows.append(QVariantMap{
            {QStringLiteral("title"), c.displayName.trimmed().isEmpty() ? address : c.displayName.trimmed()},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("initials"), initials.isEmpty() ? QStringLiteral("?") : initials},
            {QStringLiteral("favorite"), c.isFavorite},
            {QStringLiteral("label"), c.label()},
        });
    }
    return rows;
}

QString ComposeViewModel::applySuggestion(const QString &fieldText, const QString &label) const
{
    return ComposeAddresses::applySuggestion(fieldText, label);
}

int ComposeViewModel::wrapSelection(int start, int end, const QString &before, const QString &after)
{
    if (m_sending)
        return start;
    // A backwards selection is put in order. For example, for the body "hello world", start 11,
    // end 6, before "**" and after "**": from is 6 and to is 11, wrapped is "**world**" (9
    // characters), the body becomes "hello **world**" and the cursor goes to 15.
    const int from = std::min(start, end);
    const int to = std::max(start, end);
    // An empty or out-of-range selection inserts before+after at from; insertAtCursor moves an
    // invalid position to the end of the body.
    if (from < 0 || to > m_body.size() || from == to)
        return insertAtCursor(from, before + after);
    const QString wrapped = before + m_body.mid(from, to - from) + after;
    setBody(m_body.left(from) + wrapped + m_body.mid(to));
    const int cursor = from + static_cast<int>(wrapped.size());
    emit bodyCursor(cursor);
    return cursor;
}

int ComposeViewModel::insertAtCursor(int position, const QString &text)
{
    if (m_sending)
        return position;
    // A position outside 0..size goes to the end: with a 5-character body, position 9 gives at 5,
    // and inserting "ab" puts the cursor at 7.
    const int at = (position < 0 || position > m_body.size()) ? static_cast<int>(m_body.size()) : position;
    setBody(m_body.left(at) + text + m_body.mid(at));
    const int cursor = at + static_cast<int>(text.size());
    emit bodyCursor(cursor);
    return cursor;
}

// ---- accounts
// ----------------------------------------------------------------------------------------------

QStringList ComposeViewModel::fromAddresses() const
{
    QStringList addresses;
    for (const StoredAccount &account : m_setup.accounts)
        addresses << account.email;
    return addresses;
}

// Compares addresses case-insensitively and returns -1 when none matches; start() relies on that
// to add the sending account.
int ComposeViewModel::fromIndex() const
{
    for (int i = 0; i < m_setup.accounts.size(); ++i) {
        if (m_setup.accounts.at(i).email.compare(m_from.email, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ComposeViewModel::changeSendingAccount(int index)
{
    UncaughtErrors::runDetached(changeSendingAccountTask(index));
}

// ---- attachments
// -------------------------------------------------------------------------------------------

QVariantList ComposeViewModel::attachmentRows() const
{
    QVariantList rows;
    for (const OutgoingAttachment &attachment : m_attachments) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), attachment.name},
            {QStringLiteral("size"), ComposeBodies::formatSize(attachment.bytes.size())},
        });
    }
    return rows;
}

void ComposeViewModel::addFiles(const QList<QUrl> &files)
{
    if (!m_started || m_sending || files.isEmpty())
        return;
    UncaughtErrors::runDetached(_addFiles(files));
}

void ComposeViewModel::removeAttachment(int index)
{
    // An out-of-range index is ignored.
    if (m_sending || index < 0 || index >= m_attachments.size())
        return;
    m_attachments.removeAt(index);
    m_changed = true;
    emit attachmentsChanged();
}

// ---- state
// -------------------------------------------------------------------------------------------------

QString ComposeViewModel::undoText() const
{
    // Empty while the undo window is closed.
    return m_undo.isOpen() ? ComposeTexts::sendingIn(m_undo.secondsLeft()) : QString();
}

QString ComposeViewModel::sendError() const
{
    return m_sendError ? MailErrorText::of(*m_sendError) : QString();
}

bool ComposeViewModel::draftStatusDone() const
{
    // Only saved, restored and savedInDrafts count as stored; savedOnDevice does not, so it shows
    // no tick.
    return m_draftStatus == ComposeDraftStatus::saved || m_draftStatus == ComposeDraftStatus::restored ||
           m_draftStatus == ComposeDraftStatus::savedInDrafts;
}

void ComposeViewModel::_setDraftStatus(ComposeDraftStatus status)
{
    if (status == m_draftStatus)
        return;
    m_draftStatus = status;
    emit draftStatusChanged();
}

void ComposeViewModel::_setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    emit stateChanged();
}

void ComposeViewModel::_finish(Outcome outcome, const QString &message)
{
    // The guard ensures finished is emitted at most once. Stopping autosave keeps a pending save
    // from running after the screen is done.
    if (m_finished)
        return;
    m_finished = true;
    m_autosave.stop();
    emit finished(outcome, message);
}

// ---- signature and quote
// -------------------------------------------------------------------------------------

void ComposeViewModel::setSignatureEnabled(bool enabled)
{
    // Ignored while sending, like every other editing control.
    if (enabled == m_signatureEnabled || m_sending)
        return;
    m_signatureEnabled = enabled;
    emit signatureChanged();
}

bool ComposeViewModel::hasQuote() const
{
    return m_setup.source.has_value() && m_setup.mode != ComposeMode::newMessage;
}

void ComposeViewModel::setIncludeQuote(bool include)
{
    if (include == m_includeQuote || m_sending)
        return;
    m_includeQuote = include;
    emit quoteChanged();
}

QString ComposeViewModel::quotePreview() const
{
    if (!hasQuote())
        return {};
    // The quote is built on first use and cached in a mutable member; setAlbanian clears it.
    if (!m_quotePreview)
        m_quotePreview = ReplyQuote::html(*m_setup.source, isForward(), m_setup.loadRemoteImages);
    return *m_quotePreview;
}

ComposedBodies ComposeViewModel::composeBodies() const
{
    std::optional<ComposeQuote> quote;
    // The quote goes into the bodies only when the message has one and the user kept it.
    if (hasQuote() && m_includeQuote)
        quote = ComposeQuote{*m_setup.source, isForward(), m_setup.loadRemoteImages};
    // The signature is passed together with its switch, so the bodies follow the current signature
    // state.
    return ComposeBodies::compose(m_body, m_signature, m_signatureEnabled, quote);
}

LocalComposeDraft ComposeViewModel::_localDraft() const
{
    LocalComposeDraft draft;
    draft.accountEmail = m_from.email;
    draft.to = m_to;
    draft.cc = m_cc;
    draft.bcc = m_bcc;
    draft.subject = m_subject;
    draft.body = m_body;
    // The timestamp is taken when the draft is built.
    draft.updatedAt = QDateTime::currentDateTime();
    return draft;
}

ScheduledMessage ComposeViewModel::_scheduledText() const
{
    // Plain text and HTML come from composeBodies, so they include the signature and the quote
    // exactly as a send would.
    const ComposedBodies bodies = composeBodies();
    ScheduledMessage message;
    message.accountEmail = m_from.email;
    message.to = m_to;
    message.cc = m_cc;
    message.bcc = m_bcc;
    message.subject = m_subject;
    message.body = bodies.plain;
    message.html = bodies.html;
    return message;
}

DraftContent ComposeViewModel::_draftContent() const
{
    const ComposedBodies bodies = composeBodies();
    DraftContent content;
    // The recipient text is parsed into address lists here. Attachments, options and threading
    // travel with the content as well.
    content.to = ComposeAddresses::parse(m_to);
    content.cc = ComposeAddresses::parse(m_cc);
    content.bcc = ComposeAddresses::parse(m_bcc);
    content.subject = m_subject;
    content.html = bodies.html;
    content.plain = bodies.plain;
    content.attachments = m_attachments;
    content.options = m_options;
    content.threading = _threading();
    return content;
}

MessageThreading ComposeViewModel::_threading() const
{
    // New messages and messages without a source carry no threading. Replies and forwards both
    // thread on the source message.
    if (m_setup.mode == ComposeMode::newMessage || !m_setup.source)
        return {};
    return MessageThreading::replyTo(m_setup.source->message());
}

bool ComposeViewModel::_ownsLocalDraft() const
{
    // A scheduled message opened for editing lives in the scheduled list: the account's draft of a new
    // message is neither restored into it nor overwritten by it.
    return m_setup.mode == ComposeMode::newMessage && !m_setup.serverDraft && !m_setup.scheduled;
}
