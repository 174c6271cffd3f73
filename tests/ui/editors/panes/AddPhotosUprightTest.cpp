// Photos a camera stored turned or mirrored come into the site upright,
// whichever road they take in. JPEGs tagged with each of the eight Exif
// orientations, all of the same upright picture, and that picture without a
// tag, come into the starter's album page of a site made from the starter
// through the album pane's "Add Photos…" and through a drop on its grid (the
// import steps the window queues), and replace pictures through the photo
// editor's "Replace"; the site is then published to its folder. Every
// photo's stored picture, full-size image (which web images copy), icon,
// slide and thumbnail is the untagged one's, upright and of the upright
// size, and no stored picture carries a tag that would turn it again. Where
// vipsthumbnail is installed, each slide is also what it makes of the
// tagged file at that size.
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "ui/editors/QZArraySelectView2.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/editors/photo/PhotoEditorTags.h"
#include "ui/editors/photo/QZImageWell.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyTabView.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlImage.h"
#include "platform/PictureOrientation.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "templates/XmlStyleSheet.h"
#include "support/OrientedPictures.h"
#include "support/EventLoop.h"
#include "support/RecordingPublishObserver.h"
#include "support/ui/DropEvents.h"
#include "support/ui/PaneWindow.h"
#include "support/ui/SheetButtons.h"
#include "support/ui/ViewMouse.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class AddPhotosUprightTest : public PaneWindowTest {
protected:
    // The starter's own album page "Photos", as the program made it, takes the photos.
    void SetUp() override
    {
        keepStarterPages = true;
        PaneWindowTest::SetUp();
        album->removeFromParent();
        album.reset();
        for (const auto& page : document.site()->homepage()->childrenOfType<XmlAlbum>()) {
            if (page->name() == QStringLiteral("Photos"))
                album = page;
        }
        ASSERT_NE(album, nullptr);
        document.clearChangeCount();
    }
    QZAlbumEditor* albumPane() const { return pane<QZAlbumEditor>(EditorKind::Album); }
    // The photo of the file of the name (its caption).
    XmlPhoto* photo(const QString& name)
    {
        for (const XmlBasePtr& child : album->photoObjects()) {
            if (child->name() == name)
                return XmlPhoto::cast(child.get());
        }
        QStringList names;
        for (const XmlBasePtr& child : album->photoObjects())
            names.append(child->name());
        ADD_FAILURE() << "no photo " << name.toStdString() << " among " << names.join(QStringLiteral(", ")).toStdString();
        return nullptr;
    }
    // A file of the published site.
    QImage published(const QString& name)
    {
        return QImage(QUrl(document.location()->exportFolder()).toLocalFile() + QLatin1Char('/') + name);
    }

    // The site published to the folder beside it: Publish opens the Send
    // tab, whose Export sends it.
    void publish()
    {
        RecordingPublishObserver publications;
        window->sender()->addObserver(&publications);
        window->menuClicked(MenuTag::Publish);
        window->setMainTab(QStringLiteral("Send"));
        QPushButton* exportButton = buttonTitled(window->exportController()->exportview(), QStringLiteral("Export"));
        ASSERT_NE(exportButton, nullptr);
        exportButton->click();
        const bool ended = publications.waitForEnding(0, 300000);
        window->sender()->removeObserver(&publications);
        ASSERT_TRUE(ended) << publications.events.join(u'\n').toStdString();
        ASSERT_EQ(publications.lastEnding()->outcome, PublishObserver::Outcome::Published) << publications.events.join(u'\n').toStdString();
    }
};

// What vipsthumbnail makes of the file at the size (it turns what the tag
// says), or nothing where it is not installed.
QImage vipsThumbnail(const QString& file, QSize size, const QString& folder)
{
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty())
        return QImage();
    const QString out = folder + QStringLiteral("/vips-") + QFileInfo(file).completeBaseName() + QStringLiteral(".png");
    QProcess process;
    process.start(vips, { file, QStringLiteral("--size"), QStringLiteral("%1x%2!").arg(size.width()).arg(size.height()), QStringLiteral("-o"), out });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(out);
}

// The roads a picture file takes into a site.
enum class Road { AddPhotos, DropOnTheGrid, ReplaceInThePhotoEditor };

