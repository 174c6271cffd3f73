/*
 * Sizes a read-only plain-text view to a set number of lines, as both its least height and its
 * size hint; the width stays the base class's.
 */
#include "ui/widgets/LinesView.h"

#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

LinesView::LinesView(int lines, QWidget* parent)
    : QPlainTextEdit(parent)
    , _lines(lines)
{
    setReadOnly(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize LinesView::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // E.g. 5 lines of 16 px, document margin 4, frame margins 1 and 1: 80 + 8 + 2 = 90.
    const int height = _lines * fontMetrics().lineSpacing() + 2 * static_cast<int>(document()->documentMargin()) + margins.top() + margins.bottom();
    // Tall enough for the scroll bar's arrows and handle as well.
    return QSize(QPlainTextEdit::minimumSizeHint().width(), std::max(height, verticalScrollBar()->minimumSizeHint().height()));
}

QSize LinesView::sizeHint() const
{
    return QSize(QPlainTextEdit::sizeHint().width(), minimumSizeHint().height());
}
