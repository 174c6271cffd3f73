// The photo library in a site window: its row in the navigator brings up
// the iPhoto pane over the document's own library; albums and folders are
// imported as new pages, dragged onto the navigator, and pictures dropped
// anywhere get the library's captions, stored as text.
#include "ui/editors/iphoto/iPhoto.h"
#include "ui/editors/iphoto/iPhotoAlbum.h"
#include "ui/editors/iphoto/QZiPhoto.h"
#include "model/site/XmlPhoto.h"
#include "platform/Image.h"
#include "platform/PictureOrientation.h"
#include "support/ChildNames.h"
#include "support/OrientedPictures.h"
#include "support/ui/GridPictures.h"
#include "support/ui/PhotoLibrary.h"
#include "support/ui/SitePanes.h"

#include <QLabel>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Fixture for the library tests: a sample library is written, ScopedPhotoLibrary is made over it,
// and only then does the base fixture's SetUp make the window, so the window it makes looks up a
// library that is already there and hooked.
class QZiPhotoTest : public SitePanesTest {
protected:
    void SetUp() override
    {
        library.writeSample();
        hooks.emplace(library);
        SitePanesTest::SetUp();
    }
    // The import-captions setting lives on the shared application object, and one test sets it to
    // 2, so it is put back to 0 here or it would carry into the tests that follow.
    void TearDown() override { MyApplication::shared().setImportCaptions(0); }

    // The site's "iPhoto Library" row.
    XmlBase* libraryRow() { return site().firstChildOfType<iPhoto>().get(); }
    // Searches the document's library tree depth first: each child's name is checked before its
    // descendants, and an earlier sibling's whole subtree before the next sibling, so "Beach" is
    // found inside "Trips". Returns nullptr when no name matches; the std::function lets the
    // lambda call itself.
    iPhotoAlbum* libraryAlbum(const QString& name)
    {
        std::function<iPhotoAlbum*(XmlBase&)> find = [&](XmlBase& parent) -> iPhotoAlbum* {
            for (const XmlBasePtr& child : parent.children()) {
                if (child->name() == name)
                    return iPhotoAlbum::cast(child.get());
                if (iPhotoAlbum* inside = find(*child))
                    return inside;
            }
            return nullptr;
        };
        // The search starts from the window's library, not from libraryRow(), because the pane
        // shows a different object from the navigator's row.
        return find(*window->iPhotoLibrary());
    }
    XmlOutlineView& paneOutline() { return *iPhotoPane().outline(); }

    PhotoLibrary library;
    std::optional<ScopedPhotoLibrary> hooks;
};

