// The layout table classes and their library accessors over the shipped layout libraries and a
// real album database.
#include "albumdatabase.h"
#include "clsquorlan.h"
#include "cp932.h"
#include "database.h"
#include "layoutrecordfill.h"
#include "librarytable.h"
#include "recordset.h"
#include "testenv.h"

#include <QDir>
#include <algorithm>
#include <type_traits>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

QString userFolder() { return TestEnv::programFolder() + QStringLiteral("/User"); }
QString templateFolder() { return TestEnv::programFolder() + QStringLiteral("/Template"); }
QString userFile() { return userFolder() + QStringLiteral("/Layout2.pho"); }
QString tablesAlbumFolder() { return QDir(TestEnv::root()).filePath(QStringLiteral("Album001")); }

// The shipped libraries and a new album, open on one connection.
struct Libraries : ::testing::Test {
    // One connection carries the album, the user library and the template library; each table
    // class is built on it and picks its file by its table number.
    CAlbumDatabase db;
    void SetUp() override
    {
        // Seeding comes first because both library folders lie in the program folder.
        TestEnv::seedProgramFolder();
        QDir().mkpath(tablesAlbumFolder());
        ASSERT_TRUE(db.CreateAlbum(tablesAlbumFolder(), QStringLiteral("A.pho")));
        ASSERT_TRUE(db.OpenAlbum(tablesAlbumFolder(), QStringLiteral("A.pho"), 0)) << qPrintable(db.component()->LastError());
        openLibraries();
    }
    // An ASSERT that fails in here leaves only this function; SetUp itself goes on to its end.
    void openLibraries()
    {
        ASSERT_TRUE(db.OpenUserLibrary(userFolder(), QStringLiteral("Layout2.pho"), 0)) << qPrintable(db.component()->LastError());
        ASSERT_TRUE(db.OpenTemplateLibrary(templateFolder(), 0)) << qPrintable(db.component()->LastError());
    }
};

// The record read back after it was written as a new row, by the table's own reader.
template <class Table, class Record>
int readBack(Table& t, const Record& r, Record& out)
{
    // The choice has to be made at compile time: a size has a sizeCode and no layout code, so the
    // last branch would not compile for it. The test for a base class also holds for the class
    // itself, so album and library classes take the same branch.
    if constexpr (std::is_base_of_v<CSizeInfoTable, Table>) {
        return t.FindSize(r.sizeCode, out);
    } else if constexpr (std::is_base_of_v<CLayoutInfoTable, Table>) {
        return t.FindLayout(r.layoutCode, out);
    } else {
        QList<Record> rows;
        const int found = t.LoadByLayout(r.layoutCode, rows);
        // Exactly one row must carry the code. No row, or a second one, gives 0, which the caller
        // compares with 1.
        if (rows.size() != 1) return 0;
        out = rows.first();
        return found;
    }
}

template <class Record>
Record keyed(Record r)
{
    // 900 must be a code that the shipped libraries do not use, because readBack accepts only a
    // single row for it. Sizes get their own version below, with 90 as the size code.
    r.layoutCode = 900;
    return r;
}
template <>
CSizeInfo keyed(CSizeInfo r)
{
    r.sizeCode = 90;
    return r;
}

// Writes a record with every field set into the table and reads it back; the stream of the
// two must be the same, so every column of the record class is in the table with its type.
template <class Table, class Record>
void roundTrip(CAlbumDatabase& db, const char* where)
{
    SCOPED_TRACE(where);
    Table t(&db);
    ASSERT_TRUE(t.Open()) << qPrintable(db.component()->LastError());
    const Record r = keyed(filled<Record>());
    ASSERT_TRUE(t.AddNew());
    // WriteRecord only sets the columns of the row begun by AddNew; nothing is stored until
    // Update.
    EXPECT_EQ(t.WriteRecord(r), 1);
    ASSERT_TRUE(t.Update()) << "every column written exists and takes its value";
    Record back;
    EXPECT_EQ(readBack(t, r, back), 1);
    // The streams are compared because operator== of the records ignores codes and names and lets
    // corners differ slightly, so a lost column could slip through.
    EXPECT_EQ(streamOf(back), streamOf(r));
    EXPECT_TRUE(t.Close());
}

