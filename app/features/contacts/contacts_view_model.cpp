/*
 * Drives the contacts screen. It reads the address book from a ContactStore built over the secure
 * store, keeps it sorted in m_contacts, and pushes the search-filtered subset into m_rows. Each
 * change (favourite, delete, save) runs as a detached coroutine that awaits the store, reports a
 * failure through snack, then reloads the whole book through _load. Loads are numbered so that
 * only the newest one applies its result. A QPointer guard keeps each coroutine from touching
 * members once the view model is gone. Editor state is held in m_edited, m_emailError and
 * m_saving: saveEditor validates the input, then _save writes it.
 */
#include "features/contacts/contacts_view_model.h"

#include "features/contacts/contact_texts.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/contacts/contact_address_check.h"
#include "mailbox/contacts/contact_list_view.h"
#include "mailbox/contacts/contact_store.h"

ContactsViewModel::ContactsViewModel(QObject *parent) : QObject(parent) {}

ContactsViewModel::~ContactsViewModel() = default;

void ContactsViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    // A null app leaves the current store in place; only a non-null app replaces it.
    if (app)
        setSecureStore(&app->sessionStore().secureStore());
}

void ContactsViewModel::setSecureStore(SecureStore *store)
{
    // Each call builds a new ContactStore. Operations already under way hold their own shared_ptr
    // and finish against the old one. With a null store, reload does nothing and the rows stay as
    // they were.
    m_store = store ? std::make_shared<ContactStore>(*store) : nullptr;
    reload();
}

void ContactsViewModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    rebuildRows();
    emit changed();
}

QString ContactsViewModel::emptyState() const
{
    // Nothing is shown while loading or while any row is visible. An empty book gives
    // "noContacts". A book of three contacts where the search matches none gives "noMatches".
    if (m_loading || m_rows.count() > 0)
        return {};
    return m_contacts.isEmpty() ? QStringLiteral("noContacts") : QStringLiteral("noMatches");
}

QString ContactsViewModel::emptyText() const
{
    const QString state = emptyState();
    if (state == QLatin1String("noContacts"))
        return ContactTexts::noContacts();
    if (state == QLatin1String("noMatches"))
        return ContactTexts::noMatches(m_searchText);
    return {};
}

QString ContactsViewModel::notice() const
{
    switch (m_notice) {
    case Notice::keptAside:
        return ContactTexts::keptAside();
    case Notice::readFailed:
        return ContactTexts::readFailed();
    case Notice::none:
        break;
    }
    return {};
}

void ContactsViewModel::setAlbanian(bool albanian)
{
    if (albanian == m_albanian)
        return;
    m_albanian = albanian;
    emit changed();
    emit editorStatusChanged();
}

void ContactsViewModel::rebuildRows()
{
    QList<MailContact> shown;
    for (const MailContact &c : m_contacts) {
        // The filter always runs over the full sorted book, so the shown rows keep the sorted
        // order.
        if (ContactListView::matches(c, m_searchText))
            shown << c;
    }
    m_rows.setContacts(shown);
}

std::optional<MailContact> ContactsViewModel::contactAt(int row) const
{
    if (row < 0 || row >= m_rows.count())
        return std::nullopt;
    // Row numbers index the filtered rows, not m_contacts. With a search active, row 0 may be the
    // sixth contact of the book.
    return m_rows.contacts().at(row);
}

void ContactsViewModel::reload()
{
    if (m_store)
        UncaughtErrors::runDetached(_load());
}

QCoro::Task<void> ContactsViewModel::_load()
{
    const std::shared_ptr<ContactStore> store = m_store;
    // Every load takes a new number. If load A starts, then load B, and A finishes last, A's
    // number no longer matches m_loadGeneration and A drops its result.
    const int generation = ++m_loadGeneration;
    QPointer<ContactsViewModel> self(this);
    ContactBook book;
    bool failed = false;
    try {
        book = co_await store->readBook();
    } catch (const SecureStoreError &error) {
        logLine("contacts", QStringLiteral("the address book could not be read: ") + error.message());
        failed = true;
    }
    if (!self || generation != m_loadGeneration)
        co_return; // a later load answers
    if (failed) {
        // What is shown stays; nothing is written while the book cannot be read.
        m_notice = Notice::readFailed;
    } else {
        // A non-empty keptAsideKey means the read was partial: the contacts that could be read are
        // still applied.
        m_notice = book.keptAsideKey.isEmpty() ? Notice::none : Notice::keptAside;
        if (!book.keptAsideKey.isEmpty())
            logLine("contacts",
                    QStringLiteral("the stored address book was not read in full; a copy is kept as ") +
                        book.keptAsideKey);
        m_contacts = ContactListView::sorted(book.contacts);
    }
    // m_loading is only cleared here, so emptyState stays empty until the first load ends, even
    // when that load fails.
    m_loading = false;
    rebuildRows();
    emit changed();
    emit settled();
}

