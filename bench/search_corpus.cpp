/*
 * Builds a reproducible list of synthetic cached mail messages, and turns any one of them into the
 * bytes of a plain-text RFC 822 message. generate seeds one QRandomGenerator and draws each
 * message's folder, sender, subject, body, date and flags from it in a fixed order, so the same
 * seed and count always give the same messages. Subjects and bodies come from word(), which picks
 * from a fixed vocabulary with a skew toward its first entries. rfc822 relies on generate having
 * set the message id and received time, which it dereferences without a check.
 */
#include "search_corpus.h"

#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

namespace SearchCorpus {
namespace {

const QStringList &vocabulary()
{
    // The list is built once, on the first call; later calls return the same list.
    static const QStringList words = [] {
        QStringList out =
            QStringLiteral("the and for with this that from your have will are our about meeting "
                           "invoice report project update weekly monthly quarterly budget review draft "
                           "order shipping delivery payment account team customer client contract "
                           "proposal schedule agenda minutes notes summary release version server "
                           "backup network security password login access support ticket issue bug "
                           "feature request design mockup prototype launch campaign newsletter "
                           "marketing sales revenue forecast plan strategy roadmap milestone deadline "
                           "travel booking flight hotel conference workshop training course lecture "
                           "exam results grades student teacher school university library book "
                           "article paper research data analysis chart table figure slide deck "
                           "presentation video call phone message reminder calendar event party "
                           "birthday dinner lunch coffee weekend holiday vacation office remote "
                           "hiring interview candidate offer salary bonus benefits insurance health "
                           "doctor appointment pharmacy receipt refund return warranty repair service "
                           "subscription renewal license software hardware laptop printer monitor "
                           "cable router wifi internet mobile tablet camera photo album gallery share "
                           "folder document spreadsheet invoice2026 order4711 tracking package parcel "
                           "warehouse inventory supplier vendor purchase quote estimate discount "
                           "coupon promotion sale black friday winter summer spring autumn january "
                           "february march april may june july august september october november "
                           "december monday tuesday wednesday thursday friday saturday sunday morning "
                           "evening tonight tomorrow yesterday today urgent important confirmed "
                           "cancelled postponed approved rejected pending signed attached enclosed")
                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Appended after the English words, so the Albanian words take the highest indexes and
        // word() draws them least often.
        out += QStringLiteral("përshëndetje faturë takim përditësim raport projekt mbledhje buxhet "
                              "porosi dërgesë pagesë llogari ekip klient kontratë propozim orar "
                              "shënime përmbledhje zyrë punë javë muaj vit sot nesër dje mëngjes "
                              "mbrëmje darkë drekë kafe fundjavë pushime udhëtim hotel konferencë "
                              "trajnim kurs provim rezultate student mësues shkollë universitet "
                              "bibliotekë libër artikull kërkim të dhëna analizë tabelë prezantim "
                              "telefonatë mesazh kujtesë kalendar festë ditëlindje Tiranë Durrës "
                              "Shkodër Vlorë Korçë Elbasan faleminderit ju lutem mirëmëngjes urime")
                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return out;
    }();
    return words;
}

const QStringList &names()
{
    // Split on '|' because each entry holds a space between first and last name.
    static const QStringList out =
        QStringLiteral("Ana Hoxha|Blerta Krasniqi|Arben Gashi|Elira Berisha|Dritan Shehu|Mira Kola|"
                       "John Smith|Maria Garcia|Wei Zhang|Fatima Ali|Lukas Müller|Sofia Rossi|"
                       "Ilir Dervishi|Era Çela|Gëzim Lleshi|Besa Marku|Noah Brown|Emma Wilson|"
                       "Olivia Martin|Liam Davis")
            .split(QLatin1Char('|'));
    return out;
}

// Long-tailed: low indexes far more often (a rough Zipf).
QString word(QRandomGenerator &random)
{
    const QStringList &words = vocabulary();
    const double u = random.generateDouble();
    // Raising u from [0, 1) to the power 2.2 pushes most draws toward zero: if the list held 400
    // words, u = 0.5 gives 0.5^2.2 ≈ 0.218 and index 87, so half of all draws land in the first
    // fifth of the list.
    const int index = int(std::pow(u, 2.2) * words.size());
    // qBound keeps the index within the list even when the product rounds to its size.
    return words.at(qBound(0, index, int(words.size()) - 1));
}

QString words(QRandomGenerator &random, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << word(random);
    return out.join(QLatin1Char(' '));
}

// Pure ASCII text goes into the header unchanged; one character at or above 128, as in "Era Çela",
// sends the whole text out as a single RFC 2047 B-encoded word.
QByteArray encodedWord(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        return text.toUtf8();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

} // namespace

QList<CachedMailMessage> generate(int messages, quint32 seed)
{
    // The draws below happen in a fixed order per message, so adding or reordering a draw changes
    // every message after it.
    QRandomGenerator random(seed);
    const QDateTime newest(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
    QList<CachedMailMessage> out;
    out.reserve(messages);
    for (int i = 0; i < messages; ++i) {
        CachedMailMessage m;
        m.accountId = QStringLiteral("bench@example.org");
        // About 80 of every 100 messages go to INBOX and the rest to Archive.
        m.folderPath = random.bounded(100) < 80 ? QStringLiteral("INBOX") : QStringLiteral("Archive");
        m.uid = i + 1;
        m.messageId = QStringLiteral("<s%1@bench.example>").arg(i + 1);
        // One draw picks both the name and the address: person 37 gives names index 17 and
        // domain0, so one name is shared by several addresses.
        const int person = random.bounded(400);
        m.senderName = names().at(person % names().size());
        m.senderEmail = QStringLiteral("user%1@domain%2.example").arg(person).arg(person % 37);
        // Subjects hold 3 to 10 words and bodies 30 to 149.
        m.subject = words(random, 3 + random.bounded(8));
        const QString body = words(random, 30 + random.bounded(120));
        m.bodyText = body;
        m.preview = body.left(120);
        // Each message sits 630 s before the one before it, minus up to 599 s of jitter, so the
        // times stay strictly descending with the index: message 2 falls 1260 to 1859 s before the
        // newest instant.
        m.receivedAt = newest.addSecs(-qint64(i) * 630 - random.bounded(600));
        m.isSeen = random.bounded(100) >= 20;
        m.isFlagged = random.bounded(100) < 5;
        m.recipients = QStringLiteral("\"Bench\" <bench@example.org>");
        // receivedAt was set just above, so dereferencing it here is defined.
        m.updatedAt = *m.receivedAt;
        out << m;
    }
    return out;
}

QByteArray rfc822(const CachedMailMessage &m)
{
    QByteArray out;
    out += "From: " + encodedWord(m.senderName) + " <" + m.senderEmail.toUtf8() + ">\r\n";
    out += "To: Bench <bench@example.org>\r\n";
    out += "Subject: " + encodedWord(m.subject) + "\r\n";
    // messageId and receivedAt are dereferenced without a check, so the message must come from
    // generate or set both itself.
    out += "Date: " + m.receivedAt->toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    out += "Message-ID: " + m.messageId->toUtf8() + "\r\n";
    out += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
           "8bit\r\n\r\n";
    // A message without a body still gets its header-ending blank line and one final CRLF.
    out += m.bodyText.value_or(QString()).toUtf8() + "\r\n";
    return out;
}

} // namespace SearchCorpus
