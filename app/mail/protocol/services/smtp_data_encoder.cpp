/*
 * Encodes bytes for SMTP DATA incrementally, keeping three flags across feed calls: whether output
 * stands at a line start, whether a CR waits for a possible LF, and whether anything was fed.
 */
#include "mail/protocol/services/smtp_data_encoder.h"

void SmtpDataEncoder::feed(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    m_wroteAnything = true;
    // Reserves the input size plus one byte per 64 input bytes, plus 4, for added CRs and dots.
    m_out.reserve(m_out.size() + bytes.size() + bytes.size() / 64 + 4);
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        if (m_pendingCr) {
            m_pendingCr = false;
            m_out += "\r\n";
            m_lineStart = true;
            // A CR ending the previous piece and an LF starting this one give a single CRLF, not
            // two line ends.
            if (data[i] == '\n') {
                ++i;
                continue;
            }
        }
        const char c = data[i];
        if (c == '\r') {
            m_pendingCr = true;
            ++i;
            continue;
        }
        if (c == '\n') {
            m_out += "\r\n";
            m_lineStart = true;
            ++i;
            continue;
        }
        // A line ".x" goes out as "..x".
        if (m_lineStart && c == '.')
            m_out += '.';
        // The rest of the line goes over in one piece.
        qsizetype end = i;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        m_out.append(data + i, end - i);
        m_lineStart = false;
        i = end;
    }
}

void SmtpDataEncoder::finish()
{
    if (m_pendingCr) {
        m_pendingCr = false;
        m_out += "\r\n";
        m_lineStart = true;
    }
    // An unfinished last line gets its CRLF, and an empty message becomes a single CRLF.
    if (!m_lineStart || !m_wroteAnything)
        m_out += "\r\n";
    m_lineStart = true;
}

QByteArray SmtpDataEncoder::take()
{
    QByteArray out;
    out.swap(m_out);
    return out;
}
