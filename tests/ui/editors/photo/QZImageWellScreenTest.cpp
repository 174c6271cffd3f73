// The photo editor shows its picture after a publication. A photo is cropped,
// turned right and given a balloon in the editor; the masthead is changed and
// the site published with Ctrl+Shift+P; once the publication has ended, the
// photo chosen in the navigator shows its picture in the editor's canvas and
// in its thumbnail, every time, publication after publication. On a real X
// display (Xvfb), in the window of a site made from the shipped starter and
// published to apache2 with mod_dav on 127.0.0.1; the pictures are kept in
// the build's test artefacts (photo-editor-after-publication-*.png).
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "document/MyDocument.h"
#include "ui/editors/QZNavViewer.h"
#include "ui/editors/XmlOutlineView.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/editors/panes/QZWebsiteEditor.h"
#include "ui/editors/photo/IWCanvasView.h"
#include "ui/editors/photo/IWThumbView.h"
#include "ui/editors/photo/PhotoEditorTags.h"
#include "ui/editors/photo/QZImageWell.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/WidgetServices.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlDrawObjects.h"
#include "model/imaging/XmlImage.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlMasthead.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "support/EventLoop.h"
#include "support/RecordingPublishObserver.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/TestServers.h"
#include "support/ui/GridPictures.h"
#include "support/ui/MenuChoice.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/OutlineRows.h"
#include "support/ui/PublishPanelHands.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/SheetButtons.h"
#include "support/ui/ViewMouse.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The photos' colours: each stands out from the editor's grey, the
// balloon's white and the others.
const QColor photoColours[] = { QColor(40, 70, 200), QColor(230, 130, 20), QColor(30, 150, 60) };

// A pixel counts as the photo's colour when near() puts it within 40 of it, so small shifts from
// the saved JPEG or from the view's scaling still count.
bool nearPhotoColour(const QColor& colour, const QColor& photo)
{
    return near(colour, photo, 40);
}

