/*
 * Reads a JSON message file into an OutgoingMessageFile. read loads the whole file and requires a
 * top-level object. It fills the address lists through listMember and the text fields through
 * textMember, then loads each listed attachment path from disk. An unreadable file, malformed JSON
 * or a wrongly typed member ends the read with a MailToolError failure, so no partly filled
 * message is returned.
 */
#include "outgoing_message_file.h"

#include "mail_tool_error.h"

#include "foundation/storage/json_text.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

QByteArray readWhole(const QString &path, const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw MailToolError::failure(
            QStringLiteral("Cannot read %1 \"%2\": %3").arg(what, path, file.errorString()));
    }
    return file.readAll();
}

QString textMember(const Json &json, const char *key)
{
    // Absent and null members both give an empty string, so callers cannot tell them apart.
    if (!json.contains(key) || json.at(key).is_null())
        return QString();
    if (!json.at(key).is_string())
        throw MailToolError::failure(QStringLiteral("\"%1\" must be a string.").arg(QLatin1String(key)));
    return JsonText::fromUtf8(json.at(key).get<std::string>());
}

QStringList listMember(const Json &json, const char *key)
{
    QStringList out;
    if (!json.contains(key) || json.at(key).is_null())
        return out;
    const Json &value = json.at(key);
    // A single string is split on commas, e.g. "a@x, b@y" gives "a@x" and " b@y" before the
    // trimming below.
    if (value.is_string()) {
        for (const QString &part : JsonText::fromUtf8(value.get<std::string>()).split(QLatin1Char(',')))
            out << part;
    } else if (value.is_array()) {
        for (const Json &item : value) {
            if (!item.is_string()) {
                throw MailToolError::failure(
                    QStringLiteral("\"%1\" must hold strings only.").arg(QLatin1String(key)));
            }
            out << JsonText::fromUtf8(item.get<std::string>());
        }
    } else {
        throw MailToolError::failure(
            QStringLiteral("\"%1\" must be a list of strings.").arg(QLatin1String(key)));
    }
    // Every entry, including array items, is trimmed and blank ones are dropped, so "a@x,, b@y,"
    // yields just "a@x" and "b@y".
    QStringList trimmed;
    for (const QString &entry : std::as_const(out)) {
        if (!entry.trimmed().isEmpty())
            trimmed << entry.trimmed();
    }
    return trimmed;
}

} // namespace

OutgoingMessageFile OutgoingMessageFile::read(const QString &path)
{
    const QByteArray bytes = readWhole(path, QStringLiteral("message file"));
    // With exceptions turned off, bad syntax gives a discarded value, which is reported with the
    // same error as a top level that is not an object.
    const Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw MailToolError::failure(QStringLiteral("\"%1\" is not a JSON object.").arg(path));

    OutgoingMessageFile message;
    message.to = listMember(json, "to");
    message.cc = listMember(json, "cc");
    message.bcc = listMember(json, "bcc");
    message.subject = textMember(json, "subject");
    message.html = textMember(json, "html");
    message.text = textMember(json, "text");
    for (const QString &file : listMember(json, "attachments")) {
        OutgoingAttachment attachment;
        // The attachment is named by its last path component only, e.g. "/tmp/report.pdf" becomes
        // "report.pdf"; relative paths resolve against the working directory, not the message
        // file's folder.
        attachment.name = QFileInfo(file).fileName();
        attachment.bytes = readWhole(file, QStringLiteral("attachment"));
        message.attachments << attachment;
    }
    return message;
}
