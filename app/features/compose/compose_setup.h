#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/compose/compose_initial_fields.h"
#include "mailbox/compose/compose_mode.h"
#include "mailbox/compose/scheduled_message.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ScheduledSendEngine;
class SecureStore;
class SessionStore;
class SignatureSync;
class SmtpMailService;

// What a compose screen is opened with: the mode, the sending account among all signed-in ones, the
// message answered or forwarded, a first To (the address menu's "New email"), a server draft to continue,
// whether the user allowed remote images of the source message (the quote loads none otherwise), and a
// scheduled message opened for editing (held by the engine for the screen: ScheduledSendEngine::beginEdit).
struct ComposeSetup {
    ComposeMode mode = ComposeMode::newMessage;
    StoredAccount from;
    QList<StoredAccount> accounts;
    std::optional<MailMessageItem> source;
    QString initialTo;
    std::optional<ServerDraft> serverDraft;
    bool loadRemoteImages = false;
    std::optional<ScheduledMessage> scheduled;
};

// The services a compose screen works with. The session store (and its secure store, which the address
// book and the compose store use) and the signature sync outlive the screen; the SMTP service is shared
// with sends still under way when it goes. signatureSync may be null; the scheduled-send engine is needed
// only for a scheduled message opened for editing.
struct ComposeServices {
    SessionStore *store = nullptr;
    std::shared_ptr<SmtpMailService> smtp;
    SignatureSync *signatureSync = nullptr;
    QPointer<ScheduledSendEngine> scheduledSend;
};