// The album class and the user library class are run with the same record type, so both tables
// must hold all of its fields.
template <class Album, class User, class Record>
void roundTripEverywhere(CAlbumDatabase& db, const char* what)
{
    SCOPED_TRACE(what);
    roundTrip<Album, Record>(db, "album");
    roundTrip<User, Record>(db, "user library");
}

// The column names and types of a table of a file, by their width-folded names.
QMap<QString, int> columnsOf(const QString& file, int tableNo)
{
    // The number leads to the name in the catalogue, and findTable looks that name up in the file.
    // Only numbers known to the catalogue may come in here, since the schema is used at once.
    const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(tableNo);
    db::Database f;
    f.open(file, db::Database::ReadOnly);
    QMap<QString, int> out;
    const db::TableDef def = f.tableDef(f.findTable(schema->name));
    // The map is sorted by the folded name, so two tables compare equal whatever the order of
    // their columns and the width of their letters. Two columns with the same folded name would
    // become one entry.
    for (const db::FieldInfo& field : def.fields()) out.insert(NameKey(field.name), int(field.type));
    return out;
}

}  // namespace

TEST_F(Libraries, EveryRecordKindRoundTripsThroughTheAlbumAndTheUserLibrary)
{
    // Each line writes one row into the album and one into the user library. The template library
    // is not written to.
    roundTripEverywhere<CSizeInfoTable, CUserSizeInfoTable, CSizeInfo>(db, "sizes");
    roundTripEverywhere<CLayoutInfoTable, CUserLayoutInfoTable, CLayoutInfo>(db, "layouts");
    roundTripEverywhere<CFrameCrdInfoTable, CUserFrameCrdInfoTable, CFrameCrdInfo>(db, "frames");
    roundTripEverywhere<CLiteralTextInfoTable, CUserLiteralTextInfoTable, CLiteralTextInfo>(db, "fixed texts");
    roundTripEverywhere<CTextCrdInfoTable, CUserTextCrdInfoTable, CTextCrdInfo>(db, "text areas");
    roundTripEverywhere<CPictureCrdInfoTable, CUserPictureCrdInfoTable, CPictureCrdInfo>(db, "picture slots");
    roundTripEverywhere<CRowCrdInfoTable, CUserRowCrdInfoTable, CRowCrdInfo>(db, "text rows");
    roundTripEverywhere<CHeaderSetInfoTable, CUserHeaderSetInfoTable, CHeaderSetInfo>(db, "headers");
    roundTripEverywhere<CSheetCrdInfoTable, CUserSheetCrdInfoTable, CSheetCrdInfo>(db, "header tables");
    roundTripEverywhere<CCellInfoTable, CUserCellInfoTable, CCellInfo>(db, "header cells");
    roundTripEverywhere<CStaticPicInfoTable, CUserStaticPicInfoTable, CStaticPicInfo>(db, "header pictures");
    roundTripEverywhere<CFrameSheetCrdInfoTable, CUserFrameSheetCrdInfoTable, CFrameSheetCrdInfo>(db, "frame tables");
    roundTripEverywhere<CFrameCellInfoTable, CUserFrameCellInfoTable, CFrameCellInfo>(db, "frame cells");
    roundTripEverywhere<CPicFrameLineInfoTable, CUserPicFrameLineInfoTable, CPicFrameLineInfo>(db, "picture borders");
    roundTripEverywhere<CHeaderLiteralInfoTable, CUserHeaderLiteralInfoTable, CHeaderLiteralInfo>(db, "header texts");
    // The punch tables are only opened; no record goes through them here.
    CUserPunchTable punches(&db);
    EXPECT_TRUE(punches.Open());
    CPunchTable albumPunches(&db);
    EXPECT_TRUE(albumPunches.Open());
}

