/*
 * Holds the text rules behind the link question. showable and elided make an address displayable,
 * and destinationText assembles the shown address from them. visibleText normalises anchor text.
 * namedHost, destinationHost and site reduce the text's claim and the real target to lower-case
 * ACE registrable domains, which namesOtherHost compares, with fixed fallbacks when libpsl's
 * built-in list is absent.
 */
#include "mail_link_rules.h"

#include "mail_link_opener.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <libpsl.h>

namespace {

using RE = QRegularExpression;

// Characters that hide, reorder or break what the user reads: controls, format characters (zero-width
// spaces, direction overrides), unassigned and private code points, lone surrogates, line separators.
bool isInvisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Calls f(code point, its text) for each code point of text; a lone surrogate comes as itself.
template <typename F> void forEachCodePoint(QStringView text, F f)
{
    // The callback answers whether to go on; false stops the walk, which visibleText uses to stop
    // past its limit.
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (!f(QChar::surrogateToUcs4(c, text.at(i + 1)), text.mid(i, 2)))
                return;
            i += 2;
        } else {
            if (!f(char32_t(c.unicode()), text.mid(i, 1)))
                return;
            ++i;
        }
    }
}

// Every invisible character percent-encoded, the rest as it is.
QString showable(QStringView text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](char32_t c, QStringView piece) {
        // Spaces other than U+0020, such as tab or no-break space, are encoded too. A code point
        // is written as the percent form of its UTF-8 bytes, e.g. U+200B as %E2%80%8B.
        if (isInvisible(c) || (QChar::isSpace(c) && c != U' '))
            out += QString::fromLatin1(piece.toUtf8().toPercentEncoding());
        else
            out += piece;
        return true;
    });
    return out;
}

// At most max characters: the front frontThirds/3 of them, an ellipsis, then the end. Surrogate pairs
// stay whole.
QString elided(const QString &text, qsizetype max, int frontThirds)
{
    if (text.size() <= max)
        return text;
    if (max < 1)
        return {};
    // One character is left for the ellipsis. For 10 characters, max 7 and frontThirds 2: keep is
    // 6, front is 4, and the back starts at 8, giving 4 + … + 2. Moving either cut off a surrogate
    // pair keeps the result within max.
    const qsizetype keep = max - 1;
    qsizetype front = keep * frontThirds / 3;
    if (front > 0 && text.at(front - 1).isHighSurrogate())
        --front;
    qsizetype backStart = text.size() - (keep - front);
    if (backStart < text.size() && text.at(backStart).isLowSurrogate())
        ++backStart;
    return text.left(front) + QChar(0x2026) + text.mid(backStart);
}

// A top-level domain of the Public Suffix List, or a name reserved for documentation, tests and local
// networks.
bool isKnownTopLevel(const QString &aceLabel)
{
    static const QStringList reserved = {QStringLiteral("example"), QStringLiteral("test"),
                                         QStringLiteral("invalid"), QStringLiteral("localhost"),
                                         QStringLiteral("local"),   QStringLiteral("onion"),
                                         QStringLiteral("internal")};
    if (reserved.contains(aceLabel))
        return true;
    // PSL_TYPE_NO_STAR_RULE keeps libpsl's implicit "*" rule from making every unlisted label a
    // suffix.
    const psl_ctx_t *psl = psl_builtin();
    if (!psl)
        return true; // no list at hand: any alphabetic top-level label counts
    return psl_is_public_suffix2(psl, aceLabel.toUtf8().constData(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) !=
           0;
}

// The host in ACE form and lower case when it can be a host on the Internet: an IPv4 or IPv6 address, or
// dotted labels ending in an alphabetic (or ACE) top-level label; empty otherwise.
QString plausibleHost(const QString &host, bool needsKnownTopLevel)
{
    if (host.isEmpty())
        return {};
    static const RE ipv4(QStringLiteral("^\\d{1,3}(?:\\.\\d{1,3}){3}$"));
    if (ipv4.match(host).hasMatch() || host.contains(QLatin1Char(':'))) {
        const QHostAddress address(host);
        return address.isNull() ? QString() : address.toString();
    }
    // toAce turns Unicode labels into xn-- labels, and a name it refuses comes back empty and
    // fails the dot test. Single-label names never count.
    QString ace = QString::fromLatin1(QUrl::toAce(host)).toLower();
    if (ace.endsWith(QLatin1Char('.')))
        ace.chop(1);
    if (!ace.contains(QLatin1Char('.')))
        return {};
    // Each label has 1 to 63 letters, digits or hyphens, with no hyphen at either end. The last
    // must be 2 to 63 letters or an xn-- label, so "1.5" names nothing.
    static const RE label(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$"));
    const QStringList labels = ace.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return {};
    }
    static const RE topLevel(QStringLiteral("^(?:[a-z]{2,63}|xn--[a-z0-9-]{1,59})$"));
    if (!topLevel.match(labels.last()).hasMatch())
        return {};
    if (needsKnownTopLevel && !isKnownTopLevel(labels.last()))
        return {};
    return ace;
}

// text up to its first "/", "?" or "#".
QString beforePath(const QString &text)
{
    static const RE pathStart(QStringLiteral("[/?#]"));
    const qsizetype end = text.indexOf(pathStart);
    return end < 0 ? text : text.left(end);
}

} // namespace

