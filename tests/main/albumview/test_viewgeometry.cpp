// The album view's arithmetic: millimetres to pixels, fit zoom, scroll extent and the grid
// combo's entries, as tables worked out by hand (96 dpi unless said).
#include "vidavuview.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>

// Pins the view's conversions from the simple to the composed. A length is cut to whole pixels at
// the device's resolution, then scaled by the zoom and cut again, and the later tests build on
// that for rectangles, whole page grids and scroll limits. Most expectations are literal numbers,
// so a changed rounding shows up as a difference of one pixel or one percent. The tests share no
// state, and each table row names itself when it fails.
TEST(AlbumViewGeometry, MillimetresBecomePixelsTruncatedTwice)
{
    struct Case {
        const char* name;
        double mm;
        int dpi, zoom;
        bool printer;
        int pixels;
    } const cases[] = {
        {"A4 width at 100%", 210, 96, 100, false, 793},    // 793.70
        {"A4 height at 100%", 297, 96, 100, false, 1122},  // 1122.52
        {"A4 width at 50%", 210, 96, 50, false, 396},
        {"A4 width at 37%", 210, 96, 37, false, 293},
        {"cut before the zoom", 10.5, 96, 150, false, 58},  // 39.68 -> 39 -> 58.5 -> 58 (not 59)
        {"zoom 1", 210, 96, 1, false, 7},
        {"printer ignores the zoom", 210, 600, 50, true, 4960},
        {"zero", 0, 96, 200, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CVidavuView::MmToDevice(c.mm, c.dpi, c.zoom, c.printer), c.pixels) << c.name;
}

TEST(AlbumViewGeometry, RectangleEdgesAreConvertedEachByItself)
{
    CVidavuView view;  // zoom 100 at construction
    QImage device(10, 10, QImage::Format_RGB32);
    // Dots per metre times 0.0254 give the dpi, so 3780 is the whole number that lands on 96.
    device.setDotsPerMeterX(3780);  // 96.012 dpi -> logical 96
    device.setDotsPerMeterY(3780);
    // Stops the test here, because the literal pixel values below hold only at 96 dpi.
    ASSERT_EQ(device.logicalDpiX(), 96);
    // 10.5 mm -> 39, 20.5 mm -> 77: the width is 38, not trunc(10 mm) = 37.
    const QRect r = view.MmToDeviceRect(&device, 10.5, 10.5, 20.5, 20.5);
    EXPECT_EQ(r.left(), 39);
    EXPECT_EQ(r.top(), 39);
    // QRect::right() is the last column inside, one less than left plus width, so the converted
    // edge is right() + 1.
    EXPECT_EQ(r.right() + 1, 77);
    EXPECT_EQ(r.bottom() + 1, 77);
    EXPECT_EQ(view.MmToDeviceSize(&device, 210, 297), QSize(793, 1122));

    // At 150% the screen gets the zoom, a printer never.
    view.ZoomIn();
    ASSERT_EQ(view.GetZoom(), 150);
    // The expected products are integer divisions of the already cut sizes: 793 gives 1189 and
    // 1122 gives 1683.
    EXPECT_EQ(view.MmToDeviceSize(&device, 210, 297), QSize(793 * 150 / 100, 1122 * 150 / 100));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const int dpi = printer.logicalDpiX();
    // The view still stands at 150, so matching the values for zoom 100 shows that the zoom is
    // left out. The resolution is asked of the printer and not assumed.
    EXPECT_EQ(view.MmToDeviceSize(&printer, 210, 297), QSize(CVidavuView::MmToDevice(210, dpi, 100, true), CVidavuView::MmToDevice(297, dpi, 100, true)));
    EXPECT_EQ(view.MmToDeviceRect(&printer, 10, 20, 30, 40).left(), CVidavuView::MmToDevice(10, dpi, 100, true));
}

TEST(AlbumViewGeometry, FitZoomOfTheGrid)
{
    // The expected zoom is the smaller of the two directions, cut to a whole percent. For the
    // landscape page 792 x 100 / 1123 gives 70 across. In the 5 x 5 window the gaps alone exceed
    // the client area, so only a lower bound can yield 1.
    struct Case {
        const char* name;
        int paperW, paperH, columns, rows;
        QSize client;
        int zoom;
    } const cases[] = {
        // 792 x 100 / 794 = 99 across, 592 x 100 / 1123 = 52 down.
        {"one A4 page", 210, 297, 1, 1, QSize(800, 600), 52},
        // height 600 - 2 x 15 - 4 = 566 over 2245; width 788 over 1588.
        {"2 x 2 pages", 210, 297, 2, 2, QSize(800, 600), 25},
        {"landscape one page, width decides", 297, 210, 1, 1, QSize(800, 2000), 70},
        {"tiny window gives 1, never 0", 210, 297, 1, 1, QSize(30, 30), 1},
        {"window smaller than the gaps", 210, 297, 2, 1, QSize(5, 5), 1},
        {"37 percent", 210, 297, 1, 1, QSize(600, 424), 37},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVidavuView::FitZoomFor(c.paperW, c.paperH, c.columns, c.rows, c.client, 96, 96), c.zoom) << c.name;
}

TEST(AlbumViewGeometry, ScrollExtentOfTheGridAndTheLimit)
{
    // Gaps of 4 pixels surround every page, so n columns add 4 x (n + 1), and neither gaps nor
    // label strips scale with the zoom: 10 x 5 adds 44 across and 24 + 55 down at both 100% and
    // 10%. A single page has no label strip.
    struct Case {
        const char* name;
        int columns, rows, zoom;
        QSize extent;
        bool withinLimit;
    } const cases[] = {
        {"one page at 100%", 1, 1, 100, QSize(793 + 8, 1122 + 8), true},
        {"one page at 200%", 1, 1, 200, QSize(1586 + 8, 2244 + 8), true},
        // 2 x 210 mm = 1587 px; 2 x 297 mm = 2245 px (one conversion, not twice 1122) plus a label strip of 11 under each row.
        {"2 x 2 at 100%", 2, 2, 100, QSize(1587 + 12, 2245 + 12 + 22), true},
        {"2 x 2 at 150%", 2, 2, 150, QSize(2380 + 12, 3367 + 12 + 22), false},
        {"10 x 5 at 100%", 10, 5, 100, QSize(7937 + 44, 5612 + 24 + 55), false},
        {"10 x 5 at 10%", 10, 5, 10, QSize(793 + 44, 561 + 24 + 55), true},
    };
    for (const Case& c : cases) {
        const QSize extent = CVidavuView::ScrollExtentFor(210, 297, c.columns, c.rows, c.zoom, 96, 96);
        EXPECT_EQ(extent, c.extent) << c.name;
        // One side over the limit is enough to fail. The rows place the limit between 2252, the
        // tallest extent accepted, and 3401, the height refused at 2 x 2 and 150%.
        EXPECT_EQ(extent.width() <= CVidavuView::kMaxExtent && extent.height() <= CVidavuView::kMaxExtent, c.withinLimit) << c.name;
    }
}

TEST(AlbumViewGeometry, PageGridComboEntryOfAGrid)
{
    // Columns and rows must both match one of the six fixed grids. Everything else falls to entry
    // 6, including the transposed 1 x 2, a zero count, and 10 x 10, which shares only its columns
    // with 10 x 5.
    struct Case {
        int columns, rows, entry;
    } const cases[] = {{1, 1, 0}, {2, 1, 1}, {4, 2, 2}, {6, 3, 3}, {8, 4, 4}, {10, 5, 5},
                       {3, 1, 6}, {1, 2, 6}, {0, 1, 6}, {2, 0, 6}, {14, 7, 6}, {10, 10, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(CVidavuView::PageGridComboIndex(c.columns, c.rows), c.entry) << c.columns << " x " << c.rows;
}
