// Album pages drawn from their layouts: the header and footer keywords, damaged inputs that leave
// a placeholder and the rest of the page, and the sample album's page at two zooms.
#include "daodatabasepool.h"
#include "drawalbum.h"
#include "registry.h"
#include "appcontext.h"
#include "rtftext.h"
#include "picturefile.h"
#include "shotcheck.h"

#include <QDate>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// A table of two rows ("工種", "測点") over the photo area of every frame of the layout.
void addTwoRowTable(CLayoutCache& cache, qint32 layout)
{
    // The box is 100 mm wide and 20 mm high: titles take 5 to 25 mm, values 25 to 105 mm, and two
    // rows of 10 mm fill the height. Tests measure with these numbers.
    CFrameSheetCrdInfo table;
    table.layoutCode = layout, table.leftRight = 1, table.frameCode = 1, table.tableNo = 1;
    table.titleWidth = 20, table.rowCount = 2, table.border = 1, table.borderWidth = 1, table.borderLineStyle = 0;
    table.font.name = QStringLiteral("ＭＳ ゴシック");
    table.font.size = 10;
    table.corners = layouttest::cornersOf(5, 5, 105, 25);
    layouttest::addRecord(cache.m_frameTables, table);
    // Cell numbers start at 1 and give the row, so cell 2 is the lower one.
    for (int n = 1; n <= 2; ++n) {
        CFrameCellInfo cell;
        cell.layoutCode = layout, cell.leftRight = 1, cell.frameCode = 1, cell.tableNo = 1, cell.cellNo = qint16(n);
        cell.title = cell.shownTitle = n == 1 ? QStringLiteral("工種") : QStringLiteral("測点");
        cell.rowHeight = 10;
        layouttest::addRecord(cache.m_frameCells, cell);
    }
    // The records went straight into the tables; layout entries cached earlier are dropped so that
    // the next drawing reads the new table.
    cache.RemoveAllEntries();
}
}  // namespace

using drawtest::DrawAlbum;

