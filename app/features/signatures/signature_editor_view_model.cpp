/*
 * Drives the signature editor dialog. Setting the app or the address starts a detached read of the
 * stored draft, and save() starts a detached coroutine that stores both fields and reports through
 * finished. Both coroutines build their own SignatureEditor from the app's session store and
 * signature sync. Both also keep a copy of the m_alive flag, so a coroutine that resumes after
 * destruction returns without touching members. They toggle m_loading and m_saving with
 * stateChanged so the screen can follow progress.
 */
#include "features/signatures/signature_editor_view_model.h"

#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/signatures/signature_sync.h"

SignatureEditorViewModel::SignatureEditorViewModel(QObject *parent) : QObject(parent) {}

// Each coroutine holds its own copy of this shared flag; clearing it makes a suspended load or
// save return on resume instead of touching a destroyed object.
SignatureEditorViewModel::~SignatureEditorViewModel()
{
    *m_alive = false;
}

void SignatureEditorViewModel::setApp(VontariMailApp *app)
{
    // An unchanged value emits nothing and does not reload, so setting the same app again does not
    // restart the read.
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    load();
}

void SignatureEditorViewModel::setAddress(const QString &address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged();
    load();
}

// A new editor per call, so each coroutine owns the one it awaits; with no app set this is null,
// which makes loads and saves return at once.
std::unique_ptr<SignatureEditor> SignatureEditorViewModel::editor() const
{
    if (!m_app)
        return nullptr;
    return std::make_unique<SignatureEditor>(m_app->sessionStore(), m_app->signatureSync());
}

void SignatureEditorViewModel::load()
{
    // Both inputs are needed, so whichever of app and address is set last starts the real read.
    if (m_app && !m_address.isEmpty())
        UncaughtErrors::runDetached(loadStored());
}

QCoro::Task<void> SignatureEditorViewModel::loadStored()
{
    std::unique_ptr<SignatureEditor> signatures = editor();
    // A load is skipped while a save runs; the save sets m_draft itself when it completes.
    if (!signatures || m_saving)
        co_return;
    auto alive = m_alive;
    // Each load takes a new number. When loads overlap, for example generation 3 and then 4, only
    // the one still equal to m_loadGeneration on resume applies its draft, so a slow earlier read
    // cannot replace a later one.
    const int generation = ++m_loadGeneration;
    m_loading = true;
    emit stateChanged();
    // Copied before the await so the read keeps the address it started with even if setAddress
    // changes it meanwhile.
    const QString address = m_address;
    const SignatureDraft draft = co_await signatures->load(address);
    // A superseded load leaves m_loading alone; the newer load clears it when it applies its
    // draft.
    if (!*alive || generation != m_loadGeneration)
        co_return;
    m_draft = draft;
    m_loading = false;
    emit loaded();
    emit stateChanged();
}

void SignatureEditorViewModel::save(const QString &textField, const QString &htmlField)
{
    UncaughtErrors::runDetached(saveFields(textField, htmlField));
}

void SignatureEditorViewModel::cancel()
{
    if (!m_saving)
        emit finished(false, QString());
}

QCoro::Task<void> SignatureEditorViewModel::saveFields(QString textField, QString htmlField)
{
    std::unique_ptr<SignatureEditor> signatures = editor();
    // Refused while a load is pending, so fields shown before the stored values arrived are not
    // written; also refused with no address.
    if (!signatures || m_saving || m_loading || m_address.isEmpty())
        co_return;
    auto alive = m_alive;
    m_saving = true;
    m_errorText.clear();
    emit stateChanged();
    const QString address = m_address;
    const SignatureSaveResult result = co_await signatures->save(address, textField, htmlField);
    // After destruction nothing is touched, not even m_saving.
    if (!*alive)
        co_return;
    m_saving = false;
    // Nothing stored: the dialog stays open with the error text, which stays empty when the result
    // carries no error.
    if (!result.storedLocally) {
        m_errorText = result.error ? SignatureSyncErrorText::of(*result.error) : QString();
        emit stateChanged();
        co_return;
    }
    m_draft = result.stored;
    emit loaded();
    emit stateChanged();
    QString message = AppText::tr(QStringLiteral("Signature saved."), QStringLiteral("Firma u ruajt."));
    // Stored locally but the sync failed: the message says it is kept on this device only and
    // appends the sync error text.
    if (result.error) {
        message = AppText::tr(QStringLiteral("Signature saved on this device only. "),
                              QStringLiteral("Firma u ruajt vetëm në këtë pajisje. ")) +
                  SignatureSyncErrorText::of(*result.error);
    }
    emit finished(true, message);
}
