// The check result list: rows written to temporary files and read back, by number and in
// order, across the file boundary; replacing the rows of one key; the saved CSV.
#include "checkresultlist.h"
#include "cp932.h"
#include "qstringprint.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An empty photoId builds a row about the work itself, with no photo title. Any other id builds a
// photo row whose title ends in that id, so "5" gives 写真5. The id is also stored as PhotoId, the
// key that ReplaceRows matches on. PhotoFile is not set here and stays empty.
CheckResultRow makeRow(const QString& photoId, const QString& item, const QString& content = QStringLiteral("必須項目が記入されていません。"))
{
    return {QStringLiteral("警告"), photoId.isEmpty() ? QStringLiteral("工事情報") : QStringLiteral("写真情報"),
            photoId.isEmpty() ? QString() : QStringLiteral("写真") + photoId, item, content, photoId};
}

// Every row of the list in order, read with MoveFirst / MoveNext.
QList<CheckResultRow> readAll(CCheckResultList& list)
{
    // The loop ends on the -1 that a move past the last row returns, so an empty list yields no
    // rows. Reading moves the list's own current row and leaves it on the last one, so callers
    // that need a position must call MoveTo afterwards.
    QList<CheckResultRow> rows;
    for (int r = list.MoveFirst(); r > 0; r = list.MoveNext()) rows << list.CurrentRow();
    return rows;
}

QStringList itemsOf(const QList<CheckResultRow>& rows)
{
    QStringList items;
    for (const CheckResultRow& r : rows) items << r.Item;
    return items;
}

// Compares the six texts a saved CSV record holds. PhotoFile is left out because SaveAs does not
// write it, so a row parsed back from a file could not match on it.
bool sameSavedTexts(const CheckResultRow& a, const CheckResultRow& b)
{
    return a.Severity == b.Severity && a.Place == b.Place && a.PhotoTitle == b.PhotoTitle && a.Item == b.Item
        && a.Content == b.Content && a.PhotoId == b.PhotoId;
}

// For rows read from the list itself, where PhotoFile must survive as well.
bool sameRow(const CheckResultRow& a, const CheckResultRow& b) { return sameSavedTexts(a, b) && a.PhotoFile == b.PhotoFile; }

// Texts a producer may hand over: separators, quotes, line ends, double-byte and long texts.
const QList<CheckResultRow>& awkwardRows()
{
    // Tests pick rows by position, so keep the order: the third has line ends, the fourth has the
    // 600-character item, and the last has the characters that code page 932 lacks. The row of
    // empty texts must still count as a row. Add new rows before the last one and after the
    // fourth.
    static const QList<CheckResultRow> rows = {
        {QStringLiteral("警告"), QStringLiteral("工事情報"), QString(), QStringLiteral("[工事名称] 第1工区,第2工区"),
         QStringLiteral("文字数が不正です。"), QString()},
        {QStringLiteral("注意"), QStringLiteral("写真情報"), QStringLiteral("\"着工前\" 全景"), QStringLiteral("[写真タイトル] \"\"\""),
         QStringLiteral("記入は不要です。"), QStringLiteral("12")},
        {QString(), QStringLiteral("写真情報"), QStringLiteral("一行目\n二行目\r\n三行目"), QStringLiteral("[備考] ,\n\","),
         QStringLiteral("内容が不正です。"), QStringLiteral("7")},
        {QStringLiteral("警告"), QStringLiteral("写真情報"), QStringLiteral("髙﨑～①ｱｲｳ表ソ"), QString(600, QChar(0x6F22)),
         QStringLiteral("禁則文字が入力されています。"), QStringLiteral("8")},
        {QString(), QString(), QString(), QString(), QString(), QString()},
        // Characters code page 932 lacks stay as they are (no "?").
        {QStringLiteral("警告"), QStringLiteral("写真情報"), QStringLiteral("足場😀点検 ∑①"), QStringLiteral("[写真タイトル] 𠮷野家 \u00e9"),
         QStringLiteral("禁則文字が入力されています。"), QStringLiteral("9"), QStringLiteral("IMG_0009.JPG")},
    };
    return rows;
}

}  // namespace

