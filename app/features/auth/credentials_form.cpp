/*
 * Holds the state the sign-in forms share. Each setter emits the single changed signal only when
 * its value actually changes, while applyValidation emits every time.
 */
#include "features/auth/credentials_form.h"

CredentialsForm::CredentialsForm(QObject *parent) : QObject(parent) {}

// Clears the shared alive flag that running coroutines hold copies of, so each of them stops at
// its next check instead of touching the freed form.
CredentialsForm::~CredentialsForm()
{
    *m_alive = false;
}

void CredentialsForm::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit changed();
}

void CredentialsForm::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit changed();
}

void CredentialsForm::setPasswordHidden(bool hidden)
{
    if (m_passwordHidden == hidden)
        return;
    m_passwordHidden = hidden;
    emit changed();
}

bool CredentialsForm::applyValidation(const QString &emailError, const QString &passwordError)
{
    m_emailError = emailError;
    m_passwordError = passwordError;
    emit changed();
    // Valid only when both messages are empty; for example, an empty password alone gives false.
    return emailError.isEmpty() && passwordError.isEmpty();
}

void CredentialsForm::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

void CredentialsForm::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit changed();
}
