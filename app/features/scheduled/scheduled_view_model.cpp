/*
 * Keeps an ordered copy of the stored scheduled list and turns it into rows for the Scheduled
 * screen. Every load and change runs as a detached coroutine on a ComposeProStore built around the
 * secure store. setSecureStore starts the first load, and each passFinished of the engine starts
 * another. Cancel and reschedule go through modifyScheduled, which hands the stored list to a
 * change function; they then show a snack and load again. Each coroutine copies the shared alive
 * flag and the store pointer before its first await, and loads carry a generation so that only the
 * newest one lands.
 */
#include "features/scheduled/scheduled_view_model.h"

#include "features/scheduled/scheduled_texts.h"
#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/compose/scheduled_send_engine.h"
#include "mailbox/session/mail_session.h"

#include <algorithm>

namespace {

// The checks run in order: attention outranks sending, sending outranks failing, and a message
// matching none of them is waiting.
QString stateName(const ScheduledMessage &m)
{
    if (m.needsAttention())
        return QStringLiteral("attention");
    if (m.sendingSince)
        return QStringLiteral("sending");
    if (m.isFailing())
        return QStringLiteral("failing");
    return QStringLiteral("waiting");
}

// Needing the user first, then by send time, then as stored.
QList<ScheduledMessage> ordered(QList<ScheduledMessage> messages)
{
    // stable_sort keeps the stored order among equal elements. Messages needing attention come
    // before the rest. Within a group, only two messages that both have sendAt are compared by
    // time. Example: stored [B due 10:00, A due 09:00], neither needing attention, gives [A, B].
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ScheduledMessage &a, const ScheduledMessage &b) {
                         if (a.needsAttention() != b.needsAttention())
                             return a.needsAttention();
                         if (a.sendAt && b.sendAt)
                             return *a.sendAt < *b.sendAt;
                         return false;
                     });
    return messages;
}

} // namespace

// The clock defaults to the system's local time. setClock replaces it, and _now reads it when
// rescheduling.
ScheduledViewModel::ScheduledViewModel(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); })
{}

// Coroutines still awaiting hold a copy of this flag and check it after resuming. Clearing it
// stops them from touching members of a destroyed object.
ScheduledViewModel::~ScheduledViewModel()
{
    *m_alive = false;
}

void ScheduledViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    // A null app stops here, so the previous engine and store stay in use.
    if (!app)
        return;
    // Without a mail session the engine stays as it was, and only the store is replaced.
    if (MailSession *session = app->mailSession())
        setEngine(session->scheduledSend());
    setSecureStore(&app->sessionStore().secureStore());
}

void ScheduledViewModel::setSecureStore(SecureStore *store)
{
    // A new ComposeProStore wraps the given secure store on each call, and operations already
    // running keep the old one through their own pointer. With a null store, reload reads nothing.
    m_store = store ? std::make_shared<ComposeProStore>(*store) : nullptr;
    reload();
}

void ScheduledViewModel::setEngine(ScheduledSendEngine *engine)
{
    // Drops every connection from the old engine to this object, so its passes no longer reload.
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    if (engine)
        connect(engine, &ScheduledSendEngine::passFinished, this, &ScheduledViewModel::reload);
}

QVariantList ScheduledViewModel::rows() const
{
    QVariantList rows;
    for (const ScheduledMessage &m : m_messages) {
        QString recipients = m.to;
        for (const QString &more : {m.cc, m.bcc}) {
            if (!more.trimmed().isEmpty())
                recipients += QStringLiteral(", ") + more;
        }
        recipients = recipients.simplified();
        // A blank to field leaves a leading comma, which is cut off here. Example: to empty and cc
        // "a@x" gives ", a@x", then "a@x".
        if (recipients.startsWith(QLatin1Char(',')))
            recipients = recipients.mid(1).trimmed();
        // A message whose send time could not be read shows its unreadable text instead. canChange
        // is false while a pass is sending the message, which is the case cancel and reschedule
        // leave unchanged.
        rows.append(QVariantMap{
            {QStringLiteral("id"), m.id},
            {QStringLiteral("recipients"), recipients},
            {QStringLiteral("subject"),
             m.subject.trimmed().isEmpty() ? ScheduledTexts::noSubject() : m.subject},
            {QStringLiteral("when"), m.sendAt ? ScheduledTexts::sendTime(*m.sendAt) : m.unreadableSendAt},
            {QStringLiteral("state"), stateName(m)},
            {QStringLiteral("stateText"), ScheduledTexts::stateOf(m)},
            {QStringLiteral("canChange"), !m.sendingSince.has_value()},
        });
    }
    return rows;
}

