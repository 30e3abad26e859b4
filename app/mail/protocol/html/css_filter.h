#pragma once

#include <QString>

#include <optional>

// Cleans CSS from style attributes and style elements of mail HTML. Comments and escapes are resolved first,
// so what is checked is what a browser would read, and the HTML comment markers mail writers wrap style
// sheets in are removed. Text with script-like constructs (expression() values, behavior properties,
// bindings, imports, script URLs) is refused as a whole; url() values that are neither an allowed image nor
// an embedded font become "none", and so do remote ones when remote images are blocked.
class CssFilter {
public:
    static std::optional<QString> clean(const QString &css, bool blockRemote);

    // Comments removed and escapes decoded.
    static QString normalise(const QString &css);
};
