/*
 * Points the process's stdout descriptor at a temporary file for as long as the object lives, so a
 * test can read back what was printed. The destructor restores the descriptor and writes the
 * captured text to the real output. If the file cannot be opened, nothing is redirected.
 */
#include "log_capture.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

LogCapture::LogCapture()
{
    if (m_file.open()) {
        // Flushing first sends text buffered before the capture to the real output rather than
        // into the file.
        std::fflush(stdout);
        m_savedFd = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
}

LogCapture::~LogCapture()
{
    if (m_savedFd >= 0) {
        std::fflush(stdout);
        ::dup2(m_savedFd, STDOUT_FILENO);
        ::close(m_savedFd);
        // Whatever was written meanwhile (test failures included) still reaches the real output.
        const QByteArray captured = text().toUtf8();
        std::fwrite(captured.constData(), 1, size_t(captured.size()), stdout);
        std::fflush(stdout);
    }
}

QString LogCapture::text() const
{
    std::fflush(stdout);
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}
