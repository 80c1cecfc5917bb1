// The hit regions of a page drawn by hand: which region a point hits and which region an item
// is found at.
#include "pagehitregion.h"

#include <gtest/gtest.h>

namespace {
// Page 3 at (0,0)-(400,600): frame 11 and frame 12 touching at y = 200; frame 11 holds picture
// slot 1 overlapping text area 7, picture slot 2, and table 1.
CPageRegion samplePage()
{
    // Page 3 and layout 55 go into the page and each region below it, which is why the first test
    // can expect the same two numbers from every hit, whatever its type.
    CPageRegion page(3, 55, QRect(0, 0, 400, 600));
    CFrameRegion first(3, 55, 11, QRect(10, 10, 380, 190));  // y 10..199
    first.pictures.append(CPictureRegion(3, 55, 11, 1, QRect(20, 20, 200, 150)));
    // Slot 2 also lies wholly inside text area 7 (x 230..289 within 150..369, y 20..59 within
    // 20..119), so a hit on it again depends on pictures being tried before texts.
    first.pictures.append(CPictureRegion(3, 55, 11, 2, QRect(230, 20, 60, 40)));
    first.texts.append(CTextRegion(3, 55, 11, 7, QRect(150, 20, 220, 100)));
    first.tables.append(CCellRegion(3, 55, 11, 1, QRect(20, 175, 300, 20)));
    page.frames.append(first);
    // QRect's last row is top + height - 1, so the first frame ends at 10 + 190 - 1 = 199 and this
    // one starts on the very next row, with no gap and no overlap.
    page.frames.append(CFrameRegion(3, 55, 12, QRect(10, 200, 380, 190)));
    return page;
}
}  // namespace

TEST(PageHitRegions, APointHitsTheDeepestRegionFirstInOrder)
{
    const CPageRegion page = samplePage();
    struct Case {
        const char* name;
        QPoint point;
        int type;
        qint32 item;
        int slot;
    } const cases[] = {
        {"picture slot 1", {30, 30}, AlbumSelEntry::Picture, 11, 1},
        {"picture wins over the text it overlaps", {160, 30}, AlbumSelEntry::Picture, 11, 1},
        {"text outside the picture", {300, 100}, AlbumSelEntry::Text, 11, 7},
        {"picture slot 2 is type 4", {240, 25}, AlbumSelEntry::SubPicture, 11, 2},
        {"table", {100, 180}, AlbumSelEntry::Table, 11, 1},
        {"frame outside its items", {15, 15}, AlbumSelEntry::Frame, 11, -1},
        {"last row of the first frame", {200, 199}, AlbumSelEntry::Frame, 11, -1},
        {"the shared border belongs to the second frame", {200, 200}, AlbumSelEntry::Frame, 12, -1},
        {"page outside all frames", {5, 5}, AlbumSelEntry::Page, -1, -1},
        {"right edge is outside", {400, 5}, AlbumSelEntry::None, 0, 0},
        {"bottom edge is outside", {5, 600}, AlbumSelEntry::None, 0, 0},
    };
    for (const Case& c : cases) {
        const CPageHitRegion* hit = page.HitTest(c.point);
        // A None row stands for a null result; its item and slot are never compared.
        if (c.type == AlbumSelEntry::None) {
            EXPECT_EQ(hit, nullptr) << c.name;
            continue;
        }
        // ASSERT leaves the test here, because the checks that follow go through the pointer.
        ASSERT_NE(hit, nullptr) << c.name;
        EXPECT_EQ(hit->GetType(), c.type) << c.name;
        EXPECT_EQ(hit->GetItem(), c.item) << c.name;
        EXPECT_EQ(hit->GetSlot(), c.slot) << c.name;
        EXPECT_EQ(hit->GetPage(), 3) << c.name;
        EXPECT_EQ(hit->GetLayout(), 55) << c.name;
    }
}

TEST(PageHitRegions, ItemsAreFoundByTypeItemAndSlot)
{
    const CPageRegion page = samplePage();
    struct Case {
        const char* name;
        int type;
        qint32 item;
        int slot;
        int page;
        QRect rect;  // empty: not found
    } const cases[] = {
        {"the page by its number", AlbumSelEntry::Page, -1, -1, 3, QRect(0, 0, 400, 600)},
        {"another page", AlbumSelEntry::Page, -1, -1, 4, QRect()},
        {"a frame", AlbumSelEntry::Frame, 12, -1, 3, QRect(10, 200, 380, 190)},
        {"a frame whatever the page asked", AlbumSelEntry::Frame, 12, -1, 9, QRect(10, 200, 380, 190)},
        {"slot 2 as type 4", AlbumSelEntry::SubPicture, 11, 2, 3, QRect(230, 20, 60, 40)},
        {"a text area by its code", AlbumSelEntry::Text, 11, 7, 3, QRect(150, 20, 220, 100)},
        {"a text code the frame lacks", AlbumSelEntry::Text, 11, 1, 3, QRect()},
        {"a table", AlbumSelEntry::Table, 11, 1, 3, QRect(20, 175, 300, 20)},
        {"a frame item of another page", AlbumSelEntry::Frame, 99, -1, 3, QRect()},
    };
    for (const Case& c : cases) {
        const CPageHitRegion* found = page.Find(c.type, c.item, c.slot, c.page);
        // QRect() has zero width and height and so is null. No region of the sample is, which lets
        // the empty rectangle mean "not found".
        if (c.rect.isNull()) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        // All rectangles in the sample differ, so an equal rectangle proves that the right region
        // was found and not merely one of the right type.
        EXPECT_EQ(found->rect(), c.rect) << c.name;
    }
}

TEST(PageHitRegions, CopiesCarryTheirFramesAndEntriesTheirItemIndex)
{
    CPageRegion copy = samplePage();
    // The page was returned by value, so a hit two levels down shows that the frames and their
    // pictures came along.
    const CPageHitRegion* hit = copy.HitTest(QPoint(240, 25));
    ASSERT_NE(hit, nullptr);
    const AlbumSelEntry entry = EntryOfRegion(*hit, 4);
    // The fields are type, layout, page, item, item index and slot: the 4 passed in comes back as
    // the fifth, the rest from the region.
    EXPECT_EQ(entry, (AlbumSelEntry{AlbumSelEntry::SubPicture, 55, 3, 11, 4, 2}));
    EXPECT_EQ(EntryOfRegion(copy, 4), AlbumSelEntry::ForPage(55, 3)) << "a page has no item index";
}
