/*
 * Checks the folder history, a row of nine slots where an empty string marks a free one, by
 * running UpdateHistory on small literal lists and comparing whole results. The last test uses the
 * overloads without a history argument, which work on the global DefaultDirs.
 */
#include <gtest/gtest.h>

#include "app/History.h"
#include "settings/defaults.h"

namespace {
THistory Make(std::initializer_list<const char*> entries)
{
    // Fills from the front, so slots past the given entries stay empty. Nothing checks the count:
    // pass at most nine.
    THistory h;
    size_t i = 0;
    for (const char* e : entries)
        h[i++] = e;
    return h;
}
}

TEST(History, UpdateKeepsKnownFoldersInPlaceAndPushesNewOnesToTheFront)
{
    const THistory start = Make({"C:\\Dl", "C:\\", "E:\\Arc"});
    struct Case { const char* folder; THistory after; };
    for (const Case& c : {
             Case{"C:\\", start},                                  // known: no move to the front
             Case{"E:\\Arc", start},
             Case{"", start},                                      // empty equals a free slot
             Case{"c:\\", Make({"c:\\", "C:\\Dl", "C:\\", "E:\\Arc"})},   // letter case counts
             Case{"C:\\Dl\\", Make({"C:\\Dl\\", "C:\\Dl", "C:\\", "E:\\Arc"})},
         }) {
        THistory h = start;
        UpdateHistory(h, c.folder);
        EXPECT_EQ(h, c.after) << c.folder;
    }
}

TEST(History, FullHistoryDropsTheOldestAndFreeSlotsMoveAlong)
{
    THistory full = Make({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    UpdateHistory(full, "new");
    EXPECT_EQ(full, Make({"new", "1", "2", "3", "4", "5", "6", "7", "8"}));

    // a free slot between two entries moves back one place with them
    THistory gap = Make({"1", "", "3", "4", "5", "6", "7", "8", "9"});
    // The free slot is not reused: "9" drops off although slot two is empty.
    UpdateHistory(gap, "new");
    EXPECT_EQ(gap, Make({"new", "1", "", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(HistoryEntries(gap), (std::vector<std::string>{"new", "1", "3", "4", "5", "6", "7", "8"}));
}

TEST(History, WorksOnDefaultDirs)
{
    ResetSettingsToDefaults();
    UpdateHistory("D:\\New");
    EXPECT_EQ(HistoryEntries(), (std::vector<std::string>{"D:\\New", "C:\\"}));
    DefaultDirs = {};
    EXPECT_TRUE(HistoryEntries().empty());
    // DefaultDirs outlives this test, so the emptied list must not remain for others.
    ResetSettingsToDefaults();
}
