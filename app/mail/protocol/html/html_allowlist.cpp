#include "mail/protocol/html/html_allowlist.h"

#include <QSet>

namespace {

const QSet<QString> &keptElements()
{
    static const QSet<QString> names = {
        "a",       "abbr",     "acronym",    "address", "area",    "article", "aside",  "b",     "bdi",
        "bdo",     "big",      "blockquote", "body",    "br",      "caption", "center", "cite",  "code",
        "col",     "colgroup", "dd",         "del",     "details", "dfn",     "div",    "dl",    "dt",
        "em",      "fieldset", "figcaption", "figure",  "font",    "footer",  "h1",     "h2",    "h3",
        "h4",      "h5",       "h6",         "head",    "header",  "hr",      "html",   "i",     "img",
        "ins",     "kbd",      "legend",     "li",      "main",    "map",     "mark",   "menu",  "nav",
        "ol",      "p",        "picture",    "pre",     "q",       "rp",      "rt",     "ruby",  "s",
        "samp",    "section",  "small",      "source",  "span",    "strike",  "strong", "style", "sub",
        "summary", "sup",      "table",      "tbody",   "td",      "tfoot",   "th",     "thead", "time",
        "tr",      "tt",       "u",          "ul",      "var",     "wbr"};
    return names;
}

// Elements that go with everything inside them: scripts and what runs or embeds other documents, plugins or
// media; forms and their controls; head-only elements that load, redirect or set the base; vector and
// formula markup, for which there is no allowlist; and elements whose content a browser never shows
// (title, noembed, noframes, IE's XML data islands). Every other element without a rule is unwrapped.
const QSet<QString> &droppedElements()
{
    static const QSet<QString> names = {
        "script",   "noscript", "template", "iframe",  "frame", "frameset", "object",   "embed",  "applet",
        "param",    "portal",   "bgsound",  "form",    "input", "button",   "textarea", "select", "option",
        "optgroup", "datalist", "keygen",   "isindex", "video", "audio",    "track",    "meta",   "base",
        "link",     "title",    "svg",      "math",    "image", "noembed",  "noframes", "xml"};
    return names;
}

const QSet<QString> &plainAttributes()
{
    static const QSet<QString> names = {
        "abbr",        "align",   "alink",   "alt",   "axis",    "bgcolor",   "border", "cellpadding",
        "cellspacing", "char",    "charoff", "class", "clear",   "color",     "cols",   "colspan",
        "datetime",    "dir",     "face",    "frame", "headers", "height",    "hidden", "hreflang",
        "hspace",      "id",      "lang",    "link",  "media",   "name",      "nowrap", "open",
        "reversed",    "role",    "rowspan", "rules", "scope",   "size",      "sizes",  "span",
        "start",       "summary", "target",  "text",  "title",   "translate", "type",   "valign",
        "value",       "vlink",   "vspace",  "width"};
    return names;
}

bool isOneOf(const QString &name, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *n : names) {
        if (name == QStringView(n))
            return true;
    }
    return false;
}

} // namespace

HtmlAllowlist::ElementRule HtmlAllowlist::element(const QString &tagName)
{
    if (keptElements().contains(tagName))
        return ElementRule::Keep;
    if (droppedElements().contains(tagName))
        return ElementRule::Drop;
    return ElementRule::Unwrap;
}

HtmlAllowlist::AttributeKind HtmlAllowlist::attribute(const QString &tagName, const QString &attributeName)
{
    // The document element keeps its direction and language only; a style sheet only its media query.
    if (tagName == u"html")
        return isOneOf(attributeName, {u"dir", u"lang"}) ? AttributeKind::Plain : AttributeKind::Refused;
    if (tagName == u"style")
        return attributeName == u"media" ? AttributeKind::Plain : AttributeKind::Refused;
    if (attributeName == u"style")
        return AttributeKind::Style;
    if (attributeName == u"href")
        return tagName == u"a" || tagName == u"area" ? AttributeKind::Url : AttributeKind::Refused;
    if (attributeName == u"cite")
        return AttributeKind::Url;
    if (attributeName == u"src")
        return tagName == u"img" || tagName == u"source" ? AttributeKind::ImageUrl : AttributeKind::Refused;
    if (attributeName == u"srcset")
        return tagName == u"img" || tagName == u"source" ? AttributeKind::SrcSet : AttributeKind::Refused;
    if (attributeName == u"background")
        return AttributeKind::ImageUrl;
    if (attributeName.startsWith(u"aria-"))
        return AttributeKind::Plain;
    if (tagName == u"body" &&
        isOneOf(attributeName, {u"leftmargin", u"topmargin", u"marginwidth", u"marginheight"}))
        return AttributeKind::Plain;
    if (attributeName == u"bordercolor" && isOneOf(tagName, {u"table", u"td", u"th", u"tr"}))
        return AttributeKind::Plain;
    if (tagName == u"area" && isOneOf(attributeName, {u"shape", u"coords"}))
        return AttributeKind::Plain;
    // An image map is named by a fragment ("#name"), never loaded.
    if (tagName == u"img" && attributeName == u"usemap")
        return AttributeKind::Plain;
    return plainAttributes().contains(attributeName) ? AttributeKind::Plain : AttributeKind::Refused;
}
