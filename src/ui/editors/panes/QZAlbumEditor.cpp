/*
 * Builds and drives the editor pane for one album page: its title, a description text area, a grid
 * of the page's photos and a caption area for a single chosen photo. album() picks the page from
 * the host's current object, and every action returns early when there is none. loadEditor fills
 * the widgets from the page and saveEditor writes them back. A click in the grid stores the
 * caption of the photo chosen before it and then loads the next one. The chosen photo is kept only
 * as a UUID string and looked up again on each use, so refreshEditor can tell when it has left the
 * page.
 */
#include "ui/editors/panes/QZAlbumEditor.h"

#include "document/MyDocument.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/QZArraySelectView2.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "model/core/SuppressedChanges.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ActionConnection.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/SplitView.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <typeinfo>

// The heading above the caption reads chooseHeading while no photo is chosen and captionHeading
// while one is; clearLastPhotoUUID and setLastPhotoUUID switch between them.
const QString QZAlbumEditor::chooseHeading = QStringLiteral("Select Photo Above to Edit Caption");
const QString QZAlbumEditor::captionHeading = QStringLiteral("Caption for Selected Photo");
// File types offered by the Add Photos panel; each extension is listed in lower and in upper case,
// so both spellings are accepted.
const QStringList QZAlbumEditor::photoFileTypes { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
    QStringLiteral("gif"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("JPG"),
    QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("GIF"), QStringLiteral("TIF"), QStringLiteral("TIFF"),
    QStringLiteral("BMP") };

namespace {

// The grid's cells.
const QSizeF photoItemSize(120, 90);

// Horizontal layout with no margins and 4-pixel spacing, shared by the title row and the caption's
// link row.
QHBoxLayout* tightRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    return row;
}

} // namespace

QZAlbumEditor::QZAlbumEditor(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QZAlbumEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(buildTitleRow());

    _description = new TextEditorArea(QStringLiteral("Description"), {}, this);
    _arrayView = new QZArraySelectView2;
    _arrayView->setItemSize(photoItemSize);
    // The grid's target action opens the selected photo as the host's current object, while a
    // plain click only chooses it for the caption below.
    _arrayView->setTargetAction([this](QZArraySelectView2*) { arrayAction(); });
    _arrayView->setClick([this](QZArraySelectView2*) { arrayClick(); });
    _arrayView->setDragDropEnabled(true);

    _albumSplitter = new SplitView(Qt::Vertical);
    _albumSplitter->addWidget(_arrayView->makeScrollView());
    _albumSplitter->addWidget(buildCaptionArea());
    _albumSplitter->setStretchFactor(0, 1);
    // The description splitter and the album splitter are constrained by separate hooks, so each
    // divider applies its own rule while it is dragged.
    _albumSplitter->setConstrainHook([this](int proposed, int) { return constrainAlbumDivider(proposed); });

    _mainSplitter = new SplitView(Qt::Vertical, this);
    _mainSplitter->addWidget(_description);
    _mainSplitter->addWidget(_albumSplitter);
    _mainSplitter->setStretchFactor(1, 1);
    _mainSplitter->setConstrainHook([this](int proposed, int) { return constrainMainDivider(proposed); });
    // The dividers decide how small the areas get: they may close them.
    _description->setMinimumHeight(1);
    _albumSplitter->setMinimumHeight(1);
    // Starting sizes: 160 for the description and 480 for the grid and caption together, which
    // split that share 260 to 220.
    _mainSplitter->setSizes({ 160, 480 });
    _albumSplitter->setSizes({ 260, 220 });
    column->addWidget(_mainSplitter, 1);

    // Starts in Link on Words mode, with the alternate text field hidden, and with no chosen
    // photo, so the caption area stays empty and disabled until a photo is clicked.
    changeLinkType(LinkOnWords);
    clearLastPhotoUUID();
}

QZAlbumEditor::~QZAlbumEditor() = default;

