/*
 * Builds the rich-text area of a pane: a folding row of controls above a scrolling text view, with
 * a QZTextEditor that is given both. The constructor lays out the heading, lets the editor build
 * its controls into the first half of the row, then moves the link's three controls into the
 * second half. setHost points the editor at the host's document and link opener. The two static
 * helpers send the text menu to whichever editor holds the keyboard focus.
 */
#include "ui/editors/panes/TextEditorArea.h"

#include "document/MyDocument.h"
#include "ui/editors/EditorHost.h"
#include "ui/widgets/FoldingRow.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/MyTextView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <initializer_list>

const QStringList TextEditorArea::paragraphKindTitles { QStringLiteral("Normal"),  QStringLiteral("Heading"),
                                                        QStringLiteral("Subheading"), QStringLiteral("Caption"),
                                                        QStringLiteral("Alternate"), QStringLiteral("Alternate 2") };

TextEditorArea::TextEditorArea(const QString& heading, const QZTextEditor::ControlOptions& options, QWidget* parent)
    : QWidget(parent)
    , _editor(new QZTextEditor(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The heading and the styles, then the link's controls: on one line
    // where the pane is wide enough, on two where it is not.
    auto* controls = new FoldingRow(this);
    _row = new QHBoxLayout(controls->first());
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(2);
    _linkRow = new QHBoxLayout(controls->second());
    _linkRow->setContentsMargins(0, 0, 0, 0);
    _linkRow->setSpacing(2);
    _heading = new MyLabel(0, heading, controls->first());
    _heading->setVisible(!heading.isEmpty());
    _row->addWidget(_heading);
    // The gap after the heading is added only when there is a heading, so an area without one
    // starts its controls at the left edge.
    _row->addSpacing(heading.isEmpty() ? 0 : 6);
    column->addWidget(controls);
    _view = new MyTextView(this);
    // The pane's dividers may make the area small; the text scrolls.
    _view->setMinimumHeight(24);
    _view->setFrameShape(QFrame::StyledPanel);
    column->addWidget(_view, 1);

    _editor->setControls(QZTextEditor::buildControls(controls->first(), options));
    const QZTextEditor::Controls& made = _editor->controls();
    // buildControls puts every control into the first half. The link field, its button and New
    // Window are taken out and moved to the second half, where the link field gets stretch 1 and
    // so takes the width left over.
    for (QWidget* control : std::initializer_list<QWidget*> { made.lLink, made.linkButton, made.NewWindow }) {
        _row->removeWidget(control);
        control->setParent(controls->second());
        _linkRow->addWidget(control, control == made.lLink ? 1 : 0);
    }
    // The stretch comes after the moves, so the style controls that stay are packed to the left.
    _row->addStretch(1);
    if (options.kindPopUp)
        _editor->setFontStyles(paragraphKindTitles);
    _editor->setCtv(_view);
    // Right-to-left text is for the sites that ask for it (enableRTL).
    _editor->enableRTL(false);
}

TextEditorArea::~TextEditorArea()
{
    // The editor lets the view go before the view is destroyed.
    _editor->setCtv(nullptr);
}

void TextEditorArea::setLinesShownAtLeast(int lines)
{
    // For example, 3 lines with a line spacing of 16, a document margin of 4 and a frame width of
    // 1 give 48 + 8 + 2 = 58 pixels.
    const int frame = 2 * _view->frameWidth();
    const int margins = 2 * static_cast<int>(_view->document()->documentMargin());
    _view->setMinimumHeight(lines * _view->fontMetrics().lineSpacing() + margins + frame);
}

void TextEditorArea::setHost(EditorHost* host)
{
    // A null host leaves the editor with no document.
    _editor->setDocument(host ? &host->document() : nullptr);
    _editor->setEasyLinkOpener(host);
}

int TextEditorArea::menuItemState(std::initializer_list<const QZTextEditor*> editors)
{
    // The first focused editor decides the result; an empty list or no focused editor gives -1.
    for (const QZTextEditor* editor : editors) {
        if (editor->textViewFirstResponder())
            return 0;
    }
    return -1;
}

void TextEditorArea::menuClicked(int tag, std::initializer_list<QZTextEditor*> editors)
{
    for (QZTextEditor* editor : editors) {
        // Only the first focused editor gets the command; when none has the focus, the command is
        // dropped.
        if (editor->textViewFirstResponder()) {
            editor->menuCommand(tag);
            return;
        }
    }
}
