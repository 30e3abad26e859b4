#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Hostile and ordinary mail HTML for the tests of the sanitiser and the reader. The project's own corpus
// lives in tests/mail_html/corpus and is always there: vectors by attack class (xss/*.json) and whole mails
// (mail/*.html, described in mail/expectations.json). An external folder named by VONTARI_CORPORA_DIR
// (xss/h5sc.json, html-mail/*.html) is optional extra input; its cases carry no expectations of their own.
namespace MailHtmlCorpus {

// What the processed HTML of one case must and must not hold. Every entry is a case-insensitive regular
// expression; "WhenBlocked" entries apply while remote images are blocked, "WhenLoading" ones while they
// load.
struct Expectations {
    QStringList gone;
    QStringList kept;
    QStringList goneWhenBlocked;
    QStringList keptWhenBlocked;
    QStringList keptWhenLoading;

    QStringList goneFor(bool loadRemote) const { return loadRemote ? gone : gone + goneWhenBlocked; }
    QStringList keptFor(bool loadRemote) const
    {
        return kept + (loadRemote ? keptWhenLoading : keptWhenBlocked);
    }
    bool isEmpty() const
    {
        return gone.isEmpty() && kept.isEmpty() && goneWhenBlocked.isEmpty() && keptWhenBlocked.isEmpty() &&
               keptWhenLoading.isEmpty();
    }
};

struct Case {
    QString name; // "<class file>/<vector name>", a mail's file name, or an external id
    QString html; // a vector as written (a fragment unless it is a whole document) or a whole mail
    Expectations expect;
};

// The project's corpus folder (tests/mail_html/corpus under the source root).
QString ownDir();
QList<Case> ownVectors();
QList<Case> ownMails();

// The external folder, empty when VONTARI_CORPORA_DIR is not set.
QString externalDir();
// Empty when the folder is not given or does not hold that part.
QList<Case> externalVectors();
QList<Case> externalMails();

// Whether a vector is a whole document (it has an html tag) rather than a fragment to put into one.
bool isDocument(const QString &html);

} // namespace MailHtmlCorpus
