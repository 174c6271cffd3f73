/*
 * The photo editor's pane: a canvas area with the tool buttons, Previous and Next, and a zoom
 * scroll view holding the canvas view, beside a scrolling column of callout, picture and thumbnail
 * groups. The callout and thumbnail builders only make and place their controls; the constructor
 * then hands them to the canvas and thumbnail views, which connect them. The shown photo is kept
 * in _editObj. loadEditor takes the document's current photo, moves the backstore claim to it and
 * attaches its canvas to both views; saveEditor writes the show-objects box back and remakes the
 * internal images; releaseEditor detaches everything and drops the claim. Turning or replacing the
 * picture reloads the pane by making the same photo current again.
 */
#include "ui/editors/photo/QZImageWell.h"

#include "document/MyDocument.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/photo/CanvasToolIcons.h"
#include "ui/editors/photo/IWButton.h"
#include "ui/editors/photo/IWCanvasView.h"
#include "ui/editors/photo/IWThumbView.h"
#include "ui/editors/photo/PhotoEditorTags.h"
#include "ui/editors/photo/ZoomScrollView.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlDrawObject.h"
#include "model/imaging/XmlImage.h"
#include "model/imaging/XmlShape.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhoto.h"
#include "platform/DelayedCall.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ActionConnection.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/FoldingRow.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyColorWell.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/MySlider.h"
#include "ui/widgets/MyStepper.h"
#include "ui/widgets/SheetBuilder.h"
#include "ui/widgets/ScreenText.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Tag = PhotoEditorTag;

const QString QZImageWell::replaceTitle = QStringLiteral("Replace Image");
const QString QZImageWell::replacePrompt = QStringLiteral("Replace");

namespace {

// Twelve shape buttons laid out in rows of four, so there are three rows; shape 5 sits at row 1,
// column 1 (5 / 4 and 5 % 4).
constexpr int shapeCount = 12;
constexpr int shapeColumns = 4;
// The border is at most this wide.
constexpr int maximumBorderWidth = 50;
// The top of the line-width slider, in points; the slider itself counts tenths, so its range is 0
// to 200.
constexpr int maximumThickness = 20;

// A row of controls side by side, for one row of a form.
QWidget* row(std::initializer_list<QWidget*> controls)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    // No margins, so the row lines up with the other fields of its form.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget* control : controls)
        layout->addWidget(control);
    return holder;
}

} // namespace

QZImageWell::QZImageWell(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QZImageWell"));
    // Filled in by the builders below and handed to the canvas view only once the thumbnail view
    // exists.
    IWCanvasView::Controls canvasControls;
    IWThumbView::Controls thumbControls;

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(4, 4, 4, 4);
    auto* canvasArea = new QWidget(this);
    buildCanvasArea(canvasArea, canvasControls);
    columns->addWidget(canvasArea, 1);

    auto* side = new QWidget;
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->addWidget(buildCalloutGroup(canvasControls));
    sideColumn->addWidget(buildPictureGroup());
    sideColumn->addWidget(buildThumbnailGroup(thumbControls));
    sideColumn->addStretch(1);
    auto* sideScroller = new QScrollArea(this);
    sideScroller->setWidget(side);
    sideScroller->setWidgetResizable(true);
    sideScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroller->setFrameShape(QFrame::NoFrame);
    // The side column never scrolls sideways, so its width is the column's own width plus room for
    // the vertical bar, which would otherwise cover the controls.
    sideScroller->setFixedWidth(side->sizeHint().width() + sideScroller->verticalScrollBar()->sizeHint().width());
    columns->addWidget(sideScroller);

    // thumbview is created in buildThumbnailGroup, so the canvas controls can name it only after
    // all three groups are built.
    canvasControls.thumbView = thumbview;
    canvasview->setControls(canvasControls);
    thumbview->setControls(thumbControls);
    thumbview->setMaster(this);

    // A shape button is always selected: updateGUI and showShapeAttribute dereference
    // shapeselected without a check.
    shapeselected = _shapeButtons[0];
    shapeselected->setChecked(true);
    showShapeAttribute();
    // The label is emptied after showShapeAttribute has set it; the stepper keeps the range and
    // value that call gave it.
    shapeLabel1->setText(QString());
    borderWidthStepper->setValue(0);
}

