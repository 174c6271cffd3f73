/*
 * Keeps one font record of a template element and turns it into three forms: XML attributes for
 * the file, a platform font for the layout canvas, and CSS declarations for the page's style
 * sheet. setAttributeTo reads attributes back through the setters, and every setter stores its
 * value through setStored. appendAttributes writes the attributes in a fixed order, and
 * holdsDefaults compares that text with the text of a fresh record of the same name. The face
 * number selects both an entry of the twelve-item family table and a text-system face name through
 * faceIndex, so an out-of-range face reads as face 0 everywhere except in the stored number.
 * lineHeight builds a new font on each call, so writing the attributes or the font CSS creates a
 * font every time.
 */
#include "templates/XmlWebFont.h"

#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "platform/ValueStrings.h"

#include <array>

using namespace lq::literals;

namespace {

// The CSS family list offered to the page's browser for each face, in the
// order of the face numbers (the order of the text system's face table).
constexpr std::array<const char*, 12> familyLists {
    "Helvetica, Arial, sans-serif;",
    "Monaco, \"Lucida Console\", monospace;",
    "\"Arial Black\", sans-serif;",
    "Geneva, Tahoma, sans-serif;",
    "Verdana, sans-serif;",
    "\"Comic Sans MS\", cursive;",
    "\"Courier New\", monospace;",
    "\"Trebuchet MS\", sans-serif;",
    "Georgia, Century, serif;",
    "\"Times New Roman\", Times, serif;",
    "Impact, fantasy;",
    "\"Andale Mono\", \"Lucida Console\", monospace;",
};

// The face number as the tables use it: one outside the table is 0.
std::size_t faceIndex(int face)
{
    // The sign is tested before the cast, so a negative face cannot wrap to a huge unsigned index.
    // For example, face 3 gives 3, while face 12 or -1 both give 0.
    return face >= 0 && static_cast<std::size_t>(face) < familyLists.size() ? static_cast<std::size_t>(face) : 0;
}

// The face asked for, when its family is on this machine.
std::optional<lq::Font> installedFont(const QString& face, int size)
{
    std::optional<lq::Font> font = lq::Font::withName(face, size);
    // A font that withName returns for a family that is not installed is dropped, so createFont
    // goes on to its Helvetica fallback instead of using it.
    if (font && !font->isInstalled())
        font.reset();
    return font;
}

} // namespace

// Every field starts at its in-class default; only the base class needs the key.
XmlWebFont::XmlWebFont(Key key)
    : XmlCSS(key)
{
}

std::shared_ptr<XmlWebFont> XmlWebFont::create()
{
    return make<XmlWebFont>();
}

std::shared_ptr<XmlWebFont> XmlWebFont::createWithTagName(const QString&, const QString& name)
{
    // The name is set after creation, so a record made here differs from create() only in its
    // name; holdsDefaults relies on this to build its reference record.
    return lq::classFrame("XmlWebFont +createWithTag:name:", [&] {
        std::shared_ptr<XmlWebFont> record = create();
        record->setName(name);
        return record;
    });
}

bool XmlWebFont::holdsDefaults()
{
    // Compared as the file holds them: a colour read back from the file is
    // its CSS form, as every page shows it.
    const std::shared_ptr<XmlWebFont> fresh = createWithTagName(QString(), name());
    QString mine;
    QString theirs;
    appendAttributes(mine);
    fresh->appendAttributes(theirs);
    // The comparison is on plain text, so it includes lineHeight. Example: an untouched record and
    // the fresh one both write bold="0" and compare equal; after setBold(true) one writes bold="1"
    // and the result is false.
    return mine == theirs;
}

QString XmlWebFont::elementName() const
{
    return QStringLiteral("cssFont");
}

// --- Element protocol --------------------------------------------------------------------------

void XmlWebFont::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        // The lambda is called only for the four colour keys, so other values are never parsed as
        // colours. A value such as "#zz" parses to nothing and becomes black.
        const auto colour = [&] { return lq::stringToColor(value).value_or(lq::Colour::black()); };
        // Keys match case-sensitively. Any key not listed here, including lineHeight, goes to
        // XmlCSS unchanged. An alignment number is cast without a range check, so it is kept
        // exactly as read.
        if (key == u"font"_sv)
            setFont(lq::intValue(value));
        else if (key == u"fontSize"_sv)
            setFontSize(lq::intValue(value));
        else if (key == u"fontColor"_sv)
            setFontColor(colour());
        else if (key == u"underline"_sv)
            setUnderline(lq::intValue(value) != 0);
        else if (key == u"bold"_sv)
            setBold(lq::intValue(value) != 0);
        else if (key == u"italic"_sv)
            setItalic(lq::intValue(value) != 0);
        else if (key == u"alignment"_sv)
            setAlignment(static_cast<Alignment>(lq::intValue(value)));
        else if (key == u"linespacing"_sv)
            setLineSpacing(lq::intValue(value));
        else if (key == u"underlineLinks"_sv)
            setUnderlineLinks(lq::intValue(value) != 0);
        else if (key == u"linkNormal"_sv)
            setLinkNormal(colour());
        else if (key == u"linkHover"_sv)
            setLinkHover(colour());
        else if (key == u"linkClicked"_sv)
            setLinkClicked(colour());
        else
            XmlCSS::setAttributeTo(key, value);
    });
}

