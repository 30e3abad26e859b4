/*
 * Carries out sending, saving drafts and deleting drafts over blocking IMAP and SMTP connections
 * built from the stored settings. send checks addresses and attachment size, stages attachments as
 * files, writes the message to a memory-mapped temporary file, hands SMTP those bytes without the
 * Bcc header and appends the full bytes to a Sent folder. saveDraft builds the message in memory
 * and appends it to a drafts folder found by flag, by name or by creating it, then can remove the
 * draft it replaces. send and saveDraft rethrow failures as MailFailure, mostly tagged with the
 * action; deleteDraft swallows every error.
 */
#include "mail/protocol/services/smtp_mail_operations.h"

#include "mail/protocol/message/delivery_headers.h"
#include "mail/protocol/message/header_text.h"
#include "mail/protocol/message/outgoing_message_builder.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/smtp_connection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

// The first listed mailbox carrying the sent flag, or none.
std::optional<Mailbox> sentFolder(const QList<Mailbox> &folders)
{
    for (const Mailbox &mailbox : folders) {
        if (mailbox.hasFlag(MailboxFlag::sent))
            return mailbox;
    }
    return std::nullopt;
}

// Turns whatever stopped the Sent copy into a value for the result, because that failure is
// reported, not thrown.
MailError failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailFailure &failure) {
        return failure.error();
    } catch (const MailDeadlineExpired &) {
        // A passed deadline is a time-out; other standard exceptions keep their what() text with
        // kind other.
        return MailError::of(MailError::Kind::timeout, QStringLiteral("the server did not answer in time"));
    } catch (const std::exception &e) {
        return MailError::of(MailError::Kind::other, QString::fromUtf8(e.what()));
    } catch (...) {
        return MailError::of(MailError::Kind::other, QStringLiteral("unknown error"));
    }
}

MailFailure noAnswerDuring(MailError::Action action)
{
    return MailFailure(
        MailError::of(MailError::Kind::timeout, QStringLiteral("the server did not answer in time"))
            .during(action));
}

} // namespace

SmtpMailOperations::SmtpMailOperations(QString email, MailServerSettings imap, MailServerSettings smtp,
                                       QString stagingRoot)
    : m_email(std::move(email)), m_imap(std::move(imap)), m_smtp(std::move(smtp)),
      m_stagingRoot(std::move(stagingRoot))
{}

QString SmtpMailOperations::_domainFromEmail(const QString &email)
{
    const QStringList parts = email.split(QLatin1Char('@'));
    return parts.size() == 2 ? parts.at(1) : QStringLiteral("localhost");
}

QString SmtpMailOperations::_stagedName(const QString &name)
{
    // Reserved file-name characters become '_', whitespace runs become one space, and a name left
    // empty becomes attachment.bin.
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*]"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString clean = name;
    clean.replace(forbidden, QStringLiteral("_"));
    clean = clean.replace(whitespace, QStringLiteral(" ")).trimmed();
    return clean.isEmpty() ? QStringLiteral("attachment.bin") : clean;
}

QString SmtpMailOperations::stagingFolder(const QString &tempRoot)
{
    return QDir(tempRoot).filePath(QStringLiteral("vontari_mail_send"));
}

QList<QByteArrayView> SmtpMailOperations::_withoutHeader(const QByteArray &message, QByteArrayView name)
{
    // Without a blank line there is no header block to edit, so the message goes out in one piece.
    qsizetype headerEnd = message.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return {QByteArrayView(message)};
    headerEnd += 2; // the header block ends after its last line's CRLF
    QList<QByteArrayView> pieces;
    qsizetype keptFrom = 0;
    bool skipping = false;
    // A named header and its continuation lines (starting with space or tab) are skipped: text
    // before it is kept as a piece, and keptFrom moves to the next other header. "To: a\r\nBcc:
    // b\r\n c\r\nSubject: s\r\n\r\nbody" gives "To: a\r\n" and "Subject: s\r\n\r\nbody".
    for (qsizetype line = 0; line < headerEnd;) {
        const qsizetype next = message.indexOf("\r\n", line) + 2;
        const char first = message.at(line);
        const bool continuation = first == ' ' || first == '\t';
        if (!continuation) {
            // Compares the name plus one byte: "Bcc:" and "bcc:" match, "Bcc-Extra:" and "Bc:" do
            // not.
            const QByteArrayView start(message.constData() + line, std::min(next - line, name.size() + 1));
            const bool named = start.size() == name.size() + 1 && start.back() == ':' &&
                               start.first(name.size()).compare(name, Qt::CaseInsensitive) == 0;
            if (named && !skipping) {
                if (line > keptFrom)
                    pieces << QByteArrayView(message.constData() + keptFrom, line - keptFrom);
            } else if (!named && skipping) {
                keptFrom = line;
            }
            skipping = named;
        }
        line = next;
    }
    // If the block ends while skipping, the kept text resumes at the blank line that opens the
    // body.
    if (skipping)
        keptFrom = headerEnd;
    pieces << QByteArrayView(message.constData() + keptFrom, message.size() - keptFrom);
    return pieces;
}

