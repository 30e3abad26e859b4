#pragma once

#include <QString>

// Keeps the style sheets of a quoted message inside the quote. Every selector is put under the container's
// selector, selectors of the document itself (html, body, :root) become the container, and whatever cannot
// be kept inside (@import, @font-face and the other at-rules that act on the whole document, nested rules,
// broken text) is dropped. Pure; works on processed mail HTML, in which "<" never occurs inside a style
// sheet.
class QuotedStyles {
public:
    // Every <style> element of html with its rules scoped; an element left without rules is removed.
    static QString scope(const QString &html, const QString &container);
    static QString scopeCss(const QString &css, const QString &container);
    // One selector list, each selector scoped; "" when none can be kept.
    static QString scopeSelectors(const QString &selectors, const QString &container);
};
