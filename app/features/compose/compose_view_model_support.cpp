// What the compose screen loads beside the message: the signature, the address book for suggestions, a
// draft kept on this device, templates and delivery options; and the attachments taken in.
#include "features/compose/compose_texts.h"
#include "features/compose/compose_view_model.h"

#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/message/email_address_parser.h"
#include "mailbox/compose/attachment_intake.h"
#include "mailbox/compose/compose_addresses.h"
#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/contacts/contact_engine.h"
#include "mailbox/contacts/contact_store.h"
#include "mailbox/signatures/signature_html.h"
#include "mailbox/signatures/signature_sync.h"

#include <QElapsedTimer>

namespace {

// A pulled signature is taken only when it arrives this soon; the stored one stands meanwhile.
constexpr qint64 kSignaturePullLimitMs = 4000;

MailContact contactFor(const QString &address, int interactions, bool withCompany)
{
    MailContact contact;
    contact.email = address.trimmed().toLower();
    contact.interactionCount = interactions;
    if (withCompany)
        contact.company = ContactEngine::detectCompany(address);
    return contact;
}

} // namespace

// The order matters. The signature comes first, because the scheduled-message check below and the
// local draft restore both strip m_signature.text from a body. Then come the contacts and the
// local draft, then templates and options. loaded is emitted only if the screen outlived all
// three.
QCoro::Task<void> ComposeViewModel::_loadAll()
{
    auto alive = m_alive;
    const QString address = m_from.email;
    co_await _loadSignature(address);
    if (!*alive)
        co_return;
    if (m_scheduledEdit) {
        // A scheduled message holds its signature in its text (taken off the body when the signature was
        // read): shown as the signature card again, or, when it went without one, the signature stays off.
        const QString &scheduled = m_scheduledEdit->original().body;
        // The signature card is on only when there is a signature and stripping its text changes
        // the scheduled body, that is, when the body ended with it.
        m_signatureEnabled = m_signature.hasSignature() &&
                             ComposeBodies::withoutSignatureText(scheduled, m_signature.text) != scheduled;
        emit signatureChanged();
    }
    co_await _loadComposeSupport();
    if (!*alive)
        co_return;
    co_await _loadComposePro();
    if (!*alive)
        co_return;
    emit loaded();
}

// ---- signature
// ---------------------------------------------------------------------------------------------

QCoro::Task<void> ComposeViewModel::_loadSignature(QString address)
{
    auto alive = m_alive;
    // Each load bumps the generation. A later load of another account or an edited signature then
    // makes this read, and the pull it starts, drop their result.
    const int generation = ++m_signatureGeneration;
    co_await _readSignatureFor(address);
    if (!*alive || generation != m_signatureGeneration)
        co_return;
    // A newer signature from the server replaces the stored one when it comes in time.
    if (m_services.signatureSync && m_services.signatureSync->isConfigured())
        UncaughtErrors::runDetached(_pullSignature(address));
}

QCoro::Task<void> ComposeViewModel::_pullSignature(QString address)
{
    auto alive = m_alive;
    SignatureSync *sync = m_services.signatureSync;
    // The generation is read without bumping it, so any newer load or edit cancels this pull.
    const int generation = m_signatureGeneration;
    QElapsedTimer waited;
    waited.start();
    const bool changed = co_await sync->pull(address);
    // A pulled signature is used only when the pull reports a change, nothing newer started, and
    // it came within kSignaturePullLimitMs (4000 ms); otherwise the stored one stays.
    if (!*alive || !changed || generation != m_signatureGeneration ||
        waited.elapsed() > kSignaturePullLimitMs)
        co_return;
    co_await _readSignatureFor(address);
}

QCoro::Task<void> ComposeViewModel::_readSignatureFor(QString address)
{
    auto alive = m_alive;
    SessionStore &store = *m_services.store;
    const QString storedHtml = co_await store.readSignatureHtml(address);
    const QString storedText = co_await store.readSignature(address);
    // A result for an account that is no longer the sender is dropped; the comparison ignores
    // case.
    if (!*alive || address.compare(m_from.email, Qt::CaseInsensitive) != 0)
        co_return;
    ComposeSignature signature;
    signature.html = cleanSignatureHtml(storedHtml);
    signature.text = storedText;
    // A signature stored only as HTML gets its plain text derived from that HTML.
    if (signature.text.trimmed().isEmpty() && !signature.html.isEmpty())
        signature.text = signatureTextFromHtml(signature.html);
    m_signature = signature;
    emit signatureChanged();
    // A body restored from an older draft may end with the signature: it is added once, when sending.
    const QString body = ComposeBodies::withoutSignatureText(m_body, m_signature.text);
    if (body != m_body) {
        const bool restoring = m_restoring;
        // m_restoring, the flag under which _scheduleDraftSave does nothing, is raised around
        // setBody. Its earlier value is then put back, because this can run inside a restore that
        // set it already.
        m_restoring = true;
        setBody(body);
        m_restoring = restoring;
    }
}

