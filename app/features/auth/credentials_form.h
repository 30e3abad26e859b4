#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The state both sign-in forms share: the two fields, the password's visibility, the busy flag, the
// error shown above the button and the field messages of the last submit. Validation runs only on submit.
class CredentialsForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)

public:
    explicit CredentialsForm(QObject *parent = nullptr);
    ~CredentialsForm() override;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool passwordHidden() const { return m_passwordHidden; }
    void setPasswordHidden(bool hidden);
    bool busy() const { return m_busy; }
    QString errorMessage() const { return m_errorMessage; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }

    Q_INVOKABLE void togglePasswordHidden() { setPasswordHidden(!m_passwordHidden); }

signals:
    void changed();

protected:
    // Stores the field messages of a submit; true when both fields are valid.
    bool applyValidation(const QString &emailError, const QString &passwordError);
    void setBusy(bool busy);
    void setErrorMessage(const QString &message);

    // Coroutines hold a copy and check it after every await: false once the form is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

private:
    QString m_email;
    QString m_password;
    bool m_passwordHidden = true;
    bool m_busy = false;
    QString m_errorMessage;
    QString m_emailError;
    QString m_passwordError;
};
