/*
 * Ties a rich-text view to a row of formatting and link controls, and converts between the view's
 * styled text and the stored text of an XmlBase element. Loading runs the stored string through
 * StoredTextTokenizer into EditorSink, which builds the styled text the view shows; saving writes
 * the view's styled text back with writeStoredText. The actions keep the current state in the _c
 * fields (bold, italic, underline, alignment, direction, paragraph kind). They apply it to the
 * selection, or to the typing attributes when nothing is selected. Cursor and format changes of
 * the view read that state back from the text and set the controls to match. Links go to a
 * LinkTarget when one is set, and otherwise onto the selected text; the text actions do nothing
 * until a view is given with setCtv or setCtvInContainer.
 */
#include "ui/editors/text/QZTextEditor.h"

#include "elements/StoredTextTokenizer.h"
#include "elements/StoredTextWriter.h"
#include "ui/editors/text/EasyLinkOpener.h"
#include "ui/editors/text/LinkTarget.h"
#include "ui/editors/text/TextMenuTags.h"
#include "model/core/DocumentBase.h"
#include "model/core/SuppressedChanges.h"
#include "model/core/XmlBase.h"
#include "model/site/XmlAlbum.h"
#include "platform/Escaping.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/text/ParagraphStyle.h"
#include "ui/widgets/ActionConnection.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/MyTextView.h"
#include "platform/text/TextDocumentConversion.h"
#include "ui/widgets/TextView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The property of a text view that names the editor working on it.
constexpr const char* editorProperty = "lqTextEditor";

// The colour of links made in the editor.
constexpr lq::Colour linkColour(0, 0, 1, 1);

// Joins the edits made while it lives into one undo step of the view.
class EditingGroup {
public:
    // The cursor works on the view's document, and the edit block it opens is closed by the
    // destructor, so every edit made in the object's scope is undone as one step.
    explicit EditingGroup(lq::TextView& view)
        : _cursor(view.document())
    {
        _cursor.beginEditBlock();
    }
    // Runs at any exit from the scope, so the block is closed even when the grouped edits leave
    // early.
    ~EditingGroup() { _cursor.endEditBlock(); }
    // Copying is removed so that only one object ends the block it began.
    EditingGroup(const EditingGroup&) = delete;
    EditingGroup& operator=(const EditingGroup&) = delete;

private:
    QTextCursor _cursor;
};

// A link held in any of the four integer types is a page's sequence number; a string link is an
// address (see linkText and linkNewWindow).
bool isPageNumber(const QVariant& link)
{
    return link.typeId() == QMetaType::Int || link.typeId() == QMetaType::LongLong || link.typeId() == QMetaType::UInt
        || link.typeId() == QMetaType::ULongLong;
}

// Underscore, apostrophe and combining marks count as word characters, so "don't" or "a_b" is one
// word.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'\'' || c.isMark();
}

// The word around the index; empty where the index is not in a word.
lq::Range wordRangeAt(const QString& string, quint32 index)
{
    // For "ab cd" and index 3, start stays at 3 because index 2 is a space, end runs to 5, and the
    // result is {3, 2}; index 2 or an index past the end gives {index, 0}.
    if (index >= quint32(string.size()) || !isWordCharacter(string.at(index)))
        return { index, 0 };
    quint32 start = index;
    while (start > 0 && isWordCharacter(string.at(start - 1)))
        --start;
    quint32 end = index;
    while (end < quint32(string.size()) && isWordCharacter(string.at(end)))
        ++end;
    return { start, end - start };
}

// Controls are optional, so a null button is skipped; signals are blocked so that showing a state
// does not run actions connected to the button.
void setChecked(QAbstractButton* button, bool checked)
{
    if (!button)
        return;
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
}

// Skips a control that was never built.
void setShown(QWidget* control, bool shown)
{
    if (control)
        control->setVisible(shown);
}

// Reads stored rich text as the editor shows it: the paragraph's style
// (alignment, direction, the kind's line spacing), the kind, the kind's font
// with the run's bold and italic, underline and link.
class EditorSink : public StoredTextSink {
public:
    // Holds references only, so the sink must not outlive the editor, the base style or the text;
    // readStoredText keeps all of them alive for the sink's life.
    EditorSink(const QZTextEditor& editor, const lq::ParagraphStyle& base, bool paragraphKinds, lq::StyledText& text)
        : _editor(editor)
        , _base(base)
        , _paragraphKinds(paragraphKinds)
        , _text(text)
    {
    }