void SmtpMailOperations::_checkSize(const OutgoingMail &mail)
{
    qint64 total = 0;
    for (const OutgoingAttachment &attachment : mail.attachments)
        total += attachment.bytes.size();
    // Only attachment bytes are summed; the text and HTML bodies are not counted.
    if (total > maxAttachmentBytes)
        throw MailFailure::of(MailError::Kind::messageTooLarge);
}

void SmtpMailOperations::_checkBeforeSending(const QString &from, const OutgoingMail &mail)
{
    _checkSize(mail);
    auto check = [](const QString &address) {
        bool usable = !address.trimmed().isEmpty();
        QString shown;
        for (const QChar c : address) {
            // Control characters, space, DEL, angle brackets and line or paragraph separators are
            // refused, because the address is written between angle brackets into MAIL FROM and
            // RCPT TO.
            const bool unsafe = c.unicode() < 0x21 || c.unicode() == 0x7f || c == QLatin1Char('<') ||
                                c == QLatin1Char('>') || c.category() == QChar::Separator_Line ||
                                c.category() == QChar::Separator_Paragraph;
            usable = usable && !unsafe;
            // The address shown in the error has control characters blanked, so it stays on one
            // line.
            shown += c.unicode() < 0x20 || c.unicode() == 0x7f ? QLatin1Char(' ') : c;
        }
        if (!usable)
            throw MailFailure(MailError::named(MailError::Kind::invalidAddress, shown.simplified()));
    };
    check(from);
    for (const QStringList *list : {&mail.to, &mail.cc, &mail.bcc}) {
        for (const QString &address : *list)
            check(address);
    }
}

QList<QString> SmtpMailOperations::_stage(const QList<OutgoingAttachment> &attachments) const
{
    QList<QString> paths;
    if (attachments.isEmpty())
        return paths;
    const QString folder = stagingFolder(m_stagingRoot);
    QDir().mkpath(folder);
    // The millisecond clock times 1000, plus the index, keeps the names of one send apart, e.g.
    // "<micros>_2-a.pdf" for the third attachment.
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const QString path =
            QDir(folder).filePath(QString::number(micros) + QLatin1Char('_') + QString::number(i) +
                                  QLatin1Char('-') + _stagedName(attachments.at(i).name));
        QFile file(path);
        paths << path;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(attachments.at(i).bytes) != attachments.at(i).bytes.size()) {
            throw MailFailure::of(MailError::Kind::localFile,
                                  QStringLiteral("the attachment could not be staged: ") +
                                      file.errorString());
        }
    }
    return paths;
}

OutgoingMessage SmtpMailOperations::_message(const OutgoingMail &mail, const QString &subject) const
{
    auto lines = [](const QStringList &addresses) {
        QStringList out;
        for (const QString &address : addresses)
            out << HeaderText::singleLine(address);
        return out;
    };
    OutgoingMessage message;
    message.from = HeaderText::singleLine(m_email);
    message.to = lines(mail.to);
    message.cc = lines(mail.cc);
    message.bcc = lines(mail.bcc);
    message.subject = HeaderText::singleLine(subject);
    message.html = mail.html;
    message.text = mail.text;
    // Extra headers come from the mail's delivery options and the sender address.
    message.headers = DeliveryHeaders::of(mail.options, m_email);
    message.threading = mail.threading;
    return message;
}

