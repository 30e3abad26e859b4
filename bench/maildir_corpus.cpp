/*
 * Builds deterministic synthetic mail. Small helpers draw names, words, base64-shaped text and
 * HTML from a std::mt19937. message() seeds one generator from the corpus seed and the index, then
 * assembles headers and the MIME body in a fixed order of draws. write() stores each message under
 * cur/ with a name carrying its size and flags. Every random value in a message comes from that
 * one generator, so inserting or reordering a draw in message() changes the bytes of every
 * message. Flags use a second generator, so they never shift the message bytes.
 */
#include "maildir_corpus.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kFirstNames[] = {"Arta",   "Blerim",   "Drita", "Elira", "Fatos", "Genta",  "Ilir",
                                   "Jonida", "Kaltrina", "Luan",  "Mira",  "Nora",  "Petrit", "Rina",
                                   "Sokol",  "Teuta",    "Valon", "Yllka", "Anna",  "Ben",    "Chloe",
                                   "David",  "Emma",     "Felix", "Grace", "Henry", "Julia"};
const char *const kLastNames[] = {"Krasniqi", "Hoxha",    "Berisha", "Gashi",  "Shala",
                                  "Morina",   "Dervishi", "Smith",   "Jones",  "Taylor",
                                  "Brown",    "Wilson",   "Evans",   "Thomas", "Roberts"};
const char *const kDomains[] = {"example.com",      "mail.example.org", "news.example.net",
                                "shop.example.com", "bank.example.org", "uni.example.edu",
                                "team.example.io",  "lists.example.org"};
const char *const kWords[] = {
    "raport",  "takim",   "projekt", "faturë",       "përditësim",   "javës",   "ekipi",   "report",
    "meeting", "project", "invoice", "update",       "weekly",       "team",    "plan",    "budget",
    "review",  "draft",   "release", "offer",        "order",        "shipped", "account", "security",
    "notice",  "event",   "ticket",  "përshëndetje", "faleminderit", "nesër",   "sot",     "dokumenti",
    "çështje", "the",     "and",     "for",          "with",         "please",  "see",     "attached",
    "below",   "thanks",  "regards", "quarter",      "numbers"};

// Uniform pick over a fixed array. N comes from the array type, so adding names or words needs no
// count kept in step.
template <typename T, std::size_t N> const T &pick(std::mt19937 &rng, const T (&items)[N])
{
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

int between(std::mt19937 &rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Words joined by single spaces with no trailing space; a count of zero gives an empty array.
QByteArray words(std::mt19937 &rng, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += pick(rng, kWords);
    }
    return out;
}

// Random characters from the 64-symbol base64 alphabet, with the shape of base64 but encoding no
// data.
QByteArray base64Chars(std::mt19937 &rng, int count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out(count, 'A');
    for (int i = 0; i < count; ++i)
        out[i] = alphabet[between(rng, 0, 63)];
    return out;
}

// Cuts the text into lines of width characters, each followed by CRLF: 150 characters at width 72
// give 72, 72 and 6. The reservation allows two bytes per full line plus two for a short last one.
// Empty text gives an empty result.
QByteArray wrapped(const QByteArray &text, int width)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / width * 2 + 2);
    for (qsizetype i = 0; i < text.size(); i += width)
        out += text.mid(i, width) + "\r\n";
    return out;
}

QByteArray paragraphs(std::mt19937 &rng, int minChars, int maxChars)
{
    // Sentences are appended until the target is reached, so the result can pass maxChars by up to
    // one sentence.
    const int target = between(rng, minChars, maxChars);
    QByteArray out;
    while (out.size() < target) {
        QByteArray sentence = words(rng, between(rng, 6, 18));
        // Only ASCII first letters are capitalised; a word starting with a non-ASCII byte stays as
        // it is.
        if (sentence[0] >= 'a' && sentence[0] <= 'z')
            sentence[0] = char(sentence[0] - 'a' + 'A');
        out += sentence + ". ";
        if (between(rng, 0, 4) == 0)
            out += "\r\n\r\n";
    }
    // Lines of at most ~76 characters, broken at spaces.
    QByteArray lines;
    int column = 0;
    // Greedy wrap: a word that would push the column past 76 starts a new line, and otherwise
    // words are joined by one space.
    for (const QByteArray &word : out.split(' ')) {
        if (column + word.size() > 76) {
            lines += "\r\n";
            column = 0;
        } else if (column) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += int(word.size());
    }
    return lines + "\r\n";
}

