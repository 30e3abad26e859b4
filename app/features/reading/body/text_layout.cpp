#include "text_layout.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Whether every block already has this proportional line height. Stops at the first block that has not,
// which for a text just set is the first one.
bool hasLineHeight(const QTextDocument &text, qreal percent)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() != QTextBlockFormat::ProportionalHeight || format.lineHeight() != percent)
            return false;
    }
    return true;
}

} // namespace

void TextLayout::setLineHeight(QQuickTextDocument *document, qreal factor)
{
    QTextDocument *text = document ? document->textDocument() : nullptr;
    if (!text || factor <= 0)
        return;
    const qreal percent = factor * 100;
    // A format change is a change of the document's contents: the text item reports it as a text change
    // and lays the whole text out again. Nothing to change must change nothing, or a caller that applies
    // the line height on every text change would go round for ever.
    if (hasLineHeight(*text, percent))
        return;
    // Read-only text: the format change is no step anyone undoes.
    text->setUndoRedoEnabled(false);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    // Positions, not a selection of the document: selecting would ask for a layout in the middle of the text
    // item's own update.
    QTextCursor cursor(text);
    cursor.setPosition(0);
    cursor.setPosition(text->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.mergeBlockFormat(format);
}