QZImageWell::~QZImageWell()
{
    // Delayed calls made for this pane, such as the replaceImage2: step, are dropped before the
    // pane goes, so none can run on it afterwards.
    lq::cancelAll(this);
    releaseEditor();
}

// --- Building the pane --------------------------------------------------------------------------

void QZImageWell::buildCanvasArea(QWidget* area, IWCanvasView::Controls& controls)
{
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    // The tools, then Previous and Next at the right: under the tools where
    // the pane is too narrow for both.
    auto* toolRow = new FoldingRow(area);
    auto* tools = new QHBoxLayout(toolRow->first());
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    // Each button's tag is Tag::firstTool plus its tool number, and it is stored at that tool
    // number in controls.tools.
    for (int tool = 0; tool < IWCanvasView::ToolCount; ++tool) {
        auto* button = new MyButton(Tag::firstTool + tool, QString(), toolRow->first());
        button->setIcon(canvasToolIcon(tool));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(lq::plainToolTip(canvasToolName(tool)));
        button->setFixedSize(32, 30);
        tools->addWidget(button);
        controls.tools[static_cast<std::size_t>(tool)] = button;
    }
    tools->addStretch(1);
    auto* browse = new QHBoxLayout(toolRow->second());
    browse->setContentsMargins(0, 0, 0, 0);
    browse->setSpacing(2);
    browse->addStretch(1);
    auto* previous = new MyButton(Tag::previousPhoto, QStringLiteral("Previous"), toolRow->second());
    auto* next = new MyButton(Tag::nextPhoto, QStringLiteral("Next"), toolRow->second());
    previous->setToolTip(QStringLiteral("Shows the album's previous photo"));
    next->setToolTip(QStringLiteral("Shows the album's next photo"));
    lq::connectAction(previous, &QPushButton::clicked, this, "prevImage:", [this] { prevImage(); });
    lq::connectAction(next, &QPushButton::clicked, this, "nextImage:", [this] { nextImage(); });
    browse->addWidget(previous);
    browse->addWidget(next);
    column->addWidget(toolRow);

    // The canvas view is made without a parent; setSubView puts it into the scroll view, which
    // then owns it, and measures it once.
    _scrollView = new ZoomScrollView(area);
    canvasview = new IWCanvasView;
    _scrollView->setSubView(canvasview);
    column->addWidget(_scrollView, 1);
    // The zoom pop-up belongs to the scroll view, but its choices are acted on by the canvas view.
    controls.zoomButton = _scrollView->zoomButton();
    connect(_scrollView->centerButton(), &QPushButton::clicked, canvasview, [this] { canvasview->centerButton(); });
}

QWidget* QZImageWell::buildCalloutGroup(IWCanvasView::Controls& controls)
{
    auto* group = new QGroupBox(QStringLiteral("Callout"));
    // The canvas view connects its own controls: the builder only makes and places them.
    SheetBuilder builder(group, this, {});
    controls.fLeft = new MyButton(Tag::alignLeft, QStringLiteral("Left"), group);
    controls.fCenter = new MyButton(Tag::alignCenter, QStringLiteral("Centre"), group);
    controls.fRight = new MyButton(Tag::alignRight, QStringLiteral("Right"), group);
    builder.form()->addRow(lq::plainLabel(QStringLiteral("Text")), row({ controls.fLeft, controls.fCenter, controls.fRight }));
    controls.cBkgnd = builder.label(QStringLiteral("Fill")).colorWell(Tag::calloutBackground);
    controls.cFrgnd = builder.label(QStringLiteral("Line")).colorWell(Tag::calloutForeground);
    controls.cBkgnd->setToolTip(QStringLiteral("The fill of the selected callout, or the picture's background"));
    controls.cFrgnd->setToolTip(QStringLiteral("The line and text colour of the selected callout"));
    controls.scaler = builder.label(QStringLiteral("Line width")).slider(Tag::thickness, 0, maximumThickness * IWCanvasView::thicknessSteps);
    // Where a new callout starts.
    controls.scaler->setValue(static_cast<int>(XmlDrawObject::create()->thickness() * IWCanvasView::thicknessSteps));
    controls.Status = builder.label(QStringLiteral("Size")).text(Tag::sizeField, QString());
    return group;
}

