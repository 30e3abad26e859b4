#pragma once

#include "features/shell/vontari_mail_app.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The lock screen's state: checks the PIN through the app's LocalSecurityService and unlocks the root on
// success. After too many wrong PINs it counts the wait down; the forgotten-PIN path signs out of every
// account. Texts are chosen when read, so they follow a switch of language.
class AppLockViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int waitSeconds READ waitSeconds NOTIFY changed)
    // Set by the screen from AppTranslation.albanian: texts built here are read again when it changes.
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY changed)

public:
    explicit AppLockViewModel(QObject *parent = nullptr);
    ~AppLockViewModel() override;

    VontariMailApp *app() const { return m_app; }
    void setApp(VontariMailApp *app);
    bool busy() const { return m_busy; }
    QString errorText() const;
    int waitSeconds() const { return m_waitSeconds; }
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);

    // The field's text; ignored while busy.
    Q_INVOKABLE void unlock(const QString &pin);
    // After the confirmation: PIN removed, every account signed out (the user signs in again).
    Q_INVOKABLE void forgetPin();

signals:
    void appChanged();
    void changed();
    // A PIN was refused: the screen clears its field.
    void refused();
    // A check or the wait read at opening finished; for tests.
    void settled();

private:
    enum class Error { none, format, incorrect, waiting, checkFailed };

    QCoro::Task<void> _unlock(QString pin);
    QCoro::Task<void> _readWait();
    void _startWait(int seconds);
    void _tick();

    QPointer<VontariMailApp> m_app;
    bool m_busy = false;
    Error m_error = Error::none;
    int m_waitSeconds = 0;
    bool m_albanian = false;
    QTimer m_countdown;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
