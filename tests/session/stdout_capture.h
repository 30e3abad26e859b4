#pragma once

#include <QString>
#include <QTemporaryFile>

// Redirects this process's standard output into a temporary file while alive, so tests can check
// the diagnostic lines written by logLine().
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Everything written since construction.
    QString text() const;

private:
    QTemporaryFile m_file;
    int m_savedFd = -1;
};
