// The photo editor in a document window over a real site folder with real
// JPEG photos: stepping through the album, the mask shapes, turning and
// replacing the picture, the thumbnail framing, applying the adjustments to
// the album, typing into a balloon and saving with the photo shown.
#include "ui/app/MyDocumentWindow.h"
#include "document/MyDocument.h"
#include "ui/editors/photo/IWButton.h"
#include "ui/editors/photo/IWCanvasView.h"
#include "ui/editors/photo/IWThumbView.h"
#include "ui/editors/photo/PhotoEditorTags.h"
#include "ui/editors/photo/QZImageWell.h"
#include "ui/editors/photo/ZoomScrollView.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlDrawBalloon.h"
#include "model/imaging/XmlDrawObjects.h"
#include "model/imaging/XmlImage.h"
#include "model/imaging/XmlShape.h"
#include "model/imaging/XmlWatermark.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "pipeline/XmlProcessor.h"
#include "platform/UserDefaults.h"
#include "ui/widgets/CanvasTextEditor.h"
#include "ui/widgets/WidgetServices.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyColorWell.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MySlider.h"
#include "ui/widgets/MyStepper.h"
#include "ui/widgets/TextView.h"
#include "platform/DelayedCall.h"
#include "support/EventLoop.h"
#include "support/GeometryPrinters.h"
#include "support/Printers.h"
#include "support/ScopedServices.h"
#include "support/SiteBuildRun.h"
#include "support/SiteInDocument.h"
#include "support/TestPictures.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/StarterArchive.h"
#include "support/ui/ViewMouse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace Tag = PhotoEditorTag;

namespace {

// A site folder with one album page of photos, open in its window.
class PhotoEditorTest : public ::testing::Test {
protected:
    // Builds the site the tests work on. The starter archive has to be written before the document
    // is made from it, and the new album goes in at index 0 of the home page, so reopen() finds it
    // again as the home page's first album child. Each ASSERT here ends the set-up at once, and
    // Google Test then skips the test body.
    void SetUp() override
    {
        // Every file below, including the archive, the site folder, the pictures and the
        // preferences, is written into this temporary folder.
        ASSERT_TRUE(work.isValid());
        const QString archive = work.filePath(QStringLiteral("default.qvzip"));
        ASSERT_TRUE(writeStarterArchive(work.path(), archive, false));
        folder = work.filePath(QStringLiteral("Site.lqxl"));
        document = std::make_unique<MyDocument>();
        ASSERT_TRUE(document->newDocumentFromArchive(folder, archive));
        album = XmlAlbum::create();
        document->site()->homepage()->insertChildAtIndex(album, 0);
    }
    void TearDown() override
    {
        // The window is built on the document and on the defaults, so it is destroyed first, while
        // both are still alive.
        window.reset();
    }