QWidget* QZImageWell::buildPictureGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Picture"));
    // Controls made by this builder report to controlChanged, which picks the action by the
    // control's tag.
    SheetBuilder builder(group, this, [this](QWidget* sender) { controlChanged(sender); });

    auto* shapes = new QWidget(group);
    auto* grid = new QGridLayout(shapes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // A QButtonGroup is exclusive by default, so checking one shape button unchecks the others.
    auto* exclusive = new QButtonGroup(shapes);
    for (int shape = 0; shape < shapeCount; ++shape) {
        // shapeButton later reads the shape kind back from the button's tag().
        auto* button = new IWButton(shape, shapes);
        button->setCheckable(true);
        button->setFixedSize(IWButton::iconWidth + 12, IWButton::iconHeight + 10);
        exclusive->addButton(button);
        grid->addWidget(button, shape / shapeColumns, shape % shapeColumns);
        lq::connectAction(button, &QPushButton::clicked, this, "shapeButton:", [this, button] { shapeButton(button); });
        _shapeButtons[static_cast<std::size_t>(shape)] = button;
    }
    builder.form()->addRow(shapes);

    shapeLabel1 = new MyLabel(Tag::shapeLabel, QString(), group);
    // Range 0 to 0 at first; showShapeAttribute gives it the selected shape's range.
    shapeStepper1 = new MyStepper(Tag::shapeAttribute, 0, 0, 1, group);
    builder.form()->addRow(shapeLabel1, shapeStepper1);
    lq::connectAction(shapeStepper1, &QSpinBox::valueChanged, this, "shapeStep1:", [this] { shapeStep1(shapeStepper1); });

    borderColorWell = builder.label(QStringLiteral("Border")).colorWell(Tag::borderColor);
    // Border width steps from 0 to 50.
    borderWidthStepper = builder.label(QStringLiteral("Border width")).stepper(Tag::borderWidth, 0, maximumBorderWidth);
    dropShadow = builder.check(Tag::dropShadow, QStringLiteral("Drop shadow"));

    auto* left = new MyButton(Tag::rotateLeft, QStringLiteral("Turn Left"), group);
    auto* right = new MyButton(Tag::rotateRight, QStringLiteral("Turn Right"), group);
    left->setToolTip(QStringLiteral("Turns the picture a quarter turn counter-clockwise"));
    right->setToolTip(QStringLiteral("Turns the picture a quarter turn clockwise"));
    lq::connectAction(left, &QPushButton::clicked, this, "counterclockwise:", [this] { counterclockwise(); });
    lq::connectAction(right, &QPushButton::clicked, this, "clockwise:", [this] { clockwise(); });
    builder.form()->addRow(row({ left, right }));
    builder.button(Tag::replaceImage, QStringLiteral("Replace Image…"));
    return group;
}

