/*
 * Generates a reproducible mailbox corpus from one QRandomGenerator seeded by settings.seed, so
 * the same seed and count always yield the same messages. generate builds each message from the
 * helpers: words for subjects, names, previews and text bodies, address for senders and
 * recipients, and html for HTML bodies. Values are drawn in a fixed order per message, so adding,
 * removing or reordering a draw changes every later message for a given seed.
 */
#include "store_corpus.h"

#include <QRandomGenerator>
#include <QStringList>

namespace StoreCorpus {
namespace {

const QStringList kWords = {
    QStringLiteral("invoice"), QStringLiteral("meeting"),    QStringLiteral("project"),
    QStringLiteral("faturë"),  QStringLiteral("takim"),      QStringLiteral("update"),
    QStringLiteral("report"),  QStringLiteral("newsletter"), QStringLiteral("përditësim"),
    QStringLiteral("order"),   QStringLiteral("shipping"),   QStringLiteral("weekly"),
    QStringLiteral("review"),  QStringLiteral("draft"),      QStringLiteral("budget"),
    QStringLiteral("Tiranë"),
};
const QStringList kFolders = {QStringLiteral("Sent"), QStringLiteral("Archive"),
                              QStringLiteral("Newsletters"), QStringLiteral("Projects/2026")};

QString words(QRandomGenerator &random, int minChars, int maxChars)
{
    // bounded's upper bound is exclusive, hence the +1: words(random, 15, 140) yields 15 to 140
    // characters.
    const int target = int(random.bounded(minChars, maxChars + 1));
    QString text;
    while (text.size() < target) {
        if (!text.isEmpty()) {
            text += QLatin1Char(' ');
        }
        text += kWords[int(random.bounded(qsizetype(kWords.size())))];
    }
    // Whole words are added until the target is reached, then left cuts to exactly target. For
    // example, target 10 from "invoice" then "meeting" gives "invoice me".
    return text.left(target);
}

QString address(QRandomGenerator &random)
{
    // Addresses come from 5000 user numbers across 300 domains, so senders repeat over a large
    // corpus.
    return QStringLiteral("user%1@domain%2.example").arg(random.bounded(5000)).arg(random.bounded(300));
}

QString html(QRandomGenerator &random, int paragraphs)
{
    QString body =
        QStringLiteral("<html><head><style>p{margin:0 0 12px}</style></head><body><table width=\"600\">");
    // Each paragraph is a 200 to 600 character run of words followed by a 1x1 image with a random
    // number in its URL.
    for (int i = 0; i < paragraphs; ++i) {
        body +=
            QStringLiteral("<tr><td><p style=\"font-family:Arial\">") + words(random, 200, 600) +
            QStringLiteral("</p><img src=\"https://cdn.example/p%1.png\" width=\"1\" height=\"1\"></td></tr>")
                .arg(random.bounded(100000));
    }
    return body + QStringLiteral("</table></body></html>");
}

} // namespace

QList<CachedMailMessage> generate(const Settings &settings)
{
    QRandomGenerator random(settings.seed);
    // All dates are offsets back from one fixed local time, so the corpus doesn't depend on when
    // it runs.
    const QDateTime newest(QDate(2026, 6, 1), QTime(12, 0), Qt::LocalTime);
    QList<CachedMailMessage> corpus;
    corpus.reserve(settings.messages);
    for (int i = 0; i < settings.messages; ++i) {
        CachedMailMessage m;
        m.accountId = settings.accountId;
        m.folderPath = random.bounded(100) < 80 ? QStringLiteral("INBOX")
                                                : kFolders[int(random.bounded(qsizetype(kFolders.size())))];
        // UIDs run from 1 to messages in creation order, unique across all folders of the account.
        m.uid = i + 1;
        m.messageId = QStringLiteral("<%1.%2@mail%3.example>")
                          .arg(random.generate64(), 0, 16)
                          .arg(i)
                          .arg(random.bounded(50));
        m.subject = words(random, 15, 140);
        m.senderName = words(random, 5, 30);
        m.senderEmail = address(random);
        m.preview = words(random, 60, 130);
        // Received up to two years, in seconds, before newest, so UID order and date order don't
        // agree.
        m.receivedAt = newest.addSecs(-qint64(random.bounded(2 * 365 * 24 * 3600)));
        m.isSeen = random.bounded(100) < 85;
        m.isFlagged = random.bounded(100) < 4;
        m.hasAttachments = random.bounded(100) < 15;
        QStringList recipients;
        const int count = int(random.bounded(1, 7));
        for (int r = 0; r < count; ++r) {
            recipients.append(QStringLiteral("\"%1\" <%2>").arg(words(random, 4, 20), address(random)));
        }
        m.recipients = recipients.join(QStringLiteral(", "));
        // 12% get a text body. Of those, a third (when bounded(3) draws 0) also get HTML of 3 to
        // 24 paragraphs.
        if (random.bounded(100) < 12) {
            m.bodyText = words(random, 300, 4000);
            if (random.bounded(3) == 0) {
                m.bodyHtml = html(random, int(random.bounded(3, 25)));
            }
        }
        // updatedAt is the same for every row and receivedAt is always set here, so updatedAt
        // never decides the page order of this corpus.
        m.updatedAt = newest;
        corpus.append(m);
    }
    return corpus;
}

} // namespace StoreCorpus