    // Called once per stored paragraph, before that paragraph's runs are appended through
    // appendRun.
    void beginParagraph(const QString& tag, const QString& attributes, bool afterAnother) override
    {
        // The newline still carries the previous paragraph's attributes, because _paragraph is
        // only replaced below.
        if (afterAnother)
            _text.append(QStringLiteral("\n"), _paragraph);
        // Without kind controls every paragraph loads as kind 0, so tags do not change fonts the
        // user cannot change back.
        _kind = _paragraphKinds ? paragraphKindForTag(tag) : 0;
        lq::ParagraphStyle style = _base;
        // The kind's line spacing is set first; the stored attributes are read over it, with Left
        // given as the alignment to assume.
        style.lineSpacing = _editor.lineSpacingForKind(_kind);
        readParagraphAttributes(attributes, lq::TextAlignment::Left, style);
        // A paragraph stored without a direction or an alignment of its own
        // keeps the natural ones: it shows as it was typed (Hebrew or Arabic
        // from the right, as the canvas shows it) and is written back alike.
        if (style.baseWritingDirection == lq::WritingDirection::LeftToRight) {
            style.baseWritingDirection = lq::WritingDirection::Natural;
            if (style.alignment == lq::TextAlignment::Left)
                style.alignment = lq::TextAlignment::Natural;
        }
        // Starts from empty attributes so that nothing from the previous paragraph, such as a
        // link, carries over.
        _paragraph = lq::TextAttributes();
        _paragraph.paragraphStyle = style;
        _paragraph.font = _editor.fontForKind(_kind);
        _paragraph.setValue(lq::TextKey::paragraphKind, _kind);
    }

    // Each run starts from its paragraph's attributes, and its font is rebuilt from the kind's
    // font, so bold or italic of one run never carries into the next.
    void appendRun(const QString& raw, int bits, const StoredLink& link) override
    {
        lq::TextAttributes attributes = _paragraph;
        attributes.font = _editor.fontForKind(_kind)
                              .withBold((bits & InlineBits::bold) != 0)
                              .withItalic((bits & InlineBits::italic) != 0);
        if (bits & InlineBits::underline)
            attributes.underlineStyle = 1;
        // A link bit without a valid link leaves the run as plain text.
        if ((bits & InlineBits::link) && link.isValid()) {
            // Shown as the links made in the editor are.
            attributes.foregroundColour = linkColour;
            attributes.setValue(lq::TextKey::link, link.target);
            attributes.setValue(lq::TextKey::linkNewWindow, link.newWindow != 0 ? 1 : 0);
        }
        // The raw run is stored escaped and is unescaped before it enters the text.
        _text.append(lq::unescape(raw), attributes);
    }

private:
    const QZTextEditor& _editor;
    const lq::ParagraphStyle& _base;
    bool _paragraphKinds;
    lq::StyledText& _text;
    // The kind of the paragraph being read; appendRun uses it to pick the font.
    int _kind = 0;
    // The attributes of the paragraph being read; each run copies them.
    lq::TextAttributes _paragraph;
};

} // namespace

// --- Set-up ----------------------------------------------------------------------------------

QZTextEditor::Controls QZTextEditor::buildControls(QWidget* container, const ControlOptions& options)
{
    // Reuses the container's box layout when it has one; otherwise a horizontal row is made on the
    // container.
    auto* row = qobject_cast<QBoxLayout*>(container->layout());
    if (!row)
        row = new QHBoxLayout(container);
    // Makes a checkable button 20 wider than its title's advance and adds it to the row.
    const auto toggle = [&](const QString& title) {
        auto* button = new MyButton(0, title, container);
        button->setCheckable(true);
        // As narrow as the title: the link field takes the room left.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(title) + 20);
        // The keyboard stays in the text while the buttons are used.
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
        return button;
    };
    // Members for controls switched off in the options stay null; every use of them in the editor
    // checks for that.
    Controls controls;
    if (options.kindPopUp) {
        controls.fStyle = new MyPopUpButton(0, container);
        controls.fStyle->setFocusPolicy(Qt::NoFocus);
        row->addWidget(controls.fStyle);
    }
    if (options.kindButtons) {
        controls.pNormal = toggle(QStringLiteral("Normal"));
        controls.pHeading = toggle(QStringLiteral("Heading"));
    }
    controls.pBold = toggle(QStringLiteral("B"));
    controls.pItalic = toggle(QStringLiteral("I"));
    controls.pUnderline = toggle(QStringLiteral("U"));
    controls.pLeft = toggle(QStringLiteral("Left"));
    controls.pCenter = toggle(QStringLiteral("Center"));
    controls.pRight = toggle(QStringLiteral("Right"));
    if (options.rightToLeft)
        controls.RTLButton = toggle(QStringLiteral("RTL"));
    controls.lLink = new MyTextField(0, container);
    controls.lLink->setPlaceholderText(QStringLiteral("Link"));
    controls.lLink->setMinimumWidth(160);
    // Stretch 1 gives the link field all the width the fixed-width buttons leave.
    row->addWidget(controls.lLink, 1);
    controls.linkButton = new MyButton(0, QStringLiteral("Link..."), container);
    controls.linkButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(controls.linkButton);
    controls.NewWindow = new MyCheckBox(0, QStringLiteral("New Window"), container);
    controls.NewWindow->setFocusPolicy(Qt::NoFocus);
    row->addWidget(controls.NewWindow);
    return controls;
}