namespace {

// Has to match the grey that the drawing code fills in for a picture it cannot show. It serves
// both to find a placeholder and to keep one from counting as a photo.
const QColor kPlaceholder(224, 224, 224);

// The share of the pixels of r that are neither white nor the placeholder's grey: a photo.
double photoShare(const QImage& image, const QRect& r)
{
    // Samples every second pixel in both directions and leaves out a margin of two pixels, so that
    // a slot's outline does not count. A rectangle too small to hold a sample gives 0 instead of a
    // division by zero.
    int photo = 0, all = 0;
    for (int y = r.top() + 2; y < r.bottom() - 2; y += 2)
        for (int x = r.left() + 2; x < r.right() - 2; x += 2, ++all) {
            const QRgb p = image.pixel(x, y);
            // A pixel must differ from both colours. The limit for the grey is tighter because
            // photos hold many soft greys that a wide limit would throw away.
            photo += shot::distance(p, Qt::white) > 24 && shot::distance(p, kPlaceholder) > 8;
        }
    return all ? double(photo) / all : 0;
}

void writeText(const QString& path, const QStringList& lines)
{
    QTextDocument d;
    QTextCursor c(&d);
    for (int i = 0; i < lines.size(); ++i) {
        // A new document already has one empty block, so a block is inserted only from the second
        // line on; otherwise the text would start with a blank row and shift the rows the tests
        // look at.
        if (i) c.insertBlock();
        QTextCharFormat f;
        f.setFontPointSize(12);
        f.setFontFamilies({QStringLiteral("ＭＳ ゴシック")});
        c.insertText(lines[i], f);
    }
    // A failed save returns from this helper only: the test is marked as failed but its next lines
    // still run.
    ASSERT_TRUE(CRtfText::SaveFile(path, d));
}

void setPageNumbersShown(bool on)
{
    // The switch is written to the program's profile, not to the view, so it stays as set until
    // the next call; the keyword test sets it anew for each case.
    SaveProfileSetting(AppProfileName(), QStringLiteral("PrintSetting"), QStringLiteral("写真印刷ページ"),
                       on ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace

TEST_F(DrawAlbum, PageFieldKeywordsGiveTheirTexts)
{
    // The launcher's values are in place for the whole table of cases; the work information, when
    // it answers, has to win over them.
    ZaVESetRegData(QStringLiteral("ContractCompanyName"), QStringLiteral("北陸土建"));
    ZaVESetRegData(QStringLiteral("ConstructName"), QStringLiteral("launcher 工事"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    struct Case {
        const char* name;
        QString keyword;
        // The offset is added to the page number and a total of -1 stands for the album's own
        // count. Page 3 with offset 10 and total 30 gives 13/30, although the album has two pages:
        // the text is worked out from the arguments.
        int page, offset, total;
        bool numbersShown;
        bool workInfo;  // the work information answers
        QString expected;
    };
    const Case cases[] = {
        {"n/m with the album's count", QStringLiteral("n/m"), 2, 0, -1, true, false, QStringLiteral("2/2")},
        {"n/m with offset and total", QStringLiteral("n/m"), 3, 10, 30, true, false, QStringLiteral("13/30")},
        {"n", QStringLiteral("n"), 2, 5, -1, true, false, QStringLiteral("7")},
        {"n/m switched off", QStringLiteral("n/m"), 1, 0, -1, false, false, {}},
        {"n switched off", QStringLiteral("n"), 1, 0, -1, false, false, {}},
        {"date even with page numbers off", QStringLiteral("日付"), 1, 0, -1, false, false, today},
        {"company from the work information", QStringLiteral("会社名"), 1, 0, -1, true, true, QStringLiteral("value 1040")},
        {"company from the launcher", QStringLiteral("会社名"), 1, 0, -1, true, false, QStringLiteral("北陸土建")},
        {"work name from the work information", QStringLiteral("工事名"), 1, 0, -1, true, true, QStringLiteral("value 1009")},
        {"work name from the launcher", QStringLiteral("工事名"), 1, 0, -1, true, false, QStringLiteral("launcher 工事")},
        {"empty keyword", QString(), 1, 0, -1, true, false, {}},
        {"unknown keyword", QStringLiteral("頁"), 1, 0, -1, true, false, {}},
        {"a format is not a keyword", QStringLiteral("%d/%d"), 1, 0, -1, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPageNumbersShown(c.numbersShown);
        view->SetPageNumbering(c.offset, c.total);
        // Copied into a local and captured by value because the view keeps the lookup after this
        // pass of the loop has ended.
        const bool answers = c.workInfo;
        view->SetWorkItemLookup([answers](const QString& item, QString& value) {
            // The lookup returns 0 when it has filled in the value and another number when it has
            // none, which sends the view to the launcher's value. The answer repeats the item
            // asked for, so the expected texts also prove which item was looked up.
            if (!answers) return 1;
            value = QStringLiteral("value ") + item;
            return 0;
        });
        EXPECT_EQ(view->PageFieldText(c.page, c.keyword), c.expected);
    }
    // A launcher value comes through its buffer of 512 bytes, cut between characters.
    ASSERT_EQ(ZaVESetRegData(QStringLiteral("ConstructName"), QString(300, u'工') + QStringLiteral("x")), ZAVE_OK);
    // An empty lookup takes the last case's function away, so the launcher is asked.
    view->SetWorkItemLookup({});
    EXPECT_EQ(view->PageFieldText(1, QStringLiteral("工事名")), QString(256, u'工'));
}

TEST_F(DrawAlbum, HeaderAndFooterLinesDrawTheirKeywords)
{
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(cache->GetHeaderTextRect(layout, l, t, r, b, false));
    // Both rectangles are worked out once, at the zoom of 100 that the drawing in the loop uses
    // too.
    const QRect header = onPicture(l, t, r, b, 100);
    const QRect footer = onPicture(25, 284, 200, 293, 100);
    // Makes the one footer record that the footer cases below then rewrite through SetFooterText.
    addFooter(QString(), QStringLiteral("n/m"));
    struct Case {
        const char* name;
        // Chooses both the setter and the rectangle that is checked. The other line keeps what an
        // earlier case gave it, which does no harm because it is not looked at.
        bool footerLine;
        QString text, keyword;
        bool drawn;
    };
    const Case cases[] = {
        {"header user text", false, QStringLiteral("工事写真帳"), QStringLiteral("ユーザー指定"), true},
        {"header user text empty", false, QString(), QStringLiteral("ユーザー指定"), false},
        {"header keyword n", false, QStringLiteral("x"), QStringLiteral("n"), true},
        {"header text under another keyword", false, QStringLiteral("工事写真帳"), QStringLiteral("工事写真帳"), false},
        {"footer n/m", true, QString(), QStringLiteral("n/m"), true},
        // The layout writer stores keywords with blanks; the footer's are trimmed.
        {"footer n/m with a trailing blank", true, QString(), QStringLiteral("n/m "), true},
        {"footer date with blanks", true, QString(), QStringLiteral(" 日付 "), true},
        {"footer blank (none)", true, QString(), QStringLiteral(" "), false},
        {"footer user text", true, QStringLiteral("北陸地方整備局"), QStringLiteral("ユーザー指定"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.footerLine) ASSERT_EQ(cache->SetFooterText(layout, c.text, c.keyword), 1);
        else ASSERT_EQ(cache->SetHeaderText(layout, c.text, c.keyword), 1);
        const QImage page = draw(1, 100);
        const QRect where = c.footerLine ? footer : header;
        // Where nothing may be drawn the check is strict: not one pixel in the rectangle may
        // differ from white.
        if (c.drawn) EXPECT_TRUE(shot::HasInk(page, where, Qt::white));
        else EXPECT_EQ(shot::inkIn(page, where, Qt::white), 0);
    }
}

TEST_F(DrawAlbum, DamagedInputsDrawAPlaceholderAndTheRestOfThePage)
{
    struct Case {
        const char* name;
        // Gets the fixture as an argument and runs after the restoring step, so it always damages
        // an intact frame 1.
        std::function<void(DrawAlbum&)> damage;
        bool placeholder;  // frame 1's slot shows the placeholder
    };
    const auto small = [](const QString& path) { return SmallImagePathOf(path); };
    const Case cases[] = {
        {"photo file missing, small image kept", [&](DrawAlbum& t) { QFile::remove(t.pictureOf(1)); }, false},
        {"photo file and small image missing",
         [&](DrawAlbum& t) {
             // Both files have to go: as the first case shows, the small image alone is enough to
             // fill the slot.
             QFile::remove(small(t.pictureOf(1)));
             QFile::remove(t.pictureOf(1));
         },
         true},
        {"photo file damaged, small image damaged",
         [&](DrawAlbum& t) {
             for (const QString& p : {t.pictureOf(1), small(t.pictureOf(1))}) {
                 QFile f(p);
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                 // The data starts like a JPEG file but holds no picture, so looking at the first
                 // bytes is not enough to notice the damage. The length 18 is four leading bytes
                 // and 14 of text.
                 f.write(QByteArray("\xFF\xD8\xFF\xE0 not a picture", 18));
             }
         },
         true},
        {"slot names a file the album lacks", [](DrawAlbum& t) { t.store->SetPictureFile(t.store->GetItem(0), 1, QStringLiteral("gone.jpg")); },
         true},
        {"the layout lost its text area's rows and the frame its text file",
         [](DrawAlbum& t) {
             // Takes away the item's own text file and leaves a textDraw folder, the other place a
             // text is read from. The loop restores the two picture files and the slot's file name
             // but not this text, so a case added behind this one would start without it.
             const qint32 item = t.store->GetItem(0);
             QFile::remove(t.store->GetTextFilePath(item, t.cache->GetTextSlotIndexAt(t.layout, 0)));
             QDir(t.folder).mkpath(QStringLiteral("textDraw"));
         },
         false},
    };
    // Each case starts from the album as made: frame 1's files are put back after it.
    const qint32 item = store->GetItem(0);
    // Kept because one case puts another file name into the slot; the loop writes this one back.
    QString name;
    store->GetPictureFile(item, 1, name);
    const QString photo = pictureOf(1), photoSmall = small(photo);
    const auto read = [](const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray photoBytes = read(photo), smallBytes = read(photoSmall);
    // Empty bytes here would make the restoring step itself damage the album, and the cases would
    // no longer test what they name.
    ASSERT_FALSE(photoBytes.isEmpty());
    ASSERT_FALSE(smallBytes.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites the photo and its small image, creating them again when the case before had
        // removed them.
        for (const auto& [path, bytes] : {std::pair{photo, photoBytes}, std::pair{photoSmall, smallBytes}}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        store->SetPictureFile(item, 1, name);
        c.damage(*this);
        // Without this the picture decoded in an earlier case could be drawn and the damage would
        // go unseen.
        CPageOleMap::ClearSharedCache();
        // Gives the header a text that is drawn, so that the ink check at the end of the pass has
        // something to find.
        ASSERT_EQ(cache->SetHeaderText(layout, QStringLiteral("工事写真帳"), QStringLiteral("ユーザー指定")), 1);
        const QImage page = draw(1, 50);
        const QRect first = slotOnPicture(1, 50), second = slotOnPicture(2, 50), third = slotOnPicture(3, 50);
        if (c.placeholder) {
            // Moved in by four pixels so that the slot's outline is not taken for a wrong colour.
            EXPECT_TRUE(shot::HasColour(page, first.adjusted(4, 4, -4, -4), kPlaceholder, 40, 0.8));
        } else {
            EXPECT_GT(photoShare(page, first), 0.5);
        }
        // The rest of the page is drawn.
        EXPECT_GT(photoShare(page, second), 0.5);
        // Frames 2 and 3 are untouched by the cases: a bad picture in frame 1 must not end the
        // drawing of the page.
        EXPECT_GT(photoShare(page, third), 0.5);
        double l = 0, t = 0, r = 0, b = 0;
        cache->GetHeaderTextRect(layout, l, t, r, b, false);
        EXPECT_TRUE(shot::HasInk(page, onPicture(l, t, r, b, 50), Qt::white));
    }
}

TEST_F(DrawAlbum, ThePageOfTheSampleAlbumAtTwoZooms)
{
    // Frame 1's text box gets two lines; the template's header is the user's text.
    const qint32 item = store->GetItem(0);
    const qint16 code = cache->GetTextSlotIndexAt(layout, 0);
    // Two lines on purpose: the third row of the box is then checked to be blank.
    writeText(store->GetTextFilePath(item, code), {QStringLiteral("工種 土工"), QStringLiteral("測点 No.12+5.0")});
    qint32 u = 0, a = 0, bx = 0;
    store->GetTextFlags(item, code, u, a, bx);
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    // The rectangles are worked out again for each zoom, so the same checks show that positions
    // scale with it.
    for (const int zoom : {50, 100}) {
        SCOPED_TRACE(zoom);
        const QImage page = draw(1, zoom);
        page.save(shots + QStringLiteral("/albumview_page1_zoom%1.png").arg(zoom));
        // Photos where the slots are, each outlined.
        for (int frame = 1; frame <= 3; ++frame) {
            const QRect slot = slotOnPicture(frame, zoom);
            EXPECT_GT(photoShare(page, slot), 0.6) << "frame " << frame;
        }
        // The header "工事写真帳" centred above the frames.
        double l = 0, t = 0, r = 0, b = 0;
        cache->GetHeaderTextRect(layout, l, t, r, b, false);
        const QRect header = onPicture(l, t, r, b, zoom);
        EXPECT_TRUE(shot::HasInk(page, header, Qt::white));
        // The middle third of the header: for a width of 300 it starts 50 pixels left of the
        // centre and is 100 wide.
        const QRect middle(header.center().x() - header.width() / 6, header.top(), header.width() / 3, header.height());
        // More than nine tenths of the header's ink must lie in that third, which text set to the
        // left or right would not give.
        EXPECT_GT(shot::inkIn(page, middle, Qt::white), shot::inkIn(page, header, Qt::white) * 9 / 10);
        // The text in its first two rows of eight, nothing in the third.
        const QRect area = textAreaOnPicture(1, zoom);
        // The text area has eight rows, so an eighth of its height is one row and row n starts at
        // (n - 1) times that.
        const int row = area.height() / 8;
        EXPECT_TRUE(shot::HasInk(page, QRect(area.left(), area.top(), area.width(), row), Qt::white));
        EXPECT_TRUE(shot::HasInk(page, QRect(area.left(), area.top() + row, area.width(), row), Qt::white));
        // Moved in by two pixels on each side so that the ruled lines around the row do not count
        // as text.
        EXPECT_EQ(shot::inkIn(page, QRect(area.left() + 2, area.top() + 2 * row + 2, area.width() - 4, row - 4), Qt::white), 0);
        // Frame 2 shows its photo's information in the six rows linked to photo items, written
        // in the program's 12 point text font: the long title wraps into the next row as the
        // screen wraps it, so seven rows show text; between the rules of the last its box is
        // empty.
        const QRect second = textAreaOnPicture(2, zoom);
        for (int r = 0; r < 8; ++r) {
            const QRect between(second.left() + 2, second.top() + r * row + 2, second.width() - 4, row - 4);
            // Rows 0 to 6 must show text and row 7 must not, which pins down the one extra row
            // made by the wrapped title.
            if (r < 7) EXPECT_TRUE(shot::HasInk(page, between, Qt::white)) << "row " << r + 1;
            else EXPECT_EQ(shot::inkIn(page, between, Qt::white), 0) << "row " << r + 1;
        }
    }
}

TEST_F(DrawAlbum, HeaderTablesDrawTheirRowsAndALostTableLeavesTheRest)
{
    // A header area at the page's upper right with one table of two rows, titles 15 mm wide.
    CHeaderSetInfo header;
    header.layoutCode = layout, header.leftRight = 1, header.headerNo = 1;
    // The area and its table stay clear of the frames, and the cell rectangles below are derived
    // from the same numbers.
    header.corners = layouttest::cornersOf(150, 1, 200, 14);
    layouttest::addRecord(cache->m_headers, header);
    CSheetCrdInfo table;
    table.layoutCode = layout, table.leftRight = 1, table.headerNo = 1, table.tableNo = 1;
    table.titleWidth = 15, table.rowCount = 2, table.border = 1, table.borderWidth = 1, table.borderLineStyle = 1;
    table.font.name = QStringLiteral("ＭＳ ゴシック");
    table.font.size = 9;
    table.corners = layouttest::cornersOf(150, 1, 200, 13);
    layouttest::addRecord(cache->m_headerTables, table);
    const QString titles[] = {QStringLiteral("監督員"), QStringLiteral("代理人")};
    const QString values[] = {QStringLiteral("山田"), QStringLiteral("佐藤")};
    for (int n = 1; n <= 2; ++n) {
        CCellInfo cell;
        // The cell belongs to the layout and so to both pages, while the text made below carries
        // page number 1 and belongs to that page alone.
        cell.layoutCode = layout, cell.leftRight = 1, cell.headerNo = 1, cell.tableNo = 1, cell.cellNo = qint16(n);
        cell.title = cell.shownTitle = titles[n - 1];
        cell.rowHeight = 6;
        layouttest::addRecord(cache->m_headerCells, cell);
        CPageCellText text;
        text.page = 1, text.headerNo = 1, text.tableNo = 1, text.cellNo = qint16(n), text.text = values[n - 1];
        layouttest::addRecord(cache->m_pageCellTexts, text);
    }
    ASSERT_EQ(cache->SetHeaderText(layout, QStringLiteral("工事写真帳"), QStringLiteral("ユーザー指定")), 1);
    // Needed after the records were added directly to the tables; otherwise entries cached before
    // would hide the new header.
    cache->RemoveAllEntries();

    const int zoom = 100;
    // Row 2 runs from 7 to 13 mm. The title column ends at 165, the table's left edge of 150 plus
    // the title width of 15. Two pixels are taken off each side to leave out the lines.
    const auto titleCell = [&](int row) { return onPicture(150, 1 + 6 * (row - 1), 165, 1 + 6 * row, zoom).adjusted(2, 2, -2, -2); };
    const auto valueCell = [&](int row) { return onPicture(165, 1 + 6 * (row - 1), 200, 1 + 6 * row, zoom).adjusted(2, 2, -2, -2); };
    QImage page = draw(1, zoom);
    page.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/albumview_header_table.png"));
    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(shot::HasInk(page, titleCell(row), Qt::white));
        EXPECT_TRUE(shot::HasInk(page, valueCell(row), Qt::white));
    }
    // The table's box and the line between title and value.
    EXPECT_TRUE(shot::FrameDrawn(page, QRectF(onPicture(150, 1, 200, 13, zoom))));
    // On page 2 the page's own (absent) texts: titles only.
    page = draw(2, zoom);
    EXPECT_TRUE(shot::HasInk(page, titleCell(1), Qt::white));
    EXPECT_EQ(shot::inkIn(page, valueCell(1), Qt::white), 0);

    // The layout loses the table's cells: no rows, the rest of the page as before.
    ASSERT_TRUE(cache->m_headerCells.SeekEqual({layout, qint16(1), qint16(1), qint16(1), qint16(1)}));
    ASSERT_TRUE(cache->m_headerCells.Delete());
    ASSERT_TRUE(cache->m_headerCells.SeekEqual({layout, qint16(1), qint16(1), qint16(1), qint16(2)}));
    ASSERT_TRUE(cache->m_headerCells.Delete());
    // The cached layout entries are not dropped before this drawing, so the check also asks that
    // removed cells vanish without it.
    page = draw(1, zoom);
    EXPECT_EQ(shot::inkIn(page, valueCell(1), Qt::white), 0);
    EXPECT_EQ(shot::inkIn(page, titleCell(2), Qt::white), 0);
    // The loss stays local: the photos and the header line are drawn as before.
    for (int frame = 1; frame <= 3; ++frame) EXPECT_GT(photoShare(page, slotOnPicture(frame, zoom)), 0.6) << frame;
    double l = 0, t = 0, r = 0, b = 0;
    cache->GetHeaderTextRect(layout, l, t, r, b, false);
    EXPECT_TRUE(shot::HasInk(page, onPicture(l, t, r, b, zoom), Qt::white));
}

TEST_F(DrawAlbum, PictureCachesFollowTheShownPagesAndAChangedPhoto)
{
    // The canvas only lends a painter with a device to size the pictures for; its pixels are not
    // looked at.
    QImage canvas(10, 10, QImage::Format_RGB32);
    QPainter p(&canvas);
    view->SetZoom(50);
    // Hidden album (sorting views): nothing is decoded.
    doc->SetAlbumViewKind(2);
    view->UpdatePictureCaches(p, 1, 2, false);
    EXPECT_EQ(view->FindPictureCache(1), nullptr);

    doc->SetAlbumViewKind(1);
    view->UpdatePictureCaches(p, 1, 1, false);
    // The address is kept to compare with later: finding the same object again shows that the
    // page's pictures were not made anew.
    const CPageOleMap* first = view->FindPictureCache(1);
    ASSERT_NE(first, nullptr);
    // One entry for the picture slot of each of the page's three frames.
    ASSERT_EQ(first->Count(), 3);
    EXPECT_EQ(first->At(0)->state, CPageOleMap::State::Loaded);
    // Page 2 comes into view: page 1 keeps its pictures; beyond the album nothing is made.
    view->UpdatePictureCaches(p, 1, 3, false);
    EXPECT_EQ(view->FindPictureCache(1), first);
    ASSERT_NE(view->FindPictureCache(2), nullptr);
    // The range asked for ends at page 3 but the album has two pages; the surplus page is skipped.
    EXPECT_EQ(view->FindPictureCache(3), nullptr);
    // Page 1 leaves the view.
    view->UpdatePictureCaches(p, 2, 2, false);
    // From here on the pointer in first must not be followed, since the page's cache is no longer
    // held by the view.
    EXPECT_EQ(view->FindPictureCache(1), nullptr);
    p.end();

    // A photo replaced on disk is decoded again, not taken from the decoded pictures kept.
    const QRect slot = slotOnPicture(1, 50);
    // Taken before the file is overwritten, as the colour the new picture has to differ from.
    const QRgb before = draw(1, 50).pixel(slot.center());
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(QColor(220, 0, 0));
    ASSERT_TRUE(red.save(pictureOf(1), "JPEG"));
    // Only the view's own caches are dropped. The shared cache is left alone on purpose: it may
    // still hold the old picture for this path, and the view must notice that the file has
    // changed.
    view->ClearPictureCaches();
    const QImage after = draw(1, 50);
    EXPECT_NE(after.pixel(slot.center()), before);
    // A difference alone could also come from a placeholder, so the new red is looked for as well.
    EXPECT_TRUE(shot::HasColour(after, QRect(slot.center(), QSize(8, 8)), QColor(220, 0, 0), 24));
}

TEST_F(DrawAlbum, ATextPreparedForDrawingWinsOverTheItemsOwnFile)
{
    const qint32 item = store->GetItem(0);
    const QString own = store->GetTextFilePath(item, cache->GetTextSlotIndexAt(layout, 0));
    // The own file has one line and the prepared one three, so ink in the third row can only come
    // from the prepared text.
    writeText(own, {QStringLiteral("一行目")});
    QDir(folder).mkpath(QStringLiteral("textDraw"));
    // The prepared text is found by its name: it has the same file name as the item's own text, in
    // the textDraw folder of the album.
    writeText(QDir(folder).filePath(QStringLiteral("textDraw/") + QFileInfo(own).fileName()),
              {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    const QImage page = draw(1, 100);
    const QRect area = textAreaOnPicture(1, 100);
    const int row = area.height() / 8;
    // Two rows down from the top of the area is the third row; the two pixels taken off above and
    // below leave out its rules.
    EXPECT_TRUE(shot::HasInk(page, QRect(area.left(), area.top() + 2 * row + 2, area.width(), row - 4), Qt::white));
}

TEST_F(DrawAlbum, PageLabelsOnTheScreen)
{
    const int zoom = 25;
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter measure(&probe);
    view->SetZoom(zoom);
    const QSize paper = view->MmToDeviceSize(measure, 210, 297);
    measure.end();
    const QColor desk(128, 128, 128);
    const auto drawOnDesk = [&](int columns, int rows) {
        // The picture is 20 pixels higher than the paper to leave room for a label below the page.
        QImage image(paper + QSize(0, 20), QImage::Format_RGB32);
        image.fill(desk);
        QPainter p(&image);
        // The paper is painted first because the page's contents are drawn on top of it and the
        // desk must stay grey around it.
        p.fillRect(QRect(QPoint(0, 0), paper), Qt::white);
        // The grid is set before drawing, since the number of pages on the screen decides whether
        // a label appears.
        view->SetPageGridForDrawing(columns, rows, paper);
        view->DrawPageContents(p, 2);
        view->DrawClipboardMarks(p, 2);
        view->DrawSelectionMarks(p, 2);
        return image;
    };
    // Starts one pixel below the paper and is 12 high, so it stays inside the 20 added rows and
    // does not touch the page's edge.
    const QRect under(0, paper.height() + 1, paper.width(), 12);
    // One page a screen: no label.
    EXPECT_EQ(shot::inkIn(drawOnDesk(1, 1), under, desk), 0);
    // Several: "   2/2   " in white under the page's middle.
    const QImage two = drawOnDesk(2, 1);
    two.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/albumview_page_label.png"));
    EXPECT_TRUE(shot::HasInk(two, under, desk, 10));
    // The left third must be bare desk, which shows that the label sits towards the middle and
    // does not start at the page's left edge.
    EXPECT_EQ(shot::inkIn(two, QRect(0, under.top(), paper.width() / 3, under.height()), desk), 0);
    int white = 0;
    for (int x = 0; x < under.width(); ++x)
        for (int y = under.top(); y < under.top() + under.height(); ++y) white += shot::distance(two.pixel(x, y), Qt::white) < 40;
    // The ink check tells only that something differs from the desk; counting pixels near white
    // shows that the label is white.
    EXPECT_GT(white, 10);
}

TEST_F(DrawAlbum, FrameTablesDrawTheCellsOfTheFramesPhotoAndNothingWithoutOne)
{
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    // The application keeps a plain pointer to this local pool, so it has to be taken back before
    // the pool goes out of scope.
    SetApplicationDatabasePool(&pool);
    struct PoolOff {
        CDaoDatabasePool& pool;
        // Runs on every way out of the test, a failed ASSERT included. Being declared after the
        // pool, the guard is destroyed before it, so the application loses the pointer while the
        // pool still exists.
        ~PoolOff()
        {
            SetApplicationDatabasePool(nullptr);
            pool.CloseAll();
        }
    } poolOff{pool};

    // A table of two rows over the photo area of every frame (the photos of frames 1 and 3
    // taken out, so that the table shows); frame 3 loses its photo link.
    addTwoRowTable(*cache, layout);
    const qint32 first = store->GetItem(0), third = store->GetItem(2);
    // This call answers 0 when it succeeds, while the setters below answer 1.
    ASSERT_EQ(store->OpenTableCells(first, 1), 0);
    ASSERT_EQ(store->SetTableCellText(first, 1, 1, QStringLiteral("土工"), 0), 1);
    ASSERT_EQ(store->SetTableCellText(first, 1, 2, QStringLiteral("No.5"), 0), 1);
    store->CloseTableCells();
    // An empty file name takes the photo out of the slot, which would otherwise cover the table.
    for (const qint32 item : {first, third}) store->SetPictureFile(item, 1, QString());
    ASSERT_EQ(store->SetXmlLink(third, 1, QStringLiteral("0"), 0), 1);

    const int zoom = 100;
    const QImage page = draw(1, zoom);
    page.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/albumview_frame_table.png"));
    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        // The top of the row in millimetres from the frame: 5 for row 1 and 15 for row 2. The last
        // argument of onPicture, 1, adds the place of the frame.
        const double top = 5 + 10 * (row - 1);
        EXPECT_TRUE(shot::HasInk(page, onPicture(5, top, 25, top + 10, zoom, 1).adjusted(2, 2, -2, -2), Qt::white));
        EXPECT_TRUE(shot::HasInk(page, onPicture(25, top, 105, top + 10, zoom, 1).adjusted(2, 2, -2, -2), Qt::white));
    }
    EXPECT_TRUE(shot::FrameDrawn(page, QRectF(onPicture(5, 5, 105, 25, zoom, 1))));
    // Frame 3 has no photo behind its table: no lines, no rows.
    EXPECT_EQ(shot::inkIn(page, onPicture(4, 4, 106, 26, zoom, 3), Qt::white), 0);
}

TEST_F(DrawAlbum, APrintedPageTakesThePrintersResolutionAndObjectSlotsFromTheirObjectFiles)
{
    const QString rasteriser = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The printed page is checked as pixels, which needs this outside program to turn the PDF into
    // an image; without it the test is skipped, not failed.
    if (rasteriser.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    // Frame 2's slot holds an embedded object: its own file, a red picture.
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(QColor(230, 20, 20));
    // The format is named because the ending .OLE does not tell QImage which one to write. Frame 2
    // is item 1.
    ASSERT_TRUE(red.save(store->GetItemFileWithExt(store->GetItem(1), 1, QStringLiteral(".OLE")), "PNG"));
    ASSERT_EQ(cache->SetHeaderText(layout, QStringLiteral("工事写真帳"), QStringLiteral("ユーザー指定")), 1);

    const QString pdfPath = TestEnv::root() + QStringLiteral("/page.pdf");
    {
        QPdfWriter pdf(pdfPath);
        pdf.setResolution(150);
        // Without margins the painter's origin is the corner of the paper, so layout millimetres
        // can be turned directly into places on the page.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p(&pdf);
        // If the zoom were applied on paper, the page would come out at a quarter of its size and
        // the slots below would be missed.
        view->SetZoom(25);  // a screen's zoom, not the paper's
        view->DrawPageContents(p, 1);
    }
    QProcess raster;
    // The same 150 dpi as the PDF, so that one device unit becomes one pixel. With -singlefile the
    // output is page.png without a page number in its name.
    raster.start(rasteriser, {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfPath,
                              TestEnv::root() + QStringLiteral("/page")});
    ASSERT_TRUE(raster.waitForFinished(60000));
    ASSERT_EQ(raster.exitCode(), 0) << raster.readAllStandardError().toStdString();
    const QImage page(TestEnv::root() + QStringLiteral("/page.png"));
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/albumview_printed_page.png"));
    // 210 mm at 150 dpi are 1240.2 pixels.
    ASSERT_EQ(page.width(), 1240);  // A4 at 150 dpi

    // Slot rectangles at 150 dpi, with no zoom.
    const auto slotAt = [&](int frame) {
        double l = 0, t = 0, r = 0, b = 0, fl = 0, ft = 0, fr = 0, fb = 0;
        cache->GetPictureSlotRect(layout, 1, l, t, r, b, false);
        cache->GetFrameBounds(layout, frame, fl, ft, fr, fb, false);
        // The fixture's rectangle helpers follow the screen zoom, so places on paper are worked
        // out here from 150 pixels to 25.4 mm; the fraction is cut off.
        const auto px = [](double mm) { return int(150 * mm / 25.4); };
        return QRect(px(fl + l), px(ft + t), px(r - l), px(b - t));
    };
    EXPECT_GT(photoShare(page, slotAt(1)), 0.6);
    EXPECT_GT(photoShare(page, slotAt(3)), 0.6);
    // The object is printed from its file, not from the slot's photo.
    EXPECT_TRUE(shot::HasColour(page, slotAt(2).adjusted(10, 10, -10, -10), QColor(230, 20, 20), 30, 0.9));
    // On paper a slot without a frame line has no outline.
    const QRect s = slotAt(1);
    // A strip three pixels high that starts three pixels below the slot; it must stay bare paper.
    EXPECT_EQ(shot::inkIn(page, QRect(s.left(), s.top() + s.height() + 3, s.width(), 3), Qt::white, 40), 0);
    double l = 0, t = 0, r = 0, b = 0;
    cache->GetHeaderTextRect(layout, l, t, r, b, false);
    EXPECT_TRUE(shot::HasInk(page, QRect(int(150 * l / 25.4), int(150 * t / 25.4), int(150 * (r - l) / 25.4), int(150 * (b - t) / 25.4)),
                             Qt::white));
}

// A frame's table is on the printed page as on the screen: its box and both rows' texts, also
// from a print job run without the program's database pool (the album print tool).
TEST_F(DrawAlbum, APrintedPageCarriesTheFramesTable)
{
    const QString rasteriser = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (rasteriser.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    addTwoRowTable(*cache, layout);
    const qint32 first = store->GetItem(0);
    {
        // The cells are written as the program does, through its pool.
        CDaoDatabasePool pool;
        // The pool lives only in this block: it serves to write the cells, and printing has to
        // manage without it.
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        ASSERT_EQ(store->OpenTableCells(first, 1), 0);
        ASSERT_EQ(store->SetTableCellText(first, 1, 1, QStringLiteral("土工"), 0), 1);
        ASSERT_EQ(store->SetTableCellText(first, 1, 2, QStringLiteral("No.5"), 0), 1);
        store->CloseTableCells();
        // A transaction still open is committed before the pool closes, so that the print job
        // reads the cells from the database.
        if (pool.IsInTransaction()) pool.CommitAll();
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
    }
    // Without its photo the slot leaves the table over it visible.
    store->SetPictureFile(first, 1, QString());
    // The precondition of this test: with a pool still registered, printing would not show that
    // the job can open its own.
    ASSERT_EQ(GetApplicationDatabasePool(), nullptr);

    const QString pdfPath = TestEnv::root() + QStringLiteral("/table.pdf");
    {
        QPdfWriter pdf(pdfPath);
        pdf.setResolution(150);
        // The page layout is not set here, unlike in the test above. The rectangles below count
        // from the paper's corner, so they hold only if the job itself prints without a margin
        // offset. The block's end closes the PDF before it is read.
        ASSERT_TRUE(view->PrintPages(pdf, 1, 1, false));
    }
    QProcess raster;
    raster.start(rasteriser, {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfPath,
                              TestEnv::root() + QStringLiteral("/table")});
    ASSERT_TRUE(raster.waitForFinished(60000));
    ASSERT_EQ(raster.exitCode(), 0) << raster.readAllStandardError().toStdString();
    const QImage page(TestEnv::root() + QStringLiteral("/table.png"));
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/albumview_printed_frame_table.png"));
    double fl = 0, ft = 0, fr = 0, fb = 0;
    cache->GetFrameBounds(layout, 1, fl, ft, fr, fb, false);
    const auto px = [](double mm) { return int(150 * mm / 25.4); };
    const auto onPaper = [&](double l, double t, double r, double b) {
        // The table's millimetres count from the frame, so the frame's left and top are added
        // before the conversion; for the width and height they cancel out.
        return QRect(px(fl + l), px(ft + t), px(r - l), px(b - t));
    };
    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        const double top = 5 + 10 * (row - 1);
        // Three pixels are taken off each side so that the cell's lines cannot pass for text.
        EXPECT_TRUE(shot::HasInk(page, onPaper(5, top, 25, top + 10).adjusted(3, 3, -3, -3), Qt::white)) << "the title";
        EXPECT_TRUE(shot::HasInk(page, onPaper(25, top, 105, top + 10).adjusted(3, 3, -3, -3), Qt::white)) << "the value";
    }
    EXPECT_TRUE(shot::FrameDrawn(page, QRectF(onPaper(5, 5, 105, 25))));
    // The job must leave the application as it found it, with no pool registered.
    EXPECT_EQ(GetApplicationDatabasePool(), nullptr) << "the job's own pool is gone with it";
}
