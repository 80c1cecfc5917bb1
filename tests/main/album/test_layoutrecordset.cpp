// The album database connection and the table base class over a real album database.
#include "albumdatabase.h"
#include "clsquorlan.h"
#include "layoutrecordset.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A table class as the record classes make them: only the number is its own.
class Table : public CLayoutRecordset {
public:
    // The number decides which table Open takes; a number the component does not know makes Open
    // fail.
    Table(CAlbumDatabase* db, int number) : CLayoutRecordset(db) { m_tableNo = number; }
};

QString albumFolder() { return QDir(TestEnv::root()).filePath(QStringLiteral("Album001")); }
const QString kAlbum = QStringLiteral("Album001.pho");

// The tests declare this before their tables, so the tables, which were given a pointer to `db`,
// are destroyed first. The checks are EXPECT because ASSERT returns from its function and cannot
// be used in a constructor; a failed open therefore does not stop the test.
struct OpenAlbum {
    CAlbumDatabase db;
    OpenAlbum()
    {
        QDir().mkpath(albumFolder());
        // Created with two separators at the end and opened without them: both calls must reach
        // the same file.
        EXPECT_TRUE(db.CreateAlbum(albumFolder() + QStringLiteral("//"), kAlbum));
        EXPECT_TRUE(db.OpenAlbum(albumFolder(), kAlbum, 0)) << qPrintable(db.component()->LastError());
    }
};

// Adding is a fixed sequence: AddNew, then the setters, then Update to store the row. An ASSERT
// that fails in here leaves only this helper, and the calling test goes on.
void addFrame(Table& t, qint32 frame)
{
    ASSERT_TRUE(t.AddNew());
    EXPECT_TRUE(t.SetLong(QStringLiteral("フレーム№"), frame));
    EXPECT_TRUE(t.SetLong(QStringLiteral("前ポインタ"), -1));
    ASSERT_TRUE(t.Update());
}

}  // namespace

TEST(AlbumDatabase, FoldersLoseTheirTrailingSeparatorsOnly)
{
    EXPECT_EQ(CAlbumDatabase::WithoutTrailingSeparators(QStringLiteral("/a/b///")), QStringLiteral("/a/b"));
    EXPECT_EQ(CAlbumDatabase::WithoutTrailingSeparators(QStringLiteral("/a/b\\")), QStringLiteral("/a/b"));
    EXPECT_EQ(CAlbumDatabase::WithoutTrailingSeparators(QStringLiteral("/a/b")), QStringLiteral("/a/b"));
    // A path made only of a separator is the root, so the stripping must not go on until the text
    // is empty.
    EXPECT_EQ(CAlbumDatabase::WithoutTrailingSeparators(QStringLiteral("/")), QStringLiteral("/"));
    CAlbumDatabase db;
    db.SetWorkFolder(QStringLiteral("/work/album//"));
    EXPECT_EQ(db.component()->GetWorkFolder(), QStringLiteral("/work/album"));
}

TEST(AlbumDatabase, AlbumChangesAreKeptOrDiscardedAtTheClose)
{
    OpenAlbum a;
    {
        // The block closes and destroys the table before the album is closed, so this first round
        // is the plain case; the second round closes the album with the table still open.
        Table frames(&a.db, 10);
        ASSERT_TRUE(frames.Open());
        addFrame(frames, 1);
        EXPECT_TRUE(frames.Close());
    }
    EXPECT_TRUE(a.db.CloseAlbum(true));
    EXPECT_TRUE(a.db.CloseAlbum(true)) << "closing a closed album counts as closed";

    ASSERT_TRUE(a.db.OpenAlbum(albumFolder(), kAlbum, 0));
    Table frames(&a.db, 10);
    ASSERT_TRUE(frames.Open());
    addFrame(frames, 2);
    // Closing with false drops the changes of this session, frame 2, and ends the recordset that
    // `frames` still has open.
    EXPECT_TRUE(a.db.CloseAlbum(false));
    EXPECT_FALSE(frames.MoveFirst()) << "the recordset of a closed album is spent";
    // 7 is a marker: a read that fails must leave the caller's variable alone.
    qint32 n = 7;
    EXPECT_FALSE(frames.GetLong(QStringLiteral("フレーム№"), n));
    EXPECT_EQ(n, 7);

    ASSERT_TRUE(a.db.OpenAlbum(albumFolder(), kAlbum, 0));
    // The same table object can be opened again once the album is open. Frame 1 was kept and frame
    // 2 discarded, so the last row has to be 1.
    ASSERT_TRUE(frames.Open());
    ASSERT_TRUE(frames.MoveLast());
    ASSERT_TRUE(frames.GetLong(QStringLiteral("フレーム№"), n));
    EXPECT_EQ(n, 1);

    // Creating an existing album leaves it alone and succeeds.
    EXPECT_TRUE(a.db.CreateAlbum(albumFolder(), kAlbum));
    // A table number the component does not know.
    Table unknown(&a.db, 23);
    EXPECT_FALSE(unknown.Open());
    EXPECT_TRUE(unknown.IsEOF());
}

