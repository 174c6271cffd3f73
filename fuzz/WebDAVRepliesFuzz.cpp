// The WebDAV tool's readers of a server's words and of the program's lines:
// status and header lines, a listing's reply within its bounds, a PROPFIND
// answer about one path, the mark's GET, a request line; and the answer
// lines the tool writes of what it read.
#include "FuzzSupport.h"

#include "curl/ListingBounds.h"
#include "curl/MarkReply.h"
#include "curl/PropfindAnswer.h"
#include "curl/ReadBackReply.h"
#include "curl/ReplyHeaders.h"
#include "curl/ReplyLines.h"
#include "curl/RequestLine.h"
#include "publish/WebDAVToolProtocol.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

namespace protocol = lq::webdavtool;

QString shown(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::vector<std::string_view> piecesOf(std::string_view bytes, size_t piece)
{
    std::vector<std::string_view> pieces;
    for (size_t at = 0; at < bytes.size(); at += piece)
        pieces.push_back(bytes.substr(at, piece));
    return pieces;
}

struct Read {
    bool listingPassed = false;
    size_t entries = 0;
    std::string mark;
    std::string cut;
    bool folder = false;
    // What the answer, as a 207 about "/site/a b.txt", tells of that path.
    curltool::PropfindAnswer::Kind kind = curltool::PropfindAnswer::Kind::Undescribed;
    std::string why;
    bool operator==(const Read&) const = default;
};

Read readInPieces(std::string_view bytes, size_t piece, long code)
{
    Read read;
    curltool::ListingBounds listing(3, 4096);
    curltool::MarkReply mark;
    curltool::PropfindAnswer answer;
    for (const std::string_view part : piecesOf(bytes, piece)) {
        listing.take(part);
        mark.take(code, part);
        answer.take(part);
    }
    read.listingPassed = listing.passed();
    // Past a bound the entries counted depend on where reading stopped.
    read.entries = listing.passed() ? 0 : listing.entries();
    read.mark = mark.bytes();
    read.cut = mark.cut();
    read.folder = answer.namesFolder();
    const curltool::PropfindAnswer::Reading about = answer.about(207, "207 Multi-Status", "http://127.0.0.1:8080/site/a%20b.txt", std::string());
    read.kind = about.kind;
    read.why = about.why;
    return read;
}

} // namespace

void fuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const long code = 100 + data[1] * 2;

    // The same reading whatever the pieces the bytes came in.
    const Read whole = readInPieces(bytes, bytes.size() + 1, code);
    const Read pieces = readInPieces(bytes, 1 + data[0] % 17, code);
    if (!(whole == pieces))
        fuzz::fail("what the readers make of a reply depends on how its bytes came", shown(bytes));
    if (whole.cut.empty() && whole.mark.size() > static_cast<size_t>(protocol::MostBodyBytes))
        fuzz::fail("a mark's reply kept past its bound", shown(bytes));
    if (!whole.listingPassed && bytes.size() > 4096)
        fuzz::fail("a listing read past its bytes", shown(bytes));
    if (whole.entries > 3)
        fuzz::fail("a listing read past its entries", shown(bytes));

    // A folder's listing: each name one of a member right below it.
    for (const std::string& name : curltool::namesInListing(bytes, "http://127.0.0.1:8080/site/"))
        if (name.empty())
            fuzz::fail("a listing named a member without a name", shown(bytes));

    // Header lines, one a line.
    curltool::ReplyHeaders headers;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        headers.take(std::string_view(bytes).substr(start, end - start));
        start = end;
    }
    // What a read-back's reply is taken for never depends on more than its headers.
    if (!curltool::notTheFilesBytes(200, headers, std::string()).empty() && headers.contentEncoding.empty() && headers.contentRange.empty())
        fuzz::fail("a plain 200 without a coding or range taken for another answer", shown(bytes));
    if (headers.code() < 0 || headers.code() > 999)
        fuzz::fail("a status code of more than three digits", shown(headers.statusLine));
    for (const std::string& scheme : headers.schemes)
        if (scheme.find_first_of(" \r\n") != std::string::npos)
            fuzz::fail("a scheme of authentication holds a blank or line end", shown(scheme));

    // The program's request line.
    const std::string line = bytes.substr(0, bytes.find('\n'));
    const curltool::RequestLine request = curltool::RequestLine::read(line, 7);
    if (request.valid
        && (request.address.empty() || request.wholeSeconds < 0 || request.number != 7
            || (request.verb != protocol::Put && request.verb != protocol::PutNew && request.verb != protocol::Move && request.verb != protocol::MoveNew
                && request.verb != protocol::Get && request.verb != protocol::List
                && request.verb != protocol::Delete && request.verb != protocol::Propfind && request.verb != protocol::MakeCollection)
            || ((request.verb == protocol::Put || request.verb == protocol::PutNew) == request.local.empty())
            || ((request.verb == protocol::Move || request.verb == protocol::MoveNew) == request.destination.empty())))
        fuzz::fail("a request line taken that the protocol has no place for", shown(line));
    if (curltool::unescaped(curltool::escapedBytes(bytes)) != bytes)
        fuzz::fail("escaped bytes do not read back as themselves", shown(bytes));

    // The answer the tool writes of it: one line each, the status last.
    curltool::RequestAnswer answer;
    answer.replied = !headers.statusLine.empty();
    answer.reply = headers.codeAndReason();
    answer.schemes = headers.schemes;
    answer.unauthorized = true;
    answer.cut = whole.cut;
    answer.failureWords = bytes;
    if (data[0] & 1)
        answer.failure = lq::ftptool::failureNamed(line);
    answer.body = whole.mark;
    answer.status = data[1];
    const std::string block = answer.lines();
    const std::string last = std::string(protocol::StatusLine) + std::to_string(answer.status) + "\n";
    if (block.size() < last.size() || block.compare(block.size() - last.size(), last.size(), last) != 0)
        fuzz::fail("an answer does not end with its status line", shown(block));
    size_t statusLines = 0;
    for (size_t at = 0; at < block.size();) {
        const size_t end = block.find('\n', at);
        const std::string one = block.substr(at, end - at);
        statusLines += one.rfind(protocol::StatusLine, 0) == 0 ? 1 : 0;
        if (one.rfind(protocol::ReplyLine, 0) != 0 && one.rfind(protocol::AuthenticateLine, 0) != 0 && one.rfind(protocol::FailureLine, 0) != 0
            && one.rfind(protocol::CutLine, 0) != 0 && one.rfind(protocol::BodyLine, 0) != 0 && one.rfind(protocol::StatusLine, 0) != 0)
            fuzz::fail("an answer line the program cannot read", shown(one));
        at = end + 1;
    }
    if (statusLines != 1)
        fuzz::fail("an answer holds another status line", shown(block));
}
