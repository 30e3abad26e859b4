#pragma once

#include <QString>

#include <functional>

// A seeded generator of raw messages written straight into a Maildir folder (cur/, names in Dovecot's
// form with S=SIZE and :2,FLAGS). Shaped like a real inbox: several Received lines and a DKIM
// signature, 1-4 recipients, some RFC 2047 subjects, 35% HTML (multipart/alternative), 7% with an
// attachment (base64), dates over two years, older mail read. Same seed and index, same bytes.
class MaildirCorpus {
public:
    struct Totals {
        int messages = 0;
        qint64 bytes = 0;
        int html = 0;
        int attachments = 0;
    };

    MaildirCorpus(QString maildir, quint32 seed, QString recipient);

    // Writes messages [first, first + count) into cur/ and gives each file the owner of the Maildir folder
    // (Dovecot reads them as its mail user). False with errorString() on a write failure.
    bool write(int first, int count, Totals *totals = nullptr);
    QString errorString() const { return m_error; }

    // The raw bytes of message `index` (also used to append single messages over IMAP).
    QByteArray message(int index, bool *html = nullptr, bool *attachment = nullptr) const;

private:
    QString m_maildir;
    quint32 m_seed;
    QString m_recipient;
    QString m_error;
};
