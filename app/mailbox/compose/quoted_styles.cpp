/*
 * Rewrites the style sheets of a quoted message so that each rule applies only under a container
 * selector. scope finds each <style> element, scopeCss walks its rules through scopeRules, and
 * each rule's selector list goes through scopeSelectors and scopeSelector. The scanners
 * skipString, findTopLevel and blockEnd share one convention: they jump over quoted strings and
 * backslash escapes, so braces and separators inside them are never taken as structure. Rules that
 * cannot be confined are dropped rather than passed through.
 */
#include "mailbox/compose/quoted_styles.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Limits how deeply @media and @supports may nest; deeper group rules are dropped, which also
// bounds the recursion of scopeRules.
constexpr int maxGroupDepth = 4;

// The index just past the string that starts at i (its quote character), or the end of the text.
qsizetype skipString(QStringView css, qsizetype i)
{
    const QChar quote = css.at(i);
    for (++i; i < css.size(); ++i) {
        // A backslash skips the next character, so an escaped quote does not end the string; an
        // unclosed string runs to the end of the text.
        if (css.at(i) == u'\\')
            ++i;
        else if (css.at(i) == quote)
            return i + 1;
    }
    return css.size();
}

// The first of the given characters at nesting level zero (outside strings, parentheses and brackets) from
// i on, or -1.
qsizetype findTopLevel(QStringView css, qsizetype i, QStringView stops)
{
    int depth = 0;
    while (i < css.size()) {
        const QChar c = css.at(i);
        if (c == u'"' || c == u'\'') {
            i = skipString(css, i);
            continue;
        }
        // An escape outside a string hides the next character, so an escaped ";" or "{" is never a
        // stop; i may step past the end, and the loop condition then ends the scan.
        if (c == u'\\') {
            i += 2;
            continue;
        }
        // A closing bracket at depth zero is ignored rather than driving depth negative. Example:
        // in "a[title=x],b" the comma at index 10 is returned, while stops inside the brackets are
        // skipped.
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if (depth == 0 && stops.contains(c))
            return i;
        ++i;
    }
    return -1;
}

// The index of the "}" that closes the block opened at open, or -1.
qsizetype blockEnd(QStringView css, qsizetype open)
{
    // Counting starts at the opening brace itself, so depth becomes 1 there and the matching "}"
    // brings it back to 0; braces inside strings do not count.
    int depth = 0;
    qsizetype i = open;
    while (i < css.size()) {
        const QChar c = css.at(i);
        if (c == u'"' || c == u'\'') {
            i = skipString(css, i);
            continue;
        }
        if (c == u'\\') {
            i += 2;
            continue;
        }
        if (c == u'{') {
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            return i;
        }
        ++i;
    }
    return -1;
}

QStringList splitTopLevel(QStringView text, QChar separator)
{
    QStringList parts;
    qsizetype start = 0;
    // Splitting "a, b(c,d)" at ',' yields "a" and " b(c,d)", because the inner comma is at depth
    // one. The text after the last separator is always appended, even when empty, so a trailing
    // comma gives an empty part that scopeSelector drops.
    const QString stops(separator);
    for (;;) {
        const qsizetype at = findTopLevel(text, start, stops);
        if (at < 0) {
            parts.append(text.mid(start).toString());
            return parts;
        }
        parts.append(text.mid(start, at - start).toString());
        start = at + 1;
    }
}

bool isCombinator(QChar c)
{
    return c == u'>' || c == u'+' || c == u'~';
}