TEST(CheckResultList, RowsComeBackUnchangedInOrderAndByNumber)
{
    CCheckResultList list;
    for (const CheckResultRow& r : awkwardRows()) list.AddRow(r);
    ASSERT_EQ(list.GetCount(), awkwardRows().size());

    const QList<CheckResultRow> read = readAll(list);
    ASSERT_EQ(read.size(), awkwardRows().size());
    // The message is cut to 40 characters because the fourth row's item alone has 600.
    for (int i = 0; i < read.size(); ++i) EXPECT_TRUE(sameRow(read[i], awkwardRows()[i])) << "row " << i + 1 << ": " << read[i].Item.left(40).toStdString();

    // A long record (over a thousand bytes) is read whole, and the rows after it stay in step.
    ASSERT_EQ(list.MoveTo(4), 4);
    EXPECT_EQ(list.CurrentRow().Item.size(), 600);
    EXPECT_EQ(list.MoveNext(), 5);
    ASSERT_EQ(list.MoveTo(3), 3);
    QString title, item, id;
    EXPECT_EQ(list.GetPhotoTitle(&title), 1);
    EXPECT_EQ(list.GetItem(&item), 1);
    // A null target is accepted and still reports success.
    EXPECT_EQ(list.GetItem(nullptr), 1);
    EXPECT_EQ(list.GetPhotoId(&id), 1);
    EXPECT_EQ(title, QStringLiteral("一行目\n二行目\r\n三行目"));
    EXPECT_EQ(item, QStringLiteral("[備考] ,\n\","));
    EXPECT_EQ(id, QStringLiteral("7"));
}

TEST(CheckResultList, PositionsOutsideTheRowsFailAndKeepTheCurrentRow)
{
    CCheckResultList empty;
    // With no rows every move gives -1, even MoveTo(1), because the first row number does not
    // exist yet.
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.MoveFirst(), -1);
    EXPECT_EQ(empty.MoveNext(), -1);
    EXPECT_EQ(empty.MoveTo(1), -1);

    CCheckResultList list;
    list.AddRow(makeRow(QString(), QStringLiteral("a")));
    list.AddRow(makeRow(QString(), QStringLiteral("b")));
    ASSERT_EQ(list.MoveTo(2), 2);
    // Rows are numbered from 1, so with two rows 0 and -1 lie below the range and 3 is one past
    // it. Each refused move, like the MoveNext from the last row that follows, must leave row 2
    // current and readable.
    for (int n : {0, -1, 3}) EXPECT_EQ(list.MoveTo(n), -1) << n;
    EXPECT_EQ(list.MoveNext(), -1);
    EXPECT_EQ(list.GetCurrentRowNumber(), 2);
    EXPECT_EQ(list.CurrentRow().Item, QStringLiteral("b"));
}

TEST(CheckResultList, TemporaryFilesAreUniqueInTheTemporaryFolderAndGoWithTheList)
{
    QStringList paths;
    {
        // Both lists are destroyed at the end of this block, while paths outlives it so that the
        // removal of the files can be checked.
        CCheckResultList a, b;
        a.AddRow(makeRow(QString(), QStringLiteral("a")));
        paths = a.TempFilePaths() + b.TempFilePaths();
        // Two paths are expected although b never received a row: a list has its file from the
        // start.
        ASSERT_EQ(paths.size(), 2);
        EXPECT_NE(paths[0], paths[1]);
        for (const QString& p : paths) {
            EXPECT_EQ(QFileInfo(p).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath()) << p.toStdString();
            EXPECT_TRUE(QFileInfo(p).fileName().startsWith(QStringLiteral("dcr"))) << p.toStdString();
            EXPECT_FALSE(p.startsWith(TestEnv::programFolder())) << p.toStdString();
            EXPECT_TRUE(QFile::exists(p));
        }
    }
    for (const QString& p : paths) EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
}

TEST(CheckResultList, RowsAcrossTheFileBoundaryReadInOrderAndByNumber)
{
    CCheckResultList list;
    // Two rows beyond the boundary: the first file is full, and the second holds rows kRowsPerFile
    // + 1 and kRowsPerFile + 2.
    const int total = CCheckResultList::kRowsPerFile + 2;
    for (int i = 1; i <= total; ++i) list.AddRow(makeRow(QString::number(i), QString::number(i)));
    EXPECT_EQ(list.TempFilePaths().size(), 2);

    int n = 0;
    for (int r = list.MoveFirst(); r > 0; r = list.MoveNext()) {
        ++n;
        // Stops at the first wrong row, since one slip would make every later row fail too.
        if (list.CurrentRow().Item != QString::number(n)) {
            ADD_FAILURE() << "row " << n << " read as " << list.CurrentRow().Item.toStdString();
            break;
        }
    }
    EXPECT_EQ(n, total);
    // Covers the last row of the first file, the first and last rows of the second, and then a
    // jump back from the second file into the first.
    for (int r : {CCheckResultList::kRowsPerFile, CCheckResultList::kRowsPerFile + 1, total, 1}) {
        ASSERT_EQ(list.MoveTo(r), r);
        EXPECT_EQ(list.CurrentRow().Item, QString::number(r));
    }
    // Crossing the boundary right after a jump is checked apart from the full pass above, where
    // the first file was read from its start.
    ASSERT_EQ(list.MoveTo(CCheckResultList::kRowsPerFile), CCheckResultList::kRowsPerFile);
    EXPECT_EQ(list.MoveNext(), CCheckResultList::kRowsPerFile + 1);
    EXPECT_EQ(list.CurrentRow().Item, QString::number(CCheckResultList::kRowsPerFile + 1));
}