QWidget* QZImageWell::buildThumbnailGroup(IWThumbView::Controls& controls)
{
    auto* group = new QGroupBox(QStringLiteral("Thumbnail"));
    // The thumbnail view connects its own controls; the pane only its box.
    SheetBuilder builder(group, this, {});
    // The thumbnail view lives in this group; the constructor relies on thumbview being set here.
    thumbview = new IWThumbView(group);
    builder.form()->addRow(thumbview);
    controls.scaler = builder.label(QStringLiteral("Framing")).slider(Tag::thumbnailScale, 0, IWThumbView::sliderSteps);
    controls.scaler->setToolTip(QStringLiteral("How much of the picture the thumbnail leaves out"));

    struct Adjustment {
        const char* title;
        int tag;
        int valueTag;
        int minimum;
        int maximum;
        MySlider** slider;
        MyLabel** value;
    };
    const int steps = IWThumbView::sliderSteps;
    // Sharpening runs from 0 to twice sliderSteps; brightness, contrast and saturation run from
    // -sliderSteps to +sliderSteps, with 0 in the middle.
    const Adjustment adjustments[] = {
        { "Sharpen", Tag::highboost, Tag::highboostValue, 0, 2 * steps, &controls.highboost, &controls.hbval },
        { "Brightness", Tag::brightness, Tag::brightnessValue, -steps, steps, &controls.brightness, &controls.brval },
        { "Contrast", Tag::contrast, Tag::contrastValue, -steps, steps, &controls.contrast, &controls.coval },
        { "Saturation", Tag::saturation, Tag::saturationValue, -steps, steps, &controls.saturation, &controls.saval },
    };
    // Each entry stores its new slider and value label through the pointers it holds into the
    // thumbnail controls.
    for (const Adjustment& adjustment : adjustments) {
        *adjustment.slider = new MySlider(adjustment.tag, adjustment.minimum, adjustment.maximum, group);
        *adjustment.value = new MyLabel(adjustment.valueTag, QString(), group);
        (*adjustment.value)->setFixedWidth(36);
        builder.form()->addRow(lq::plainLabel(QString::fromLatin1(adjustment.title)), row({ *adjustment.slider, *adjustment.value }));
    }
    controls.usefilter = builder.check(Tag::useFilter, QStringLiteral("Show the adjustments on the canvas"));
    controls.applyToAll = builder.button(Tag::applyToAll, QStringLiteral("Apply to All Photos"));
    controls.applyToAll->setToolTip(QStringLiteral("Gives these adjustments to every photo of the album"));

    // A second builder with a callback: the show-objects box is the pane's own and reports to
    // controlChanged, unlike the thumbnail controls above.
    SheetBuilder own(group, this, [this](QWidget* sender) { controlChanged(sender); });
    showObjects = own.check(Tag::showObjects, QStringLiteral("Thumbnail shows the callouts"));
    return group;
}

// Only the pane's own picture controls and the show-objects box are handled here; any other tag is
// ignored.
void QZImageWell::controlChanged(QWidget* sender)
{
    switch (lq::widgetTag(sender)) {
    case Tag::borderColor: borderColor(static_cast<MyColorWell*>(sender)); break;
    case Tag::borderWidth: borderStepper(static_cast<MyStepper*>(sender)); break;
    case Tag::dropShadow: clickDropShadow(static_cast<MyCheckBox*>(sender)); break;
    case Tag::replaceImage: replaceImage(); break;
    case Tag::showObjects: showObjectsClicked(static_cast<MyCheckBox*>(sender)); break;
    default: break;
    }
}

// A shape number outside 0 to 11 gives null, which updateGUI answers with the first button.
IWButton* QZImageWell::shapeButtonFor(int shape) const
{
    return shape >= 0 && shape < shapeCount ? _shapeButtons[static_cast<std::size_t>(shape)] : nullptr;
}

// --- Editor panel ---------------------------------------------------------------------------------

void QZImageWell::setDocument(EditorHost* document)
{
    // May be null; every use of _document either checks it or follows a successful editObj or
    // photoOfAlbum lookup.
    _document = document;
}

XmlImage* QZImageWell::image() const
{
    const std::shared_ptr<XmlPhoto> photo = editObj();
    // Null when no photo is shown; a shown photo's canvas is dereferenced without a check.
    return photo ? photo->canvas()->image().get() : nullptr;
}

std::shared_ptr<XmlPhoto> QZImageWell::photoOfAlbum() const
{
    std::shared_ptr<XmlPhoto> photo = editObj();
    // Only a photo whose parent is an album; turning and replacing the picture need one.
    return photo && XmlAlbum::cast(photo->parent()) ? photo : nullptr;
}

