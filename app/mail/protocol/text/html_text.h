#pragma once

#include <QString>

// Plain text out of HTML for previews, search, notifications and quoting.
// Stateless; every operation is a pure function of its input.
class HtmlText {
public:
    // Drops style/script/head/title/xml blocks, comments and tags, decodes entities and collapses whitespace.
    static QString toPlain(const QString &html);
    // Decodes numeric references and the fixed table of named entities, then removes invisible characters.
    static QString decodeEntities(const QString &text);

private:
    static QString _namedEntity(const QString &name, bool *known);
};
