// Writes the seed corpus of every fuzz target from the program's own writers:
// element trees of every kind, the texts of the escapes and value strings,
// codec inputs and archives made by the zip layer; and for the transfer
// tool's readers, the words FTP and SFTP servers send and the lines
// between the program and the tool.
//
//     lumenquill_fuzz_seeds <folder>     (makes <folder>/<target>/...)
#include "FuzzSupport.h"

#include "ftptool/SftpPacket.h"

#include "model/core/ElementFactory.h"
#include "model/core/XmlBase.h"
#include "model/core/XmlTextFormat.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "platform/Codecs.h"
#include "platform/Colour.h"
#include "platform/Escaping.h"
#include "platform/Geometry.h"
#include "platform/ValueStrings.h"
#include "platform/Zip.h"
#include "platform/text/RtfCodec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Element names of every kind of element the reader makes.
const char* const elementNames[] = {
    "xmlbase", "IWcanvas", "IWimage", "IWletter", "IWletterbox", "IWdrawobject", "IWdrawcloud", "IWdrawballoon",
    "IWdrawlabel", "IWdrawarrow", "IWdrawcircle", "IWdrawsquare", "IWdrawobjects", "IWwatermark", "IWshape", "IWdraw",
    "file", "files", "QZsite", "QZgroup", "QZhomepage", "QZtrash", "QZalbum", "QZwebpage2", "QZphoto", "QZwidgetphoto",
    "headHTML", "bodyHTML", "QZprocessor", "QZcreate", "QZcopy", "QZpassword", "QZlocation", "QZcreateWebImage",
    "QZcreateWebBitmap", "QZcreateBitmapSlice", "QZcreateWinIEBitmap", "QZcreateSlide", "QZD", "QZF", "cssStyleSheet",
    "QZimage", "cssFont", "cssWebBox", "cssWebFooter", "cssWebContent", "cssWebMenu", "cssPhotoAlbum", "cssPictureFrame",
    "cssSlideShow", "cssSidebar", "cssVornBox", "QZtheme", "theme", "QZrss", "QZrssitem",
};

// Texts with what the formats must carry: markup, entities, the block
// markers, runs of blanks, tabs before hyphens, line feeds.
const char* const texts[] = {
    "<p>Sunset <b>over</b> the <a href=\"x.html\" target=\"_blank\">bay</a></p><p>Second</p>",
    "Tom & Jerry  \"quoted\" <tag> caf\u00e9 \u2022 bullet\t-dash",
    "<p>see ]]><!-- x --></QZcaption></QZphoto><QZphoto name=\"injected\"/><QZphoto>x</p>",
    "a <!-- lumenquill-verbatim-7Q2 --> b",
    "line one\nline two",
    " Intro",
    "http://example.com/a b/c.html?x=1&y=%22two%22#top",
    "1.000000 0.500000 0.250000 1.000000",
    "#FFAA00",
    "YES",
    "0x1F",
};

// Makes the parent folders first, since neither a target's folder nor the nested source files of
// the zip seeds exist yet; a failed write is only reported, and the run goes on with the other
// seeds.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Each seed is named after its content, so that writing the corpus again
// adds no copies.
void seed(const QString& folder, const QByteArray& bytes)
{
    write(folder + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()), bytes);
}