void ComposeViewModel::signatureEdited()
{
    if (!m_started)
        return;
    // Editing the signature turns it back on and bumps the generation, so a pending read or pull
    // for the old signature is ignored.
    m_signatureEnabled = true;
    ++m_signatureGeneration;
    UncaughtErrors::runDetached(_readSignatureFor(m_from.email));
}

// ---- suggestions and the local draft
// -------------------------------------------------------------------------

QCoro::Task<void> ComposeViewModel::_loadComposeSupport()
{
    auto alive = m_alive;
    SessionStore &store = *m_services.store;
    SecureStore &secure = store.secureStore();
    // The recent-recipients read sits outside the try, so its failures are not caught here. A
    // failed address book read is only logged, and suggestions go on without it.
    const QStringList recent = co_await store.readRecentRecipients();
    QList<MailContact> stored;
    try {
        ContactStore contacts(secure);
        stored = co_await contacts.readAll();
    } catch (const SecureStoreError &error) {
        logLine("compose",
                QStringLiteral("the address book could not be read for suggestions: ") + error.message());
    }
    if (!*alive)
        co_return;

    QList<MailContact> all = stored;
    // Recent recipients count one interaction and get a company. The user's own accounts count
    // none and get no company.
    for (const QString &address : recent)
        all << contactFor(address, 1, true);
    for (const StoredAccount &account : m_setup.accounts)
        all << contactFor(account.email, 0, false);
    // For a reply or forward, the source's sender and its to and cc addresses join the
    // suggestions; each list is split into pieces and the bare address taken from each.
    if (m_setup.source) {
        const MailMessageItem &source = *m_setup.source;
        QStringList addresses;
        if (!source.senderEmail().trimmed().isEmpty())
            addresses << source.senderEmail();
        for (const QString &list : {source.toRecipients(), source.ccRecipients()}) {
            for (const QString &piece : ComposeAddresses::pieces(list))
                addresses << ComposeAddresses::addressOf(piece);
        }
        for (const QString &address : addresses)
            all << contactFor(address, 0, true);
    }
    m_contacts = ContactEngine::merge(all);

    // Only a screen that owns the local draft restores it.
    if (_ownsLocalDraft())
        co_await _restoreLocalDraft(m_from.email);
}

QCoro::Task<void> ComposeViewModel::_restoreLocalDraft(QString address)
{
    auto alive = m_alive;
    const std::optional<LocalComposeDraft> draft = co_await m_drafts->readLocal(address);
    // Nothing is restored for another sender, a missing draft or an empty one.
    if (!*alive || address.compare(m_from.email, Qt::CaseInsensitive) != 0 || !draft || draft->isEmpty())
        co_return;
    // What the user typed meanwhile is not written over.
    if (hasDraftContent() && m_changed)
        co_return;
    m_restoring = true;
    // The draft's body loses a trailing signature, so that the signature is added once, on
    // sending.
    _fill(draft->to, draft->cc, draft->bcc, draft->subject,
          ComposeBodies::withoutSignatureText(draft->body, m_signature.text));
    m_showCcBcc = !draft->cc.trimmed().isEmpty() || !draft->bcc.trimmed().isEmpty();
    emit fieldsChanged();
    m_restoring = false;
    // The status is set after m_restoring is cleared, so the restored state is what stays shown.
    _setDraftStatus(ComposeDraftStatus::restored);
}

// ---- templates and options
// -----------------------------------------------------------------------------------

QCoro::Task<void> ComposeViewModel::_loadComposePro()
{
    auto alive = m_alive;
    ComposeProStore pro(m_services.store->secureStore());
    QList<ComposeTemplate> templates;
    DeliveryOptions options;
    // Both reads share one try. If options fail after templates were read, the templates are still
    // used and the options stay at their defaults. If templates fail, options are not read at all.
    try {
        templates = co_await pro.readTemplates();
        options = co_await pro.readOptions();
    } catch (const SecureStoreError &error) {
        logLine("compose",
                QStringLiteral("templates or delivery options could not be read: ") + error.message());
    }
    if (!*alive)
        co_return;
    m_templates = templates;
    m_options = options;
    emit templatesChanged();
    emit optionsChanged();
}

