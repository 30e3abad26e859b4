#pragma once

#include "features/auth/credentials_form.h"
#include "features/shell/vontari_mail_app.h"

#include <QCoroTask>
#include <QPointer>

class ApiClient;

// The modal add-account dialog opened from the mailbox and the accounts page. finished(true) after an
// account was added, finished(false) when the user closes it.
class AddAccountViewModel : public CredentialsForm {
    Q_OBJECT
    QML_ELEMENT

    // The root screen, for its API client.
    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)

public:
    explicit AddAccountViewModel(QObject *parent = nullptr);

    VontariMailApp *app() const { return m_app; }
    void setApp(VontariMailApp *app);
    void setApiClient(ApiClient *api) { m_api = api; }

    // The submit button and Enter in the password field; ignored while busy.
    Q_INVOKABLE void submit();
    // The close button; ignored while busy.
    Q_INVOKABLE void close();

    QCoro::Task<void> addAccount();

signals:
    void appChanged();
    void finished(bool added);

private:
    QPointer<VontariMailApp> m_app;
    ApiClient *m_api = nullptr;
};
