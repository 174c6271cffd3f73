// The navigation menu's stored form and settings: attributes, the state
// backgrounds it owns, and the housekeeping passed on to them.
#include "elements/XmlWebMenu.h"

#include "platform/ExceptionFrame.h"
#include "platform/Strings.h"
#include "platform/ValueStrings.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/StyledText.h"
#include "platform/text/TextContainer.h"
#include "templates/XmlStyleSheet.h"

using namespace lq::literals;

// --- Item texts ------------------------------------------------------------------------------

XmlWebMenu::ItemText::ItemText()
    : _storage(std::make_shared<lq::StyledText>())
    , _tc(std::make_shared<lq::TextContainer>(QSizeF(unboundedExtent, unboundedExtent)))
{
    _tc->setLineFragmentPadding(0);
    // Builds the manager now, so the storage and the container are joined before any caller fills
    // in the text.
    manager();
}

// Made on demand because releaseLayout may drop the manager. Each rebuild attaches the same
// storage and container, so an item that was released gets a manager back with the text it had.
// The method is const because _lm is mutable.
lq::LayoutManager& XmlWebMenu::ItemText::manager() const
{
    if (!_lm) {
        _lm = std::make_unique<lq::LayoutManager>();
        _lm->setTextStorage(_storage);
        _lm->addTextContainer(_tc);
    }
    return *_lm;
}

XmlWebMenu::ItemText::~ItemText()
{
    // The manager first: it lets its container go before the container is dropped.
    _lm.reset();
}

// Stores the used rectangle, cut to whole points, with the storage revision and container size it
// came from. isMeasured compares against these to decide whether usedWidth and usedHeight can skip
// a new layout. The exact values are kept for setTextWidth's fit test.
void XmlWebMenu::ItemText::measure() const
{
    const QRectF used = manager().usedRectForTextContainer(_tc.get());
    _measured.size = { lq::truncatedPixel(used.width()), lq::truncatedPixel(used.height()) };
    _measured.revision = _storage->revision();
    _measured.containerWidth = _tc->containerSize().width();
    _measured.containerHeight = _tc->containerSize().height();
    // Only a container at least unboundedExtent wide counts as unbroken. Once setTextWidth narrows
    // the container and the text is measured again, this turns false, and the fast path in
    // setTextWidth is refused until the text is measured in an unbounded container again.
    _measured.unbroken = _measured.containerWidth >= unboundedExtent;
    _measured.exactWidth = used.width();
    _measured.exactHeight = used.height();
    _measured.known = true;
}

// The test runs before the container is resized, because isMeasured compares against the old
// container size and would fail afterwards. Example: exact width 80.4 and height 14.2 hold for any
// width of 94.6 or more. An item that a text view is editing never holds.
bool XmlWebMenu::ItemText::setTextWidth(qreal width)
{
    // The spare room is the text's height, which is at least a line's: no
    // glyph stands that far out of its line.
    const bool holds = isMeasured() && _measured.unbroken && _measured.exactWidth + _measured.exactHeight <= width
        && !_tc->textView();
    // The container is resized in both outcomes. When the test fails, the cached size no longer
    // matches the container, so the next usedWidth or usedHeight measures again.
    _tc->setContainerSize(QSizeF(width, unboundedExtent));
    if (!holds)
        return false;
    // The cached container size is moved to the new width, so isMeasured keeps accepting the old
    // used size without a new layout.
    _measured.containerWidth = _tc->containerSize().width();
    _measured.containerHeight = _tc->containerSize().height();
    return true;
}

void XmlWebMenu::ItemText::releaseLayout()
{
    // Measures first, so the used size is still known after the manager and its lines are gone.
    if (!isMeasured())
        measure();
    // With no manager there are no laid-out lines to free.
    if (!_lm)
        return;
    // A container a text view edits keeps its manager until the editing ends.
    if (_tc->textView() || _tc->layoutManager() != _lm.get())
        _lm->discardLayout();
    else
        _lm.reset();
}

// --- Element protocol ------------------------------------------------------------------------

