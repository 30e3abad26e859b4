/*
 * Keeps a JSON file holding account objects without their "mail_password" and "access_token"
 * members, together with a device id and an active address. _file resolves the path through the
 * injected DirectoryLookup and creates the folder when it is missing. read parses the file and
 * filters its accounts. write serialises AccountMirrorData and replaces the file through a
 * temporary file, fsync and rename. update runs a read, the caller's change and a conditional
 * write under one static AsyncMutex that every AccountMirror in the process shares. Errors are
 * logged and become empty data or a skipped write.
 */
#include "foundation/storage/account_mirror.h"

#include "foundation/async_mutex.h"
#include "foundation/log.h"
#include "foundation/storage/json_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

// An absent or whitespace-only member counts as missing; a present member is returned trimmed.
std::optional<QString> trimmedMember(const nlohmann::ordered_json &json, const char *key)
{
    const auto text = JsonText::member(json, key);
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

// errno is read at the moment of the call, so this must run straight after the failing system
// call.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes text to path + ".tmp", flushes it to disk and renames it over path.
std::optional<QString> writeAtomically(const QString &path, const QByteArray &content)
{
    // The temporary file sits next to the target, so the rename stays within one file system and
    // replaces the target in a single step.
    const QString tmpPath = path + QStringLiteral(".tmp");
    QFile tmp(tmpPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return tmp.errorString();
    }
    // After a short write or a failed flush, the temporary file is removed and the target is left
    // untouched.
    if (tmp.write(content) != content.size() || !tmp.flush()) {
        const QString error = tmp.errorString();
        tmp.close();
        QFile::remove(tmpPath);
        return error;
    }
    // Syncing before the rename puts the new bytes on disk before the name points at them.
    if (::fsync(tmp.handle()) != 0) {
        const QString error = errnoText();
        tmp.close();
        QFile::remove(tmpPath);
        return error;
    }
    tmp.close();
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString error = errnoText();
        QFile::remove(tmpPath);
        return error;
    }
    // Make the rename itself durable.
    const int dir =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // If the directory cannot be opened, the directory sync is skipped; the file is already in
    // place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

} // namespace

AccountMirror::AccountMirror(DirectoryLookup directoryLookup) : m_directoryLookup(std::move(directoryLookup))
{}

AsyncMutex &AccountMirror::_lock()
{
    // This is a function-local static, so all instances share one mutex, created on first use.
    static AsyncMutex lock;
    return lock;
}

void AccountMirror::storageLog(const QString &message)
{
    logLine("vontari.account_storage", message);
}

// Only these two top-level members are erased; a value that is not an object is returned
// unchanged.
nlohmann::ordered_json AccountMirror::stripSecrets(nlohmann::ordered_json account)
{
    if (account.is_object()) {
        account.erase("mail_password");
        account.erase("access_token");
    }
    return account;
}

std::optional<QString> AccountMirror::_file() const
{
    QString directory;
    try {
        // A lookup that is not set gives an empty directory, which is then logged as no folder.
        directory = m_directoryLookup ? m_directoryLookup() : QString();
    } catch (const std::exception &e) {
        storageLog(QStringLiteral("account-mirror directory unavailable: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    if (directory.trimmed().isEmpty()) {
        storageLog(QStringLiteral("account-mirror directory unavailable: no application data folder"));
        return std::nullopt;
    }
    QDir dir(directory);
    // mkpath(".") creates the directory together with any missing parents.
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        storageLog(QStringLiteral("account-mirror directory unavailable: cannot create ") + directory);
        return std::nullopt;
    }
    return dir.absoluteFilePath(QString::fromLatin1(kFileName));
}

AccountMirrorData AccountMirror::read() const
{
    const auto path = _file();
    // A missing file is not logged; it simply reads as empty data.
    if (!path || !QFileInfo::exists(*path)) {
        return {};
    }
    try {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) {
            storageLog(QStringLiteral("account-mirror read failed: ") + file.errorString());
            return {};
        }
        const auto json = JsonText::parse(QString::fromUtf8(file.readAll()));
        if (!json || !json->is_object()) {
            return {};
        }
        AccountMirrorData data;
        const auto accounts = json->find("accounts");
        if (accounts != json->end() && accounts->is_array()) {
            for (const auto &account : *accounts) {
                // Accounts without a non-blank "email" are dropped, and the secret members of the
                // rest are stripped.
                if (account.is_object() && trimmedMember(account, "email")) {
                    data.accounts.push_back(stripSecrets(account));
                }
            }
        }
        data.deviceId = trimmedMember(*json, "device_id");
        data.activeEmail = trimmedMember(*json, "active_email");
        return data;
    } catch (const std::exception &e) {
        storageLog(QStringLiteral("account-mirror read failed: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

void AccountMirror::write(const AccountMirrorData &data) const
{
    const auto path = _file();
    if (!path) {
        return;
    }
    try {
        const std::string text = data.toJson().dump();
        // writeAtomically returns an error text on failure and no value on success.
        if (const auto error = writeAtomically(*path, QByteArray::fromStdString(text))) {
            storageLog(QStringLiteral("account-mirror write failed: ") + *error);
        }
    } catch (const std::exception &e) {
        storageLog(QStringLiteral("account-mirror write failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<AccountMirrorData> AccountMirror::update(Change change)
{
    const auto guard = co_await _lock().lock();
    const AccountMirrorData current = read();
    AccountMirrorData next = change(current);
    // The comparison uses serialised JSON, and toJson strips secrets. A change that only touches
    // secret members therefore writes nothing.
    if (next.toJson().dump() != current.toJson().dump()) {
        write(next);
    }
    // next is returned even if the write failed, because write only logs its errors.
    co_return next;
}
