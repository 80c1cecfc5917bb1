// Layouts put into a real album database from the shipped template library and a user library
// written by the test: the copy under new codes with its header pictures, what a failed or
// unused copy leaves behind, and the checks against page 1 with the reuse of equal layouts.
#include "albumdatabase.h"
#include "layoutcache.h"
#include "layoutinsert.h"
#include "layoutrecordfill.h"
#include "librarytable.h"
#include "messagebox.h"
#include "qstringprint.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// A user layout of two frames, each with a photo slot, a text box of two rows and a table.
struct UserLayout {
    // Codes 1 and 5 in the tests pick shipped templates; 105 and up pick layouts written here.
    qint32 code = 105;
    qint16 size = 6;  // Ａ４縦, as the layout editor's paper list names it
    QString name = QStringLiteral("利用者");
    QString header;            // a header definition with one table when not empty
    QStringList pictures;      // header pictures, index 1, 2, ...
    qint16 link = 0;           // ＸＭＬ連携 of row 1
    QString cellTitle = QStringLiteral("工種");
    int frames = 2;
};

// The album has no real pages. A test plays the caller by setting pages and firstPageLayout, and
// the inserter sees both through the callbacks of side(). While pages is 0 there is no page 1 to
// compare with, so a copy is neither refused for its header or paper nor replaced by an equal
// layout.
struct Insert : ::testing::Test {
    CAlbumDatabase db;
    std::unique_ptr<CLayoutCache> cache;
    QString albumFolder;
    int pages = 0;
    qint32 firstPageLayout = 0;
    CLayoutInserter::Failure failure = CLayoutInserter::NoFailure;

