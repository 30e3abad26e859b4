#pragma once

#include "mail/store/records/cached_mail_message.h"

#include <QList>

// A seeded corpus of cached messages shaped like a real mailbox: header sizes drawn from typical ranges
// (subjects 15-140 characters, 1-6 recipients, Message-IDs), 12% with a cached body, a third of those with
// HTML (newsletters are long), 80% of the rows in INBOX and the rest spread over four folders, dates over
// two years.
namespace StoreCorpus {

struct Settings {
    int messages = 100000;
    quint32 seed = 20260611;
    QString accountId = QStringLiteral("bench@example.org");
};

QList<CachedMailMessage> generate(const Settings &settings);

} // namespace StoreCorpus
