/*
 * Scans stored rich text and hands what it finds to a StoredTextSink. StoredTextTokenizer::read
 * looks for each top-level tag: a paragraph tag goes to the sink's beginParagraph and then to
 * readInline, and any other element goes to skipElement. readInline keeps a stack of Levels for
 * nested b, i, u and a, each holding the bits and link built up so far, and passes every text run
 * to appendRun. The free functions around it map inline bits to closing tags and paragraph tags to
 * kinds, read paragraph and link attributes, and settle a paragraph's natural direction.
 */
#include "elements/StoredTextTokenizer.h"

#include "platform/CharacterSet.h"
#include "platform/Scanner.h"
#include "platform/Strings.h"

#include <vector>

using namespace lq::literals;

namespace {

// Letters, digits and "-", "_", ":", ".".
const lq::CharacterSet& nameCharacters()
{
    // A function-local static, so the set is built once on the first call and shared by every
    // later call.
    static const lq::CharacterSet set =
        lq::CharacterSet::alphanumericCharacters().united(lq::CharacterSet::characters(u"-_:."));
    return set;
}

bool isParagraphTag(const QString& name)
{
    return name == u"p" || name == u"h1" || name == u"h2" || name == u"h3" || name == u"h4" || name == u"h5"
        || name == u"h6";
}

lq::Scanner scannerFor(const QString& text)
{
    lq::Scanner scanner(text);
    scanner.setCaseSensitive(true);
    return scanner;
}

// Reads a closing tag's name and its ">" (the "</" already read).
void finishClosingTag(lq::Scanner& scanner)
{
    scanner.scanCharactersFromSet(nameCharacters());
    scanner.scanUpToString(u">");
    scanner.scanString(u">");
}

// Consumes an element whose opening tag has just been read: every opening
// tag inside opens one more level and every closing tag, whatever its name,
// closes one. Ends at the end of the text.
void skipElement(lq::Scanner& scanner)
{
    // Any closing tag ends one level, whatever its name. For "<x><y></y></x>", with "<x>" already
    // read, depth goes 1, 2, 1, 0, and the loop stops right after "</x>".
    long long depth = 1;
    while (depth > 0) {
        scanner.scanUpToString(u"<");
        if (!scanner.scanString(u"<"))
            return;
        if (scanner.scanString(u"/")) {
            finishClosingTag(scanner);
            --depth;
        } else if (scanner.scanCharactersFromSet(nameCharacters())) {
            scanner.scanUpToString(u">");
            // An opening tag with no ">" leaves the rest of the text unread, so the skip ends
            // there.
            if (!scanner.scanString(u">"))
                return;
            ++depth;
        }
        // Anything else after "<" is passed over.
    }
}

struct Level {
    int bits = 0;
    StoredLink link;
    // The level is the content of an "a" element.
    bool isLink = false;
};

// The content of one paragraph: each level ends at the first closing tag it
// meets, or with the text.
void readInline(lq::Scanner& scanner, StoredTextSink& sink, int initialBits)
{
    const QString& text = scanner.string();
    // The bottom level is the paragraph's own content. Popping it ends readInline, and control
    // goes back to read.
    std::vector<Level> levels { Level { initialBits, {}, false } };

    const auto endLevel = [&] {
        // Read before pop_back, since back() no longer names this level afterwards.
        const bool wasLink = levels.back().isLink;
        levels.pop_back();
        if (wasLink)
            sink.linkEnd();
    };

    while (!levels.empty()) {
        // Taken as a copy, because the push_back calls below may reallocate and would leave a
        // reference dangling.
        const Level level = levels.back();
        // The scanner skips blanks before what it reads: a blank right here
        // (after a closing tag, say) would otherwise be lost.
        const qsizetype at = scanner.scanLocation();
        if (at < text.size() && text.at(at) == QLatin1Char(' '))
            sink.appendRun(QStringLiteral(" "), level.bits, level.link);
        QString run;
        if (scanner.scanUpToString(u"<", &run))
            sink.appendRun(run, level.bits, level.link);
        if (!scanner.scanString(u"<")) {
            // No "<" is left: every open level ends with the text.
            while (!levels.empty())
                endLevel();
            return;
        }
        // Only the innermost level ends. For "<p>a<b>c</b>d</p>" the runs are "a" with bits 0, "c"
        // with bits 2 and "d" with bits 0. Then "</p>" pops the last level and the loop ends.
        if (scanner.scanString(u"/")) {
            finishClosingTag(scanner);
            endLevel();
            continue;
        }
        QString name;
        if (!scanner.scanCharactersFromSet(nameCharacters(), &name))
            continue; // the "<" is dropped; what follows is read as text
        QString attributes;
        scanner.scanUpToString(u">", &attributes);
        // With no ">" left, the current level ends. Every later pass then finds no "<" and ends
        // the levels that remain.
        if (!scanner.scanString(u">")) {
            endLevel();
            continue;
        }
        if (name == u"b") {
            levels.push_back({ level.bits | InlineBits::bold, level.link, false });
        } else if (name == u"i") {
            levels.push_back({ level.bits | InlineBits::italic, level.link, false });
        } else if (name == u"u") {
            levels.push_back({ level.bits | InlineBits::underline, level.link, false });
        } else if (name == u"a") {
            // The sink reads the link before linkStart is called. The new level carries the link
            // bit and the link into its runs, and popping it calls linkEnd.
            const StoredLink link = sink.readLink(attributes);
            sink.linkStart();
            levels.push_back({ level.bits | InlineBits::link, link, true });
        } else {
            // An unknown element is dropped together with its content, and the current level goes
            // on unchanged.
            skipElement(scanner);
        }
    }
}

} // namespace

