/*
 * Reads and writes message rows directly through SqliteStatement, applying the MailRecordJson
 * rules to SQLite column types instead of JSON types. Each reader switches on the column's storage
 * class: NULL gives the default or no value, the expected class is converted, and any other class
 * throws MailRecordFormatError with the same message text as the JSON readers. read walks columns
 * 0 to 15 and bind fills parameters 1 to 16, both in the messages table's column order, so
 * changing a column means changing both.
 */
#include "mail/store/sqlite/cached_message_row.h"

#include "foundation/storage/iso_date_time.h"
#include "mail/store/records/mail_record_format_error.h"
#include "mail/store/sqlite/sqlite_statement.h"

#include <cmath>
#include <optional>
#include <string>

namespace CachedMessageRow {
namespace {

using Type = SqliteStatement::ValueType;

[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw MailRecordFormatError(std::string("\"") + key + "\" is not " + expected);
}

std::optional<QString> optionalText(const SqliteStatement &row, int column, const char *key)
{
    switch (row.columnType(column)) {
    case Type::null:
        return std::nullopt;
    case Type::text:
        return row.columnText(column);
    default:
        // A number or blob in a text column throws; it is not converted to text.
        wrongType(key, "a text");
    }
}

QString text(const SqliteStatement &row, int column, const char *key, const QString &fallback)
{
    return optionalText(row, column, key).value_or(fallback);
}

qint64 integer(const SqliteStatement &row, int column, const char *key, qint64 fallback)
{
    switch (row.columnType(column)) {
    case Type::null:
        return fallback;
    case Type::integer:
        return row.columnInt64(column);
    // Real values are truncated like JSON floats, e.g. 7.8 gives 7; non-finite ones and magnitudes
    // of 9.2e18 or more throw.
    case Type::real: {
        const double number = std::trunc(row.columnDouble(column));
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            wrongType(key, "an integer in range");
        return qint64(number);
    }
    default:
        wrongType(key, "a number");
    }
}

bool flag(const SqliteStatement &row, int column, const char *key)
{
    switch (row.columnType(column)) {
    case Type::null:
        return false;
    case Type::integer:
        // Integers are compared as doubles like JSON numbers, so only 1 reads true; text and blobs
        // throw.
        return double(row.columnInt64(column)) == 1.0;
    case Type::real:
        return row.columnDouble(column) == 1.0;
    default:
        wrongType(key, "a number or a boolean");
    }
}

std::optional<QDateTime> optionalDateTime(const SqliteStatement &row, int column, const char *key)
{
    const std::optional<QString> value = optionalText(row, column, key);
    if (!value)
        return std::nullopt;
    // Unreadable date text gives no value, as in the JSON reader.
    return IsoDateTime::parse(*value);
}

void bindOptionalText(SqliteStatement &statement, int index, const std::optional<QString> &value)
{
    if (value)
        statement.bindText(index, *value);
    else
        statement.bindNull(index);
}

QString dateText(const QDateTime &value)
{
    return IsoDateTime::formatLocal(value);
}

} // namespace

CachedMailMessage read(const SqliteStatement &row)
{
    CachedMailMessage m;
    m.accountId = text(row, 0, "account_id", QString());
    m.folderPath = text(row, 1, "folder_path", QStringLiteral("INBOX"));
    m.uid = integer(row, 2, "uid", 0);
    m.messageId = optionalText(row, 3, "message_id");
    m.subject = text(row, 4, "subject", QString());
    m.senderName = text(row, 5, "sender_name", QString());
    m.senderEmail = text(row, 6, "sender_email", QString());
    m.preview = text(row, 7, "preview", QString());
    m.receivedAt = optionalDateTime(row, 8, "received_at");
    m.isSeen = flag(row, 9, "is_seen");
    m.isFlagged = flag(row, 10, "is_flagged");
    m.hasAttachments = flag(row, 11, "has_attachments");
    m.bodyText = optionalText(row, 12, "body_text");
    m.bodyHtml = optionalText(row, 13, "body_html");
    m.updatedAt =
        optionalDateTime(row, 14, "updated_at").value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    m.recipients = text(row, 15, "recipients", QString());
    return m;
}

void bind(SqliteStatement &statement, const CachedMailMessage &m)
{
    // Parameter indexes start at 1 while read's column indexes start at 0, so parameter n holds
    // column n-1.
    statement.bindText(1, m.accountId);
    statement.bindText(2, m.folderPath);
    statement.bindInt64(3, m.uid);
    bindOptionalText(statement, 4, m.messageId);
    statement.bindText(5, m.subject);
    statement.bindText(6, m.senderName);
    statement.bindText(7, m.senderEmail);
    statement.bindText(8, m.preview);
    bindOptionalText(statement, 9,
                     m.receivedAt ? std::optional<QString>(dateText(*m.receivedAt)) : std::nullopt);
    // Flags are bound as 1/0 integers, the form flag reads back as true or false.
    statement.bindInt64(10, m.isSeen ? 1 : 0);
    statement.bindInt64(11, m.isFlagged ? 1 : 0);
    statement.bindInt64(12, m.hasAttachments ? 1 : 0);
    bindOptionalText(statement, 13, m.bodyText);
    bindOptionalText(statement, 14, m.bodyHtml);
    // Dates use the same local ISO text as MailRecordJson::dateTimeValue.
    statement.bindText(15, dateText(m.updatedAt));
    statement.bindText(16, m.recipients);
}

} // namespace CachedMessageRow