    // A JPEG picture file outside the document.
    QString pictureFile(const QString& name, int width, int height, QColor colour = Qt::darkCyan)
    {
        const QString path = work.filePath(name);
        // Each picture is a plain JPEG of one colour, encoded at quality 90.
        writeAll(path, jpegBytes(width, height, colour, 90));
        return path;
    }
    std::shared_ptr<XmlPhoto> addPhoto(int width = 800, int height = 600, QColor colour = Qt::darkCyan)
    {
        // The counter gives each import its own file, photo1.jpg, photo2.jpg and so on, so a
        // second photo never overwrites the first one's source.
        const QString path = pictureFile(QStringLiteral("photo%1.jpg").arg(++imported), width, height, colour);
        return album->importPhotoIndexCaption(path, -1, QStringLiteral("Photo"));
    }
    void openWindow()
    {
        // The change count is cleared before the window opens, so the window starts unmodified.
        // Tests that check isWindowModified() then see only what the editor itself changed.
        document->clearChangeCount();
        // The preferences are read from and written to an INI file inside the temporary folder.
        defaults = std::make_unique<lq::UserDefaults>(
            std::make_unique<QSettings>(work.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat));
        window = std::make_unique<MyDocumentWindow>(*document, defaults.get());
        window->resize(1200, 800);
        window->show();
        window->activateWindow();
        // Waits until the window is really active, because key clicks and focus checks later in
        // the tests need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void show(XmlPhoto* photo)
    {
        window->setCurrentObject(photo);
        // Lets the events queued by the change of object run before the test reads the editor.
        QApplication::processEvents();
        // Rendering the canvas view puts it through a paint pass, before any test maps picture
        // points to view points.
        editor()->canvasView()->grab();
    }
    // This is null if the image-well panel is not a QZImageWell; the first test asserts that it is
    // not.
    QZImageWell* editor() { return dynamic_cast<QZImageWell*>(window->panel(EditorKind::ImageWell)); }
    template <class Control>
    Control* control(int tag) { return qobject_cast<Control*>(lq::viewWithTag(editor(), tag)); }
    XmlPhoto* shown() { return editor()->editObj().get(); }
    // Saves, closes and opens the document again.
    void reopen()
    {
        // The editor is saved before the document is written. The window then goes before the
        // document it was built on, and the old album pointer is dropped before its document is
        // replaced.
        window->saveEditor();
        ASSERT_TRUE(document->writeWithBackupToFile(folder));
        window.reset();
        album.reset();
        document = std::make_unique<MyDocument>();
        ASSERT_TRUE(document->readFromFile(folder));
        // value(0) gives an empty pointer when the reread home page has no album, which the next
        // ASSERT catches.
        album = document->site()->homepage()->childrenOfType<XmlAlbum>().value(0);
        ASSERT_TRUE(album);
    }
    // An index past the end gives an empty pointer from value(), so callers assert the result
    // before using it.
    XmlPhoto* photoAt(int index) { return XmlPhoto::cast(album->photoObjects().value(index).get()); }

    // Callout text is typed in place, as in the program.
    const ScopedServices editors { lq::registerWidgetServices };
    QTemporaryDir work;
    // Records each file panel shown and answers it with state->panelAnswer; the replace test uses
    // an empty answer to cancel.
    ScopedModalHandler modal;
    // The largest picture kept, 2000 by 2000. In the replace test a 3000 by 1500 picture is
    // divided by 1.5 and comes out at 2000 by 1000.
    PictureLimits limits { 2000, 2000 };
    QString folder;
    std::unique_ptr<MyDocument> document;
    std::shared_ptr<XmlAlbum> album;
    std::unique_ptr<lq::UserDefaults> defaults;
    std::unique_ptr<MyDocumentWindow> window;
    // Counts the imports made by addPhoto, to number their files.
    int imported = 0;
};

TEST_F(PhotoEditorTest, IsTheWindowsPanelForAPhotoAndHoldsOneClaimOnItsPicture)
{
    auto first = addPhoto();
    auto second = addPhoto();
    openWindow();
    ASSERT_NE(editor(), nullptr);
    // Nothing has shown the photo yet, so its picture has no claim on it.
    EXPECT_EQ(first->backstoreCount(), 0);
    show(first.get());
    EXPECT_EQ(window->lastEditView(), editor());
    EXPECT_EQ(shown(), first.get());
    EXPECT_EQ(first->backstoreCount(), 1);
    EXPECT_EQ(editor()->canvasView()->canvas(), first->canvas());
    EXPECT_EQ(editor()->thumbView()->canvas(), first->canvas());
    // Once the photo is shown, its picture has been read in; the next check shows that it goes
    // away again when the claim is given back.
    EXPECT_FALSE(first->canvas()->image()->image().isNull()) << "the picture is read for the editor";

    // Another photo: the first one's claim is given back.
    show(second.get());
    EXPECT_EQ(first->backstoreCount(), 0);
    EXPECT_EQ(second->backstoreCount(), 1);
    EXPECT_TRUE(first->canvas()->image()->image().isNull());
    // Showing the same photo again claims nothing more.
    show(second.get());
    EXPECT_EQ(second->backstoreCount(), 1);
    // Away from photos: the pane lets it go.
    window->setCurrentObject(album.get());
    editor()->loadEditor();
    EXPECT_EQ(second->backstoreCount(), 0);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_FALSE(window->isWindowModified()) << "showing photos changes nothing";
}

TEST_F(PhotoEditorTest, PreviousAndNextWrapRoundTheAlbum)
{
    // The initializer list is copied into a vector so that the cases can index the photos by
    // number.
    auto photos = { addPhoto(), addPhoto(), addPhoto() };
    const std::vector<std::shared_ptr<XmlPhoto>> all(photos);
    openWindow();
    struct Case {
        int from;
        int step;
        int to;
    };
    // Two cases wrap: stepping back from the first photo (0) gives the last (2), and stepping on
    // from the last (2) gives the first (0). The other two step within the album.
    const Case cases[] = { { 0, -1, 2 }, { 2, 1, 0 }, { 1, 1, 2 }, { 1, -1, 0 } };
    for (const Case& c : cases) {
        show(all[static_cast<std::size_t>(c.from)].get());
        // The sign of the step chooses between the previous and the next button.
        control<MyButton>(c.step < 0 ? Tag::previousPhoto : Tag::nextPhoto)->click();
        EXPECT_EQ(shown(), all[static_cast<std::size_t>(c.to)].get()) << c.from << " " << c.step;
        EXPECT_EQ(window->currentObject().get(), all[static_cast<std::size_t>(c.to)].get());
    }

    // A single photo steps to itself.
    album->removeChild(all[1].get());
    album->removeChild(all[2].get());
    show(all[0].get());
    editor()->nextImage();
    EXPECT_EQ(shown(), all[0].get());
    editor()->prevImage();
    EXPECT_EQ(shown(), all[0].get());
}

TEST_F(PhotoEditorTest, TheShapeButtonsShowAndSetThePhotosMaskShape)
{
    auto photo = addPhoto();
    // The test keeps a reference to the model's shape and changes it directly between shows, so
    // each show reloads the editor from it.
    XmlShape& shape = *photo->canvas()->image()->shape();
    openWindow();
    auto* label = control<MyLabel>(Tag::shapeLabel);
    auto* attribute = control<MyStepper>(Tag::shapeAttribute);

    // A stored shape outside 0 to 11 shows the rectangle's button.
    shape.setShape(static_cast<XmlShape::ShapeKind>(15));
    show(photo.get());
    EXPECT_EQ(editor()->selectedShape(), editor()->shapeButtonFor(0));
    EXPECT_TRUE(editor()->shapeButtonFor(0)->isChecked());
    EXPECT_EQ(label->text(), QStringLiteral("Blank"));
    EXPECT_FALSE(attribute->isEnabled());
    // A rectangle has no attribute, so the stepper is disabled and left blank.
    EXPECT_TRUE(attribute->text().trimmed().isEmpty());

    // A stored attribute out of range is shown clamped and kept in the model.
    shape.setShape(XmlShape::ShapeKind::RoundedRectangle);
    shape.setAttribute(99);
    show(photo.get());
    EXPECT_EQ(editor()->selectedShape(), editor()->shapeButtonFor(2));
    EXPECT_EQ(label->text(), QStringLiteral("Radius"));
    EXPECT_TRUE(attribute->isEnabled());
    // The stepper clamps 99 to its largest value, 50, for display, while the next line shows the
    // model still holding 99.
    EXPECT_EQ(attribute->value(), 50);
    EXPECT_EQ(shape.attribute(), 99);

    // The stepper stores the clamped value in the button and in the photo.
    attribute->setValue(20);
    EXPECT_EQ(shape.attribute(), 20);
    EXPECT_EQ(editor()->shapeButtonFor(2)->getAttr1(), 20);

    // Choosing a shape gives the photo the button's own remembered attribute.
    editor()->shapeButtonFor(9)->setAttr1(7);
    editor()->shapeButtonFor(9)->click();
    EXPECT_EQ(shape.shape(), XmlShape::ShapeKind::Polygon);
    EXPECT_EQ(shape.attribute(), 7);
    EXPECT_EQ(label->text(), QStringLiteral("Sides"));
    EXPECT_EQ(attribute->minimum(), 5);
    EXPECT_EQ(attribute->maximum(), 12);
    // Going back to button 2 brings back the 20 it remembered from the stepper earlier.
    editor()->shapeButtonFor(2)->click();
    EXPECT_EQ(shape.attribute(), 20);
    EXPECT_TRUE(window->isWindowModified());
}

TEST_F(PhotoEditorTest, BorderAndShadowGoStraightIntoThePicture)
{
    auto photo = addPhoto();
    XmlImage& picture = *photo->canvas()->image();
    // Set before the window opens, so the first show reads 4 from the model.
    picture.setBorderWidth(4);
    openWindow();
    show(photo.get());
    auto* width = control<MyStepper>(Tag::borderWidth);
    EXPECT_EQ(width->value(), 4);
    width->setValue(9);
    EXPECT_EQ(picture.borderWidth(), 9);
    control<MyColorWell>(Tag::borderColor)->takeColor(Qt::red);
    // Colour components run from 0 to 1, so pure red is (1, 0, 0).
    EXPECT_EQ(picture.borderColor(), lq::Colour(1, 0, 0));
    control<MyCheckBox>(Tag::dropShadow)->click();
    EXPECT_TRUE(picture.dropShadow());
    // Another photo shows its own values.
    auto plain = addPhoto();
    show(plain.get());
    EXPECT_EQ(width->value(), 0);
    EXPECT_FALSE(control<MyCheckBox>(Tag::dropShadow)->isChecked());
}

TEST_F(PhotoEditorTest, TurningTurnsTheCropAndReplacingClearsItAndKeepsWithinTheLargestPicture)
{
    auto photo = addPhoto(800, 600);
    photo->canvas()->image()->setCrop(lq::Rect(10, 20, 300, 200));
    openWindow();
    show(photo.get());
    // The photo's stored picture file is rewritten by each turn, and pictureSize() reads that file
    // back.
    const QString stored = photo->originalFilename();
    const QString replacement = QStringLiteral("replaceImage2:");   // the key of the delayed replacement

    // The crop's top left corner goes to the top right with the picture's.
    control<MyButton>(Tag::rotateRight)->click();
    EXPECT_EQ(pictureSize(stored), QSize(600, 800));
    EXPECT_EQ(shown(), photo.get());
    EXPECT_EQ(photo->canvas()->image()->crop(), lq::Rect(380, 10, 200, 300));
    EXPECT_EQ(editor()->canvasView()->canvas(), photo->canvas());
    // A left turn undoes it: x becomes the old y, 10, and y becomes 600 - (380 + 200), which is
    // 20, giving back the first crop.
    control<MyButton>(Tag::rotateLeft)->click();
    EXPECT_EQ(pictureSize(stored), QSize(800, 600));
    EXPECT_EQ(photo->canvas()->image()->crop(), lq::Rect(10, 20, 300, 200));

    // Cancelled: nothing changes.
    modal.state->panelAnswer.clear();
    control<MyButton>(Tag::replaceImage)->click();
    ASSERT_EQ(modal.state->panels.size(), 1);
    EXPECT_EQ(modal.state->panels[0].title, QStringLiteral("Replace Image"));
    EXPECT_EQ(modal.state->panels[0].prompt, QStringLiteral("Replace"));
    EXPECT_EQ(modal.state->panels[0].nameFieldLabel, QStringLiteral("Replace"));
    // The panel opens at the home folder and is attached to the document window.
    EXPECT_EQ(modal.state->panels[0].folder, QDir::homePath());
    EXPECT_EQ(modal.state->panels[0].window, window.get());
    // The replacement runs later, when one is armed: none is.
    EXPECT_EQ(lq::pendingCalls(editor(), replacement), 0);
    EXPECT_EQ(pictureSize(stored), QSize(800, 600));

    // A file that is no picture: nothing changes either.
    const QString notAPicture = work.filePath(QStringLiteral("notes.jpg"));
    // The file has a picture's extension but holds text, so nothing is armed and the picture and
    // its crop stay as they were.
    writeAll(notAPicture, QByteArray("plain text"));
    modal.state->panelAnswer = notAPicture;
    control<MyButton>(Tag::replaceImage)->click();
    EXPECT_EQ(lq::pendingCalls(editor(), replacement), 0);
    EXPECT_EQ(pictureSize(stored), QSize(800, 600));
    EXPECT_EQ(photo->canvas()->image()->crop(), lq::Rect(10, 20, 300, 200));

    // A picture larger than the largest kept: scaled down, no crop, shown anew.
    modal.state->panelAnswer = pictureFile(QStringLiteral("large.jpg"), 3000, 1500, Qt::darkRed);
    control<MyButton>(Tag::replaceImage)->click();
    EXPECT_EQ(lq::pendingCalls(editor(), replacement), 1);
    ASSERT_TRUE(processEventsUntil([&] { return pictureSize(stored) != QSize(800, 600); }, 5000));
    EXPECT_EQ(pictureSize(stored), QSize(2000, 1000));
    EXPECT_TRUE(photo->canvas()->image()->crop().isZero());
    EXPECT_EQ(photo->canvas()->image()->image().pixelsWide(), 2000);
    EXPECT_EQ(shown(), photo.get());
    // The replaced photo is shown anew and still holds exactly one claim on its picture.
    EXPECT_EQ(photo->backstoreCount(), 1);
}

TEST_F(PhotoEditorTest, ThumbnailPreviewFramesAtTheThumbnailsProportions)
{
    struct Case {
        float ax;
        float ay;
        lq::Rect frame;
    };
    // The preview box is 160 by 120. Each aspect ratio is fitted into it and centred. For 3:4 the
    // height is 120 and the width 90, so x is (160 - 90) / 2, which is 35. For 16:9 the width is
    // 160 and the height 90, so y is 15. For 1:1 the frame is 120 by 120 at x 20. The case 320:240
    // has the same ratio as 4:3 and fills the box.
    const Case cases[] = {
        { 4, 3, lq::Rect(0, 0, 160, 120) },
        { 3, 4, lq::Rect(35, 0, 90, 120) },
        { 16, 9, lq::Rect(0, 15, 160, 90) },
        { 320, 240, lq::Rect(0, 0, 160, 120) },
        { 1, 1, lq::Rect(20, 0, 120, 120) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IWThumbView::previewFrame(c.ax, c.ay), c.frame) << c.ax << ":" << c.ay;
    // A zero aspect has no proportions, and previewFrame throws.
    EXPECT_ANY_THROW(IWThumbView::previewFrame(0, 3));
}

TEST_F(PhotoEditorTest, DraggingThePreviewMovesTheFramedPartAgainstTheHand)
{
    // A picture wider than 4:3 leaves room to move the frame sideways.
    auto photo = addPhoto(1600, 600);
    XmlCanvas& canvas = *photo->canvas();
    canvas.setThumbAspectX(4);
    canvas.setThumbAspectY(3);
    canvas.setThumbScale(0.5f);
    openWindow();
    show(photo.get());
    IWThumbView& preview = *editor()->thumbView();
    auto* framing = control<MySlider>(Tag::thumbnailScale);
    // A scale of 0.5 shows as (1 - 0.5) × 100, which is 50.
    EXPECT_EQ(framing->value(), 50) << "the slider shows 1 - the scale";

    // A quarter of the frame to the right lowers the offset by a quarter.
    drag(preview, QPointF(40, 60), QPointF(80, 60));
    EXPECT_FLOAT_EQ(canvas.thumbOffsetX(), 0.25f);
    EXPECT_FLOAT_EQ(canvas.thumbOffsetY(), 0.5f);
    // Further than the picture goes: held at 0, and back in step with the pointer.
    press(preview, QPointF(10, 60));
    moveTo(preview, QPointF(170, 60));
    EXPECT_FLOAT_EQ(canvas.thumbOffsetX(), 0.0f);
    release(preview, QPointF(50, 60));
    EXPECT_FLOAT_EQ(canvas.thumbOffsetX(), 0.0f);

    // The framing slider is inverted.
    framing->setValue(0);
    EXPECT_FLOAT_EQ(canvas.thumbScale(), 1.0f);
    framing->setValue(100);
    EXPECT_FLOAT_EQ(canvas.thumbScale(), 0.0f);
    EXPECT_TRUE(window->isWindowModified());
}

TEST_F(PhotoEditorTest, AdjustmentsAreThePhotosAndApplyToAllSetsThemOnTheWholeAlbumWithOneRebuild)
{
    auto first = addPhoto();
    auto second = addPhoto();
    auto third = addPhoto();
    openWindow();
    show(second.get());
    auto* brightness = control<MySlider>(Tag::brightness);
    // The sliders work in hundredths: 30 gives 0.3, 125 gives 1.25, -20 gives -0.2 and 50 gives
    // 0.5. The value labels show the same fractions.
    brightness->setValue(30);
    EXPECT_DOUBLE_EQ(second->canvas()->brightness(), 0.3);
    EXPECT_EQ(control<MyLabel>(Tag::brightnessValue)->text(), QStringLiteral("0.3"));
    EXPECT_TRUE(window->isWindowModified()) << "an adjustment is an edit";
    control<MySlider>(Tag::highboost)->setValue(125);
    EXPECT_EQ(control<MyLabel>(Tag::highboostValue)->text(), QStringLiteral("1.25"));
    control<MySlider>(Tag::contrast)->setValue(-20);
    control<MySlider>(Tag::saturation)->setValue(50);
    control<MyCheckBox>(Tag::useFilter)->click();
    EXPECT_TRUE(second->canvas()->useFilter());
    EXPECT_DOUBLE_EQ(first->canvas()->brightness(), 0.0) << "only the shown photo";

    // Counts the processors queued before the button is pressed, so that exactly one new rebuild
    // can be asserted.
    const qsizetype queued = document->queue().processors().size();
    control<MyButton>(Tag::applyToAll)->click();
    for (XmlPhoto* photo : { first.get(), second.get(), third.get() }) {
        const XmlCanvas& canvas = *photo->canvas();
        EXPECT_DOUBLE_EQ(canvas.highboost(), 1.25);
        EXPECT_DOUBLE_EQ(canvas.brightness(), 0.3);
        EXPECT_DOUBLE_EQ(canvas.contrast(), -0.2);
        EXPECT_DOUBLE_EQ(canvas.saturation(), 0.5);
        EXPECT_TRUE(canvas.useFilter());
    }
    ASSERT_EQ(document->queue().processors().size(), queued + 1) << "one rebuild of the album";
    // The single new processor holds the album's three photos.
    EXPECT_EQ(document->queue().processors().last()->numberChildren(), 3);

    // Showing the other photos fills the sliders from each.
    show(first.get());
    // The first photo now carries the applied values, and the sliders show them when it is shown.
    EXPECT_EQ(brightness->value(), 30);
    EXPECT_TRUE(control<MyCheckBox>(Tag::useFilter)->isChecked());
}

TEST_F(PhotoEditorTest, SavingWhileAPhotoIsShownKeepsItsWatermark)
{
    auto photo = addPhoto();
    XmlWatermark& mark = *photo->canvas()->watermark();
    // Set before the window opens, so only the editor's loading could disturb the placement.
    mark.setPlacement(5);
    mark.setContent(QStringLiteral("(c) Lumenquill"));
    openWindow();
    show(photo.get());
    EXPECT_FALSE(window->isWindowModified()) << "showing the photo changes nothing";
    EXPECT_EQ(mark.placement(), 5);

    ASSERT_TRUE(document->writeWithBackupToFile(folder));
    // After an explicit write, the content appears in the stored site file.
    EXPECT_TRUE(readAll(folder + QStringLiteral("/site.xmlbase")).contains("(c) Lumenquill"));
    const QString uuid = photo->UUID();
    // The test's pointer to the old photo is dropped before reopen() replaces the document it
    // belongs to.
    photo.reset();
    reopen();
    auto* again = photoAt(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->canvas()->watermark()->placement(), 5);
    EXPECT_EQ(again->canvas()->watermark()->content(), QStringLiteral("(c) Lumenquill"));
}

TEST_F(PhotoEditorTest, DoubleClickingABalloonTypesItsTextInPlaceAtTheCanvasZoom)
{
    auto photo = addPhoto(1600, 1200);
    auto balloon = XmlDrawBalloon::create();
    // The body spans x 200 to 600 and y 200 to 500, and the anchor (300, 700) lies below it. The
    // point (400, 350) is the body's centre.
    balloon->setBodyRect(lq::Rect(200, 200, 400, 300));
    balloon->setAnchorPoint(lq::Point(300, 700));
    photo->canvas()->drawObjects()->addChild(balloon);
    openWindow();
    show(photo.get());
    IWCanvasView& canvas = *editor()->canvasView();
    // The 1600 by 1200 picture is fitted to the pane, so the view is smaller than the picture and
    // every point has to go through objectToView().
    ASSERT_LT(canvas.scale(), 1.0f) << "fitted: the picture is shown smaller";

    const QPointF inside = canvas.objectToView().map(QPointF(400, 350));
    EXPECT_FALSE(window->isWindowModified());
    // Selecting gives the balloon its geometry back: the photo counts as edited.
    click(canvas, inside);
    EXPECT_EQ(canvas.currentSelectedObject(), balloon.get());
    EXPECT_TRUE(window->isWindowModified());
    doubleClick(canvas, inside);
    ASSERT_EQ(canvas.currentSelectedObject(), balloon.get());
    ASSERT_TRUE(balloon->isEditing());
    auto* editing = dynamic_cast<lq::CanvasTextEditor*>(balloon->editor());
    ASSERT_NE(editing, nullptr) << "the canvas text editor of the UI library";
    lq::TextView* text = editing->textView();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->parentWidget(), &canvas);
    // The text view sits on the canvas over the balloon's text rectangle, mapped through the
    // canvas's current scale and rounded outward to whole pixels.
    EXPECT_EQ(text->geometry(), canvas.objectToView().mapRect(balloon->textRect().toQRectF()).toAlignedRect());
    EXPECT_TRUE(text->hasFocus());

    QTest::keyClicks(text, QStringLiteral("Hello there"));
    EXPECT_TRUE(window->isWindowModified());
    // A click beside the balloon ends the typing.
    click(canvas, canvas.objectToView().map(QPointF(1500, 1100)));
    EXPECT_FALSE(balloon->isEditing());
    EXPECT_EQ(balloon->contents()->string(), QStringLiteral("Hello there"));

    // Saving and reading back shows that the typed text went into the model and not only into the
    // text view.
    reopen();
    XmlPhoto* again = photoAt(0);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->canvas()->drawObjects()->numberChildren(), 1);
    auto* stored = XmlDrawObject::cast(again->canvas()->drawObjects()->childAtIndex(0).get());
    EXPECT_EQ(stored->contents()->string(), QStringLiteral("Hello there"));
}

} // namespace