QByteArray htmlBody(std::mt19937 &rng)
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body{font-family:Arial}"
                      "td{padding:8px}.btn{background:#0a6;color:#fff}</style></head><body>\r\n"
                      "<table width=\"600\" cellpadding=\"0\" cellspacing=\"0\" align=\"center\">\r\n";
    // Three to fourteen table rows, each with a heading, a paragraph and a link button whose path
    // is random.
    const int blocks = between(rng, 3, 14);
    for (int i = 0; i < blocks; ++i) {
        html += "<tr><td><h2>" + words(rng, between(rng, 3, 7)) + "</h2><p>" +
                words(rng, between(rng, 30, 90)) + "</p><a class=\"btn\" href=\"https://" +
                pick(rng, kDomains) + "/l/" + base64Chars(rng, 24) + "\">" + words(rng, 2) +
                "</a></td></tr>\r\n";
    }
    // Ends with a 1x1 image whose URL carries a random token.
    html += "</table><img src=\"https://news.example.net/open/" + base64Chars(rng, 32) +
            ".gif\" width=\"1\" height=\"1\"></body></html>\r\n";
    return html;
}

// Returns the quoted form, "First Last" <first.last@domain>; displayOut, when given, receives the
// bare display name.
QByteArray address(std::mt19937 &rng, QByteArray *displayOut = nullptr)
{
    const QByteArray first = pick(rng, kFirstNames);
    const QByteArray last = pick(rng, kLastNames);
    const QByteArray mail = first.toLower() + "." + last.toLower() + "@" + pick(rng, kDomains);
    if (displayOut)
        *displayOut = first + " " + last;
    return "\"" + first + " " + last + "\" <" + mail + ">";
}

} // namespace

MaildirCorpus::MaildirCorpus(QString maildir, quint32 seed, QString recipient)
    : m_maildir(std::move(maildir)), m_seed(seed), m_recipient(std::move(recipient))
{}

QByteArray MaildirCorpus::message(int index, bool *html, bool *attachment) const
{
    // Mixes seed and index into one 32-bit seed with unsigned wrap-around, so each index gets its
    // own sequence and the same pair always regenerates the same bytes.
    std::mt19937 rng(m_seed * 2654435761u + static_cast<quint32>(index) * 40503u + 17u);
    const QByteArray to = m_recipient.toUtf8();
    const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    // Dates fall up to 730 days before the fixed base, drawn in whole seconds.
    const QDateTime date = base.addSecs(-static_cast<qint64>(between(rng, 0, 730 * 24 * 3600)));
    const QByteArray dateText = date.toString(Qt::RFC2822Date).toUtf8();
    const QByteArray from = address(rng);
    const QByteArray domain = pick(rng, kDomains);
    // 35 draws in 100 give HTML and 7 in 100 an attachment. The out-parameters let write() count
    // these without parsing the bytes.
    const bool isHtml = between(rng, 0, 99) < 35;
    const bool hasAttachment = between(rng, 0, 99) < 7;
    if (html)
        *html = isHtml;
    if (attachment)
        *attachment = hasAttachment;

    QByteArray h;
    // Lowercased, with + and / replaced, the token holds only letters and digits, fit for an
    // address local part.
    h += "Return-Path: <bounce-" + base64Chars(rng, 12).toLower().replace('+', 'x').replace('/', 'y') + "@" +
         domain + ">\r\n";
    h += "Delivered-To: " + to + "\r\n";
    const int hops = between(rng, 2, 4);
    for (int i = 0; i < hops; ++i) {
        // Each of two to four Received headers is folded onto continuation lines that begin with a
        // tab.
        h += "Received: from mx" + QByteArray::number(between(rng, 1, 9)) + "." + domain + " (mx." + domain +
             " [10." + QByteArray::number(between(rng, 0, 255)) + "." +
             QByteArray::number(between(rng, 0, 255)) + "." + QByteArray::number(between(rng, 1, 254)) +
             "])\r\n\tby mail.vontari.test with ESMTPS id " +
             base64Chars(rng, 16).replace('/', 'Z').replace('+', 'Q') + "\r\n\tfor <" + to + ">; " +
             dateText + "\r\n";
    }
    // For the b= value, 342 characters wrapped at 72 give five lines. Replacing each CRLF with
    // CRLF-tab folds them as continuation lines, and chopped(3) removes the CRLF-tab after the
    // last line so that == ends the value.
    h += "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=" + domain +
         "; s=s2048;\r\n\th=from:to:subject:date:message-id:mime-version;\r\n\tbh=" + base64Chars(rng, 43) +
         "=;\r\n\tb=" + wrapped(base64Chars(rng, 342), 72).replace("\r\n", "\r\n\t").chopped(3) + "==\r\n";
    h += "Message-ID: <" + QByteArray::number(index) + "." +
         base64Chars(rng, 20).replace('/', 'a').replace('+', 'b') + "@" + domain + ">\r\n";
    h += "Date: " + dateText + "\r\n";
    h += "From: " + from + "\r\n";
    // Extra recipients are added as folded continuation lines, giving one to four addresses in To.
    h += "To: " + to;
    const int extra = between(rng, 0, 3);
    for (int i = 0; i < extra; ++i)
        h += ",\r\n " + address(rng);
    h += "\r\n";
    if (between(rng, 0, 4) == 0)
        h += "Cc: " + address(rng) + "\r\n";
    QByteArray subject = words(rng, between(rng, 3, 12));
    // One subject in six is written as an RFC 2047 base64 encoded word of its UTF-8 bytes.
    if (between(rng, 0, 5) == 0)
        h += "Subject: =?UTF-8?B?" + subject.toBase64() + "?=\r\n";
    else
        h += "Subject: " + subject + "\r\n";
    if (between(rng, 0, 3) == 0)
        h += "In-Reply-To: <" + QByteArray::number(index - 1) + "@" + domain + ">\r\n";
    if (isHtml)
        h += "List-Unsubscribe: <https://" + domain + "/unsub/" + base64Chars(rng, 30).replace('/', 'c') +
             ">\r\n";
    h += "MIME-Version: 1.0\r\n";

    const QByteArray text = paragraphs(rng, 300, 3000);
    QByteArray body;
    // Boundaries include the index, so they differ between messages and repeat for the same index.
    const QByteArray mixed = "mixed-" + QByteArray::number(index);
    const QByteArray alternative = "alt-" + QByteArray::number(index);
    QByteArray content;
    // HTML messages carry a plain part and an HTML part under multipart/alternative. Either way,
    // content starts with its own Content-Type header, which ends up either in the top-level
    // headers or inside a mixed part.
    if (isHtml) {
        content = "Content-Type: multipart/alternative; boundary=\"" + alternative + "\"\r\n\r\n--" +
                  alternative + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + text + "--" +
                  alternative + "\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + htmlBody(rng) + "--" +
                  alternative + "--\r\n";
    } else {
        content = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + text;
    }
    if (hasAttachment) {
        // Attachment bytes are random, 8 to 80 KiB, then base64 encoded and wrapped at 76 columns.
        const int size = between(rng, 8 * 1024, 80 * 1024);
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(between(rng, 0, 255));
        // The blank line that ends the top-level headers belongs to this header, and content
        // becomes the first part of the mixed body.
        h += "Content-Type: multipart/mixed; boundary=\"" + mixed + "\"\r\n\r\n";
        body = "--" + mixed + "\r\n" + content + "--" + mixed +
               "\r\nContent-Type: application/pdf; name=\"dokument-" + QByteArray::number(index) +
               ".pdf\"\r\nContent-Disposition: attachment; filename=\"dokument-" + QByteArray::number(index) +
               ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + wrapped(bytes.toBase64(), 76) + "--" +
               mixed + "--\r\n";
    } else {
        // Without an attachment, content's own headers join the top-level ones. left(split + 2)
        // keeps them through their last CRLF, and mid(split + 2) starts the body with the
        // remaining CRLF, which is the blank line before the text.
        const qsizetype split = content.indexOf("\r\n\r\n");
        h += content.left(split + 2);
        body = content.mid(split + 2);
    }
    return h + body;
}

