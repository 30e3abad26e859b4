/*
 * Drives the add-account dialog. submit validates both fields with the dialog's rules and then
 * signs in through the provisioning API client taken from the app. The result is shown through the
 * shared CredentialsForm state and reported by finished. The alive flag protects against the
 * dialog being destroyed while the sign-in is awaited.
 */
#include "features/auth/add_account_view_model.h"

#include "features/auth/login_form_rules.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/api_client.h"
#include "foundation/api_error_text.h"
#include "foundation/api_exception.h"
#include "foundation/log.h"

AddAccountViewModel::AddAccountViewModel(QObject *parent) : CredentialsForm(parent) {}

void AddAccountViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    m_app = app;
    // The API client is read once, when the app is set; setApiClient can replace it afterwards.
    m_api = app ? app->apiClient() : nullptr;
    emit appChanged();
}

void AddAccountViewModel::submit()
{
    // The returned task is not awaited: it runs on its own and reports through the properties and
    // finished.
    addAccount();
}

void AddAccountViewModel::close()
{
    // Closing is ignored while a sign-in runs, so finished(false) cannot come before a later
    // finished(true).
    if (!busy())
        emit finished(false);
}

QCoro::Task<void> AddAccountViewModel::addAccount()
{
    if (busy())
        co_return;
    if (!applyValidation(LoginFormRules::addAccountEmailError(email()),
                         LoginFormRules::addAccountPasswordError(password())))
        co_return;
    setBusy(true);
    setErrorMessage(QString());

    // This copy of the flag lives in the coroutine frame, so it can still be read after the form
    // is destroyed.
    auto alive = m_alive;
    // Only the address is trimmed; the password is sent exactly as typed.
    const QString trimmedEmail = email().trimmed();
    const QString typedPassword = password();
    QString error;
    bool added = false;
    try {
        if (!m_api)
            throw std::runtime_error("no provisioning API client");
        co_await m_api->login(trimmedEmail, typedPassword);
        added = true;
    } catch (const ApiException &failure) {
        error = ApiErrorText::of(failure.error());
    } catch (const LoginFormatError &failure) {
        logLine("vontari.auth",
                QStringLiteral("adding an account failed: ") + QString::fromUtf8(failure.what()));
        error = LoginFormRules::missingPartText(failure.part());
    } catch (const std::exception &failure) {
        logLine("vontari.auth",
                QStringLiteral("adding an account failed: ") + QString::fromUtf8(failure.what()));
        error = LoginFormRules::withoutExceptionPrefix(QString::fromUtf8(failure.what()));
    }
    // The form was destroyed during the await, and touching its members now would use a freed
    // object.
    if (!*alive)
        co_return;
    setErrorMessage(error);
    setBusy(false);
    if (added)
        emit finished(true);
}
