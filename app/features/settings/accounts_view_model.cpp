/*
 * Backs the accounts screen. setApp starts a load that reads every stored account with its
 * signature from the session store, then pulls the signatures when their sync is configured and
 * loads again if any changed. Each load takes a generation number, and only the latest one writes
 * m_rows. A removal runs AccountRemoval, reloads, tells the mailbox, and closes the screen once no
 * account is left. Coroutines check the shared m_alive flag after their awaits.
 */
#include "features/settings/accounts_view_model.h"

#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/error_text.h"
#include "mailbox/settings/account_removal.h"
#include "mailbox/signatures/signature_html.h"
#include "mailbox/signatures/signature_sync.h"

#include "foundation/log.h"

AccountsViewModel::AccountsViewModel(QObject *parent) : QObject(parent) {}

AccountsViewModel::~AccountsViewModel()
{
    *m_alive = false;
}

void AccountsViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    if (m_app)
        UncaughtErrors::runDetached(_load(true));
}

QVariantList AccountsViewModel::accounts() const
{
    QVariantList out;
    for (const Row &row : m_rows)
        out.append(QVariantMap{{QStringLiteral("email"), row.account.email},
                               {QStringLiteral("initial"), initialOf(row.account.email)},
                               {QStringLiteral("signature"), row.summary}});
    return out;
}

QString AccountsViewModel::initialOf(const QString &email)
{
    for (const QChar c : email) {
        if (c.isLetterOrNumber())
            return QString(c).toUpper();
    }
    return QStringLiteral("?");
}

QString AccountsViewModel::signatureSummary(const QString &text, const QString &html)
{
    // A signature text that is only whitespace counts as unset, so the HTML version is summarised
    // instead.
    if (!text.trimmed().isEmpty())
        return text.trimmed();
    return signatureTextFromHtml(html).trimmed();
}

void AccountsViewModel::reload()
{
    if (m_app)
        UncaughtErrors::runDetached(_load(false));
}

QCoro::Task<void> AccountsViewModel::_load(bool pullAfterwards)
{
    auto alive = m_alive;
    QPointer<VontariMailApp> app = m_app;
    // A later load bumps the counter: if setApp's load and a reload overlap and the first finishes
    // last, its generation no longer matches and its rows are dropped.
    const int generation = ++m_generation;
    SessionStore &store = app->sessionStore();
    const QList<StoredAccount> accounts = co_await store.readAccounts();
    QList<Row> rows;
    // Each account adds two store reads, awaited one after the other, so a load's time grows with
    // the number of accounts.
    for (const StoredAccount &account : accounts) {
        const QString email = account.email;
        const QString text = co_await store.readSignature(email);
        const QString html = co_await store.readSignatureHtml(email);
        rows.append(Row{account, signatureSummary(text, html)});
    }
    if (!*alive || generation != m_generation)
        co_return;
    m_rows = rows;
    m_loading = false;
    emit changed();
    emit settled();
    // Only the load started by setApp pulls; the reload after a pull passes false, so the two
    // never loop.
    if (pullAfterwards)
        co_await _pullSignatures();
}

QCoro::Task<void> AccountsViewModel::_pullSignatures()
{
    auto alive = m_alive;
    QPointer<VontariMailApp> app = m_app;
    SignatureSync *sync = app ? app->signatureSync() : nullptr;
    if (!sync || !sync->isConfigured())
        co_return;
    bool changed = false;
    try {
        // A failed pull is logged and leaves changed false, so no reload follows.
        changed = co_await sync->pullAll();
    } catch (...) {
        logLine("vontari.settings",
                QStringLiteral("pulling the signatures failed: ") + errorLogTextOf(std::current_exception()));
    }
    if (*alive && changed && m_app)
        co_await _load(false);
}

void AccountsViewModel::removeAccount(const QString &email)
{
    // Only one removal runs at a time; an address matching no row, compared by identity, does
    // nothing.
    if (m_removing)
        return;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.account.identity() == StoredAccount::identityOf(email)) {
            UncaughtErrors::runDetached(_remove(row.account));
            return;
        }
    }
}

QCoro::Task<void> AccountsViewModel::_remove(StoredAccount account)
{
    auto alive = m_alive;
    QPointer<VontariMailApp> app = m_app;
    if (!app)
        co_return;
    m_removing = true;
    emit changed();
    bool removed = true;
    try {
        AccountRemoval removal(app->sessionStore(), app->apiClient(), app->mailSession());
        co_await removal.remove(account);
    } catch (...) {
        removed = false;
        logLine("vontari.settings",
                QStringLiteral("removing an account failed: ") + errorLogTextOf(std::current_exception()));
    }
    // The flag is reset only after the alive check, and accountListChanged below is emitted
    // whether or not the removal succeeded.
    if (!*alive)
        co_return;
    m_removing = false;
    if (!removed)
        emit snack(AppText::tr(QStringLiteral("The account could not be removed. Try again."),
                               QStringLiteral("Llogaria nuk u hoq. Provo përsëri.")));
    if (app)
        co_await _load(false);
    // _load awaited the store, so the object may have been destroyed meanwhile.
    if (!*alive)
        co_return;
    emit accountListChanged();
    if (m_rows.isEmpty())
        emit closeRequested();
}