QString ScheduledViewModel::emptyText() const
{
    // Stays empty until a load has finished, so the screen does not say there is nothing before
    // the list was read. A failed first read still shows it, because the list is then empty.
    return !m_loading && m_messages.isEmpty() ? ScheduledTexts::noMessages() : QString();
}

QString ScheduledViewModel::notice() const
{
    // Maps the last load's outcome to its text; none gives an empty string.
    switch (m_notice) {
    case Notice::keptAside:
        return ScheduledTexts::keptAside();
    case Notice::readFailed:
        return ScheduledTexts::readFailed();
    case Notice::none:
        break;
    }
    return {};
}

void ScheduledViewModel::setAlbanian(bool albanian)
{
    if (albanian == m_albanian)
        return;
    // Only emits changed, so the screen reads the rows and texts again and they are built anew in
    // the current language.
    m_albanian = albanian;
    emit changed();
}

void ScheduledViewModel::reload()
{
    // Without a store nothing is read, and loading keeps its value.
    if (m_store)
        UncaughtErrors::runDetached(_load());
}

QCoro::Task<void> ScheduledViewModel::_load()
{
    // Each load takes a new generation. An older load that finishes later sees a mismatch and is
    // dropped, so only the most recently started load updates the list.
    const int generation = ++m_loadGeneration;
    auto alive = m_alive;
    std::shared_ptr<ComposeProStore> store = m_store;
    ScheduledList list;
    bool failed = false;
    try {
        // Only SecureStoreError is caught here.
        list = co_await store->readScheduledList();
    } catch (const SecureStoreError &error) {
        logLine("vontari.scheduled_send",
                QStringLiteral("the scheduled list could not be read: ") + error.message());
        failed = true;
    }
    if (!*alive || generation != m_loadGeneration)
        co_return;
    m_loading = false;
    // A failed read keeps the previous messages and only sets the notice. A read that reports a
    // keptAsideKey shows the keptAside notice above the list it did read.
    if (failed) {
        m_notice = Notice::readFailed;
    } else {
        m_messages = ordered(list.messages);
        m_notice = list.keptAsideKey.isEmpty() ? Notice::none : Notice::keptAside;
    }
    emit changed();
    // settled comes after changed, so a listener already sees the new state.
    emit settled();
}

