#pragma once

#include "features/compose/compose_setup.h"
#include "features/compose/compose_texts.h"
#include "mail/protocol/records/delivery_options.h"
#include "mail/protocol/records/message_threading.h"
#include "mail/protocol/records/outgoing_attachment.h"
#include "mail/protocol/services/mail_error.h"
#include "mailbox/compose/compose_addresses.h"
#include "mailbox/compose/compose_bodies.h"
#include "mailbox/compose/compose_drafts.h"
#include "mailbox/compose/compose_template.h"
#include "mailbox/compose/scheduled_editing.h"
#include "mailbox/compose/undo_send_window.h"
#include "mailbox/contacts/mail_contact.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

// The compose screen's view model: the five fields, the sending account, attachments, signature and quote,
// templates and delivery options, and the life of the message from the screen (the checks and the undo
// window before a send, the draft on this device and in the server's Drafts folder, closing, scheduling).
// The mailbox makes one per opening with start() and lets it go after finished(). A view model that was
// never started (built by QML alone) stays empty and does nothing.
//
// Its parts: the fields, addresses, attachments and texts in compose_view_model.cpp; the signature, the
// address book, templates and options in compose_view_model_support.cpp; drafts, closing and the account
// switch in compose_view_model_drafts.cpp; sending and scheduling in compose_view_model_sending.cpp.
class ComposeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(QString mode READ modeName NOTIFY startedChanged)
    Q_PROPERTY(bool newMessage READ isNewMessage NOTIFY startedChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // A scheduled message opened for editing: closing keeps or drops its changes, it stays scheduled.
    Q_PROPERTY(bool editingScheduled READ editingScheduled NOTIFY startedChanged)

    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY fieldsChanged)
    Q_PROPERTY(QString cc READ cc WRITE setCc NOTIFY fieldsChanged)
    Q_PROPERTY(QString bcc READ bcc WRITE setBcc NOTIFY fieldsChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY fieldsChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY fieldsChanged)
    Q_PROPERTY(bool showCcBcc READ showCcBcc WRITE setShowCcBcc NOTIFY fieldsChanged)
    // Why a recipient field cannot be sent as it is (after a send or schedule); "" when it can.
    Q_PROPERTY(QString toError READ toError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString ccError READ ccError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString bccError READ bccError NOTIFY fieldErrorsChanged)

    Q_PROPERTY(QStringList fromAddresses READ fromAddresses NOTIFY accountChanged)
    Q_PROPERTY(int fromIndex READ fromIndex NOTIFY accountChanged)
    Q_PROPERTY(QString fromAddress READ fromAddress NOTIFY accountChanged)
    // A new message (not a continued server draft) may change its sending account, not while sending.
    Q_PROPERTY(bool canChangeFrom READ canChangeFrom NOTIFY stateChanged)

    // {name, size} per attachment, in the order added.
    Q_PROPERTY(QVariantList attachments READ attachmentRows NOTIFY attachmentsChanged)

    // From Send to the end of the send: every editing control is disabled.
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(bool undoOpen READ undoOpen NOTIFY undoChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoChanged)
    // The last send failure; "" without one.
    Q_PROPERTY(QString sendError READ sendError NOTIFY stateChanged)
    // A save to the server's Drafts folder is under way.
    Q_PROPERTY(bool savingDraft READ savingDraft NOTIFY stateChanged)
    Q_PROPERTY(QString draftStatus READ draftStatusText NOTIFY draftStatusChanged)
    // The status says the draft is stored (the icon with a tick).
    Q_PROPERTY(bool draftStatusDone READ draftStatusDone NOTIFY draftStatusChanged)

    Q_PROPERTY(bool hasSignature READ hasSignature NOTIFY signatureChanged)
    Q_PROPERTY(bool signatureEnabled READ signatureEnabled WRITE setSignatureEnabled NOTIFY signatureChanged)
    Q_PROPERTY(QString signaturePreview READ signaturePreview NOTIFY signatureChanged)

    // The quote card: shown for replies and forwards of a message.
    Q_PROPERTY(bool hasQuote READ hasQuote NOTIFY startedChanged)
    Q_PROPERTY(bool forward READ isForward NOTIFY startedChanged)
    Q_PROPERTY(bool includeQuote READ includeQuote WRITE setIncludeQuote NOTIFY quoteChanged)
    Q_PROPERTY(QString quotePreview READ quotePreview NOTIFY quoteChanged)

    // {name, subject} per template.
    Q_PROPERTY(QVariantList templates READ templateRows NOTIFY templatesChanged)
    Q_PROPERTY(QString priority READ priority WRITE setPriority NOTIFY optionsChanged)
    Q_PROPERTY(bool readReceipt READ readReceipt WRITE setReadReceipt NOTIFY optionsChanged)
    Q_PROPERTY(bool deliveryReceipt READ deliveryReceipt WRITE setDeliveryReceipt NOTIFY optionsChanged)

    // Set by the screen from AppTranslation.albanian: texts built here are read again when it changes.
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY textsChanged)