void QZImageWell::loadEditor()
{
    lq::uiFrame(this, "loadEditor", [&] {
        std::shared_ptr<XmlPhoto> photo;
        if (_document)
            photo = std::dynamic_pointer_cast<XmlPhoto>(_document->currentObject());
        // No current photo: the photo still held in _editObj is saved before it is let go.
        if (!photo)
            saveEditor();
        // One claim on the shown photo's picture.
        const std::shared_ptr<XmlPhoto> old = editObj();
        // The claim moves only when the photo changes, so loading the same photo twice keeps
        // exactly one claim on it.
        if (photo != old) {
            if (old)
                old->releaseBackstore(this);
            if (photo)
                photo->loadBackstore(this);
        }
        _editObj = photo;
        if (!photo) {
            canvasview->setCanvas(nullptr);
            thumbview->setCanvas(nullptr);
            return;
        }
        // setImageOnly comes before setCanvas, so the thumbnail view already knows whether to draw
        // callouts when it takes the canvas.
        canvasview->setCanvas(photo->canvas());
        thumbview->setImageOnly(!photo->showObjects());
        thumbview->setCanvas(photo->canvas());
        setShowObjectsBox(photo->showObjects());
        // image() cannot be null here, since a photo was just attached.
        dropShadow->setChecked(image()->dropShadow());
        updateGUI();
    });
}

void QZImageWell::saveEditor()
{
    lq::uiFrame(this, "saveEditor", [&] {
        const std::shared_ptr<XmlPhoto> photo = editObj();
        // Attaching again ends the typing in a callout and leaves the tool.
        canvasview->setCanvas(photo ? photo->canvas() : nullptr);
        if (!photo)
            return;
        // The photo is written only when the box differs from it.
        if (photo->showObjects() != showObjects->isChecked())
            photo->setShowObjects(showObjects->isChecked());
        photo->createInternalImages();
    });
}

void QZImageWell::releaseEditor()
{
    lq::uiFrame(this, "releaseEditor", [&] {
        // Both views let go of the canvas before the photo's backstore claim is dropped.
        canvasview->setCanvas(nullptr);
        thumbview->setCanvas(nullptr);
        if (const std::shared_ptr<XmlPhoto> photo = editObj())
            photo->releaseBackstore(this);
        _editObj.reset();
    });
}

void QZImageWell::updateGUI()
{
    lq::uiFrame(this, "updateGUI", [&] {
        XmlImage* picture = image();
        if (!picture)
            return;
        // The old button is unchecked before the model's shape picks the new one.
        shapeselected->setChecked(false);
        const int shape = static_cast<int>(picture->shape()->shape());
        // A shape kind with no button falls back to the first button.
        shapeselected = shapeButtonFor(shape) ? shapeButtonFor(shape) : _shapeButtons[0];
        shapeselected->setChecked(true);
        // The model's attribute is stored in the button so that showShapeAttribute shows it in the
        // stepper.
        shapeselected->setAttr1(picture->shape()->attribute());
        showShapeAttribute();
        borderColorWell->setColor(picture->borderColor().toQColor());
        // Blocked, so setting the stepper from the model does not come back through borderStepper
        // as a change.
        const QSignalBlocker quiet(borderWidthStepper);
        borderWidthStepper->setValue(picture->borderWidth());
    });
}

void QZImageWell::showShapeAttribute()
{
    shapeLabel1->setText(shapeselected->getValue1Label());
    const bool needed = shapeselected->getNeedAttr1();
    shapeLabel1->setEnabled(needed);
    shapeStepper1->setEnabled(needed);
    // Blocked while the range and value change, so shapeStep1 is not called.
    const QSignalBlocker quiet(shapeStepper1);
    if (needed) {
        shapeStepper1->setSpecialValueText(QString());
        shapeStepper1->setRange(shapeselected->getAttrMin1(), shapeselected->getAttrMax1());
        shapeStepper1->setValue(shapeselected->getAttr1());
    } else {
        // The value field stays empty.
        shapeStepper1->setRange(0, 0);
        // A QSpinBox shows its special text when its value equals its minimum; with the range 0 to
        // 0 that is always so, and a blank is shown.
        shapeStepper1->setSpecialValueText(QStringLiteral(" "));
        shapeStepper1->setValue(0);
    }
}