void xmlSeeds(const QString& folder)
{
    QList<XmlBasePtr> kinds;
    for (const char* name : elementNames) {
        // Names the factory does not make come back null and are skipped.
        const XmlBasePtr element = lq::factoryCreateChildFromTag(QString::fromLatin1(name));
        if (!element)
            continue;
        // The name holds quotes and an ampersand, so each seed carries an attribute value that
        // needs escaping.
        element->setName(QStringLiteral("a \"name\" & more"));
        seed(folder, element->createXml().toUtf8());
        kinds.append(element);
    }
    // Every element that can hold others, with one of each kind it takes.
    for (const char* name : elementNames) {
        // A fresh parent is made for each pass and a fresh child for each name, so every seed is
        // built from new elements.
        const XmlBasePtr parent = lq::factoryCreateChildFromTag(QString::fromLatin1(name));
        if (!parent || !parent->canHaveChildren())
            continue;
        bool any = false;
        for (const char* childName : elementNames) {
            const XmlBasePtr child = lq::factoryCreateChildFromTag(QString::fromLatin1(childName));
            // Only children the parent accepts are added; a parent that takes none writes no seed.
            if (child && parent->canYouBeMyParent(child.get())) {
                parent->addChild(child);
                any = true;
            }
        }
        if (any)
            seed(folder, parent->createXml().toUtf8());
    }

    // A site whose photos hold captions with markup and the block markers.
    const auto site = XmlSite::create();
    site->newDocument();
    // The album holds one photo per text with that text as its caption, so markup, entities and
    // the CDATA and comment markers reach the writer inside captions.
    const auto album = XmlAlbum::create();
    for (const char* text : texts) {
        const auto photo = XmlPhoto::create();
        photo->caption()->setContent(QString::fromUtf8(text));
        album->addChild(photo);
    }
    seed(folder, album->createXml().toUtf8());
    // The site is seeded as newDocument leaves it; the album is not added to it.
    seed(folder, site->createXml().toUtf8());

    // The legacy forms the reader takes.
    QString legacy = QStringLiteral("<xmlbase name=\"legacy\"><![CDATA[<b>bare</b>]]>");
    // The verbatim content holds both a CDATA end and a CDATA start, so the seed shows how the
    // block carries them.
    XmlTextFormat::appendVerbatimBlock(legacy, u"<p class=\"x\">verbatim ]]> <![CDATA[</p>");
    // After the block come base64 text between two comments and an unknown element whose attribute
    // value lacks its opening quote, with an element inside it.
    legacy += QStringLiteral("<!-- data -->SGVsbG8=<!-- data --><unknown a=0\"><xmlbase/></unknown></xmlbase>");
    seed(folder, legacy.toUtf8());
}

void textSeeds(const QString& folder)
{
    // Each text is seeded as it is, through escape and through urlEscape, so the target meets both
    // the writers' input and their output.
    for (const char* text : texts) {
        const QString plain = QString::fromUtf8(text);
        seed(folder, plain.toUtf8());
        seed(folder, lq::escape(plain).toUtf8());
        seed(folder, lq::urlEscape(plain).toUtf8());
    }
    seed(folder, lq::colorToString(lq::Colour(0.25f, 0.5f, 1.0f, 0.75f)).toUtf8());
    // Rect, point and size pass through their readers first, so each seed is the text the writer
    // puts out for a parsed value.
    seed(folder, lq::rectToString(lq::stringToRect(QStringLiteral("{{1, 2}, {30, 40}}"))).toUtf8());
    seed(folder, lq::pointToString(lq::stringToPoint(QStringLiteral("{5, 6}"))).toUtf8());
    seed(folder, lq::sizeToString(lq::stringToSize(QStringLiteral("{7, 8}"))).toUtf8());
}

void codecSeeds(const QString& folder)
{
    seed(folder, QByteArray());
    // Each literal is split after its hex escape, since "\x03abc" would read as one escape, a, b
    // and c being hex digits. The sizes keep bytes past a NUL: 1 + 8 + 14 = 23, 1 + 24 = 25, and 1
    // + 3 + 11 = 15 keeps "inside" after "zero\0".
    seed(folder, QByteArray("\x08" "key12345" "user:pass word", 23));
    seed(folder, QByteArray("\x00" "plain text without a key", 25));
    seed(folder, QByteArray("\x03" "abc" "zero\0inside", 15));
    seed(folder, lq::usernamePassword(QStringLiteral("user"), QStringLiteral("p:ss")).toUtf8());
}

