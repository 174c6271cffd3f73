// The order the transfer tool keeps among the files it was given, as far as
// names go: names a server that ignores case takes as one wait for each other.
#include "ftptool/ItemQueue.h"

#include <gtest/gtest.h>

TEST(ItemQueue, NamesAServerIgnoringCaseTakesAsOneFoldAlike)
{
    const struct {
        const char* one;
        const char* other;
        bool same;
    } cases[] = {
        { "Photos.html", "photos.html", true },
        // Windows upper-cases "ı" to "I": "kısa" and "KISA" are one file there.
        { "k\xC4\xB1sa.html", "KISA.html", true },
        { "k\xC4\xB1sa.html", "kisa.html", true },
        // The dotted capital "İ" folds to "i" with a dot above: "i" all the same.
        { "\xC4\xB0stanbul.html", "istanbul.html", true },
        { "\xC4\xB0STANBUL.html", "\xC4\xB1stanbul.html", true },
        // Composed and decomposed forms.
        { "caf\xC3\xA9.html", "cafe\xCC\x81.html", true },
        { "stra\xC3\x9F" "e.html", "STRASSE.html", true },
        // Other letters stay apart.
        { "kasa.html", "kisa.html", false },
        { "\xC3\xBC.html", "u.html", false },
        { "o\xCC\x87.html", "o.html", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.one) + " / " + c.other);
        EXPECT_EQ(ItemQueue::foldedName(c.one) == ItemQueue::foldedName(c.other), c.same);
    }
}

TEST(ItemQueue, AFileWaitsForOneWhoseNameAServerIgnoringCaseTakesAsItsOwn)
{
    ItemQueue queue;
    queue.add("PUT", "k%C4%B1sa.html", { "k\xC4\xB1sa.html" }, true);
    queue.add("DELETE", "KISA.html", { "KISA.html" }, false);
    const std::optional<ItemQueue::Item> first = queue.takeReady();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->argument, "k%C4%B1sa.html");
    // The removal of "KISA.html" would take the file just sent: it waits.
    EXPECT_FALSE(queue.hasReady());
    queue.finish(first->number, true);
    const std::optional<ItemQueue::Item> second = queue.takeReady();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->argument, "KISA.html");
}
