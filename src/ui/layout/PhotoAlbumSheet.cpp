// The photo album's sheet: built from its rows, filled from the album, and
// what its controls change written back into the album.
#include "ui/layout/PhotoAlbumSheet.h"

#include "elements/XmlWebPhotoAlbum.h"
#include "ui/layout/AlbumDialogs.h"
#include "ui/layout/InspectorTags.h"
#include "ui/layout/InspectorValues.h"
#include "ui/layout/LayoutController.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/ControlValues.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/SheetBuilder.h"
#include "templates/XmlStyleSheet.h"
#include "templates/XmlWebFont.h"

using namespace lq::inspector;

namespace {

// The captions pop-up: 2 above the photos, 1 below, 3 only as tool tips, 0 none.
int captionsIndex(const XmlWebPhotoAlbum& album)
{
    // Captions take precedence over tool tips: with captions shown, the tool-tip flag is not read,
    // so an album with both flags on shows 1 or 2 here.
    if (album.settings().showCaptions())
        return album.settings().captionsAbove() ? 2 : 1;
    return album.settings().showToolTips() ? 3 : 0;
}

} // namespace

// Builds the controls under numeric tags that fill, showAlbumLayout and apply must use in the same
// way. It also keeps the containers of three groups so that later calls can hide a whole group at
// once.
QWidget* PhotoAlbumSheet::build()
{
    // The same "photoalbum" key that the geometry fields are added under is the one sheetView is
    // given later in fill, showAlbumLayout and apply.
    QWidget* body = buildElementSheet(5, QStringLiteral("Photo Album"));
    addGeometryFields(body, QStringLiteral("photoalbum"));
    SheetBuilder rows = sheetBuilder(body);
    // The pop-up's values are 0, 1 and 2. Value 2 (free style) is what showAlbumLayout,
    // showPhotosNotShown and apply test with afterDescription() == 2.
    rows.label(QStringLiteral("Layout"))
        .popUp(550, {{QStringLiteral("Grid in its place"), 0}, {QStringLiteral("Grid after the text"), 1}, {QStringLiteral("Free style"), 2}});

    SheetBuilder grid = rows.group(QStringLiteral("Thumbnails"));
    // Hidden by showAlbumLayout in free style, when _paFreeStyle shows instead.
    _paThumbnail = grid.container();
    grid.label(QStringLiteral("Size")).text(500, QString());
    grid.button(540, QStringLiteral("Thumbnail Size…"))->setAutoDefault(false);
    // apply treats tags 501 and 502 alike, so either control of the pair writes the column space.
    // Rows use 503 and 504 in the same way.
    grid.label(QStringLiteral("Column Space")).intPair(501, 0, largestNumber);
    grid.label(QStringLiteral("Row Space")).intPair(503, 0, largestNumber);

    SheetBuilder free = rows.group(QStringLiteral("Free style"));
    _paFreeStyle = free.container();
    free.beginRow();
    free.check(580, QStringLiteral("Collage"));
    free.button(581, QStringLiteral("Collage…"))->setAutoDefault(false);
    free.endRow();
    // Capped at 999 floating photos, while the space pairs go up to largestNumber.
    free.label(QStringLiteral("Floating Photos")).intPair(582, 0, 999);
    free.check(586, QStringLiteral("Crop photos to their frames"));
    // Starts hidden and is shown only by showPhotosNotShown. It wraps because its message names
    // two counts and a hint.
    MyLabel* notShown = free.text(InspectorTag::photosNotShown, QString());
    notShown->setWordWrap(true);
    notShown->hide();

    SheetBuilder captions = rows.group(QStringLiteral("Captions"));
    captions.label(QStringLiteral("Captions"))
        .popUp(505, {{QStringLiteral("None"), 0}, {QStringLiteral("Below the photos"), 1}, {QStringLiteral("Above the photos"), 2},
                        {QStringLiteral("Tool tips only"), 3}});
    captions.label(QStringLiteral("Space")).intPair(542, 0, largestNumber);
    captions.check(544, QStringLiteral("First line only"));
    // These font tags (with no 508) must match the set that fill passes to showFont.
    addFontRows(captions, {.font = 506, .size = 507, .color = 509, .underline = 510, .italic = 511, .bold = 512, .alignment = 513});

    SheetBuilder click = rows.group(QStringLiteral("A click on a photo shows"));
    // fill hides this group when the page is a group page.
    _paOptions = click.container();
    // Cell tags 517 to 522 follow the order of the ClickOperation values. fill shows 517 plus the
    // value and apply subtracts 517 from the cell's tag, so cell 519 stands for value 2 both ways.
    click.matrix(516, {{QStringLiteral("A slideshow page"), 517}, {QStringLiteral("The picture in a new window"), 518},
                          {QStringLiteral("Nothing"), 519}, {QStringLiteral("The caption's link"), 520},
                          {QStringLiteral("The page's slideshow"), 521}, {QStringLiteral("A lightbox"), 522}});
    return body;
}