public:
    // How the screen ended: closed without sending, sent, or scheduled.
    enum class Outcome { closed, sent, scheduled };
    Q_ENUM(Outcome)

    explicit ComposeViewModel(QObject *parent = nullptr);
    ~ComposeViewModel() override;

    // Fills the fields and starts loading the signature, the suggestions, a local draft, templates and
    // options (loaded() once all of them are in). Once.
    void start(ComposeSetup setup, ComposeServices services);
    // For tests: the undo window's length and the autosave delay (5 s and 900 ms).
    void setUndoDuration(std::chrono::milliseconds duration) { m_undo.setDuration(duration); }
    void setAutosaveDelay(std::chrono::milliseconds delay) { m_autosave.setInterval(delay); }

    bool started() const { return m_started; }
    ComposeMode mode() const { return m_setup.mode; }
    QString modeName() const;
    bool isNewMessage() const { return m_setup.mode == ComposeMode::newMessage; }
    bool editingScheduled() const { return m_scheduledEdit != nullptr; }
    QString title() const;

    QString to() const { return m_to; }
    void setTo(const QString &text);
    QString cc() const { return m_cc; }
    void setCc(const QString &text);
    QString bcc() const { return m_bcc; }
    void setBcc(const QString &text);
    QString subject() const { return m_subject; }
    void setSubject(const QString &text);
    QString body() const { return m_body; }
    void setBody(const QString &text);
    bool showCcBcc() const { return m_showCcBcc; }
    void setShowCcBcc(bool show);
    QString toError() const;
    QString ccError() const;
    QString bccError() const;

    QStringList fromAddresses() const;
    int fromIndex() const;
    QString fromAddress() const { return m_from.email; }
    const StoredAccount &from() const { return m_from; }
    bool canChangeFrom() const { return m_started && (_ownsLocalDraft() || m_scheduledEdit) && !m_sending; }

    QVariantList attachmentRows() const;
    const QList<OutgoingAttachment> &attachments() const { return m_attachments; }

    bool sending() const { return m_sending; }
    bool undoOpen() const { return m_undo.isOpen(); }
    QString undoText() const;
    QString sendError() const;
    bool savingDraft() const { return m_savingDraft; }
    ComposeDraftStatus draftStatus() const { return m_draftStatus; }
    QString draftStatusText() const { return ComposeTexts::draftStatus(m_draftStatus); }
    bool draftStatusDone() const;
    const ComposeDrafts *drafts() const { return m_drafts.get(); }

    bool hasSignature() const { return m_signature.hasSignature(); }
    bool signatureEnabled() const { return m_signatureEnabled; }
    void setSignatureEnabled(bool enabled);
    QString signaturePreview() const { return m_signature.htmlBlock(); }
    const ComposeSignature &signature() const { return m_signature; }

    bool hasQuote() const;
    bool isForward() const { return m_setup.mode == ComposeMode::forward; }
    bool includeQuote() const { return m_includeQuote; }
    void setIncludeQuote(bool include);
    QString quotePreview() const;

    QVariantList templateRows() const;
    const QList<ComposeTemplate> &templates() const { return m_templates; }
    QString priority() const { return DeliveryOptions::priorityText(m_options.priority); }
    void setPriority(const QString &priority);
    bool readReceipt() const { return m_options.readReceipt; }
    void setReadReceipt(bool on);
    bool deliveryReceipt() const { return m_options.deliveryReceipt; }
    void setDeliveryReceipt(bool on);
    const DeliveryOptions &options() const { return m_options; }

    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);

    // The suggestion source, once loaded.
    const QList<MailContact> &contacts() const { return m_contacts; }
    // The bodies as they would be sent now.
    ComposedBodies composeBodies() const;
    // Any field not blank, or an attachment.
    bool hasDraftContent() const;

    // ---- the fields ------------------------------------------------------------------------------------
    // Suggestions for the piece being typed in a recipient field: {title, subtitle, initials, favorite,
    // label}, best first, none for fewer than two characters.
    Q_INVOKABLE QVariantList suggestions(const QString &fieldText) const;
    // The field's text with the piece being typed replaced by the chosen label and ", ".
    Q_INVOKABLE QString applySuggestion(const QString &fieldText, const QString &label) const;
    // The toolbar and Ctrl+B/I/U: wraps the body's selection [start, end) in before and after, or inserts
    // both at the cursor without one; answers where the cursor goes.
    Q_INVOKABLE int wrapSelection(int start, int end, const QString &before, const QString &after);
    // Inserts text at position (the end of the body when it is not a valid position); answers where the
    // cursor goes.
    Q_INVOKABLE int insertAtCursor(int position, const QString &text);
    Q_INVOKABLE void changeSendingAccount(int index);

    // ---- attachments -----------------------------------------------------------------------------------
    // Files from the file dialog or dropped on the screen, read off the UI thread; refused ones are
    // listed in one filesRejected().
    Q_INVOKABLE void addFiles(const QList<QUrl> &files);
    Q_INVOKABLE void removeAttachment(int index);

    // ---- templates -------------------------------------------------------------------------------------
    // Subject (when the template has one) and body from the template; the cursor goes to the body's end.
    Q_INVOKABLE void applyTemplate(int index);
    // Stores the current subject and body as a template under that name (trimmed, not empty).
    Q_INVOKABLE void saveCurrentAsTemplate(const QString &name);

    // ---- signature -------------------------------------------------------------------------------------
    // The signature editor saved: the signature is read again and switched on.
    Q_INVOKABLE void signatureEdited();

    // ---- send, drafts, close, schedule -------------------------------------------------------------------
    // Send: checks the recipients, then the message (sendRefused or confirmSend ask the user), then opens
    // the undo window; the message goes when it closes.
    Q_INVOKABLE void send();
    // "Send anyway" in the confirmation.
    Q_INVOKABLE void sendAnyway();
    Q_INVOKABLE void undoSend();
    // The save-draft button: this device (a new message) and the server's Drafts folder.
    Q_INVOKABLE void saveDraftNow();
    // Close and Escape: closes at once when nothing would be lost, else closeConfirmation().
    Q_INVOKABLE void requestClose();
    // The close dialog's Discard: nothing is kept, here or on the server (a scheduled message being edited
    // stays as it was).
    Q_INVOKABLE void discardAndClose();
    // The close dialog's Save draft: closes once the draft is kept somewhere (a scheduled message being
    // edited: once its changes are stored for its time).
    Q_INVOKABLE void saveAndClose();
    // The schedule dialog starts at now + 1 hour.
    Q_INVOKABLE QDateTime defaultScheduleTime() const;
    // Schedules the message for that local time (seconds dropped).
    Q_INVOKABLE void scheduleSend(const QDateTime &when);

    // The coroutines behind the commands, for tests.
    QCoro::Task<void> saveDraftNowTask();
    QCoro::Task<void> saveAndCloseTask();
    QCoro::Task<void> discardAndCloseTask();
    QCoro::Task<void> scheduleSendTask(QDateTime when);
    QCoro::Task<void> changeSendingAccountTask(int index);