SmtpSendResult SmtpMailOperations::send(const OutgoingMail &mail) const
{
    try {
        // Checks run before any connection is opened, and their failure is tagged as happening
        // during send.
        _checkBeforeSending(m_email, mail);
    } catch (const MailFailure &failure) {
        throw MailFailure(failure.error().during(MailError::Action::send));
    }
    ImapConnection imap(m_imap);
    SmtpConnection smtp(m_smtp, _domainFromEmail(m_email));
    QList<QString> staged;
    // Removes staged attachments and closes both connections; it runs on success and on the two
    // caught failure kinds.
    auto cleanUp = [&] {
        for (const QString &path : staged)
            QFile::remove(path);
        smtp.disconnect();
        imap.disconnect();
    };
    try {
        imap.connect();
        QList<Mailbox> folders;
        // A failed folder list is ignored here; the Sent copy lists again when needed.
        try {
            folders = imap.list();
        } catch (const MailFailure &) {
        }

        const QString subject =
            mail.subject.trimmed().isEmpty() ? QStringLiteral("(Pa subjekt)") : mail.subject.trimmed();
        OutgoingMessage message = _message(mail, subject);
        staged = _stage(mail.attachments);
        for (qsizetype i = 0; i < staged.size(); ++i) {
            // The part is the staged file, read from disk while the message is written.
            const QFileInfo info(staged.at(i));
            // The empty byte array leaves the content to the staged path; the part's modification
            // time is the file's.
            message.attachments << OutgoingFilePart{info.fileName(), QByteArray(), info.lastModified(),
                                                    staged.at(i)};
        }
        // The message is written to a staged file and mapped, never held whole in memory: a large attachment
        // costs its encoded size once, in pages the system can drop. Recipients of Bcc must stay invisible:
        // the Sent copy has the Bcc header, the copy handed to SMTP is the same bytes without it.
        QDir().mkpath(stagingFolder(m_stagingRoot));
        QTemporaryFile built(
            QDir(stagingFolder(m_stagingRoot)).filePath(QStringLiteral("message-XXXXXX.eml")));
        if (!built.open())
            throw MailFailure::of(MailError::Kind::localFile,
                                  QStringLiteral("the message could not be staged: ") + built.errorString());
        if (!OutgoingMessageBuilder::writeTo(message, true, built.fileName()))
            throw MailFailure::of(MailError::Kind::messageNotBuilt);
        // Drops the in-memory message with its parts once the file is written.
        message = {};
        QFile mapped(built.fileName());
        const uchar *bytes = nullptr;
        // An empty or unmappable file counts as a message that was not built.
        if (mapped.open(QIODevice::ReadOnly) && mapped.size() > 0)
            bytes = mapped.map(0, mapped.size());
        if (!bytes)
            throw MailFailure::of(MailError::Kind::messageNotBuilt);
        // fromRawData wraps the mapping without copying, so stored is usable only while mapped
        // stays open.
        const QByteArray stored = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes),
                                                          static_cast<qsizetype>(mapped.size()));
        const QList<QByteArrayView> transmitted = _withoutHeader(stored, "Bcc");

        smtp.connect();
        const bool receiptRequested =
            smtp.send(m_email, mail.to + mail.cc + mail.bcc, transmitted, mail.options.deliveryReceipt);

        SmtpSendResult result;
        result.deliveryReceiptRequested = receiptRequested;
        // The SMTP server has the message: from here on nothing may fail the send.
        smtp.disconnect();
        std::exception_ptr lastError;
        const QStringList seen = {QStringLiteral("\\Seen")};
        auto appendToSent = [&](const QList<Mailbox> &listed) {
            const std::optional<Mailbox> sent = sentFolder(listed);
            if (!sent)
                throw MailFailure(MailError::named(MailError::Kind::noRoleFolder, QStringLiteral("Sent")));
            // The Sent copy is the mapped bytes including the Bcc header, flagged as seen.
            imap.append(sent->path, stored, seen);
        };
        try {
            appendToSent(folders);
            result.savedToSent = true;
        } catch (...) {
            lastError = std::current_exception();
        }
        // Second try with a fresh list, for a failed first list or one without a sent-flagged
        // folder.
        if (!result.savedToSent) {
            try {
                appendToSent(imap.list());
                result.savedToSent = true;
            } catch (...) {
                lastError = std::current_exception();
            }
        }
        if (!result.savedToSent) {
            try {
                // Last try: create "Sent" and append there; if the create fails, the append is not
                // attempted.
                imap.create(QStringLiteral("Sent"));
                imap.append(QStringLiteral("Sent"), stored, seen);
                result.savedToSent = true;
            } catch (...) {
                lastError = std::current_exception();
            }
        }
        if (!result.savedToSent) {
            // Only the last of the failed tries is reported.
            result.sentCopyError = failureOf(lastError);
        }
        cleanUp();
        return result;
    } catch (const MailFailure &failure) {
        cleanUp();
        // Failures for which isOwn() holds are rethrown as they are; the rest get the send action.
        if (failure.error().isOwn())
            throw;
        throw MailFailure(failure.error().during(MailError::Action::send));
    } catch (const MailDeadlineExpired &) {
        cleanUp();
        throw noAnswerDuring(MailError::Action::send);
    }
}

