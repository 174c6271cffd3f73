// The album editor in the document window over a real site folder with real
// JPEG photos: choosing photos in the grid and typing their captions and
// alternate texts, the link of a photo, the text menu, the dividers, and
// which edits mark the document changed.
#include "ui/editors/QZArraySelectView2.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/editors/panes/QZPayPalEditor.h"
#include "ui/editors/panes/QZWebsiteEditor.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "ui/editors/photo/QZImageWell.h"
#include "ui/editors/text/TextMenuTags.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlTrash.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/MyTextView.h"
#include "ui/widgets/SplitView.h"
#include "ui/app/MenuTags.h"
#include "support/ChildNames.h"
#include "support/Printers.h"
#include "support/TestPictures.h"
#include "support/ui/DropEvents.h"
#include "support/ui/PaneWindow.h"
#include "support/ui/ViewMouse.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The album page "Holiday" with photos A, B and C (red, green, blue), its
// pane shown.
class AlbumEditorTest : public PaneWindowTest {
protected:
    // Builds the three-photo page once per test; the order of the steps below matters, because
    // every test starts from a clean change count with the album pane already in front.
    void SetUp() override
    {
        // Runs first, because the window, the document and the album page used below exist only
        // after the base fixture has set them up.
        PaneWindowTest::SetUp();
        // Photos go in as A, B, C, so grid index 0, 1, 2 and photos[0], photos[1], photos[2] name
        // the same photo, which the tests rely on when they click by index.
        for (const auto& [name, colour] : { std::pair { "A", Qt::red }, std::pair { "B", Qt::green }, std::pair { "C", Qt::blue } })
            photos.push_back(addPhoto(*album, QString::fromLatin1(name), colour));
        // Adding the photos counts as changes, so the count is cleared here; otherwise every
        // isDocumentEdited check in the tests would read true before anything was typed.
        document.clearChangeCount();
        show(album.get());
        // Guards that the album pane is the one in front, so editor() below talks to the pane the
        // user sees and not to a hidden one.
        ASSERT_EQ(window->lastEditView(), editor());
    }
    // Looked up on each call and never stored, so it answers for whatever window the fixture holds
    // at the time.
    QZAlbumEditor* editor() const { return pane<QZAlbumEditor>(EditorKind::Album); }
    QZArraySelectView2* grid() const { return editor()->arrayView(); }
    // Goes through mouse events at the cell's centre, so the choice passes through the grid's own
    // selection handling as a user's click would.
    void clickPhoto(int index) { click(*grid(), grid()->rectOfObjectAtIndex(index).center()); }
    // A point of the grid below every photo.
    QPointF emptySpot() const { return QPointF(20, grid()->rectOfObjectAtIndex(0).bottom() + 200); }
    // Selecting everything first makes the typed text replace the whole caption: photo A's "A"
    // becomes exactly "Sunset over the bay", not "A" followed by it.
    void typeCaption(const QString& text)
    {
        MyTextView* view = editor()->captionArea()->view();
        view->selectAll();
        type(view, text);
    }
    // Cleared before typing, so afterwards the field holds exactly the typed text.
    void typeAltText(const QString& text)
    {
        editor()->altText()->clear();
        type(editor()->altText(), text);
    }
    // The link controls a user reaches while a photo is chosen.
    QList<QWidget*> linkControls() const
    {
        return { editor()->imageLink(), editor()->linkList(), editor()->easyButton(), editor()->newWindowButton() };
    }

    // Kept in grid order; a test may reset an entry after deleting its photo, so an entry can be
    // empty.
    std::vector<std::shared_ptr<XmlPhoto>> photos;
};