// The kind fonts are Helvetica at 12 (normal), 18 (heading), 15 (subheading) and 13 (caption).
QZTextEditor::QZTextEditor(QObject* parent)
    : QObject(parent)
    , normalFont(lq::Font::helvetica(12))
    , headingFont(lq::Font::helvetica(18))
    , subheadingFont(lq::Font::helvetica(15))
    , captionFont(lq::Font::helvetica(13))
{
    // pstyle is the base of every paragraph style the editor builds, both in paragraphStyle and
    // when stored text is read.
    pstyle.tabStops = lq::standardTabStops();
    pstyle.paragraphSpacing = 0;
    const lq::Font times(QStringLiteral("Times Roman"), 13);
    // The caption switches to Times Roman 13 only where that font is installed.
    if (times.isInstalled())
        captionFont = times;
    if (!normalFont.isInstalled())
        lq::log(QStringLiteral("No Helvetica Font installed"));
}

// Releases the view so that it no longer names this editor and none of its signals reach a
// destroyed object.
QZTextEditor::~QZTextEditor()
{
    letViewGo();
}

// Walks from the widget up through its ancestors and returns the first editor named by the
// property connectView sets; nullptr when none names one.
QZTextEditor* QZTextEditor::editorOf(QWidget* widget)
{
    for (QWidget* view = widget; view; view = view->parentWidget()) {
        if (auto* editor = qobject_cast<QZTextEditor*>(view->property(editorProperty).value<QObject*>()))
            return editor;
    }
    return nullptr;
}

// Keeps the controls and connects each one that is present to its action under the action's name;
// RTL reads the button's checked state at the time of the click.
void QZTextEditor::setControls(const Controls& controls)
{
    _controls = controls;
    const auto onClick = [this](QAbstractButton* button, const char* name, void (QZTextEditor::*action)()) {
        if (button)
            lq::connectAction(button, &QAbstractButton::clicked, this, name, [this, action] { (this->*action)(); });
    };
    onClick(_controls.pNormal, "normal:", &QZTextEditor::normal);
    onClick(_controls.pHeading, "heading:", &QZTextEditor::heading);
    onClick(_controls.pBold, "bold:", &QZTextEditor::bold);
    onClick(_controls.pItalic, "italic:", &QZTextEditor::italic);
    onClick(_controls.pUnderline, "underline:", &QZTextEditor::underline);
    onClick(_controls.pLeft, "left:", &QZTextEditor::left);
    onClick(_controls.pCenter, "center:", &QZTextEditor::center);
    onClick(_controls.pRight, "right:", &QZTextEditor::right);
    onClick(_controls.NewWindow, "clickNew:", &QZTextEditor::clickNew);
    onClick(_controls.linkButton, "easyLink:", &QZTextEditor::easyLink);
    if (_controls.RTLButton) {
        lq::connectAction(_controls.RTLButton, &QAbstractButton::clicked, this, "rtl:",
                          [this] { rtl(_controls.RTLButton->isChecked()); });
    }
    if (_controls.fStyle)
        lq::connectAction(_controls.fStyle, &QComboBox::activated, this, "fontStyle:", [this] { fontStyle(); });
    if (_controls.lLink) {
        lq::connectAction(_controls.lLink, &QLineEdit::textEdited, this, "controlTextDidChange:",
                          [this] { controlTextDidChange(); });
    }
}

// --- The view --------------------------------------------------------------------------------

void QZTextEditor::setCtv(lq::TextView* view)
{
    lq::uiFrame(this, "setCtv:", [&] {
        // Giving the same view again returns early, so its connections are not made twice.
        if (view == _ctv)
            return;
        letViewGo();
        _ctv = view;
        connectView();
    });
}

// Unlike setCtv, the view is always released and connected again, even when it is the current one.
void QZTextEditor::setCtvInContainer(lq::TextView* view, const std::shared_ptr<lq::TextContainer>& container)
{
    lq::uiFrame(this, "setCtv:", [&] {
        letViewGo();
        if (view && container) {
            view->attachTextContainer(container);
            // Marks that the storage was attached here, so letViewGo later detaches it.
            _attachedToContainer = true;
        }
        _ctv = view;
        connectView();
    });
}

// Undoes connectView: drops the connections, removes the paste filter, and detaches storage only
// when this editor attached it.
void QZTextEditor::letViewGo()
{
    for (const QMetaObject::Connection& connection : std::as_const(_viewConnections))
        QObject::disconnect(connection);
    _viewConnections.clear();
    if (_ctv) {
        // The property is cleared only while it still names this editor, because another editor
        // may have taken the view meanwhile.
        if (_ctv->property(editorProperty).value<QObject*>() == this)
            _ctv->setProperty(editorProperty, QVariant());
        if (auto* own = qobject_cast<MyTextView*>(_ctv.data()))
            own->setPasteFilter(nullptr);
        if (_attachedToContainer)
            _ctv->detachTextStorage();
    }
    _attachedToContainer = false;
    _ctv = nullptr;
    _textViewFirstResponder = false;
}

