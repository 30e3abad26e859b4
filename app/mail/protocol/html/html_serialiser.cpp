/*
 * Walks a gumbo parse tree and writes the allowed part of it back as HTML into one buffer, m_out,
 * which serialise clears and returns. serialise picks the head and body under the root and writes
 * the head's style elements. It then recurses through node, element and children, passing a depth
 * so that subtrees past HtmlLimits::maxSerialisedDepth are flattened to text by textOnly. Element
 * and attribute decisions come from HtmlAllowlist, URL values go through UrlPolicy and style text
 * through CssFilter. escape and unescape form a pair: later steps use unescape to read text that
 * escape wrote.
 */
#include "mail/protocol/html/html_serialiser.h"

#include "mail/protocol/html/css_filter.h"
#include "mail/protocol/html/html_allowlist.h"
#include "mail/protocol/html/html_limits.h"
#include "mail/protocol/html/url_policy.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace {

// Known tags use gumbo's normalised name. For unknown tags the name is cut from the source text,
// where gumbo_tag_from_original_text strips the brackets and attributes, and is then lowercased.
// Example: "<X-Card a=1>" gives "x-card" for the allowlist.
QString tagNameOf(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(element.tag));
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, static_cast<qsizetype>(piece.length)).toLower();
}

// Elements written without an end tag. Only void elements that HtmlAllowlist keeps are listed; the
// others are dropped before any start tag is written.
bool isVoid(const QString &name)
{
    static const QStringList names = {"area", "br", "col", "hr", "img", "source", "wbr"};
    return names.contains(name);
}

// An identifier of a document type declaration, written only when it cannot end its quotes or the tag.
bool isSafeIdentifier(const QString &text)
{
    // A quote, angle bracket or control character anywhere rejects the identifier.
    for (QChar c : text) {
        if (c == u'"' || c == u'\'' || c == u'>' || c == u'<' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool isSafeDoctypeName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        // Names are limited to ASCII letters and digits plus "-", "." and ":". An empty name
        // fails, so a bare declaration is replaced by the standard one.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'.' && c != u':')
            return false;
    }
    return true;
}

} // namespace

QString HtmlSerialiser::doctype(const GumboDocument &document)
{
    if (!document.has_doctype)
        return {};
    // Null names and identifiers from gumbo are read as empty strings.
    const QString name = QString::fromUtf8(document.name ? document.name : "");
    const QString publicId = QString::fromUtf8(document.public_identifier ? document.public_identifier : "");
    const QString systemId = QString::fromUtf8(document.system_identifier ? document.system_identifier : "");
    if (!isSafeDoctypeName(name) || !isSafeIdentifier(publicId) || !isSafeIdentifier(systemId))
        return QStringLiteral("<!DOCTYPE html>");
    QString out = QStringLiteral("<!DOCTYPE ") + name;
    // A system identifier follows a public one without a keyword, but on its own it needs SYSTEM.
    // Example: only a system id "about:legacy-compat" gives <!DOCTYPE html SYSTEM
    // "about:legacy-compat">.
    if (!publicId.isEmpty()) {
        out.append(QStringLiteral(" PUBLIC \"") + publicId + u'"');
        if (!systemId.isEmpty())
            out.append(QStringLiteral(" \"") + systemId + u'"');
    } else if (!systemId.isEmpty()) {
        out.append(QStringLiteral(" SYSTEM \"") + systemId + u'"');
    }
    return out + u'>';
}