void zipSeeds(const QString& folder)
{
    // The source tree and the archive live in a temporary folder removed on return; only the
    // archive's bytes are kept as seeds.
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source"));
    write(source + QStringLiteral("/theme.xmlbase"), QByteArrayLiteral("<theme>\n</theme>\n"));
    write(source + QStringLiteral("/bitmaps2/b1.png"), QByteArrayLiteral("pixels"));
    write(source + QStringLiteral("/caf\u00e9.txt"), QByteArrayLiteral("name outside ASCII"));
    const QString archive = work.filePath(QStringLiteral("theme.qvzip"));
    lq::zipAdd(archive, source, QStringLiteral("theme.xmlbase"), false);
    lq::zipAdd(archive, source, QStringLiteral("bitmaps2"), true);
    QFile plain(archive);
    // The archive holding only ASCII names is the first seed; the file is closed before zipAdd
    // changes the archive again.
    if (plain.open(QIODevice::ReadOnly))
        seed(folder, plain.readAll());
    plain.close();
    // The second seed is the same archive with a name outside ASCII, an archive comment and an
    // icon added.
    lq::zipAdd(archive, source, QStringLiteral("caf\u00e9.txt"), false);
    lq::setZipComment(archive, QStringLiteral("Website exported"));
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(Qt::gray);
    lq::setZipIcon(archive, icon);
    QFile full(archive);
    if (full.open(QIODevice::ReadOnly))
        seed(folder, full.readAll());
}

// Property lists as the photo library writes them: preferences and album data.
void propertyListSeeds(const QString& folder)
{
    // The XML declaration, the DOCTYPE and the plist opening are shared by both seeds.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n";
    seed(folder, head + "<dict><key>RootDirectory</key><string>~/Pictures/iPhoto Library</string></dict>\n</plist>\n");
    // Albums nest through Parent, one a folder with an empty key list, and the image entry holds
    // each value kind: string, integer, real, date, data and both booleans.
    seed(folder, head
            + "<dict>\n<key>List of Albums</key><array>\n"
              "<dict><key>AlbumId</key><integer>10</integer><key>AlbumName</key><string>Trips &amp; more</string>"
              "<key>Album Type</key><string>Folder</string><key>KeyList</key><array/></dict>\n"
              "<dict><key>AlbumId</key><integer>11</integer><key>Parent</key><integer>10</integer><key>AlbumName</key><string>Beach</string>"
              "<key>KeyList</key><array><string>1</string></array><key>Master</key><true/></dict>\n"
              "</array>\n<key>Master Image List</key><dict><key>1</key><dict><key>ImagePath</key><string>/p/a.jpg</string>"
              "<key>Caption</key><string>Sandy</string><key>MediaType</key><string>Image</string>"
              "<key>DateAsTimerInterval</key><real>2.5e8</real><key>Added</key><date>2008-03-01T12:30:00Z</date>"
              "<key>Thumb</key><data>aGVsbG8=</data><key>Hidden</key><false/></dict></dict>\n</dict>\n</plist>\n");
}

