/*
 * An album page element: its constructor makes the watermark and page-text parts and parents them
 * to the page, reading hands those same parts to the parser, and writing emits seq and template
 * attributes after the web item's own, noting where the template number sits for
 * PageTemplatePlaces. The page binds to a template by number in the file and by UUID in memory.
 * Its representative picture is made on demand from the first photo's stored picture, and
 * importPhotoIndexCaption creates, places, stores, captions and images a new photo in one step.
 */
#include "model/site/XmlAlbum.h"

#include "model/core/ElementFiles.h"
#include "model/imaging/XmlWatermark.h"
#include "model/core/DocumentBase.h"
#include "model/core/ElementFactory.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlContent.h"
#include "model/site/PageTemplate.h"
#include "model/site/PageTemplatePlaces.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlPhotoRep.h"
#include "model/site/XmlSite.h"
#include "platform/Escaping.h"
#include "platform/ExceptionFrame.h"
#include "platform/FileHelpers.h"
#include "platform/Image.h"
#include "platform/Strings.h"

#include <typeinfo>

using namespace lq::literals;

XmlAlbum::XmlAlbum(Key key)
    : XmlWebItem(key)
    , _watermark(XmlWatermark::create())
    , _webcontent(XmlContent::create())
{
    // Its children are its photos; it also carries a content text.
    _have_children = true;
    setHaveContent(true);
    _canEditFileName = true;
    _hasFileName = true;
    // The watermark is a part of this page from the start; the destructor detaches it again.
    _watermark->setParent(this);
    // The page's watermark follows the size of each picture it marks.
    _watermark->setVariableSizeText(50);
    _webcontent->setParent(this);
}

XmlAlbum::~XmlAlbum()
{
    // The parts may outlive the page in other hands; they must not point back at it.
    if (_watermark)
        _watermark->setParent(nullptr);
    if (_webcontent)
        _webcontent->setParent(nullptr);
    if (_styleSheet)
        _styleSheet->setParent(nullptr);
}

std::shared_ptr<XmlAlbum> XmlAlbum::create()
{
    return make<XmlAlbum>();
}

QString XmlAlbum::elementName() const
{
    return QStringLiteral("QZalbum");
}

QImage XmlAlbum::iconImage()
{
    return lq::namedImage(QStringLiteral("xmlalbum"));
}

bool XmlAlbum::canYouBeMyParent(XmlBase* child)
{
    return lq::modelFrame(this, "canYouBeMyParent:", [&] {
        // isSelfOrDescendantOf refuses the page itself and any ancestor, which would make a loop;
        // typeid compares exact dynamic types, so classes derived from XmlPhoto are refused too.
        if (!child || isSelfOrDescendantOf(child))
            return false;
        return typeid(*child) == typeid(XmlPhoto);
    });
}

void XmlAlbum::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        // toInt answers 0 for text that is not a number, so a malformed seq or template attribute
        // gives 0.
        if (key == u"seq"_sv)
            setPageSeqNumber(value.toInt());
        else if (key == u"template"_sv)
            _templateNum = value.toInt();
        else
            XmlWebItem::setAttributeTo(key, value);
    });
}

void XmlAlbum::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        XmlWebItem::appendAttributes(xml);
        xml += QLatin1String(" seq=\"");
        xml += QString::number(_pageSeqNumber);
        xml += QLatin1String("\" template=\"");
        // The offset is taken before the digits go in, so the noted place runs from here to the
        // end of xml: with 120 characters written and template 12, the place is from 120, length
        // 2.
        const qsizetype number = xml.size();
        xml += QString::number(_templateNum);
        // Its place, for a text of the site made again with pages on other templates.
        PageTemplatePlaces::note(xml, number, *this);
        // The closing quote comes after note, so it stays outside the noted place; swapping these
        // two lines would put it inside.
        xml += QLatin1Char('"');
    });
}

XmlBasePtr XmlAlbum::createChildFromTag(const QString& tag)
{
    return lq::modelFrame(this, "createChildFromTag:", [&]() -> XmlBasePtr {
        if (tag == u"cssStyleSheet"_sv) {
            // A second stylesheet tag replaces the first, which is detached; a null factory result
            // leaves the page without one and is answered as is.
            if (_styleSheet)
                _styleSheet->setParent(nullptr);
            _styleSheet = lq::factoryCreateChildFromTag(tag);
            if (_styleSheet)
                _styleSheet->setParent(this);
            return _styleSheet;
        }
        // The watermark and page text made in the constructor are answered as they are, so reading
        // fills them in place and never creates new ones.
        if (tag == u"IWwatermark"_sv)
            return _watermark;
        if (tag == u"QZcontent"_sv)
            return _webcontent;
        return XmlWebItem::createChildFromTag(tag);
    });
}

QString XmlAlbum::writeXmlVorns()
{
    return lq::modelFrame(this, "writeXmlVorns", [&] {
        QString xml = XmlWebItem::writeXmlVorns();
        if (xml.isNull())
            xml = QStringLiteral("");
        xml += _watermark->createXml();
        xml += _webcontent->createXml();
        return xml;
    });
}

