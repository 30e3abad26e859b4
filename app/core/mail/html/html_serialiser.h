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

    QString serialise(const GumboNode *root, bool asDocument);

    static QString escape(const QString &text);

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
