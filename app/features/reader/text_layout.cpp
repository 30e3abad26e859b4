#include "text_layout.h"

#include <QQuickTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

void TextLayout::setLineHeight(QQuickTextDocument *document, qreal factor)
{
    QTextDocument *text = document ? document->textDocument() : nullptr;
    if (!text || factor <= 0)
        return;
    // Read-only text: the format change is no step anyone undoes.
    text->setUndoRedoEnabled(false);
    QTextBlockFormat format;
    format.setLineHeight(factor * 100, QTextBlockFormat::ProportionalHeight);
    // Positions, not a selection of the document: selecting would ask for a layout in the middle of the text
    // item's own update.
    QTextCursor cursor(text);
    cursor.setPosition(0);
    cursor.setPosition(text->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.mergeBlockFormat(format);
}