XmlWebMenu::XmlWebMenu(Key key)
    : XmlBoxModel(key)
    , _itemStyle(*this)
{
    _widthFixed = true;
    _absolute = true;
    // Each state background gets the menu as its parent and the tag it is written under.
    // createChildFromTag matches that same tag when the file is read back.
    const auto makeBackground = [this](const char* tag) {
        std::shared_ptr<XmlCSSBackground> background = XmlCSSBackground::create();
        background->setParent(this);
        background->setElementOverride(QLatin1String(tag));
        return background;
    };
    _normalBkgnd = makeBackground("normalBkgnd");
    _hoverBkgnd = makeBackground("hoverBkgnd");
    _clickBkgnd = makeBackground("clickBkgnd");
    _currentBkgnd = makeBackground("currentBkgnd");
}

XmlWebMenu::~XmlWebMenu()
{
    // The backgrounds may outlive the menu in other hands; they must not point back at it.
    for (XmlCSSBackground* background : { _normalBkgnd.get(), _hoverBkgnd.get(), _clickBkgnd.get(), _currentBkgnd.get() })
        background->setParent(nullptr);
}

std::shared_ptr<XmlWebMenu> XmlWebMenu::create()
{
    return make<XmlWebMenu>();
}

QString XmlWebMenu::elementName() const
{
    return QStringLiteral("cssWebMenu");
}

bool XmlWebMenu::enabled()
{
    return true;
}

XmlBasePtr XmlWebMenu::createChildFromTag(const QString& tag)
{
    return lq::modelFrame(this, "createChildFromTag:", [&]() -> XmlBasePtr {
        // The reader fills the menu's own background; the box takes no such
        // child, so it is not attached a second time.
        if (tag == u"normalBkgnd"_sv)
            return _normalBkgnd;
        if (tag == u"hoverBkgnd"_sv)
            return _hoverBkgnd;
        if (tag == u"clickBkgnd"_sv)
            return _clickBkgnd;
        if (tag == u"currentBkgnd"_sv)
            return _currentBkgnd;
        // Any other tag, such as the box's fonts, goes to the box.
        return XmlBoxModel::createChildFromTag(tag);
    });
}

// Adds the menu's attributes after the box's, each as key="value". Numbers are written through %d,
// colours as CSS colour strings, and flags as 1 or 0, which setAttributeTo reads back through the
// low byte of the number.
void XmlWebMenu::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        XmlBoxModel::appendAttributes(xml);
        const auto number = [&](const char* key, int value) {
            xml += QString::asprintf(" %s=\"%d\"", key, value);
        };
        const auto colour = [&](const char* key, const lq::Colour& value) {
            xml += QLatin1Char(' ') + QLatin1String(key) + QStringLiteral("=\"") + lq::colorToCSSString(value)
                + QLatin1Char('"');
        };
        // Writes the effective orientation, not the stored one: a stored 1 with graphic rollovers
        // on is written as 2, and it is read back as 2.
        number("orient", orientation());
        number("hspace", leadingHorzSpace());
        colour("nBkgnd", normalBkgnd());
        colour("nText", _itemStyle.normalText());
        colour("hBkgnd", hoverBkgnd());
        colour("hText", _itemStyle.hoverText());
        colour("cBkgnd", clickBkgnd());
        colour("cText", _itemStyle.clickText());
        colour("crBkgnd", currentBkgnd());
        colour("crText", _itemStyle.currentText());
        // Written through the getters, which are true whenever the background is in picture mode.
        // With graphic rollovers on, all four are therefore written as 1, whatever the stored
        // flags are.
        number("nBkEn", normalBkgndEn() ? 1 : 0);
        number("hBkEn", hoverBkgndEn() ? 1 : 0);
        number("cBkEn", clickBkgndEn() ? 1 : 0);
        number("crBkEn", currentBkgndEn() ? 1 : 0);
        number("nUnderline", _itemStyle.normalUnderline());
        number("hUnderline", _itemStyle.hoverUnderline());
        number("cUnderline", _itemStyle.clickUnderline());
        number("crUnderline", _itemStyle.currentUnderline());
        number("mipt", _itemStyle.mipt());
        number("mipl", _itemStyle.mipl());
        number("mipb", _itemStyle.mipb());
        number("mipr", _itemStyle.mipr());
        number("mibt", _itemStyle.mibt());
        number("mibl", _itemStyle.mibl());
        number("mibb", _itemStyle.mibb());
        number("mibr", _itemStyle.mibr());
        number("mibtype", _itemStyle.mibtype());
        number("mispace", _itemStyle.mispace());
        colour("mibtc", _itemStyle.mibtc());
        colour("miblc", _itemStyle.miblc());
        colour("mibbc", _itemStyle.mibbc());
        colour("mibrc", _itemStyle.mibrc());
        number("gtype", _itemStyle.navTypeForGroup());
        // Writes the stored placement, not navPlacement(), so the 99 given for a template without
        // navigation never reaches the file.
        number("npl", _navPlacement);
        number("ism", _itemStyle.indentSubmenu());
        number("miw", _itemStyle.miWidth());
        number("sfs", _itemStyle.subFontSize());
        number("ugr", _useGraphicRollover ? 1 : 0);
    });
}

