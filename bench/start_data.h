#pragma once

#include <QString>
#include <QStringList>

// A data folder as the client leaves it after signing in and syncing a large inbox: one stored account
// (written through the session store into the secure store and the account mirror), the remote settings
// of the last start (the built-in ones, in the secure store's settings cache) and the SQLite cache
// holding `messages` seeded messages, all in its INBOX. The newest `bodies.size()` messages carry cached
// bodies (message-sized documents), so opening them needs no server. The account's servers point at
// `serverPort` on loopback.
namespace StartData {

// A cached body: HTML with its preview as the text part, or plain text alone when `html` is empty.
struct Body {
    QString html;
    QString text;
};

struct Settings {
    QString dataDir;
    int messages = 100000;
    quint16 serverPort = 0;
    QList<Body> bodies; // newest message first
    QString email = QStringLiteral("bench@vontari.test");
};

// Needs the secure store reachable (a keyring on the session bus). False with a reason in error.
bool seed(const Settings &settings, QString *error);

// The cache database file under a data folder.
QString databasePath(const QString &dataDir);

// Every *.html file of a folder, sorted by name.
QStringList readHtmlDocuments(const QString &folder);

} // namespace StartData