TEST(CheckResultList, ReplaceRowsGathersTheNewRowsAtTheFirstOldPlace)
{
    // Each entry of newItems becomes a row carrying the key, and expected lists the items of the
    // whole list after the replacement.
    struct Case {
        const char* name;
        QString key;
        QStringList newItems;
        QStringList expected;
    };
    // The list: work rows (empty key) w1, w2; photo 5: p5a, p5b; photo 6: p6; spread out.
    const QList<QPair<QString, QString>> start = {
        {QString(), QStringLiteral("w1")}, {QStringLiteral("5"), QStringLiteral("p5a")}, {QString(), QStringLiteral("w2")},
        {QStringLiteral("6"), QStringLiteral("p6")}, {QStringLiteral("5"), QStringLiteral("p5b")}};
    // In the first case key 5 matches the second and fifth rows. The three new rows go in at the
    // second place and p5b disappears from the end, so 5 - 2 + 3 = 6 rows remain. In the third
    // case no old row marks a place, so the new row is dropped.
    const QList<Case> cases = {
        {"photo rows spread out", QStringLiteral("5"), {QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")},
         {QStringLiteral("w1"), QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("w2"), QStringLiteral("p6")}},
        {"the work rows by the empty key", QString(), {QStringLiteral("n1")},
         {QStringLiteral("n1"), QStringLiteral("p5a"), QStringLiteral("p6"), QStringLiteral("p5b")}},
        {"a key of no row changes nothing", QStringLiteral("9"), {QStringLiteral("n1")},
         {QStringLiteral("w1"), QStringLiteral("p5a"), QStringLiteral("w2"), QStringLiteral("p6"), QStringLiteral("p5b")}},
        {"no new rows remove the old", QStringLiteral("6"), {},
         {QStringLiteral("w1"), QStringLiteral("p5a"), QStringLiteral("w2"), QStringLiteral("p5b")}},
    };
    for (const Case& c : cases) {
        CCheckResultList list, fresh;
        for (const auto& [id, item] : start) list.AddRow(makeRow(id, item));
        for (const QString& item : c.newItems) fresh.AddRow(makeRow(c.key, item));
        // The result is 1 even when no row has the key, so it does not tell whether anything was
        // replaced.
        EXPECT_EQ(list.ReplaceRows(c.key, fresh), 1) << c.name;
        EXPECT_EQ(itemsOf(readAll(list)), c.expected) << c.name;
        EXPECT_EQ(list.GetCount(), c.expected.size()) << c.name;
    }

    // Texts with separators and long texts pass through the rebuild unchanged.
    CCheckResultList list, fresh;
    list.AddRow(makeRow(QStringLiteral("1"), QStringLiteral("old")));
    // Taken by value because the shared rows are const and each needs the key "1" here.
    for (CheckResultRow r : awkwardRows()) {
        r.PhotoId = QStringLiteral("1");
        fresh.AddRow(r);
    }
    ASSERT_EQ(list.ReplaceRows(QStringLiteral("1"), fresh), 1);
    const QList<CheckResultRow> read = readAll(list);
    ASSERT_EQ(read.size(), awkwardRows().size());
    for (int i = 0; i < read.size(); ++i) {
        CheckResultRow want = awkwardRows()[i];
        want.PhotoId = QStringLiteral("1");
        EXPECT_TRUE(sameRow(read[i], want)) << "row " << i + 1;
    }
}

TEST(CheckResultList, SavedCsvHasOneQuotedRecordPerRowWithCrLf)
{
    QTemporaryDir dir;
    CCheckResultList list;
    // The folder exists, so -1 comes from the list having no rows.
    EXPECT_EQ(list.SaveAs(dir.filePath(QStringLiteral("empty.csv"))), -1);

    list.AddRow({QStringLiteral("警告"), QStringLiteral("工事情報"), QString(), QStringLiteral("[工事名称] A,\"B\""),
                 QStringLiteral("文字数が不正です。"), QString()});
    list.AddRow(makeRow(QStringLiteral("12"), QStringLiteral("[写真タイトル] 全景")));
    // The long row is chosen because code page 932 can hold all its characters and it has no line
    // end, so splitting at line feeds gives one piece per record.
    list.AddRow(awkwardRows()[3]);
    const QString path = dir.filePath(QStringLiteral("結果.csv"));
    ASSERT_EQ(list.SaveAs(path), 3);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 4);  // three lines and nothing after the last line end
    EXPECT_TRUE(lines[3].isEmpty());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(cp932::decode(lines[0]),
              QStringLiteral("\"警告\",\"工事情報\",\"\",\"[工事名称] A,\"\"B\"\"\",\"文字数が不正です。\",\"\"\r"));
    EXPECT_TRUE(bytes.startsWith(cp932::encode(QStringLiteral("\"警告\""))));  // code page 932, no byte-order mark

    // The list's own record reader takes the saved lines back field for field.
    list.MoveFirst();
    // Row r of the list matches lines[r - 1]. The split removed the line feed, so it is put back
    // for the parser. The MoveNext after the third row fails harmlessly, as r alone ends the loop.
    for (int r = 1; r <= 3; ++r, list.MoveNext()) {
        CheckResultRow back;
        EXPECT_TRUE(CCheckResultList::ParseLine(lines[r - 1] + '\n', &back)) << r;
        EXPECT_TRUE(sameSavedTexts(back, list.CurrentRow())) << r;
    }

    // A file that cannot be created gives -2, distinct from the -1 of an empty list.
    EXPECT_EQ(list.SaveAs(dir.filePath(QStringLiteral("no/such/folder/x.csv"))), -2);
}