// The caption and the alternate text are held in the pane until another photo is chosen; only then
// do they reach the photo.
TEST_F(AlbumEditorTest, ChoosingAnotherPhotoStoresTheCaptionAndAltTextOfTheOneBefore)
{
    // With no photo chosen, the heading asks for one.
    EXPECT_EQ(editor()->selectPhotoText()->text(), QZAlbumEditor::chooseHeading);
    clickPhoto(0);
    EXPECT_EQ(editor()->lastPhotoUUID(), photos[0]->UUID());
    EXPECT_EQ(editor()->selectPhotoText()->text(), QZAlbumEditor::captionHeading);
    for (QWidget* control : linkControls())
        EXPECT_TRUE(control->isEnabled());
    typeCaption(QStringLiteral("Sunset over the bay"));
    // Switched to alternate text before typing, because the alternate-text field is shown only in
    // that link type.
    editor()->changeLinkType(QZAlbumEditor::AlternateText);
    typeAltText(QStringLiteral("A red sky"));
    EXPECT_FALSE(photos[0]->caption()->content().contains(QStringLiteral("Sunset"))) << "stored when the photo is left";

    // Choosing photo 1 is what stores photo 0's caption and alternate text; the lines after it
    // check both.
    clickPhoto(1);
    EXPECT_TRUE(photos[0]->caption()->content().contains(QStringLiteral("Sunset over the bay")))
        << photos[0]->caption()->content().toStdString();
    EXPECT_EQ(photos[0]->altText(), QStringLiteral("A red sky"));
    EXPECT_EQ(editor()->lastPhotoUUID(), photos[1]->UUID());
    // The second photo's own texts are shown.
    EXPECT_EQ(editor()->captionArea()->view()->toPlainText(), QStringLiteral("B"));
    EXPECT_EQ(editor()->altText()->text(), QString());

    // Its caption goes into the page file and back.
    window->saveEditor();
    ASSERT_TRUE(document.writeWithBackupToFile(document.fileName()));
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(document.fileName()));
    // value(0) gives an empty pointer rather than failing when no album page was read, which the
    // assertion on the next line catches.
    const auto page = reopened.site()->homepage()->childrenOfType<XmlAlbum>().value(0);
    ASSERT_TRUE(page);
    auto* first = XmlPhoto::cast(page->photoObjects().value(0).get());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->caption()->content().contains(QStringLiteral("Sunset over the bay")));
    EXPECT_EQ(first->altText(), QStringLiteral("A red sky"));
}

// A click on empty grid stores the chosen photo's texts and then empties the pane.
TEST_F(AlbumEditorTest, ClickingAnEmptyPartOfTheGridStoresThePhotoAndChoosesNone)
{
    clickPhoto(2);
    typeCaption(QStringLiteral("Blue hour"));
    // emptySpot lies 200 points below the first cell, under every photo, so the click hits no
    // cell.
    click(*grid(), emptySpot());
    EXPECT_TRUE(photos[2]->caption()->content().contains(QStringLiteral("Blue hour")));
    EXPECT_EQ(editor()->lastPhotoUUID(), QString());
    EXPECT_EQ(editor()->selectPhotoText()->text(), QZAlbumEditor::chooseHeading);
    EXPECT_EQ(editor()->captionArea()->view()->toPlainText(), QString());
    EXPECT_EQ(editor()->altText()->text(), QString());
    // NotFound means the grid holds no selection.
    EXPECT_EQ(grid()->firstSelectedItem(), QZArraySelectView2::NotFound);
    for (QWidget* control : linkControls())
        EXPECT_FALSE(control->isEnabled());
    // With no photo the caption is read-only, so typed text cannot land on no photo.
    EXPECT_TRUE(editor()->captionArea()->view()->isReadOnly());
}

// Only typing counts as an edit; loading, choosing, saving and switching pages must leave the
// change count at zero.
TEST_F(AlbumEditorTest, TypingInTheTitleMarksTheDocumentButShowingAndSavingDoNot)
{
    // Loading, choosing a photo, saving and leaving with nothing typed.
    clickPhoto(1);
    window->saveEditor();
    show(document.site()->homepage());
    show(album.get());
    EXPECT_FALSE(document.isDocumentEdited());

    // Title and description set as the pane saves them: no change by itself.
    editor()->albumTitle()->setText(QStringLiteral("Summer"));
    window->saveEditor();
    EXPECT_EQ(album->content(), QStringLiteral("Summer"));
    EXPECT_FALSE(document.isDocumentEdited());

    // The typed text lands after "Summer", giving "Summer 2024", which is stored when the pane is
    // left.
    type(editor()->albumTitle(), QStringLiteral(" 2024"));
    EXPECT_TRUE(document.isDocumentEdited());
    show(document.site()->homepage());
    EXPECT_EQ(album->content(), QStringLiteral("Summer 2024"));

    // The description: typing marks, and it is stored when the pane is left.
    document.clearChangeCount();
    show(album.get());
    type(editor()->descriptionArea()->view(), QStringLiteral("Ten days by the sea"));
    EXPECT_TRUE(document.isDocumentEdited());
    show(document.site()->homepage());
    EXPECT_TRUE(album->webcontent()->content().contains(QStringLiteral("Ten days by the sea")));
}