void QZImageWell::setShowObjectsBox(bool on)
{
    showObjects->setChecked(on);
}

// --- Actions --------------------------------------------------------------------------------------

void QZImageWell::prevImage()
{
    stepPhoto(-1);
}

void QZImageWell::nextImage()
{
    stepPhoto(1);
}

void QZImageWell::stepPhoto(int step)
{
    lq::uiFrame(this, step < 0 ? "prevImage:" : "nextImage:", [&] {
        XmlAlbum* album = _document ? _document->currentAlbum() : nullptr;
        const std::shared_ptr<XmlPhoto> shown = editObj();
        if (!album || !shown)
            return;
        // The album's photo list is searched for the shown photo; if it is not in the list nothing
        // happens.
        const XmlBaseList photos = album->photoObjects();
        const qsizetype count = photos.size();
        const qsizetype index = photos.indexOf(XmlBasePtr(shown));
        if (index < 0)
            return;
        // Wraps at both ends: with 5 photos, index 0 and step -1 give (-1 % 5 + 5) % 5 = 4, and
        // index 4 with step 1 gives 0. count is at least 1 here because the shown photo was found.
        const qsizetype wanted = ((index + step) % count + count) % count;
        // An entry that is not a photo is left alone and nothing is shown.
        if (XmlPhoto* photo = XmlPhoto::cast(photos[wanted].get()))
            _document->setCurrentObject(photo);
    });
}

void QZImageWell::shapeButton(IWButton* sender)
{
    lq::uiFrame(this, "shapeButton:", [&] {
        shapeselected = sender;
        showShapeAttribute();
        if (XmlImage* picture = image()) {
            // The kind comes from the button's tag; the attribute is the one the button keeps.
            picture->shape()->setShape(static_cast<XmlShape::ShapeKind>(sender->tag()));
            picture->shape()->setAttribute(sender->getAttr1());
        }
        updateCanvasView();
        thumbview->update();
    });
}

void QZImageWell::shapeStep1(MyStepper* sender)
{
    lq::uiFrame(this, "shapeStep1:", [&] {
        // The button takes the new value, and the stepper then shows whatever value the button
        // keeps, blocked so this does not call shapeStep1 again.
        shapeselected->setAttr1(sender->value());
        {
            const QSignalBlocker quiet(shapeStepper1);
            shapeStepper1->setValue(shapeselected->getAttr1());
        }
        if (XmlImage* picture = image())
            picture->shape()->setAttribute(shapeselected->getAttr1());
        updateCanvasView();
        thumbview->update();
    });
}

void QZImageWell::borderColor(MyColorWell* sender)
{
    // With no photo shown the model is left alone, but the canvas is repainted either way.
    if (XmlImage* picture = image())
        picture->setBorderColor(lq::Colour::fromQColor(sender->color()));
    updateCanvasView();
}

void QZImageWell::borderStepper(MyStepper* sender)
{
    if (XmlImage* picture = image())
        picture->setBorderWidth(sender->value());
    updateCanvasView();
}

void QZImageWell::clickDropShadow(MyCheckBox* sender)
{
    if (XmlImage* picture = image())
        picture->setDropShadow(sender->isChecked());
    updateCanvasView();
}

void QZImageWell::clockwise()
{
    rotate(90);
}

void QZImageWell::counterclockwise()
{
    rotate(-90);
}