    // Two tests also call TearDown and SetUp inside a loop to get a new album for each case. The
    // album, the cache and its tables are then new, but pages and firstPageLayout keep their
    // values, so those loops set pages back to 0 themselves.
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        albumFolder = TestEnv::makeFolder(QStringLiteral("Album001"));
        ASSERT_TRUE(db.CreateAlbum(albumFolder, QStringLiteral("Album001.ZAZOREDOZI")));
        ASSERT_TRUE(db.OpenAlbum(albumFolder, QStringLiteral("Album001.ZAZOREDOZI"), 0));
        cache = std::make_unique<CLayoutCache>(&db);
        cache->OpenTables();
    }
    void TearDown() override
    {
        // The cache's tables belong to the open album, so they are closed before it.
        cache->CloseTables();
        db.CloseAlbum(false);
    }

    // Builds a new description on every call. Options not set here, such as albumCreated and
    // holderPictureFolder, keep their defaults, and a test that needs them sets them on the
    // returned value.
    CLayoutAlbumSide side()
    {
        CLayoutAlbumSide s;
        s.albumFolder = albumFolder;
        s.itemPrefix = QStringLiteral("Album001");
        s.libraryPictureFolder = userFolder();
        // Captures the fixture, not the value, so a change to pages after the inserter was built
        // is still seen.
        s.pageCount = [this] { return pages; };
        // The page number is ignored: the tests know one layout, that of page 1.
        s.pageLayout = [this](int) { return firstPageLayout; };
        return s;
    }
    static QString userFolder() { return TestEnv::programFolder() + QStringLiteral("/User"); }

    // Uses a new inserter for each call, so between two inserts only the album, the cache and the
    // caller's asked are carried over. The failure is saved because the inserter ends with this
    // call. The result is an album layout code from 101 up, -1 for a refusal or failure, or 2 when
    // the user declined.
    int insert(qint32 libraryCode, int& asked)
    {
        CLayoutInserter inserter(*cache, side());
        const int r = inserter.InsertFromLibrary(libraryCode, asked);
        failure = inserter.LastFailure();
        return r;
    }
    // For tests that do not look at the question count; it starts from 0 every time.
    int insert(qint32 libraryCode)
    {
        int asked = 0;
        return insert(libraryCode, asked);
    }
    // Inserts and, as the caller does, makes page 1 of the first layout that was inserted.
    int insertPage(qint32 libraryCode, int& asked)
    {
        const int r = insert(libraryCode, asked);
        // The bound of 101 keeps -1 (refused) and 2 (declined) from being taken for a layout code,
        // and the test of pages keeps a later insert from replacing page 1.
        if (r >= 101 && pages == 0) pages = 1, firstPageLayout = r;
        return r;
    }

    // Adds one layout to the user library and closes it again, so the inserter finds the library
    // as it would be between two commands. A test may call it twice with different codes to have
    // two layouts side by side. Every row carries the same layout code and a left/right type of 1,
    // which tie the tables together.
    void writeUser(const UserLayout& u)
    {
        ASSERT_TRUE(db.OpenUserLibrary(userFolder(), QStringLiteral("Layout2.pho"), 0));
        {
            // The inner block ends the life of the table objects before the library they work on
            // is closed.
            CUserLayoutInfoTable layouts(&db);
            CUserFrameCrdInfoTable frames(&db);
            CUserPictureCrdInfoTable pictures(&db);
            CUserTextCrdInfoTable texts(&db);
            CUserRowCrdInfoTable rows(&db);
            CUserFrameSheetCrdInfoTable sheets(&db);
            CUserFrameCellInfoTable cells(&db);
            CUserHeaderSetInfoTable headers(&db);
            CUserStaticPicInfoTable headerPictures(&db);
            CUserSheetCrdInfoTable headerTables(&db);
            for (CLayoutRecordset* t : QList<CLayoutRecordset*>{&layouts, &frames, &pictures, &texts, &rows, &sheets, &cells,
                                                                &headers, &headerPictures, &headerTables})
                ASSERT_TRUE(t->Open());
            CLayoutInfo l;
            l.layoutCode = u.code, l.leftRight = 1, l.groupCode = 1, l.sizeCode = u.size, l.layoutName = u.name;
            // The centre is half of 210 x 297 and stays so when a case picks another size code.
            l.frameCount = qint16(u.frames), l.centre = {105, 148.5};
            addRecord(layouts, l);
            for (int f = 1; f <= u.frames; ++f) {
                const qint16 fc = qint16(f);
                CFrameCrdInfo fr;
                // Frame 1 runs from 20 to 140 and frame 2 from 150 to 270, which leaves a gap of
                // 10. The slots below use the same numbers for both frames, as they are measured
                // from the frame's own corner: the table's width of 170 is 190 - 20.
                fr.layoutCode = u.code, fr.leftRight = 1, fr.frameCode = fc, fr.corners = cornersOf(20, 20 + 130 * (fc - 1), 190, 140 + 130 * (fc - 1));
                addRecord(frames, fr);
                CPictureCrdInfo p;
                p.layoutCode = u.code, p.leftRight = 1, p.frameCode = fc, p.indexNo = 1, p.corners = cornersOf(0, 0, 100, 75);
                addRecord(pictures, p);
                CTextCrdInfo t;
                t.layoutCode = u.code, t.leftRight = 1, t.frameCode = fc, t.indexNo = 1, t.rowCount = 2, t.corners = cornersOf(105, 0, 170, 75);
                addRecord(texts, t);
                for (qint16 r = 1; r <= 2; ++r) {
                    CRowCrdInfo row;
                    row.layoutCode = u.code, row.leftRight = 1, row.frameCode = fc, row.indexNo = 1, row.rowNo = r;
                    // The underlines lie at 30 and 60 inside the box of height 75, and 65 is the
                    // box's width, 170 - 105. The link goes to row 1 of every frame, while row 2
                    // stays at 0.
                    row.underlineStart = {0, 30.0 * r}, row.underlineEnd = {65, 30.0 * r}, row.xmlLink = r == 1 ? u.link : 0;
                    addRecord(rows, row);
                }
                CFrameSheetCrdInfo s;
                s.layoutCode = u.code, s.leftRight = 1, s.frameCode = fc, s.tableNo = 1, s.rowCount = 1, s.corners = cornersOf(0, 80, 170, 100);
                addRecord(sheets, s);
                CFrameCellInfo c;
                c.layoutCode = u.code, c.leftRight = 1, c.frameCode = fc, c.tableNo = 1, c.cellNo = 1, c.title = u.cellTitle;
                addRecord(cells, c);
            }
            // With an empty name neither the definition nor its table is written, which makes a
            // layout without a header.
            if (!u.header.isEmpty()) {
                CHeaderSetInfo h;
                h.layoutCode = u.code, h.leftRight = 1, h.headerNo = 1, h.headerName = u.header, h.corners = cornersOf(20, 5, 190, 18);
                addRecord(headers, h);
                CSheetCrdInfo ht;
                ht.layoutCode = u.code, ht.leftRight = 1, ht.headerNo = 1, ht.tableNo = 1, ht.rowCount = 2, ht.corners = cornersOf(120, 5, 190, 18);
                addRecord(headerTables, ht);
            }
            // Picture rows do not depend on the header condition above, so a test that lists
            // pictures also names a header. The names are stored as given and no file is made
            // here; a test that wants the file to exist writes it itself.
            for (int i = 0; i < u.pictures.size(); ++i) {
                CStaticPicInfo p;
                p.layoutCode = u.code, p.leftRight = 1, p.headerNo = 1, p.indexNo = qint16(i + 1), p.fileName = u.pictures[i];
                p.corners = cornersOf(20 + 10 * i, 5, 28 + 10 * i, 13);
                addRecord(headerPictures, p);
            }
            for (CLayoutRecordset* t : QList<CLayoutRecordset*>{&layouts, &frames, &pictures, &texts, &rows, &sheets, &cells,
                                                                &headers, &headerPictures, &headerTables})
                t->Close();
        }
        ASSERT_TRUE(db.CloseUserLibrary(true));
    }

    // Rows of the code in the album's layout tables (not the shared paper).
    int rowsOf(qint32 code)
    {
        // The seek may land on a greater code when this one has no rows, so IsLayoutCode is
        // checked before the first row is counted and again after every move. The count leaves the
        // cache's own tables on other rows than before.
        int n = 0;
        for (CLayoutRecordset* t : QList<CLayoutRecordset*>{
                 &cache->m_layouts, &cache->m_frames, &cache->m_literals, &cache->m_texts, &cache->m_pictures, &cache->m_rows,
                 &cache->m_headers, &cache->m_headerTables, &cache->m_headerCells, &cache->m_headerPictures,
                 &cache->m_frameTables, &cache->m_frameCells, &cache->m_pictureLines, &cache->m_headerLiterals})
            for (bool more = t->SeekNotLess({code}) && t->IsLayoutCode(code); more; more = t->MoveNext() && t->IsLayoutCode(code)) ++n;
        return n;
    }
    // Counts the rows of every code. It serves tables such as the paper sizes, which layouts share
    // and rowsOf leaves out.
    int rowCount(CLayoutRecordset& t)
    {
        int n = 0;
        for (bool more = t.MoveFirst(); more && !t.IsEOF(); more = t.MoveNext()) ++n;
        return n;
    }
    // The filter picks out the header picture copies and drops the album's own files. QDir sorts
    // by name, so the expected lists are written in that order.
    QStringList albumFiles() const
    {
        return QDir(albumFolder).entryList(QDir::Files).filter(QStringLiteral("_AH"));
    }
    // Keeps the texts in the order they were shown, so one comparison checks the wording, the
    // number and the order of the messages.
    QStringList shown() const
    {
        QStringList t;
        for (const ShownMessage& m : MessageBoxScript::shown()) t << m.text;
        return t;
    }
};

}  // namespace