// Cursor moves and format changes both refresh the controls from the text; content changes mark
// the document and run the live update.
void QZTextEditor::connectView()
{
    if (!_ctv)
        return;
    lq::TextView* view = _ctv;
    view->setProperty(editorProperty, QVariant::fromValue<QObject*>(this));
    _viewConnections << connect(view, &QTextEdit::cursorPositionChanged, this, [this] {
        lq::uiFrame(this, "textViewDidChangeTypingAttributes:", [&] { textViewDidChangeTypingAttributes(); });
    });
    _viewConnections << connect(view, &QTextEdit::currentCharFormatChanged, this, [this] {
        lq::uiFrame(this, "textViewDidChangeTypingAttributes:", [&] { textViewDidChangeTypingAttributes(); });
    });
    _viewConnections << connect(view->document(), &QTextDocument::contentsChange, this,
                                [this](int position, int removed, int added) {
                                    lq::uiFrame(this, "textStorageWillProcessEditing:", [&] {
                                        textStorageWillProcessEditing(position, removed, added);
                                    });
                                });
    _viewConnections << connect(view->document(), &QTextDocument::contentsChanged, this, [this] {
        lq::uiFrame(this, "textStorageDidProcessEditing:", [&] { textStorageDidProcessEditing(); });
    });
    if (auto* own = qobject_cast<MyTextView*>(view)) {
        _viewConnections << connect(own, &MyTextView::becameFirstResponder, this, [this] { _textViewFirstResponder = true; });
        _viewConnections << connect(own, &MyTextView::resignedFirstResponder, this, [this] { _textViewFirstResponder = false; });
        // After a paste the whole view is reduced to what stored text can hold.
        own->setPasteFilter([this](MyTextView*) { reduceToStoredText(); });
    }
    // Focus may already be in the view before the focus signals are connected.
    _textViewFirstResponder = view->hasFocus();
}

// A round trip through a scratch element drops every attribute that stored text cannot carry; the
// selection survives, since it is saved and loaded with the content.
void QZTextEditor::reduceToStoredText()
{
    lq::uiFrame(this, "readSelectionFromPasteboard:type:", [&] {
        const std::shared_ptr<XmlBase> scratch = XmlBase::create();
        scratch->setHaveContent(true);
        saveMyTextView(scratch.get());
        loadMyTextView(scratch.get());
    });
}

void QZTextEditor::setLinkTarget(LinkTarget* target)
{
    _linkTarget = target;
    displayLinkParams();
}

// Kinds 0 to 5; kinds 4 and 5 fall back to the normal font when their optional font is unset, and
// any other number gives the normal font.
lq::Font QZTextEditor::fontForKind(int kind) const
{
    switch (kind) {
    case 1:
        return headingFont;
    case 2:
        return subheadingFont;
    case 3:
        return captionFont;
    case 4:
        return alternateFont.value_or(normalFont);
    case 5:
        return alternate2Font.value_or(normalFont);
    default:
        return normalFont;
    }
}

// Same kind numbering as fontForKind; any unknown kind gets the normal spacing.
int QZTextEditor::lineSpacingForKind(int kind) const
{
    switch (kind) {
    case 1:
        return _headingLS;
    case 2:
        return _subheadingLS;
    case 3:
        return _captionLS;
    case 4:
        return _alternateLS;
    case 5:
        return _alternate2LS;
    default:
        return _normalLS;
    }
}

// --- Controls ------------------------------------------------------------------------------------

void QZTextEditor::enableRTL(bool enabled)
{
    setShown(_controls.RTLButton, enabled);
}

// An empty list hides the pop-up and the style and alignment buttons; otherwise the pop-up is
// refilled with its signals blocked, so refilling applies no kind.
void QZTextEditor::setFontStyles(const QStringList& titles)
{
    lq::uiFrame(this, "setFontStyles:", [&] {
        const bool shown = !titles.isEmpty();
        for (QWidget* control : std::initializer_list<QWidget*> { _controls.fStyle, _controls.pUnderline, _controls.pItalic,
                                                                  _controls.pBold, _controls.pLeft, _controls.pCenter,
                                                                  _controls.pRight })
            setShown(control, shown);
        if (_controls.fStyle && shown) {
            const QSignalBlocker quiet(_controls.fStyle);
            _controls.fStyle->clear();
            _controls.fStyle->addItems(titles);
        }
    });
}

void QZTextEditor::setControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*> {
             _controls.pNormal, _controls.pHeading, _controls.pUnderline, _controls.pItalic, _controls.pBold,
             _controls.pLeft, _controls.pCenter, _controls.pRight, _controls.lLink, _controls.NewWindow,
             _controls.fStyle, _controls.RTLButton, _controls.linkButton }) {
        if (control)
            control->setEnabled(enabled);
    }
}

