#pragma once

#include <QString>

// Allowlist sanitiser for untrusted mail HTML: parses with an HTML5 parser (gumbo), keeps only the
// allowed elements, attributes and URL schemes, and serialises the tree again with every attribute
// double-quoted and "<", ">" escaped inside values and text. Input past HtmlLimits becomes plain text.
class HtmlSanitizer {
public:
    // blockRemote: remote references the later processing would not recognise (background attributes,
    // CSS urls, srcset candidates behind a local one) are removed or put where it finds them.
    static QString sanitize(const QString &html, bool blockRemote);

    // The escaped text of the HTML (tags stripped, entities kept) in a pre-wrapped block.
    static QString plainTextFallback(const QString &html);
    // Whether the input stays within the parsing limits.
    static bool withinLimits(const QString &html);
};