QWidget* QZAlbumEditor::buildTitleRow()
{
    auto* holder = new QWidget(this);
    auto* row = tightRow();
    holder->setLayout(row);
    row->addWidget(new MyLabel(0, QStringLiteral("Title"), holder));
    _albumTitle = new MyTextField(0, holder);
    _albumTitle->setToolTip(QStringLiteral("The page's title"));
    row->addWidget(_albumTitle, 1);
    // textEdited is emitted only for the user's typing, not for setText, so loadEditor filling the
    // title does not mark the document changed.
    lq::connectAction(_albumTitle, &QLineEdit::textEdited, this, "controlTextDidChange:", [this] { markChanged(); });
    _addPhotos = new MyButton(0, QStringLiteral("Add Photos…"), holder);
    _addPhotos->setToolTip(QStringLiteral("Chooses picture files to add to this page, after its last photo"));
    lq::connectAction(_addPhotos, &QPushButton::clicked, this, "addPhotos:", [this] { addPhotos(); });
    row->addWidget(_addPhotos);
    auto* siteSettings = new MyButton(0, QStringLiteral("Site Settings"), holder);
    siteSettings->setToolTip(QStringLiteral("Edits the masthead, the footer and the pages of the site"));
    lq::connectAction(siteSettings, &QPushButton::clicked, this, "editMastHead:", [this] { editMastHead(); });
    row->addWidget(siteSettings);
    auto* payPalButton = new MyButton(0, QStringLiteral("PayPal"), holder);
    payPalButton->setToolTip(QStringLiteral("Sells this page's photos through PayPal"));
    lq::connectAction(payPalButton, &QPushButton::clicked, this, "PayPal:", [this] { payPal(); });
    row->addWidget(payPalButton);
    return holder;
}

QWidget* QZAlbumEditor::buildCaptionArea()
{
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    _selectPhotoText = new MyLabel(0, chooseHeading, area);
    QFont bold = _selectPhotoText->font();
    bold.setBold(true);
    _selectPhotoText->setFont(bold);
    column->addWidget(_selectPhotoText);

    QZTextEditor::ControlOptions options;
    options.kindPopUp = false;
    _caption = new TextEditorArea(QString(), options, area);
    column->addWidget(_caption, 1);

    // The link controls go in a row of their own, after the link type.
    auto* linkRow = tightRow();
    _imageLink = new MyPopUpButton(0, area);
    _imageLink->addItemWithTag(QStringLiteral("Link on Words"), LinkOnWords);
    _imageLink->addItemWithTag(QStringLiteral("Link on Photo"), LinkOnPhoto);
    _imageLink->addItemWithTag(QStringLiteral("Alternate Text"), AlternateText);
    _imageLink->setToolTip(QStringLiteral("Links selected words of the caption, links the whole photo, or edits the "
                                          "text shown in place of the photo"));
    lq::connectAction(_imageLink, &QComboBox::activated, this, "changeLinkType:",
                      [this] { changeLinkType(_imageLink->currentIndex()); });
    linkRow->addWidget(_imageLink);
    const QZTextEditor::Controls& controls = _caption->editor()->controls();
    // Moves the caption editor's link field, link button and new-window button out of its own link
    // row and into this row after the pop-up. The link field takes the stretch; the alternate text
    // field added next also stretches, and showLinkControls shows only one of the two at a time.
    for (QWidget* control : std::initializer_list<QWidget*> { controls.lLink, controls.linkButton, controls.NewWindow }) {
        _caption->linkRow()->removeWidget(control);
        control->setParent(area);
        linkRow->addWidget(control, control == controls.lLink ? 1 : 0);
    }
    _altText = new MyTextField(0, area);
    _altText->setPlaceholderText(QStringLiteral("Shown in place of the photo"));
    linkRow->addWidget(_altText, 1);
    column->addLayout(linkRow);
    return area;
}

// --- Editor panel -----------------------------------------------------------------------------

void QZAlbumEditor::setDocument(EditorHost* document)
{
    _document = document;
    _description->setHost(document);
    _caption->setHost(document);
    _arrayView->setVerdaneDocument(document);
}