TEST_F(QZiPhotoTest, TheLibraryRowShowsTheDocumentsOwnLibrary)
{
    ASSERT_NE(libraryRow(), nullptr);
    // The navigator's top rows are these four, in this order, with the library between the files
    // and the trash.
    EXPECT_EQ(rowNames(navOutline()), (QStringList { home().name(), files().name(), "iPhoto Library", trash().name() }));
    // The row shows no children in the navigator, and it gives no drag identifiers, so it cannot
    // be dragged out.
    EXPECT_FALSE(navOutline().adaptor()->hasChildren(rowOf(navOutline(), libraryRow()))) << "its albums are the pane's";
    EXPECT_FALSE(navOutline().dragIdentifiersForItems({ libraryRow() }).has_value());
    EXPECT_FALSE(libraryRow()->iconImage().isNull());

    choose(navOutline(), libraryRow());
    // Choosing the row makes the pane the edit view, with the current object being the window's
    // library rather than the row itself.
    EXPECT_EQ(window->currentType(), 7);
    EXPECT_EQ(window->lastEditView(), &iPhotoPane());
    EXPECT_EQ(window->currentObject(), window->iPhotoLibrary()) << "the document's own library, read";
    EXPECT_NE(window->iPhotoLibrary().get(), libraryRow());
    // The sample library's top-level albums; "Trips" holds albums of its own, while "Book" holds
    // none and cannot be renamed in the pane.
    EXPECT_EQ(rowNames(paneOutline()), (QStringList { "Trips", "Book", "Show", "Loose", "Empty" }));
    ItemModelAdaptor* rows = paneOutline().adaptor();
    EXPECT_TRUE(rows->hasChildren(rowOf(paneOutline(), libraryAlbum(QStringLiteral("Trips")))));
    EXPECT_FALSE(rows->hasChildren(rowOf(paneOutline(), libraryAlbum(QStringLiteral("Book")))));
    EXPECT_FALSE(rows->flags(rowOf(paneOutline(), libraryAlbum(QStringLiteral("Book")))) & Qt::ItemIsEditable);

    // The row stays where it is, and a new page made with it chosen goes into the home page.
    QTest::keyClick(&navOutline(), Qt::Key_Delete);
    // The Delete key pressed with the library row chosen leaves the row under the site; it does
    // not go to the trash.
    EXPECT_EQ(libraryRow()->parent(), &site());
    const int pages = home().numberChildren();
    // A page added while the library row is chosen still lands in the home page, one more child
    // than before.
    navigator().addAlbum();
    EXPECT_EQ(home().numberChildren(), pages + 1);

    // Read anew from the pane.
    library.writeAlbumData({}, { { 30, QStringLiteral("Only"), QString(), {} } });
    choose(navOutline(), libraryRow());
    // refresh makes the pane read the album data rewritten above, so the list then holds its
    // single album, "Only".
    iPhotoPane().refresh();
    EXPECT_EQ(rowNames(paneOutline()), QStringList { "Only" });
}

TEST_F(QZiPhotoTest, AFolderBecomesOnePageWithItsAlbumsInTurn)
{
    choose(navOutline(), libraryRow());
    const int pages = home().numberChildren();
    // Nothing chosen in the pane: nothing.
    iPhotoPane().importPhotoLibrary();
    // With nothing chosen in the pane, importing adds no page.
    EXPECT_EQ(home().numberChildren(), pages);

    // "Trips" is a folder of albums, yet importing it gives one page, not one page for each album.
    choose(paneOutline(), libraryAlbum(QStringLiteral("Trips")));
    iPhotoPane().importPhotoLibrary();
    ASSERT_EQ(home().numberChildren(), pages + 1);
    auto* page = XmlAlbum::cast(home().lastChild().get());
    ASSERT_NE(page, nullptr);
    // The page is named from its sequence number, so page number 3 would read "Page 3".
    EXPECT_EQ(page->name(), QStringLiteral("Page ") + QString::number(page->pageSeqNumber())) << "not the album's name";
    EXPECT_TRUE(rowOf(navOutline(), page).isValid()) << "shown in the navigator";
    // The pictures come in through the document's queue, so the captions are read only once it has
    // drained.
    drainQueue();
    // Hills (c, b), then Beach (a, d); each picture with the library's title,
    // stored as text; a blank title gives the file's name.
    EXPECT_EQ(page->photoCaptions(), (QStringList { "<p>c</p>", "<p>Rocks &amp; &lt;pools&gt;</p>", "<p>Sandy</p>", "<p>Dunes</p>" }));
    EXPECT_TRUE(document.activityText().contains(QStringLiteral("Importing iPhotos..."))) << document.activityText().toStdString();

    // An album without pictures still gives its page, and queues nothing.
    choose(navOutline(), libraryRow());
    choose(paneOutline(), libraryAlbum(QStringLiteral("Empty")));
    iPhotoPane().importPhotoLibrary();
    ASSERT_EQ(home().numberChildren(), pages + 2);
    EXPECT_EQ(home().lastChild()->numberChildren(), 0);
    // An empty album adds a page with no children and leaves the queue idle.
    EXPECT_TRUE(document.queue().isIdle());
}

