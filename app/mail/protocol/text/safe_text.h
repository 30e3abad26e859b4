#pragma once

#include <QString>

// Repairs and shortens texts that come from mail before they are shown or stored.
class SafeText {
public:
    static constexpr qsizetype previewLength = 130;

    // Every unpaired surrogate becomes U+FFFD; a text without faults is returned unchanged.
    static QString wellFormed(const QString &text);
    // The first 130 UTF-16 code units (129 when the 130th would split a surrogate pair).
    static QString cut(const QString &text);
    // The first letter or digit of the trimmed text, upper-cased, or fallback when there is none.
    static QString initial(const QString &text, const QString &fallback = QStringLiteral("?"));
};