// Returns the page only when a host is set and its current object is exactly an XmlAlbum, so a
// non-null result also means _document is set.
XmlAlbum* QZAlbumEditor::album() const
{
    if (!_document)
        return nullptr;
    const std::shared_ptr<XmlBase> current = _document->currentObject();
    // Groups are album pages too, with a panel of their own.
    if (!current || typeid(*current) != typeid(XmlAlbum))
        return nullptr;
    return XmlAlbum::cast(current.get());
}

// Maps the grid's first selected index into the page's photo list; no selection (a negative
// index), an index past the end or an element that is not an XmlPhoto gives null.
std::shared_ptr<XmlPhoto> QZAlbumEditor::photoAtSelection(XmlAlbum& page) const
{
    const XmlBaseList photos = page.photoObjects();
    const int index = _arrayView->firstSelectedItem();
    if (index < 0 || index >= photos.size())
        return nullptr;
    return std::dynamic_pointer_cast<XmlPhoto>(photos[index]);
}

// Looks the photo up again by UUID on each call; an empty id, an id that no longer resolves or an
// object that is not a photo gives null.
std::shared_ptr<XmlPhoto> QZAlbumEditor::chosenPhoto() const
{
    if (_lastPhotoUUID.isEmpty())
        return nullptr;
    return std::dynamic_pointer_cast<XmlPhoto>(XmlBase::UUID(_lastPhotoUUID));
}

void QZAlbumEditor::loadEditor()
{
    lq::uiFrame(this, "loadEditor", [&] {
        XmlAlbum* page = album();
        if (!page)
            return;
        _description->editor()->loadMyTextView(page->webcontent().get());
        _albumTitle->setText(page->content());
        // The grid must show this page before photoAtSelection reads its selection, or the index
        // would refer to the previous page's photos.
        _arrayView->setXmlBase(page->UUID());
        _arrayView->fitMe();
        if (const std::shared_ptr<XmlPhoto> photo = photoAtSelection(*page)) {
            // Selects the found item again through selectIndexClearAll and chooses its photo; with
            // no valid selection the caption area is cleared.
            _arrayView->selectIndexClearAll(_arrayView->firstSelectedItem(), true);
            setLastPhotoUUID(photo->UUID());
        } else {
            clearLastPhotoUUID();
        }
    });
}

void QZAlbumEditor::addPhotos()
{
    lq::uiFrame(this, "addPhotos:", [&] {
        if (!album())
            return;
        lq::FilePanelRequest request;
        request.window = window();
        request.title = QStringLiteral("Add Photos");
        request.prompt = QStringLiteral("Add");
        // The folder it last took pictures from, else the user's pictures.
        request.folder = _document ? _document->photoFolder() : QString();
        if (request.folder.isEmpty() || !QFileInfo(request.folder).isDir())
            request.folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QFileInfo(request.folder).isDir())
            request.folder = QDir::homePath();
        request.fileTypes = photoFileTypes;
        request.typesLabel = QStringLiteral("Pictures");
        const QStringList chosen = lq::modalHandler().runOpenFilesPanel(request);
        if (chosen.isEmpty())
            return;
        // The folder of the first chosen file is remembered for the next time the panel opens; the
        // files themselves are handed to the grid to add.
        if (_document)
            _document->setPhotoFolder(QFileInfo(chosen.first()).absolutePath());
        _arrayView->addFiles(chosen);
    });
}

void QZAlbumEditor::saveEditor()
{
    lq::uiFrame(this, "saveEditor", [&] {
        XmlAlbum* page = album();
        if (!page)
            return;
        {
            const SuppressedChanges quiet(*page);
            _description->editor()->saveMyTextView(page->webcontent().get());
            page->setContent(_albumTitle->text());
        }
        saveChosenPhoto();
    });
}

// Writes the caption editor and the alternate text field into the chosen photo; with no chosen
// photo nothing is stored.
void QZAlbumEditor::saveChosenPhoto()
{
    const std::shared_ptr<XmlPhoto> photo = chosenPhoto();
    if (!photo)
        return;
    _caption->editor()->saveMyTextView(photo->caption().get());
    // The alternate text is no text the user types into the page: a
    // changed one marks the document when it is stored.
    if (_altText->text() != photo->altText())
        photo->setAltText(_altText->text());
}