void XmlWebMenu::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        // The colour is parsed only for colour keys. A value that does not parse as a colour
        // becomes black.
        const auto colour = [&] { return lq::stringToColor(value).value_or(lq::Colour::black()); };
        const int number = lq::intValue(value);
        // Flags are kept in one byte: only the low byte of the number counts.
        const bool flag = static_cast<qint8>(number & 0xFF) != 0;
        if (key == u"orient"_sv)
            setOrientation(number);
        else if (key == u"nBkgnd"_sv)
            setNormalBkgnd(colour());
        else if (key == u"nText"_sv)
            _itemStyle.setNormalText(colour());
        else if (key == u"hBkgnd"_sv)
            setHoverBkgnd(colour());
        else if (key == u"hText"_sv)
            _itemStyle.setHoverText(colour());
        else if (key == u"cBkgnd"_sv)
            setClickBkgnd(colour());
        else if (key == u"cText"_sv)
            _itemStyle.setClickText(colour());
        else if (key == u"crBkgnd"_sv)
            setCurrentBkgnd(colour());
        else if (key == u"crText"_sv)
            _itemStyle.setCurrentText(colour());
        else if (key == u"nBkEn"_sv)
            setNormalBkgndEn(flag);
        else if (key == u"hBkEn"_sv)
            setHoverBkgndEn(flag);
        else if (key == u"cBkEn"_sv)
            setClickBkgndEn(flag);
        else if (key == u"crBkEn"_sv)
            setCurrentBkgndEn(flag);
        else if (key == u"nUnderline"_sv)
            _itemStyle.setNormalUnderline(number);
        else if (key == u"hUnderline"_sv)
            _itemStyle.setHoverUnderline(number);
        else if (key == u"cUnderline"_sv)
            _itemStyle.setClickUnderline(number);
        else if (key == u"crUnderline"_sv)
            _itemStyle.setCurrentUnderline(number);
        else if (key == u"mipt"_sv)
            _itemStyle.setMipt(number);
        else if (key == u"mipl"_sv)
            _itemStyle.setMipl(number);
        else if (key == u"mipb"_sv)
            _itemStyle.setMipb(number);
        else if (key == u"mipr"_sv)
            _itemStyle.setMipr(number);
        else if (key == u"mibt"_sv)
            _itemStyle.setMibt(number);
        else if (key == u"mibl"_sv)
            _itemStyle.setMibl(number);
        else if (key == u"mibb"_sv)
            _itemStyle.setMibb(number);
        else if (key == u"mibr"_sv)
            _itemStyle.setMibr(number);
        else if (key == u"mibtype"_sv)
            _itemStyle.setMibtype(number);
        else if (key == u"mispace"_sv)
            _itemStyle.setMispace(number);
        else if (key == u"mibtc"_sv)
            _itemStyle.setMibtc(colour());
        else if (key == u"miblc"_sv)
            _itemStyle.setMiblc(colour());
        else if (key == u"mibbc"_sv)
            _itemStyle.setMibbc(colour());
        else if (key == u"mibrc"_sv)
            _itemStyle.setMibrc(colour());
        else if (key == u"gtype"_sv)
            _itemStyle.setNavTypeForGroup(number);
        else if (key == u"npl"_sv)
            setNavPlacement(number);
        else if (key == u"ism"_sv)
            _itemStyle.setIndentSubmenu(number);
        else if (key == u"miw"_sv)
            _itemStyle.setMiWidth(number);
        else if (key == u"sfs"_sv)
            _itemStyle.setSubFontSize(number);
        else if (key == u"ugr"_sv)
            setUseGraphicRollover(flag);
        else
            XmlBoxModel::setAttributeTo(key, value);
    });
}

