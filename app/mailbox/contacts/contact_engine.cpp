/*
 * Merges, labels and ranks address-book entries without keeping any state of its own. merge folds
 * entries that share an address (parsed by EmailAddressParser, then lower-cased) into the first of
 * them through folded and _preferText. search runs that merge, then scores each contact with
 * textScore, the favourite flag, the clamped interaction count and recencyBonus. detectCompany
 * turns an address's domain into a company name unless freeMailDomains lists that domain.
 */
#include "mailbox/contacts/contact_engine.h"

#include "mail/protocol/message/email_address_parser.h"

#include <QHash>

#include <algorithm>

namespace {

// Domains shared by many unrelated people, whose first label names no company; they are matched
// against a lower-cased domain, so entries must be lower case.
const QSet<QString> &freeMailDomains()
{
    static const QSet<QString> domains{
        QStringLiteral("gmail.com"), QStringLiteral("outlook.com"), QStringLiteral("hotmail.com"),
        QStringLiteral("live.com"),  QStringLiteral("yahoo.com"),   QStringLiteral("icloud.com"),
        QStringLiteral("me.com"),    QStringLiteral("proton.me"),   QStringLiteral("protonmail.com")};
    return domains;
}

// Combines two entries with the same address: the longer text of each field, the held avatar
// unless it is blank, the summed counts, the later of the two last times, and a favourite if
// either was one. E.g. held count 3 and name "Ana" with later count 2 and name "Ana Berisha" give
// 5 and "Ana Berisha".
MailContact folded(const MailContact &held, const MailContact &later, const QString &key)
{
    MailContact c;
    c.email = key;
    c.displayName = ContactEngine::_preferText(held.displayName, later.displayName);
    c.company = ContactEngine::_preferText(held.company, later.company);
    c.phone = ContactEngine::_preferText(held.phone, later.phone);
    c.website = ContactEngine::_preferText(held.website, later.website);
    c.notes = ContactEngine::_preferText(held.notes, later.notes);
    c.avatarUrl = held.avatarUrl && !held.avatarUrl->trimmed().isEmpty() ? held.avatarUrl : later.avatarUrl;
    c.interactionCount = held.interactionCount + later.interactionCount;
    if (!held.lastInteractionAt)
        c.lastInteractionAt = later.lastInteractionAt;
    else if (!later.lastInteractionAt)
        c.lastInteractionAt = held.lastInteractionAt;
    else
        c.lastInteractionAt = std::max(*held.lastInteractionAt, *later.lastInteractionAt);
    c.isFavorite = held.isFavorite || later.isFavorite;
    return c;
}

double textScore(const QString &q, const QString &e, const QString &n, const QString &c, const QString &d)
{
    double score = 0;
    if (e == q)
        score += 1000;
    if (e.startsWith(q))
        score += 500;
    if (n.startsWith(q))
        score += 450;
    if (c.startsWith(q))
        score += 260;
    if (d.startsWith(q))
        score += 220;
    if (e.contains(q))
        score += 180;
    if (n.contains(q))
        score += 160;
    if (c.contains(q))
        score += 100;
    return score;
}

double recencyBonus(const std::optional<QDateTime> &last, const QDateTime &now)
{
    if (!last)
        return 0;
    // A last time of 7 days and 23 hours ago counts as 7 and still earns 120; a last time after
    // now gives a negative count and so the full week bonus.
    const qint64 days = last->secsTo(now) / 86400; // whole days, toward zero
    if (days <= 7)
        return 120;
    if (days <= 30)
        return 70;
    if (days <= 180)
        return 25;
    return 0;
}

} // namespace

QString ContactEngine::_preferText(const QString &a, const QString &b)
{
    const QString first = a.trimmed();
    const QString second = b.trimmed();
    // A blank first text yields the trimmed second one, which may itself be empty.
    if (first.isEmpty())
        return second;
    if (!second.isEmpty() && second.size() > first.size())
        return second;
    return first;
}

QList<MailContact> ContactEngine::merge(const QList<MailContact> &contacts)
{
    QList<MailContact> result;
    QHash<QString, qsizetype> index;
    for (const MailContact &contact : contacts) {
        const std::optional<QString> address = EmailAddressParser::_extractAddress(contact.email);
        if (!address)
            continue;
        const QString key = address->toLower();
        const auto held = index.constFind(key);
        if (held == index.constEnd()) {
            index.insert(key, result.size());
            result.append(contact.copyWith(key));
        } else {
            result[*held] = folded(result.at(*held), contact, key);
        }
    }
    return result;
}

QString ContactEngine::detectCompany(const QString &address)
{
    const std::optional<QString> parsed = EmailAddressParser::parseOne(address);
    if (!parsed)
        return {};
    const QString domain = parsed->section(QLatin1Char('@'), -1).toLower();
    if (freeMailDomains().contains(domain))
        return {};
    const QString label = domain.section(QLatin1Char('.'), 0, 0);
    if (label.isEmpty())
        return {};
    return label.left(1).toUpper() + label.mid(1);
}

QList<ContactSuggestion> ContactEngine::search(const QString &query, const QList<MailContact> &contacts,
                                               const QSet<QString> &excluded, const QDateTime &now)
{
    const QString q = query.trimmed().toLower();
    // Fewer than two characters after trimming give no suggestions.
    if (q.size() < 2)
        return {};
    QSet<QString> ex;
    for (const QString &address : excluded)
        ex.insert(address.toLower());
    QList<ContactSuggestion> ranked;
    // Merging first means a duplicate is never suggested twice, and its counts are summed before
    // scoring.
    for (const MailContact &contact : merge(contacts)) {
        const QString e = contact.normalizedEmail();
        if (ex.contains(e))
            continue;
        const qsizetype at = e.lastIndexOf(QLatin1Char('@'));
        const QString d = at < 0 ? QString() : e.mid(at + 1);
        const double text = textScore(q, e, contact.displayName.toLower(), contact.company.toLower(), d);
        if (text == 0)
            continue;
        // E.g. a favourite with 250 interactions last seen 3 days ago adds 300 + 200 + 120 = 620
        // to its text score.
        const double score = text + (contact.isFavorite ? 300 : 0) +
                             std::clamp(contact.interactionCount, 0, 200) +
                             recencyBonus(contact.lastInteractionAt, now);
        ranked.append({contact, score});
    }
    std::sort(ranked.begin(), ranked.end(), [](const ContactSuggestion &a, const ContactSuggestion &b) {
        if (a.score != b.score)
            return a.score > b.score;
        // Equal scores fall back to the address, so the order, and which entries the cut below
        // keeps, are the same on every run.
        return a.contact.normalizedEmail() < b.contact.normalizedEmail();
    });
    if (ranked.size() > kMaxSuggestions)
        ranked.resize(kMaxSuggestions);
    return ranked;
}
