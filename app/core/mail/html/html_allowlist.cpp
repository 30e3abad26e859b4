/*
 * Decides, per tag name and per attribute name, what the HTML serialiser keeps of a mail body.
 * Element names answer Keep if they are in the kept set, Drop if they are in the dropped set, and
 * Unwrap otherwise. Attribute names answer a kind, so that the caller can give URLs, image URLs,
 * srcsets and inline styles their own treatment; plain names are copied as they are and anything
 * unknown is refused. All lookups are exact, case-sensitive string comparisons.
 */
#include "core/mail/html/html_allowlist.h"

#include <QSet>

namespace {

// Function-local statics: each set is built once on first use and shared by every later call.
const QSet<QString> &keptElements()
{
    static const QSet<QString> names = {
        "a",          "abbr",       "acronym", "address", "article", "aside",   "b",       "bdi",    "bdo",
        "big",        "blockquote", "body",    "br",      "caption", "center",  "cite",    "code",   "col",
        "colgroup",   "dd",         "del",     "details", "dfn",     "div",     "dl",      "dt",     "em",
        "figcaption", "figure",     "font",    "footer",  "h1",      "h2",      "h3",      "h4",     "h5",
        "h6",         "head",       "header",  "hr",      "html",    "i",       "img",     "ins",    "kbd",
        "li",         "main",       "mark",    "nav",     "ol",      "p",       "picture", "pre",    "q",
        "rp",         "rt",         "ruby",    "s",       "samp",    "section", "small",   "source", "span",
        "strike",     "strong",     "style",   "sub",     "summary", "sup",     "table",   "tbody",  "td",
        "tfoot",      "th",         "thead",   "time",    "tr",      "tt",      "u",       "ul",     "var",
        "wbr"};
    return names;
}

// This set is only consulted after keptElements. A name found in neither set answers Unwrap, for
// example "custom-tag".
const QSet<QString> &droppedElements()
{
    static const QSet<QString> names = {
        "script",   "noscript", "iframe", "frame",   "frameset", "object",   "embed",  "applet",
        "param",    "form",     "input",  "button",  "textarea", "select",   "option", "optgroup",
        "datalist", "video",    "audio",  "track",   "canvas",   "svg",      "math",   "template",
        "meta",     "base",     "link",   "title",   "noembed",  "noframes", "xmp",    "plaintext",
        "portal",   "dialog",   "slot",   "xml",     "fieldset", "legend",   "output", "keygen",
        "menu",     "map",      "area",   "marquee", "bgsound",  "isindex",  "image",  "listing"};
    return names;
}

// Attributes whose values need checks (style, href, src, srcset, background, cite) are answered
// before this set is consulted.
const QSet<QString> &plainAttributes()
{
    static const QSet<QString> names = {
        "abbr",        "align",   "alink",   "alt",   "axis",      "bgcolor", "border",   "cellpadding",
        "cellspacing", "char",    "charoff", "class", "clear",     "color",   "cols",     "colspan",
        "datetime",    "dir",     "face",    "frame", "headers",   "height",  "hreflang", "hspace",
        "id",          "lang",    "link",    "media", "name",      "nowrap",  "open",     "reversed",
        "role",        "rowspan", "rules",   "scope", "size",      "sizes",   "span",     "start",
        "summary",     "target",  "text",    "title", "translate", "type",    "valign",   "value",
        "vlink",       "vspace",  "width"};
    return names;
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
    // The order of the tests matters, because the special names are answered first. For example,
    // "type" on a style element is refused even though "type" is in the plain set.
    if (attributeName == u"style")
        return AttributeKind::Style;
    // href counts as a URL only on an a element; on any other element, e.g. link, it is refused.
    if (attributeName == u"href")
        return tagName == u"a" ? AttributeKind::Url : AttributeKind::Refused;
    if (attributeName == u"cite")
        return AttributeKind::Url;
    // src and srcset are accepted only on img and source; for example, src on a script element
    // answers Refused.
    if (attributeName == u"src")
        return tagName == u"img" || tagName == u"source" ? AttributeKind::ImageUrl : AttributeKind::Refused;
    if (attributeName == u"srcset")
        return tagName == u"img" || tagName == u"source" ? AttributeKind::SrcSet : AttributeKind::Refused;
    // background counts as an image URL on every element, e.g. on td.
    if (attributeName == u"background")
        return AttributeKind::ImageUrl;
    if (attributeName == u"type" && tagName == u"style")
        return AttributeKind::Refused;
    // Every aria- attribute passes as plain, whatever follows the prefix.
    if (attributeName.startsWith(u"aria-"))
        return AttributeKind::Plain;
    return plainAttributes().contains(attributeName) ? AttributeKind::Plain : AttributeKind::Refused;
}
