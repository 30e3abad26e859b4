/*
 * Turns HTML into single-line plain text and decodes character references. toPlain removes, in
 * order, whole style/script/head/title/xml elements with their content, comments, and remaining
 * tags, each replaced by a space so the words either side stay apart; it then decodes references,
 * collapses white space and trims. decodeEntities walks the matches of the reference pattern,
 * copying the text between them, replacing numeric references by their code point and known names
 * from a fixed table, and leaving unknown or out-of-range references as written. The patterns and
 * the table are function-local statics built on first use.
 */
#include "mail/protocol/text/html_text.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QRegularExpression &blockTags()
{
    // The lazy [\s\S]*? with the back-reference \1 ends each match at the first closing tag of the
    // same name, so two style blocks are removed separately and the text between them is kept.
    static const QRegularExpression re(
        QStringLiteral("<(style|script|head|title|xml)\\b[^>]*>[\\s\\S]*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &comments()
{
    static const QRegularExpression re(QStringLiteral("<!--[\\s\\S]*?-->"));
    return re;
}

const QRegularExpression &tags()
{
    // Applied only after comments and whole elements are gone, so a '>' inside a script or comment
    // cannot end a tag early.
    static const QRegularExpression re(QStringLiteral("<[^>]+>"));
    return re;
}

// Unicode whitespace, as the text's own notion of "space" (no-break space included).
const QRegularExpression &whitespaceRuns()
{
    static const QRegularExpression re(QStringLiteral("\\s+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &entity()
{
    // Only references ending in ';' match; names need 2 to 32 letters or digits starting with a
    // letter, so "&a;" and a bare "&" stay as written.
    static const QRegularExpression re(
        QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z][a-zA-Z0-9]{1,31});"));
    return re;
}

// Zero-width, bidi-control and filler characters that render as nothing.
const QRegularExpression &invisible()
{
    static const QRegularExpression re(
        QStringLiteral("[\\x{00AD}\\x{034F}\\x{061C}\\x{115F}\\x{1160}\\x{17B4}\\x{17B5}\\x{180E}"
                       "\\x{200B}-\\x{200F}\\x{202A}-\\x{202E}\\x{2060}-\\x{2064}\\x{206A}-\\x{206F}"
                       "\\x{3164}\\x{FEFF}\\x{FFA0}]"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QHash<QString, QString> &entityTable()
{
    // Lookups are case-sensitive, so "Ccedil" and "ccedil" are separate entries and "AMP" is
    // unknown; names that map to an empty QString are still known and simply vanish.
    static const QHash<QString, QString> table = {
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("zwnj"), QString()},
        {QStringLiteral("zwj"), QString()},
        {QStringLiteral("shy"), QString()},
        {QStringLiteral("lrm"), QString()},
        {QStringLiteral("rlm"), QString()},
        {QStringLiteral("ndash"), QStringLiteral("\u2013")},
        {QStringLiteral("mdash"), QStringLiteral("\u2014")},
        {QStringLiteral("hellip"), QStringLiteral("\u2026")},
        {QStringLiteral("bull"), QStringLiteral("\u2022")},
        {QStringLiteral("middot"), QStringLiteral("\u00B7")},
        {QStringLiteral("lsquo"), QStringLiteral("\u2018")},
        {QStringLiteral("rsquo"), QStringLiteral("\u2019")},
        {QStringLiteral("sbquo"), QStringLiteral("\u201A")},
        {QStringLiteral("ldquo"), QStringLiteral("\u201C")},
        {QStringLiteral("rdquo"), QStringLiteral("\u201D")},
        {QStringLiteral("bdquo"), QStringLiteral("\u201E")},
        {QStringLiteral("laquo"), QStringLiteral("\u00AB")},
        {QStringLiteral("raquo"), QStringLiteral("\u00BB")},
        {QStringLiteral("copy"), QStringLiteral("\u00A9")},
        {QStringLiteral("reg"), QStringLiteral("\u00AE")},
        {QStringLiteral("trade"), QStringLiteral("\u2122")},
        {QStringLiteral("euro"), QStringLiteral("\u20AC")},
        {QStringLiteral("pound"), QStringLiteral("\u00A3")},
        {QStringLiteral("yen"), QStringLiteral("\u00A5")},
        {QStringLiteral("cent"), QStringLiteral("\u00A2")},
        {QStringLiteral("deg"), QStringLiteral("\u00B0")},
        {QStringLiteral("times"), QStringLiteral("\u00D7")},
        {QStringLiteral("ccedil"), QStringLiteral("\u00E7")},
        {QStringLiteral("Ccedil"), QStringLiteral("\u00C7")},
        {QStringLiteral("euml"), QStringLiteral("\u00EB")},
        {QStringLiteral("Euml"), QStringLiteral("\u00CB")},
        {QStringLiteral("eacute"), QStringLiteral("\u00E9")},
        {QStringLiteral("egrave"), QStringLiteral("\u00E8")},
        {QStringLiteral("agrave"), QStringLiteral("\u00E0")},
        {QStringLiteral("aacute"), QStringLiteral("\u00E1")},
        {QStringLiteral("uuml"), QStringLiteral("\u00FC")},
        {QStringLiteral("ouml"), QStringLiteral("\u00F6")},
        {QStringLiteral("auml"), QStringLiteral("\u00E4")},
        {QStringLiteral("thinsp"), QStringLiteral(" ")},
        {QStringLiteral("ensp"), QStringLiteral(" ")},
        {QStringLiteral("emsp"), QStringLiteral(" ")},
    };
    return table;
}

// The code point of a numeric reference body ("#x1F600" or "#65"), or -1 when it is out of range.
qint64 numericReference(QStringView body)
{
    // Only a lowercase "x" marks hex, as in the pattern of entity().
    const bool hex = body.startsWith(u"#x");
    const QStringView digits = body.mid(hex ? 2 : 1);
    qint64 value = 0;
    for (const QChar c : digits) {
        // The pattern admits only digits of the base, so each digit here is a valid value.
        const int digit = hex ? QStringView(&c, 1).toInt(nullptr, 16) : c.digitValue();
        value = value * (hex ? 16 : 10) + digit;
        // Checked inside the loop so a long digit string stops before qint64 could overflow:
        // "#1114112" reaches 1114112, above 0x10FFFF, and returns -1.
        if (value > 0x10FFFF)
            return -1;
    }
    // Surrogate code points cannot stand alone, so they are refused like out-of-range values.
    if (value >= 0xD800 && value <= 0xDFFF)
        return -1;
    return value;
}

} // namespace

QString HtmlText::_namedEntity(const QString &name, bool *known)
{
    const auto &table = entityTable();
    const auto it = table.constFind(name);
    *known = it != table.constEnd();
    return *known ? it.value() : QString();
}

QString HtmlText::decodeEntities(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = entity().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous match and this one unchanged.
        out += QStringView(text).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString body = match.captured(1);
        if (body.startsWith(QLatin1Char('#'))) {
            const qint64 codePoint = numericReference(body);
            if (codePoint < 0) {
                // A refused reference is kept literally, e.g. "&#xD800;" appears as written in the
                // output.
                out += match.capturedView();
            } else {
                const char32_t cp = static_cast<char32_t>(codePoint);
                // fromUcs4 writes a code point above 0xFFFF as a surrogate pair, e.g. "#x1F600"
                // gives two UTF-16 units.
                out += QString::fromUcs4(&cp, 1);
            }
            continue;
        }
        bool known = false;
        const QString replacement = _namedEntity(body, &known);
        out += known ? replacement : match.captured(0);
    }
    out += QStringView(text).mid(last);
    // Runs after decoding, so references such as "&#x200B;" that decode to invisible characters
    // are removed as well.
    out.remove(invisible());
    return out;
}

QString HtmlText::toPlain(const QString &html)
{
    // Empty input returns a null QString.
    if (html.isEmpty())
        return QString();
    QString text = html;
    text.replace(blockTags(), QStringLiteral(" "));
    text.replace(comments(), QStringLiteral(" "));
    text.replace(tags(), QStringLiteral(" "));
    text = decodeEntities(text);
    // Collapsing after decoding joins spaces left by tag removal with spaces that come from
    // references, e.g. "a <b> &nbsp; c" ends as "a c".
    text.replace(whitespaceRuns(), QStringLiteral(" "));
    return text.trimmed();
}