// Decides whether paragraph kinds are read from stored text and written back to it.
bool QZTextEditor::hasParagraphKindControls() const
{
    return _controls.fStyle || _controls.pHeading || _controls.pNormal;
}

// --- Loading and storing -----------------------------------------------------------------------

lq::StyledText QZTextEditor::readStoredText(const QString& stored) const
{
    lq::StyledText text;
    EditorSink sink(*this, pstyle, hasParagraphKindControls(), text);
    StoredTextTokenizer::read(stored, sink);
    return text;
}

// With no element the view is emptied, made read-only and the controls disabled, with changes on
// the document suppressed so that clearing is not counted as an edit.
void QZTextEditor::loadMyTextView(XmlBase* element)
{
    lq::modelFrame(this, "loadMyTextView:", [&] {
        if (!element) {
            if (_ctv) {
                _ctv->setReadOnly(true);
                const SuppressedChanges quiet(_document);
                _ctv->setStyledText(lq::StyledText());
            }
            setControlsEnabled(false);
            return;
        }
        // Controls are enabled as soon as there is an element, even when no view is attached yet.
        setControlsEnabled(true);
        if (!_ctv)
            return;
        _ctv->setReadOnly(false);
        const SuppressedChanges quiet(*element);
        const lq::StyledText text = readStoredText(element->content());
        _ctv->setStyledText(text);
        _ctv->setSelectedRange(element->selectedRange());
        // Empty text has no character to read state from, so normal and left set typing attributes
        // for the first character typed.
        if (text.isEmpty()) {
            normal();
            left();
        }
        // Brings the flags and controls in line with the loaded text and its selection.
        textViewDidChangeTypingAttributes();
    });
}

// Writes both the selection and the content back; nothing is written without an element and a
// view.
void QZTextEditor::saveMyTextView(XmlBase* element)
{
    lq::uiFrame(this, "saveMyTextView:", [&] {
        if (!element || !_ctv)
            return;
        const SuppressedChanges quiet(*element);
        element->setSelectedRange(_ctv->selectedRange());
        element->setContent(createContent());
    });
}

// Only the content is written; the element's stored selection is left as it was.
void QZTextEditor::liveUpdateGetContent(XmlBase* element)
{
    lq::uiFrame(this, "liveUpdateGetContent:", [&] {
        if (element && _ctv)
            element->setContent(createContent());
    });
}

// Without a view the content is an empty string.
QString QZTextEditor::createContent() const
{
    if (!_ctv)
        return QStringLiteral("");
    return writeStoredText(_ctv->styledText(), hasParagraphKindControls());
}

// --- Actions ---------------------------------------------------------------------------------------

lq::Range QZTextEditor::paragraphRange() const
{
    // Widens the selection to whole lines; callers check that a view is present first.
    return _ctv->styledText().lineContentsRangeForRange(_ctv->selectedRange());
}

// Alignment code 1 is right, 2 is centre and anything else is left; direction 1 is right to left
// and anything else left to right. For example (2, 1, 1) gives centred right-to-left text with the
// heading's line spacing.
lq::ParagraphStyle QZTextEditor::paragraphStyle(int alignment, int direction, int kind) const
{
    lq::ParagraphStyle style = pstyle;
    style.alignment = alignment == 1 ? lq::TextAlignment::Right
        : alignment == 2             ? lq::TextAlignment::Center
                                     : lq::TextAlignment::Left;
    style.baseWritingDirection = direction == 1 ? lq::WritingDirection::RightToLeft : lq::WritingDirection::LeftToRight;
    style.lineSpacing = lineSpacingForKind(kind);
    return style;
}

// The flag flips even with nothing selected; then only the typing attributes change, otherwise the
// whole selection is changed as one undo step.
void QZTextEditor::toggleStyle(bool& flag, const std::function<void(lq::Range)>& applyToSelection)
{
    if (!_ctv)
        return;
    flag = !flag;
    const lq::Range selection = _ctv->selectedRange();
    if (selection.length == 0) {
        setTypingAttributes();
        return;
    }
    EditingGroup group(*_ctv);
    applyToSelection(selection);
}

void QZTextEditor::bold()
{
    lq::uiFrame(this, "bold:", [&] {
        toggleStyle(_cBold, [this](lq::Range selection) {
            lq::TextAttributes font;
            // The font comes from the selection's first character (or the kind's font if it has
            // none) and is set over the whole selection, so a selection mixing a 12 and an 18
            // point font ends up all in the first one's font.
            font.font = _ctv->attributesAt(selection.location).font.value_or(fontForKind(_cParagraphType)).withBold(_cBold);
            _ctv->addAttributes(font, selection);
        });
    });
}

