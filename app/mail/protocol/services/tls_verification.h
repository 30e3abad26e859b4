#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct _mailstream;
struct mailstream_ssl_context;

// Checks the certificate chain a mail server presented in the TLS handshake, before any credential is sent:
// the chain must lead to a CA of the system trust store or of the optional extra CA file, and the leaf must
// name the host (DNS name or IP address) and allow TLS server use. Uses GnuTLS, the TLS library the
// mail library is built with.
class TlsVerification {
public:
    // Throws MailFailure (untrustedCertificate) when the chain is missing or not trusted for this host.
    static void verifyChain(const QList<QByteArray> &derChain, const QString &host,
                            const QString &extraCaFile);
    // The DER chain of a TLS mail stream (leaf first); empty when the stream is not TLS.
    static QList<QByteArray> peerChain(_mailstream *stream);
    // verifyChain on the stream's peer chain.
    static void verifyStream(_mailstream *stream, const QString &host, const QString &extraCaFile);

    // Handshake callback of the mail library: sends the host name as SNI (data: a NUL-terminated host name
    // in a QByteArray). IP addresses are not sent, as SNI carries DNS names only.
    static void sniCallback(mailstream_ssl_context *context, void *data);
};
