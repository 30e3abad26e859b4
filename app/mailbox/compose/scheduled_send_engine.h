#pragma once

#include "foundation/account/stored_account.h"
#include "mailbox/compose/compose_pro_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SecureStore;
class SmtpMailService;

// A scheduled message taken for editing, or why it could not be.
struct ScheduledEditStart {
    enum class Refusal { none, gone, beingSent };
    std::optional<ScheduledMessage> message; // as stored, when taken
    Refusal refusal = Refusal::none;
};

// Sends the scheduled messages when they fall due: a pass at start and then on every tick (60 s). The mail
// session owns the one engine of the process; the mailbox starts and stops it.
//
// A pass takes each due message in stored order through three steps, each one read-change-write of the
// stored list under the compose store's lock (so messages scheduled meanwhile are kept):
//   1. claim: the message gets "sendingSince" (a message gone or rescheduled meanwhile is left alone);
//   2. send it over SMTP (with its Sent copy);
//   3. sent: it leaves the list; failed: the claim goes, the failure is counted and the next attempt waits
//      (1, 2, 4 ... minutes, at most an hour).
// A pass that finds a claim belongs to a pass that never finished (the program ended during a send, or the
// list could not be written after it): the message may have gone out, so it is held ("interrupted") and
// never sent again by itself; the Scheduled screen shows it and the user decides. So a message is never
// sent twice; the price is that a message whose pass died before the server accepted it waits for the
// user too.
// A message whose send time cannot be read is never due (kept, needing attention). An account that is no
// longer signed in is a failure like any other. A message open in the compose screen for editing is held
// by this process (beginEdit until endEdit) and never claimed meanwhile.
class ScheduledSendEngine : public QObject {
    Q_OBJECT
public:
    using AccountsProvider = std::function<QList<StoredAccount>()>;
    using Clock = std::function<QDateTime()>;

    static constexpr std::chrono::milliseconds kTick{60000};
    static constexpr std::chrono::minutes kFirstRetry{1};
    static constexpr std::chrono::minutes kLongestRetry{60};

    // The secure store must outlive the engine; the SMTP service is shared with sends under way.
    ScheduledSendEngine(AccountsProvider accounts, SecureStore &store, std::shared_ptr<SmtpMailService> smtp,
                        QObject *parent = nullptr);
    ~ScheduledSendEngine() override;

    // For tests: the time passes compare send times with, and the tick's period.
    void setClock(Clock clock);
    void setTickInterval(std::chrono::milliseconds interval);

    // Nothing after dispose. Re-arms the tick and runs a pass at once.
    void start();
    // Stops the tick; a pass under way finishes. start() runs it again.
    void stop();
    // Stops for good.
    void dispose();
    // One pass now, unless disposed or a pass is running (then it returns at once). Errors of the secure
    // store end the pass and reach the caller.
    QCoro::Task<void> runNow();

    bool isRunning() const { return m_core->running; }
    bool isStarted() const { return m_timer.isActive(); }
    bool isDisposed() const { return m_core->disposed; }
    // After the last pass: how many stored messages need the user or keep failing.
    int issueCount() const { return m_core->issues; }

    // Holds the stored message for editing: no pass claims it until endEdit. Refused when it is no longer
    // stored (sent or cancelled) or a pass is sending it now. Errors of the secure store reach the caller.
    QCoro::Task<ScheduledEditStart> beginEdit(QString id);
    void endEdit(const QString &id) { m_core->editing.remove(id); }
    bool isEditing(const QString &id) const { return m_core->editing.contains(id); }

    // The wait before the next attempt after `failures` failed ones.
    static std::chrono::minutes retryDelay(int failures);
    // The recipients of a field as typed: split at ",", ";" and line feeds (not inside a quoted name),
    // each piece's bare address; pieces without one are dropped.
    static QStringList recipientsOf(const QString &field);
    // The HTML to send: the stored HTML, else the plain text escaped with line breaks.
    static QString htmlOf(const ScheduledMessage &message);

signals:
    // After every pass that ran: the stored list may have changed, and issueCount() with it.
    void passFinished();

private:
    struct Core {
        Core(SecureStore &secure, std::shared_ptr<SmtpMailService> smtp, AccountsProvider accounts)
            : store(secure), smtp(std::move(smtp)), accounts(std::move(accounts))
        {}
        ComposeProStore store;
        std::shared_ptr<SmtpMailService> smtp;
        AccountsProvider accounts;
        Clock clock;
        QSet<QString> editing; // ids held by the compose screen
        bool running = false;
        bool disposed = false;
        int issues = 0;
    };
    struct Outcome;

    static QCoro::Task<void> _pass(std::shared_ptr<Core> core);
    // Each step answers the stored list as it left it.
    static QCoro::Task<QStringList> _holdInterruptedAndFindDue(Core &core, QList<ScheduledMessage> &stored);
    static QCoro::Task<std::optional<ScheduledMessage>> _claim(Core &core, QString id,
                                                               QList<ScheduledMessage> &stored);
    static QCoro::Task<Outcome> _send(Core &core, ScheduledMessage message);
    static QCoro::Task<void> _settle(Core &core, QString id, Outcome outcome,
                                     QList<ScheduledMessage> &stored);
    void _runDetached();
    static QCoro::Task<void> _tick(QPointer<ScheduledSendEngine> self);

    std::shared_ptr<Core> m_core;
    QTimer m_timer;
};