void QZTextEditor::italic()
{
    lq::uiFrame(this, "italic:", [&] {
        toggleStyle(_cItalic, [this](lq::Range selection) {
            lq::TextAttributes font;
            font.font =
                _ctv->attributesAt(selection.location).font.value_or(fontForKind(_cParagraphType)).withItalic(_cItalic);
            _ctv->addAttributes(font, selection);
        });
    });
}

void QZTextEditor::underline()
{
    lq::uiFrame(this, "underline:", [&] {
        toggleStyle(_cUnderline, [this](lq::Range selection) {
            // Turning underline off removes the attribute from the selection instead of setting it
            // to zero.
            if (_cUnderline) {
                lq::TextAttributes underlined;
                underlined.underlineStyle = 1;
                _ctv->addAttributes(underlined, selection);
            } else {
                _ctv->removeAttribute(lq::TextKey::underlineStyle, selection);
            }
        });
    });
}

// Applies to every whole paragraph the selection touches, with the current direction and with the
// current kind's line spacing.
void QZTextEditor::changeAlignment(int alignment)
{
    lq::uiFrame(this, "changeAlignment:", [&] {
        if (!_ctv)
            return;
        lq::TextAttributes style;
        style.paragraphStyle = paragraphStyle(alignment, _cDirection, _cParagraphType);
        {
            EditingGroup group(*_ctv);
            _ctv->addAttributes(style, paragraphRange());
        }
        // An empty paragraph has no character to carry the style: typing does.
        setTypingAttributes();
    });
}

// Stores the alignment first, since later style changes such as rtl read it from _cAlignment.
void QZTextEditor::alignAndShow(int alignment)
{
    _cAlignment = alignment;
    changeAlignment(alignment);
    showAlignment(alignment);
}

void QZTextEditor::showAlignment(int alignment)
{
    // Any code other than 1 and 2 shows as Left, matching paragraphStyle.
    setChecked(_controls.pLeft, alignment != 1 && alignment != 2);
    setChecked(_controls.pRight, alignment == 1);
    setChecked(_controls.pCenter, alignment == 2);
}

void QZTextEditor::left()
{
    alignAndShow(0);
}

void QZTextEditor::center()
{
    alignAndShow(2);
}

void QZTextEditor::right()
{
    alignAndShow(1);
}

// Keeps the current alignment and applies it again with the new direction.
void QZTextEditor::rtl(bool rightToLeft)
{
    _cDirection = rightToLeft ? 1 : 0;
    changeAlignment(_cAlignment);
}

// The kind's font is set over whole paragraphs, so bold and italic of their runs are lost and the
// flags are reset to match; normal and heading pass no paragraph style, while fontStyleInt passes
// one built for the kind.
void QZTextEditor::applyParagraphKind(int kind, const std::optional<lq::ParagraphStyle>& style)
{
    if (!_ctv)
        return;
    lq::TextAttributes attributes;
    attributes.font = fontForKind(kind);
    attributes.setValue(lq::TextKey::paragraphKind, kind);
    attributes.paragraphStyle = style;
    {
        EditingGroup group(*_ctv);
        _ctv->addAttributes(attributes, paragraphRange());
    }
    _cParagraphType = kind;
    _cBold = false;
    _cItalic = false;
    _cUnderline = false;
    setTypingAttributes();
    showParagraphKind(kind);
}

void QZTextEditor::showParagraphKind(int kind)
{
    setChecked(_controls.pNormal, kind == 0);
    setChecked(_controls.pHeading, kind == 1);
}

void QZTextEditor::normal()
{
    lq::uiFrame(this, "normal:", [&] { applyParagraphKind(0, std::nullopt); });
}

void QZTextEditor::heading()
{
    lq::uiFrame(this, "heading:", [&] { applyParagraphKind(1, std::nullopt); });
}

// Returns false for a tag it does not handle, so the caller can handle it elsewhere.
bool QZTextEditor::menuCommand(int tag)
{
    switch (tag) {
    case TextMenuTag::bold: bold(); return true;
    case TextMenuTag::italic: italic(); return true;
    case TextMenuTag::underline: underline(); return true;
    case TextMenuTag::heading: heading(); return true;
    case TextMenuTag::normal: normal(); return true;
    case TextMenuTag::left: left(); return true;
    case TextMenuTag::center: center(); return true;
    case TextMenuTag::right: right(); return true;
    default: return false;
    }
}

void QZTextEditor::fontStyle()
{
    if (_controls.fStyle)
        fontStyleInt(_controls.fStyle->currentIndex());
}

void QZTextEditor::fontStyleInt(int kind)
{
    lq::uiFrame(this, "fontStyleInt:", [&] {
        // A pop-up index outside 0 to 5, such as -1 with nothing chosen, applies the normal kind.
        const int known = kind >= 0 && kind <= 5 ? kind : 0;
        applyParagraphKind(known, paragraphStyle(_cAlignment, _cDirection, known));
    });
}

