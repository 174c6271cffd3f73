// The site navigator in its window: the rows it shows and the current object
// it follows, new pages and groups, real JPEG files dropped on its rows,
// pages and photos moved and trashed, and the drops it refuses.
#include "model/site/XmlGroup.h"
#include "model/site/XmlPhoto.h"
#include "support/ChildNames.h"
#include "support/SiteInDocument.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/SitePanes.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The site a user has right after making it: the starter's pages, with a
// page "Holiday" of the test's own before them.
class QZNavViewerTest : public SitePanesTest {
protected:
    // Keeping the starter pages gives the home page more children than the test's own. The
    // page-order tests further down assert that there are at least four.
    QZNavViewerTest() { keepStarterPages = true; }

    // A new page of the kind, numbered and named as the site's pages are.
    template <class Page>
    std::shared_ptr<Page> newPage(XmlBase& parent)
    {
        // The page joins its parent before newDocument runs, so it is already in the site tree
        // when it is set up. Tests then read its name and pageSeqNumber as they come out of this
        // order.
        auto page = Page::create();
        parent.addChild(page);
        page->newDocument();
        return page;
    }
};

// The navigator shows exactly three top rows, and it must not load a pane twice when the window
// itself changes the current object.
TEST_F(QZNavViewerTest, ShowsTheSiteTreeAndFollowsTheCurrentObject)
{
    const auto photo = addPhoto(*album, QStringLiteral("A"), Qt::red);
    // The album put in the trash gives the trash something it could show. The check below proves
    // that its row still has no children.
    trash().addChild(XmlAlbum::create());
    // The model was changed directly, so the rows are rebuilt here before any of them is looked
    // up.
    window->updateNavEditor();

    EXPECT_EQ(rowNames(navOutline()), (QStringList { home().name(), files().name(), trash().name() }));
    EXPECT_TRUE(navOutline().isExpanded(rowOf(navOutline(), &home())));
    // At the start the home page is both selected and current. Its type number is 0 here, against
    // 1 for an album page, 3 for a photo, 4 for the trash and 6 for the files, as this test
    // expects.
    EXPECT_EQ(navigator().getSelectedObject().get(), &home());
    EXPECT_EQ(window->currentType(), 0);
    // What the trash and the files hold is their panes' to show.
    ItemModelAdaptor* rows = navOutline().adaptor();
    EXPECT_FALSE(rows->hasChildren(rowOf(navOutline(), &trash())));
    EXPECT_FALSE(rows->hasChildren(rowOf(navOutline(), &files())));
    EXPECT_TRUE(rows->hasChildren(rowOf(navOutline(), album.get()))) << "an album page shows its photos";

    // Choosing a row makes its element current: its pane is loaded once.
    const int albumLoads = loads(EditorKind::Album);
    choose(navOutline(), album.get());
    EXPECT_EQ(window->currentType(), 1);
    EXPECT_EQ(window->currentAlbum(), album.get());
    EXPECT_EQ(loads(EditorKind::Album), albumLoads + 1);

    // The window's own change of current object is only shown: the photo's
    // pane is loaded once, not again through the navigator's selection.
    const int photoLoads = loads(EditorKind::ImageWell);
    // The navigator has to select the photo and expand its album to reveal it. Echoing that
    // selection back must not load the photo's pane again, which the photoLoads + 1 check would
    // catch.
    window->setCurrentObject(photo.get());
    EXPECT_EQ(navigator().getSelectedObject(), photo);
    EXPECT_TRUE(navOutline().isExpanded(rowOf(navOutline(), album.get())));
    EXPECT_EQ(loads(EditorKind::ImageWell), photoLoads + 1);
    EXPECT_EQ(window->currentType(), 3);

    // The trash and the files bring up their panes.
    choose(navOutline(), &trash());
    EXPECT_EQ(window->currentType(), 4);
    EXPECT_EQ(window->lastEditView(), &trashPane());
    choose(navOutline(), &files());
    EXPECT_EQ(window->currentType(), 6);
    EXPECT_EQ(window->lastEditView(), &filesPane());
}

