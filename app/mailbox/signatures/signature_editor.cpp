/*
 * Loads and saves one address's signature fields. save first normalises the fields with prepare.
 * With the sync configured it hands the values to the sync; otherwise it writes text, HTML and the
 * change time to the session store itself. In both cases store errors come back in the
 * SignatureSaveResult.
 */
#include "mailbox/signatures/signature_editor.h"

#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "mailbox/signatures/signature_html.h"
#include "mailbox/signatures/signature_sync.h"

SignatureEditor::SignatureEditor(SessionStore &store, SignatureSync *sync, Clock clock)
    : m_store(store), m_sync(sync), m_clock(std::move(clock))
{
    // An empty clock is replaced, so m_clock can always be called.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
}

QCoro::Task<SignatureDraft> SignatureEditor::load(QString address)
{
    SignatureDraft draft;
    draft.text = co_await m_store.readSignature(address);
    draft.html = co_await m_store.readSignatureHtml(address);
    co_return draft;
}

SignatureDraft SignatureEditor::prepare(const QString &textField, const QString &htmlField)
{
    SignatureDraft draft;
    draft.html = cleanSignatureHtml(htmlField);
    draft.text = textField.trimmed();
    // A text field holding only spaces counts as empty and is filled from the HTML; a text the
    // user typed is kept even when the HTML reads differently.
    if (draft.text.isEmpty() && !draft.html.isEmpty())
        draft.text = signatureTextFromHtml(draft.html);
    return draft;
}

QCoro::Task<SignatureSaveResult> SignatureEditor::save(QString address, QString textField, QString htmlField)
{
    SignatureSaveResult result;
    result.stored = prepare(textField, htmlField);
    if (m_sync && m_sync->isConfigured()) {
        result.error = co_await m_sync->save(address, result.stored.text, result.stored.html);
        // Any error other than notStored, such as a refused push, still means the values reached
        // the local store.
        result.storedLocally = !result.error || result.error->kind != SignatureSyncError::Kind::notStored;
        co_return result;
    }
    try {
        co_await m_store.saveSignature(address, result.stored.text);
        co_await m_store.saveSignatureHtml(address, result.stored.html);
        // Converted to UTC so the stamp compares with the server's times in later pulls.
        const QDateTime now = m_clock().toUTC();
        co_await m_store.saveSignatureUpdatedAt(address, now);
        result.storedLocally = true;
    } catch (const SecureStoreError &error) {
        result.error =
            SignatureSyncError{SignatureSyncError::Kind::notStored, 0, QString::fromUtf8(error.what())};
    }
    co_return result;
}