// Returns a copy from the last loaded list, which can differ from what is stored now.
std::optional<ScheduledMessage> ScheduledViewModel::_find(const QString &id) const
{
    for (const ScheduledMessage &m : m_messages) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

void ScheduledViewModel::cancel(const QString &id)
{
    if (m_store)
        UncaughtErrors::runDetached(_cancel(id));
}

QCoro::Task<void> ScheduledViewModel::_cancel(QString id)
{
    auto alive = m_alive;
    std::shared_ptr<ComposeProStore> store = m_store;
    QString text;
    try {
        // A message that a pass is sending right now stays: it cannot be called back.
        bool sending = false;
        bool found = false;
        // Runs against the stored list, not m_messages. It removes the first entry with the id,
        // and only when no pass has marked it as sending. found and sending are read after the
        // await.
        ComposeProStore::ScheduledChange change = [&](QList<ScheduledMessage> messages) {
            for (qsizetype i = 0; i < messages.size(); ++i) {
                if (messages.at(i).id != id)
                    continue;
                found = true;
                sending = messages.at(i).sendingSince.has_value();
                if (!sending)
                    messages.removeAt(i);
                break;
            }
            return messages;
        };
        co_await store->modifyScheduled(std::move(change));
        // An id that is no longer stored gives gone, a message a pass holds gives beingSent, and
        // anything else gives cancelled.
        text = !found    ? ScheduledTexts::gone()
               : sending ? ScheduledTexts::beingSent()
                         : ScheduledTexts::cancelled();
    } catch (const SecureStoreError &error) {
        logLine("vontari.scheduled_send", QStringLiteral("cancel failed: ") + error.message());
        text = ScheduledTexts::changeFailed();
    }
    // Once the object is destroyed, nothing is shown or reloaded.
    if (!*alive)
        co_return;
    emit snack(text);
    // The list is read again after every outcome, a failure included, so the rows follow the
    // store.
    co_await _load();
}

QVariantMap ScheduledViewModel::rescheduleStart(const QString &id) const
{
    const QDateTime now = _now();
    const std::optional<ScheduledMessage> m = _find(id);
    // A future send time is shown in local time. A past or missing time, or an unknown id, starts
    // an hour from now. Example: with now at 14:20 and the message due at 09:00, the pickers start
    // at 15:20.
    QDateTime start = m && m->sendAt && *m->sendAt > now ? m->sendAt->toLocalTime() : now.addSecs(3600);
    return {{QStringLiteral("year"), start.date().year()},
            {QStringLiteral("month"), start.date().month()},
            {QStringLiteral("day"), start.date().day()},
            {QStringLiteral("hour"), start.time().hour()},
            {QStringLiteral("minute"), start.time().minute()}};
}

void ScheduledViewModel::reschedule(const QString &id, int year, int month, int day, int hour, int minute)
{
    // QDate and QTime reject out-of-range fields, such as 31 April or hour 24, so bad picker
    // values end here with a snack. QTime(hour, minute) has zero seconds.
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid()) {
        emit snack(ScheduledTexts::invalidDate());
        return;
    }
    const QDateTime when(date, time, Qt::LocalTime);
    // A time equal to now counts as past. This is checked before the message is looked up.
    if (when <= _now()) {
        emit snack(ScheduledTexts::chooseFutureTime());
        return;
    }
    // The id is looked up in the last loaded list. A message removed from the store only after
    // that load is reported by the change itself.
    const std::optional<ScheduledMessage> m = _find(id);
    if (!m) {
        emit snack(ScheduledTexts::gone());
        return;
    }
    if (m_store)
        UncaughtErrors::runDetached(_reschedule(m->rescheduledTo(when)));
}

QCoro::Task<void> ScheduledViewModel::_reschedule(ScheduledMessage message)
{
    auto alive = m_alive;
    std::shared_ptr<ComposeProStore> store = m_store;
    QString text;
    try {
        bool found = false;
        bool sending = false;
        // Replaces every stored entry with the id, unless a pass is sending it. When several
        // entries match, sending reflects the last of them.
        ComposeProStore::ScheduledChange change = [&](QList<ScheduledMessage> messages) {
            for (ScheduledMessage &stored : messages) {
                if (stored.id != message.id)
                    continue;
                found = true;
                sending = stored.sendingSince.has_value();
                if (!sending)
                    stored = message;
            }
            return messages;
        };
        co_await store->modifyScheduled(std::move(change));
        text = !found    ? ScheduledTexts::gone()
               : sending ? ScheduledTexts::beingSent()
                         : ScheduledTexts::rescheduled(*message.sendAt);
    } catch (const SecureStoreError &error) {
        logLine("vontari.scheduled_send", QStringLiteral("reschedule failed: ") + error.message());
        text = ScheduledTexts::changeFailed();
    }
    if (!*alive)
        co_return;
    emit snack(text);
    co_await _load();
}

void ScheduledViewModel::open(const QString &id)
{
    // Ids missing from the last loaded list are ignored.
    if (_find(id))
        emit openRequested(id);
}