void XmlWebFont::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        // The base attributes are written first, so they lead the tag ahead of the font values.
        XmlCSS::appendAttributes(xml);
        // Booleans are written as 1 or 0, which setAttributeTo reads back through intValue(...) !=
        // 0, so they survive a round trip.
        xml += QString::asprintf(" font=\"%d\" fontSize=\"%d\"", _font, _fontSize);
        xml += QStringLiteral(" fontColor=\"%1\"").arg(lq::colorToCSSString(_fontColor));
        xml += QString::asprintf(" underline=\"%d\" bold=\"%d\" italic=\"%d\" alignment=\"%d\"", _underline ? 1 : 0,
                                 _bold ? 1 : 0, _italic ? 1 : 0, static_cast<int>(_alignment));
        xml += QString::asprintf(" linespacing=\"%d\"", _linespacing);
        // This is computed fresh on each write from a newly created font, and it is 0 when no font
        // can be made.
        xml += QString::asprintf(" lineHeight=\"%d\"", lineHeight());
        xml += QString::asprintf(" underlineLinks=\"%d\"", _underlineLinks ? 1 : 0);
        xml += QStringLiteral(" linkNormal=\"%1\"").arg(lq::colorToCSSString(_linkNormal));
        xml += QStringLiteral(" linkHover=\"%1\"").arg(lq::colorToCSSString(_linkHover));
        xml += QStringLiteral(" linkClicked=\"%1\"").arg(lq::colorToCSSString(_linkClicked));
    });
}

// --- Stored values -----------------------------------------------------------------------------

void XmlWebFont::setFont(int face)
{
    // Each setter passes its field, the new value and its own selector name to setStored; the face
    // and the other numbers are stored unchecked.
    setStored(_font, face, "setFont:");
}

void XmlWebFont::setFontSize(int size)
{
    setStored(_fontSize, size, "setFontSize:");
}

void XmlWebFont::setFontColor(const lq::Colour& colour)
{
    setStored(_fontColor, colour, "setFontColor:");
}

void XmlWebFont::setUnderline(bool underline)
{
    setStored(_underline, underline, "setUnderline:");
}

void XmlWebFont::setItalic(bool italic)
{
    setStored(_italic, italic, "setItalic:");
}

void XmlWebFont::setBold(bool bold)
{
    setStored(_bold, bold, "setBold:");
}

lq::TextAlignment XmlWebFont::textAlignment() const
{
    // Every value except Center and Right, including an out-of-range number read from a file such
    // as 7, gives Left here, while appendAttributes still writes the 7.
    switch (_alignment) {
    case Alignment::Center:
        return lq::TextAlignment::Center;
    case Alignment::Right:
        return lq::TextAlignment::Right;
    default:
        return lq::TextAlignment::Left;
    }
}

void XmlWebFont::setAlignment(Alignment alignment)
{
    setStored(_alignment, alignment, "setAlignment:");
}

void XmlWebFont::setLineSpacing(int spacing)
{
    setStored(_linespacing, spacing, "setLineSpacing:");
}

void XmlWebFont::setUnderlineLinks(bool underline)
{
    setStored(_underlineLinks, underline, "setUnderlineLinks:");
}

void XmlWebFont::setLinkNormal(const lq::Colour& colour)
{
    setStored(_linkNormal, colour, "setLinkNormal:");
}

void XmlWebFont::setLinkHover(const lq::Colour& colour)
{
    setStored(_linkHover, colour, "setLinkHover:");
}

void XmlWebFont::setLinkClicked(const lq::Colour& colour)
{
    setStored(_linkClicked, colour, "setLinkClicked:");
}

// --- Fonts -------------------------------------------------------------------------------------

QString XmlWebFont::fontface() const
{
    return lq::modelFrame(this, "fontface", [&] {
        // The face names are read once per process, on the first call, and every record shares
        // them.
        static const QStringList faces = lq::Font::faceNames();
        // faceIndex keeps the index within 0 to 11.
        return faces.at(static_cast<qsizetype>(faceIndex(_font)));
    });
}

