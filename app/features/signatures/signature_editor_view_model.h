#pragma once

#include "features/shell/vontari_mail_app.h"
#include "mailbox/signatures/signature_editor.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The signature editor dialog of one account: loads the stored text and HTML into the two fields, saves
// them (through the signature sync once the mailbox configured it) and says how that went. finished(true,
// message) after a save, message being the words for the screen's snack bar; finished(false, "") on Cancel.
// A save that could not store anything keeps the dialog open with errorText.
class SignatureEditorViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The root screen, for its session store and signature sync.
    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    // The account whose signature is edited.
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    // The stored values, once loaded (the fields start with them).
    Q_PROPERTY(QString text READ text NOTIFY loaded)
    Q_PROPERTY(QString html READ html NOTIFY loaded)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    explicit SignatureEditorViewModel(QObject *parent = nullptr);
    ~SignatureEditorViewModel() override;

    VontariMailApp *app() const { return m_app; }
    void setApp(VontariMailApp *app);
    QString address() const { return m_address; }
    void setAddress(const QString &address);
    QString text() const { return m_draft.text; }
    QString html() const { return m_draft.html; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString errorText() const { return m_errorText; }

    // Reads the stored signature of the address (again).
    Q_INVOKABLE void load();
    // The Save button with the two fields; ignored while loading or saving.
    Q_INVOKABLE void save(const QString &textField, const QString &htmlField);
    // The Cancel button and Escape; ignored while saving (the values are already being stored).
    Q_INVOKABLE void cancel();

    QCoro::Task<void> loadStored();
    QCoro::Task<void> saveFields(QString textField, QString htmlField);

signals:
    void appChanged();
    void addressChanged();
    void loaded();
    void stateChanged();
    void finished(bool saved, const QString &message);

private:
    std::unique_ptr<SignatureEditor> editor() const;

    QPointer<VontariMailApp> m_app;
    QString m_address;
    SignatureDraft m_draft;
    bool m_loading = false;
    bool m_saving = false;
    QString m_errorText;
    int m_loadGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
