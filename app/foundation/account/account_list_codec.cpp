/*
 * Converts the account list to and from a JSON array text and normalises it. Decoding drops
 * unreadable elements and accounts without mailbox credentials, then collapses duplicates by
 * identity. It also derives the id of the older per-account key from an address.
 */
#include "foundation/account/account_list_codec.h"

#include "foundation/storage/json_text.h"

#include <QHash>

#include <stdexcept>

namespace AccountListCodec {

// positions maps an identity to its slot in result, and a repeat overwrites that slot. For A, B,
// a, where a has A's identity, the result is [a, B].
QList<StoredAccount> collapseDuplicates(const QList<StoredAccount> &accounts)
{
    QList<StoredAccount> result;
    QHash<QString, qsizetype> positions;
    for (const StoredAccount &account : accounts) {
        const QString id = account.identity();
        const auto it = positions.constFind(id);
        if (it != positions.constEnd()) {
            result[*it] = account;
        } else {
            positions.insert(id, result.size());
            result.append(account);
        }
    }
    return result;
}

QList<StoredAccount> keepWithCredentials(const QList<StoredAccount> &accounts)
{
    QList<StoredAccount> kept;
    for (const StoredAccount &account : accounts) {
        if (account.hasMailboxCredentials()) {
            kept.append(account);
        }
    }
    return collapseDuplicates(kept);
}

QList<StoredAccount> decode(const QString &text)
{
    const auto json = JsonText::parse(text);
    // Blank or invalid text and any non-array give an empty list rather than an error.
    if (!json || !json->is_array()) {
        return {};
    }
    QList<StoredAccount> accounts;
    for (const auto &element : *json) {
        if (!element.is_object()) {
            continue;
        }
        try {
            accounts.append(StoredAccount::fromJson(element));
        } catch (const std::exception &) {
            continue;
        }
    }
    return keepWithCredentials(accounts);
}

QString encode(const QList<StoredAccount> &accounts)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const StoredAccount &account : accounts) {
        array.push_back(account.toJson());
    }
    return JsonText::fromUtf8(array.dump());
}

QString legacyAccountId(const QString &email)
{
    // The identity is encoded, so addresses differing only in case or surrounding spaces give the
    // same id; padding is stripped after encoding.
    const QByteArray encoded =
        StoredAccount::identityOf(email).toUtf8().toBase64(QByteArray::Base64UrlEncoding);
    return QString::fromLatin1(encoded).remove(QLatin1Char('='));
}

} // namespace AccountListCodec