TEST_F(QZiPhotoTest, DroppedPicturesTakeTheLibrarysCaptionsAsText)
{
    // Every drop aims at the centre of the Holiday row.
    const QPoint onHoliday = rectOf(navOutline(), album.get()).center();
    EXPECT_TRUE(dropFiles(navOutline(), { library.path(QStringLiteral("a.jpg")) }, onHoliday).accepted);
    drainQueue();
    // A picture that is not in the library takes its file name as caption, escaped: "a<b" is
    // stored as "a&lt;b".
    EXPECT_TRUE(dropFiles(navOutline(), { sourcePicture(QStringLiteral("a<b.jpg"), Qt::cyan) }, onHoliday).accepted);
    drainQueue();
    // With the setting at 2, the same a.jpg is captioned "Sandy - The first morning" rather than
    // "Sandy".
    MyApplication::shared().setImportCaptions(2);
    EXPECT_TRUE(dropFiles(navOutline(), { library.path(QStringLiteral("e  f&g.jpg")), library.path(QStringLiteral("a.jpg")) }, onHoliday).accepted);
    drainQueue();
    // The expected list reads the last drop first, a.jpg before "e  f&g.jpg" by name, then the two
    // earlier drops, newest first.
    EXPECT_EQ(album->photoCaptions(),
        (QStringList { "<p>Sandy - The first morning</p>", "<p>Odd name</p>", "<p>a&lt;b</p>", "<p>Sandy</p>" }))
        << "dropped files go in the order of their names";
}

TEST_F(QZiPhotoTest, AnAlbumDraggedOntoTheNavigatorIsImported)
{
    choose(navOutline(), libraryRow());
    iPhotoAlbum* beach = libraryAlbum(QStringLiteral("Beach"));
    ASSERT_NE(beach, nullptr);
    // Albums in the pane give drag identifiers, unlike the library row in the navigator.
    EXPECT_TRUE(paneOutline().dragIdentifiersForItems({ beach }).has_value()) << "albums are dragged out of the pane";

    // Not into the trash, the files or the library.
    for (XmlBase* refusing : { static_cast<XmlBase*>(&trash()), static_cast<XmlBase*>(&files()), libraryRow() })
        EXPECT_FALSE(dropElement(navOutline(), *beach, rectOf(navOutline(), refusing).center()).accepted) << refusing->name().toStdString();

    // A drop onto the Holiday page is accepted as a copy: Beach's two pictures join the page, and
    // Beach stays in "Trips" with both of its photos.
    const DragAnswer answer = dropElement(navOutline(), *beach, rectOf(navOutline(), album.get()).center());
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, Qt::CopyAction);
    drainQueue();
    EXPECT_EQ(album->photoCaptions(), (QStringList { "<p>Sandy</p>", "<p>Dunes</p>" }));
    EXPECT_EQ(beach->parent(), libraryAlbum(QStringLiteral("Trips"))) << "the library keeps its album";
    EXPECT_EQ(beach->photos().size(), 2);

    // Between the top rows: a new page.
    const int pages = home().numberChildren();
    // A drop in the gap above the trash row falls between top rows, so it makes a new page in the
    // home page, holding Book's single picture.
    EXPECT_TRUE(dropElement(navOutline(), *libraryAlbum(QStringLiteral("Book")), gapAbove(navOutline(), &trash())).accepted);
    ASSERT_EQ(home().numberChildren(), pages + 1);
    drainQueue();
    EXPECT_EQ(XmlAlbum::cast(home().lastChild().get())->photoCaptions(), QStringList { "<p>Rocks &amp; &lt;pools&gt;</p>" });
}