TEST_F(Libraries, AccessorsOpenTheLibrariesOwnTableNumbers)
{
    struct Case {
        const char* what;
        int number, expected;
    };
    // The tables need not be open for this: the number is set when the object is made. One kind of
    // table has a different number in each file; frame cells are 40 in the user library, 66 in the
    // templates and 29 in the album.
    const Case cases[] = {
        {"user sizes", CUserSizeInfoTable(&db).tableNo(), 1},
        {"user layouts", CUserLayoutInfoTable(&db).tableNo(), 2},
        {"user punches", CUserPunchTable(&db).tableNo(), 4},
        {"user frame cells", CUserFrameCellInfoTable(&db).tableNo(), 40},
        {"user frame tables", CUserFrameSheetCrdInfoTable(&db).tableNo(), 39},
        {"user header texts", CUserHeaderLiteralInfoTable(&db).tableNo(), 50},
        {"template sizes", CTemplateSizeInfoTable(&db).tableNo(), 53},
        {"template rows", CTemplateRowCrdInfoTable(&db).tableNo(), 60},
        {"template header cells", CTemplateCellInfoTable(&db).tableNo(), 63},
        {"template frame cells", CTemplateFrameCellInfoTable(&db).tableNo(), 66},
        {"template picture borders", CTemplatePicFrameLineInfoTable(&db).tableNo(), 67},
        {"template header texts", CTemplateHeaderLiteralInfoTable(&db).tableNo(), 74},
        {"album frame cells", CFrameCellInfoTable(&db).tableNo(), 29},
        {"album frame tables", CFrameSheetCrdInfoTable(&db).tableNo(), 28},
    };
    for (const Case& c : cases) EXPECT_EQ(c.number, c.expected) << c.what;

    // Each library table has the columns of its user twin, with the same types; and the user
    // table has every column the album's table has.
    const QString templ = templateFolder() + QStringLiteral("/Template.PHO");
    // These are the 16 user library tables: the 15 record kinds of the round trip and the punches.
    for (const int user : {1, 2, 3, 4, 5, 6, 7, 8, 35, 36, 37, 38, 39, 40, 41, 50}) {
        SCOPED_TRACE(user);
        const int tmpl = quorlan::QuorlanCatalogue::counterpart(user, quorlan::TemplateLibrary);
        const int album = quorlan::QuorlanCatalogue::counterpart(user, quorlan::AlbumDatabase);
        // Without a counterpart there is no table to read, so the test stops before columnsOf is
        // asked for one.
        ASSERT_GT(tmpl, 0);
        ASSERT_GT(album, 0);
        // The user library is the yardstick for both comparisons. Comparing whole maps finds a
        // missing column, an extra one and a changed type alike.
        const QMap<QString, int> userColumns = columnsOf(userFile(), user);
        EXPECT_EQ(columnsOf(templ, tmpl), userColumns);
        EXPECT_EQ(columnsOf(tablesAlbumFolder() + QStringLiteral("/A.pho"), album), userColumns);
    }
}

