/*
 * Saves the sender of the message open in the reading pane as a contact and reports the outcome as
 * a snack. The address is trimmed and an empty one does nothing. A failing secure store raises a
 * SecureStoreError, which is logged and turned into the failure text.
 */
#include "features/contacts/contact_texts.h"
#include "features/mailbox/mail_home_view_model.h"
#include "features/reading/reading_pane_model.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "mailbox/contacts/contact_store.h"
#include "mailbox/contacts/sender_contact.h"

QCoro::Task<void> MailHomeViewModel::_saveSenderAsContact()
{
    if (!m_app)
        co_return;
    const QString address = m_readingPane->senderEmail().trimmed();
    if (address.isEmpty())
        co_return;
    const MailContact contact = senderContact(m_readingPane->senderLabel(), address);
    // The app's secure store outlives this work; the store object lives in this frame.
    ContactStore store(m_app->sessionStore().secureStore());
    // The view model can be destroyed while the coroutine waits on the store. This guarded pointer
    // lets the final emit be skipped in that case.
    QPointer<MailHomeViewModel> self(this);
    QString text;
    try {
        const bool added = co_await store.addIfMissing(contact);
        text = ContactTexts::senderSaved(contact.email, added);
    } catch (const SecureStoreError &error) {
        logLine("contacts", QStringLiteral("a sender could not be saved as a contact: ") + error.message());
        text = ContactTexts::saveFailed();
    }
    if (self)
        emit self->snack(text);
}
