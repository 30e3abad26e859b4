/*
 * Executes a parsed MailToolCommand: run routes send and draft to the SMTP path and every other
 * call to the IMAP path. Each path builds its service with the extra CA file given at
 * construction, awaits the service call or calls the command needs, and converts the result with
 * MailRecordJson. The IMAP path builds minimal folder and message records from the command's path
 * and UID, and calls that change a message answer with a small confirmation object instead of
 * service data.
 */
#include "mail_tool_runner.h"

#include "mail_record_json.h"
#include "mail_tool_error.h"
#include "outgoing_message_file.h"

#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/smtp_mail_service.h"

#include <QFile>

namespace {

using Json = nlohmann::ordered_json;
using Call = MailToolCommand::Call;

// A folder known only by its path: enough to select it.
MailFolderItem folderAt(const QString &path)
{
    // Only path, name and, for INBOX in any letter case, the inbox flag are set; everything else
    // keeps Mailbox's defaults.
    Mailbox mailbox;
    mailbox.path = path;
    mailbox.name = path;
    if (path.compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0)
        mailbox.flags = MailboxFlag::inbox;
    return MailFolderItem(mailbox);
}

// A message known only by its UID: enough to fetch, flag or move it.
MimeMessage messageWithUid(qint64 uid)
{
    // Only uid is set; every other field keeps MimeMessage's defaults.
    MimeMessage message;
    message.uid = uid;
    return message;
}

// Confirmation for flag, seen, move and move-role, whose service results are not printed: it
// echoes the folder and UID the command named.
Json done(const MailToolCommand &command)
{
    Json json = Json::object();
    json["ok"] = true;
    json["folder"] = command.folder.toStdString();
    json["uid"] = command.uid;
    return json;
}

} // namespace

StoredAccount MailToolRunner::readAccount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw MailToolError::failure(
            QStringLiteral("Cannot read account file \"%1\": %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // Parsing with exceptions off makes malformed input come back as a discarded value, so it
    // fails the same way as valid JSON that is not an object, such as an array.
    const Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw MailToolError::failure(QStringLiteral("\"%1\" is not a JSON object.").arg(path));
    return StoredAccount::fromJson(json);
}

QCoro::Task<Json> MailToolRunner::run(MailToolCommand command, StoredAccount account)
{
    // Only send and draft use SMTP; every other call, including search, goes to IMAP.
    if (command.call == Call::send || command.call == Call::draft) {
        Json result = co_await _runSmtp(command, account);
        co_return result;
    }
    Json result = co_await _runImap(command, account);
    co_return result;
}

QCoro::Task<Json> MailToolRunner::_runImap(MailToolCommand command, StoredAccount account)
{
    ImapMailService service(m_extraCaFile);
    // Built for every call, even first-load and search, which do not use them; without a folder or
    // UID on the command line they hold an empty path and UID 0.
    const MailFolderItem folder = folderAt(command.folder);
    const MimeMessage message = messageWithUid(command.uid);
    switch (command.call) {
    case Call::firstLoad: {
        const MailboxLoadResult result = co_await service.loadInitialMailbox(account);
        co_return MailRecordJson::loadResult(result);
    }
    case Call::page: {
        const QList<MailMessageItem> items = co_await service.loadFolderPage(account, folder, command.page);
        co_return MailRecordJson::messages(items);
    }
    case Call::unread: {
        const QList<MailMessageItem> items = co_await service.loadUnreadMessages(account, folder);
        co_return MailRecordJson::messages(items);
    }
    case Call::flagged: {
        const QList<MailMessageItem> items = co_await service.loadFlaggedMessages(account, folder);
        co_return MailRecordJson::messages(items);
    }
    case Call::sync: {
        const FolderSyncResult result =
            co_await service.syncFolder(account, folder, command.lastUid, command.uidValidity);
        co_return MailRecordJson::syncResult(result);
    }
    case Call::fetch: {
        MailMessageItem::Fields fields;
        fields.message = message;
        const MailMessageItem item(fields);
        const MailMessageItem whole = co_await service.fetchFullMessage(account, folder, item);
        co_return MailRecordJson::message(whole, true);
    }
    case Call::search: {
        // The server search runs over the folders the first load discovers.
        const MailboxLoadResult mailbox = co_await service.loadInitialMailbox(account);
        const QList<MailSearchHit> hits = co_await service.searchMail(account, mailbox.folders, command.text);
        co_return MailRecordJson::searchHits(hits);
    }
    case Call::flag:
        co_await service.setFlagged(account, folder, message, command.on);
        co_return done(command);
    case Call::seen:
        // on marks the message read and off marks it unread, with the same folder and message
        // record.
        if (command.on)
            co_await service.markSeen(account, folder, message);
        else
            co_await service.markUnseen(account, folder, message);
        co_return done(command);
    case Call::move: {
        const MailFolderItem target = folderAt(command.targetFolder);
        co_await service.moveToFolder(account, folder, message, target);
        co_return done(command);
    }
    case Call::moveRole:
        co_await service.moveToFlag(account, folder, message, command.role);
        co_return done(command);
    // send and draft never reach here because run routes them to _runSmtp; the empty object only
    // satisfies the return type.
    case Call::send:
    case Call::draft:
        break;
    }
    co_return Json::object();
}

QCoro::Task<Json> MailToolRunner::_runSmtp(MailToolCommand command, StoredAccount account)
{
    // The message file is read before the SMTP service is constructed, so a problem with the file
    // surfaces before any service exists.
    const OutgoingMessageFile file = OutgoingMessageFile::read(command.messageFile);
    SmtpMailService service(m_extraCaFile);
    if (command.call == Call::send) {
        const SmtpSendResult result = co_await service.send(account, file.to, file.cc, file.bcc, file.subject,
                                                            file.html, file.text, file.attachments);
        co_return MailRecordJson::sendResult(result);
    }
    // Reached only by draft, since run routes nothing but send and draft here; replaceUid is
    // passed on empty when no earlier copy was named.
    const DraftSaveResult result =
        co_await service.saveDraft(account, file.to, file.cc, file.bcc, file.subject, file.html, file.text,
                                   file.attachments, command.replaceUid);
    co_return MailRecordJson::draftResult(result);
}
