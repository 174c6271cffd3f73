// The WebDAV tool's read of the publication's mark: a 2xx reply no longer
// than a mark, another reply's body within its own bound.
#include "curl/MarkReply.h"
#include "publish/WebDAVToolProtocol.h"

#include <gtest/gtest.h>

using namespace curltool;
namespace protocol = lq::webdavtool;

TEST(MarkReply, AReplyLongerThanAMarkIsCutAndKeepsNoBytesPastItsBound)
{
    const std::string mark = "lq-publication 0123456789abcdef0123456789abcdef\n";
    // Each case gives the reply's status code, its body, the bytes expected to be kept, and
    // whether the reply is cut.
    const struct {
        const char* what;
        long code;
        std::string body;
        std::string kept;
        bool cut;
    } cases[] = {
        { "a mark", 200, mark, mark, false },
        { "a 2xx reply as long as a mark may be", 206, std::string(protocol::MostBodyBytes, 'x'), std::string(protocol::MostBodyBytes, 'x'), false },
        { "one byte longer", 200, std::string(protocol::MostBodyBytes + 1, 'x'), std::string(protocol::MostBodyBytes + 1, 'x'), true },
        { "far longer", 200, std::string(100000, 'x'), std::string(protocol::MostBodyBytes + 1, 'x'), true },
        { "a 404's page is no mark", 404, "<html>Not Found</html>", "", false },
        { "a 404's page past its bound", 404, std::string(protocol::MostOtherBodyBytes + 1, 'x'), "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of 1, 9 and 1000000 bytes; the last holds any body whole, so the cut must fall
        // the same wherever the pieces end.
        for (const size_t piece : { size_t(1), size_t(9), size_t(1000000) }) {
            MarkReply reply;
            bool taken = true;
            // Feeding stops at the first take that returns false, which is what keeps a far longer
            // body to MostBodyBytes + 1 bytes.
            for (size_t at = 0; at < c.body.size() && taken; at += piece)
                taken = reply.take(c.code, std::string_view(c.body).substr(at, piece));
            // A 2xx body is kept up to one byte past MostBodyBytes, that byte showing the cut; a
            // body of any other code is never kept, only measured against MostOtherBodyBytes.
            EXPECT_EQ(reply.bytes(), c.kept) << piece;
            // cut() holds words only when a bound was passed, and is empty otherwise.
            EXPECT_EQ(!reply.cut().empty(), c.cut) << piece;
            EXPECT_EQ(taken, !c.cut) << piece;
        }
    }
}