TEST_F(Insert, CopiesTakeCodesFrom101WithEveryRowOfTheirLibrary)
{
    writeUser({});
    // Album codes follow the order of the inserts, not the library's numbers: 1 becomes 101, 105
    // becomes 102 and 5 becomes 103.
    EXPECT_EQ(insert(1), 101);
    EXPECT_EQ(insert(105), 102);
    EXPECT_EQ(insert(5), 103);

    CLayoutAllInfo t1;
    ASSERT_EQ(cache->LoadLayoutAllInfo(101, t1), 1);
    EXPECT_EQ(t1.layout.layoutName, QStringLiteral("Ａ４縦 写真３枚（説明文付）"));
    EXPECT_EQ(t1.frames.size(), 3);
    EXPECT_EQ(t1.pictureSlots.size(), 3);
    EXPECT_EQ(t1.textRows.size(), 24);
    EXPECT_EQ(t1.fixedTexts.size(), 2) << "the header and the page-number footer";
    CLayoutAllInfo u;
    ASSERT_EQ(cache->LoadLayoutAllInfo(102, u), 1);
    EXPECT_EQ(u.layout.layoutName, QStringLiteral("利用者"));
    EXPECT_EQ(u.frames.size(), 2);
    // One cell in the table of each of the two frames.
    EXPECT_EQ(u.tableSlotCells.size(), 2);
    EXPECT_EQ(cache->GetFrameCount(102), 2);

    EXPECT_EQ(rowCount(cache->m_sizes), 2) << "Ａ４縦 once for two layouts, Ａ４横 once";
    int w = 0, h = 0;
    cache->GetPaperSize(103, w, h);
    EXPECT_EQ(w, 297) << "a template's paper comes from the user library, as in the layout program";
    EXPECT_EQ(h, 210);
    EXPECT_EQ(rowCount(cache->m_punches), 0) << "punch holes stay in the library";

    // Codes the libraries do not hold are not answered with the next layout.
    for (const qint32 absent : {0, 100, 104}) {
        // 104 is the closest case: a seek for the next code not less than it would land on the
        // user layout 105.
        SCOPED_TRACE(absent);
        EXPECT_EQ(insert(absent), -1);
        EXPECT_EQ(failure, CLayoutInserter::LayoutNotInLibrary);
    }
    EXPECT_EQ(rowCount(cache->m_layouts), 3);
    // Here 104 is an album code, the one the next copy would have taken after 103, and not the
    // library code tried above.
    EXPECT_EQ(rowsOf(104), 0);
}