TEST(AlbumDatabase, MissingOrDamagedAlbumFailsToOpen)
{
    CAlbumDatabase db;
    QDir().mkpath(albumFolder());
    // Only the folder has been made at this point, so a file that is not there must be reported
    // and not created in passing.
    EXPECT_FALSE(db.OpenAlbum(albumFolder(), kAlbum, 0));
    QFile f(QDir(albumFolder()).filePath(kAlbum));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, '\x01'));
    f.close();
    EXPECT_FALSE(db.OpenAlbum(albumFolder(), kAlbum, 0));
    EXPECT_FALSE(db.component()->LastError().isEmpty());
    // The size is still the 2048 bytes written above: a failed open neither truncates nor extends
    // the file.
    EXPECT_EQ(QFileInfo(f.fileName()).size(), 2048);
}

TEST(LayoutRecordset, PositionAndEditFollowTheRecordset)
{
    OpenAlbum a;
    // IsEOF answers with a number, -1 for yes, so the checks compare with -1 and not with true.
    Table frames(&a.db, 10);
    // No recordset yet: every test of the position answers "at the end", nothing throws.
    EXPECT_EQ(frames.IsEOF(), -1);
    EXPECT_FALSE(frames.MoveFirst());
    EXPECT_FALSE(frames.Edit());
    EXPECT_FALSE(frames.AddNew());

    ASSERT_TRUE(frames.Open());
    EXPECT_FALSE(frames.MoveFirst()) << "empty table";
    EXPECT_FALSE(frames.MoveLast());
    // Frames 1, 2 and 7 leave a gap, which the seeks for 3 fall into, and 8 lies past the end.
    for (qint32 n : {1, 2, 7}) addFrame(frames, n);

    // A row of 0 can stand for "none" because no frame here has that number. Seeking 3 finds
    // nothing as an equal key but gives 7 as the next one not less; seeking 8 finds nothing either
    // way.
    struct Case {
        const char* name;
        bool notLess;
        qint32 key;
        qint32 row;  // 0: none
    } const cases[] = {
        {"equal, present", false, 2, 2},
        {"equal, absent", false, 3, 0},
        {"not less, present", true, 2, 2},
        {"not less, absent gives the next greater", true, 3, 7},
        {"not less, past the end", true, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool found = c.notLess ? frames.SeekNotLess({c.key}) : frames.SeekEqual({c.key});
        EXPECT_EQ(found, c.row != 0);
        if (c.row) {
            EXPECT_TRUE(frames.IsFrameNo(c.row));
        } else {
            EXPECT_EQ(frames.IsEOF(), -1);
            // The case before had found row 2. After a failed seek that row must not stay current,
            // or Edit and Delete would hit a row nobody asked for.
            EXPECT_FALSE(frames.Edit()) << "no row to edit after a failed seek";
            EXPECT_FALSE(frames.Delete());
        }
    }

    ASSERT_TRUE(frames.SeekEqual({7}));
    ASSERT_TRUE(frames.Edit());
    EXPECT_TRUE(frames.SetLong(QStringLiteral("次ポインタ"), 1));
    EXPECT_FALSE(frames.SetLong(QStringLiteral("無い列"), 1)) << "unknown column";
    ASSERT_TRUE(frames.Update());
    // Update ends the edit, so a setter needs a new Edit first; the row stays current and can
    // still be read below.
    EXPECT_FALSE(frames.SetLong(QStringLiteral("次ポインタ"), 2)) << "not editing";
    qint32 next = 0;
    ASSERT_TRUE(frames.GetLong(QStringLiteral("次ポインタ"), next));
    EXPECT_EQ(next, 1);
    ASSERT_TRUE(frames.SeekEqual({1}));
    ASSERT_TRUE(frames.Delete());
    ASSERT_TRUE(frames.MoveFirst());
    EXPECT_TRUE(frames.IsFrameNo(2));
    // Rows 2 and 7 are left. The first step reaches 7, the second goes past the last row and still
    // succeeds, and only a step from the end fails.
    ASSERT_TRUE(frames.MoveNext());
    ASSERT_TRUE(frames.MoveNext());
    EXPECT_EQ(frames.IsEOF(), -1);
    EXPECT_FALSE(frames.MoveNext());
}

TEST(LayoutRecordset, TypedValuesNullsFlagsCornersAndFonts)
{
    OpenAlbum a;
    Table sheets(&a.db, 25);  // a header table of a layout: corners, font, flag, short and long
    ASSERT_TRUE(sheets.Open());
    ASSERT_TRUE(sheets.AddNew());
    EXPECT_TRUE(sheets.SetLong(QStringLiteral("レイアウトコード"), 120));
    EXPECT_TRUE(sheets.SetShort(QStringLiteral("左右タイプ"), 1));
    EXPECT_TRUE(sheets.SetShort(QStringLiteral("ヘッダー№"), 1));
    EXPECT_TRUE(sheets.SetShort(QStringLiteral("表№"), 2));
    // A yes goes in as -1 through a byte setter and must come back from GetFlag as -1, not as 255.
    EXPECT_TRUE(sheets.SetByte(QStringLiteral("枠線有無"), -1));
    CLayoutCorners c;
    c.upperLeft = {1, 2};
    c.lowerLeft = {1, 9};
    c.upperRight = {8, 2};
    c.lowerRight = {8, 9};
    EXPECT_TRUE(sheets.SetCorners(c));
    TFontInfo font;
    font.name = QStringLiteral("ＭＳ ゴシック");
    font.size = 12;
    font.bold = -1;
    font.italic = 256;  // a flag whose low byte is 0 is still a yes
    font.colour = 0x0000FF;
    font.alignment = 1;
    EXPECT_TRUE(sheets.SetFont(font));
    ASSERT_TRUE(sheets.Update());

    // The key has four parts in the order of the index: layout code, left/right type, header
    // number, table number. The casts to short give the parts the types of their columns. Further
    // down {121} alone is enough, as leading parts may be sought without the rest.
    ASSERT_TRUE(sheets.SeekEqual({120, short(1), short(1), short(2)}));
    EXPECT_TRUE(sheets.IsLayoutCode(120));
    EXPECT_FALSE(sheets.IsLayoutCode(121));
    qint32 flag = 0;
    ASSERT_TRUE(sheets.GetFlag(QStringLiteral("枠線有無"), flag));
    EXPECT_EQ(flag, -1);
    CLayoutCorners back;
    ASSERT_TRUE(sheets.GetCorners(back));
    EXPECT_EQ(back, c);
    EXPECT_EQ(back.lowerLeft.Y, 9);
    double l = 0, t = 0, r = 0, b = 0;
    // The rectangle is taken from the corners: left 1, top 2, right 8, bottom 9. The four values
    // all differ, so a swapped side would show.
    ASSERT_TRUE(sheets.GetRect(l, t, r, b));
    EXPECT_EQ(QList<double>({l, t, r, b}), QList<double>({1, 2, 8, 9}));
    TFontInfo fontBack;
    ASSERT_TRUE(sheets.GetFont(fontBack));
    EXPECT_EQ(fontBack.name, font.name);
    EXPECT_EQ(fontBack.bold, -1);
    EXPECT_EQ(fontBack.italic, -1);
    EXPECT_EQ(fontBack.colour, 0x0000FF);
    double x = 0;
    ASSERT_TRUE(sheets.GetDouble(QStringLiteral("左上X座標"), x)) << "half-width spelling";
    EXPECT_EQ(x, 1);

    // Null columns: numbers keep their value, strings empty.
    qint32 colour = 42;
    QString text = QStringLiteral("old");
    ASSERT_TRUE(sheets.AddNew());
    EXPECT_TRUE(sheets.SetLong(QStringLiteral("レイアウトコード"), 121));
    EXPECT_TRUE(sheets.SetShort(QStringLiteral("左右タイプ"), 1));
    EXPECT_TRUE(sheets.SetShort(QStringLiteral("ヘッダー№"), 1));
    EXPECT_TRUE(sheets.SetShort(QStringLiteral("表№"), 1));
    ASSERT_TRUE(sheets.Update());
    ASSERT_TRUE(sheets.SeekEqual({121}));
    EXPECT_FALSE(sheets.GetLong(QStringLiteral("枠線線色"), colour));
    EXPECT_EQ(colour, 42);
    EXPECT_FALSE(sheets.GetString(QStringLiteral("フォント名"), text));
    EXPECT_TRUE(text.isEmpty());
    // Set again because the Null read has just emptied it. A column that does not exist gives the
    // same answer as a Null, so a caller cannot tell the two apart by the result.
    text = QStringLiteral("old");
    EXPECT_FALSE(sheets.GetString(QStringLiteral("無い列"), text));
    EXPECT_TRUE(text.isEmpty());

    // Cell data of a header table cell.
    Table cells(&a.db, 26);
    ASSERT_TRUE(cells.Open());
    ASSERT_TRUE(cells.AddNew());
    // The results of these setters are not looked at; a column that failed to take its value shows
    // in the comparisons after the row is read back.
    cells.SetLong(QStringLiteral("レイアウトコード"), 120);
    cells.SetShort(QStringLiteral("左右タイプ"), 1);
    cells.SetShort(QStringLiteral("ヘッダー№"), 1);
    cells.SetShort(QStringLiteral("表№"), 1);
    cells.SetShort(QStringLiteral("セル№"), 3);
    cells.SetString(QStringLiteral("タイトル"), QStringLiteral("工種"));
    cells.SetDouble(QStringLiteral("行高さ"), 7.5);
    ASSERT_TRUE(cells.Update());
    ASSERT_TRUE(cells.MoveFirst());
    CTableCellData cell;
    // False does not mean that nothing was read: the number, title and height are filled in
    // although two other columns are Null.
    EXPECT_FALSE(cells.GetCellData(cell)) << "表示タイトル and 共有指定 are Null";
    EXPECT_EQ(cell.cellNo, 3);
    EXPECT_EQ(cell.title, QStringLiteral("工種"));
    EXPECT_TRUE(cell.shownTitle.isEmpty());
    EXPECT_EQ(cell.rowHeight, 7.5);
}

TEST(LayoutRecordset, QueryOnTheXmlLinks)
{
    OpenAlbum a;
    Table xml(&a.db, 77);
    ASSERT_TRUE(xml.Open());
    ASSERT_TRUE(xml.AddNew());
    xml.SetLong(QStringLiteral("フレーム№"), 5);
    xml.SetLong(QStringLiteral("インデックス№"), 1);
    xml.SetString(QStringLiteral("XMLID"), QStringLiteral("31"));
    ASSERT_TRUE(xml.Update());

    Table query(&a.db, 77);
    // The question mark takes its value from the list, given as text because the id was stored as
    // text. The query opens its own recordset while `xml` keeps the table open.
    ASSERT_TRUE(query.OpenQuery(QStringLiteral("SELECT * FROM XML WHERE (XML.XMLID = ?);"), {QStringLiteral("31")}));
    // OpenQuery leaves the recordset on its first row, so no MoveFirst is needed.
    EXPECT_TRUE(query.IsFrameNo(5));
    EXPECT_TRUE(query.CloseQuery());
    EXPECT_FALSE(query.hasRecordset());
    // SQL naming a table that does not exist comes back as false; the caller has no exception to
    // catch.
    EXPECT_FALSE(query.OpenQuery(QStringLiteral("SELECT * FROM Missing;")));
}