// Builds a new site document in a temporary folder, opens its window and records its publications.
// The test then drives that window with the mouse and the keyboard against a local WebDAV server.
class PhotoEditorScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Off Xvfb, SetUp does nothing and leaves window null; the test sees the same check and
        // returns, and TearDown skips the observer.
        if (!runningOnXvfb())
            return;
        // If the WebDAV server cannot start, the test is skipped with the server's reason instead
        // of failing.
        if (!server.start(false))
            GTEST_SKIP() << server.why.toStdString();
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(camera.isValid());
        folder = work.filePath(QStringLiteral("Site.lqxl"));
        // Every time the document asks for the time, the clock moves on by 60 seconds from its
        // fixed start. Each stamp is then later than the one before, whatever the real clock does.
        document.setNow([this] { return clock = clock.addSecs(60); });
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        window->resize(1200, 860);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The observer must be registered before any publication so that waitForEnding sees its
        // end; TearDown removes it before the window goes.
        window->sender()->addObserver(&publications);
    }
    void TearDown() override
    {
        // Null when SetUp returned early or failed before the window was made.
        if (window)
            window->sender()->removeObserver(&publications);
        window.reset();
    }

    // Returns the first web item with this name as an album, or null when no item has the name or
    // it is not an album.
    std::shared_ptr<XmlAlbum> page(const QString& name)
    {
        for (const XmlBasePtr& item : document.webItems()) {
            if (item->name() == name)
                return std::dynamic_pointer_cast<XmlAlbum>(item);
        }
        return nullptr;
    }
    // Assumes a "Photos" album exists; page() returning null would be dereferenced here.
    XmlPhoto* photo(int index) { return XmlPhoto::cast(page(QStringLiteral("Photos"))->photoObjects().value(index).get()); }
    QZAlbumEditor* albumPane() const { return dynamic_cast<QZAlbumEditor*>(window->panel(EditorKind::Album)); }
    QZWebsiteEditor* sitePane() const { return dynamic_cast<QZWebsiteEditor*>(window->panel(EditorKind::Website)); }
    QZImageWell* photoEditor() const { return dynamic_cast<QZImageWell*>(window->panel(EditorKind::ImageWell)); }
    // Dereferences the navigator's outline, so the Navigator panel must exist and be a
    // QZNavViewer.
    XmlOutlineView& navigator() const { return *dynamic_cast<QZNavViewer*>(window->panel(EditorKind::Navigator))->outline(); }

    // Clicks the element's row in the navigator on the Editing tab.
    void chooseRow(XmlBase* element)
    {
        // The navigator row is only reachable with the Editing main tab and the content tab shown.
        window->setMainTab(QStringLiteral("Editing"));
        window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("content"));
        ASSERT_NO_FATAL_FAILURE(clickRow(navigator(), element));
        // A click that does not make the element current stops the test here, before later steps
        // act on the wrong editor.
        ASSERT_EQ(window->currentObject().get(), element) << element->name().toStdString();
    }
    void clickButton(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        // A hidden button would take the synthetic click without acting, so visibility is checked
        // first.
        ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        // Processes events so the click's slots run before the caller checks their effects.
        QApplication::processEvents();
    }
    // Three photos come into "Photos" through its pane's "Add Photos…".
    void addPhotos()
    {
        chooseRow(page(QStringLiteral("Photos")).get());
        QStringList files;
        // Writes photo01.jpg to photo03.jpg: 800 by 600 pictures, each filled with its own
        // photoColours entry, at quality 90.
        for (int i = 0; i < 3; ++i) {
            files.append(camera.filePath(QStringLiteral("photo0%1.jpg").arg(i + 1)));
            writeAll(files.last(), jpegBytes(800, 600, photoColours[i], 90));
        }
        // The scripted modal handler answers the file panel that "Add Photos…" opens, so no real
        // dialog appears.
        modal.state->filesPanelAnswer = files;
        clickButton(albumPane()->addPhotosButton());
        // The import runs through the document queue; waits up to 60 s for it to go idle before
        // counting the photos.
        ASSERT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }, 60000));
        ASSERT_EQ(page(QStringLiteral("Photos"))->numberPhotos(), 3);
    }
    // The first publication: Publish opens the Send tab, where the WebDAV
    // server is chosen and Export sends the site.
    void publishFirst()
    {
        chooseMenuItem(*window, MenuTag::Publish);
        // The first Publish goes to the Send tab, where the server is still to be set up.
        ASSERT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Send"));
        ExportController& panel = *window->exportController();
        choosePublishItem(panel, PublishTag::ServerType, XmlLocation::WebDAV);
        typeIntoPublishField(panel, PublishTag::WebDAVUser, QStringLiteral("tester"));
        typeIntoPublishField(panel, PublishTag::WebDAVPassword, QStringLiteral("secret"));
        typeIntoPublishField(panel, PublishTag::WebDAVAddress, server.url() + QStringLiteral("/site"));
        ASSERT_EQ(document.location()->serverType(), XmlLocation::WebDAV);
        // Counts the endings before Export, so the wait is for a new ending and not an earlier
        // one; it waits up to 300 s.
        const qsizetype before = publications.endings.size();
        clickButton(buttonTitled(panel.exportview(), QStringLiteral("Export")));
        ASSERT_TRUE(publications.waitForEnding(before, 300000)) << publications.events.join(u'\n').toStdString();
        ASSERT_EQ(publications.lastEnding()->outcome, PublishObserver::Outcome::Published) << publications.events.join(u'\n').toStdString();
    }
    // The photo cropped, turned right and given a balloon in the editor.
    void editPhoto(XmlPhoto* edited)
    {
        chooseRow(edited);
        // Choosing a photo must bring the photo editor forward; the canvas lookups below depend on
        // it.
        ASSERT_EQ(window->lastEditView(), dynamic_cast<QWidget*>(photoEditor()));
        IWCanvasView& canvas = *photoEditor()->canvasView();
        // Painting builds the canvas's transforms, so at() maps picture coordinates to view points
        // only after this grab.
        canvas.grab();
        const auto at = [&](float x, float y) { return canvas.objectToView().map(QPointF(x, y)); };
        clickButton(qobject_cast<MyButton*>(lq::viewWithTag(photoEditor(), PhotoEditorTag::firstTool + IWCanvasView::CropTool)));
        canvas.grab();
        // With the crop tool, a band from (100, 80) to (700, 540) gives a crop of 600 by 460
        // picture pixels.
        drag(canvas, at(100, 80), at(700, 540));
        ASSERT_FALSE(edited->canvas()->image()->crop().isEmpty());
        clickButton(qobject_cast<MyButton*>(lq::viewWithTag(photoEditor(), PhotoEditorTag::rotateRight)));
        canvas.grab();
        // Turning right swaps the stored 800 by 600 into 600 by 800.
        ASSERT_EQ(edited->canvas()->image()->storedBodyRect().size, lq::Size(600, 800)) << "turned right";
        clickButton(qobject_cast<MyButton*>(lq::viewWithTag(photoEditor(), PhotoEditorTag::firstTool + IWCanvasView::BalloonTool)));
        canvas.grab();
        // The balloon tool shows its preview under the pointer when hovered, and the click then
        // places that preview.
        hover(canvas, at(300, 300));
        click(canvas, at(300, 300));
        ASSERT_EQ(edited->canvas()->drawObjects()->numberChildren(), 1) << "a balloon";
    }
    // Ctrl+Shift+P, as the user presses it, and the publication to its end.
    void pressPublish()
    {
        const qsizetype before = publications.endings.size();
        // Sent to the window as a key click, as the user presses it, so it goes through the
        // window's shortcut rather than a direct call.
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(publications.waitForEnding(before, 300000)) << publications.events.join(u'\n').toStdString();
        ASSERT_EQ(publications.lastEnding()->outcome, PublishObserver::Outcome::Published) << publications.events.join(u'\n').toStdString();
        // After the publication ends, waits for the document queue to go idle so queued work has
        // run before the photo is chosen.
        ASSERT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }, 60000));
    }
    // The share (0 to 1) of the view's pixels in the photo's colour; the
    // picture is kept.
    double photoShare(QWidget& view, const QColor& colour, const QString& name)
    {
        // Repaints first so the grab holds the current picture; RGB32 gives every pixel the same
        // form before counting.
        view.repaint();
        const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        picture.save(testArtefactsFolder() + QStringLiteral("/photo-editor-after-publication-") + name + QStringLiteral(".png"));
        const int inColour = countPixels(picture, picture.rect(), [&](QColor pixel) { return nearPhotoColour(pixel, colour); });
        // std::max(1, …) keeps a zero-sized view from dividing by zero; such a view gives a share
        // of 0.
        return double(inColour) / double(std::max(1, picture.width() * picture.height()));
    }

    // Members are destroyed in reverse order, so the window goes before the document it was built
    // on. The widget services stay registered until everything else is gone.
    const ScopedServices editors { lq::registerWidgetServices };
    QTemporaryDir work;
    QTemporaryDir camera;
    QString folder;
    QDateTime clock { QDate(2026, 12, 7), QTime(9, 0, 0) };
    ScopedModalHandler modal;
    MyDocument document;
    std::unique_ptr<MyDocumentWindow> window;
    testservers::WebDAVServer server;
    RecordingPublishObserver publications;
};