TEST_F(Insert, HeaderPicturesAreCopiedOnlyFromInsideTheLibraryFolder)
{
    // The contents differ, so reading the copy back tells which of the two files it came from.
    const QByteArray logo("logo bytes"), secret("outside the library");
    for (const auto& [path, bytes] : {std::pair{userFolder() + QStringLiteral("/logo.png"), logo},
                                      std::pair{TestEnv::programFolder() + QStringLiteral("/secret.png"), secret}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    UserLayout u;
    u.header = QStringLiteral("工事写真帳");
    // the layout program's own spelling, below the user folder's STPIC, and one leading out of it
    QDir().mkpath(userFolder() + QStringLiteral("/STPIC"));
    QFile::copy(userFolder() + QStringLiteral("/logo.png"), userFolder() + QStringLiteral("/STPIC/SPL10501.png"));
    // Pictures 1 and 4 exist inside the user folder. Pictures 2 and 5 both resolve to the existing
    // secret.png one level above it, so they are not left out for want of a file. Picture 3 has no
    // file at all.
    u.pictures = {QStringLiteral("logo.png"), QStringLiteral("../secret.png"), QStringLiteral("missing.png"),
                  QStringLiteral("\\STPIC\\SPL10501.png"), QStringLiteral("\\STPIC\\..\\..\\secret.png")};
    writeUser(u);
    ASSERT_EQ(insert(105), 101);

    // The end of the name is the picture's index in the layout, not a running count of copies, so
    // the fourth picture gets 04 although it is the second one copied.
    EXPECT_EQ(albumFiles(), (QStringList{QStringLiteral("Album001_AH10110101.png"), QStringLiteral("Album001_AH10110104.png")}));
    // The folder and the name are joined without a slash, so the path from makeFolder has to end
    // in one.
    QFile copy(albumFolder + QStringLiteral("Album001_AH10110101.png"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), logo);
    QStringList names;
    for (int n = 1; n <= 5; ++n) {
        QString name;
        cache->GetHeaderPictureFile(101, n, name);
        names << name;
    }
    // A picture that was not copied keeps its row and the name the library gave it; the two copied
    // ones now name the album's file.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Album001_AH10110101.png"), QStringLiteral("../secret.png"), QStringLiteral("missing.png"),
                                  QStringLiteral("Album001_AH10110104.png"), QStringLiteral("\\STPIC\\..\\..\\secret.png")}));
}

