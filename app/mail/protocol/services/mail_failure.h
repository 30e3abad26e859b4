#pragma once

#include <QString>

#include <exception>
#include <string>

// An error raised by the blocking mail protocol code on a worker thread. It keeps both language versions
// of its text so that the service, back on the UI thread, picks the current language when it reports it.
class MailFailure : public std::exception {
public:
    enum class Kind {
        library, // the mail library or the server failed a command
        timeout, // a timed step ran out of time
        service, // one of the services' own texts (passes through unchanged)
        other,   // anything else: connection set-up, certificates
    };

    MailFailure(Kind kind, QString english, QString albanian);

    static MailFailure library(const QString &text) { return MailFailure(Kind::library, text, text); }
    static MailFailure service(const QString &english, const QString &albanian)
    {
        return MailFailure(Kind::service, english, albanian);
    }
    static MailFailure other(const QString &english, const QString &albanian)
    {
        return MailFailure(Kind::other, english, albanian);
    }
    // "IMAP stopped at step "<step>" after <seconds> seconds."
    static MailFailure imapStepTimeout(const QString &step, int seconds);

    // A service failure whose text is prefix + ": " + this failure's text, in each language.
    MailFailure prefixed(const QString &englishPrefix, const QString &albanianPrefix) const;

    Kind kind() const { return m_kind; }
    const QString &english() const { return m_english; }
    const QString &albanian() const { return m_albanian; }
    // The text in the current language. Call on the UI thread.
    QString text() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_english;
    QString m_albanian;
    std::string m_what;
};
