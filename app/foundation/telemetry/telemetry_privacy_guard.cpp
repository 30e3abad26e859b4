#include "foundation/telemetry/telemetry_privacy_guard.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using Re = QRegularExpression;

QStringList environmentUserNames()
{
    QStringList names;
    for (const char *variable : {"USER", "USERNAME", "LOGNAME"})
        names.append(qEnvironmentVariable(variable));
    names.append(QDir(QDir::homePath()).dirName());
    return names;
}

bool droppedKey(const QString &lowerKey)
{
    static const char *const words[] = {"email", "password", "token", "access_token", "refresh_token", "body",
                                        "message_body", "attachment", "attachment_name", "ip",
                                        // also kept out: other secrets and whom the user writes to
                                        "secret", "passwd", "credential", "cookie", "authorization",
                                        "recipient", "sender", "subject"};
    for (const char *word : words) {
        if (lowerKey.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

struct Rule {
    Re pattern;
    QString replacement;
};

const QList<Rule> &rules()
{
    const auto ci = Re::CaseInsensitiveOption;
    static const QList<Rule> list = {
        // credentials inside addresses: scheme://user:secret@host
        {Re(QStringLiteral(R"(\b([a-z][a-z0-9+.-]*://)[^/\s@]+@)"), ci), QStringLiteral("\\1[redacted]@")},
        {Re(QStringLiteral(R"([A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,})"), ci), QStringLiteral("[email]")},
        {Re(QStringLiteral(R"(\b(?:\d{1,3}\.){3}\d{1,3}\b)")), QStringLiteral("[ip]")},
        // IPv6 (at least three groups, "::" allowed) holding a digit and a hexadecimal letter, so that
        // times (10:20:30) and names (Feed::Add) stay
        {Re(QStringLiteral(
                R"((?<![\w:])(?=[0-9a-f:]*[0-9])(?=[0-9a-f:]*[a-f])(?:[0-9a-f]{0,4}:){2,7}[0-9a-f]{1,4}(?![\w:]))"),
            ci),
         QStringLiteral("[ip]")},
        {Re(QStringLiteral(R"(Bearer\s+\S+)"), ci), QStringLiteral("Bearer [redacted]")},
        {Re(QStringLiteral(R"(Basic\s+[A-Za-z0-9+/=]{8,})"), ci), QStringLiteral("Basic [redacted]")},
        {Re(QStringLiteral(R"(password\s*[=:]\s*\S+)"), ci), QStringLiteral("password=[redacted]")},
        // other secrets given as name=value or name: value (also in query strings and JSON)
        {Re(QStringLiteral(
                R"(((?:access_|refresh_|id_|api_?|auth_?|session_?)?(?:token|key|secret)|passwd|pwd|pass|fjalëkalim\w*|apikey|otp|pin)("?\s*[=:]\s*"?)[^\s"&,;]+)"),
            ci),
         QStringLiteral("\\1\\2[redacted]")},
        // JSON web tokens and long opaque strings (hexadecimal or Base64 keys)
        {Re(QStringLiteral(R"(\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]*)")),
         QStringLiteral("[token]")},
        {Re(QStringLiteral(R"(\b[0-9a-f]{32,}\b)"), ci), QStringLiteral("[token]")},
        {Re(QStringLiteral(
             R"((?<![A-Za-z0-9+/_-])(?=[A-Za-z0-9+/_-]*[0-9])(?=[A-Za-z0-9+/_-]*[a-z])(?=[A-Za-z0-9+/_-]*[A-Z])[A-Za-z0-9+/_-]{32,}={0,2})")),
         QStringLiteral("[token]")},
        // home folders: the part after the home root is the user's name
        {Re(QStringLiteral(R"((/home/|/Users/|/var/home/)[^/\s:'"]+)")), QStringLiteral("\\1[user]")},
        {Re(QStringLiteral(R"(([A-Z]:\\+(?:Users|Documents and Settings)\\+)[^\\\s:'"]+)"), ci),
         QStringLiteral("\\1[user]")},
    };
    return list;
}

} // namespace

TelemetryPrivacyGuard::TelemetryPrivacyGuard() : TelemetryPrivacyGuard(environmentUserNames()) {}

TelemetryPrivacyGuard::TelemetryPrivacyGuard(QStringList userNames)
{
    for (const QString &name : userNames) {
        if (name.size() >= 3 && !m_userNames.contains(name))
            m_userNames.append(name);
    }
}

QString TelemetryPrivacyGuard::sanitizeText(const QString &text, int maxLength) const
{
    QString result = text;
    for (const Rule &rule : rules())
        result.replace(rule.pattern, rule.replacement);
    for (const QString &name : m_userNames) {
        const Re word(QStringLiteral("(?<![\\w])") + Re::escape(name) + QStringLiteral("(?![\\w])"),
                      Re::CaseInsensitiveOption);
        result.replace(word, QStringLiteral("[user]"));
    }
    if (maxLength >= 0 && result.size() > maxLength)
        result.truncate(maxLength);
    return result;
}

QJsonObject TelemetryPrivacyGuard::sanitizeAttributes(const QJsonObject &attributes) const
{
    QJsonObject clean;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString lower = it.key().toLower();
        if (droppedKey(lower))
            continue;
        const QJsonValue value = it.value();
        if (value.isString()) {
            const int maxLength = lower == QLatin1String("stack")   ? 4000
                                  : lower == QLatin1String("error") ? 1000
                                                                    : 160;
            clean.insert(it.key(), sanitizeText(value.toString(), maxLength));
        } else if (value.isDouble() || value.isBool() || value.isNull()) {
            clean.insert(it.key(), value);
        }
    }
    return clean;
}