// A row with a character code page 932 lacks: the saved file is UTF-8 with its mark, every text
// whole, and the record reader takes it back.
TEST(CheckResultList, SavedCsvKeepsTextsCodePage932Lacks)
{
    QTemporaryDir dir;
    CCheckResultList list;
    list.AddRow(makeRow(QStringLiteral("12"), QStringLiteral("[写真タイトル] 全景")));
    // One such row is enough to switch the whole file to UTF-8, although the row before it would
    // fit code page 932.
    const CheckResultRow odd = awkwardRows().last();
    list.AddRow(odd);
    const QString path = dir.filePath(QStringLiteral("結果.csv"));
    ASSERT_EQ(list.SaveAs(path), 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Neither row contains a question mark, so one in the file could only be a replaced character.
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QLatin1Char('?')));
    // Skips the three bytes of the mark. Index 1 is then the second record, the odd row.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    CheckResultRow back;
    ASSERT_TRUE(CCheckResultList::ParseLine(lines[1] + '\n', &back));
    // Six texts: the photo's file stays in the list.
    EXPECT_TRUE(sameSavedTexts(back, odd)) << back.PhotoTitle.toStdString();
    EXPECT_EQ(back.PhotoFile, QString());
    EXPECT_FALSE(lines[1].contains("IMG_0009.JPG"));
}

TEST(CheckResultList, ParseLineAcceptsUnquotedFieldsAndStopsAtAMalformedOne)
{
    CheckResultRow row;
    // The comma inside the quotes belongs to the second field, and two commas in a row give an
    // empty third. The line ends after four of the six fields, which is accepted and leaves
    // Content and PhotoId empty.
    EXPECT_TRUE(CCheckResultList::ParseLine("a,\"b,c\",,d\n", &row));
    EXPECT_EQ(QStringList({row.Severity, row.Place, row.PhotoTitle, row.Item, row.Content, row.PhotoId}),
              QStringList({QStringLiteral("a"), QStringLiteral("b,c"), QString(), QStringLiteral("d"), QString(), QString()}));

    row = {};
    row.Item = QStringLiteral("kept");
    // The z after the closing quote spoils the second field. By then the first is already stored,
    // so a false result can leave the row partly filled, while Item, the fourth field, is never
    // reached and keeps its earlier text.
    EXPECT_FALSE(CCheckResultList::ParseLine("\"x\",\"y\"z,\"w\"\n", &row));
    EXPECT_EQ(row.Severity, QStringLiteral("x"));
    EXPECT_EQ(row.Item, QStringLiteral("kept"));
}