// Pictures a camera stored turned or mirrored come in from the library
// upright, as they do by every other road: each stored picture stands, of
// the upright size, and carries no tag that would turn it again.
TEST_F(QZiPhotoTest, TurnedPicturesOfTheLibraryComeInUpright)
{
    // One upright 60 by 90 picture is stored eight times, once for each EXIF orientation value
    // from 1 to 8, each keyed by its number and captioned "Turned" with that number.
    const QImage upright = oriented::uprightPicture(QSize(60, 90));
    QList<LibraryPicture> pictures;
    QStringList keys;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = library.path(QStringLiteral("camera%1.jpg").arg(orientation));
        writeAll(path, oriented::cameraJpeg(upright, orientation));
        keys.append(QString::number(orientation));
        pictures.append({ keys.last(), path, QStringLiteral("Turned %1").arg(orientation), QString() });
    }
    // A single album, "Camera", lists all eight keys, so importing it gives one page with eight
    // photos.
    library.writeAlbumData(pictures, { { 30, QStringLiteral("Camera"), QString(), keys } });
    choose(navOutline(), libraryRow());
    iPhotoPane().refresh();
    ASSERT_NE(libraryAlbum(QStringLiteral("Camera")), nullptr);
    choose(paneOutline(), libraryAlbum(QStringLiteral("Camera")));
    const int pages = home().numberChildren();
    iPhotoPane().importPhotoLibrary();
    ASSERT_EQ(home().numberChildren(), pages + 1);
    auto* page = XmlAlbum::cast(home().lastChild().get());
    ASSERT_NE(page, nullptr);
    drainQueue();
    ASSERT_EQ(page->numberPhotos(), 8);
    for (const XmlBasePtr& child : page->photoObjects()) {
        XmlPhoto* photo = XmlPhoto::cast(child.get());
        ASSERT_NE(photo, nullptr);
        SCOPED_TRACE(photo->name().toStdString());
        const QByteArray stored = readAll(photo->originalFilename());
        // Each stored file must read as upright, so it carries no tag that would turn it again
        // when shown.
        EXPECT_EQ(lq::pictureOrientation(stored), lq::PictureOrientation::Upright);
        const QList<QImage> decoded = lq::decodeImageRepresentations(stored);
        ASSERT_EQ(decoded.size(), 1);
        // The decoded size must match the upright 60 by 90 size, so the pictures stored sideways
        // were turned, not just tagged.
        ASSERT_EQ(decoded.first().size(), upright.size());
        EXPECT_LT(oriented::differingShare(decoded.first(), upright, 48), 0.05) << "stands as the camera took it";
    }
}

// A home folder with no library, or only part of one.
class QZiPhotoWithoutLibraryTest : public SitePanesTest {
protected:
    // No sample is written here, so the hooked home folder starts empty, and each case writes only
    // as much of a library as it needs.
    void SetUp() override
    {
        hooks.emplace(library);
        SitePanesTest::SetUp();
    }

    PhotoLibrary library;
    std::optional<ScopedPhotoLibrary> hooks;
};

TEST_F(QZiPhotoWithoutLibraryTest, ThePaneSaysWhereItLookedAndThatNoneWasFound)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        // The path the message must name, or an empty string when a library is found and no
        // message is shown.
        QString named; // "" when a library is found
    };
    // The cases run in this order on the same home folder, so each starts from whatever the
    // earlier ones wrote.
    const Case cases[] = {
        {"no preferences", [] {}, library.home + QStringLiteral("/Library/Preferences/com.apple.iPhoto.plist")},
        {"preferences without the album data", [&] { library.writePreferences(); },
            library.home + QStringLiteral("/Pictures/iPhoto Library/AlbumData.xml")},
        {"a whole library", [&] { library.writeSample(); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // A new window looks the library up anew.
        window = std::make_unique<MyDocumentWindow>(document, defaults.get());
        // The window is sized and shown so that the message's visibility is real; a label in a
        // hidden window never reads as visible.
        window->resize(1000, 720);
        window->show();
        choose(navOutline(), site().firstChildOfType<iPhoto>().get());
        ASSERT_EQ(window->lastEditView(), &iPhotoPane());
        const QLabel* message = iPhotoPane().notFoundMessage();
        // When a library is found, the message is hidden and the pane lists rows.
        if (c.named.isEmpty()) {
            EXPECT_TRUE(message->isHidden());
            EXPECT_FALSE(iPhotoPane().outline()->model()->rowCount() == 0);
            continue;
        }
        widgetPicture(*window, QStringLiteral("iphoto-pane-without-library.png"));
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(message->text().startsWith(QStringLiteral("No iPhoto library was found."))) << message->text().toStdString();
        // The message opens with the fixed sentence and names the file the lookup expected but did
        // not find.
        EXPECT_TRUE(message->text().contains(c.named)) << message->text().toStdString();
    }
}

} // namespace