void QZAlbumEditor::refreshEditor()
{
    lq::uiFrame(this, "refreshEditor", [&] {
        XmlAlbum* page = album();
        if (!page)
            return;
        // Lays the grid out again for the current photos before the chosen one is checked.
        _arrayView->fitMe();
        // A chosen photo that left the page (deleted, or dragged elsewhere)
        // is chosen no more; what was typed for it is kept with it.
        if (const std::shared_ptr<XmlPhoto> photo = chosenPhoto(); photo && photo->parent() != page) {
            saveChosenPhoto();
            clearLastPhotoUUID();
        }
    });
}

int QZAlbumEditor::getMenuItemState(int tag)
{
    // The tag is ignored here: the state is combined over both text editors through
    // TextEditorArea.
    Q_UNUSED(tag);
    return TextEditorArea::menuItemState({ caption(), description() });
}

void QZAlbumEditor::menuClicked(int tag)
{
    TextEditorArea::menuClicked(tag, { caption(), description() });
}

void QZAlbumEditor::enableRTL(int flag)
{
    // Any nonzero flag turns right-to-left on, in both the caption and the description editors.
    caption()->enableRTL(flag != 0);
    description()->enableRTL(flag != 0);
}

// --- The chosen photo ------------------------------------------------------------------------

void QZAlbumEditor::clearLastPhotoUUID()
{
    lq::uiFrame(this, "clearLastPhotoUUID", [&] {
        _lastPhotoUUID = QStringLiteral("");
        _arrayView->clearSelection();
        _arrayView->update();
        caption()->loadMyTextView(nullptr);
        caption()->displayLinkParams();
        _altText->clear();
        _altText->setEnabled(false);
        _selectPhotoText->setText(chooseHeading);
        _imageLink->setEnabled(false);
    });
}

void QZAlbumEditor::setLastPhotoUUID(const QString& uuid)
{
    lq::uiFrame(this, "setLastPhotoUUID:", [&] {
        // The id is stored first because chosenPhoto resolves it from _lastPhotoUUID.
        _lastPhotoUUID = uuid;
        const std::shared_ptr<XmlPhoto> photo = chosenPhoto();
        if (!photo) {
            clearLastPhotoUUID();
            return;
        }
        caption()->loadMyTextView(photo->caption().get());
        caption()->displayLinkParams();
        _altText->setText(photo->altText());
        _altText->setEnabled(true);
        _selectPhotoText->setText(captionHeading);
        _imageLink->setEnabled(true);
    });
}

void QZAlbumEditor::arrayClick()
{
    lq::uiFrame(this, "arrayClick:", [&] {
        XmlAlbum* page = album();
        if (!page)
            return;
        // The previous photo's caption is stored before the editor loads the next one; otherwise
        // what was typed for it would be replaced unsaved.
        saveChosenPhoto();
        if (const std::shared_ptr<XmlPhoto> photo = photoAtSelection(*page))
            setLastPhotoUUID(photo->UUID());
        else
            clearLastPhotoUUID();
    });
}

void QZAlbumEditor::arrayAction()
{
    lq::uiFrame(this, "arrayAction:", [&] {
        XmlAlbum* page = album();
        if (!page)
            return;
        // album() being non-null already means _document is set, which is why _document is used
        // without its own check here.
        if (const std::shared_ptr<XmlPhoto> photo = photoAtSelection(*page))
            _document->setCurrentObject(photo.get());
    });
}

// --- Link type ------------------------------------------------------------------------------------

void QZAlbumEditor::changeLinkType(int index)
{
    lq::uiFrame(this, "changeLinkType:", [&] {
        switch (index) {
        case LinkOnWords:
            caption()->setLinkTarget(nullptr);
            showLinkControls(true);
            break;
        case LinkOnPhoto:
            caption()->setLinkTarget(this);
            showLinkControls(true);
            break;
        case AlternateText:
            caption()->setLinkTarget(nullptr);
            showLinkControls(false);
            break;
        default:
            return;
        }
        if (_imageLink->currentIndex() != index)
            _imageLink->setCurrentIndex(index);
    });
}