XmlBaseList XmlAlbum::ownedParts() const
{
    // Order: watermark, page text, the stylesheet when there is one, then the web item's own
    // parts.
    XmlBaseList parts { _watermark, _webcontent };
    if (_styleSheet)
        parts.append(_styleSheet);
    parts.append(XmlWebItem::ownedParts());
    return parts;
}

void XmlAlbum::newDocument()
{
    lq::modelFrame(this, "newDocument", [&] {
        DocumentBase* document = myDocument();
        // Without a document or a site only the base setup runs, leaving number, names and
        // template untouched. With site counter 5 the page becomes "Page 5", "page5.html".
        if (XmlSite* site = document ? document->site() : nullptr) {
            const int number = site->pageSeqNumber();
            setPageSeqNumber(number);
            setName(QStringLiteral("Page %1").arg(number));
            setFileName(QStringLiteral("page%1.html").arg(number));
            setTemplate(document->defaultPageTemplate());
            // The page's own content is its title; its page text starts empty.
            setContent(QStringLiteral("Some Photos"));
        }
        XmlWebItem::newDocument();
    });
}

void XmlAlbum::setPageSeqNumber(int number)
{
    setStored(_pageSeqNumber, number, "setPageSeqNumber:");
}

void XmlAlbum::setTemplate(const PageTemplate* sheet)
{
    lq::modelFrame(this, "setTemplate:", [&] {
        // The page names its template by number in the file and by UUID in
        // memory; a missing template leaves the number as it was.
        if (sheet)
            _templateNum = sheet->templateSeqNum();
        // A null template clears the UUID but keeps the number, and still marks the document
        // changed.
        _templateUUID = sheet ? sheet->templateElement().UUID() : QString();
        docChanged();
    });
}

void XmlAlbum::setTemplateForUUID(int number, const QString& uuid)
{
    lq::modelFrame(this, "setTemplate:forUUID:", [&] {
        // -1 resets the binding to number 0 with the given UUID; a matching number only takes the
        // UUID; any other number is ignored. A page on template 3 told (3, u) takes u, told (4, u)
        // stays as it was.
        if (number == -1) {
            _templateNum = 0;
            _templateUUID = uuid;
        } else if (number == _templateNum) {
            _templateUUID = uuid;
        }
    });
}

XmlBasePtr XmlAlbum::templateElement() const
{
    return lq::modelFrame(this, "getTemplate", [&]() -> XmlBasePtr {
        // An empty UUID answers nothing without a lookup.
        if (_templateUUID.isEmpty())
            return nullptr;
        return UUID(_templateUUID);
    });
}

void XmlAlbum::setWatermark(const std::shared_ptr<XmlWatermark>& watermark)
{
    lq::modelFrame(this, "setWatermark:", [&] {
        // A null or identical watermark returns before docChanged, so neither sends a change
        // notice.
        if (!watermark || watermark == _watermark)
            return;
        _watermark->setParent(nullptr);
        _watermark = watermark;
        _watermark->setParent(this);
        docChanged();
    });
}

QString XmlAlbum::fileName()
{
    return lq::modelFrame(this, "fileName", [&] {
        // A getter that can write: the first call on an empty name stores the default, so page 3
        // keeps "page3.html" from then on.
        if (XmlWebItem::fileName().isEmpty())
            setFileName(defaultFileName());
        return XmlWebItem::fileName();
    });
}

QString XmlAlbum::defaultFileName() const
{
    return QStringLiteral("page%1.html").arg(_pageSeqNumber);
}

QString XmlAlbum::externalLink()
{
    return lq::modelFrame(this, "externalLink", [&] {
        return isExternalLink() ? XmlWebItem::externalLink() : fileName();
    });
}

namespace {
XmlHomePage* homePageAbove(XmlBase* start)
{
    // Walks up the parent chain from start until a home page is found or the chain ends.
    for (XmlBase* node = start; node; node = node->parent()) {
        if (XmlHomePage* home = XmlHomePage::cast(node))
            return home;
        // A node that is its own parent ends the walk instead of looping on it.
        if (node->parent() == node)
            break;
    }
    return nullptr;
}
} // namespace

XmlMasthead* XmlAlbum::masthead()
{
    return lq::modelFrame(this, "masthead", [&]() -> XmlMasthead* {
        XmlHomePage* home = homePageAbove(_parent);
        return home ? home->masthead().get() : nullptr;
    });
}

XmlFooter* XmlAlbum::footer()
{
    return lq::modelFrame(this, "footer", [&]() -> XmlFooter* {
        XmlHomePage* home = homePageAbove(_parent);
        return home ? home->footer().get() : nullptr;
    });
}

XmlBaseList XmlAlbum::photoObjects()
{
    return lq::modelFrame(this, "photoObjects", [&] {
        XmlBaseList photos;
        for (const auto& photo : childrenOfType<XmlPhoto>())
            photos.append(photo);
        return photos;
    });
}

int XmlAlbum::numberPhotos()
{
    return lq::modelFrame(this, "numberPhotos", [&] {
        return static_cast<int>(childrenOfType<XmlPhoto>().size());
    });
}