void PhotoAlbumSheet::fill(XmlWebPhotoAlbum& album)
{
    // The whole fill runs inside the controller's UI frame under the label "fillPhotoAlbumSheet".
    lq::uiFrame(&_controller, "fillPhotoAlbumSheet", [&] {
        // A group page's album shows its pages, which a click opens.
        _paOptions->setHidden(XmlGroup::cast(_controller.getAlbum().get()) != nullptr);
        // Without a frame, every other control keeps what it showed before.
        if (!album.frame())
            return;
        QWidget* view = sheetView(QStringLiteral("photoalbum"));
        lq::showText(view, 500, album.settings().thumbSizeString());
        lq::showNumberPair(view, 501, album.settings().spaceColumns());
        lq::showNumberPair(view, 503, album.settings().spaceRows());
        lq::showIndex(view, 505, captionsIndex(album));
        lq::showNumberPair(view, 542, album.settings().captionSpace());
        lq::showState(view, 544, album.firstLine());
        showFont(view, album.font().get(), {.font = 506, .size = 507, .color = 509, .underline = 510, .italic = 511, .bold = 512,
                                               .alignment = 513});
        // For example, a clickOp of value 3 selects cell 520.
        lq::showCell(view, 516, 517 + static_cast<int>(album.clickOp()));
        // The collage and auto-crop settings are integer flags; apply writes hasCollage as 1 or 0.
        lq::showState(view, 580, album.settings().hasCollage() != 0);
        lq::showNumberPair(view, 582, album.settings().numFloatingRects());
        lq::showState(view, 586, album.settings().autoCropFreestyle() != 0);
        lq::showIndex(view, 550, album.afterDescription());
        // This comes last because it reads afterDescription, which tag 550 has just shown.
        showAlbumLayout(album);
    });
}

// Tags 528 and 530 are shared fields whose meaning depends on the layout. In free style they hold
// the album's width and height, and otherwise the grid's columns and rows. apply's cases 528 to
// 531 make the same test, so this must run again whenever afterDescription changes, as apply's
// case 550 does.
void PhotoAlbumSheet::showAlbumLayout(XmlWebPhotoAlbum& album)
{
    QWidget* view = sheetView(QStringLiteral("photoalbum"));
    const bool freeStyle = album.afterDescription() == 2;
    // The two groups are always opposites: exactly one of them is visible.
    _paThumbnail->setHidden(freeStyle);
    _paFreeStyle->setVisible(freeStyle);
    lq::showText(view, InspectorTag::widthLabel, freeStyle ? QStringLiteral("Width") : QStringLiteral("Columns"));
    lq::showText(view, InspectorTag::heightLabel, freeStyle ? QStringLiteral("Height") : QStringLiteral("Rows"));
    lq::showNumberPair(view, 528, freeStyle ? album.width() : album.settings().cols());
    lq::showNumberPair(view, 530, freeStyle ? album.height() : album.settings().rows());
    showPhotosNotShown(album);
}

void PhotoAlbumSheet::showPhotosNotShown(XmlWebPhotoAlbum& album)
{
    QWidget* view = sheetView(QStringLiteral("photoalbum"));
    // The photos past the collage and the floating photos are on the page
    // but on no cell of it: the sheet says how many, and how to show them.
    const std::shared_ptr<XmlAlbum> page = _controller.getAlbum();
    // Without a page, the list of photos is empty.
    const XmlBaseList photos = page ? page->photoObjects() : XmlBaseList();
    // Outside free style the count is forced to 0, so grid layouts never show the note.
    const int left = album.afterDescription() == 2 ? album.photosNotShown(photos) : 0;
    lq::showControls(view, { InspectorTag::photosNotShown }, left > 0);
    if (left == 0)
        return;
    // For example, 3 left out of 10 photos reads "3 of the page's 10 photos are not shown: add
    // floating photos or collage cells for them."
    lq::showText(view, InspectorTag::photosNotShown,
        QString::number(left) + QStringLiteral(" of the page's ") + QString::number(photos.size())
            + (left == 1 ? QStringLiteral(" photos is not shown") : QStringLiteral(" photos are not shown"))
            + QStringLiteral(": add floating photos or collage cells for ") + (left == 1 ? QStringLiteral("it.") : QStringLiteral("them.")));
}