namespace {

// A picture with something to look at: sky, sun and hills.
QByteArray landscapeJpeg(int width, int height)
{
    // The sky shades from a deeper blue at the top to a paler one at the bottom. The sun sits at
    // three quarters of the width and a quarter of the height, with a radius of a tenth of the
    // height.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(200, 225, 250));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 210, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.75, height * 0.25), height * 0.1, height * 0.1);
    painter.setBrush(QColor(60, 140, 70));
    // Both hills are centred below the bottom edge, at 1.1 and 1.2 times the height, so only their
    // tops show.
    painter.drawEllipse(QPointF(width * 0.3, height * 1.1), width * 0.6, height * 0.5);
    painter.setBrush(QColor(40, 110, 60));
    painter.drawEllipse(QPointF(width * 0.9, height * 1.2), width * 0.5, height * 0.55);
    painter.end();
    return encoded(image, "JPG");
}

// A picture whose every part differs from every other: red grows to the
// right, blue downwards, with a dark mark near the top left corner.
QImage gradientPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + 200 * x / width, 120, 40 + 200 * y / height));
    }
    QPainter painter(&image);
    // For 1200 by 800 the mark is (300, 200, 120, 80). A turned or misplaced crop moves it and so
    // shows up in the difference.
    painter.fillRect(QRect(width / 4, height / 4, width / 10, height / 10), Qt::black);
    return image;
}

