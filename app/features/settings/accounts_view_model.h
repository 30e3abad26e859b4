#pragma once

#include "features/shell/vontari_mail_app.h"
#include "foundation/account/stored_account.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The accounts screen's view model: the stored accounts with their signature summaries, and the removal of
// an account with everything kept for it on this computer (AccountRemoval).
class AccountsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // {email, initial, signature}: signature is the summary, "" when none is set.
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY changed)
    // An account is being removed.
    Q_PROPERTY(bool removing READ removing NOTIFY changed)

public:
    explicit AccountsViewModel(QObject *parent = nullptr);
    ~AccountsViewModel() override;

    VontariMailApp *app() const { return m_app; }
    // Loads the accounts from the app's session store, then pulls the signatures when their
    // synchronisation is configured.
    void setApp(VontariMailApp *app);

    bool loading() const { return m_loading; }
    QVariantList accounts() const;
    bool removing() const { return m_removing; }

    // The first letter or digit of the address, upper-cased; "?" when it has none.
    static QString initialOf(const QString &email);
    // The stored text when not blank, else the text of the stored HTML.
    static QString signatureSummary(const QString &text, const QString &html);

    // Reads the accounts and summaries again (after an added account or a saved signature).
    Q_INVOKABLE void reload();
    // After the confirmation: removes the account; accountListChanged follows, and closeRequested when none
    // is left.
    Q_INVOKABLE void removeAccount(const QString &email);

signals:
    void appChanged();
    void changed();
    // The account list changed here: the mailbox reloads its accounts.
    void accountListChanged();
    // The last account is gone: the screen closes.
    void closeRequested();
    void snack(const QString &text);
    // Loaded or removed; for tests.
    void settled();

private:
    struct Row {
        StoredAccount account;
        QString summary;
    };
    QCoro::Task<void> _load(bool pullAfterwards);
    QCoro::Task<void> _pullSignatures();
    QCoro::Task<void> _remove(StoredAccount account);

    QPointer<VontariMailApp> m_app;
    bool m_loading = true;
    bool m_removing = false;
    QList<Row> m_rows;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