// Returns false only from case 516, which runs albumOptionsSet and the relayout itself. Every
// other path returns true, and that includes a null album.
bool PhotoAlbumSheet::apply(QWidget* sender, int tag, XmlStyleSheet& sheet, XmlWebPhotoAlbum* album)
{
    if (!album)
        return true;
    QWidget* view = sheetView(QStringLiteral("photoalbum"));
    // Read before the switch, so the width and height cases follow the layout the album had when
    // the control changed.
    const bool freeStyle = album->afterDescription() == 2;
    switch (tag) {
    case 501:
    case 502: album->settings().setSpaceColumns(intValueOf(sender)); break;
    case 503:
    case 504: album->settings().setSpaceRows(intValueOf(sender)); break;
    case 505: {
        const int index = indexOf(sender);
        // An index outside 0 to 3, such as -1 when nothing is selected, changes nothing.
        if (index < 0 || index > 3)
            break;
        // None, below the photos, above them, tool tips only.
        album->settings().setShowCaptions(index == 1 || index == 2);
        // None and Tool tips leave the stored above/below choice as it was; only Below and Above
        // write it.
        if (index == 1 || index == 2)
            album->settings().setCaptionsAbove(index == 2);
        album->settings().setShowToolTips(index == 3);
        break;
    }
    case 516:
    {
        // The cell's tag minus 517 gives the operation; for example, cell 521 gives value 4.
        // SlideshowElement is stored through setShowsPageSlideshow, and in that case the click
        // operation setting is left unchanged.
        const auto chosen = static_cast<XmlWebPhotoAlbum::ClickOperation>(cellTagOf(sender) - 517);
        if (chosen == XmlWebPhotoAlbum::ClickOperation::SlideshowElement)
            album->setShowsPageSlideshow(true);
        else
            album->settings().setClickOp(chosen);

        _controller.albumOptionsSet();
        relayoutTemplate(sheet, false);
        return false;
    }
    case 524:
    case 525: album->setTop(intValueOf(sender)); break;
    case 526:
    case 527: album->setLeft(intValueOf(sender)); break;
    case 528:
    case 529:
        // The same pair of tags means width or columns, following freeStyle as it was read above.
        if (freeStyle)
            album->setWidth(intValueOf(sender));
        else
            album->settings().setCols(intValueOf(sender));
        break;
    case 530:
    case 531:
        if (freeStyle)
            album->setHeight(intValueOf(sender));
        else
            album->settings().setRows(intValueOf(sender));
        break;
    case 540:
        // The dialog may change the size, so its text is shown again afterwards.
        _controller.albumDialogs().changeThumbnailSize(album);
        lq::showText(view, 500, album->settings().thumbSizeString());
        break;
    case 542:
    case 543: album->settings().setCaptionSpace(intValueOf(sender)); break;
    case 544: album->setFirstLine(stateOf(sender)); break;
    case 550:
        // After a layout change, showAlbumLayout relabels and refills the shared fields. Top and
        // left are shown again, and the template is then laid out anew.
        album->settings().setAfterDescription(indexOf(sender));
        showAlbumLayout(*album);
        lq::showNumberPair(view, 524, album->top());
        lq::showNumberPair(view, 526, album->left());
        relayoutTemplate(sheet, true);
        break;
    case 580:
        album->settings().setHasCollage(stateOf(sender) ? 1 : 0);
        showPhotosNotShown(*album);
        relayoutTemplate(sheet, true);
        break;
    case 581:
        // The collage dialog can change the number of cells, so the count of photos not shown is
        // refreshed. This case does not lay the template out again.
        _controller.albumDialogs().changeCollageSettings(album);
        showPhotosNotShown(*album);
        break;
    case 582:
    case 583:
        album->settings().setNumFloatingRects(intValueOf(sender));
        showPhotosNotShown(*album);
        relayoutTemplate(sheet, true);
        break;
    case 586:
        // The stored value is the integer read from the control, unlike case 580, which converts
        // its state to 1 or 0.
        album->settings().setAutoCropFreestyle(intValueOf(sender));
        relayoutTemplate(sheet, true);
        break;
    default: break;
    }
    return true;
}
