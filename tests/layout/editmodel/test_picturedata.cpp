// Picture slots renumbered by their figure number, the room of a title and equal text rows.
#include "picturedata.h"
#include "pagefixture.h"

#include <gtest/gtest.h>

using namespace layoutedit;
using namespace layoutedit::test;

namespace {
// Builds a page whose four slots all differ in place, so a test can renumber one and trace where
// each picture went. The tests compare with an untouched copy of the page, then check the limits
// for titles and the equal text rows. The functions under test change the page directly and report
// a refused request by returning false.
EditElements fourSlots()
{
    EditElements e = SmallPage();
    for (int n = 1; n <= 4; ++n) e.pictures[size_t(n)] = {{float(100 * n), float(10 * n), 300, 400}, true, qint16(n % 3)};
    e.pictureCount = 4;
    return e;
}
}  // namespace

TEST(PictureData, RenumberingShiftsTheSlotsBetween)
{
    struct Case {
        const char* name;
        int from, to;
        // Moving 4 to 1 pushes slots 1 to 3 up by one; moving 1 to 3 pulls 2 and 3 down and leaves
        // 4 alone.
        std::vector<int> order;  // which old slot each number holds afterwards
    } const cases[] = {
        {"last to first", 4, 1, {4, 1, 2, 3}},
        {"first to third", 1, 3, {2, 3, 1, 4}},
        {"kept", 2, 2, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditElements before = fourSlots();
        EditElements e = before;
        ASSERT_TRUE(RenumberPictureSlot(e, c.from, c.to));
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(e.pictures[size_t(n)].rect, before.pictures[size_t(c.order[size_t(n - 1)])].rect) << n;
            EXPECT_EQ(e.pictures[size_t(n)].titlePos, before.pictures[size_t(c.order[size_t(n - 1)])].titlePos) << n;
        }
        EXPECT_EQ(e.editKind, KindPicture);
        EXPECT_EQ(e.selectedIndex, c.to);
    }
    // Only numbers from 1 to the count of 4 are valid, for the source as well as the target.
    EditElements e = fourSlots();
    EXPECT_FALSE(RenumberPictureSlot(e, 4, 5));
    EXPECT_FALSE(RenumberPictureSlot(e, 0, 1));
}

TEST(PictureData, TitleRoomAndEqualRows)
{
    EditElements e = SmallPage();  // 22 twips a millimetre: a title needs 154 twips
    e.pictures[1].rect = {153, 0, 1000, 500};
    EXPECT_FALSE(PictureTitleFits(e, 1, 1));
    EXPECT_TRUE(PictureTitleFits(e, 1, 2));
    e.pictures[1].rect = {154, 0, 1492, 500};  // bottom 1646, 154 above frame 1's 1800
    EXPECT_TRUE(PictureTitleFits(e, 1, 1));
    EXPECT_TRUE(PictureTitleFits(e, 1, 2));
    // The bottom is now 1647, which leaves 153 twips, one too few; position 0 has no title and
    // needs no room.
    e.pictures[1].rect.height = 1493;
    EXPECT_FALSE(PictureTitleFits(e, 1, 2));
    EXPECT_TRUE(PictureTitleFits(e, 1, 0));

    e.textBoxes[1] = {{0, 0, 1000, 800}, true};
    e.textBoxCount = 1;
    ASSERT_TRUE(SetTextBoxRows(e, 1, 3));
    ASSERT_EQ(e.textRows[1].size(), 3u);
    // Each entry is the lower edge of its row and not its height, so the last one equals the box
    // height of 1000.
    EXPECT_DOUBLE_EQ(e.textRows[1][0], 1000.0 / 3);
    EXPECT_DOUBLE_EQ(e.textRows[1][2], 1000);
    EXPECT_FALSE(SetTextBoxRows(e, 2, 3)) << "no box 2";
}