QString XmlWebMenu::writeXmlVorns()
{
    return lq::modelFrame(this, "writeXmlVorns", [&] {
        QString xml = XmlBoxModel::writeXmlVorns();
        // Gives a non-null result even when the box has no part of its own.
        if (xml.isNull())
            xml = QStringLiteral("");
        for (XmlCSSBackground* background : { _normalBkgnd.get(), _hoverBkgnd.get(), _currentBkgnd.get(), _clickBkgnd.get() })
            xml += background->createXml();
        return xml;
    });
}

// --- Stored values -----------------------------------------------------------------------------

const lq::Colour& XmlWebMenu::normalBkgnd() const { return _normalBkgnd->bkgndColor(); }
const lq::Colour& XmlWebMenu::hoverBkgnd() const { return _hoverBkgnd->bkgndColor(); }
const lq::Colour& XmlWebMenu::clickBkgnd() const { return _clickBkgnd->bkgndColor(); }
const lq::Colour& XmlWebMenu::currentBkgnd() const { return _currentBkgnd->bkgndColor(); }
void XmlWebMenu::setNormalBkgnd(const lq::Colour& colour) { lq::modelFrame(this, "setNormalBkgnd:", [&] { _normalBkgnd->setBkgndColor(colour); }); }
void XmlWebMenu::setHoverBkgnd(const lq::Colour& colour) { lq::modelFrame(this, "setHoverBkgnd:", [&] { _hoverBkgnd->setBkgndColor(colour); }); }
void XmlWebMenu::setClickBkgnd(const lq::Colour& colour) { lq::modelFrame(this, "setClickBkgnd:", [&] { _clickBkgnd->setBkgndColor(colour); }); }
void XmlWebMenu::setCurrentBkgnd(const lq::Colour& colour) { lq::modelFrame(this, "setCurrentBkgnd:", [&] { _currentBkgnd->setBkgndColor(colour); }); }

// A background in picture mode (2) counts as enabled whatever its flag says. After
// setUseGraphicRollover(true), all four report true.
bool XmlWebMenu::normalBkgndEn() const { return _normalBkgnd->bkgnd() == 2 || _normalBkgndEn; }
bool XmlWebMenu::hoverBkgndEn() const { return _hoverBkgnd->bkgnd() == 2 || _hoverBkgndEn; }
bool XmlWebMenu::clickBkgndEn() const { return _clickBkgnd->bkgnd() == 2 || _clickBkgndEn; }
bool XmlWebMenu::currentBkgndEn() const { return _currentBkgnd->bkgnd() == 2 || _currentBkgndEn; }

// Shared body of the four enable setters. The flag is always stored and the document is always
// marked changed, even when the value is the same as before. The background's mode follows only
// while rollovers are off.
void XmlWebMenu::setEnable(bool& field, XmlCSSBackground& background, bool enabled)
{
    field = enabled;
    // With graphic rollovers every background keeps its picture mode.
    if (!_useGraphicRollover)
        background.setBkgnd(enabled ? 1 : 0);
    docChanged();
}