void QZTextEditor::setTypingAttributes()
{
    lq::uiFrame(this, "setTypingAttributes", [&] {
        if (!_ctv)
            return;
        // Clamps the kind the same way as fontStyleInt: a stored kind of 9 types as normal.
        const int kind = _cParagraphType >= 0 && _cParagraphType <= 5 ? _cParagraphType : 0;
        lq::TextAttributes typing;
        typing.paragraphStyle = paragraphStyle(_cAlignment, _cDirection, kind);
        typing.font = fontForKind(kind).withBold(_cBold).withItalic(_cItalic);
        typing.setValue(lq::TextKey::paragraphKind, kind);
        if (_cUnderline)
            typing.underlineStyle = 1;
        _ctv->setTypingAttributes(typing);
    });
}

// --- Links -----------------------------------------------------------------------------------------

QString QZTextEditor::linkText(const QVariant& link) const
{
    if (link.typeId() == QMetaType::QString)
        return link.toString();
    if (!isPageNumber(link) || !_document)
        return QString();
    const long long number = link.toLongLong();
    for (const std::shared_ptr<XmlBase>& item : _document->webItems()) {
        if (XmlAlbum* page = XmlAlbum::cast(item.get()); page && page->pageSeqNumber() == number)
            return page->externalLink();
    }
    return QString();
}

// Shows the LinkTarget's link when one is set, otherwise the link under the cursor; New Window is
// checked only when there is a valid link.
void QZTextEditor::displayLinkParams()
{
    lq::uiFrame(this, "displayLinkParams", [&] {
        const QVariant link = _linkTarget ? _linkTarget->getLink() : _link;
        const int newWindow = _linkTarget ? _linkTarget->getNewWindow() : _newWindow;
        // The field the user is typing into is not written over.
        if (_controls.lLink && !_editingLinkField)
            _controls.lLink->setText(linkText(link));
        setChecked(_controls.NewWindow, link.isValid() && newWindow != 0);
    });
}

// The rollback keeps _editingLinkField set only while the link is applied, so a refresh set off by
// that change does not overwrite the text being typed.
void QZTextEditor::controlTextDidChange()
{
    if (!_controls.lLink)
        return;
    const QScopedValueRollback editing(_editingLinkField, true);
    const QString text = _controls.lLink->text();
    const int newWindow = _controls.NewWindow && _controls.NewWindow->isChecked() ? 1 : 0;
    // Clearing the field removes the link.
    if (text.isEmpty())
        linkNewWindow(QVariant(), 0);
    else
        linkNewWindow(lq::magicLinkMaker(text), newWindow);
}

// With a LinkTarget the link goes to it and the text is left alone.
void QZTextEditor::linkNewWindow(const QVariant& link, int newWindow)
{
    lq::uiFrame(this, "link:newWindow:", [&] {
        if (_linkTarget) {
            _linkTarget->setLink(link);
            _linkTarget->setNewWindow(newWindow);
            return;
        }
        if (!_ctv)
            return;
        const lq::StyledText text = _ctv->styledText();
        const lq::Range selection = _ctv->selectedRange();
        // A cursor at the very end of the text has no character to link, so nothing changes.
        if (text.isEmpty() || selection.location >= text.length())
            return;
        lq::Range range = selection;
        // With nothing selected, the link run under the cursor is used when there is one,
        // otherwise the word: in "see here" with the cursor at 5 the range is {4, 4}.
        if (range.length == 0) {
            range = text.attributesAt(selection.location).contains(lq::TextKey::link)
                ? text.longestEffectiveRange(lq::TextKey::link, selection.location)
                : wordRangeAt(text.string(), selection.location);
        }
        if (range.length == 0)
            return;
        const bool address = link.typeId() == QMetaType::QString && !link.toString().isEmpty();
        // A valid link that is neither a non-empty string nor a page number changes nothing.
        if (link.isValid() && !address && !isPageNumber(link))
            return;
        EditingGroup group(*_ctv);
        // Removing a link also removes its foreground colour, so the text loses the link colour.
        if (!link.isValid()) {
            _ctv->removeAttribute(lq::TextKey::link, range);
            _ctv->removeAttribute(lq::TextKey::linkNewWindow, range);
            _ctv->removeAttribute(lq::TextKey::foregroundColour, range);
            return;
        }
        lq::TextAttributes linked;
        linked.foregroundColour = linkColour;
        linked.setValue(lq::TextKey::link, link);
        linked.setValue(lq::TextKey::linkNewWindow, newWindow != 0 ? 1 : 0);
        _ctv->addAttributes(linked, range);
    });
}

void QZTextEditor::clickNew()
{
    setLinkNewWindow(_controls.NewWindow && _controls.NewWindow->isChecked() ? 1 : 0);
}