signals:
    void startedChanged();
    void fieldsChanged();
    void fieldErrorsChanged();
    void accountChanged();
    void attachmentsChanged();
    void stateChanged();
    void undoChanged();
    void draftStatusChanged();
    void signatureChanged();
    void quoteChanged();
    void templatesChanged();
    void optionsChanged();
    void textsChanged();
    // The signature, suggestions, local draft, templates and options of start() are in.
    void loaded();
    // The message cannot go as it is (attachments over the limit): a dialog with one button.
    void sendRefused(const QString &title, const QString &text);
    // The message may be a mistake (no subject, a missing attachment, nothing written): the dialog's
    // "Send anyway" answers sendAnyway().
    void confirmSend(const QString &title, const QString &text);
    // Closing would lose something: the dialog with Cancel, Discard and Save draft.
    void closeConfirmation();
    // Files were refused: the dialog's title, its lines and its one button.
    void filesRejected(const QString &title, const QString &text, const QString &button);
    // The body changed from here (template, formatting): the editor puts its cursor there.
    void bodyCursor(int position);
    // A short message for the bottom of the screen.
    void snack(const QString &text);
    // The screen is done; message: what the mailbox shows about it (empty for nothing).
    void finished(ComposeViewModel::Outcome outcome, const QString &message);

