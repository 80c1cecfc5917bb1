// Captions of picture slots and whole twips.
#include "editelements.h"

#include <gtest/gtest.h>

using namespace layoutedit;

TEST(EditElements, PictureSlotCaptions)
{
    // One slot is captioned 写真; of two, slot 2 is. From three on, later slots carry their number
    // minus one, so slot 10 reads 参考図 9.
    const struct {
        int slot, count;
        const char* caption;
    } cases[] = {{1, 1, "写真"}, {1, 2, "参考図"}, {2, 2, "写真"}, {1, 3, "参考図"}, {3, 3, "参考図 2"}, {10, 10, "参考図 9"}};
    for (const auto& c : cases) EXPECT_EQ(PictureSlotCaption(c.slot, c.count), QString::fromUtf8(c.caption)) << c.slot << "/" << c.count;
}

TEST(EditElements, WholeTwipsRoundHalvesToEven)
{
    // Both 37.5 and 38.5 give 38, and 40000 saturates at 32767 instead of wrapping.
    const std::pair<double, qint16> cases[] = {{37.5, 38}, {38.5, 38}, {-0.5, 0}, {1.49, 1}, {40000, 32767}};
    for (const auto& [value, whole] : cases) EXPECT_EQ(WholeTwips(value), whole) << value;
}