// Styled texts as the writer puts them out (every style, control
// characters, characters outside ASCII, paragraph ends of each kind), and the
// RTF of older documents.
void rtfSeeds(const QString& folder)
{
    // Three sets of attributes meet in one text: bold red centred 24-point, italic underlined
    // 10.5-point, and the defaults.
    lq::TextAttributes heading;
    heading.font = lq::Font(QStringLiteral("Times-Roman"), 24).withBold(true);
    heading.foregroundColour = lq::Colour(1, 0, 0);
    lq::ParagraphStyle centred;
    centred.alignment = lq::TextAlignment::Center;
    heading.paragraphStyle = centred;
    lq::TextAttributes body;
    body.font = lq::Font(QStringLiteral("Courier New"), 10.5).withItalic(true);
    body.underlineStyle = 1;
    lq::StyledText text;
    // Braces and the backslash are RTF's own signs, the euro and the emoji lie outside ASCII, the
    // emoji beyond 16 bits; runs end in CR LF, in the line and paragraph separators, and in a lone
    // CR.
    text.append(QStringLiteral("Caf\u00e9 {braces} \\ \u20ac\U0001F600\r\n"), heading);
    text.append(QStringLiteral("bell\a nul") + QChar(0) + QStringLiteral(" esc\x1b\tdel\x7f\u2028line\u2029"), body);
    text.append(QStringLiteral("plain\rend"), lq::TextAttributes());
    seed(folder, lq::RtfCodec::toRtf(text));
    // A text of control characters only, with default attributes.
    seed(folder, lq::RtfCodec::toRtf(lq::StyledText(QStringLiteral("\x01\x02\x1f"))));
    seed(folder, "{\\rtf1\\mac\\ansicpg1252\\cocoartf824\n"
                 "{\\fonttbl\\f0\\fswiss\\fcharset77 Helvetica-Bold;\\f1\\fnil\\fcharset77 Georgia;}\n"
                 "{\\colortbl;\\red255\\green255\\blue255;\\red0\\green128\\blue255;}\n"
                 "{\\*\\expandedcolortbl;;}\n{\\info{\\title x}}\n"
                 "\\pard\\tx560\\ql\\qnatural\\qc\n"
                 "\\f0\\b\\fs48 \\cf2 Caf\\'e9 \\uc2\\u8364?? \\ul under\\ulnone  \\i it\\i0 \\line \\b0 x\\par\n"
                 "\\pard\\qr\\f1\\fs20\\cf0 {\\*\\unknown skipped}line\\tab two\\~\\_\\emdash\\plain}");
}

} // namespace

// The FTP server's words as servers send them: replies of one line and of
// several, FEAT's features, MLST's facts, digests and listings; the first
// byte of each seed is the size of the pieces the target reads them in.
void ftpReplySeeds(const QString& folder)
{
    // Replies of one line and several, FEAT, MLST, digests, a 552 of two lines, and last a bare
    // listing of names; each is seeded with 0x01 and 0x07 first, piece sizes 2 and 8 in the FTP
    // target.
    const char* const replies[] = {
        "220 Welcome\r\n331 Password required\r\n230 Logged in\r\n257 \"/\" is the current folder\r\n",
        "211-Features supported:\r\n MDTM\r\n MFMT\r\n MLST type*;size*;modify*;\r\n SIZE\r\n XSHA256\r\n HASH SHA-1*;SHA-256\r\n211 End FEAT.\r\n",
        "350 Ready for destination name.\r\n250 Renaming ok.\r\n250-Listing /www/a.html\r\n type=file;size=300;modify=20260102030405; /www/a.html\r\n250 End.\r\n",
        "213 20260102030405\r\n213 300\r\n550 No such file or directory.\r\n",
        "552-Disk full - please upload later\r\n552 0.003 seconds (measured here), 1.21 Mbytes per second\r\n",
        "250 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\r\n213 SHA-1 0-99 da39a3ee5e6b4b0d3255bfef95601890afd80709 a.html\r\n",
        "a.html\r\nphotos/\r\nsite/index.html\r\n",
    };
    for (const char* reply : replies)
        for (const char piece : { '\x01', '\x07' })
            seed(folder, QByteArray(1, piece) + QByteArray(reply));
}