std::optional<lq::Font> XmlWebFont::createFont() const
{
    return lq::modelFrame(this, "createFont", [&]() -> std::optional<lq::Font> {
        // Example: face 5 at size 20 with its family missing yields Helvetica at 20, which still
        // receives the record's bold and italic below.
        std::optional<lq::Font> font = installedFont(fontface(), _fontSize);
        if (!font)
            font = installedFont(QStringLiteral("Helvetica"), _fontSize);
        if (!font) {
            lq::log(QStringLiteral("No Helvetica Font installed"));
            return std::nullopt;
        }
        // The traits are applied after the fallback, so a Helvetica replacement keeps them too.
        if (_bold)
            font = font->withBold(true);
        if (_italic)
            font = font->withItalic(true);
        return font;
    });
}

int XmlWebFont::lineHeight() const
{
    const std::optional<lq::Font> font = createFont();
    // The line height is cut, not rounded: a default line height of 16.8 gives 16.
    return font ? static_cast<int>(font->defaultLineHeight()) : 0;
}

// --- CSS ---------------------------------------------------------------------------------------

void XmlWebFont::appendCSSFontParameters(QString& css)
{
    lq::modelFrame(this, "appendCSSFontParameters:", [&] { appendCSSFontParametersWithColor(css, _fontColor); });
}

QString XmlWebFont::cssFontFamily() const
{
    // The table entry already ends with ";" and has no trailing space.
    return QLatin1String(familyLists[faceIndex(_font)]);
}

void XmlWebFont::appendCSSFontParametersWithColor(QString& css, const lq::Colour& colour)
{
    lq::modelFrame(this, "appendCSSFontParameters:withColor:", [&] {
        css += QStringLiteral("font-family: ");
        css += cssFontFamily();
        // This space separates the family list, which ends with ";", from the next declaration.
        css += QLatin1Char(' ');
        css += QString::asprintf("font-size: %dpx; ", _fontSize);
        // The canvas font's line height is written as pixels. With fontSize 14 and a line height
        // of 16.4, the result is "font-size: 14px; line-height: 16px; ".
        css += QString::asprintf("line-height: %dpx; ", lineHeight());
        css += QStringLiteral("font-style: %1; ").arg(_italic ? QStringLiteral("italic") : QStringLiteral("normal"));
        css += QStringLiteral("font-weight: %1; ").arg(_bold ? QStringLiteral("bold") : QStringLiteral("normal"));
        css += QStringLiteral("text-decoration: %1; ")
                   .arg(_underline ? QStringLiteral("underline") : QStringLiteral("none"));
        // The colour is the one passed in, not _fontColor; appendCSSFontParameters is the call
        // that passes the record's own colour.
        css += QStringLiteral("color: %1; ").arg(lq::colorToCSSString(colour));
    });
}

void XmlWebFont::appendCSSBoxFont(QString& css)
{
    lq::modelFrame(this, "appendCSSBoxFont:", [&] {
        css += QStringLiteral("text-align: ");
        // This uses the same three-way choice as textAlignment, so any other number writes "left".
        if (_alignment == Alignment::Center)
            css += QStringLiteral("center; ");
        else if (_alignment == Alignment::Right)
            css += QStringLiteral("right; ");
        else
            css += QStringLiteral("left; ");
    });
}

void XmlWebFont::appendCSSLinkParametersTag(QString& css, const QString& tag)
{
    lq::modelFrame(this, "appendCSSLinkParameters:tag:", [&] {
        // Example with tag "h1": "h1 a {text-decoration: underline; color: …;}\n" followed by "h1
        // a:hover {…}" and "h1 a:active {…}". Only the first rule sets the decoration; the hover
        // and active rules also match the same links and change only the colour.
        css += QStringLiteral("%1 a {").arg(tag);
        css += QStringLiteral("text-decoration: %1; color: %2;")
                   .arg(_underlineLinks ? QStringLiteral("underline") : QStringLiteral("none"),
                        lq::colorToCSSString(_linkNormal));
        css += QStringLiteral("}\n");
        css += QStringLiteral("%1 a:hover {").arg(tag);
        css += QStringLiteral("color: %1;").arg(lq::colorToCSSString(_linkHover));
        css += QStringLiteral("}\n");
        css += QStringLiteral("%1 a:active {").arg(tag);
        css += QStringLiteral("color: %1;").arg(lq::colorToCSSString(_linkClicked));
        css += QStringLiteral("}\n");
    });
}