// The receiver of a new page or group depends on the row chosen. Numbering and naming follow
// pageSeqNumber.
TEST_F(QZNavViewerTest, AddsPagesAndGroupsWhereTheSelectionSays)
{
    // A group holding an album, and a photo in the fixture's album, give each case in the table
    // below a row to start from.
    const auto group = newPage<XmlGroup>(home());
    const auto inner = newPage<XmlAlbum>(*group);
    const auto photo = addPhoto(*album, QStringLiteral("P"), Qt::red);
    window->updateNavEditor();

    // With the trash chosen, new pages go into the home page, numbered in turn.
    choose(navOutline(), &trash());
    // New pages are appended, so the three made here sit at indexes before, before + 1 and before
    // + 2.
    const int before = home().numberChildren();
    for (int i = 0; i < 3; ++i)
        navigator().addAlbum();
    ASSERT_EQ(home().numberChildren(), before + 3);
    // The first number is read rather than assumed, because the starter pages already use some. If
    // it is 7, the pages are Page 7, Page 8 and Page 9, in files page7.html to page9.html.
    const int first = XmlAlbum::cast(home().childAtIndex(before).get())->pageSeqNumber();
    for (int i = 0; i < 3; ++i) {
        auto* page = XmlAlbum::cast(home().childAtIndex(before + i).get());
        // A group also casts to XmlAlbum, as the table loop relies on. The second cast is what
        // rules out a group.
        ASSERT_TRUE(page && !XmlGroup::cast(page));
        const QString number = QString::number(first + i);
        EXPECT_EQ(page->name(), QStringLiteral("Page ") + number);
        EXPECT_EQ(page->fileName(), QStringLiteral("page") + number + QStringLiteral(".html"));
        EXPECT_TRUE(rowOf(navOutline(), page).isValid()) << "shown at once";
    }
    // Even with the trash chosen, nothing lands in it.
    EXPECT_EQ(trash().numberChildren(), 0);
    // The page added last is the one chosen: the user works on it next.
    EXPECT_EQ(navigator().getSelectedObject().get(), home().childAtIndex(before + 2).get());
    EXPECT_EQ(window->currentObject().get(), home().childAtIndex(before + 2).get());
    EXPECT_EQ(window->currentType(), 1);

    // Each case gives the row to choose, whether a group or a page is added, and the element
    // expected to gain it.
    struct Case {
        const char* what;
        XmlBase* selected;
        bool group;
        XmlBase* receiver;
    };
    // Pages go into a chosen group, or into the group of a chosen page. Otherwise they go into the
    // home page. Groups always go into the home page, so a group never holds a group.
    const std::vector<Case> cases {
        { "a page with a photo chosen: beside the photo's page", photo.get(), false, &home() },
        { "a page with a page of a group chosen: into that group", inner.get(), false, group.get() },
        { "a page with a group chosen: into the group", group.get(), false, group.get() },
        { "a page with the files chosen: into the home page", &files(), false, &home() },
        { "a group with a group chosen: into the home page", group.get(), true, &home() },
        { "a group with a page of a group chosen: into the home page", inner.get(), true, &home() },
        { "a group with a photo chosen: into the home page", photo.get(), true, &home() },
    };
    for (const Case& c : cases) {
        choose(navOutline(), c.selected);
        // The count is taken per case, because earlier cases add to the same receivers.
        const int count = c.receiver->numberChildren();
        c.group ? navigator().addGroup() : navigator().addAlbum();
        ASSERT_EQ(c.receiver->numberChildren(), count + 1) << c.what;
        // The new element is expected as the receiver's last child.
        auto* made = XmlAlbum::cast(c.receiver->lastChild().get());
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(XmlGroup::cast(made) != nullptr, c.group) << c.what;
        const QString number = QString::number(made->pageSeqNumber());
        // A group is named "Group N" and a page "Page N", but both get a file named "pageN.html".
        EXPECT_EQ(made->name(), (c.group ? QStringLiteral("Group ") : QStringLiteral("Page ")) + number) << c.what;
        EXPECT_EQ(made->fileName(), QStringLiteral("page") + number + QStringLiteral(".html")) << c.what;
    }

    // Nothing chosen: nothing added.
    navOutline().selectionModel()->clearSelection();
    const QString tree = home().createXml();
    navigator().addAlbum();
    navigator().addGroup();
    EXPECT_EQ(home().createXml(), tree);
}