TEST_F(Libraries, TheShippedTemplateLayoutOneReadsThroughTheMainProgramsNames)
{
    CTemplateLayoutInfoTable layouts(&db);
    ASSERT_TRUE(layouts.Open());
    CLayoutInfo info;
    ASSERT_EQ(layouts.FindLayout(1, info), 1);
    EXPECT_EQ(info.layoutName, QStringLiteral("Ａ４縦 写真３枚（説明文付）"));
    EXPECT_EQ(info.frameCount, 3);
    EXPECT_EQ(info.sizeCode, 6) << "the layout editor's code of Ａ４縦";
    // `info` is used again at the end of the test for its size code, so a search that finds
    // nothing must leave the earlier record standing.
    EXPECT_EQ(layouts.FindLayout(99, info), 0);

    CTemplateFrameCrdInfoTable frames(&db);
    ASSERT_TRUE(frames.Open());
    QList<CFrameCrdInfo> frameRows;
    EXPECT_EQ(frames.LoadByLayout(1, frameRows), 1);
    ASSERT_EQ(frameRows.size(), 3);
    // The second of the three frames is 200 - 25 = 175 wide and 191 - 106 = 85 high.
    EXPECT_EQ(frameRows[1].corners.upperLeft, CLayoutCornerPoint(25, 106));
    EXPECT_EQ(frameRows[1].corners.lowerRight, CLayoutCornerPoint(200, 191));

    CTemplatePictureCrdInfoTable pictures(&db);
    ASSERT_TRUE(pictures.Open());
    QList<CPictureAreaInfo> pictureSlots;
    // Takes the areas of the first frame only, so one slot is expected although the layout has
    // three frames.
    EXPECT_EQ(pictures.LoadFrameOneAreas(1, pictureSlots), 1);
    ASSERT_EQ(pictureSlots.size(), 1);
    EXPECT_EQ(pictureSlots[0].corners.lowerRight, CLayoutCornerPoint(113, 85));

    CTemplateTextCrdInfoTable texts(&db);
    ASSERT_TRUE(texts.Open());
    QList<CTextAreaInfo> areas;
    EXPECT_EQ(texts.LoadFrameOneAreas(1, areas), 1);
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas[0].rowCount, 8);

    CTemplateRowCrdInfoTable rows(&db);
    ASSERT_TRUE(rows.Open());
    QList<CRowCrdInfo> rowRecords;
    EXPECT_EQ(rows.LoadByLayout(1, rowRecords), 1);
    // The rows are loaded for the whole layout, while the text area above was that of frame one: 8
    // rows in each of 3 frames make 24.
    EXPECT_EQ(rowRecords.size(), 3 * 8) << "every frame carries the text box's rows";
    ASSERT_FALSE(rowRecords.isEmpty());
    // The underline has to run from left to right with a real length; equal ends would draw
    // nothing.
    EXPECT_GT(rowRecords[0].underlineEnd.X, rowRecords[0].underlineStart.X);

    CTemplateLiteralTextInfoTable literals(&db);
    ASSERT_TRUE(literals.Open());
    // A successful seek leaves the table on the row it found, and GetString then reads from that
    // row.
    ASSERT_EQ(literals.SeekHeaderText(1), 1);
    QString text;
    EXPECT_TRUE(literals.GetString(QStringLiteral("文字列"), text));
    EXPECT_EQ(text, QStringLiteral("工事写真帳"));

    // The layout comes from the template library but its paper from the user library, so size
    // codes must mean the same in both files. Code 6 gives 210 by 297, the millimetres of an
    // upright A4 sheet.
    CUserSizeInfoTable sizes(&db);
    ASSERT_TRUE(sizes.Open());
    CSizeInfo paper;
    ASSERT_EQ(sizes.FindSize(info.sizeCode, paper), 1);
    EXPECT_EQ(paper.sizeName, QStringLiteral("Ａ４縦"));
    EXPECT_EQ(paper.height, 297);
    EXPECT_EQ(paper.width, 210);
}

TEST_F(Libraries, HalfWidthCoordinateColumnsReadThroughTheFullWidthNames)
{
    // A user library whose frame, text box, picture slot and row tables spell their coordinate
    // columns with half-width letters, as the layout program names them.
    ASSERT_TRUE(db.CloseUserLibrary(true));
    {
        // The file is opened directly here, which is why the user library was closed on the shared
        // connection first and is opened again only after this block.
        db::Database f;
        f.open(userFile());
        for (const int user : {3, 6, 7, 8}) {
            const QString name = quorlan::QuorlanCatalogue::table(user)->name;
            db::TableDef def = f.tableDef(name);
            db::TableDef half(name);
            // Each field is taken by value because its name is changed before it goes into the new
            // definition; types and sizes stay as they were.
            for (db::FieldInfo field : def.fields()) {
                // U+FF38 and U+FF39 are the full-width X and Y.
                field.name.replace(QChar(0xFF38), QLatin1Char('X')).replace(QChar(0xFF39), QLatin1Char('Y'));
                half.appendField(field);
            }
            // The indexes have to be added to the new definition as well, or the rebuilt table
            // would have none.
            for (const db::IndexInfo& index : def.indexes()) half.appendIndex(index);
            // The old table must go first because the new one takes its name. Its rows go with it;
            // the round trips below need only the row they write themselves.
            f.dropTable(name);
            f.createTable(half);
            const db::TableDef made = f.tableDef(name);
            int halfWidth = 0;
            // The character compared is the half-width X, which a full-width one does not match,
            // so the count shows that createTable kept the new spelling.
            for (const db::FieldInfo& field : made.fields()) halfWidth += field.name.contains(QLatin1Char('X'));
            EXPECT_GT(halfWidth, 0) << qPrintable(name);
        }
        f.close();
    }
    ASSERT_TRUE(db.OpenUserLibrary(userFolder(), QStringLiteral("Layout2.pho"), 0)) << qPrintable(db.component()->LastError());
    // A second, read-only look at the file after the library was opened again: opening must not
    // have turned the names back, or the round trips would prove nothing.
    db::Database check;
    check.open(userFile(), db::Database::ReadOnly);
    bool anyHalf = false;
    const db::TableDef frames = check.tableDef(QStringLiteral("フレーム"));
    for (const db::FieldInfo& field : frames.fields())
        anyHalf = anyHalf || field.name == QStringLiteral("左上X座標");
    check.close();
    ASSERT_TRUE(anyHalf) << "the file keeps its half-width spelling";

    // Only the user library classes run here, because only that file was rewritten.
    roundTrip<CUserFrameCrdInfoTable, CFrameCrdInfo>(db, "frames");
    roundTrip<CUserTextCrdInfoTable, CTextCrdInfo>(db, "text areas");
    roundTrip<CUserPictureCrdInfoTable, CPictureCrdInfo>(db, "picture slots");
    roundTrip<CUserRowCrdInfoTable, CRowCrdInfo>(db, "text rows");
}