// A WebDAV server's replies as apache's mod_dav sends them, and the
// program's request lines (the first byte the pieces' size, the second the
// reply's code, halved).
void webdavReplySeeds(const QString& folder)
{
    // Two 207 replies (a folder, and a file with its length), a 401 with two challenges, a
    // publication line, then the program's request lines; every seed carries the same second byte.
    const char* const replies[] = {
        ("HTTP/1.1 207 Multi-Status\r\nContent-Type: text/xml\r\n\r\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">"
         "<D:response><D:href>/site/photos/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop>"
         "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>\n"),
        ("HTTP/1.1 207 Multi-Status\r\n\r\n<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/site/a.html</D:href><D:propstat><D:prop>"
         "<D:resourcetype/><D:getcontentlength>300</D:getcontentlength></D:prop></D:propstat></D:response></D:multistatus>"),
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"site\", nonce=\"abc\"\r\nWWW-Authenticate: Basic realm=\"site\"\r\n\r\n",
        "lq-publication 0123456789abcdef0123456789abcdef\n",
        "PUT 30 http://127.0.0.1:8080/site/a%20b.html /home/me/site/a%20b.html\nGET 0 http://127.0.0.1:8080/site/.lq-publication\n",
        "DELETE 0 http://127.0.0.1:8080/site/gone.txt\nMKCOL 0 http://127.0.0.1:8080/site/photos/\nconnections 2\n",
    };
    for (const char* reply : replies)
        for (const char piece : { '\x01', '\x07' })
            seed(folder, QByteArray(1, piece) + QByteArray(1, '\x32') + QByteArray(reply));
}

// The SFTP server's packets as OpenSSH's server sends them.
void sftpPacketSeeds(const QString& folder)
{
    using ftptool::SftpPacket;
    namespace code = ftptool::sftpcode;
    // Puts ahead of the type byte and fields a length counting both, so the length is the fields'
    // size plus one.
    const auto framed = [](uint8_t type, const std::string& fields) {
        return SftpPacket().number(static_cast<uint32_t>(fields.size() + 1)).bytes() + std::string(1, static_cast<char>(type)) + fields;
    };
    // The flags name size, owners, permissions and times, and the values follow in that order: the
    // size in 64 bits, owner and group, the mode in octal, then two times.
    const std::string attributes = SftpPacket()
                                       .number(code::AttrSize | code::AttrOwners | code::AttrPermissions | code::AttrTimes)
                                       .number64(300)
                                       .number(1000)
                                       .number(1000)
                                       .number(0100644)
                                       .number(1767323045)
                                       .number(1767323045)
                                       .bytes();
    // Version carries 3 and two extension name and value pairs; each later packet opens with its
    // own number, 7 to 12.
    const std::string packets[] = {
        framed(code::Version, SftpPacket().number(3).text("posix-rename@openssh.com").text("1").text("statvfs@openssh.com").text("2").bytes()),
        framed(code::Status, SftpPacket().number(7).number(0).text("Success").text("").bytes())
            + framed(code::Handle, SftpPacket().number(8).text(std::string("\0\0\0\1", 4)).bytes()),
        framed(code::Name, SftpPacket().number(9).number(2).text("a.html").text("-rw-r--r-- 1 u g 300 Jan 1 a.html").bytes() + attributes
                + SftpPacket().text("photos").text("drwxr-xr-x 2 u g 4096 Jan 1 photos").number(0).bytes()),
        framed(code::Attrs, SftpPacket().number(10).bytes() + attributes),
        framed(code::Status, SftpPacket().number(11).number(2).text("No such file").text("").bytes()),
        framed(code::Data, SftpPacket().number(12).text("0123456789abcdef0123456789abcdef\n").bytes()),
    };
    // The leading byte, 0x01 or 0x05, gives the piece size as in the FTP seeds.
    for (const std::string& packet : packets)
        for (const char piece : { '\x01', '\x05' })
            seed(folder, QByteArray(1, piece) + QByteArray(packet.data(), static_cast<qsizetype>(packet.size())));
}

// The lines between the program and its transfer tool, both ways.
void toolLineSeeds(const QString& folder)
{
    // Commands end in LF or, once, CR LF; paths are percent-escaped, one hiding a line feed (%0A),
    // one a ".." segment (%2E%2E); the last four lines have no line end.
    const char* const lines[] = {
        "HOST example.org:2222\n",
        "BASEDIR www/my%20site\n",
        "PUT photos/my%20photo.jpg photos/.lq-00112233445566ff.tmp\n",
        "PUT two%0Alines.html .lq-00112233445566ff.tmp\r\n",
        "DISCARD files/.lq-00112233445566ff.tmp\n",
        "DELETE a/%2E%2E/b\n",
        "MARK .lq-publication\n",
        "SETMARK .lq-publication 0123456789abcdef0123456789abcdef\n",
        "ServerRefused 550 550 Permission denied.",
        "NewHostKey 0 ED25519 00112233",
        "Unconfirmed 0 elsewhere lost_page.html",
        "ListingUnbounded 0 The folder site cannot be listed",
    };
    for (const char* line : lines)
        seed(folder, QByteArray(line));
}