void QZAlbumEditor::showLinkControls(bool linkShown)
{
    // Either the link field and its two buttons show, or the alternate text field does; never
    // both.
    linkList()->setVisible(linkShown);
    newWindowButton()->setVisible(linkShown);
    easyButton()->setVisible(linkShown);
    _altText->setVisible(!linkShown);
}

// --- The photo's own link ---------------------------------------------------------------------

QVariant QZAlbumEditor::getLink()
{
    return lq::uiFrame(this, "getLink", [&]() -> QVariant {
        const std::shared_ptr<XmlPhoto> photo = album() ? chosenPhoto() : nullptr;
        // With no album page or no chosen photo the link reads as an empty string.
        if (!photo)
            return QStringLiteral("");
        return photo->caption()->embeddedLink();
    });
}

int QZAlbumEditor::getNewWindow()
{
    return lq::uiFrame(this, "getNewWindow", [&] {
        const std::shared_ptr<XmlPhoto> photo = album() ? chosenPhoto() : nullptr;
        return photo ? photo->caption()->newWindow() : 0;
    });
}

void QZAlbumEditor::setLink(const QVariant& link)
{
    lq::uiFrame(this, "setLink:", [&] {
        if (const std::shared_ptr<XmlPhoto> photo = album() ? chosenPhoto() : nullptr)
            photo->caption()->setEmbeddedLink(link.isValid() ? link : QVariant(QStringLiteral("")));
    });
}

void QZAlbumEditor::setNewWindow(int newWindow)
{
    lq::uiFrame(this, "setNewWindow:", [&] {
        if (const std::shared_ptr<XmlPhoto> photo = album() ? chosenPhoto() : nullptr)
            photo->caption()->setNewWindow(newWindow);
    });
}

// --- Other actions ----------------------------------------------------------------------------------

void QZAlbumEditor::editMastHead()
{
    lq::uiFrame(this, "editMastHead:", [&] {
        XmlSite* site = _document ? _document->document().site() : nullptr;
        // Site Settings makes the site's home page the host's current object; without a site or
        // home page nothing happens.
        if (site && site->homepage())
            _document->setCurrentObject(site->homepage());
    });
}

void QZAlbumEditor::payPal()
{
    if (_document)
        _document->switchToPayPalEditor();
}

void QZAlbumEditor::markChanged()
{
    if (_document)
        _document->document().updateChangeCount(DocumentBase::ChangeDone);
}

// --- Dividers --------------------------------------------------------------------------------------

int QZAlbumEditor::constrainMainDivider(int proposed) const
{
    // A position below descriptionOpen snaps open to descriptionOpen if it is past
    // descriptionSnap, and otherwise to 0, closing the description. A position within
    // lowerAreaSnap of the bottom goes all the way down, closing the grid and caption. For a
    // splitter 640 high with a 6-pixel handle, the bottom is 634.
    int position = proposed;
    if (position < descriptionOpen)
        position = position > descriptionSnap ? descriptionOpen : 0;
    const int bottom = _mainSplitter->height() - _mainSplitter->handleWidth();
    if (position > bottom - lowerAreaSnap)
        position = bottom;
    return position;
}

int QZAlbumEditor::constrainAlbumDivider(int proposed) const
{
    // The grid is never made smaller than gridMinimum; the caption area below it may shrink to
    // nothing.
    return std::max(proposed, gridMinimum);
}

// --- Parts -------------------------------------------------------------------------------------------

QZTextEditor* QZAlbumEditor::description() const
{
    return _description->editor();
}

QZTextEditor* QZAlbumEditor::caption() const
{
    return _caption->editor();
}

// The link controls are reached through the caption editor's controls even after being moved into
// the pane's own link row, so showLinkControls finds them wherever they are laid out.
QLineEdit* QZAlbumEditor::linkList() const
{
    return _caption->editor()->controls().lLink;
}

QAbstractButton* QZAlbumEditor::newWindowButton() const
{
    return _caption->editor()->controls().NewWindow;
}

QAbstractButton* QZAlbumEditor::easyButton() const
{
    return _caption->editor()->controls().linkButton;
}
