#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Turns a message into what SMTP DATA carries, piece by piece, so a large message is never copied whole:
// every line ends in CRLF (a lone CR or LF becomes CRLF) and a dot at the start of a line is doubled. The
// pieces may split the message anywhere, also between a CR and its LF. Call take() to collect what is
// ready, finish() once at the end (it completes the last line; the final "." line is the caller's).
class SmtpDataEncoder {
public:
    void feed(QByteArrayView bytes);
    void finish();
    // What has been encoded so far, leaving the encoder empty.
    QByteArray take();
    qsizetype pending() const { return m_out.size(); }

private:
    QByteArray m_out;
    bool m_lineStart = true;
    bool m_pendingCr = false; // a CR was the last byte fed; its LF may come with the next piece
    bool m_wroteAnything = false;
};
