// The WebDAV tool's reader of the answer to a PROPFIND of one path: whether
// the server holds a folder there.
#include "curl/PropfindAnswer.h"

#include <gtest/gtest.h>

using namespace curltool;

TEST(PropfindAnswer, OnlyACollectionInTheResourceTypeIsAFolder)
{
    // Each case gives an answer's text and whether it names a folder.
    const struct {
        const char* what;
        std::string answer;
        bool folder;
    } cases[] = {
        { "apache's folder",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/site/gone.txt/</D:href><D:propstat><D:prop>"
            "<lp1:resourcetype><D:collection/></lp1:resourcetype></D:prop></D:propstat></D:response></D:multistatus>",
            true },
        { "apache's file", "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:propstat><D:prop><lp1:resourcetype/><D:getcontentlength>3</D:getcontentlength>"
                           "</D:prop></D:propstat></D:response></D:multistatus>",
            false },
        { "no prefix, blanks inside", "<multistatus><response><propstat><prop><resourcetype >\n  <collection />\n</resourcetype></prop></propstat></response></multistatus>",
            true },
        { "an empty type written open and closed", "<d:resourcetype></d:resourcetype><d:displayname>collection</d:displayname>", false },
        { "a collection named outside the type", "<d:resourcetype></d:resourcetype><x:note><d:collection/></x:note>", false },
        { "a name that only begins so", "<d:resourcetype><d:collectionish/></d:resourcetype>", false },
        { "a prefix beyond ASCII", "<d:resourcetype><\u00e9:collection xmlns:\u00e9=\"DAV:\"/></d:resourcetype>", true },
        { "a name beyond ASCII that only begins so", "<d:resourcetype><d:collection\u00e9/></d:resourcetype>", false },
        { "a type never closed", "<d:resourcetype><d:collection/>", false },
        { "no answer", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole-text check and the reader fed in pieces of 1 and 13 bytes must agree: a
        // collection element counts only when it stands inside a resourcetype that is closed, its
        // name matched whole after any prefix, ASCII or not.
        EXPECT_EQ(resourceTypeIsCollection(c.answer), c.folder);
        for (const size_t piece : { size_t(1), size_t(13) }) {
            PropfindAnswer answer;
            // Every piece is taken here whatever take returns, since all these answers stay within
            // the reader's bound.
            for (size_t at = 0; at < c.answer.size(); at += piece)
                answer.take(std::string_view(c.answer).substr(at, piece));
            EXPECT_EQ(answer.namesFolder(), c.folder) << piece;
        }
    }
    // An answer too long to be about one path names nothing.
    PropfindAnswer long_;
    // An answer within MostBytes is taken, and on its own would name a folder.
    EXPECT_TRUE(long_.take(cases[0].answer));
    // MostBytes blanks more take the total past the bound, so take returns false and the answer
    // names nothing, though its first part named a folder.
    EXPECT_FALSE(long_.take(std::string(PropfindAnswer::MostBytes, ' ')));
    EXPECT_FALSE(long_.namesFolder());
}

namespace {

// apache's answer about one path: a file, or a folder ("/" ending its href).
std::string describing(const std::string& href, bool folder, const std::string& status = "HTTP/1.1 200 OK")
{
    // The status goes into the propstat's status element, so a case can refuse the properties
    // while the reply itself stays a 207.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\"><D:response xmlns:lp1=\"DAV:\"><D:href>" + href
        + "</D:href><D:propstat><D:prop>" + (folder ? "<lp1:resourcetype><D:collection/></lp1:resourcetype>" : "<lp1:resourcetype/>")
        + "<lp1:getcontentlength>3</lp1:getcontentlength></D:prop><D:status>" + status + "</D:status></D:propstat></D:response></D:multistatus>\n";
}

} // namespace

// A DELETE goes only to a path the server described as a file, in one
// answer about that very path; anything else leaves the path alone.
TEST(PropfindAnswer, OnlyOneDescriptionOfThePathAskedAboutAsAFileLetsTheDeleteGo)
{
    using Kind = PropfindAnswer::Kind;
    // The address asked about; the cases' default address is the same text.
    const std::string address = "http://127.0.0.1:8080/site/gone.txt";
    const std::string file = describing("/site/gone.txt", false);
    // Each case gives the status code, the reply's code and reason, the answer's body, the kind
    // expected, the address asked about and the Location header, empty where the reply names none.
    const struct {
        const char* what;
        long code;
        std::string reply;
        std::string answer;
        Kind kind;
        // Cases that escape the path give their own address, so escapes, case of hexadecimal
        // digits and entities must be read alike on the href's side and the address's.
        std::string address = "http://127.0.0.1:8080/site/gone.txt";
        std::string location = std::string();
    } cases[] = {
        { "apache's file", 207, "207 Multi-Status", file, Kind::File },
        { "apache's folder", 207, "207 Multi-Status", describing("/site/gone.txt/", true), Kind::Folder },
        { "a folder's collection under a prefix beyond ASCII", 207, "207 Multi-Status",
            "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/site/gone.txt/</D:href><D:propstat><D:prop><D:resourcetype>"
            "<\u00e9:collection xmlns:\u00e9=\"DAV:\"/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"
            "</D:multistatus>",
            Kind::Folder },
        { "every element under a prefix beyond ASCII", 207, "207 Multi-Status",
            "<\u03b4:multistatus xmlns:\u03b4=\"DAV:\"><\u03b4:response><\u03b4:href>/site/gone.txt</\u03b4:href><\u03b4:propstat><\u03b4:prop>"
            "<\u03b4:resourcetype/></\u03b4:prop><\u03b4:status>HTTP/1.1 200 OK</\u03b4:status></\u03b4:propstat></\u03b4:response>"
            "</\u03b4:multistatus>",
            Kind::File },
        { "the whole address as the href", 207, "207 Multi-Status", describing("http://127.0.0.1:8080/site/gone.txt", false), Kind::File },
        { "the host spelled in capitals", 207, "207 Multi-Status", describing("HTTP://127.0.0.1:8080/site/gone.txt", false), Kind::File },
        { "escapes read on both sides", 207, "207 Multi-Status", describing("/site/caf%C3%A9%20x.txt", false), Kind::File,
            "http://127.0.0.1:8080/site/caf%c3%a9%20x.txt" },
        { "an entity in the href", 207, "207 Multi-Status", describing("/site/a&amp;b.txt", false), Kind::File, "http://127.0.0.1:8080/site/a%26b.txt" },
        { "nothing there", 404, "404 Not Found", "<html>Not Found</html>", Kind::Missing },
        { "a redirect to the folder", 301, "301 Moved Permanently", "", Kind::Folder, address, "http://127.0.0.1:8080/site/gone.txt/" },
        { "a redirect elsewhere", 302, "302 Found", "", Kind::Undescribed, address, "http://127.0.0.1:8080/login" },
        { "refused", 403, "403 Forbidden", "<html>Forbidden</html>", Kind::Undescribed },
        { "the account refused", 401, "401 Unauthorized", "", Kind::Undescribed },
        { "PROPFIND not allowed", 405, "405 Method Not Allowed", "", Kind::Undescribed },
        { "the server failed", 500, "500 Internal Server Error", "", Kind::Undescribed },
        { "a 200 holding a file's description", 200, "200 OK", file, Kind::Undescribed },
        { "another href", 207, "207 Multi-Status", describing("/site/other.txt", false), Kind::Undescribed },
        { "the folder above", 207, "207 Multi-Status", describing("/site/", true), Kind::Undescribed },
        { "another host", 207, "207 Multi-Status", describing("http://example.org:8080/site/gone.txt", false), Kind::Undescribed },
        { "a \"/\" escaped in the href", 207, "207 Multi-Status", describing("/site%2Fgone.txt", false), Kind::Undescribed },
        { "two responses", 207, "207 Multi-Status",
            "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/site/gone.txt</D:href><D:propstat><D:prop><D:resourcetype/></D:prop>"
            "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response><D:response><D:href>/site/gone.txt/x</D:href></D:response></D:multistatus>",
            Kind::Undescribed },
        { "the type refused", 207, "207 Multi-Status", describing("/site/gone.txt", false, "HTTP/1.1 404 Not Found"), Kind::Undescribed },
        { "no type", 207, "207 Multi-Status",
            "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/site/gone.txt</D:href><D:propstat><D:prop><D:getcontentlength>3</D:getcontentlength>"
            "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>",
            Kind::Undescribed },
        { "an empty 207", 207, "207 Multi-Status", "", Kind::Undescribed },
        { "an entity no server writes", 207, "207 Multi-Status", describing("/site/gone&#x2e;txt&foo;", false), Kind::Undescribed },
    };
    // Only a 207 holding one response whose href, read as the address, names this very path and
    // whose propstat's status is 200 with a resourcetype, is a File or Folder; 404 is Missing; a
    // 301 to the address with a "/" added is a Folder; anything else is Undescribed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of 1, 13 and 4096 bytes, the last holding each answer whole.
        for (const size_t piece : { size_t(1), size_t(13), size_t(4096) }) {
            PropfindAnswer answer;
            for (size_t at = 0; at < c.answer.size(); at += piece)
                answer.take(std::string_view(c.answer).substr(at, piece));
            // about joins the body taken with the code, the reply's words, the address and the
            // Location into one reading.
            const PropfindAnswer::Reading read = answer.about(c.code, c.reply, c.address, c.location);
            EXPECT_EQ(read.kind, c.kind) << read.why;
            // What is left alone says why.
            EXPECT_EQ(read.why.empty(), c.kind != Kind::Undescribed) << read.why;
        }
    }
    // A refusal is quoted; a description too long to be about one path is
    // read no further, and says so.
    PropfindAnswer refused;
    // The reply's code and reason appear quoted in the why.
    EXPECT_NE(refused.about(403, "403 Forbidden", address, "").why.find("\"403 Forbidden\""), std::string::npos);
    PropfindAnswer long_;
    EXPECT_TRUE(long_.take(file));
    // The second take passes the bound, so the file description taken first no longer counts.
    EXPECT_FALSE(long_.take(std::string(PropfindAnswer::MostBytes, ' ')));
    const PropfindAnswer::Reading read = long_.about(207, "207 Multi-Status", address, "");
    EXPECT_EQ(read.kind, Kind::Undescribed);
    // The why of an answer past its bound names the bound as 64 KB.
    EXPECT_NE(read.why.find("64 KB"), std::string::npos) << read.why;
}

