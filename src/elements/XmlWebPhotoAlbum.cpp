// The photo album as an element: its owned parts, and what follows from its
// settings and the template's slideshow (before-and-after mode, the photo
// of each thumbnail, the index link).
#include "elements/XmlWebPhotoAlbum.h"

#include "elements/ElementHelpers.h"
#include "elements/XmlSlideshow.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlPhoto.h"
#include "platform/ExceptionFrame.h"
#include "platform/Strings.h"
#include "templates/XmlPictureFrame.h"
#include "templates/XmlStyleSheet.h"

#include <algorithm>

using namespace lq::literals;

namespace {

// The default text of both the thumbnail and the slideshow text parts; its braced placeholders are
// the ones textSubberPhoto fills for each photo.
const QString defaultPayPalText = QStringLiteral("{DESCRIPTION}\n${PRICE}\n");

// The text part under the tag, made on first use as a part of the album.
XmlBase* textPart(XmlBase& album, std::shared_ptr<XmlBase>& part, const char* tag, const QString& content)
{
    // Only the first call makes the part, so the content argument counts only then; later calls
    // return the same part and keep whatever content was set on it.
    if (!part) {
        part = XmlBase::create();
        part->setElementOverride(QLatin1String(tag));
        part->setParent(&album);
        part->setHaveContent(true);
        // Text read from a file takes the place of the default.
        if (!content.isEmpty())
            part->setDefaultContent(content);
    }
    // The album keeps ownership through the shared pointer member; callers get a plain pointer to
    // it.
    return part.get();
}

// The slideshow of the template holding the album, if any.
XmlSlideshow* slideshowBeside(const XmlBase& album)
{
    // No slideshow is found when the album's parent is not a style sheet, or the sheet has no
    // element named "Slideshow" that casts to a slideshow.
    XmlStyleSheet* sheet = XmlStyleSheet::cast(album.parent());
    if (!sheet)
        return nullptr;
    return XmlSlideshow::cast(sheet->getElementWithName(QStringLiteral("Slideshow")).get());
}

} // namespace

using elements::isExactly;

// --- Hot rectangles ------------------------------------------------------------------------------

QString XmlWebPhotoAlbum::HotArea::toString() const
{
    // For example, type "caption", index 3 and range "5,12" give "caption|3|5,12"; an empty range
    // leaves out the third field.
    QString data = type + QLatin1Char('|') + QString::number(index);
    if (!range.isEmpty())
        data += QLatin1Char('|') + range;
    return data;
}

XmlWebPhotoAlbum::HotArea XmlWebPhotoAlbum::HotArea::fromString(const QString& data)
{
    // Missing fields come back empty, and a missing index becomes 0: "photo|2" gives type "photo",
    // index 2 and an empty range.
    const QStringList parts = data.split(QLatin1Char('|'));
    HotArea area;
    area.type = parts.value(0);
    area.index = parts.value(1).toInt();
    area.range = parts.value(2);
    return area;
}

// --- Element protocol ------------------------------------------------------------------------------

XmlWebPhotoAlbum::XmlWebPhotoAlbum(Key key)
    : XmlWebText(key)
{
    // The frame and the button image are made here, but the three text parts wait for their first
    // use.
    _absolute = true;
    _widthFixed = false;
    _heightFixed = false;
    _visibleInSlideshow = 0;
    _frame = XmlPictureFrame::create();
    _frame->setParent(this);
    _buttonImage = XmlCSSBackground::create();
    _buttonImage->setParent(this);
    // This tag is the one createChildFromTag matches when a file is read back.
    _buttonImage->setElementOverride(QStringLiteral("buttonImage"));
}

XmlWebPhotoAlbum::~XmlWebPhotoAlbum()
{
    // The owned parts may outlive the album in other hands; they must not point back at it.
    _frame->setParent(nullptr);
    _buttonImage->setParent(nullptr);
    // Text parts that were never used were never made, so each is checked before it is detached.
    for (XmlBase* part : { _thumbnailText.get(), _slideshowText.get(), _buttonHTML.get() }) {
        if (part)
            part->setParent(nullptr);
    }
}

std::shared_ptr<XmlWebPhotoAlbum> XmlWebPhotoAlbum::create()
{
    return make<XmlWebPhotoAlbum>();
}

QString XmlWebPhotoAlbum::elementName() const
{
    return QStringLiteral("cssPhotoAlbum");
}

QString XmlWebPhotoAlbum::uniquename() const
{
    return QStringLiteral("album");
}

bool XmlWebPhotoAlbum::enabled()
{
    return true;
}

bool XmlWebPhotoAlbum::canDoubleClick()
{
    return false;
}