// Rows follow m_templates in order, so a row's position is the index applyTemplate expects.
QVariantList ComposeViewModel::templateRows() const
{
    QVariantList rows;
    for (const ComposeTemplate &t : m_templates) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), t.name},
            {QStringLiteral("subject"), t.subject},
        });
    }
    return rows;
}

void ComposeViewModel::applyTemplate(int index)
{
    if (m_sending || index < 0 || index >= m_templates.size())
        return;
    const ComposeTemplate chosen = m_templates.at(index);
    // An empty template subject keeps the current subject; the body is always replaced and the
    // cursor placed at its end.
    if (!chosen.subject.isEmpty())
        setSubject(chosen.subject);
    setBody(chosen.body);
    emit bodyCursor(static_cast<int>(m_body.size()));
}

void ComposeViewModel::saveCurrentAsTemplate(const QString &name)
{
    if (!m_started || name.trimmed().isEmpty())
        return;
    UncaughtErrors::runDetached(_saveTemplate(name.trimmed()));
}

QCoro::Task<void> ComposeViewModel::_saveTemplate(QString name)
{
    auto alive = m_alive;
    ComposeTemplate added;
    // The id is built the same way as a scheduled message's id: UTC milliseconds times 1000.
    added.id = QString::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
    added.name = name;
    added.subject = m_subject;
    added.body = m_body;
    ComposeProStore pro(m_services.store->secureStore());
    bool stored = true;
    try {
        co_await pro.addTemplate(added);
    } catch (const SecureStoreError &error) {
        logLine("compose", QStringLiteral("a template could not be saved: ") + error.message());
        stored = false;
    }
    if (!*alive)
        co_return;
    if (!stored) {
        emit snack(ComposeTexts::templateNotSaved());
        co_return;
    }
    // The template joins the in-memory list only after storing succeeded, so the list never shows
    // one that was not kept.
    m_templates.append(added);
    emit templatesChanged();
    emit snack(ComposeTexts::templateSaved());
}

void ComposeViewModel::setPriority(const QString &priority)
{
    const DeliveryOptions::Priority chosen = DeliveryOptions::priorityFromText(priority);
    // An unchanged value, or any change while sending, is ignored; the other setters follow the
    // same rule.
    if (chosen == m_options.priority || m_sending)
        return;
    m_options.priority = chosen;
    emit optionsChanged();
    UncaughtErrors::runDetached(_saveOptions());
}

void ComposeViewModel::setReadReceipt(bool on)
{
    if (on == m_options.readReceipt || m_sending)
        return;
    m_options.readReceipt = on;
    emit optionsChanged();
    UncaughtErrors::runDetached(_saveOptions());
}

void ComposeViewModel::setDeliveryReceipt(bool on)
{
    if (on == m_options.deliveryReceipt || m_sending)
        return;
    m_options.deliveryReceipt = on;
    emit optionsChanged();
    UncaughtErrors::runDetached(_saveOptions());
}

// A failure is only logged; the current screen keeps using the options it shows.
QCoro::Task<void> ComposeViewModel::_saveOptions()
{
    if (!m_started)
        co_return;
    // Remembered for the next compose screen; this one sends with what it shows either way.
    const DeliveryOptions options = m_options;
    ComposeProStore pro(m_services.store->secureStore());
    try {
        co_await pro.saveOptions(options);
    } catch (const SecureStoreError &error) {
        logLine("compose", QStringLiteral("the delivery options could not be saved: ") + error.message());
    }
}

// ---- attachments
// ---------------------------------------------------------------------------------------------

QCoro::Task<void> ComposeViewModel::_addFiles(QList<QUrl> files)
{
    auto alive = m_alive;
    QStringList paths;
    // URLs that are not local files are skipped without notice.
    for (const QUrl &url : files) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    const QList<PickedFile> picked = co_await AttachmentIntake::readFiles(paths);
    // Files that finish reading after a send started are dropped.
    if (!*alive || m_sending)
        co_return;
    // The intake decides against the attachments already held which files are accepted and which
    // are rejected. Accepted files mark the message as changed, so closing asks before losing
    // them.
    const AttachmentIntakeResult result = AttachmentIntake::addFiles(m_attachments, picked);
    if (!result.accepted.isEmpty()) {
        m_attachments.append(result.accepted);
        m_changed = true;
        emit attachmentsChanged();
    }
    if (!result.rejected.isEmpty())
        emit filesRejected(AttachmentIntakeResult::dialogTitle(), result.dialogText(),
                           AttachmentIntakeResult::dialogButton());
}
