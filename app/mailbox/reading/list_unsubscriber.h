#pragma once

#include "foundation/account/stored_account.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

class SmtpMailService;

// Answers a mailing list's unsubscribe target for one account: a mailto target by a short plain message
// sent from the account, a web target by opening it in the external browser.
class ListUnsubscriber {
public:
    // Opens a web address outside the program; false when it could not.
    using UrlOpener = std::function<bool(const QUrl &)>;

    ListUnsubscriber(SmtpMailService &smtp, UrlOpener opener);

    // The text to show afterwards: the success text, or the failure's own text. Never throws.
    QCoro::Task<QString> unsubscribe(StoredAccount account, QUrl target);

    static QString sentText();
    static QString browserFailedText();

private:
    SmtpMailService &m_smtp;
    UrlOpener m_opener;
};
