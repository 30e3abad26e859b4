#include "mail/protocol/services/smtp_mail_operations.h"

#include "mail/protocol/message/outgoing_message_builder.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/smtp_connection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

std::optional<Mailbox> sentFolder(const QList<Mailbox> &folders)
{
    for (const Mailbox &mailbox : folders) {
        if (mailbox.hasFlag(MailboxFlag::sent))
            return mailbox;
    }
    return std::nullopt;
}

MailError failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailFailure &failure) {
        return failure.error();
    } catch (const MailDeadlineExpired &) {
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

QList<QString> SmtpMailOperations::_stage(const QList<OutgoingAttachment> &attachments) const
{
    QList<QString> paths;
    if (attachments.isEmpty())
        return paths;
    const QString folder = stagingFolder(m_stagingRoot);
    QDir().mkpath(folder);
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

SmtpSendResult SmtpMailOperations::send(const OutgoingMail &mail) const
{
    ImapConnection imap(m_imap);
    SmtpConnection smtp(m_smtp, _domainFromEmail(m_email));
    QList<QString> staged;
    auto cleanUp = [&] {
        for (const QString &path : staged)
            QFile::remove(path);
        smtp.disconnect();
        imap.disconnect();
    };
    try {
        imap.connect();
        QList<Mailbox> folders;
        try {
            folders = imap.list();
        } catch (const MailFailure &) {
        }

        OutgoingMessage message;
        message.from = m_email;
        message.to = mail.to;
        message.cc = mail.cc;
        message.bcc = mail.bcc;
        message.subject =
            mail.subject.trimmed().isEmpty() ? QStringLiteral("(Pa subjekt)") : mail.subject.trimmed();
        message.html = mail.html;
        message.text = mail.text;
        staged = _stage(mail.attachments);
        for (const QString &path : staged) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw MailFailure::of(MailError::Kind::localFile,
                                      QStringLiteral("the attachment could not be read: ") +
                                          file.errorString());
            const QFileInfo info(path);
            message.attachments << OutgoingFilePart{info.fileName(), file.readAll(), info.lastModified()};
        }
        // Recipients of Bcc must stay invisible: the transmitted copy has no Bcc header, the Sent copy has.
        const QByteArray transmitted = OutgoingMessageBuilder::build(message, false);
        const QByteArray stored = OutgoingMessageBuilder::build(message, true);
        if (transmitted.isEmpty() || stored.isEmpty()) {
            throw MailFailure::of(MailError::Kind::messageNotBuilt);
        }

        smtp.connect();
        smtp.send(m_email, mail.to + mail.cc + mail.bcc, transmitted);

        SmtpSendResult result;
        std::exception_ptr lastError;
        const QStringList seen = {QStringLiteral("\\Seen")};
        auto appendToSent = [&](const QList<Mailbox> &listed) {
            const std::optional<Mailbox> sent = sentFolder(listed);
            if (!sent)
                throw MailFailure(MailError::named(MailError::Kind::noRoleFolder, QStringLiteral("Sent")));
            imap.append(sent->path, stored, seen);
        };
        try {
            appendToSent(folders);
            result.savedToSent = true;
        } catch (...) {
            lastError = std::current_exception();
        }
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
                imap.create(QStringLiteral("Sent"));
                imap.append(QStringLiteral("Sent"), stored, seen);
                result.savedToSent = true;
            } catch (...) {
                lastError = std::current_exception();
            }
        }
        if (!result.savedToSent) {
            result.sentCopyError = failureOf(lastError);
        }
        cleanUp();
        return result;
    } catch (const MailFailure &failure) {
        cleanUp();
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
    OutgoingMessage message;
    message.from = m_email;
    message.to = mail.to;
    message.cc = mail.cc;
    message.bcc = mail.bcc;
    message.subject = mail.subject.trimmed();
    message.html = mail.html;
    message.text = mail.text;
    for (const OutgoingAttachment &attachment : mail.attachments)
        message.attachments << OutgoingFilePart{attachment.name, attachment.bytes, std::nullopt};
    return OutgoingMessageBuilder::build(message, true);
}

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
        runWithinLimit(
            connection.deadlines(), 25, [&] { connection.connect(); },
            [] {
                return MailFailure::of(MailError::Kind::timeout, QStringLiteral("the connection timed out"));
            });
        const QList<Mailbox> folders = connection.list();
        std::optional<Mailbox> drafts;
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
    try {
        ImapConnection connection(m_imap);
        runWithinLimit(
            connection.deadlines(), 25, [&] { connection.connect(); },
            [] {
                return MailFailure::of(MailError::Kind::timeout, QStringLiteral("the connection timed out"));
            });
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