QString HtmlSerialiser::escape(const QString &text)
{
    QString out;
    // Reserves one eighth extra for the longer references.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Quotes, apostrophes and "=" are escaped as well, so no run of output text or value can
        // form a quoted attribute or a name=value pair for pattern-based steps. NUL is dropped.
        switch (c.unicode()) {
        case '&':
            out.append(QStringLiteral("&amp;"));
            break;
        case '<':
            out.append(QStringLiteral("&lt;"));
            break;
        case '>':
            out.append(QStringLiteral("&gt;"));
            break;
        case '"':
            out.append(QStringLiteral("&quot;"));
            break;
        case '\'':
            out.append(QStringLiteral("&#39;"));
            break;
        case '=':
            out.append(QStringLiteral("&#61;"));
            break;
        case 0xA0:
            out.append(QStringLiteral("&nbsp;"));
            break;
        case 0:
            break;
        // Only a parenthesis directly after "url" (in any case) becomes a reference, so later
        // pattern steps never read such text as a CSS url; other parentheses stay literal.
        // Example: "see url(a)" gives "see url&#40;a)".
        case '(':
            if (i >= 3 && QStringView(text).mid(i - 3, 3).compare(u"url", Qt::CaseInsensitive) == 0)
                out.append(QStringLiteral("&#40;"));
            else
                out.append(c);
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QString HtmlSerialiser::unescape(const QString &text)
{
    // Text without "&" cannot hold any of escape()'s references and is returned as is.
    if (!text.contains(u'&'))
        return text;
    // Exactly the references escape() writes. Any other reference, such as "&#60;", is copied
    // through unchanged.
    static const std::pair<QStringView, QChar> references[] = {
        {u"&amp;", u'&'}, {u"&#61;", u'='}, {u"&#39;", u'\''}, {u"&quot;", u'"'},
        {u"&lt;", u'<'},  {u"&gt;", u'>'},  {u"&#40;", u'('},  {u"&nbsp;", QChar(0xA0)}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool decoded = false;
        if (text.at(i) == u'&') {
            for (const auto &[reference, character] : references) {
                // At each "&" the first matching reference is decoded and the scan jumps past it.
                // Decoded characters are never scanned again, so "&amp;lt;" gives "&lt;", not "<".
                if (QStringView(text).mid(i).startsWith(reference)) {
                    out.append(character);
                    i += reference.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            out.append(text.at(i++));
    }
    return out;
}

QString HtmlSerialiser::serialise(const GumboOutput &parsed, bool asDocument)
{
    m_out.clear();
    const GumboNode *root = parsed.root;
    const GumboNode *head = nullptr;
    const GumboNode *body = nullptr;
    // Only element children of the root are looked at, and the first head and the first body found
    // are kept.
    if (root && root->type == GUMBO_NODE_ELEMENT) {
        const GumboVector &kids = root->v.element.children;
        for (unsigned i = 0; i < kids.length; ++i) {
            const auto *kid = static_cast<const GumboNode *>(kids.data[i]);
            if (kid->type != GUMBO_NODE_ELEMENT)
                continue;
            if (kid->v.element.tag == GUMBO_TAG_HEAD && !head)
                head = kid;
            else if (kid->v.element.tag == GUMBO_TAG_BODY && !body)
                body = kid;
        }
    }
    // In document mode the output is rebuilt as doctype, html start tag with its allowed
    // attributes, and a head that holds only style elements.
    if (asDocument) {
        if (parsed.document && parsed.document->type == GUMBO_NODE_DOCUMENT)
            m_out.append(doctype(parsed.document->v.document));
        const QString htmlAttributes = root && root->type == GUMBO_NODE_ELEMENT
                                           ? attributes(root->v.element, QStringLiteral("html"))
                                           : QString();
        m_out.append(QStringLiteral("<html") + htmlAttributes + QStringLiteral("><head>"));
    }
    // Style elements are the only head content written, in both modes; titles, meta and link
    // elements of the head are left out.
    if (head) {
        const GumboVector &kids = head->v.element.children;
        for (unsigned i = 0; i < kids.length; ++i) {
            const auto *kid = static_cast<const GumboNode *>(kids.data[i]);
            if (kid->type == GUMBO_NODE_ELEMENT && kid->v.element.tag == GUMBO_TAG_STYLE)
                styleElement(kid);
        }
    }
    if (asDocument) {
        m_out.append(QStringLiteral("</head>"));
        // The body goes through element(), so its own start tag, allowed attributes and end tag
        // are written.
        if (body)
            element(body, 1);
        m_out.append(QStringLiteral("</html>"));
    } else if (body) {
        // A fragment goes into the reader's own body. A second body start tag is merged into that body by
        // the HTML parser, so the mail's body attributes (colours, margins, background) still apply.
        const QString bodyAttributes = attributes(body->v.element, QStringLiteral("body"));
        // When no body attribute survives, no body tag is written and the content stands alone.
        if (!bodyAttributes.isEmpty())
            m_out.append(QStringLiteral("<body") + bodyAttributes + u'>');
        children(body, 1);
    }
    return m_out;
}

void HtmlSerialiser::children(const GumboNode *parent, int depth)
{
    const GumboVector &kids = parent->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i)
        node(static_cast<const GumboNode *>(kids.data[i]), depth + 1);
}

void HtmlSerialiser::node(const GumboNode *n, int depth)
{
    switch (n->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
        // gumbo has already decoded character references in text, so the text is escaped afresh.
        m_out.append(escape(QString::fromUtf8(n->v.text.text)));
        break;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        // Past the limit, recursion stops and the whole subtree goes to textOnly, which keeps the
        // call stack bounded for very deep trees.
        if (depth > HtmlLimits::maxSerialisedDepth)
            textOnly(n);
        else
            element(n, depth);
        break;
    default: // comments, CDATA, the document node
        break;
    }
}

// Text of a subtree past the depth limit, walked without recursion.
void HtmlSerialiser::textOnly(const GumboNode *start)
{
    // A list used as an explicit stack; the subtree is visited in document order without
    // recursion.
    QList<const GumboNode *> stack{start};
    while (!stack.isEmpty()) {
        const GumboNode *n = stack.takeLast();
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE) {
            m_out.append(escape(QString::fromUtf8(n->v.text.text)));
        } else if (n->type == GUMBO_NODE_ELEMENT) {
            // Dropped elements and style elements give no text, so script bodies or CSS past the
            // depth limit never show up as text.
            if (HtmlAllowlist::element(tagNameOf(n->v.element)) == HtmlAllowlist::ElementRule::Drop ||
                n->v.element.tag == GUMBO_TAG_STYLE)
                continue;
            const GumboVector &kids = n->v.element.children;
            // Children are pushed last to first, so the first child is popped next.
            for (unsigned i = kids.length; i > 0; --i)
                stack.append(static_cast<const GumboNode *>(kids.data[i - 1]));
        }
    }
}

void HtmlSerialiser::element(const GumboNode *n, int depth)
{
    const GumboElement &e = n->v.element;
    // Template contents and SVG or MathML elements are never written, even when their name matches
    // a kept HTML tag.
    if (n->type == GUMBO_NODE_TEMPLATE || e.tag_namespace != GUMBO_NAMESPACE_HTML)
        return;
    const QString name = tagNameOf(e);
    switch (HtmlAllowlist::element(name)) {
    case HtmlAllowlist::ElementRule::Drop:
        return;
    case HtmlAllowlist::ElementRule::Unwrap:
        // Unwrapped elements pass their own depth on, so their children count as deep as they
        // would under a kept element.
        children(n, depth);
        return;
    case HtmlAllowlist::ElementRule::Keep:
        break;
    }
    // Kept style elements inside the body are filtered the same way as those in the head.
    if (e.tag == GUMBO_TAG_STYLE) {
        styleElement(n);
        return;
    }
    // html and head elements met during the walk are not written again; only their content is.
    if (e.tag == GUMBO_TAG_HTML || e.tag == GUMBO_TAG_HEAD) {
        children(n, depth);
        return;
    }
    m_out.append(u'<' + name + attributes(e, name) + u'>');
    // Void elements get no children and no end tag.
    if (isVoid(name))
        return;
    children(n, depth);
    m_out.append(QStringLiteral("</") + name + u'>');
}

void HtmlSerialiser::styleElement(const GumboNode *n)
{
    // Only direct text children form the style sheet; when CssFilter refuses it, the whole element
    // is left out.
    QString css;
    const GumboVector &kids = n->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
        const auto *kid = static_cast<const GumboNode *>(kids.data[i]);
        if (kid->type == GUMBO_NODE_TEXT || kid->type == GUMBO_NODE_WHITESPACE)
            css.append(QString::fromUtf8(kid->v.text.text));
    }
    std::optional<QString> clean = CssFilter::clean(css, m_blockRemote);
    if (!clean)
        return;
    // A "<" becomes the CSS escape "\3c " so the raw text can never hold "</style" or begin a tag;
    // the trailing space ends the hex escape.
    clean->replace(u'<', QStringLiteral("\\3c "));
    // An attribute-like run ("  onload=", " href=") inside raw CSS text must not look like one to the
    // attribute-removing steps that follow; a comment keeps the selector meaning.
    static const QRegularExpression attributeLike(
        QStringLiteral("\\s+(?=(?:on[a-z]+|href|src|srcset|background|action|formaction|target)\\s*=)"),
        QRegularExpression::CaseInsensitiveOption);
    clean->replace(attributeLike, QStringLiteral("/**/"));
    // The style element keeps only its media attribute.
    m_out.append(QStringLiteral("<style") + attributes(n->v.element, QStringLiteral("style")) + u'>' +
                 *clean + QStringLiteral("</style>"));
}

std::optional<QString> HtmlSerialiser::srcSet(const QString &value) const
{
    // A srcset mentioning a data: URL is dropped as a whole, and so is one with any candidate that
    // UrlPolicy refuses.
    if (value.contains(QStringLiteral("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    QStringList remote;
    QStringList local;
    // Each candidate is split at its first whitespace into URL and descriptor. The descriptor ("
    // 2x", " 640w") is kept as written, including its leading whitespace.
    for (const QString &candidate : value.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = candidate.trimmed();
        const qsizetype space = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString url = space < 0 ? trimmed : trimmed.left(space);
        const QString descriptor = space < 0 ? QString() : trimmed.mid(space);
        const std::optional<QString> clean = UrlPolicy::clean(url, UrlPolicy::Context::Image);
        if (!clean)
            return std::nullopt;
        (UrlPolicy::isRemote(*clean) ? remote : local).append(*clean + descriptor);
    }
    // Remote candidates first, where the remote-image step looks for them.
    return (m_blockRemote ? remote + local : local + remote).join(QStringLiteral(", "));
}

QString HtmlSerialiser::attributes(const GumboElement &e, const QString &tagName) const
{
    QString out;
    for (unsigned i = 0; i < e.attributes.length; ++i) {
        const auto *attribute = static_cast<const GumboAttribute *>(e.attributes.data[i]);
        // Namespaced attributes such as xlink:href are skipped.
        if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE)
            continue;
        // Names are lowercased because the allowlist expects lower case.
        const QString name = QString::fromUtf8(attribute->name).toLower();
        const QString raw = QString::fromUtf8(attribute->value);
        std::optional<QString> value;
        switch (HtmlAllowlist::attribute(tagName, name)) {
        // A refused attribute leaves value empty and is not written.
        case HtmlAllowlist::AttributeKind::Refused:
            break;
        case HtmlAllowlist::AttributeKind::Plain:
            value = raw;
            break;
        case HtmlAllowlist::AttributeKind::Url:
            // A URL that UrlPolicy refuses comes back empty, and the attribute is left out.
            value = UrlPolicy::clean(raw, UrlPolicy::Context::Link);
            break;
        case HtmlAllowlist::AttributeKind::ImageUrl:
            value = UrlPolicy::clean(raw, UrlPolicy::Context::Image);
            // Only img and source sources are turned into placeholders later; other remote images go now.
            if (value && m_blockRemote && UrlPolicy::isRemote(*value) && tagName != u"img" &&
                tagName != u"source")
                value.reset();
            break;
        case HtmlAllowlist::AttributeKind::SrcSet:
            value = srcSet(raw);
            break;
        case HtmlAllowlist::AttributeKind::Style: {
            // Refused CSS leaves value empty, so the style attribute is left out.
            value = CssFilter::clean(raw, m_blockRemote);
            if (value) {
                // url(...) values stay literal for the remote-image step; everything else is escaped.
                QString escaped = escape(*value);
                // The replace ignores case, so "URL&#40;" is restored too; quotes inside the CSS
                // stay as references, which the browser decodes within the attribute value.
                escaped.replace(QStringLiteral("url&#40;"), QStringLiteral("url("), Qt::CaseInsensitive);
                out.append(u' ' + name + QStringLiteral("=\"") + escaped + u'"');
                // Reset so that the shared write below does not emit the attribute a second time.
                value.reset();
            }
            break;
        }
        }
        if (value)
            out.append(u' ' + name + QStringLiteral("=\"") + escape(*value) + u'"');
    }
    return out;
}