// Pictures as cameras and other programs write them: a JPEG with an Exif
// segment in either byte order, a TIFF turned when written, a PNG with an
// eXIf chunk, and the bare formats.
void pictureOrientationSeeds(const QString& folder)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Writes the picture into memory in the given format, the writer asked for the given
    // transformation, none by default.
    const auto encoded = [&](const char* format, QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setTransformation(turn);
        writer.write(picture);
        return bytes;
    };
    // Orientation 6, big-endian, in a directory of one entry.
    const QByteArray tiffBlock("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    QByteArray jpeg = encoded("jpeg");
    seed(folder, jpeg);
    QByteArray exif("\xFF\xE1", 2);
    // The segment's two-byte length, high byte zero, counts itself, the six bytes of "Exif\0\0"
    // and the block: 2 + 6 + 26 = 34.
    exif.append(char(0)).append(char(2 + 6 + tiffBlock.size())).append("Exif\0\0", 6).append(tiffBlock);
    // The segment goes in after the first two bytes, the JPEG start marker, ahead of the encoder's
    // own segments.
    seed(folder, QByteArray(jpeg).insert(2, exif));
    QByteArray little = tiffBlock;
    // The first 20 bytes, the header and the one entry, become their form in the other byte order;
    // the rest of the block stays.
    little.replace(0, 8, QByteArray("II\x2A\0\x08\0\0\0", 8)).replace(8, 12, QByteArray("\x01\0\x12\x01\x03\0\x01\0\0\0\x03\0", 12));
    // The block starts 10 bytes into the segment (2 marker, 2 length, 6 "Exif\0\0") and is swapped
    // for its twin of the same length, so the segment's length still holds.
    seed(folder, QByteArray(jpeg).insert(2, QByteArray(exif).replace(10, tiffBlock.size(), little)));
    seed(folder, encoded("tiff", QImageIOHandler::TransformationRotate90));
    const QByteArray png = encoded("png");
    seed(folder, png);
    // Only the last of the chunk's four length bytes is set, enough for a 26-byte block; "eXIf",
    // the block and four zero bytes follow.
    QByteArray chunk(4, '\0');
    chunk[3] = char(tiffBlock.size());
    chunk.append("eXIf", 4).append(tiffBlock).append(QByteArray(4, '\0'));
    seed(folder, QByteArray(png).insert(33, chunk));
}

int main(int argc, char** argv)
{
    // Exactly one argument is taken; otherwise usage goes to stderr and the exit code is 2, before
    // fuzz::setUp runs.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    fuzz::setUp(&argc, &argv);
    // Each subfolder bears a target's name, giving the <folder>/<target> layout.
    xmlSeeds(folder + QStringLiteral("/xml_reader"));
    textSeeds(folder + QStringLiteral("/text"));
    codecSeeds(folder + QStringLiteral("/codecs"));
    zipSeeds(folder + QStringLiteral("/zip_directory"));
    propertyListSeeds(folder + QStringLiteral("/property_list"));
    rtfSeeds(folder + QStringLiteral("/rtf"));
    ftpReplySeeds(folder + QStringLiteral("/ftp_replies"));
    sftpPacketSeeds(folder + QStringLiteral("/sftp_packets"));
    toolLineSeeds(folder + QStringLiteral("/tool_lines"));
    webdavReplySeeds(folder + QStringLiteral("/webdav_replies"));
    pictureOrientationSeeds(folder + QStringLiteral("/picture_orientation"));
    return 0;
}