QByteArray SmtpMailOperations::buildDraftMessage(const OutgoingMail &mail) const
{
    // The subject is trimmed but not replaced, and attachments stay in memory instead of being
    // staged.
    OutgoingMessage message = _message(mail, mail.subject.trimmed());
    for (const OutgoingAttachment &attachment : mail.attachments)
        message.attachments << OutgoingFilePart{attachment.name, attachment.bytes, std::nullopt};
    return OutgoingMessageBuilder::build(message, true);
}

// Marks the message deleted and expunges it by UID, falling back to a plain expunge, which removes
// every message marked deleted in that folder; every error is swallowed.
void SmtpMailOperations::_removeDraft(ImapConnection &connection, const QString &folder, qint64 uid) noexcept
{
    try {
        Mailbox mailbox;
        mailbox.path = folder;
        connection.select(mailbox);
        connection.storeFlag(uid, true, QStringLiteral("\\Deleted"), true);
        try {
            connection.uidExpunge(uid);
        } catch (const MailFailure &) {
            connection.expunge();
        }
    } catch (...) {
    }
}

DraftSaveResult SmtpMailOperations::saveDraft(const OutgoingMail &mail,
                                              std::optional<qint64> replaceUid) const
{
    ImapConnection connection(m_imap);
    try {
        // A draft may hold addresses still being typed; only its size is refused before connecting.
        _checkSize(mail);
        // Connecting runs through runWithinLimit with the connection's deadlines and 25; the last
        // lambda builds the timeout failure it raises.
        runWithinLimit(
            connection.deadlines(), 25, [&] { connection.connect(); },
            [] {
                return MailFailure::of(MailError::Kind::timeout, QStringLiteral("the connection timed out"));
            });
        const QList<Mailbox> folders = connection.list();
        std::optional<Mailbox> drafts;
        // The drafts folder is found first by its flag, then by a few lower-cased names, and is
        // created as "Drafts" when neither matches.
        for (const Mailbox &mailbox : folders) {
            if (mailbox.hasFlag(MailboxFlag::drafts)) {
                drafts = mailbox;
                break;
            }
        }
        if (!drafts) {
            static const QStringList names = {QStringLiteral("drafts"), QStringLiteral("draft"),
                                              QStringLiteral("kopje pune")};
            for (const Mailbox &mailbox : folders) {
                if (names.contains(mailbox.name.toLower())) {
                    drafts = mailbox;
                    break;
                }
            }
        }
        if (!drafts) {
            connection.create(QStringLiteral("Drafts"));
            drafts = Mailbox{};
            drafts->path = QStringLiteral("Drafts");
        }
        DraftSaveResult result;
        result.folder = drafts->path;
        // The new draft is appended before the replaced one is removed, so a failure never leaves
        // neither.
        result.uid = connection.append(drafts->path, buildDraftMessage(mail),
                                       {QStringLiteral("\\Draft"), QStringLiteral("\\Seen")});
        if (replaceUid)
            _removeDraft(connection, drafts->path, *replaceUid);
        connection.disconnect();
        return result;
    } catch (const MailFailure &failure) {
        throw MailFailure(failure.error().during(MailError::Action::saveDraft));
    } catch (const MailDeadlineExpired &) {
        throw noAnswerDuring(MailError::Action::saveDraft);
    }
}

void SmtpMailOperations::deleteDraft(const QString &folderPath, qint64 uid) const noexcept
{
    // Every failure, connecting included, is swallowed.
    try {
        ImapConnection connection(m_imap);
        runWithinLimit(
            connection.deadlines(), 25, [&] { connection.connect(); },
            [] {
                return MailFailure::of(MailError::Kind::timeout, QStringLiteral("the connection timed out"));
            });
        // The draft is removed only when the given folder path is among the listed mailboxes.
        for (const Mailbox &mailbox : connection.list()) {
            if (mailbox.path == folderPath) {
                _removeDraft(connection, folderPath, uid);
                break;
            }
        }
        connection.disconnect();
    } catch (...) {
    }
}