// A printed album shows the photo's information in the text rows and the page number at the
// foot: every template's rows are linked to photo items and it has a page-number footer.
TEST(ShippedTemplates, TextRowsAreLinkedToPhotoItemsAndTheFooterShowsThePageNumber)
{
    struct Case {
        int layout;
        // 0 is a row without a link. The count check below multiplies the links by the number of
        // frames: layout 1 has 6 in each of 3 frames, so 18 linked rows.
        QList<int> rowLinks;  // frame 1, row by row
    };
    // This test has no fixture and reads the file directly, so it has to seed the program folder
    // itself.
    TestEnv::seedProgramFolder();
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 0, 0}}, {2, {4}}, {3, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}}, {4, {4, 6}},
        {5, {1, 2, 4, 5, 6, 0}},       {6, {1, 2, 4, 5, 6, 0}}, {7, {1, 4, 6}},
    };
    db::Database file;
    file.open(templateFolder() + QStringLiteral("/Template.PHO"), db::Database::ReadOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        QList<int> links;
        // The order by index and then by row makes the list comparable place by place; without it
        // the rows could come in another order.
        auto rows = file.openRecordset(QStringLiteral("SELECT [ＸＭＬ連携] FROM [行] WHERE [レイアウトコード] = ? AND [フレームコード] = 1 "
                                                      "ORDER BY [インデックス№], [行№]"),
                                       db::RecordsetType::Snapshot, 0, {c.layout});
        // The recordset opens on its first row, so the loop tests for the end before it reads.
        for (; !rows->isEOF(); rows->moveNext()) links << rows->value(0).toInt();
        EXPECT_EQ(links, c.rowLinks);
        // Every frame carries frame 1's links: the information copy reads frame 1's.
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [行] WHERE [レイアウトコード] = ? AND [ＸＭＬ連携] <> 0"), {c.layout}).toInt(),
                  file.scalar(QStringLiteral("SELECT [フレーム数] FROM [レイアウト] WHERE [レイアウトコード] = ?"), {c.layout}).toInt() *
                      int(std::count_if(c.rowLinks.begin(), c.rowLinks.end(), [](int l) { return l != 0; })));
        auto footer = file.openRecordset(QStringLiteral("SELECT [文字列], [編集文字列] FROM [固定文字列] WHERE [レイアウトコード] = ? AND "
                                                        "[インデックス№] BETWEEN 11 AND 13"),
                                         db::RecordsetType::Snapshot, 0, {c.layout});
        // Must stop here when nothing was found, since the two reads below need a current row.
        ASSERT_FALSE(footer->isEOF()) << "no footer line";
        // The second column selected is the edit text, which holds the page number's sign; the
        // plain text beside it must be empty. Only the first row found is looked at.
        EXPECT_EQ(footer->value(1).toString(), QStringLiteral("n"));
        EXPECT_TRUE(footer->value(0).toString().isEmpty());
    }
}