QLatin1String closingTagForInlineBit(int bit)
{
    // Each case matches one bit only. A combination such as 3 (italic and bold) gives "".
    switch (bit) {
    case InlineBits::italic:
        return QLatin1String("</i>");
    case InlineBits::bold:
        return QLatin1String("</b>");
    case InlineBits::underline:
        return QLatin1String("</u>");
    case InlineBits::link:
        return QLatin1String("</a>");
    default:
        return QLatin1String("");
    }
}

int paragraphKindForTag(QStringView tag)
{
    // "h3" reads as kind 1, the same as "h1", and paragraphTagForKind writes kind 1 as "h1". Kind
    // 3 is "h4".
    if (tag == u"h1"_sv || tag == u"h3"_sv)
        return 1;
    if (tag == u"h2"_sv)
        return 2;
    if (tag == u"h4"_sv)
        return 3;
    if (tag == u"h5"_sv)
        return 4;
    if (tag == u"h6"_sv)
        return 5;
    return 0;
}

QLatin1String paragraphTagForKind(int kind)
{
    static const char* const tags[] = { "p", "h1", "h2", "h4", "h5", "h6" };
    // A kind outside 0 to 5 falls back to index 0, which is "p".
    return QLatin1String(tags[kind >= 0 && kind <= 5 ? kind : 0]);
}

void readParagraphAttributes(const QString& attributes, lq::TextAlignment alignment, lq::ParagraphStyle& style)
{
    // The alignment and direction are set first, so no earlier value in style survives. The right
    // test comes after the center test, so an attribute text holding both ends up right-aligned.
    style.alignment = alignment;
    style.baseWritingDirection = lq::WritingDirection::LeftToRight;
    if (attributes.contains(u"dir=\"rtl\""))
        style.baseWritingDirection = lq::WritingDirection::RightToLeft;
    if (attributes.contains(u"class=\"center\""))
        style.alignment = lq::TextAlignment::Center;
    if (attributes.contains(u"class=\"right\""))
        style.alignment = lq::TextAlignment::Right;
}

void resolveNaturalDirection(const QString& attributes, lq::StyledText& text, lq::Range paragraph)
{
    if (paragraph.length == 0 || attributes.contains(u"dir=\"rtl\""))
        return;
    const QStringView string = QStringView(text.string()).mid(qsizetype(paragraph.location), qsizetype(paragraph.length));
    if (!string.isRightToLeft())
        return;
    // Starts from the paragraph style at the paragraph's first character, or from a default style
    // when that character has none.
    lq::ParagraphStyle style = text.attributesAt(paragraph.location).paragraphStyle.value_or(lq::ParagraphStyle());
    style.baseWritingDirection = lq::WritingDirection::RightToLeft;
    // Only left and natural alignments are mirrored. Center, right and any other alignment stay as
    // they are.
    if (style.alignment == lq::TextAlignment::Left || style.alignment == lq::TextAlignment::Natural)
        style.alignment = lq::TextAlignment::Right;
    lq::TextAttributes resolved;
    resolved.paragraphStyle = style;
    text.addAttributes(resolved, paragraph);
}

StoredLink readStoredLink(const QString& attributes)
{
    StoredLink link;
    if (attributes.isEmpty())
        return link;
    lq::Scanner scanner = scannerFor(attributes);
    // The run between a name and its value: `="` in `href="x"`, or `=""` for an empty value.
    static const lq::CharacterSet assignment = lq::CharacterSet::characters(u"=\"");
    while (true) {
        if (scanner.scanString(u"/"))
            break;
        QString name;
        if (!scanner.scanCharactersFromSet(nameCharacters(), &name))
            break;
        QString run;
        if (!scanner.scanCharactersFromSet(assignment, &run))
            break;
        if (run == u"=\"\"")
            continue; // an empty attribute
        QString value = QStringLiteral("");
        scanner.scanUpToString(u"\"", &value);
        scanner.scanString(u"\"");
        // A later "href" or "pseq" replaces the target set by an earlier one.
        if (name == u"href")
            link.target = value;
        else if (name == u"pseq")
            link.target = lq::intValue(value);
        else if (name == u"target" && value == u"_blank")
            link.newWindow = 1;
    }
    return link;
}

void StoredTextTokenizer::read(const QString& text, StoredTextSink& sink, Options options)
{
    lq::Scanner scanner = scannerFor(text);
    // False only while the first paragraph is being opened. The sink gets it as afterAnother.
    bool paragraphRead = false;
    while (true) {
        scanner.scanUpToString(u"<");
        if (!scanner.scanString(u"<"))
            return;
        QString name;
        if (scanner.scanCharactersFromSet(nameCharacters(), &name)) {
            QString attributes;
            scanner.scanUpToString(u">", &attributes);
            // A tag with no closing ">" ends the whole read.
            if (!scanner.scanString(u">"))
                return;
            if (isParagraphTag(name)) {
                sink.beginParagraph(name, attributes, paragraphRead);
                readInline(scanner, sink, options.initialBits);
                paragraphRead = true;
            } else {
                // Text between paragraphs is lost here, because the scanUpToString at the top of
                // the loop reads past it without keeping it.
                skipElement(scanner);
            }
        }
        // Reading stops after the first "<", whether or not it opened a paragraph.
        if (options.firstLineOnly)
            return;
    }
}