// Add Album Page on a site of many pages: the new page, at the end of the
// home page's, is chosen and scrolled into the navigator's view, whichever
// row was in view before.
TEST_F(QZNavViewerTest, ANewAlbumPageIsChosenAndScrolledTo)
{
    // Sixty extra pages are meant to make the home page's list longer than the navigator can show
    // at once.
    for (int i = 0; i < 60; ++i)
        newPage<XmlAlbum>(home());
    window->updateNavEditor();
    // Events are processed so that the rows' geometry and scrolling are settled before positions
    // are read.
    QApplication::processEvents();
    choose(navOutline(), album.get());
    // Scrolling to the top leaves the end of the list, where the new page will go, out of view.
    navOutline().scrollToTop();
    QApplication::processEvents();

    navigator().addAlbum();
    QApplication::processEvents();
    auto* made = XmlAlbum::cast(home().lastChild().get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(navigator().getSelectedObject().get(), made);
    EXPECT_EQ(window->currentObject().get(), made);
    // visualRect is in viewport coordinates. Requiring the viewport's rect to contain it means the
    // whole row is visible, not just part of it.
    const QRect row = navOutline().visualRect(rowOf(navOutline(), made));
    ASSERT_TRUE(row.isValid());
    EXPECT_TRUE(navOutline().viewport()->rect().contains(row)) << "the new page's row is in view";
}

TEST_F(QZNavViewerTest, PicturesDroppedOnAPageComeFirstInTheirOrder)
{
    // The existing photo X lets the test show that dropped pictures go before what the page
    // already holds.
    addPhoto(*album, QStringLiteral("X"), Qt::gray);
    window->updateNavEditor();
    const QStringList pictures { sourcePicture(QStringLiteral("A.jpg"), Qt::red), sourcePicture(QStringLiteral("B.jpg"), Qt::green),
        sourcePicture(QStringLiteral("C.jpg"), Qt::blue) };
    const DragAnswer answer = dropFiles(navOutline(), pictures, rectOf(navOutline(), album.get()).center());
    EXPECT_TRUE(answer.accepted);
    // A copy action leaves the source JPEGs where they were.
    EXPECT_EQ(answer.action, Qt::CopyAction);
    // The page is chosen at the drop itself, before the import has run.
    EXPECT_EQ(window->currentAlbum(), album.get()) << "the page is chosen";
    // The import runs through the document's queue, so captions are only checked after the queue
    // is drained.
    drainQueue();
    EXPECT_EQ(album->photoCaptions(), (QStringList { "<p>A</p>", "<p>B</p>", "<p>C</p>", "<p>X</p>" }));
    for (const auto& photo : album->childrenOfType<XmlPhoto>())
        EXPECT_TRUE(QFileInfo::exists(photo->originalFilename())) << photo->originalFilename().toStdString();
    EXPECT_TRUE(document.activityText().contains(QStringLiteral("Importing Photos..."))) << document.activityText().toStdString();
    // The album's rows list the photos in the same order as the model.
    EXPECT_EQ(rowNames(navOutline(), rowOf(navOutline(), album.get())), (QStringList { "A", "B", "C", "X" }));
}

// Photos of every shape, as an import brings them in, show whole in their
// rows, in their own proportions, each apart from the photo above and below
// it (not a strip of the row's height against the next).
TEST_F(QZNavViewerTest, APhotosPictureShowsWholeInItsRowApartFromTheNext)
{
    // The colours are far apart so that a matching pixel belongs to one photo only. The sizes give
    // ratios of 4:3, 3:4, 5:1 and 1:4.
    struct Shape {
        const char* name;
        QSize size;
        QColor colour;
    };
    const Shape shapes[] = {
        { "landscape", QSize(1600, 1200), QColor(220, 30, 30) },
        { "portrait", QSize(1200, 1600), QColor(30, 170, 60) },
        { "panorama", QSize(3000, 600), QColor(240, 140, 20) },
        { "tall", QSize(500, 2000), QColor(200, 40, 200) },
    };
    QStringList pictures;
    for (const Shape& shape : shapes)
        pictures.append(sourcePicture(QString::fromLatin1(shape.name) + QStringLiteral(".jpg"), shape.colour, shape.size));
    ASSERT_TRUE(dropFiles(navOutline(), pictures, rectOf(navOutline(), album.get()).center()).accepted);
    drainQueue();
    const QList<std::shared_ptr<XmlPhoto>> photos = album->childrenOfType<XmlPhoto>();
    ASSERT_EQ(photos.size(), 4);
    // Rows are rebuilt and the album expanded before the viewport is grabbed once for all four
    // photos.
    window->updateNavEditor();
    navOutline().expand(rowOf(navOutline(), album.get()));
    QApplication::processEvents();
    const QImage shot = navOutline().viewport()->grab().toImage();
    for (const std::shared_ptr<XmlPhoto>& photo : photos) {
        // Each photo is matched to its shape by name. The test expects that name to be the dropped
        // file's name without ".jpg".
        const auto named = std::find_if(std::begin(shapes), std::end(shapes), [&](const Shape& shape) { return photo->name() == QLatin1String(shape.name); });
        ASSERT_NE(named, std::end(shapes)) << photo->name().toStdString();
        const Shape& shape = *named;
        SCOPED_TRACE(shape.name);
        const QRect cell = navOutline().visualRect(rowOf(navOutline(), photo.get()));
        // Where the picture's colour was drawn in the row.
        QRect painted;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            // Only a band of three row heights from the row's left edge is scanned. That is room
            // for the widest picture, a 5:1 panorama whose longer side is about one row high.
            for (int x = cell.left(); x < cell.left() + 3 * cell.height(); ++x) {
                const QColor seen(shot.pixel(x, y));
                // A pixel counts as the picture's colour when its channel differences sum to under
                // 60, which allows for JPEG and scaling. For example, (205, 40, 28) seen for (220,
                // 30, 30) differs by 15 + 10 + 2 = 27.
                if (std::abs(seen.red() - shape.colour.red()) + std::abs(seen.green() - shape.colour.green()) + std::abs(seen.blue() - shape.colour.blue()) < 60)
                    painted |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(painted.isEmpty());
        // Apart from the rows above and below it.
        EXPECT_GT(painted.top(), cell.top()) << "the picture touches the row above";
        EXPECT_LT(painted.bottom(), cell.bottom()) << "the picture touches the row below";
        // Whole: its longer side as large as the room allows, its shape the photo's.
        const double seenShape = double(painted.width()) / painted.height();
        const double photoShape = double(shape.size.width()) / shape.size.height();
        // The tolerance is a quarter of the photo's ratio plus one pixel's worth of height. For
        // the panorama at a painted height of 10, the seen ratio may stray 1.25 + 0.1 from 5.
        EXPECT_NEAR(seenShape, photoShape, photoShape * 0.25 + 1.0 / painted.height()) << painted.width() << "x" << painted.height();
        // The picture's longer side must come within 4 pixels of the row height, so it is not
        // shrunk further than the row requires.
        EXPECT_GE(std::max(painted.width(), painted.height()), cell.height() - 4) << painted.width() << "x" << painted.height();
    }
}

TEST_F(QZNavViewerTest, PicturesDroppedBetweenTheTopRowsMakeANewPage)
{
    const QStringList pictures { sourcePicture(QStringLiteral("A.jpg"), Qt::red), sourcePicture(QStringLiteral("B.jpg"), Qt::green) };
    // The page count is taken before the group is added, so one extra page is expected after the
    // refused drops.
    const int pages = home().numberChildren();
    const QString before = home().createXml();

    // Not on the home page's row, nor on a group's.
    const auto group = newPage<XmlGroup>(home());
    window->updateNavEditor();
    EXPECT_FALSE(dropFiles(navOutline(), pictures, rectOf(navOutline(), &home()).center()).accepted);
    EXPECT_FALSE(dropFiles(navOutline(), pictures, rectOf(navOutline(), group.get()).center()).accepted);
    EXPECT_EQ(home().numberChildren(), pages + 1);

    // The gap above the trash lies at the level of the top rows. Pictures dropped there make a new
    // page at the end of the home page.
    EXPECT_TRUE(dropFiles(navOutline(), pictures, gapAbove(navOutline(), &trash())).accepted);
    ASSERT_EQ(home().numberChildren(), pages + 2);
    auto* made = XmlAlbum::cast(home().lastChild().get());
    ASSERT_TRUE(made && !XmlGroup::cast(made));
    EXPECT_EQ(made->name(), QStringLiteral("Page ") + QString::number(made->pageSeqNumber()));
    EXPECT_EQ(window->currentAlbum(), made);
    drainQueue();
    EXPECT_EQ(made->photoCaptions(), (QStringList { "<p>A</p>", "<p>B</p>" }));
    // The fixture's album gets none of the pictures.
    EXPECT_EQ(album->numberChildren(), 0);
}

TEST_F(QZNavViewerTest, FilesDroppedOnTheFilesRowAreCopiedIntoTheSite)
{
    const QString picture = sourcePicture(QStringLiteral("A.jpg"), Qt::red);
    // A plain text file shows that the files row takes any file, not just pictures.
    const QString notes = sources.filePath(QStringLiteral("notes.txt"));
    writeAll(notes, "plain text");
    const int pages = home().numberChildren();

    EXPECT_TRUE(dropFiles(navOutline(), { picture, notes }, rectOf(navOutline(), &files()).center()).accepted);
    // Each copy is compared byte for byte with its source.
    EXPECT_EQ(readAll(files().fullname() + QStringLiteral("/A.jpg")), readAll(picture));
    EXPECT_EQ(readAll(files().fullname() + QStringLiteral("/notes.txt")), QByteArray("plain text"));
    EXPECT_EQ(childNames(files()), (QStringList { "A.jpg", "notes.txt" }));
    EXPECT_TRUE(QFileInfo::exists(picture)) << "copied, not moved";
    // An idle queue means no photo import was started.
    EXPECT_TRUE(document.queue().isIdle()) << "no import";
    EXPECT_EQ(home().numberChildren(), pages) << "no new page";
    EXPECT_EQ(album->numberChildren(), 0);
}

TEST_F(QZNavViewerTest, PagesAndPhotosMoveAndGoToTheTrash)
{
    const auto other = newPage<XmlAlbum>(home());
    const auto group = newPage<XmlGroup>(home());
    const auto photo = addPhoto(*album, QStringLiteral("A"), Qt::red);
    addPhoto(*album, QStringLiteral("B"), Qt::green);
    window->updateNavEditor();
    // The album is expanded so that its photo rows exist for dragging.
    navOutline().expandObject(album.get());

    EXPECT_TRUE(dropElement(navOutline(), *photo, rectOf(navOutline(), other.get()).center()).accepted);
    EXPECT_EQ(photo->parent(), other.get());
    EXPECT_TRUE(dropElement(navOutline(), *other, rectOf(navOutline(), group.get()).center()).accepted);
    EXPECT_EQ(other->parent(), group.get());
    // Nothing goes where it cannot be.
    const QString tree = home().createXml();
    EXPECT_FALSE(dropElement(navOutline(), *group, rectOf(navOutline(), album.get()).center()).accepted) << "a group on a page";
    // The gap above the trash would put the page beside the home page. That is refused here,
    // although pictures dropped at the same gap make a page.
    EXPECT_FALSE(dropElement(navOutline(), *album, gapAbove(navOutline(), &trash())).accepted) << "a page beside the home page";
    EXPECT_FALSE(dropElement(navOutline(), *album, rectOf(navOutline(), &files()).center()).accepted) << "a page on the files";
    EXPECT_EQ(home().createXml(), tree);

    // A page dropped on the trash goes there whole; the row after it is chosen.
    choose(navOutline(), album.get());
    // The row that should be chosen next is asked for while the album is still in place, before
    // the drop moves it.
    const XmlBasePtr next = navOutline().objectAfterDeletion(album.get());
    EXPECT_TRUE(dropElement(navOutline(), *album, rectOf(navOutline(), &trash()).center()).accepted);
    EXPECT_EQ(album->parent(), &trash());
    // Photo A already moved to another page, so the album arrives in the trash with only B.
    EXPECT_EQ(childNames(*album), QStringList { "B" });
    EXPECT_EQ(navigator().getSelectedObject(), next);
    EXPECT_EQ(window->currentObject(), next);

    // The Delete key sends the chosen page there too.
    choose(navOutline(), group.get());
    QTest::keyClick(&navOutline(), Qt::Key_Delete);
    EXPECT_EQ(group->parent(), &trash());
    // The group takes the page inside it along to the trash.
    EXPECT_EQ(childNames(*group), QStringList { other->name() });

    // The home page, the files and the trash stay, and cannot be dragged.
    for (XmlBase* fixed : { static_cast<XmlBase*>(&home()), static_cast<XmlBase*>(&files()), static_cast<XmlBase*>(&trash()) }) {
        choose(navOutline(), fixed);
        QTest::keyClick(&navOutline(), Qt::Key_Delete);
        EXPECT_EQ(fixed->parent(), &site()) << fixed->name().toStdString();
        EXPECT_FALSE(navOutline().dragIdentifiersForItems({ fixed }).has_value()) << fixed->name().toStdString();
    }
    EXPECT_TRUE(navOutline().dragIdentifiersForItems({ photo.get() }).has_value());
}

TEST_F(QZNavViewerTest, PicturesDroppedBetweenTwoPhotosComeInThere)
{
    for (const char* name : { "P0", "P1", "P2" })
        addPhoto(*album, QString::fromLatin1(name), Qt::gray);
    window->updateNavEditor();
    navOutline().expandObject(album.get());
    const QStringList pictures { sourcePicture(QStringLiteral("A.jpg"), Qt::red), sourcePicture(QStringLiteral("B.jpg"), Qt::green),
        sourcePicture(QStringLiteral("C.jpg"), Qt::blue) };
    // Between the second and the third photo: child index 2.
    EXPECT_TRUE(dropFiles(navOutline(), pictures, gapAbove(navOutline(), album->childAtIndex(2).get())).accepted);
    drainQueue();
    EXPECT_EQ(album->photoCaptions(), (QStringList { "<p>P0</p>", "<p>P1</p>", "<p>A</p>", "<p>B</p>", "<p>C</p>", "<p>P2</p>" }));
}

TEST_F(QZNavViewerTest, APageMovesWithinItsParentToTheGapItIsDroppedIn)
{
    ASSERT_GE(home().numberChildren(), 4) << "the starter's pages follow the test's own";
    window->updateNavEditor();
    // from is the page's index, and dropIndex is the child whose upper gap takes the drop. landsAt
    // is where the page ends up after leaving its old place. Moving 1 to the gap at 3 ends at 2,
    // since removing index 1 shifts everything after it down by one.
    struct Case {
        const char* what;
        int from;
        int dropIndex;
        int landsAt;
    };
    const Case cases[] {
        { "down, from 1 to the gap at 3", 1, 3, 2 },
        { "up, from 3 to the gap at 1", 3, 1, 1 },
    };
    for (const Case& c : cases) {
        const XmlBasePtr page = home().childAtIndex(c.from);
        // The child at the gap is read before any move, because the drop is aimed at that row, not
        // at an index.
        const XmlBasePtr atGap = home().childAtIndex(c.dropIndex);
        QStringList expected = childNames(home());
        // QStringList::move from from to landsAt gives the order the drop should produce.
        expected.move(c.from, c.landsAt);
        EXPECT_TRUE(dropElement(navOutline(), *page, gapAbove(navOutline(), atGap.get())).accepted) << c.what;
        EXPECT_EQ(home().indexOfChild(page.get()), c.landsAt) << c.what;
        EXPECT_EQ(childNames(home()), expected) << c.what;
        // Rows are rebuilt after each case so the next one finds rows in the new order.
        window->updateNavEditor();
    }
}

// A page dropped anywhere on a page's row lands above that row when dropped
// on its upper half and below it on its lower half; while the drag is over
// the row, the drop line is drawn at that very gap and nowhere else.
TEST_F(QZNavViewerTest, APageLandsAboveOrBelowTheRowItIsDroppedOnByTheHalfItIsOver)
{
    ASSERT_GE(home().numberChildren(), 4) << "the starter's pages follow the test's own";
    // The window is sized and shown so that grabs and row geometry come from real painting.
    window->resize(900, 700);
    window->show();
    window->updateNavEditor();
    navOutline().expandObject(&home());
    struct Case {
        const char* what;
        int from;
        int onto;
        double down;   // where over the row's height the drop is, from its top
        int landsAt;
    };
    const Case cases[] {
        { "down, on the upper half of row 3", 1, 3, 0.3, 2 },
        { "down, on the lower half of row 3", 1, 3, 0.7, 3 },
        { "up, on the upper half of row 1", 3, 1, 0.35, 1 },
        { "up, on the lower half of row 1", 3, 1, 0.65, 2 },
    };
    for (const Case& c : cases) {
        const XmlBasePtr page = home().childAtIndex(c.from);
        const XmlBasePtr target = home().childAtIndex(c.onto);
        const QRect row = rectOf(navOutline(), target.get());
        ASSERT_TRUE(row.isValid()) << c.what;
        const QPoint at(row.left() + 30, row.top() + int(row.height() * c.down));
        // The upper half aims at the gap on the row's top edge, and the lower half at the line
        // just below it. QRect's bottom is top + height - 1, hence the + 1. For a row with top 100
        // and height 20, down 0.3 drops at y 106 with gap 100, and down 0.7 drops at y 114 with
        // gap 120.
        const int gap = c.down < 0.5 ? row.top() : row.bottom() + 1;
        QStringList expected = childNames(home());
        expected.move(c.from, c.landsAt);

        // The drag carries the page's UUID as text data.
        const std::unique_ptr<QMimeData> data = dragTextData(page->UUID());
        QWidget* viewport = navOutline().viewport();
        // The still image is grabbed before the drag enters. The pixels that differ while dragging
        // are the drop indicator.
        const QImage still = viewport->grab().toImage();
        sendDragEnter(viewport, data.get(), at, Qt::MoveAction | Qt::CopyAction);
        ASSERT_TRUE(sendDragMove(viewport, data.get(), at, Qt::MoveAction | Qt::CopyAction).accepted) << c.what;
        const QImage dragging = viewport->grab().toImage();
        // top starts past the image and bottom at -1, so if nothing changed the assertion below
        // reports that no line was drawn.
        int top = dragging.height();
        int bottom = -1;
        // Only the area the two grabs share is compared.
        for (int y = 0; y < std::min(still.height(), dragging.height()); ++y) {
            for (int x = 0; x < std::min(still.width(), dragging.width()); ++x) {
                if (still.pixel(x, y) != dragging.pixel(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(bottom, 0) << c.what << ": no drop line drawn";
        // The whole changed band must lie within 3 pixels of the gap. A highlight over the entire
        // row would go past one side.
        EXPECT_GE(top, gap - 3) << c.what;
        EXPECT_LE(bottom, gap + 3) << c.what << ": the highlight reaches over the row";
        // Each case's image is saved under its index in cases, taken from the pointer difference.
        dragging.save(testArtefactsFolder() + QStringLiteral("/navigator-drop-") + QString::number(&c - cases) + QStringLiteral(".png"));

        // The drop is sent at the same point the move was accepted at.
        EXPECT_TRUE(sendDrop(viewport, data.get(), at, Qt::MoveAction | Qt::CopyAction).accepted) << c.what;
        EXPECT_EQ(home().indexOfChild(page.get()), c.landsAt) << c.what;
        EXPECT_EQ(childNames(home()), expected) << c.what;
        window->updateNavEditor();
    }
}

TEST_F(QZNavViewerTest, ElementsAreRefusedWherePagesAndPhotosCannotBe)
{
    const auto group = newPage<XmlGroup>(home());
    const auto other = newPage<XmlGroup>(home());
    const auto inner = newPage<XmlAlbum>(*group);
    const auto photo = addPhoto(*album, QStringLiteral("A"), Qt::red);
    window->updateNavEditor();
    navOutline().expandObject(album.get());
    navOutline().expandObject(group.get());

    struct Case {
        const char* what;
        XmlBase* dragged;
        XmlBase* target;
    };
    const Case cases[] {
        { "a group on a group", other.get(), group.get() },
        { "a group on a page in a group", other.get(), inner.get() },
        { "a photo on a group", photo.get(), group.get() },
        { "a photo on the home page", photo.get(), &home() },
        { "a page on a page", inner.get(), album.get() },
    };
    // The whole site is snapshotted, not just the home page, so a refused element turning up in
    // the trash or the files would also fail.
    const QString tree = site().createXml();
    for (const Case& c : cases) {
        EXPECT_FALSE(dropElement(navOutline(), *c.dragged, rectOf(navOutline(), c.target).center()).accepted) << c.what;
        EXPECT_EQ(site().createXml(), tree) << c.what;
    }
    EXPECT_EQ(photo->parent(), album.get());
    EXPECT_EQ(other->parent(), &home());
}

TEST_F(QZNavViewerTest, TheDeleteKeyOnANewSiteSendsPagesAndPhotosToItsTrash)
{
    // The starter's own pages, and a photo, as a new user deletes them.
    const auto photo = addPhoto(*album, QStringLiteral("A"), Qt::red);
    // The photo's file path is kept so the test can show that deleting leaves the file on disk.
    const QString picture = photo->originalFilename();
    XmlBasePtr about;
    // About is one of the starter's pages, found by name among the home page's children.
    for (const XmlBasePtr& page : home().children())
        if (page->name() == QStringLiteral("About"))
            about = page;
    ASSERT_NE(about, nullptr);
    window->updateNavEditor();
    navOutline().expandObject(album.get());
    // Clearing the change count means the edited flag checked later can only come from the two
    // deletions.
    document.clearChangeCount();
    for (XmlBase* doomed : { static_cast<XmlBase*>(photo.get()), about.get() }) {
        choose(navOutline(), doomed);
        QTest::keyClick(&navOutline(), Qt::Key_Delete);
        EXPECT_EQ(doomed->parent(), &trash()) << doomed->name().toStdString();
    }
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(modal.state->alerts.isEmpty()) << "the trash gives them back: no question";
    EXPECT_TRUE(QFileInfo::exists(picture));

    // Saved and opened again, they are still in the trash.
    ASSERT_TRUE(document.saveFileWithComment(document.fileName(), QStringLiteral("deleted two")));
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(document.fileName())) << reopened.lastError().toStdString();
    EXPECT_EQ(childNames(*reopened.site()->trash()), (QStringList { "A", "About" }));
}

TEST_F(QZNavViewerTest, PagesOfAnotherOpenSiteAreRefused)
{
    // A second site, independent of the window's, owns the page that is dragged.
    SiteInDocument other;
    auto stranger = XmlAlbum::create();
    other.site->homepage()->addChild(stranger);
    const QString tree = home().createXml();
    // Each drop point is tried in turn: the home row, the trash row, and the gap above the
    // fixture's album. All must refuse the page.
    for (const QPoint at : { rectOf(navOutline(), &home()).center(), rectOf(navOutline(), &trash()).center(), gapAbove(navOutline(), album.get()) })
        EXPECT_FALSE(dropElement(navOutline(), *stranger, at).accepted);
    // The page stays in its own site, while this site's home tree and trash are unchanged.
    EXPECT_EQ(stranger->parent(), other.site->homepage());
    EXPECT_EQ(home().createXml(), tree);
    EXPECT_EQ(trash().numberChildren(), 0);
}

} // namespace