TEST_F(AddPhotosUprightTest, EachOfTheEightOrientationsIsPublishedUpright)
{
    // A portrait picture, as a phone held upright takes it: stored landscape
    // with the turns 5 to 8, portrait with 1 to 4.
    const QImage upright = oriented::uprightPicture(QSize(300, 450));
    const QString untagged = sources.filePath(QStringLiteral("0 untagged.jpg"));
    writeAll(untagged, oriented::plainJpeg(upright));
    // The tagged files of a road, in a folder of its own; the photos they
    // make are named after them ("<road> <orientation> tagged", short
    // enough to be kept whole).
    const auto taggedFiles = [&](const QString& road) {
        QDir(sources.path()).mkdir(road);
        QStringList files;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            files.append(sources.filePath(QStringLiteral("%1/%1 %2 tagged.jpg").arg(road).arg(orientation)));
            writeAll(files.last(), oriented::cameraJpeg(upright, orientation));
        }
        return files;
    };
    const struct {
        const char* name;
        Road road;
    } roads[] = {
        { "add", Road::AddPhotos },
        { "drop", Road::DropOnTheGrid },
        { "swap", Road::ReplaceInThePhotoEditor },
    };

    show(album.get());
    const int before = album->numberPhotos();
    QStringList added { untagged };
    for (const auto& road : roads) {
        const QStringList files = taggedFiles(QString::fromLatin1(road.name));
        if (road.road == Road::AddPhotos) {
            added += files;
        } else if (road.road == Road::DropOnTheGrid) {
            QZArraySelectView2* grid = albumPane()->arrayView();
            const std::unique_ptr<QMimeData> dropped = fileManagerData(files);
            ASSERT_TRUE(dragAndDrop(grid, dropped.get(), QPointF(20, grid->rectOfObjectAtIndex(0).bottom() + 200), Qt::CopyAction | Qt::MoveAction).accepted);
            drainQueue();
        } else {
            // Photos of another picture first, whose pictures are then replaced.
            for (int orientation = 1; orientation <= 8; ++orientation) {
                added.append(sources.filePath(QStringLiteral("%1 %2 tagged.jpg").arg(QLatin1String(road.name)).arg(orientation)));
                writeAll(added.last(), jpegBytes(200, 120, Qt::darkCyan, 90));
            }
        }
    }
    // Add Photos… in the page's pane.
    modal.state->filesPanelAnswer = added;
    click(*albumPane()->addPhotosButton(), albumPane()->addPhotosButton()->rect().center());
    drainQueue();
    ASSERT_EQ(album->numberPhotos(), before + 25);
    // Replace in the photo editor, each photo shown in turn.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(QStringLiteral("replacing with orientation %1").arg(orientation).toStdString());
        XmlPhoto* replaced = photo(QStringLiteral("swap %1 tagged").arg(orientation));
        ASSERT_NE(replaced, nullptr);
        const QString stored = replaced->originalFilename();
        show(replaced);
        auto* well = pane<QZImageWell>(EditorKind::ImageWell);
        ASSERT_NE(well, nullptr);
        auto* replace = qobject_cast<QAbstractButton*>(lq::viewWithTag(well, PhotoEditorTag::replaceImage));
        ASSERT_NE(replace, nullptr);
        modal.state->panelAnswer = sources.filePath(QStringLiteral("swap/swap %1 tagged.jpg").arg(orientation));
        replace->click();
        ASSERT_TRUE(processEventsUntil([&] { return pictureSize(stored) != QSize(200, 120); }, 20000));
    }
    show(album.get());
    ASSERT_NO_FATAL_FAILURE(publish());

    XmlPhoto* control = photo(QStringLiteral("0 untagged"));
    ASSERT_NE(control, nullptr);
    const int controlNumber = control->imageSeqNumber();
    const QImage controlSlide = published(QStringLiteral("pictures/slide%1.jpg").arg(controlNumber));
    const QImage controlThumbnail = published(QStringLiteral("pictures/thumb%1.jpg").arg(controlNumber));
    const QImage controlIcon = control->iconImage();
    ASSERT_FALSE(controlSlide.isNull());
    ASSERT_FALSE(controlThumbnail.isNull());
    ASSERT_FALSE(controlIcon.isNull());
    EXPECT_GT(controlSlide.height(), controlSlide.width()) << "the slide of a portrait stands";

    for (int each = 0; each < int(std::size(roads)) * 8; ++each) {
        const auto& road = roads[each / 8];
        const int orientation = each % 8 + 1;
        SCOPED_TRACE(QStringLiteral("%1, orientation %2").arg(QLatin1String(road.name)).arg(orientation).toStdString());
        XmlPhoto* tagged = photo(QStringLiteral("%1 %2 tagged").arg(QLatin1String(road.name)).arg(orientation));
        ASSERT_NE(tagged, nullptr);
        const int n = tagged->imageSeqNumber();
        // The stored picture: upright, of the upright size, without a tag.
        const QByteArray stored = readAll(document.fileName() + QStringLiteral("/pictures/image%1.jpg").arg(n));
        EXPECT_EQ(lq::pictureOrientation(stored), lq::PictureOrientation::Upright);
        EXPECT_FALSE(stored.contains("Exif")) << "no camera data carried into the site";
        EXPECT_EQ(pictureSize(document.fileName() + QStringLiteral("/pictures/image%1.jpg").arg(n)), upright.size());
        // What the photo editor works on.
        tagged->loadBackstore(nullptr);
        EXPECT_EQ(tagged->canvas()->image()->storedBodyRect().size, lq::Size(300, 450));
        tagged->releaseBackstore(nullptr);

        // The published pictures: those of the untagged picture.
        const struct {
            const char* what;
            QImage made;
            const QImage& expected;
        } pictures[] = {
            { "slide", published(QStringLiteral("pictures/slide%1.jpg").arg(n)), controlSlide },
            { "thumbnail", published(QStringLiteral("pictures/thumb%1.jpg").arg(n)), controlThumbnail },
            { "icon", tagged->iconImage(), controlIcon },
        };
        for (const auto& picture : pictures) {
            const QImage& made = picture.made;
            ASSERT_FALSE(made.isNull()) << picture.what;
            EXPECT_EQ(made.size(), picture.expected.size()) << picture.what;
            EXPECT_LT(oriented::differingShare(made, picture.expected, 40), 0.03) << picture.what << " stands as the untagged one";
        }
        const QImage slide = published(QStringLiteral("pictures/slide%1.jpg").arg(n));
        const QString file = sources.filePath(QStringLiteral("%1/%1 %2 tagged.jpg").arg(QLatin1String(road.name)).arg(orientation));
        const QImage vips = vipsThumbnail(file, slide.size(), sources.path());
        if (!vips.isNull())
            EXPECT_LT(oriented::differingShare(slide, vips, 40), 0.05) << "the slide is what vipsthumbnail makes of the file";
    }

    // A click on a thumbnail shows the web image in a new window, as the
    // album sheet sets it: published again, the web images stand too.
    auto* albumElement = dynamic_cast<XmlWebPhotoAlbum*>(album->getTemplate()->getElementWithName(QStringLiteral("Photo Album")).get());
    ASSERT_NE(albumElement, nullptr);
    albumElement->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::NewWindow);
    ASSERT_NO_FATAL_FAILURE(publish());
    const QImage controlWeb = published(QStringLiteral("pictures/image%1.jpg").arg(controlNumber));
    ASSERT_EQ(controlWeb.size(), upright.size());
    for (int each = 0; each < int(std::size(roads)) * 8; ++each) {
        const auto& road = roads[each / 8];
        const int orientation = each % 8 + 1;
        SCOPED_TRACE(QStringLiteral("%1, orientation %2").arg(QLatin1String(road.name)).arg(orientation).toStdString());
        const QImage web = published(QStringLiteral("pictures/image%1.jpg").arg(photo(QStringLiteral("%1 %2 tagged").arg(QLatin1String(road.name)).arg(orientation))->imageSeqNumber()));
        ASSERT_EQ(web.size(), upright.size());
        EXPECT_LT(oriented::differingShare(web, controlWeb, 40), 0.03) << "the web image stands as the untagged one";
    }
}

} // namespace
