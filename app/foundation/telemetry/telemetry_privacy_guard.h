#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Strips personal data from what telemetry sends. Attributes whose name speaks of addresses, secrets,
// bodies or attachments are dropped whole; texts lose e-mail addresses, IP addresses, home-folder paths
// and the user's names, bearer and other tokens, and anything that looks like a password, then are cut.
class TelemetryPrivacyGuard {
public:
    // `userNames`: the names of the local user to hide (login name, home folder name); empty ones and
    // names shorter than 3 characters are ignored. The default takes them from the environment.
    TelemetryPrivacyGuard();
    explicit TelemetryPrivacyGuard(QStringList userNames);

    QJsonObject sanitizeAttributes(const QJsonObject &attributes) const;
    QString sanitizeText(const QString &text, int maxLength = 500) const;

private:
    QStringList m_userNames;
};