bool MailLinkRules::asksFirst(const QUrl &url, bool confirmExternalLinks)
{
    return confirmExternalLinks && MailLinkOpener::isOpenable(url);
}

QString MailLinkRules::destinationText(const QUrl &url, qsizetype maxLength)
{
    // The head is the scheme and "//authority", with Unicode hosts in ACE form; the rest is path,
    // query and fragment.
    const QUrl clean = url.adjusted(QUrl::RemovePassword);
    QString head;
    if (!clean.scheme().isEmpty())
        head = clean.scheme() + QLatin1Char(':');
    const QString authority = clean.authority(QUrl::EncodeUnicode);
    if (!authority.isEmpty())
        head += QStringLiteral("//") + authority;
    head = showable(head);
    const QString rest = showable(clean.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    if (head.size() + rest.size() <= maxLength)
        return head + rest;
    // The host names the site: its end stays in view.
    if (head.size() > maxLength / 2)
        head = elided(head, maxLength / 2, 1);
    // With maxLength 300, a 20-character head and a 400-character rest, the rest gets 280: its
    // first 186 characters, the ellipsis, and its last 93.
    return head + elided(rest, maxLength - head.size(), 2);
}

QString MailLinkRules::visibleText(const QString &text)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), kMaxVisibleText + 1));
    // Whitespace runs become one space and leading space is dropped. The walk stops once out
    // passes the limit, so long text is not copied whole.
    forEachCodePoint(text, [&out](char32_t c, QStringView piece) {
        if (QChar::isSpace(c)) {
            if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
                out += QLatin1Char(' ');
        } else if (!isInvisible(c)) {
            out += piece;
        }
        return out.size() <= kMaxVisibleText;
    });
    if (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    // The cut steps back from a high surrogate, so the result may be one character short of
    // kMaxVisibleText.
    if (out.size() > kMaxVisibleText) {
        qsizetype cut = kMaxVisibleText;
        if (out.at(cut - 1).isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    return out;
}

QString MailLinkRules::namedHost(const QString &visible)
{
    QString text = visibleText(visible);
    static const QString wrappers = QStringLiteral("<>()[]{}\"'\u201C\u201D\u2018\u2019\u00AB\u00BB");
    static const QString trailing = QStringLiteral(".,;:!?");
    while (!text.isEmpty() && wrappers.contains(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && (wrappers.contains(text.back()) || trailing.contains(text.back())))
        text.chop(1);
    if (text.isEmpty() || text.contains(QLatin1Char(' ')))
        return {};

    static const RE schemed(QStringLiteral("^[a-z][a-z0-9+.-]*://"), RE::CaseInsensitiveOption);
    // A text with a scheme names its URL's host even under an unknown top-level label.
    if (schemed.match(text).hasMatch())
        return plausibleHost(QUrl(text, QUrl::TolerantMode).host(), false);

    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        text.remove(0, 7);
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    // An e-mail address names the domain after its last "@". An empty local part, or one holding
    // "/" or ":", names nothing.
    if (at >= 0) {
        const QString local = text.left(at);
        if (local.isEmpty() || local.contains(QLatin1Char('/')) || local.contains(QLatin1Char(':')))
            return {};
        return plausibleHost(beforePath(text.mid(at + 1)), true);
    }

    QString host = beforePath(text);
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        static const RE port(QStringLiteral("^\\d{1,5}$"));
        if (!port.match(host.mid(colon + 1)).hasMatch())
            return {};
        host.truncate(colon);
    }
    const bool www = host.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
    return plausibleHost(host, !www);
}

QString MailLinkRules::destinationHost(const QUrl &url)
{
    QString host;
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
        // Only the first address of a mailto link counts. Its domain is taken after the last "@"
        // and turned into ACE; no "@" means no host.
        const QString address = url.path(QUrl::FullyDecoded).section(QLatin1Char(','), 0, 0).trimmed();
        const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
        if (at < 0)
            return {};
        host = QString::fromLatin1(QUrl::toAce(address.mid(at + 1)));
    } else {
        host = url.host(QUrl::EncodeUnicode);
    }
    // Lower case and no trailing dot, so "Bank.Example." equals "bank.example".
    host = host.toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host;
}

QString MailLinkRules::site(const QString &aceHost)
{
    if (aceHost.isEmpty())
        return {};
    if (const QHostAddress address(aceHost); !address.isNull())
        return address.toString();
    const QByteArray utf8 = aceHost.toUtf8();
    if (const psl_ctx_t *psl = psl_builtin()) {
        // libpsl answers null when the host is itself a public suffix, and the host is then its
        // own site. Without the list the last two labels are kept, so "x.a.co.uk" gives "co.uk".
        const char *registrable = psl_registrable_domain(psl, utf8.constData());
        return registrable ? QString::fromUtf8(registrable) : aceHost;
    }
    return aceHost.section(QLatin1Char('.'), -2);
}

bool MailLinkRules::namesOtherHost(const QString &visibleText, const QUrl &url)
{
    const QString named = namedHost(visibleText);
    if (named.isEmpty())
        return false;
    const QString destination = destinationHost(url);
    // A named host on a link with no host of its own (tel, or a mailto without "@") always counts
    // as another site.
    return destination.isEmpty() || site(named) != site(destination);
}
