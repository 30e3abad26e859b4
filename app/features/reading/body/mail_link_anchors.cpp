/*
 * Pairs each link of an HTML body with the text shown on it, using regular expressions rather than
 * a parser. collect keeps every <a> whose href is non-empty after entity decoding and trimming. It
 * takes the link's text from textOf and MailLinkRules::visibleText or, when that is empty, from
 * the first image's alt text. textFor then finds a reported href in that list through sameAddress.
 */
#include "mail_link_anchors.h"

#include "mail/protocol/text/html_text.h"
#include "mail_link_rules.h"

#include <QRegularExpression>
#include <QUrl>

#include <optional>

namespace {

using RE = QRegularExpression;

// The name must follow the start of the text or whitespace, so "data-href" is not read as "href".
// Only one of the three groups (double-quoted, single-quoted, unquoted value) captures: href='x'
// fills group 2 with "x". A missing attribute and an empty value both give empty.
QString attribute(const QString &attributes, const QString &name)
{
    const RE pattern(QStringLiteral("(?:^|\\s)%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))").arg(name),
                     RE::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(attributes);
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    }
    return {};
}

// The text of an anchor's content as a browser's textContent has it: inline tags join their text, block
// boundaries and line breaks separate words, style blocks say nothing.
QString textOf(const QString &content)
{
    // Styles go first so their rules never count. Block tags turn into spaces before the other
    // tags vanish, so "<p>a</p><p>b</p>" keeps a and b apart. Entities are decoded last so
    // "&lt;b&gt;" stays text.
    static const RE styles(QStringLiteral("<style\\b.*?</style\\s*>"),
                           RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    static const RE breaks(
        QStringLiteral(
            "</?(?:br|p|div|li|tr|td|th|h[1-6]|table|blockquote|hr|pre)\\b(?:[^>\"']|\"[^\"]*\"|'[^']*')*>"),
        RE::CaseInsensitiveOption);
    static const RE tags(QStringLiteral("<(?:[^>\"']|\"[^\"]*\"|'[^']*')*>"));
    QString text = content;
    text.remove(styles);
    text.replace(breaks, QStringLiteral(" "));
    text.remove(tags);
    return HtmlText::decodeEntities(text);
}

bool sameAddress(const QString &a, const QString &b)
{
    return a == b || QUrl(a, QUrl::TolerantMode) == QUrl(b, QUrl::TolerantMode);
}

} // namespace

QList<MailLinkAnchor> MailLinkAnchors::collect(const QString &html)
{
    // Attribute values may hold ">"; the content ends at the first closing tag (anchors do not nest).
    static const RE anchor(QStringLiteral("<a\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>(.*?)</a\\s*>"),
                           RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    static const RE image(QStringLiteral("<img\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"),
                          RE::CaseInsensitiveOption);
    QList<MailLinkAnchor> anchors;
    auto it = anchor.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString attributes = match.captured(1);
        // This is a cheap filter only: "data-href" passes it, but attribute() then gives empty and
        // the emptiness check skips the anchor.
        if (!attributes.contains(QLatin1String("href"), Qt::CaseInsensitive))
            continue;
        MailLinkAnchor link;
        link.href = HtmlText::decodeEntities(attribute(attributes, QStringLiteral("href"))).trimmed();
        if (link.href.isEmpty())
            continue;
        const QString content = match.captured(2);
        link.text = MailLinkRules::visibleText(textOf(content));
        if (link.text.isEmpty()) {
            const QRegularExpressionMatch picture = image.match(content);
            if (picture.hasMatch()) {
                link.text = MailLinkRules::visibleText(
                    HtmlText::decodeEntities(attribute(picture.captured(1), QStringLiteral("alt"))));
            }
        }
        anchors << link;
    }
    return anchors;
}

QString MailLinkAnchors::textFor(const QList<MailLinkAnchor> &anchors, const QString &href)
{
    const QUrl url(href, QUrl::TolerantMode);
    std::optional<QString> first;
    for (const MailLinkAnchor &anchor : anchors) {
        if (!sameAddress(anchor.href, href))
            continue;
        if (MailLinkRules::namesOtherHost(anchor.text, url))
            return anchor.text;
        if (!first)
            first = anchor.text;
    }
    return first.value_or(QString());
}