QCoro::Task<void> ContactsViewModel::_change(std::shared_ptr<ContactStore> store, QCoro::Task<void> change)
{
    QPointer<ContactsViewModel> self(this);
    bool failed = false;
    try {
        co_await std::move(change);
    } catch (const SecureStoreError &error) {
        logLine("contacts", QStringLiteral("the address book could not be changed: ") + error.message());
        failed = true;
    }
    // Drops this coroutine's hold on the store before reloading. The reload copies m_store afresh,
    // which may be a newer store by then.
    store.reset();
    if (!self)
        co_return;
    if (failed)
        emit snack(ContactTexts::saveFailed());
    // The book is reloaded even after a failure, so the rows show what the store actually holds.
    co_await _load();
}

void ContactsViewModel::toggleFavorite(int row)
{
    const std::optional<MailContact> contact = contactAt(row);
    if (!contact || !m_store)
        return;
    // The new state is the opposite of the row's snapshot, and the store finds the contact by its
    // email.
    UncaughtErrors::runDetached(_change(m_store, m_store->setFavorite(contact->email, !contact->isFavorite)));
}

void ContactsViewModel::deleteContact(const QString &address)
{
    // Blank or whitespace-only addresses are ignored.
    if (address.trimmed().isEmpty() || !m_store)
        return;
    UncaughtErrors::runDetached(_change(m_store, m_store->remove(address)));
}

void ContactsViewModel::newContact()
{
    // With m_edited empty, editorIsNew is true and every editor field reads as empty.
    m_edited.reset();
    m_emailError.clear();
    m_editorOpen = true;
    emit editorChanged();
    emit editorStatusChanged();
}

void ContactsViewModel::editContact(int row)
{
    const std::optional<MailContact> contact = contactAt(row);
    if (!contact)
        return;
    m_edited = contact;
    m_emailError.clear();
    m_editorOpen = true;
    emit editorChanged();
    emit editorStatusChanged();
}

void ContactsViewModel::cancelEditor()
{
    m_editorOpen = false;
    m_emailError.clear();
    emit editorChanged();
    emit editorStatusChanged();
}

void ContactsViewModel::emailEdited()
{
    // Only emits when there is an error to clear, so repeated edits cost nothing.
    if (m_emailError.isEmpty())
        return;
    m_emailError.clear();
    emit editorStatusChanged();
}

void ContactsViewModel::saveEditor(const QString &name, const QString &email, const QString &company,
                                   const QString &phone, const QString &website, const QString &notes)
{
    // m_saving refuses a second save while one is awaiting the store.
    if (!m_store || m_saving)
        return;
    const ContactAddressCheck check = ContactAddressCheck::of(email);
    if (!check.address) {
        m_emailError = ContactTexts::addressProblem(*check.problem);
        emit editorStatusChanged();
        return;
    }
    const std::optional<QString> previous =
        m_edited ? std::optional<QString>(m_edited->normalizedEmail()) : std::nullopt;
    if (previous != check.address) {
        for (const MailContact &c : m_contacts) {
            if (c.normalizedEmail() == *check.address) {
                m_emailError = ContactTexts::addressTaken();
                emit editorStatusChanged();
                return;
            }
        }
    }
    // What the editor does not show (avatar, counts, last time, favourite) stays with the contact.
    MailContact contact = m_edited.value_or(MailContact());
    contact.email = *check.address;
    contact.displayName = name.trimmed();
    contact.company = company.trimmed();
    contact.phone = phone.trimmed();
    contact.website = website.trimmed();
    contact.notes = notes.trimmed();
    UncaughtErrors::runDetached(_save(previous, contact));
}

QCoro::Task<void> ContactsViewModel::_save(std::optional<QString> previousAddress, MailContact contact)
{
    const std::shared_ptr<ContactStore> store = m_store;
    QPointer<ContactsViewModel> self(this);
    m_saving = true;
    emit editorStatusChanged();
    bool failed = false;
    try {
        // A new contact has no previous address, so its own address is passed as both the key and
        // the new value.
        const QString previous = previousAddress.value_or(contact.email);
        co_await store->replace(previous, contact);
    } catch (const SecureStoreError &error) {
        logLine("contacts", QStringLiteral("a contact could not be saved: ") + error.message());
        failed = true;
    }
    if (!self)
        co_return;
    // Cleared before the failure branch, so the user can press Save again.
    m_saving = false;
    emit editorStatusChanged();
    if (failed) {
        // The editor stays open with what was typed.
        emit snack(ContactTexts::saveFailed());
        co_return;
    }
    // The editor only closes on success. m_edited is left as it is until newContact or editContact
    // sets it again.
    m_editorOpen = false;
    emit editorChanged();
    co_await _load();
}