// Choosing and leaving photos with untouched alternate texts must not write them back and mark the
// document.
TEST_F(AlbumEditorTest, AChangedAltTextMarksTheDocumentWhenStoredAnUnchangedOneIsNotSetAgain)
{
    clickPhoto(0);
    clickPhoto(1);
    window->saveEditor();
    EXPECT_FALSE(document.isDocumentEdited()) << "unchanged alternate texts are not set again";
    editor()->changeLinkType(QZAlbumEditor::AlternateText);
    typeAltText(QStringLiteral("Green hills"));
    window->saveEditor();
    EXPECT_EQ(photos[1]->altText(), QStringLiteral("Green hills"));
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(AlbumEditorTest, TheLinkTypeShowsTheLinkControlsOrTheAltTextAndChoosesWhatTheLinkBelongsTo)
{
    clickPhoto(0);
    struct Case {
        int type;
        bool linkShown;
    };
    // For each link type, the alternate-text field and the three link controls are shown
    // exclusively: one or the other, never both.
    for (const Case& c : { Case { QZAlbumEditor::AlternateText, false }, Case { QZAlbumEditor::LinkOnWords, true },
                           Case { QZAlbumEditor::LinkOnPhoto, true } }) {
        editor()->changeLinkType(c.type);
        // The link-type value doubles as the pop-up's index: AlternateText, LinkOnWords and
        // LinkOnPhoto are positions in the menu.
        EXPECT_EQ(editor()->imageLink()->currentIndex(), c.type);
        EXPECT_EQ(editor()->altText()->isVisible(), !c.linkShown) << c.type;
        EXPECT_EQ(editor()->linkList()->isVisible(), c.linkShown) << c.type;
        EXPECT_EQ(editor()->easyButton()->isVisible(), c.linkShown) << c.type;
        EXPECT_EQ(editor()->newWindowButton()->isVisible(), c.linkShown) << c.type;
    }
    // 7 is no link type, so the pop-up stays at LinkOnPhoto, the last type set in the loop.
    editor()->changeLinkType(7);
    EXPECT_EQ(editor()->imageLink()->currentIndex(), int(QZAlbumEditor::LinkOnPhoto)) << "an unknown type changes nothing";

    // On the photo: the address typed is the photo's link, not the text's.
    type(editor()->linkList(), QStringLiteral("www.example.org"));
    EXPECT_EQ(photos[0]->caption()->embeddedLink(), QVariant(QStringLiteral("www.example.org")));
    editor()->newWindowButton()->click();
    // The new-window choice is stored as 1 once checked.
    EXPECT_EQ(photos[0]->caption()->newWindow(), 1);
    EXPECT_TRUE(document.isDocumentEdited());
    window->saveEditor();
    // The photo's link is kept apart from the caption text, so even after a save the content holds
    // no anchor.
    EXPECT_FALSE(photos[0]->caption()->content().contains(QStringLiteral("href")));

    // Another photo shows its own (empty) link; coming back shows the first one's.
    clickPhoto(1);
    EXPECT_EQ(editor()->linkList()->text(), QString());
    EXPECT_FALSE(editor()->newWindowButton()->isChecked());
    clickPhoto(0);
    EXPECT_EQ(editor()->linkList()->text(), QStringLiteral("www.example.org"));
    EXPECT_TRUE(editor()->newWindowButton()->isChecked());

    // With no photo chosen the photo's link reads empty.
    click(*grid(), emptySpot());
    // With nothing chosen, getLink gives an empty string in a QVariant rather than an invalid one,
    // and getNewWindow gives 0.
    EXPECT_EQ(editor()->getLink(), QVariant(QStringLiteral("")));
    EXPECT_EQ(editor()->getNewWindow(), 0);
    EXPECT_EQ(editor()->linkList()->text(), QString());
    EXPECT_FALSE(editor()->newWindowButton()->isChecked());

    // On words: the link goes on the caption's words.
    clickPhoto(2);
    // Linking on words with the whole caption selected turns the typed address into a link inside
    // the caption text; it is stored when photo 1 is chosen, and the photo's own link stays empty.
    editor()->changeLinkType(QZAlbumEditor::LinkOnWords);
    editor()->captionArea()->view()->selectAll();
    type(editor()->linkList(), QStringLiteral("www.example.com"));
    clickPhoto(1);
    EXPECT_TRUE(photos[2]->caption()->content().contains(QStringLiteral("www.example.com")))
        << photos[2]->caption()->content().toStdString();
    EXPECT_EQ(photos[2]->caption()->embeddedLink(), QVariant(QStringLiteral("")));
}

TEST_F(AlbumEditorTest, TheLinkPickerAnswersTheEditorThatAsked)
{
    // The page's own number, as the picker answers a link to a page.
    picker->answer = album->pageSeqNumber();
    clickPhoto(1);
    editor()->changeLinkType(QZAlbumEditor::LinkOnPhoto);
    editor()->easyButton()->click();
    ASSERT_EQ(picker->askedBy.size(), 1);
    EXPECT_EQ(picker->askedBy[0], editor()->caption());
    EXPECT_EQ(photos[1]->caption()->embeddedLink(), QVariant(album->pageSeqNumber()));

    // A second ask, from the description's link button, is recorded second, so askedBy keeps the
    // order of the asks.
    picker->answer = QStringLiteral("http://example.net/");
    editor()->description()->controls().linkButton->click();
    ASSERT_EQ(picker->askedBy.size(), 2);
    EXPECT_EQ(picker->askedBy[1], editor()->description());
}

TEST_F(AlbumEditorTest, TheTextMenuWorksOnTheEditorThatHasTheFocus)
{
    // -1 means the text menu has no text view to act on.
    for (int tag : { TextMenuTag::bold, TextMenuTag::right })
        EXPECT_EQ(editor()->getMenuItemState(tag), -1) << "no text has the focus";

    clickPhoto(0);
    MyTextView* caption = editor()->captionArea()->view();
    caption->setFocus(Qt::MouseFocusReason);
    // Lets the focus change arrive before the menu states are read.
    QApplication::processEvents();
    // Once the caption has the focus, every tag from bold to right reads 0.
    for (int tag = TextMenuTag::bold; tag <= TextMenuTag::right; ++tag)
        EXPECT_EQ(editor()->getMenuItemState(tag), 0) << tag;
    caption->selectAll();
    for (int tag : { 199, 208 })
        editor()->menuClicked(tag);
    // After those two menu clicks the whole-caption selection still gives plain "<p>A</p>"; bold
    // then wraps it.
    EXPECT_EQ(editor()->caption()->createContent(), QStringLiteral("<p>A</p>"));
    editor()->menuClicked(TextMenuTag::bold);
    EXPECT_EQ(editor()->caption()->createContent(), QStringLiteral("<p><b>A</b></p>"));

    // The description, when it has the focus; the caption is left alone.
    MyTextView* description = editor()->descriptionArea()->view();
    description->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    type(description, QStringLiteral("Trip"));
    description->selectAll();
    editor()->menuClicked(TextMenuTag::heading);
    EXPECT_EQ(editor()->description()->createContent(), QStringLiteral("<h1>Trip</h1>"));
    EXPECT_EQ(editor()->caption()->createContent(), QStringLiteral("<p><b>A</b></p>"));

    // The title field is no text view, so the menu goes back to -1.
    editor()->albumTitle()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(editor()->getMenuItemState(TextMenuTag::bold), -1);
}

// Cases traced: 20 and 35 collapse the pane to 0, 36 and 50 open it to 75, 200 stays, bottom-31
// stays, and bottom-10 snaps to bottom.
TEST_F(AlbumEditorTest, TheDividersSnap)
{
    SplitView* main = editor()->mainSplitter();
    // The furthest the divider can go; at more than 300, the case bottom-31 lies clear of the 75
    // region near the top.
    const int bottom = main->height() - main->handleWidth();
    ASSERT_GT(bottom, 300);
    struct Case {
        int proposed;
        int placed;
    };
    for (const Case& c : { Case { 50, 75 }, Case { 20, 0 }, Case { 36, 75 }, Case { 35, 0 }, Case { 200, 200 },
                           Case { bottom - 31, bottom - 31 }, Case { bottom - 10, bottom } }) {
        EXPECT_EQ(editor()->constrainMainDivider(c.proposed), c.placed) << c.proposed;
        // Moving the splitter itself goes through the same rule, so the placed size matches what
        // constrainMainDivider answers.
        main->setDividerPosition(c.proposed, 0);
        EXPECT_EQ(main->sizes().value(0), c.placed) << c.proposed;
    }

    // Gives the inner splitter a fixed start before its cases run.
    main->setDividerPosition(150, 0);
    SplitView* photosAndCaption = editor()->albumSplitter();
    // The inner divider never collapses: 0 and 40 both open to 90, and 150 stays.
    for (const Case& c : { Case { 40, 90 }, Case { 0, 90 }, Case { 150, 150 } }) {
        photosAndCaption->setDividerPosition(c.proposed, 0);
        EXPECT_EQ(photosAndCaption->sizes().value(0), c.placed) << c.proposed;
    }
}

TEST_F(AlbumEditorTest, ADoubleClickOpensThePhotoEditorAndReloadingKeepsTheChosenPhoto)
{
    clickPhoto(1);
    // The pane loads anew from the page (after a caption was edited on the
    // layout canvas, say).
    photos[1]->caption()->setContent(QStringLiteral("<p>Field</p>"));
    // Reloads the pane from the page; the chosen photo is kept by its UUID, so the grid still
    // selects index 1 and shows the new caption "Field".
    window->layoutDidContentEditing();
    EXPECT_EQ(editor()->lastPhotoUUID(), photos[1]->UUID());
    EXPECT_EQ(grid()->firstSelectedItem(), 1);
    EXPECT_EQ(editor()->captionArea()->view()->toPlainText(), QStringLiteral("Field"));
    typeCaption(QStringLiteral("Meadow"));

    // The double click first saves "Meadow" to photo 1, then makes photo 2 current in the photo
    // editor, and leaving the album clears the chosen UUID.
    doubleClick(*grid(), grid()->rectOfObjectAtIndex(2).center());
    EXPECT_EQ(window->currentObject().get(), photos[2].get());
    EXPECT_EQ(window->lastEditView(), window->panel(EditorKind::ImageWell)->superView());
    EXPECT_TRUE(photos[1]->caption()->content().contains(QStringLiteral("Meadow"))) << "saved on leaving";
    // Leaving the album forgot the chosen photo.
    EXPECT_EQ(editor()->lastPhotoUUID(), QString());

    show(album.get());
    EXPECT_EQ(editor()->lastPhotoUUID(), QString());
    // Over empty grid there is no photo to open, so the album stays current.
    doubleClick(*grid(), emptySpot());
    EXPECT_EQ(window->currentObject().get(), album.get()) << "no photo under the pointer";
}

TEST_F(AlbumEditorTest, APhotoThatLeftThePageIsChosenNoMore)
{
    clickPhoto(0);
    typeCaption(QStringLiteral("Gone"));
    // The photo goes to the trash; the window refreshes its pane.
    photos[0]->removeFromParentWithoutDeletingChildren();
    document.site()->trash()->addChild(photos[0]);
    window->updateNavEditor();
    EXPECT_EQ(editor()->lastPhotoUUID(), QString());
    EXPECT_TRUE(photos[0]->caption()->content().contains(QStringLiteral("Gone"))) << "what was typed stays with it";

    // A photo deleted outright is no photo.
    const QString uuid = photos[2]->UUID();
    // Here the photo is destroyed, so setLastPhotoUUID with its old UUID finds nothing and the
    // pane goes back to asking for a photo.
    album->removeChild(photos[2].get());
    photos[2].reset();
    editor()->setLastPhotoUUID(uuid);
    EXPECT_EQ(editor()->lastPhotoUUID(), QString());
    EXPECT_EQ(editor()->selectPhotoText()->text(), QZAlbumEditor::chooseHeading);
}

TEST_F(AlbumEditorTest, ItsButtonsShowTheSiteSettingsAndThePayPalPane)
{
    editor()->editMastHead();
    EXPECT_EQ(window->lastEditView(), window->panel(EditorKind::Website)->superView());
    show(album.get());
    editor()->payPal();
    EXPECT_EQ(window->lastEditView(), window->panel(EditorKind::PayPal)->superView());
    EXPECT_EQ(window->currentObject().get(), album.get());
    // Row 2 of the PayPal pane is photo C, so the pane lists the album's photos in grid order.
    EXPECT_EQ(pane<QZPayPalEditor>(EditorKind::PayPal)->photoAtRow(2), photos[2].get());
}

TEST_F(AlbumEditorTest, AGroupIsNoAlbumPageForThePane)
{
    // Typed before the group is shown, so a load or save that ignored the page's kind would carry
    // "Typed" into the group.
    editor()->albumTitle()->setText(QStringLiteral("Typed"));
    auto group = XmlGroup::create();
    document.site()->homepage()->addChild(group);
    show(group.get());
    const QString before = group->content();
    // Asked directly while the group is current, the album pane does nothing.
    editor()->loadEditor();
    editor()->saveEditor();
    EXPECT_EQ(group->content(), before);
}

// "Add Photos…", from the pane's button and from the Site menu: the files
// chosen in the panel arrive as the same photos, in the same order, as the
// same files dropped after the grid's last photo.
TEST_F(AlbumEditorTest, AddPhotosTakesTheChosenFilesAsADropOfTheSameFilesAfterTheLastPhoto)
{
    const QString notes = sources.filePath(QStringLiteral("notes.txt"));
    writeAll(notes, "not a picture");
    const QString png = sources.filePath(QStringLiteral("Beach.png"));
    writeAll(png, encoded(solid(90, 60, Qt::yellow), "PNG"));
    struct Case {
        const char* what;
        QStringList files;
        bool fromMenu;
    };
    const QList<Case> cases {
        { "one picture, from the button", { sourcePicture(QStringLiteral("walk.jpg"), Qt::gray) }, false },
        { "several kinds named out of order, from the button",
          { sourcePicture(QStringLiteral("walk.jpg"), Qt::gray), png, sourcePicture(QStringLiteral("cliff.jpeg"), Qt::cyan) }, false },
        { "a file that is no picture among them, from the Site menu",
          { sourcePicture(QStringLiteral("zebra.jpg"), Qt::darkGray), notes, sourcePicture(QStringLiteral("Anchor.JPG"), Qt::magenta) }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two pages alike: the panel's files go to one, the drop to the other.
        std::shared_ptr<XmlAlbum> pages[2];
        for (auto& page : pages) {
            page = XmlAlbum::create();
            document.site()->homepage()->addChild(page);
            page->newDocument();
            for (const auto& [name, colour] : { std::pair { "A", Qt::red }, std::pair { "B", Qt::green } })
                addPhoto(*page, QString::fromLatin1(name), colour);
        }

        show(pages[0].get());
        // Counted before, so exactly one new panel per case can be checked.
        const qsizetype asked = modal.state->panels.size();
        modal.state->filesPanelAnswer = c.files;
        if (c.fromMenu) {
            QAction* item = window->menuItem(MenuTag::AddPhotos);
            ASSERT_NE(item, nullptr);
            // Emitting aboutToShow on the menu that holds the item refreshes its enabled state, as
            // opening that menu would.
            for (QAction* menu : window->menuBar()->actions()) {
                if (menu->menu() && menu->menu()->actions().contains(item))
                    Q_EMIT menu->menu()->aboutToShow();
            }
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
        } else {
            ASSERT_TRUE(editor()->addPhotosButton()->isVisible());
            click(*editor()->addPhotosButton(), editor()->addPhotosButton()->rect().center());
        }
        ASSERT_EQ(modal.state->panels.size(), asked + 1) << "one file panel";
        const lq::FilePanelRequest& request = modal.state->panels.last();
        EXPECT_EQ(request.window, window.get());
        // Upper-case JPG is listed on its own, and txt is not, so notes.txt can be offered but not
        // as a picture type.
        for (const char* type : { "jpg", "jpeg", "png", "JPG" })
            EXPECT_TRUE(request.fileTypes.contains(QLatin1String(type))) << type;
        EXPECT_FALSE(request.fileTypes.contains(QStringLiteral("txt")));
        // The import is queued; until the queue is drained, the page has no new photos.
        drainQueue();

        show(pages[1].get());
        const std::unique_ptr<QMimeData> dropped = fileManagerData(c.files);
        EXPECT_TRUE(dragAndDrop(grid(), dropped.get(), emptySpot(), Qt::CopyAction | Qt::MoveAction).accepted);
        drainQueue();

        EXPECT_GT(pages[1]->numberPhotos(), 2) << "the drop brought photos";
        // Same names in the same order on both pages; the first two staying A and B shows the new
        // photos come after the last one.
        EXPECT_EQ(childNames(*pages[0]), childNames(*pages[1]));
        EXPECT_EQ(childNames(*pages[0]).mid(0, 2), (QStringList { "A", "B" })) << "the new photos follow the last one";
        for (int i = 0; i < pages[0]->numberPhotos(); ++i) {
            auto* chosen = XmlPhoto::cast(pages[0]->photoObjects().value(i).get());
            auto* droppedPhoto = XmlPhoto::cast(pages[1]->photoObjects().value(i).get());
            ASSERT_TRUE(chosen && droppedPhoto);
            // The stored originals of each pair have the same size, index by index.
            EXPECT_EQ(QImage(chosen->originalFilename()).size(), QImage(droppedPhoto->originalFilename()).size()) << i;
        }
    }
}

// "Add Photos…" opens where it last took pictures from, in this window and
// in the next one over the same user's defaults; a panel cancelled moves
// nothing, and a folder gone since opens the user's pictures again.
TEST_F(AlbumEditorTest, AddPhotosOpensTheFolderItLastTookPicturesFrom)
{
    // Gives the folder that the panel just asked for was opened in.
    const auto addFrom = [&](const QStringList& files) {
        modal.state->filesPanelAnswer = files;
        click(*editor()->addPhotosButton(), editor()->addPhotosButton()->rect().center());
        drainQueue();
        return modal.state->panels.last().folder;
    };
    QTemporaryDir trip;
    ASSERT_TRUE(trip.isValid());
    const QString photo = trip.filePath(QStringLiteral("harbour.jpg"));
    writeAll(photo, jpegBytes(120, 90, Qt::darkCyan, 90));
    const QString first = addFrom({ photo });
    EXPECT_NE(first, trip.path()) << "the first panel opens the user's pictures";
    // An empty answer is a cancelled panel.
    EXPECT_EQ(addFrom({}), trip.path()) << "the second opens where the first took its pictures";
    EXPECT_EQ(addFrom({}), trip.path()) << "a cancelled panel moves nothing";

    // A new window over the same defaults, as the next run of the program.
    window.reset();
    window = std::make_unique<MyDocumentWindow>(document, defaults.get());
    window->show();
    show(album.get());
    EXPECT_EQ(addFrom({}), trip.path());

    const QString kept = trip.path();
    // With the folder removed, the next panel must not open it.
    ASSERT_TRUE(trip.remove());
    EXPECT_NE(addFrom({}), kept) << "a folder gone since is not offered";
}

TEST_F(AlbumEditorTest, AddPhotosCancelledAddsNothingAndTheMenuItemWantsAnAlbumPage)
{
    // An empty answer cancels; the page keeps A, B and C and the change count stays at 0.
    modal.state->filesPanelAnswer.clear();
    click(*editor()->addPhotosButton(), editor()->addPhotosButton()->rect().center());
    drainQueue();
    EXPECT_EQ(childNames(*album), (QStringList { "A", "B", "C" }));
    EXPECT_EQ(document.changeCount(), 0);

    QAction* item = window->menuItem(MenuTag::AddPhotos);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Add Photos…"));
    auto group = XmlGroup::create();
    document.site()->homepage()->addChild(group);
    show(group.get());
    // The menu is refreshed as on opening it, with the group current, before the item's enabled
    // state is read.
    for (QAction* menu : window->menuBar()->actions()) {
        if (menu->menu() && menu->menu()->actions().contains(item))
            Q_EMIT menu->menu()->aboutToShow();
    }
    EXPECT_FALSE(item->isEnabled()) << "a group page takes no photos of its own";
}

} // namespace