// The mean difference of the channels of two pictures of the same size, the
// second scaled to the first's size.
double meanDifference(const QImage& picture, const QImage& expected)
{
    // The expected picture is stretched to the published one's size, ignoring its proportions, so
    // the two can be compared pixel by pixel; the proportions are checked on their own.
    const QImage other = expected.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    // The sum is divided by three channels times the pixel count, giving the mean difference per
    // channel on the 0 to 255 scale.
    return sum / (3.0 * picture.width() * picture.height());
}

void saveShot(QWidget& window, const QString& name)
{
    // The shots go to the folder named in the environment variable, or otherwise to a folder under
    // the system's temporary path.
    QString artefacts = qEnvironmentVariable("LQ_TEST_ARTEFACTS");
    if (artefacts.isEmpty())
        artefacts = QDir::tempPath() + QStringLiteral("/lumenquill-artefacts");
    // The folder is created if it is missing, with any parent folders.
    QDir().mkpath(artefacts);
    window.grab().save(artefacts + QStringLiteral("/photo-editor-") + name + QStringLiteral(".png"));
}

} // namespace

// A user's way through the editor: a photo of the site opened in the photo
// editor, cropped, given a balloon with text, zoomed. Pictures of each step
// are kept in LQ_TEST_ARTEFACTS (or the temporary folder).
TEST_F(PhotoEditorTest, AUserCropsAddsABalloonTypesAndZooms)
{
    const QString path = work.filePath(QStringLiteral("Hills.jpg"));
    writeAll(path, landscapeJpeg(1600, 1200));
    auto photo = album->importPhotoIndexCaption(path, -1, QStringLiteral("Hills"));
    ASSERT_TRUE(photo);
    openWindow();
    show(photo.get());
    saveShot(*window, QStringLiteral("1-opened"));
    IWCanvasView& canvas = *editor()->canvasView();
    const auto at = [&](float x, float y) { return canvas.objectToView().map(QPointF(x, y)); };

    // The tool buttons' tags follow firstTool in the canvas view's tool order.
    control<MyButton>(Tag::firstTool + IWCanvasView::CropTool)->click();
    // Renders the canvas again after the change of tool, before the drag.
    canvas.grab();
    // The drag is given in picture coordinates, from (200, 150) to (1400, 1100), mapped through
    // the fitted view.
    drag(canvas, at(200, 150), at(1400, 1100));
    // Within the pixels of one view unit of the fitted picture.
    const lq::Rect crop = photo->canvas()->image()->crop();
    EXPECT_NEAR(crop.x(), 200, 3);
    EXPECT_NEAR(crop.y(), 150, 3);
    EXPECT_NEAR(crop.maxX(), 1400, 3);
    EXPECT_NEAR(crop.maxY(), 1100, 3);
    saveShot(*window, QStringLiteral("2-cropped"));

    control<MyButton>(Tag::firstTool + IWCanvasView::BalloonTool)->click();
    canvas.grab();
    // The pointer hovers first and then clicks at the same spot, which places one balloon there.
    hover(canvas, at(600, 500));
    click(canvas, at(600, 500));
    ASSERT_EQ(photo->canvas()->drawObjects()->numberChildren(), 1);
    auto* balloon = XmlDrawObject::cast(photo->canvas()->drawObjects()->childAtIndex(0).get());
    canvas.grab();
    // Double-clicking the new balloon starts typing into it.
    doubleClick(canvas, at(600, 500));
    ASSERT_TRUE(balloon->isEditing());
    QTest::keyClicks(dynamic_cast<lq::CanvasTextEditor*>(balloon->editor())->textView(), QStringLiteral("What a view!"));
    saveShot(*window, QStringLiteral("3-typing"));
    // The point (1300, 1000) is inside the crop but away from the balloon, so the click ends the
    // typing.
    click(canvas, at(1300, 1000));
    EXPECT_EQ(balloon->contents()->string(), QStringLiteral("What a view!"));
    saveShot(*window, QStringLiteral("4-balloon"));

    MyPopUpButton* zoom = editor()->scrollView()->zoomButton();
    // The item tagged 100 is selected, and activated is then emitted by hand, as a user's choice
    // of that item would emit it.
    zoom->selectItemWithTag(100);
    Q_EMIT zoom->activated(zoom->currentIndex());
    canvas.grab();
    EXPECT_FLOAT_EQ(canvas.scale(), 1.0f);
    // The cropped picture at its pixel size.
    const lq::Rect bounds = photo->canvas()->boundingRect(lq::Rect());
    // At scale 1 the canvas is the size of the picture's bounds, about 1200 by 950 after the crop.
    EXPECT_EQ(canvas.size(), QSize(static_cast<int>(bounds.width()), static_cast<int>(bounds.height())));
    editor()->scrollView()->centerButton()->click();
    saveShot(*window, QStringLiteral("5-zoomed"));
    EXPECT_TRUE(window->isWindowModified());
}