TEST_F(PhotoEditorScreenTest, APhotoChosenAfterAPublicationShowsItsPictureEveryTime)
{
    // Off Xvfb, the test hands itself to checkRunOnXvfb to be run on a virtual display, and ends
    // here.
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    ASSERT_NO_FATAL_FAILURE(addPhotos());
    ASSERT_NO_FATAL_FAILURE(publishFirst());
    XmlPhoto* edited = photo(1);
    ASSERT_NO_FATAL_FAILURE(editPhoto(edited));
    const QColor colour = photoColours[1];
    // The balloon alone is white, so more than a fifth of the canvas in the photo's colour means
    // the picture itself is drawn.
    EXPECT_GT(photoShare(*photoEditor()->canvasView(), colour, QStringLiteral("0-edited-canvas")), 0.2);

    // Four rounds, each with its own masthead and publication, check that the picture keeps
    // showing after every one.
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        const QString name = QString::number(round);
        // The masthead changed in the site pane.
        chooseRow(document.site()->homepage());
        // The site pane may not come up by itself from the home page row; "Site Settings" in the
        // HTML panel opens it.
        if (window->lastEditView() != sitePane())
            clickButton(buttonTitled(dynamic_cast<QWidget*>(window->panel(EditorKind::Html)), QStringLiteral("Site Settings")));
        ASSERT_EQ(window->lastEditView(), sitePane());
        QLineEdit* masthead = sitePane()->masthead();
        // The window must be active and the field focused for the key clicks to reach it. Ctrl+A
        // selects the old text so the typing replaces it, and Tab moves focus out of the field.
        window->activateWindow();
        masthead->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::keyClick(masthead, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(masthead, QStringLiteral("Travels, part ") + name);
        QApplication::processEvents();
        QTest::keyClick(masthead, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(masthead->text(), QStringLiteral("Travels, part ") + name);

        ASSERT_NO_FATAL_FAILURE(pressPublish());
        // The publication must have stored the masthead typed this round before it ran.
        EXPECT_TRUE(document.site()->homepage()->masthead()->content().contains(QStringLiteral("Travels, part ") + name))
            << "the publication stored the masthead first: " << document.site()->homepage()->masthead()->content().toStdString();

        // The photo chosen first after the publication: its picture, not only the balloon.
        ASSERT_NO_FATAL_FAILURE(chooseRow(edited));
        ASSERT_EQ(window->lastEditView(), dynamic_cast<QWidget*>(photoEditor()));
        // The editor must be editing the same photo, not merely be shown.
        ASSERT_EQ(photoEditor()->editObj().get(), edited);
        QApplication::processEvents();
        EXPECT_GT(photoShare(*photoEditor()->canvasView(), colour, name + QStringLiteral("-canvas")), 0.2) << "the canvas shows the picture";
        // The thumbnail is checked on its own, since it is a separate view of the same picture.
        EXPECT_GT(photoShare(*photoEditor()->thumbView(), colour, name + QStringLiteral("-thumbnail")), 0.2) << "the thumbnail shows the picture";
        EXPECT_FALSE(edited->canvas()->image()->image().isNull());
        // After every round the photo should hold exactly one backstore, the editor's, however
        // many publications have run.
        EXPECT_EQ(edited->backstoreCount(), 1) << "the editor's one hold";
        window->grab().save(testArtefactsFolder() + QStringLiteral("/photo-editor-after-publication-") + name + QStringLiteral("-window.png"));
    }
}

} // namespace