QStringList XmlAlbum::photoCaptions()
{
    return lq::modelFrame(this, "photoCaptions", [&] {
        QStringList captions;
        for (const auto& photo : childrenOfType<XmlPhoto>())
            captions.append(photo->caption()->content());
        return captions;
    });
}

std::shared_ptr<XmlPhotoRep> XmlAlbum::rep()
{
    return lq::modelFrame(this, "rep", [&]() -> std::shared_ptr<XmlPhotoRep> {
        // Only a page whose representative picture has no number and which has children tries to
        // make one.
        if (_rep->imageSeqNumber() == 0 && numberChildren() > 0) {
            // Only the first child is looked at; when it is not a photo, nothing is made.
            if (XmlPhoto* first = XmlPhoto::cast(childAtIndex(0).get())) {
                const QString path = first->originalFilename();
                // A stored picture that cannot be read (through the document
                // folder's gateway) leaves the page with its present (empty)
                // representative picture.
                const std::optional<QByteArray> bytes = lq::readFileAt(*this, path);
                if (std::shared_ptr<XmlPhotoRep> fresh = bytes ? XmlPhotoRep::createFromData(*bytes) : nullptr) {
                    // The new picture is parented before the old one is detached, and newDocument
                    // runs only once it is this page's part.
                    fresh->setParent(this);
                    _rep->setParent(nullptr);
                    _rep = fresh;
                    _rep->newDocument(path);
                }
            }
        }
        // Answers nothing while the picture number is still 0, even though _rep itself exists.
        return _rep->imageSeqNumber() != 0 ? _rep : nullptr;
    });
}

int XmlAlbum::repPictureNumber() const
{
    return _rep ? _rep->imageSeqNumber() : 0;
}

QStringList XmlAlbum::picturesInSite()
{
    return lq::modelFrame(this, "picturesInSite", [&] {
        QStringList names;
        // Called for its effect: it may make the representative picture before its number is read
        // below.
        rep();
        // With representative 7 and photos 3 and 4 the list is image7.jpg, image3.jpg, image4.jpg;
        // with no representative the first name is image0.jpg.
        names.append(QStringLiteral("image%1.jpg").arg(_rep->imageSeqNumber()));
        for (const XmlBasePtr& child : photoObjects()) {
            if (XmlPhoto* photo = XmlPhoto::cast(child.get()))
                names.append(QStringLiteral("image%1.jpg").arg(photo->imageSeqNumber()));
        }
        return names;
    });
}

std::shared_ptr<XmlPhoto> XmlAlbum::importPhotoIndexCaption(const QString& path, int index, const QString& caption,
    lq::PictureRefusal* refusal, const PreparedPhoto* prepared)
{
    return lq::modelFrame(this, "importPhoto:index:caption:", [&]() -> std::shared_ptr<XmlPhoto> {
        // What was made ready with other settings than the run's now is not what the file makes now.
        if (prepared && !XmlPhoto::isCurrent(*prepared))
            prepared = nullptr;
        // When the photo cannot be made, the create call is left to fill refusal.
        std::shared_ptr<XmlPhoto> photo = prepared ? XmlPhoto::createFromPrepared(*prepared, refusal) : XmlPhoto::createFromFile(path, refusal);
        if (!photo)
            return nullptr;
        // With 5 children, index 2 inserts before the third child; -1 or 5 appends.
        if (index != -1 && index < numberChildren())
            insertChildAtIndex(photo, index);
        else
            addChild(photo);
        QString why;
        // The photo is already a child when its picture is stored, and it is removed again on
        // failure so the page is left as it was.
        if (!(prepared ? photo->newDocumentPrepared(*prepared, &why) : photo->newDocument(path, &why))) {
            // A photo without its picture would be lost at the next open.
            photo->removeFromParent();
            if (refusal)
                *refusal = { lq::PictureFault::NotStored, QStringLiteral("the site could not keep a copy: ") + why };
            return nullptr;
        }
        // "/x/Beach Day.jpg" with a null caption gives "<p>Beach Day</p>"; an empty but non-null
        // caption gives "<p></p>".
        const QString text = caption.isNull()
            ? lq::stringByDeletingPathExtension(lq::lastPathComponent(path))
            : caption;
        photo->caption()->setContent(QStringLiteral("<p>") + lq::escape(text) + QStringLiteral("</p>"));
        // Its icon, thumbnail and full-size image are made with it, in the
        // import's own step, so that no drawing of the photo has to make them.
        if (prepared)
            photo->takeInternalImages(*prepared);
        else
            photo->createInternalImages();
        return photo;
    });
}

XmlAlbum::LegacyStyle XmlAlbum::legacyStyle() const
{
    // Album pages take template 0 without the "Group Nav" box.
    return { 0, QStringLiteral("Group Nav") };
}

MenuItem XmlAlbum::menuItem()
{
    MenuItem item = XmlWebItem::menuItem();
    // The menu entry sorts by the page number.
    item.seq = _pageSeqNumber;
    return item;
}
