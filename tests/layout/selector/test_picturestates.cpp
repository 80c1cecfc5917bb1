// The note of the library's pictures keeps every name as it is, whatever characters it holds.
#include "picturestates.h"

#include <gtest/gtest.h>

TEST(PictureStates, EveryNameComesBackAsWritten)
{
    const PictureStates states{
        {QStringLiteral("plain.png"), QStringLiteral("120:1700000000000")},
        {QStringLiteral("sub/写真 1.jpg"), QStringLiteral("5:1")},
        {QStringLiteral("tab\there.png"), QStringLiteral("1:2")},
        {QStringLiteral("line\nend.png"), QStringLiteral("3:4")},
        {QStringLiteral("cr\rend.png"), QStringLiteral("5:6")},
        {QStringLiteral("back\\slash\\t.png"), QStringLiteral("7:8")},
        {QStringLiteral("trailing\\"), QStringLiteral("9:10")},
    };
    EXPECT_EQ(ParsePictureStates(PictureStatesText(states)), states);
}

TEST(PictureStates, ANoteOfPlainNamesReadsAsBeforeAndBrokenLinesArePassedOver)
{
    const PictureStates read = ParsePictureStates("a.png\t12:34\nbroken line\nx\ty\tz\n\nb.jpg\t5:6");
    EXPECT_EQ(read, (PictureStates{{QStringLiteral("a.png"), QStringLiteral("12:34")}, {QStringLiteral("b.jpg"), QStringLiteral("5:6")}}));
}