// Without a LinkTarget the flag changes only when the character at the cursor is linked, and then
// over that whole link run.
void QZTextEditor::setLinkNewWindow(int newWindow)
{
    lq::uiFrame(this, "setLinkNewWindow:", [&] {
        if (_linkTarget) {
            _linkTarget->setNewWindow(newWindow);
            return;
        }
        if (!_ctv)
            return;
        const lq::StyledText text = _ctv->styledText();
        const quint32 at = _ctv->selectedRange().location;
        if (at >= text.length() || !text.attributesAt(at).contains(lq::TextKey::link))
            return;
        lq::TextAttributes flag;
        flag.setValue(lq::TextKey::linkNewWindow, newWindow != 0 ? 1 : 0);
        _ctv->addAttributes(flag, text.longestEffectiveRange(lq::TextKey::link, at));
    });
}

QVariant QZTextEditor::link() const
{
    return _linkTarget ? _linkTarget->getLink() : _link;
}

// The opener decides how the link is chosen; it is expected to hand it back through setEasyLink.
void QZTextEditor::easyLink()
{
    if (_easyLinkOpener)
        _easyLinkOpener->easyLink(this);
}

// The field is written here as well, since the link did not come from typing into it.
void QZTextEditor::setEasyLink(const QVariant& link)
{
    lq::uiFrame(this, "setEasyLink:", [&] {
        linkNewWindow(link, _controls.NewWindow && _controls.NewWindow->isChecked() ? 1 : 0);
        if (_controls.lLink)
            _controls.lLink->setText(linkText(link));
    });
}

// --- What the view reports ----------------------------------------------------------------------

void QZTextEditor::textViewDidChangeTypingAttributes()
{
    if (!_ctv)
        return;
    // A selection shows the attributes of its first character.
    const lq::Range selection = _ctv->selectedRange();
    const lq::TextAttributes typing =
        selection.length > 0 ? _ctv->attributesAt(selection.location) : _ctv->typingAttributes();
    // Text without a paragraph style reads as left aligned and left to right.
    _cAlignment = 0;
    _cDirection = 0;
    if (typing.paragraphStyle) {
        const int code = typing.paragraphStyle->alignmentCode();
        _cAlignment = code == 1 || code == 2 ? code : 0;
        _cDirection = typing.paragraphStyle->baseWritingDirection == lq::WritingDirection::RightToLeft ? 1 : 0;
    }
    _cBold = typing.font && typing.font->isBold();
    _cItalic = typing.font && typing.font->isItalic();
    // Text without a stored kind reads as kind 0, the normal one.
    _cParagraphType = typing.value(lq::TextKey::paragraphKind).toInt();
    _cUnderline = typing.isUnderlined();
    _link = typing.value(lq::TextKey::link);
    _newWindow = typing.value(lq::TextKey::linkNewWindow).toInt();

    showParagraphKind(_cParagraphType);
    setChecked(_controls.pBold, _cBold);
    setChecked(_controls.pItalic, _cItalic);
    setChecked(_controls.pUnderline, _cUnderline);
    setChecked(_controls.RTLButton, _cDirection == 1);
    showAlignment(_cAlignment);
    // The pop-up moves only when it has an item for the kind, with its signals blocked so that
    // showing the kind does not apply it again.
    if (_controls.fStyle && _cParagraphType >= 0 && _controls.fStyle->count() > _cParagraphType) {
        const QSignalBlocker quiet(_controls.fStyle);
        _controls.fStyle->setCurrentIndex(_cParagraphType);
    }
    displayLinkParams();
}

// Runs for every change of the document's content, typing included.
void QZTextEditor::textStorageWillProcessEditing(int position, int charsRemoved, int charsAdded)
{
    if (!_ctv)
        return;
    QTextDocument* document = _ctv->document();
    // A space typed right after a link ends the link.
    if (charsAdded == 1 && charsRemoved == 0 && document->characterAt(position) == u' ') {
        const lq::StyledText text = _ctv->styledText();
        const quint32 index = lq::indexForDocumentPosition(document, position);
        lq::Range run;
        // The space has taken the link from the typing attributes when its link run ends right
        // after it: with "site" linked at 0 to 3 and a space typed at 4, the run is {0, 5} and 5
        // == 4 + 1, so the link comes off the space alone.
        if (index < text.length() && text.attributesAt(index, &run).contains(lq::TextKey::link)
            && run.end() == quint64(index) + 1) {
            const lq::Range space { index, 1 };
            _ctv->removeAttribute(lq::TextKey::link, space);
            _ctv->removeAttribute(lq::TextKey::linkNewWindow, space);
            _ctv->removeAttribute(lq::TextKey::foregroundColour, space);
        }
    }
    // Every change of the view's text marks the document as changed.
    if (_document)
        _document->updateChangeCount(DocumentBase::ChangeDone);
}

void QZTextEditor::textStorageDidProcessEditing()
{
    // The live update, when one is set, runs after every change of content.
    if (_liveUpdate)
        _liveUpdate();
}