TEST_F(Insert, ACopyTheAlbumRefusesPartWayLeavesNoRowsFilesOrPaper)
{
    QFile logo(userFolder() + QStringLiteral("/logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("x");
    logo.close();
    UserLayout u;
    // Another size code than the 106 used below, so the second copy has to add a paper row of its
    // own that can then be taken out.
    u.size = 8;
    u.header = QStringLiteral("H");
    u.pictures = {QStringLiteral("logo.png")};
    writeUser(u);
    ASSERT_EQ(insert(105), 101);

    // A pasted layout on another paper whose last rows repeat a key: the album takes the paper,
    // the rows and the header picture, then refuses the second header text.
    CLayoutAllInfo holder;
    ASSERT_EQ(cache->LoadLayoutAllInfo(101, holder), 1);
    // The holder is a copy in memory; changing it leaves layout 101 in the album as it was.
    holder.layout.sizeCode = 106;
    holder.paper.sizeCode = 106, holder.paper.sizeName = QStringLiteral("Ａ４横"), holder.paper.width = 297, holder.paper.height = 210;
    // The loaded row names the album's copy. The name is set back to the file in the user folder,
    // which serves as the holder's picture folder below, so that a picture is copied before the
    // failure.
    holder.headerPictures[0].fileName = QStringLiteral("logo.png");
    CHeaderLiteralInfo label;
    label.leftRight = 1, label.headerNo = 1, label.indexNo = 1, label.text = QStringLiteral("二重");
    // The same index twice gives two rows with one key, and the second cannot be added.
    holder.headerLabels = {label, label};
    CLayoutAlbumSide s = side();
    s.holderPictureFolder = userFolder();
    CLayoutInserter inserter(*cache, s);
    int asked = 0;
    EXPECT_EQ(inserter.InsertFromHolder(holder, asked), -1);
    // No page exists yet, so the -1 cannot come from the check against page 1.
    EXPECT_EQ(inserter.LastFailure(), CLayoutInserter::WriteFailed);
    EXPECT_EQ(rowsOf(102), 0);
    EXPECT_EQ(rowCount(cache->m_sizes), 1) << "the paper this copy added went with it";
    EXPECT_EQ(albumFiles(), QStringList{QStringLiteral("Album001_AH10110101.png")});
    // A failed write shows no box from here; the caller learns of it through LastFailure.
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(insert(1), 102) << "the code is free again";
    // Layout 1, frames 2, photo slots 2, text boxes 2, text rows 4, frame tables 2, their cells 2,
    // header 1, header table 1 and header picture 1 make 18.
    EXPECT_EQ(rowsOf(101), 18) << "the first copy is untouched";
}

TEST_F(Insert, ALayoutUnlikePageOneIsRefusedWithItsMessageAndLeavesNothing)
{
    struct Case {
        const char* what;
        qint16 size;
        QString header;
        int result;
        QStringList messages;
    };
    // The refusal names page 1's header and the way to a layout the album takes.
    const QString headerText = QStringLiteral("ヘッダーが違うので挿入できません。\nこのアルバムのページのヘッダーは「工事写真帳」です。\n"
                                              "ヘッダーが「工事写真帳」のレイアウトを選べば挿入できます。");
    const QString paperText = QStringLiteral("用紙サイズが違うので挿入できません。");
    // When header and paper both differ, the header is checked first and one message is shown. A
    // layout without a header goes into an album whose page 1 has one.
    const Case cases[] = {
        {"same paper", 6, QStringLiteral("工事写真帳"), 102, {}},
        {"other paper", 8, QStringLiteral("工事写真帳"), -1, {paperText}},
        {"other header", 6, QStringLiteral("別"), -1, {headerText}},
        {"other header and paper: the header is told", 5, QStringLiteral("別"), -1, {headerText}},
        {"no header matches any", 6, QString(), 102, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The last case left page 1 set to a layout of the closed album; with that kept, the first
        // insert would be checked against it.
        pages = 0;
        UserLayout first;
        first.header = QStringLiteral("工事写真帳");
        writeUser(first);
        UserLayout second;
        second.code = 106, second.size = c.size, second.header = c.header, second.name = QStringLiteral("二つ目");
        // One frame instead of two makes the layouts unequal. With equal frames the case of the
        // same paper would reuse 101 and not give 102, since a different name does not count.
        second.frames = 1;
        writeUser(second);
        int asked = 0;
        ASSERT_EQ(insertPage(105, asked), 101);
        MessageBoxScript::clearShown();
        EXPECT_EQ(insert(106, asked), c.result);
        EXPECT_EQ(shown(), c.messages);
        if (c.result == -1) EXPECT_EQ(rowsOf(102), 0);
        EXPECT_EQ(rowCount(cache->m_sizes), 1) << "one paper row: the same paper, or a refused copy's paper went with it";
    }
}

TEST_F(Insert, AnEqualLayoutIsReusedAndTheCopyTakenOut)
{
    QFile logo(userFolder() + QStringLiteral("/logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("x");
    logo.close();
    UserLayout u;
    u.header = QStringLiteral("工事写真帳");
    u.pictures = {QStringLiteral("logo.png")};
    writeUser(u);
    UserLayout renamed = u;
    // Only the code, the name and the cell title differ from the first layout; the frames, the
    // header and the picture stay equal.
    renamed.code = 106, renamed.name = QStringLiteral("名前だけ違う"), renamed.cellTitle = QStringLiteral("セルも違う");
    writeUser(renamed);

    int asked = 0;
    EXPECT_EQ(insert(105, asked), 101);
    EXPECT_EQ(insert(105, asked), 102) << "no pages yet: no search";
    // From here on a page exists, so the search for an equal layout runs. Both 101 and 102 would
    // match, and 101 is the answer.
    pages = 1, firstPageLayout = 101;
    EXPECT_EQ(insert(105, asked), 101);
    EXPECT_EQ(insert(106, asked), 101) << "the name and frame table cells are not compared";
    // 103 is the code a copy would have had before the equal layout was found; the file list below
    // shows that its picture went too.
    EXPECT_EQ(rowsOf(103), 0);
    EXPECT_EQ(rowCount(cache->m_layouts), 2);
    EXPECT_EQ(albumFiles(), (QStringList{QStringLiteral("Album001_AH10110101.png"), QStringLiteral("Album001_AH10210101.png")}));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(shown().isEmpty());
}

// The two layouts differ in the link of row 1, 3 against 0, so they count as equal but for the
// links, and the user decides.
TEST_F(Insert, LayoutsDifferingOnlyInTheirXmlLinksAskOnce)
{
    UserLayout linked;
    linked.link = 3;
    writeUser(linked);
    UserLayout plain;
    plain.code = 106;
    writeUser(plain);
    int asked = 0;
    ASSERT_EQ(insertPage(105, asked), 101);

    struct Case {
        const char* what;
        int askedBefore;
        int answer;
        int result;
        int questions;
    };
    // The result 2 means declined and is not a layout code. In the last case the answer is No but
    // has no effect, because a count of 1 on entry keeps the box from being shown and the album's
    // layout is used.
    const Case cases[] = {
        {"yes: the album's layout", 0, IDYES, 101, 1},
        {"no: declined", 0, IDNO, 2, 1},
        {"asked already this command", 1, IDNO, 101, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxScript::clearShown();
        MessageBoxScript::set([&c](const ShownMessage&) { return c.answer; });
        asked = c.askedBefore;
        EXPECT_EQ(insert(106, asked), c.result);
        EXPECT_EQ(asked, 1);
        // Asserted, not just expected, because first() below needs a list that is not empty.
        ASSERT_EQ(MessageBoxScript::shown().size(), c.questions);
        if (c.questions)
            EXPECT_EQ(MessageBoxScript::shown().first().text,
                      QStringLiteral("XML連携設定が異なります。\n挿入を行うと、挿入先の設定に変更されます。\nよろしいですか？"));
        EXPECT_EQ(rowsOf(102), 0) << "a declined or reused copy is taken out";
        // The album is back to its one layout after each case, so the loop needs no new album.
        EXPECT_EQ(rowCount(cache->m_layouts), 1);
    }
}

TEST_F(Insert, AHolderIsWrittenUnderANewCodeAndCheckedOnlyInACreatedAlbum)
{
    ASSERT_EQ(insert(1), 101);
    CLayoutAllInfo holder;
    ASSERT_EQ(cache->LoadLayoutAllInfo(101, holder), 1);
    holder.layout.sizeCode = 2;  // another paper than page 1's
    pages = 1, firstPageLayout = 101;
    // The order matters: the first pass leaves its copy as 102, and the second one is refused, so
    // its rows under 103 must be gone.
    for (const bool created : {false, true}) {
        SCOPED_TRACE(created);
        CLayoutAlbumSide s = side();
        // With albumCreated false the other paper is taken without a check; with true the same
        // holder is refused.
        s.albumCreated = created;
        CLayoutInserter inserter(*cache, s);
        int asked = 0;
        EXPECT_EQ(inserter.InsertFromHolder(holder, asked), created ? -1 : 102);
    }
    CLayoutAllInfo copy;
    ASSERT_EQ(cache->LoadLayoutAllInfo(102, copy), 1);
    EXPECT_EQ(copy.frames.size(), holder.frames.size());
    EXPECT_EQ(copy.textRows.size(), holder.textRows.size());
    // The holder's rows were loaded from 101 and carry that code, so 102 shows that they were
    // given the new one on writing.
    EXPECT_EQ(copy.textRows.last().layoutCode, 102);
    EXPECT_EQ(rowsOf(103), 0);
}

// A layout the layout editor saved on its paper list's A4 goes into an album whose page 1 is a
// shipped A4 template, and an A3 one is refused: the templates name their papers by the list's
// codes.
TEST_F(Insert, AnEditorLayoutOnTheTemplatesPaperIsTakenIntoATemplateAlbum)
{
    const QString paperText = QStringLiteral("用紙サイズが違うので挿入できません。");
    // Both 6 and 106 pass against the same page 1, so two different size codes can count as one
    // paper, while 5 does not.
    const struct {
        qint16 size;
        int result;
        QStringList messages;
    } cases[] = {{6, 102, {}}, {106, 102, {}}, {5, -1, {paperText}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TearDown();
        SetUp();
        pages = 0;
        UserLayout mine;
        mine.size = c.size;
        writeUser(mine);
        int asked = 0;
        // Page 1 comes from shipped template 1, and the user's layout is the one being checked.
        ASSERT_EQ(insertPage(1, asked), 101);
        MessageBoxScript::clearShown();
        EXPECT_EQ(insert(105, asked), c.result);
        EXPECT_EQ(shown(), c.messages);
    }
}