// One selector under the container; "" when it cannot be kept.
QString scopeSelector(const QString &selector, const QString &container)
{
    // Matches html, body or :root at pos only as a whole name: "bodyx" or "body-a" is followed by
    // a word character or hyphen and is not taken as the document element.
    static const QRegularExpression documentElement(QStringLiteral("\\G(?:html|body|:root)(?![\\w\\\\-])"),
                                                    QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separator(QStringLiteral("\\G\\s*([>+~]?)\\s*"));
    const QString s = selector.trimmed();
    // A selector that starts with a combinator, such as "> p", has no left side to hang under the
    // container, so it is dropped.
    if (s.isEmpty() || isCombinator(s.at(0)))
        return {};

    qsizetype pos = 0;
    bool document = false;
    QString lastSeparator;
    // Consumes the leading document elements and the separators between them. For "html > body p"
    // it eats "html", " > ", "body" and " ", leaving pos at "p" with lastSeparator "", the capture
    // of the final space.
    for (;;) {
        const QRegularExpressionMatch element = documentElement.match(s, pos);
        if (!element.hasMatch())
            break;
        document = true;
        pos = element.capturedEnd();
        if (pos < s.size() && !s.at(pos).isSpace() && !isCombinator(s.at(pos))) {
            // "body.dark p", "html:lang(x)": a condition on the document element, which the quote
            // does not have.
            return {};
        }
        const QRegularExpressionMatch sep = separator.match(s, pos);
        lastSeparator = sep.captured(1);
        pos = sep.capturedEnd();
    }
    // With no document element this is plain descendant scoping: "p.x" becomes "<container> p.x".
    if (!document)
        return container + u' ' + s;
    // After "body > p", rest is "p" and lastSeparator is ">", giving "<container> > p"; a "+" or
    // "~" after the document element falls back to a plain space.
    const QString rest = s.mid(pos);
    // A bare "body" or ":root" styles the container itself.
    if (rest.isEmpty())
        return container;
    // A sibling of the document element does not exist; of the container it must never be reached.
    return container + (lastSeparator == u">" ? QStringLiteral(" > ") : QStringLiteral(" ")) + rest;
}

QString scopeRules(QStringView css, const QString &container, int depth)
{
    QString out;
    qsizetype i = 0;
    while (i < css.size()) {
        // Skips whitespace and leftovers such as a stray "}" or ";" between rules, so broken text
        // cannot stall the loop.
        while (i < css.size() && (css.at(i).isSpace() || css.at(i) == u'}' || css.at(i) == u';'))
            ++i;
        if (i >= css.size())
            break;
        // Whichever comes first at top level decides: a ";" before any "{" means a statement that
        // has no block.
        const qsizetype stop = findTopLevel(css, i, u"{;");
        if (stop < 0)
            break; // an unfinished rule at the end
        if (css.at(stop) == u';') {
            i = stop + 1; // a statement at-rule (@import, @charset, @namespace) or stray text
            continue;
        }
        // blockEnd counts nested braces, so all the inner rules of an @media block stay inside one
        // block.
        const qsizetype end = blockEnd(css, stop);
        if (end < 0)
            break;
        const QStringView prelude = css.mid(i, stop - i).trimmed();
        const QStringView block = css.mid(stop + 1, end - stop - 1);
        i = end + 1;

        if (prelude.startsWith(u'@')) {
            static const QRegularExpression groupRule(QStringLiteral("^@(media|supports)(?![\\w-])"),
                                                      QRegularExpression::CaseInsensitiveOption);
            // Only @media and @supports are kept, with their prelude unchanged. Every other block
            // at-rule, such as @font-face or @keyframes, is skipped, as is a group nested too
            // deeply.
            if (depth >= maxGroupDepth || !groupRule.match(prelude).hasMatch())
                continue;
            const QString inner = scopeRules(block, container, depth + 1);
            // A group whose inner rules were all dropped is left out entirely rather than kept
            // empty.
            if (!inner.isEmpty())
                out += prelude.toString() + u'{' + inner + u'}';
            continue;
        }
        if (findTopLevel(block, 0, u"{") >= 0)
            continue; // a nested rule: it could name what lies outside
        // The declarations are copied as they are and only the selector list changes; an empty
        // selector result drops the whole rule.
        const QString selectors = QuotedStyles::scopeSelectors(prelude.toString(), container);
        if (!selectors.isEmpty())
            out += selectors + u'{' + block.toString() + u'}';
    }
    return out;
}

} // namespace

QString QuotedStyles::scopeSelectors(const QString &selectors, const QString &container)
{
    QStringList scoped;
    for (const QString &selector : splitTopLevel(selectors, u',')) {
        const QString one = scopeSelector(selector, container);
        if (!one.isEmpty())
            scoped.append(one);
    }
    return scoped.join(QStringLiteral(", "));
}

QString QuotedStyles::scopeCss(const QString &css, const QString &container)
{
    return scopeRules(css, container, 0);
}

QString QuotedStyles::scope(const QString &html, const QString &container)
{
    // The pattern is non-greedy, so each element ends at its own first "</style>". Its attributes
    // (group 1) are kept on the rewritten element.
    static const QRegularExpression styleElement(QStringLiteral("<style\\b([^>]*)>([\\s\\S]*?)</style\\s*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = styleElement.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Text between style elements is copied unchanged.
        out.append(QStringView(html).mid(last, match.capturedStart() - last));
        const QString css = scopeCss(match.captured(2), container);
        if (!css.isEmpty())
            out += QStringLiteral("<style") + match.captured(1) + u'>' + css + QStringLiteral("</style>");
        last = match.capturedEnd();
    }
    // Appends the tail after the last element, or the whole input when there is no style element.
    out.append(QStringView(html).mid(last));
    return out;
}
