// The WebDAV tool's reader of the answer to a PROPFIND of one path: whether
// the server holds a folder there.
#include "curl/PropfindAnswer.h"

#include <gtest/gtest.h>

using namespace curltool;

TEST(PropfindAnswer, OnlyACollectionInTheResourceTypeIsAFolder)
{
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
        { "a type never closed", "<d:resourcetype><d:collection/>", false },
        { "no answer", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resourceTypeIsCollection(c.answer), c.folder);
        for (const size_t piece : { size_t(1), size_t(13) }) {
            PropfindAnswer answer;
            for (size_t at = 0; at < c.answer.size(); at += piece)
                answer.take(std::string_view(c.answer).substr(at, piece));
            EXPECT_EQ(answer.namesFolder(), c.folder) << piece;
        }
    }
    // An answer too long to be about one path names nothing.
    PropfindAnswer long_;
    EXPECT_TRUE(long_.take(cases[0].answer));
    EXPECT_FALSE(long_.take(std::string(PropfindAnswer::MostBytes, ' ')));
    EXPECT_FALSE(long_.namesFolder());
}
