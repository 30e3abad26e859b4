#pragma once

#include <QString>

#include <gumbo.h>

#include <optional>

// Writes a gumbo tree back as HTML, keeping only what HtmlAllowlist allows. Text and attribute values are
// escaped so that the regular-expression steps that follow cannot reach across a tag boundary: "<", ">",
// quotes and "=" are always references, and so is the parenthesis of "url(".
class HtmlSerialiser {
public:
    explicit HtmlSerialiser(bool blockRemote) : m_blockRemote(blockRemote) {}

    // asDocument: the source was a whole document (it had an html tag); its document type declaration and
    // the html element's direction and language are written again. Otherwise only the body's content is
    // written, after a body start tag carrying the body's allowed attributes when it has any.
    QString serialise(const GumboOutput &parsed, bool asDocument);

    static QString escape(const QString &text);
    // The text escape() wrote, read back in one pass ("&amp;#61;" gives "&#61;"): a reference in processed
    // HTML to "cid:a=b" reads "cid:a&#61;b".
    static QString unescape(const QString &text);
    // The document type declaration of the source, or nothing when it had none. Identifiers that could end
    // the declaration early are not copied: the declaration is then the standard one.
    static QString doctype(const GumboDocument &document);

private:
    void node(const GumboNode *node, int depth);
    void children(const GumboNode *node, int depth);
    void element(const GumboNode *node, int depth);
    void styleElement(const GumboNode *node);
    void textOnly(const GumboNode *node);
    QString attributes(const GumboElement &element, const QString &tagName) const;
    std::optional<QString> srcSet(const QString &value) const;

    bool m_blockRemote;
    QString m_out;
};