// The description of a file gives its size and entity tag, which its
// read-back before a removal is held against.
TEST(PropfindAnswer, AFilesDescriptionGivesItsSizeAndTag)
{
    const std::string address = "http://127.0.0.1:8080/site/page.html";
    // Feeds the whole text in one take and returns the answer for one reading.
    const auto answerOf = [](const std::string& text) {
        PropfindAnswer answer;
        answer.take(text);
        return answer;
    };
    // head and tail wrap each case's properties in one file description of the address's path, so
    // every reading is a File and only its size and tag vary.
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\"><D:response xmlns:lp1=\"DAV:\">"
                             "<D:href>/site/page.html</D:href><D:propstat><D:prop><lp1:resourcetype/>";
    const std::string tail = "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>\n";
    const struct {
        const char* what;
        std::string props;
        long long size;
        std::string etag;
    } cases[] = {
        { "apache's", "<lp1:getcontentlength>104857600</lp1:getcontentlength><lp1:getetag>\"6400000-5f3e2a1b2c3d4\"</lp1:getetag>", 104857600,
            "\"6400000-5f3e2a1b2c3d4\"" },
        { "a weak tag, quoted as entities", "<D:getcontentlength> 12 </D:getcontentlength><D:getetag>W/&quot;abc&quot;</D:getetag>", 12, "W/\"abc\"" },
        { "none given", "", -1, "" },
        { "a size that is no number", "<D:getcontentlength>12k</D:getcontentlength>", -1, "" },
        { "two sizes", "<D:getcontentlength>12</D:getcontentlength><D:getcontentlength>13</D:getcontentlength>", -1, "" },
        { "empty elements", "<D:getcontentlength/><D:getetag/>", -1, "" },
    };
    for (const auto& c : cases) {
        // No Location is given, as a 207 names none.
        const PropfindAnswer::Reading reading = answerOf(head + c.props + tail).about(207, "207 Multi-Status", address, std::string());
        // ASSERT stops the test when the kind is wrong, since size and tag mean nothing for a
        // reading that is no File.
        ASSERT_EQ(reading.kind, PropfindAnswer::Kind::File) << c.what << ": " << reading.why;
        EXPECT_EQ(reading.size, c.size) << c.what;
        // The size is read with blanks around it trimmed, and is -1 when absent, empty, not a
        // number or given twice; the tag has its entities read, and a weak tag keeps its W/.
        EXPECT_EQ(reading.etag, c.etag) << c.what;
    }
}

