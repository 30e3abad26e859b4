// Sending a message with a large attachment through the compose path until its Sent copy is stored:
// SmtpMailService::send awaited on the UI thread (staging, MIME build with the inline-image bodies, SMTP
// submission with implicit TLS, APPEND to Sent) against a bare libetpan client that submits the same bytes
// over SMTP and APPENDs them once (built beforehand, outside its time). Both against the demo provider on
// loopback, in the same run, alternating. While ours sends, a 1 ms timer on the UI thread measures how late
// the loop serves it, and the resident high-water mark is taken above the idle process (which already holds
// the attachment, as the compose screen does).
// Usage: send_bench [attachment MB=10] [runs=5]

#include "bench_provider.h"
#include "bench_table.h"
#include "loop_latency_probe.h"
#include "process_memory.h"

#include "foundation/localization.h"
#include "mail/protocol/message/outgoing_message_builder.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/compose/compose_bodies.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Resets the resident high-water mark to the current resident size; false where the kernel does not allow it.
bool resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

struct BareResult {
    bool ok = false;
    QString error;
    double ms = 0;
};

// The reference: libetpan's own SMTP and IMAP calls, no checks beyond the answers' codes.
BareResult bareSend(const StoredAccount &account, const QByteArray &message)
{
    BareResult result;
    QElapsedTimer clock;
    clock.start();
    const QByteArray host = account.smtpHost.toUtf8();
    const QByteArray user = account.email.toUtf8();
    const QByteArray password = account.mailPassword.toUtf8();
    auto fail = [&](const char *step, int code) {
        result.error = QStringLiteral("%1 failed (%2)").arg(QString::fromLatin1(step)).arg(code);
        return result;
    };

    mailsmtp *smtp = mailsmtp_new(0, nullptr);
    int code = mailsmtp_ssl_connect(smtp, host.constData(), static_cast<uint16_t>(account.smtpPort));
    if (code != MAILSMTP_NO_ERROR) {
        mailsmtp_free(smtp);
        return fail("SMTP connect", code);
    }
    code = mailesmtp_ehlo(smtp);
    if (code != MAILSMTP_NO_ERROR) {
        mailsmtp_free(smtp);
        return fail("EHLO", code);
    }
    // AUTH PLAIN written on the session's stream (libetpan's own AUTH goes through SASL plug-ins).
    const QByteArray token = (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64();
    const QByteArray auth = "AUTH PLAIN " + token + "\r\n";
    mailstream_write(smtp->stream, auth.constData(), static_cast<size_t>(auth.size()));
    mailstream_flush(smtp->stream);
    const char *answer = mailstream_read_line_remove_eol(smtp->stream, smtp->line_buffer);
    if (!answer || qstrncmp(answer, "235", 3) != 0) {
        mailsmtp_free(smtp);
        return fail("AUTH", -1);
    }
    code = mailsmtp_mail(smtp, user.constData());
    if (code == MAILSMTP_NO_ERROR)
        code = mailsmtp_rcpt(smtp, user.constData());
    if (code == MAILSMTP_NO_ERROR)
        code = mailsmtp_data(smtp);
    if (code == MAILSMTP_NO_ERROR)
        code = mailsmtp_data_message(smtp, message.constData(), static_cast<size_t>(message.size()));
    if (code != MAILSMTP_NO_ERROR) {
        mailsmtp_free(smtp);
        return fail("SMTP submission", code);
    }
    mailsmtp_quit(smtp);
    mailsmtp_free(smtp);

    const QByteArray imapHost = account.imapHost.toUtf8();
    mailimap *imap = mailimap_new(0, nullptr);
    code = mailimap_ssl_connect(imap, imapHost.constData(), static_cast<uint16_t>(account.imapPort));
    if (code != MAILIMAP_NO_ERROR_AUTHENTICATED && code != MAILIMAP_NO_ERROR_NON_AUTHENTICATED) {
        mailimap_free(imap);
        return fail("IMAP connect", code);
    }
    code = mailimap_login(imap, user.constData(), password.constData());
    if (code == MAILIMAP_NO_ERROR) {
        mailimap_flag_list *flags = mailimap_flag_list_new_empty();
        mailimap_flag_list_add(flags, mailimap_flag_new_seen());
        code = mailimap_append(imap, "Sent", flags, nullptr, message.constData(),
                               static_cast<size_t>(message.size()));
        mailimap_flag_list_free(flags);
    }
    if (code != MAILIMAP_NO_ERROR) {
        mailimap_free(imap);
        return fail("APPEND", code);
    }
    mailimap_logout(imap);
    mailimap_free(imap);
    result.ms = double(clock.nsecsElapsed()) / 1e6;
    result.ok = true;
    return result;
}

struct OursResult {
    bool ok = false;
    QString error;
    double ms = 0;
    LoopLatencyProbe::Figures latency;
    double peakAboveIdleMb = -1; // -1: the high-water mark could not be reset
};

OursResult oursSend(SmtpMailService &service, const StoredAccount &account, const QString &html,
                    const QString &text, const QList<OutgoingAttachment> &attachments)
{
    OursResult result;
    const qint64 idleKb = ProcessMemory::residentKb();
    const bool peakReset = resetPeak();
    LoopLatencyProbe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    try {
        const SmtpSendResult sent =
            TestTask::run(service.send(account, {account.email}, {}, {}, QStringLiteral("Quarterly figures"),
                                       html, text, attachments),
                          600000);
        result.ms = double(clock.nsecsElapsed()) / 1e6;
        result.ok = sent.savedToSent;
        if (!sent.savedToSent)
            result.error =
                sent.sentCopyError ? sent.sentCopyError->describe() : QStringLiteral("no Sent copy");
    } catch (const SmtpMailException &e) {
        result.error = e.error().describe();
    }
    probe.stop();
    result.latency = probe.figures();
    if (peakReset)
        result.peakAboveIdleMb = double(ProcessMemory::peakKb() - idleKb) / 1024;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppText::use(QStringLiteral("en"));
    const int megabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    BenchProvider provider;
    if (!provider.start(QStringLiteral("sendbench")))
        return 1;
    const StoredAccount account = provider.account();
    QTemporaryDir staging;
    SmtpMailService service(provider.fixture().caFile(), staging.path());

    // What the compose screen hands over: its bodies (the typed text and a signature with a picture, composed
    // as the screen composes them) and the file.
    QByteArray file(qsizetype(megabytes) * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(17);
    generator.fillRange(reinterpret_cast<quint32 *>(file.data()), file.size() / 4);
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    const ComposeSignature signature{QStringLiteral("Eva Hoxha"),
                                     QStringLiteral("<p>Eva Hoxha</p><img src=\"data:image/png;base64,") +
                                         QString::fromLatin1(png.toBase64()) + QStringLiteral("\">")};
    const ComposedBodies bodies =
        ComposeBodies::compose(QStringLiteral("The figures are attached."), signature, true, std::nullopt);
    const QString html = bodies.html;
    const QString text = bodies.plain;
    const QList<OutgoingAttachment> attachments = {{QStringLiteral("figures.bin"), file}};

    // The reference's bytes: the same message, built once beforehand.
    OutgoingMessage message;
    message.from = account.email;
    message.to = {account.email};
    message.subject = QStringLiteral("Quarterly figures");
    message.html = html;
    message.text = text;
    message.attachments = {OutgoingFilePart{QStringLiteral("figures.bin"), file, std::nullopt}};
    const QByteArray built = OutgoingMessageBuilder::build(message, true);
    message = {};

    // One small send of each first: TLS and thread start-up are not part of the figures.
    if (!oursSend(service, account, text, text, {}).ok ||
        !bareSend(account, "Subject: warm\r\n\r\nwarm\r\n").ok) {
        std::fprintf(stderr, "warm-up send failed\n");
        return 1;
    }

    std::vector<double> ours;
    std::vector<double> bare;
    std::vector<double> p99;
    std::vector<double> p50;
    double maxLate = 0;
    double peakMb = -1;
    for (int run = 0; run < runs; ++run) {
        const OursResult o = oursSend(service, account, html, text, attachments);
        if (!o.ok) {
            std::fprintf(stderr, "our send failed: %s\n", qPrintable(o.error));
            return 1;
        }
        const BareResult b = bareSend(account, built);
        if (!b.ok) {
            std::fprintf(stderr, "bare send failed: %s\n", qPrintable(b.error));
            return 1;
        }
        ours.push_back(o.ms);
        bare.push_back(b.ms);
        p50.push_back(o.latency.p50Ms);
        p99.push_back(o.latency.p99Ms);
        maxLate = std::max(maxLate, o.latency.maxMs);
        peakMb = std::max(peakMb, o.peakAboveIdleMb);
        std::printf("run %d: ours %.0f ms, bare %.0f ms, loop p99 %.2f ms (max %.1f), peak +%.1f MB\n",
                    run + 1, o.ms, b.ms, o.latency.p99Ms, o.latency.maxMs, o.peakAboveIdleMb);
        std::fflush(stdout);
    }

    const double oursMs = median(ours);
    const double bareMs = median(bare);
    const QString size = QString::number(megabytes) + QStringLiteral(" MB");
    printTableRow(
        QStringLiteral("send %1 attachment until the Sent copy, median of %2 (ms)").arg(size).arg(runs),
        fixed(oursMs, 0), fixed(bareMs, 0) + QStringLiteral(" bare libetpan"),
        fixed(oursMs / bareMs, 2) + QStringLiteral("x"), QStringLiteral("<= 1.3x"));
    printTableRow(QStringLiteral("send %1: UI loop lateness p50 / p99 / max (ms)").arg(size),
                  fixed(median(p50), 2) + QStringLiteral(" / ") + fixed(median(p99), 2) +
                      QStringLiteral(" / ") + fixed(maxLate, 1),
                  QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("p99 <= 16"));
    printTableRow(QStringLiteral("send %1: peak memory above idle (MB)").arg(size),
                  peakMb < 0 ? QStringLiteral("n/a") : fixed(peakMb), QStringLiteral("-"),
                  peakMb < 0 ? QStringLiteral("-")
                             : fixed(peakMb / megabytes, 2) + QStringLiteral("x the file"),
                  QStringLiteral("<= 3x the file"));
    return 0;
}