// Stops at the first failure with m_error set. Files already written stay in place, and totals
// counts only those.
bool MaildirCorpus::write(int first, int count, Totals *totals)
{
    const QString cur = m_maildir + QStringLiteral("/cur");
    if (!QDir().mkpath(cur)) {
        m_error = QStringLiteral("cannot create ") + cur;
        return false;
    }
    // The Maildir folder's owner is read once and applied to every file written.
    struct stat owner {};
    if (::stat(QFile::encodeName(m_maildir).constData(), &owner) != 0) {
        m_error = QStringLiteral("cannot stat ") + m_maildir;
        return false;
    }
    for (int index = first; index < first + count; ++index) {
        bool html = false;
        bool attachment = false;
        const QByteArray data = message(index, &html, &attachment);
        // A separate generator for flags, so they take no draws from message()'s sequence. 3% get
        // F and 85% get S; F is added before S, keeping the flags in ASCII order as Maildir names
        // list them.
        std::mt19937 rng(m_seed + static_cast<quint32>(index));
        // Older mail is read; a few messages are flagged.
        QByteArray flags;
        if (between(rng, 0, 99) < 3)
            flags += 'F';
        if (between(rng, 0, 99) < 85)
            flags += 'S';
        // For index 42 the unique part reads M000042, with the process id after P. S= holds the
        // exact byte count and the flags follow :2,.
        const QString name = QStringLiteral("%1.M%2P%3.vontari-bench,S=%4:2,%5")
                                 .arg(1700000000 + index)
                                 .arg(index, 6, 10, QLatin1Char('0'))
                                 .arg(::getpid())
                                 .arg(data.size())
                                 .arg(QString::fromLatin1(flags));
        const QString path = cur + QLatin1Char('/') + name;
        QFile file(path);
        // A short write counts as a failure, the same as a failed open.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            m_error = QStringLiteral("cannot write ") + path;
            return false;
        }
        file.close();
        if (::chown(QFile::encodeName(path).constData(), owner.st_uid, owner.st_gid) != 0) {
            m_error = QStringLiteral("cannot chown ") + path;
            return false;
        }
        if (totals) {
            ++totals->messages;
            totals->bytes += data.size();
            totals->html += html ? 1 : 0;
            totals->attachments += attachment ? 1 : 0;
        }
    }
    return true;
}