// A folder's listing (a PROPFIND of Depth 1) names its members: the last
// name of each path right below the folder, its escapes read, on the same
// server; the folder itself and anything else are left out.
TEST(PropfindAnswer, AListingNamesTheMembersRightBelowTheFolder)
{
    // One response whose href is the text given; its type is a file's, since only the href decides
    // membership.
    const auto response = [](const std::string& href) {
        return "<D:response xmlns:lp1=\"DAV:\"><D:href>" + href + "</D:href><D:propstat><D:prop><lp1:resourcetype/></D:prop>"
            "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    };
    // Holds the folder itself, members written both as paths and as whole addresses, a subfolder
    // and a file below it, a path on another host, a sibling sharing the prefix "/site" and an
    // href with an entity.
    const std::string listing = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">" + response("/site/") + response("/site/index.html")
        + response("http://127.0.0.1:8080/site/caf%C3%A9%20menu.html") + response("/site/photos/") + response("/site/photos/a.jpg")
        + response("http://elsewhere:8080/site/other.html") + response("/sitemap.html") + response("/site/a&amp;b.html") + "</D:multistatus>\n";
    // Left out are the folder itself, photos/a.jpg two levels below, the other host's file and
    // /sitemap.html; photos loses its trailing "/", the escapes become UTF-8 bytes and &amp;
    // becomes &.
    EXPECT_EQ(namesInListing(listing, "http://127.0.0.1:8080/site/"),
        (std::vector<std::string> { "index.html", "caf\xc3\xa9 menu.html", "photos", "a&b.html" }));
    // The folder's address names the same members with or without its trailing "/".
    EXPECT_EQ(namesInListing(listing, "http://127.0.0.1:8080/site"), namesInListing(listing, "http://127.0.0.1:8080/site/"));
    // At the server's root, the root's own href "/" is left out and its member kept.
    EXPECT_EQ(namesInListing("<D:multistatus xmlns:D=\"DAV:\">" + response("/a.html") + response("/") + "</D:multistatus>", "http://h/"),
        (std::vector<std::string> { "a.html" }));
    // Text holding no response names no member.
    EXPECT_EQ(namesInListing("not a listing", "http://h/site/"), std::vector<std::string>());
}
