#pragma once

#include <QString>

// The elements and attributes that may stay in sanitised mail HTML.
class HtmlAllowlist {
public:
    enum class ElementRule {
        Keep,   // the element and its allowed attributes stay
        Unwrap, // the tag goes, its content stays
        Drop,   // the element goes with everything inside it
    };
    enum class AttributeKind { Refused, Plain, Url, ImageUrl, SrcSet, Style };

    // tagName in lower case.
    static ElementRule element(const QString &tagName);
    // tagName and attributeName in lower case.
    static AttributeKind attribute(const QString &tagName, const QString &attributeName);
};