void XmlWebMenu::setNormalBkgndEn(bool enabled) { lq::modelFrame(this, "setNormalBkgndEn:", [&] { setEnable(_normalBkgndEn, *_normalBkgnd, enabled); }); }
void XmlWebMenu::setHoverBkgndEn(bool enabled) { lq::modelFrame(this, "setHoverBkgndEn:", [&] { setEnable(_hoverBkgndEn, *_hoverBkgnd, enabled); }); }
void XmlWebMenu::setClickBkgndEn(bool enabled) { lq::modelFrame(this, "setClickBkgndEn:", [&] { setEnable(_clickBkgndEn, *_clickBkgnd, enabled); }); }
void XmlWebMenu::setCurrentBkgndEn(bool enabled) { lq::modelFrame(this, "setCurrentBkgndEn:", [&] { setEnable(_currentBkgndEn, *_currentBkgnd, enabled); }); }

void XmlWebMenu::setUseGraphicRollover(bool use)
{
    lq::modelFrame(this, "setUseGraphicRollover:", [&] {
        _useGraphicRollover = use;
        // The enable flags are read into the table before any mode changes, and they are never
        // touched here. Turning rollovers off therefore restores each background's colour or
        // transparent mode from its own flag.
        const std::pair<XmlCSSBackground*, bool> states[] = {
            { _normalBkgnd.get(), _normalBkgndEn },
            { _hoverBkgnd.get(), _hoverBkgndEn },
            { _clickBkgnd.get(), _clickBkgndEn },
            { _currentBkgnd.get(), _currentBkgndEn },
        };
        // Example: with only the hover flag set, turning rollovers off gives hover mode 1 and the
        // other three mode 0; turning them on gives all four mode 2.
        for (const auto& [background, enabled] : states)
            background->setBkgnd(use ? 2 : (enabled ? 1 : 0));
        for (const auto& [background, enabled] : states)
            background->setTransparentBkgnd(use ? 1 : 0);
        docChanged();
    });
}

int XmlWebMenu::orientation() const
{
    // A stored 1 reads as 2 only while rollovers are on, so turning them off brings back 1, unless
    // the value was set while they were on.
    return _useGraphicRollover && _orientation == 1 ? 2 : _orientation;
}

// Setting 1 while rollovers are on stores 2. That 2 then stays after rollovers are turned off.
void XmlWebMenu::setOrientation(int orientation)
{
    // Rollover pictures have one width: a horizontal row of them is a row of equal items.
    setStored(_orientation, orientation == 1 && _useGraphicRollover ? 2 : orientation, "setOrientation:");
}

int XmlWebMenu::navPlacement() const
{
    // When the parent is not a style sheet, the cast gives nothing and the stored value is
    // returned.
    const XmlStyleSheet* sheet = XmlStyleSheet::cast(_parent);
    return sheet && !sheet->hasNav() ? 99 : _navPlacement;
}

void XmlWebMenu::setNavPlacement(int)
{
}

// --- Housekeeping ------------------------------------------------------------------------------------

XmlBaseList XmlWebMenu::ownedParts() const
{
    // Listed in the order writeXmlVorns writes them.
    XmlBaseList parts { _normalBkgnd, _hoverBkgnd, _currentBkgnd, _clickBkgnd };
    parts.append(XmlBoxModel::ownedParts());
    return parts;
}

void XmlWebMenu::forEachBackground(const std::function<void(XmlCSSBackground&)>& visit)
{
    // Same order as ownedParts and writeXmlVorns: normal, hover, current, click.
    visit(*_normalBkgnd);
    visit(*_hoverBkgnd);
    visit(*_currentBkgnd);
    visit(*_clickBkgnd);
}

void XmlWebMenu::cleanup()
{
    lq::modelFrame(this, "cleanup", [&] {
        // The item lists are cleared before the box's own cleanup. They hold shared pointers, so
        // an item text still held elsewhere lives on.
        _contentsArray.clear();
        _subContentsArray.clear();
        XmlBoxModel::cleanup();
    });
}

void XmlWebMenu::genCSSBitmap(QString& script)
{
    lq::modelFrame(this, "genCSSBitmap:", [&] {
        XmlBoxModel::genCSSBitmap(script);
        // Each state background adds its own step after the box's step.
        forEachBackground([&](XmlCSSBackground& background) { background.genCSSBitmap(script); });
    });
}
