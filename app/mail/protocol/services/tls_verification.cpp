/*
 * Verifies a server certificate chain with GnuTLS. It builds a trust list from the system store
 * plus an optional PEM file, imports each DER certificate into a chain held by RAII owners that
 * free everything on return or throw, and has GnuTLS check the chain against the host name and the
 * TLS server key purpose. Every refusal leaves as MailFailure of kind untrustedCertificate with a
 * readable reason. peerChain reads the DER chain from a libetpan stream, verifyStream joins the
 * two, and sniCallback sets the SNI name during the handshake.
 */
#include "mail/protocol/services/tls_verification.h"

#include "mail/protocol/services/mail_failure.h"

#include <QHostAddress>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <libetpan/libetpan.h>

#include <memory>
#include <vector>

namespace {

MailFailure untrusted(const QString &reason)
{
    return MailFailure::of(MailError::Kind::untrustedCertificate, reason);
}

struct TrustList {
    gnutls_x509_trust_list_t list = nullptr;
    // The second argument 1 also frees the CA certificates the list holds; runs on every exit from
    // verifyChain.
    ~TrustList()
    {
        if (list)
            gnutls_x509_trust_list_deinit(list, 1);
    }
};

struct CertList {
    std::vector<gnutls_x509_crt_t> certs;
    ~CertList()
    {
        for (gnutls_x509_crt_t cert : certs)
            gnutls_x509_crt_deinit(cert);
    }
};

} // namespace

void TlsVerification::verifyChain(const QList<QByteArray> &derChain, const QString &host,
                                  const QString &extraCaFile)
{
    if (derChain.isEmpty())
        throw untrusted(QStringLiteral("no certificate"));

    TrustList trust;
    if (gnutls_x509_trust_list_init(&trust.list, 0) < 0)
        throw untrusted(QStringLiteral("trust store unavailable"));
    gnutls_x509_trust_list_add_system_trust(trust.list, 0, 0);
    // A given extra CA file must add at least one CA; a return of zero or an error is refused
    // rather than continuing with the system store alone.
    if (!extraCaFile.isEmpty()) {
        const QByteArray path = extraCaFile.toLocal8Bit();
        if (gnutls_x509_trust_list_add_trust_file(trust.list, path.constData(), nullptr, GNUTLS_X509_FMT_PEM,
                                                  0, 0) <= 0)
            throw untrusted(QStringLiteral("extra CA file unreadable"));
    }

    CertList chain;
    for (const QByteArray &der : derChain) {
        gnutls_x509_crt_t cert = nullptr;
        if (gnutls_x509_crt_init(&cert) < 0)
            throw untrusted(QStringLiteral("out of memory"));
        // Pushed before the import, so CertList frees the certificate even when the import below
        // throws.
        chain.certs.push_back(cert);
        // The datum points into der without a copy; der stays alive until the import returns.
        gnutls_datum_t datum{reinterpret_cast<unsigned char *>(const_cast<char *>(der.constData())),
                             static_cast<unsigned int>(der.size())};
        if (gnutls_x509_crt_import(cert, &datum, GNUTLS_X509_FMT_DER) < 0)
            throw untrusted(QStringLiteral("unreadable certificate"));
    }

    // The QByteArray keeps the NUL-terminated name alive until the verification call returns.
    const QByteArray hostName = host.trimmed().toUtf8();
    gnutls_typed_vdata_st data[2] = {};
    data[0].type = GNUTLS_DT_DNS_HOSTNAME;
    data[0].data = reinterpret_cast<unsigned char *>(const_cast<char *>(hostName.constData()));
    data[1].type = GNUTLS_DT_KEY_PURPOSE_OID;
    data[1].data = reinterpret_cast<unsigned char *>(const_cast<char *>(GNUTLS_KP_TLS_WWW_SERVER));
    unsigned int status = 0;
    // rc reports whether the check could run at all, while status holds the verdict bits, so both
    // are tested.
    const int rc = gnutls_x509_trust_list_verify_crt2(trust.list, chain.certs.data(),
                                                      static_cast<unsigned int>(chain.certs.size()), data, 2,
                                                      0, &status, nullptr);
    if (rc < 0)
        throw untrusted(QString::fromUtf8(gnutls_strerror(rc)));
    if (status != 0) {
        gnutls_datum_t out{};
        QString reason = QStringLiteral("verification failed");
        // Uses GnuTLS's own description of the status bits when it can produce one; the buffer it
        // allocates is released with gnutls_free.
        if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &out, 0) >= 0 && out.data) {
            reason = QString::fromUtf8(reinterpret_cast<const char *>(out.data), static_cast<int>(out.size));
            gnutls_free(out.data);
        }
        throw untrusted(reason);
    }
}

QList<QByteArray> TlsVerification::peerChain(_mailstream *stream)
{
    QList<QByteArray> out;
    // Empty for a null stream or one without a chain; null entries are skipped, so the list can be
    // shorter than the chain.
    if (!stream)
        return out;
    carray *chain = mailstream_get_certificate_chain(stream);
    if (!chain)
        return out;
    for (unsigned int i = 0; i < carray_count(chain); ++i) {
        auto *der = static_cast<MMAPString *>(carray_get(chain, i));
        if (der)
            out << QByteArray(der->str, static_cast<qsizetype>(der->len));
    }
    // The chain from libetpan is freed here once its bytes are copied into QByteArrays.
    mailstream_certificate_chain_free(chain);
    return out;
}

void TlsVerification::verifyStream(_mailstream *stream, const QString &host, const QString &extraCaFile)
{
    verifyChain(peerChain(stream), host, extraCaFile);
}

void TlsVerification::sniCallback(mailstream_ssl_context *context, void *data)
{
    const auto *host = static_cast<const QByteArray *>(data);
    // Skips null or empty data and any string that parses as an IP address, since QHostAddress is
    // null only for text that is not an address.
    if (!host || host->isEmpty() || !QHostAddress(QString::fromUtf8(*host)).isNull())
        return;
    mailstream_ssl_set_server_name(context, const_cast<char *>(host->constData()));
}