void QZImageWell::rotate(int degrees)
{
    lq::uiFrame(this, degrees > 0 ? "clockwise:" : "counterclockwise:", [&] {
        const std::shared_ptr<XmlPhoto> photo = photoOfAlbum();
        // Needs an album photo whose picture is not empty; image() is not null when the photo
        // exists.
        if (!photo || image()->image().isNull())
            return;
        photo->turnPicture(degrees);
        // Shown anew: the pane is saved (remaking the thumbnail) and loaded again.
        _document->setCurrentObject(photo.get());
    });
}

void QZImageWell::replaceImage()
{
    const std::shared_ptr<XmlPhoto> photo = photoOfAlbum();
    if (!photo)
        return;
    lq::FilePanelRequest request;
    request.window = _document->myWindow();
    request.title = replaceTitle;
    request.prompt = replacePrompt;
    request.nameFieldLabel = replacePrompt;
    request.folder = QDir::homePath();
    const QString path = lq::modalHandler().runOpenPanel(request);
    // An empty path means the panel was cancelled.
    if (path.isEmpty())
        return;
    // Read as an import reads it: scaled down to the largest picture the program keeps.
    lq::PictureRefusal refusal;
    const lq::GraphicsImage picture = XmlPhoto::importedPicture(path, &refusal);
    // An unreadable or refused file leaves the photo unchanged and shows why it was refused.
    if (picture.isNull()) {
        lq::runAlert(_document->myWindow(), QStringLiteral("\"") + QFileInfo(path).fileName() + QStringLiteral("\" cannot replace the picture"),
            QStringLiteral("It is ") + lq::pictureFaultName(refusal.fault) + QStringLiteral(": ") + refusal.reason
                + QStringLiteral(". The photo keeps its picture."));
        return;
    }
    // Held weakly: the delayed step must not keep the photo alive and checks that it still exists.
    const std::weak_ptr<XmlPhoto> asked = photo;
    lq::performAfter(this, QStringLiteral("replaceImage2:"), 0.01, [this, asked, picture] {
        // Only for the photo that asked, should it still be shown.
        const std::shared_ptr<XmlPhoto> still = asked.lock();
        // The replacement goes ahead only if the photo that asked is still the one shown after the
        // delay.
        if (still && still == editObj())
            lq::uiFrame(this, "replaceImage2:", [&] { replaceImage2(picture); });
    });
}

void QZImageWell::replaceImage2(const lq::GraphicsImage& picture)
{
    const std::shared_ptr<XmlPhoto> photo = photoOfAlbum();
    if (!photo)
        return;
    // The old crop is cleared first, because it was measured on the old picture.
    image()->setCrop(lq::Rect());
    photo->setNewImage(picture);
    _document->setCurrentObject(photo.get());
}

void QZImageWell::showObjectsClicked(MyCheckBox* sender)
{
    // Only the thumbnail changes now; the photo gets the setting when saveEditor compares it with
    // the box.
    thumbview->setImageOnly(!sender->isChecked());
    thumbview->update();
}

// --- For the thumbnail framing view -----------------------------------------------------------------

void QZImageWell::updateCanvasView()
{
    // Repaints the canvas view; the model is not touched here.
    canvasview->update();
}

void QZImageWell::applytoall(double highboost, double brightness, double contrast, double saturation, bool filter)
{
    lq::uiFrame(this, "applytoall:brightness:contrast:saturation:filter:", [&] {
        XmlAlbum* album = _document ? _document->currentAlbum() : nullptr;
        if (!album)
            return;
        for (const XmlBasePtr& child : album->photoObjects()) {
            XmlPhoto* photo = XmlPhoto::cast(child.get());
            // Stops at the first entry that is not a photo, leaving any later entries unchanged.
            if (!photo)
                break;
            XmlCanvas& canvas = *photo->canvas();
            canvas.setHighboost(highboost);
            canvas.setBrightness(brightness);
            canvas.setContrast(contrast);
            canvas.setSaturation(saturation);
            canvas.setUseFilter(filter);
        }
        // The adjustment setters mark nothing; the album's photos did change.
        album->docChanged();
        // The album is rebuilt so that every photo shows its new adjustments.
        _document->document().rebuildPhotoAlbum(album);
    });
}
