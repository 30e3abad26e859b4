#pragma once

#include "features/contacts/contact_row_list_model.h"
#include "features/shell/vontari_mail_app.h"
#include "mailbox/contacts/mail_contact.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class ContactStore;
class SecureStore;

// The contacts screen's view model: the address book (favourites first), its filter, the row actions and
// the editor's state. The store comes from the app's secure store, or is given directly.
class ContactsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(ContactRowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    // "" while rows are shown or the book is loading, "noContacts" or "noMatches".
    Q_PROPERTY(QString emptyState READ emptyState NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // A lasting message above the list (the stored book could not be read in full, or at all).
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    // Set by the screen from AppTranslation.albanian: texts built here are read again when it changes.
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY changed)

    // The editor.
    Q_PROPERTY(bool editorOpen READ editorOpen NOTIFY editorChanged)
    Q_PROPERTY(bool editorIsNew READ editorIsNew NOTIFY editorChanged)
    Q_PROPERTY(QString editorName READ editorName NOTIFY editorChanged)
    Q_PROPERTY(QString editorEmail READ editorEmail NOTIFY editorChanged)
    Q_PROPERTY(QString editorCompany READ editorCompany NOTIFY editorChanged)
    Q_PROPERTY(QString editorPhone READ editorPhone NOTIFY editorChanged)
    Q_PROPERTY(QString editorWebsite READ editorWebsite NOTIFY editorChanged)
    Q_PROPERTY(QString editorNotes READ editorNotes NOTIFY editorChanged)
    // Why the typed address is refused; empty when it is not.
    Q_PROPERTY(QString emailError READ emailError NOTIFY editorStatusChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY editorStatusChanged)

public:
    explicit ContactsViewModel(QObject *parent = nullptr);
    ~ContactsViewModel() override;

    VontariMailApp *app() const { return m_app; }
    // Uses the app's secure store and loads.
    void setApp(VontariMailApp *app);
    // Uses this secure store (which outlives the view model) and loads.
    void setSecureStore(SecureStore *store);

    ContactRowListModel *rows() { return &m_rows; }
    bool loading() const { return m_loading; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString emptyState() const;
    QString emptyText() const;
    QString notice() const;
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);

    bool editorOpen() const { return m_editorOpen; }
    bool editorIsNew() const { return !m_edited.has_value(); }
    QString editorName() const { return m_edited ? m_edited->displayName : QString(); }
    QString editorEmail() const { return m_edited ? m_edited->email : QString(); }
    QString editorCompany() const { return m_edited ? m_edited->company : QString(); }
    QString editorPhone() const { return m_edited ? m_edited->phone : QString(); }
    QString editorWebsite() const { return m_edited ? m_edited->website : QString(); }
    QString editorNotes() const { return m_edited ? m_edited->notes : QString(); }
    QString emailError() const { return m_emailError; }
    bool saving() const { return m_saving; }

    // The whole book as loaded (sorted), for tests and the editor's checks.
    const QList<MailContact> &contacts() const { return m_contacts; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void newContact();
    Q_INVOKABLE void editContact(int row);
    Q_INVOKABLE void toggleFavorite(int row);
    // After the confirmation, which names the contact by its address.
    Q_INVOKABLE void deleteContact(const QString &address);
    // "Save": checks the address; stores the contact and closes the editor, or says why not.
    Q_INVOKABLE void saveEditor(const QString &name, const QString &email, const QString &company,
                                const QString &phone, const QString &website, const QString &notes);
    Q_INVOKABLE void cancelEditor();
    // The address typed so far was changed: a refusal shown for the earlier text goes.
    Q_INVOKABLE void emailEdited();

signals:
    void appChanged();
    void changed();
    // The editor opened or closed (its fields are read when it opens).
    void editorChanged();
    void editorStatusChanged();
    // A short message for the bottom of the screen.
    void snack(const QString &text);
    // An operation finished (loaded, saved, deleted); for tests and the screen's focus.
    void settled();

private:
    enum class Notice { none, keptAside, readFailed };
    QCoro::Task<void> _load();
    // Awaits a change of the book (which keeps `store` alive), says when it failed, and loads again.
    QCoro::Task<void> _change(std::shared_ptr<ContactStore> store, QCoro::Task<void> change);
    QCoro::Task<void> _save(std::optional<QString> previousAddress, MailContact contact);
    void rebuildRows();
    std::optional<MailContact> contactAt(int row) const;

    QPointer<VontariMailApp> m_app;
    std::shared_ptr<ContactStore> m_store; // shared with the operations under way
    ContactRowListModel m_rows;
    QList<MailContact> m_contacts;
    QString m_searchText;
    bool m_loading = true;
    bool m_albanian = false;
    Notice m_notice = Notice::none;
    int m_loadGeneration = 0;

    bool m_editorOpen = false;
    std::optional<MailContact> m_edited; // absent for a new contact
    QString m_emailError;
    bool m_saving = false;
};
