#pragma once

#include <QString>
#include <QTemporaryFile>

// Sends this process's standard output to a temporary file while alive, so a test can read the
// "[vontari.mail_core] ..." lines the store wrote. Everything captured is passed on when it ends.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QString text() const;

private:
    QTemporaryFile m_file;
    int m_savedFd = -1;
};
