#pragma once

#include "foundation/account/stored_account.h"

#include <QCoroTask>

class ApiClient;
class MailSession;
class SessionStore;

// Removes one account from this computer together with everything kept for it: its messages scheduled for
// later (so no send pass tries them again), its local compose draft, its signature, the account itself
// (signed out at the provider when there is an API client) and its cached mail with the actions waiting for
// the server. The scheduled messages go first and the account before its cache, so nothing of it is sent,
// retried or shown afterwards.
class AccountRemoval {
public:
    // store must outlive every removal; api and mail may be null (no provider call, no cache to clear).
    AccountRemoval(SessionStore &store, ApiClient *api, MailSession *mail);

    // Fails only when the account itself could not be removed (SecureStoreError or the account store's
    // error); the removal of the other records is logged when it fails and does not stop the rest.
    QCoro::Task<void> remove(StoredAccount account);

private:
    QCoro::Task<void> _removeScheduled(QString email);
    QCoro::Task<void> _removeTexts(QString email);
    QCoro::Task<void> _clearCache(QString email);

    SessionStore &m_store;
    ApiClient *m_api;
    MailSession *m_mail;
};