void XmlWebPhotoAlbum::appendAttributes(QString& xml)
{
    // The box's own geometry is written, not that of a selected floating photo.
    _currentPhoto = -1;
    // The text element's attributes are written first, then the settings'; calcPhotoAlbum runs
    // after both are written.
    lq::modelFrame(this, "appendAttributes:", [&] {
        XmlWebText::appendAttributes(xml);
        _settings.appendAttributes(xml);
    });
    calcPhotoAlbum();
}

void XmlWebPhotoAlbum::setAttributeTo(const QString& key, const QString& value)
{
    _currentPhoto = -1;
    lq::modelFrame(this, "setAttribute:to:", [&] {
        // The settings get the first try at each key, and only the keys they refuse go to the text
        // element.
        if (!_settings.setAttributeTo(key, value))
            XmlWebText::setAttributeTo(key, value);
    });
}

XmlBasePtr XmlWebPhotoAlbum::createChildFromTag(const QString& tag)
{
    return lq::modelFrame(this, "createChildFromTag:", [&]() -> XmlBasePtr {
        // The reader fills the album's own parts; the box takes no such
        // child, so none is attached a second time.
        if (tag == u"cssPictureFrame"_sv)
            return _frame;
        // The accessor makes the part if the reader meets its tag before anything else asked for
        // it.
        if (tag == u"thumbnailText"_sv)
            return thumbnailText()->sharedFromThis();
        if (tag == u"slideshowText"_sv)
            return slideshowText()->sharedFromThis();
        if (tag == u"buttonHTML"_sv)
            return buttonHTML()->sharedFromThis();
        if (tag == u"buttonImage"_sv)
            return _buttonImage;
        return XmlWebText::createChildFromTag(tag);
    });
}

QString XmlWebPhotoAlbum::writeXmlVorns()
{
    return lq::modelFrame(this, "writeXmlVorns", [&] {
        QString xml = XmlWebText::writeXmlVorns();
        // A null string from the base becomes empty, so the parts are appended to a real string.
        if (xml.isNull())
            xml = QStringLiteral("");
        // The parts are written in a fixed order. The accessors make any text part still missing,
        // so all three text tags are always written.
        _frame->writeXmlInString(xml);
        thumbnailText()->writeXmlInString(xml);
        slideshowText()->writeXmlInString(xml);
        buttonHTML()->writeXmlInString(xml);
        _buttonImage->writeXmlInString(xml);
        return xml;
    });
}

XmlBaseList XmlWebPhotoAlbum::ownedParts() const
{
    // Unlike writeXmlVorns, this const method makes no part: text parts not yet made are simply
    // left out of the list.
    XmlBaseList parts { _frame };
    for (const XmlBasePtr& text : { _thumbnailText, _slideshowText, _buttonHTML })
        if (text)
            parts.append(text);
    parts.append(_buttonImage);
    parts.append(XmlWebText::ownedParts());
    return parts;
}

// --- Owned parts -------------------------------------------------------------------------------------

XmlBase* XmlWebPhotoAlbum::thumbnailText()
{
    // Only the two text parts start from the PayPal default; buttonHTML starts with no default
    // content.
    return textPart(*this, _thumbnailText, "thumbnailText", defaultPayPalText);
}

XmlBase* XmlWebPhotoAlbum::slideshowText()
{
    return textPart(*this, _slideshowText, "slideshowText", defaultPayPalText);
}

XmlBase* XmlWebPhotoAlbum::buttonHTML()
{
    return textPart(*this, _buttonHTML, "buttonHTML", QString());
}

void XmlWebPhotoAlbum::setDefaultThumbnailText()
{
    // Unlike the default set when the part is made, this replaces whatever content the part
    // already has.
    lq::modelFrame(this, "setDefaultThumbnailText", [&] { thumbnailText()->setContent(defaultPayPalText); });
}

void XmlWebPhotoAlbum::setDefaultSlideshowText()
{
    lq::modelFrame(this, "setDefaultSlideshowText", [&] { slideshowText()->setContent(defaultPayPalText); });
}

void XmlWebPhotoAlbum::setDefaultButtonHTML()
{
    lq::modelFrame(this, "setDefaultButtonHTML", [&] {
        // Without a cart button the HTML is left as it is. Otherwise a BuyNow cart gets the
        // buy-now form and any other cart type gets the add-to-cart form.
        if (!_settings.hasCartButton())
            return;
        buttonHTML()->setContent(buttonForm(_settings.cartType() == CartType::BuyNow));
    });
}

// --- Derived settings ----------------------------------------------------------------------------------------

XmlBaseList XmlWebPhotoAlbum::currentPhotos() const
{
    // Without a current album page the list is empty, and an empty list hides the album in
    // baseVisibility and visible.
    const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
    return page ? page->photoObjects() : XmlBaseList();
}

bool XmlWebPhotoAlbum::baseVisibility()
{
    return lq::modelFrame(this, "baseVisibility", [&] {
        // An album with no photos is hidden, whatever the text element would decide.
        if (currentPhotos().isEmpty())
            return false;
        return XmlWebText::baseVisibility();
    });
}

