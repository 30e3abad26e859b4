/*
 * Repairs unpaired UTF-16 surrogates, shortens texts to the preview length without splitting a
 * pair, and picks a display initial. wellFormed runs a read-only scan first and copies the text
 * only when that scan finds a fault.
 */
#include "mail/protocol/text/safe_text.h"

#include <QRegularExpression>

namespace {
// True at the first high surrogate that has no low surrogate right after it, or at a low surrogate
// that no high surrogate precedes.
bool hasBrokenSurrogate(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            return true;
        }
        if (c.isLowSurrogate())
            return true;
    }
    return false;
}
} // namespace

QString SafeText::wellFormed(const QString &text)
{
    // The copy is made only when there is something to repair.
    if (!hasBrokenSurrogate(text))
        return text;
    QString out = text;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = out.at(i);
        // A valid pair is stepped over as a whole, and any other surrogate unit is replaced in
        // place, so the length does not change.
        if (c.isHighSurrogate() && i + 1 < n && out.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

QString SafeText::cut(const QString &text)
{
    if (text.size() <= previewLength)
        return text;
    // Index previewLength - 1 is the last unit kept, and a high surrogate there would lose its low
    // half, so the cut stops one unit earlier.
    const qsizetype end = text.at(previewLength - 1).isHighSurrogate() ? previewLength - 1 : previewLength;
    return text.left(end);
}

QString SafeText::initial(const QString &text, const QString &fallback)
{
    // The pattern is static so it is compiled once. For "  @bob" the first match is "b", which is
    // returned as "B".
    static const QRegularExpression letterOrNumber(QStringLiteral("[\\p{L}\\p{N}]"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = letterOrNumber.match(text.trimmed());
    if (!match.hasMatch())
        return fallback;
    return match.captured(0).toUpper();
}