// Cropped, then turned in the editor (or flipped by half a turn, as the
// editor's turns do it twice): the published slide shows the cropped part of
// the picture turned, as QImage turns it. A site stored with a crop made
// before a turn, when turning left the crop where it was, shows what it
// showed.
TEST_F(PhotoEditorTest, TheSlideShowsTheCroppedPartTurned)
{
    // The picture is 1200 by 800 with the dark mark at (300, 200). The crop (300, 140, 600, 450)
    // takes that mark in at its left edge.
    const QImage original = gradientPicture(1200, 800);
    const QString path = work.filePath(QStringLiteral("Gradient.jpg"));
    writeAll(path, encoded(original, "JPG"));
    const QRect crop(300, 140, 600, 450);
    struct Case {
        const char* name;
        int degrees;
        bool byButton;
    };
    // Right and left are turned with the buttons. The half turn is made through turnPicture() with
    // 180.
    const Case cases[] = {{"right", 90, true}, {"left", -90, true}, {"flip", 180, false}};
    std::vector<std::shared_ptr<XmlPhoto>> photos;
    for (const Case& c : cases) {
        photos.push_back(album->importPhotoIndexCaption(path, -1, QString::fromLatin1(c.name)));
        ASSERT_TRUE(photos.back());
    }
    // Stored before turns took the crop along: the picture turned right, the crop left as it was.
    auto stored = album->importPhotoIndexCaption(path, -1, QStringLiteral("stored"));
    // The crop is set first, and then the picture alone is turned with the backstore loaded. The
    // turned picture replaces the image while the crop keeps its old coordinates, and the claim is
    // given back afterwards.
    stored->canvas()->image()->setCrop(lq::Rect(crop.x(), crop.y(), crop.width(), crop.height()));
    stored->loadBackstore(nullptr);
    stored->setNewImage(XmlImage::rotateImageDegrees(stored->canvas()->image()->image(), 90));
    stored->releaseBackstore(nullptr);

    openWindow();
    IWCanvasView& canvas = *editor()->canvasView();
    for (size_t i = 0; i < std::size(cases); ++i) {
        show(photos[i].get());
        const auto at = [&](float x, float y) { return canvas.objectToView().map(QPointF(x, y)); };
        control<MyButton>(Tag::firstTool + IWCanvasView::CropTool)->click();
        canvas.grab();
        // Each photo gets the same crop, dragged in picture coordinates before it is turned.
        drag(canvas, at(crop.left(), crop.top()), at(crop.left() + crop.width(), crop.top() + crop.height()));
        if (cases[i].byButton)
            control<MyButton>(cases[i].degrees > 0 ? Tag::rotateRight : Tag::rotateLeft)->click();
        else
            photos[i]->turnPicture(cases[i].degrees);
        canvas.grab();
        saveShot(*window, QStringLiteral("turned-") + QString::fromLatin1(cases[i].name));
    }
    // The site is reread from its folder, so the build works from what was saved.
    reopen();

    SiteBuildRun build(*document);
    // If the build fails, its reason is printed.
    ASSERT_TRUE(build.wait()) << build.why.toStdString();
    const auto slide = [&](int index) {
        auto* photo = photoAt(index);
        // A slide's file name is built from the photo's image sequence number, in the home page's
        // pictures folder.
        return QImage(document->fileName() + QStringLiteral("/homepage/pictures/slide%1.jpg").arg(photo->imageSeqNumber()));
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QImage published = slide(int(i));
        ASSERT_FALSE(published.isNull());
        // What should be published: the cropped part, turned as a whole by QImage.
        const QImage expected = original.copy(crop).transformed(QTransform().rotate(cases[i].degrees));
        // Within a pixel of the proportions, and the same pixels but for resampling and compression.
        EXPECT_NEAR(double(published.width()) / published.height(), double(expected.width()) / expected.height(), 0.02);
        EXPECT_LT(meanDifference(published, expected), 6.0);
        // The part of the picture before the turn differs plainly.
        if (cases[i].degrees != 180)
            EXPECT_GT(meanDifference(published, original.transformed(QTransform().rotate(cases[i].degrees)).copy(crop)), 12.0);
    }
    const QImage turned = original.transformed(QTransform().rotate(90));
    const QImage storedSlide = slide(int(std::size(cases)));
    ASSERT_FALSE(storedSlide.isNull());
    // The turned picture is 800 by 1200, so the old crop is cut to the part inside it: x from 300
    // to 800 gives (300, 140, 500, 450).
    EXPECT_LT(meanDifference(storedSlide, turned.copy(crop.intersected(turned.rect()))), 6.0);
}