bool XmlWebPhotoAlbum::visible()
{
    return lq::modelFrame(this, "visible", [&] {
        if (currentPhotos().isEmpty())
            return false;
        return XmlWebText::visible();
    });
}

void XmlWebPhotoAlbum::setVisibleInSlideshow(bool)
{
    // The album never shows on a slideshow page.
    _visibleInSlideshow = 0;
    // The argument is ignored, but a change notice is still sent.
    docChanged();
}

bool XmlWebPhotoAlbum::firstLine()
{
    // Any cart type other than None turns the first line off.
    return _settings.cartType() != CartType::None ? false : XmlWebText::firstLine();
}

bool XmlWebPhotoAlbum::beforeAfter() const
{
    return lq::modelFrame(this, "beforeAfter", [&] {
        // Only the two slideshow click operations can give before-and-after mode; after that, a
        // slideshow style other than 0 or 1 is also needed.
        if (_settings.clickOp() != ClickOperation::SlideshowPage && _settings.clickOp() != ClickOperation::SlideshowElement)
            return false;
        XmlSlideshow* show = slideshowBeside(*this);
        return show && show->style() != 0 && show->style() != 1;
    });
}

void XmlWebPhotoAlbum::setShowsPageSlideshow(bool shown)
{
    lq::modelFrame(this, "setShowsPageSlideshow:", [&] {
        // The click operation is stored before the early returns, so it changes even when no
        // slideshow is found.
        _settings.setClickOp(shown ? ClickOperation::SlideshowElement : ClickOperation::SlideshowPage);
        XmlSlideshow* show = slideshowBeside(*this);
        if (!shown || !show)
            return;
        // The album as the page last laid it out.
        const lq::Rect album = objectRect();
        // A slideshow that does not overlap the album stays where it is.
        if (!show->objectRect().intersects(album))
            return;
        constexpr int spaceBetween = 20;
        // For example, an album ending at y 310.7 and starting at x 40 moves the slideshow to top
        // 330 and left 40.
        show->setTop(lq::truncatedPixel(album.maxY()) + spaceBetween);
        show->setLeft(lq::truncatedPixel(album.x()));
    });
}

bool XmlWebPhotoAlbum::thumbrollovers() const
{
    // The second call runs only when beforeAfter holds, and beforeAfter has already checked that a
    // slideshow exists.
    return beforeAfter() && slideshowBeside(*this)->thumbRollovers();
}

QString XmlWebPhotoAlbum::indexLink()
{
    return lq::modelFrame(this, "indexLink", [&] {
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return QStringLiteral("#");
        // Shown in the element slideshow, a page whose parent is exactly a group links to the
        // group's address rather than its own.
        if (_settings.clickOp() == ClickOperation::SlideshowElement && isExactly<XmlGroup>(page->parent()))
            return XmlGroup::cast(page->parent())->linkAddress();
        return page->linkAddress();
    });
}

// --- Thumbnail counts ------------------------------------------------------------------------------------

int XmlWebPhotoAlbum::numberOfThumbnails(const XmlBaseList& photos) const
{
    // For example, 7 photos give 2 thumbnails with rollovers (7 / 3) and 3 in pairs (7 / 2); the
    // photos of an incomplete last group get no thumbnail.
    const int count = static_cast<int>(photos.size());
    if (!beforeAfter())
        return count;
    return thumbrollovers() ? count / 3 : count / 2;
}

int XmlWebPhotoAlbum::photoIndexForThumbnail(int index) const
{
    if (!beforeAfter())
        return index;
    // For example, thumbnail 2 starts at photo 6 with rollovers, or at photo 4 in pairs.
    return thumbrollovers() ? index * 3 : index * 2;
}

int XmlWebPhotoAlbum::photosNotShown(const XmlBaseList& photos) const
{
    // The first photo of the first cell not shown: every one from there on is left out.
    const int firstLeftOut = photoIndexForThumbnail(_settings.cellCount(numberOfThumbnails(photos)));
    // When there are more cells than photos, the clamp gives 0 instead of a negative count.
    return std::max(0, static_cast<int>(photos.size()) - firstLeftOut);
}

// --- Bitmap steps ----------------------------------------------------------------------------

void XmlWebPhotoAlbum::genCSSBitmap(QString& script)
{
    // Here the box's bitmap comes first, then the frame's and the button image's.
    XmlWebText::genCSSBitmap(script);
    _frame->genCSSBitmap(script);
    _buttonImage->genCSSBitmap(script);
}

void XmlWebPhotoAlbum::genCSSWinIEBitmap(QString& script)
{
    // The order is the reverse of genCSSBitmap: the frame's fix-up comes before the box's, and the
    // button image has no step here.
    _frame->genCSSWinIEBitmap(script);
    XmlWebText::genCSSWinIEBitmap(script);
}