private:
    enum class Field { to, cc, bcc, subject, body };
    void _setField(Field field, const QString &text);
    void _fill(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
               const QString &body);
    void _setDraftStatus(ComposeDraftStatus status);
    void _setSending(bool sending);
    void _finish(Outcome outcome, const QString &message);
    bool _ownsLocalDraft() const;
    // In-Reply-To and References of a reply or forward; empty for a new message.
    MessageThreading _threading() const;
    LocalComposeDraft _localDraft() const;
    // The screen's message as it would be scheduled (no id, no time).
    ScheduledMessage _scheduledText() const;
    DraftContent _draftContent() const;
    // Checks the three recipient fields; false when one cannot be sent (its error is shown).
    bool _validateRecipients();

    // compose_view_model_support.cpp
    QCoro::Task<void> _loadAll();
    QCoro::Task<void> _loadSignature(QString address);
    QCoro::Task<void> _readSignatureFor(QString address);
    QCoro::Task<void> _pullSignature(QString address);
    QCoro::Task<void> _loadComposeSupport();
    QCoro::Task<void> _loadComposePro();
    QCoro::Task<void> _restoreLocalDraft(QString address);
    QCoro::Task<void> _saveOptions();
    QCoro::Task<void> _saveTemplate(QString name);
    QCoro::Task<void> _addFiles(QList<QUrl> files);

    // compose_view_model_drafts.cpp
    void _scheduleDraftSave();
    QCoro::Task<void> _autosave();
    // Keeps the draft on this device; whether it is kept (the status says so).
    QCoro::Task<bool> _saveLocalDraft();
    enum class SaveOutcome { nothingToSave, savedOnServer, savedOnDevice, notSaved };
    QCoro::Task<SaveOutcome> _saveDraftNow();
    // A scheduled message being edited: its changes stored for its time; whether they were.
    QCoro::Task<bool> _keepScheduledChanges();

    // compose_view_model_sending.cpp
    void _openUndoWindow();
    void _undoDecided(bool send);
    QCoro::Task<void> _deliver();

    bool m_started = false;
    ComposeSetup m_setup;
    ComposeServices m_services;
    std::unique_ptr<ComposeDrafts> m_drafts;
    // Shared with a send under way, which removes the scheduled copy once the server took the message.
    std::shared_ptr<ScheduledEditing> m_scheduledEdit;
    StoredAccount m_from;

    QString m_to, m_cc, m_bcc, m_subject, m_body;
    bool m_showCcBcc = false;
    std::optional<RecipientProblem> m_toProblem, m_ccProblem, m_bccProblem;
    bool m_restoring = false;
    // A field or the attachments changed since the screen opened or the draft was last saved.
    bool m_changed = false;

    QList<OutgoingAttachment> m_attachments;
    bool m_sending = false;
    bool m_savingDraft = false;
    std::optional<MailError> m_sendError;
    // The recipients of the send under way.
    QStringList m_sendTo, m_sendCc, m_sendBcc;
    UndoSendWindow m_undo;
    QTimer m_autosave;
    ComposeDraftStatus m_draftStatus = ComposeDraftStatus::none;

    ComposeSignature m_signature;
    bool m_signatureEnabled = true;
    int m_signatureGeneration = 0;
    bool m_includeQuote = true;
    mutable std::optional<QString> m_quotePreview; // built when first shown

    QList<MailContact> m_contacts;
    QList<ComposeTemplate> m_templates;
    DeliveryOptions m_options;
    bool m_albanian = false;
    bool m_finished = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
