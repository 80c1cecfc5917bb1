/*
 * Compares the three states of each toolbar picture pixel by pixel: the hot one must be a brighter
 * copy of the normal one and the disabled one a grey copy, both with unchanged transparency. While
 * checking, it paints all pictures onto one sheet, a column per picture and a row per state, and
 * saves it for viewing.
 */
#include "toolbarimages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

TEST(ToolbarImages, HotAndDisabledPicturesAreShadedCopiesOfTheNormalOne)
{
    const ToolbarImage all[] = {ToolbarImage::Save,         ToolbarImage::Print,       ToolbarImage::BlackboardLink, ToolbarImage::Delivery,
                                ToolbarImage::Import,       ToolbarImage::SortOneTier, ToolbarImage::SortTwoTier,    ToolbarImage::SortAndAlbum,
                                ToolbarImage::Album,        ToolbarImage::SwitchAlbum, ToolbarImage::Exit,           ToolbarImage::Open,
                                ToolbarImage::PagePrev,     ToolbarImage::PageNext,    ToolbarImage::ZoomIn,         ToolbarImage::ZoomOut,
                                ToolbarImage::ZoomMode,     ToolbarImage::Fit};
    const int n = int(std::size(all));
    // A cell of 36 pixels holds a 32 pixel picture with 2 pixels around it, so the rows start at
    // 2, 38 and 74.
    QImage sheet(n * 36, 3 * 36, QImage::Format_ARGB32);
    sheet.fill(QColor(212, 208, 200));
    QPainter painter(&sheet);
    for (int i = 0; i < n; ++i) {
        const ToolbarPictures pic = ToolbarPicturesOf(all[i]);
        // Fatal, because the loops below read a fixed 32 by 32 area.
        ASSERT_EQ(pic.normal.size(), QSize(32, 32)) << i;
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb n0 = pic.normal.pixel(x, y), hot = pic.hot.pixel(x, y), off = pic.disabled.pixel(x, y);
                // Same shape in all three: only the colours change.
                ASSERT_EQ(qAlpha(hot), qAlpha(n0)) << i;
                ASSERT_EQ(qAlpha(off), qAlpha(n0)) << i;
                // Shades are compared on fully opaque pixels only, which are also the ones
                // counted.
                if (qAlpha(n0) != 255) continue;
                ++opaque;
                // Ten percent brighter, cut to a whole number and capped: 125 gives 137, and 240
                // gives 255 instead of 264.
                EXPECT_EQ(qRed(hot), std::min(255, int(qRed(n0) * 1.1))) << i << " " << x << "," << y;
                EXPECT_EQ(qBlue(hot), std::min(255, int(qBlue(n0) * 1.1))) << i << " " << x << "," << y;
                EXPECT_TRUE(qRed(off) == qGreen(off) && qGreen(off) == qBlue(off)) << i;
                EXPECT_GE(qRed(off), 72) << i;
                EXPECT_LE(qRed(off), 207) << i;
            }
        EXPECT_GT(opaque, 50) << "picture " << i << " draws something";
        painter.drawImage(i * 36 + 2, 2, pic.normal);
        painter.drawImage(i * 36 + 2, 38, pic.hot);
        painter.drawImage(i * 36 + 2, 74, pic.disabled);
    }
    painter.end();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    EXPECT_TRUE(sheet.save(QStringLiteral(RZ_SCREENSHOT_DIR "/toolbar-pictures.png")));
}
