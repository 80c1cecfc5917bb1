// A standard change over a small work: the shipped editions both ways, the value rules over
// standards derived from them, the shortening question, the change killed at each step, and the
// command's protocol with the document.
#include "constructiontable.h"
#include "database.h"
#include "killpoint.h"
#include "messagebox.h"
#include "phototable.h"
#include "qstringprint.h"
#include "shotcheck.h"
#include "standardchange.h"
#include "filelayer.h"
#include "standardconverter.h"
#include "standarddocument.h"
#include "standardselectdlg.h"
#include "standardshortendlg.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An edition's item database is named by this text followed directly by its year, and edition()
// builds both the file name and the folder lookup from it.
const QString kName = QStringLiteral("デジタル写真管理情報基準");
// The index is the edition number used throughout: 0 is March 2016 and 1 is March 2023, which
// match the fixed values 土木201603-01 and 土木202303-01 expected below. With two editions, 1 - from
// names the other one.
const QString kYears[2] = {QStringLiteral("平成28年3月"), QStringLiteral("令和5年3月")};

// The folder carries no trailing separator: derived() adds the slash itself when it builds the
// path of the edition's file. Work folders are the opposite, they end in a separator and file
// names are appended to them directly.
struct Standard {
    QString name;    // item database name
    QString folder;  // its folder
};

Standard edition(int i) { return {kName + kYears[i], TestEnv::shippedStandardFolder(kYears[i])}; }

// A standard of the test's own: edition 0 with its definitions changed by the statements.
Standard derived(const QString& key, const QStringList& changes)
{
    const Standard base = edition(0);
    const QString folder = TestEnv::makeFolder(QStringLiteral("std/") + key);
    const QString path = folder + key + QStringLiteral(".MDB");
    // QFile::copy refuses to overwrite, and a key can be used by more than one test ("B" is), so
    // an earlier copy has to go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(base.folder + u'/' + base.name + QStringLiteral(".MDB"), path));
    // QFile::copy takes over the permissions of its source. The owner's write permission is set
    // here so that the statements below can change the copy even where the shipped file is
    // read-only.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Database d;
    d.open(path);
    for (const QString& sql : changes) d.execute(sql);
    // makeFolder returns the path with its separator at the end; one character is cut to keep the
    // form that Standard uses.
    return {key, folder.chopped(1)};
}

// Each call opens the file anew and read-only, so a check sees what is on disk after the change
// and cannot alter the work it is checking.
QVariant cell(const QString& file, const QString& sql, const QVariantList& params = {})
{
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    return d.scalar(sql, params);
}

// A work of three photos under the standard: titles, dates, contractor's notes, explanation rows
// of photo 1, reference drawings of photo 2, side tables, and work information with two work
// types.
QString makeWork(const Standard& s, const QString& name = QStringLiteral("work"))
{
    // The tables are built by the program's own classes for the given standard, and the rows are
    // then written with plain SQL. The ID_ columns named in those statements must therefore exist
    // in the standard passed in: the tests pass a shipped edition, and derived standards serve
    // only as later targets.
    const QString folder = TestEnv::makeFolder(name);
    CPhotoTable p;
    p.SetFolder(folder);
    // The standard's folder is set before the item columns are added, since AddItemColumns gets
    // only the standard's name.
    p.SetStandardFolder(s.folder);
    EXPECT_EQ(p.CreatePhotoDatabaseFile(), 0);
    EXPECT_EQ(p.CreatePhotoTables(), 0);
    EXPECT_EQ(p.AddItemColumns(s.name), 0);
    CConstructionTable c;
    c.SetFolder(folder);
    c.SetStandardFolder(s.folder);
    EXPECT_EQ(c.CreateConstructionDatabaseFile(), 0);
    EXPECT_EQ(c.CreateNotConvertTable(), 0);
    EXPECT_EQ(c.AddItemTables(s.name), 0);

    db::Database d;
    d.open(folder + QStringLiteral("Photo.mdb"));
    // The lengths matter to the shortening test: 8, 3 and 10 characters. Under a limit of 5 the
    // first and third are too long and "abc" fits.
    const QStringList titles = {QStringLiteral("あいうえおかきく"), QStringLiteral("abc"), QStringLiteral("0123456789")};
    // The photo's number is also its day in April 2024 and the digit in its note, so a value that
    // lands on the wrong photo shows: photo 3 has 2024-04-03 and 説明3.
    for (int i = 1; i <= 3; ++i)
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, ID_4, ID_6, ID_1042, ID_1085) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {i, QStringLiteral("P%1.JPG").arg(i), titles[i - 1], QDateTime(QDate(2024, 4, i), QTime(0, 0)),
                   QStringLiteral("説明%1").arg(i), QStringLiteral("0")});
    // Several rows of one item for one photo, told apart by a row number. That number's column is
    // named by 100000 plus an item's ID: 1411 gives No_101411, and likewise 1136 gives No_101136
    // and 1047 gives No_101047.
    for (int k = 1; k <= 3; ++k)
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_EXPLANATION (PhotoID, No_101411, ID_1411) VALUES (1, ?, ?)"),
                  {k, QStringLiteral("解説%1").arg(k)});
    // Two items, 1136 and 1140, share a row and its one number column, so a change to the
    // definition of 1140 alone can be tried while 1136 stays as it was.
    for (int k = 1; k <= 2; ++k)
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_1140) VALUES (2, ?, ?, ?)"),
                  {k, QStringLiteral("D%1.JPG").arg(k), QStringLiteral("予備%1").arg(k)});
    d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TEXT (PhotoID, SubIndex, TextFileName) VALUES (1, 1, 'a.txt')"));
    // 25 strings are more than the 20 that a change carries over, so the limit is really reached.
    for (int k = 1; k <= 25; ++k)
        d.execute(QStringLiteral("INSERT INTO TBL_MNG_PHOTO_INPUT_RECORD (InputString) VALUES (?)"), {QStringLiteral("h%1").arg(k)});
    d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_DIAGRAM (PhotoID, DiagramNo, RowNo, DiagramValue) VALUES (3, 1, 1, 'x')"));
    // The same object is opened on the work information next, so it lets go of the photo database
    // first.
    d.close();

    d.open(folder + QStringLiteral("Construction.mdb"));
    d.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_MAIN (ID_1009) VALUES ('橋梁工事')"));
    for (int k = 1; k <= 2; ++k)
        d.execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_KOUSYU (No_101047, ID_1047) VALUES (?, ?)"), {k, QStringLiteral("工種%1").arg(k)});
    return folder;
}

// Runs a whole change without windows; the converter's result.
int change(const QString& work, const Standard& from, const Standard& to, const std::vector<int>& answers = {},
           QStringList* asked = nullptr, qint32 id = 9)
{
    CStandardConverter c;
    // No progress window, so that the change runs without a user interface.
    c.SetShowProgress(false);
    c.SetDataFolder(work);
    c.SetOldStandard(from.name, from.folder);
    c.SetNewStandard(to.name, to.folder);
    // Counts the answers used so far. The lambda holds it by reference, so it goes on from one
    // question to the next within a single run.
    size_t next = 0;
    c.SetShortenQuestion([&](const QString& item, qint32 limit) {
        // Logged as item name, slash, limit, for example 写真タイトル/5, which lets a test check both
        // with one comparison.
        if (asked) *asked << QStringLiteral("%1/%2").arg(item).arg(limit);
        // A question beyond the prepared answers is answered with cancel, and a cancelled change
        // returns 1. A test that passes no answers and expects 0 therefore also shows that nothing
        // was asked.
        return next < answers.size() ? answers[next++] : CStandardShortenDlg::kCancel;
    });
    // Run and CommitChange are separate steps, and the commit is tried only after a Run that
    // returned 0. Cleanup follows in either case, since the tests expect the conversion folder to
    // be gone after a cancelled change as well.
    int rc = c.Run();
    if (rc == 0) rc = c.CommitChange(id);
    c.Cleanup();
    return rc;
}

QString photoFile(const QString& work) { return work + QStringLiteral("Photo.mdb"); }

// Reads one item of one photo from the main table. A column name cannot be a bound parameter, so
// the item goes into the statement's text while the photo number is bound.
QVariant photoValue(const QString& work, int photo, int item)
{
    return cell(photoFile(work), QStringLiteral("SELECT ID_%1 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?").arg(item), {photo});
}

// The second argument is a table name, optionally followed by its own WHERE clause; it is appended
// right after FROM.
int count(const QString& file, const QString& where)
{
    return cell(file, QStringLiteral("SELECT COUNT(*) FROM ") + where).toInt();
}

class StandardChange : public ::testing::Test {
protected:
    // The message boxes are answered by a script, so a refusal or failure inside the change does
    // not wait for a user, and a test can read the texts afterwards with shownTexts.
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    }
    void TearDown() override { MessageBoxScript::clear(); }
};

}  // namespace

TEST_F(StandardChange, ShippedEditionsCarryEveryValueBothWays)
{
    for (int from : {0, 1}) {
        const int to = 1 - from;
        SCOPED_TRACE(kYears[from].toStdString());
        const QString work = makeWork(edition(from), QStringLiteral("work%1").arg(from));
        ASSERT_EQ(change(work, edition(from), edition(to)), 0);
        // The conversion folder lies inside the work folder and must not outlast a change that
        // succeeded.
        EXPECT_FALSE(QFileInfo::exists(work + CStandardConverter::kWorkFolderName));

        const QString photo = photoFile(work);
        EXPECT_EQ(photoValue(work, 1, 4).toString(), QStringLiteral("あいうえおかきく"));
        // Compared as a date and not as text, so the value must have kept its type as well as its
        // day.
        EXPECT_EQ(photoValue(work, 3, 6).toDateTime().date(), QDate(2024, 4, 3));
        EXPECT_EQ(photoValue(work, 2, 1042).toString(), QStringLiteral("説明2"));
        EXPECT_EQ(cell(photo, QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 3")).toString(),
                  QStringLiteral("P3.JPG"));
        // A fixed item takes the new edition's value; the edition's own default.
        EXPECT_EQ(photoValue(work, 1, 1094).toString(), to == 1 ? QStringLiteral("土木202303-01") : QStringLiteral("土木201603-01"));
        EXPECT_EQ(cell(photo, QStringLiteral("SELECT ID_1411 FROM TBL_PHOTO_EXPLANATION WHERE PhotoID = 1 AND No_101411 = 3"))
                      .toString(),
                  QStringLiteral("解説3"));
        EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_REFERENCE WHERE PhotoID = 2")), 2);
        EXPECT_EQ(cell(photo, QStringLiteral("SELECT ID_1140 FROM TBL_PHOTO_REFERENCE WHERE No_101136 = 2")).toString(),
                  QStringLiteral("予備2"));
        // Nothing was set aside: each value that makeWork wrote for an item found its place in the
        // other edition.
        EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_NOT_CONVERT")), 0);
        // Side tables: every text row and diagram row, the first 20 history strings.
        EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_MNG_TEXT")), 1);
        EXPECT_EQ(count(photo, QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD")), 20);
        EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_DIAGRAM")), 1);

        const QString works = work + QStringLiteral("Construction.mdb");
        EXPECT_EQ(cell(works, QStringLiteral("SELECT ID_1009 FROM TBL_CONSTRUCT_MAIN")).toString(), QStringLiteral("橋梁工事"));
        // Exactly one row, so the converted work information has taken the place of the old row
        // and was not added beside it.
        EXPECT_EQ(count(works, QStringLiteral("TBL_CONSTRUCT_MAIN")), 1);
        EXPECT_EQ(cell(works, QStringLiteral("SELECT ID_1047 FROM TBL_CONSTRUCT_KOUSYU WHERE No_101047 = 2")).toString(),
                  QStringLiteral("工種2"));
        EXPECT_EQ(cell(works, QStringLiteral("SELECT ID_1088 FROM TBL_CONSTRUCT_MAIN")).toString(),
                  to == 1 ? QStringLiteral("土木202303-01") : QStringLiteral("土木201603-01"));
    }
}

// Values the new standard lacks are kept aside with their item's name, type and keys, survive
// a further change to a standard that lacks them too, and come back with a standard that has
// the item again.
TEST_F(StandardChange, KeptValuesSurviveSeveralChangesAndComeBack)
{
    const Standard a = edition(0);
    // Item 1042 belongs to the photos and 1047 to the work types. Both are defined in the one
    // category table, so a single statement takes a column away from each of the two databases.
    const Standard b = derived(QStringLiteral("B"), {QStringLiteral("DELETE FROM TBL_FORMAT_CATEGORY WHERE ItemID IN (1042, 1047)")});
    // C lacks the same two items as B and also differs in the limit of item 4. At 100 the longest
    // title, 10 characters, still fits, so no shortening question arises.
    const Standard c = derived(QStringLiteral("C"), {QStringLiteral("DELETE FROM TBL_FORMAT_CATEGORY WHERE ItemID IN (1042, 1047)"),
                                                     QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET EnableInputCharCount = 100 WHERE ItemID = 4")});
    const QString work = makeWork(a);
    const QString photo = photoFile(work);
    const QString works = work + QStringLiteral("Construction.mdb");

    ASSERT_EQ(change(work, a, b), 0);
    // One kept row for each of the three photos, since each has a contractor's note.
    EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_NOT_CONVERT WHERE ItemID = 1042")), 3);
    EXPECT_EQ(cell(photo, QStringLiteral("SELECT Value FROM TBL_PHOTO_NOT_CONVERT WHERE PhotoID = 2")).toString(), QStringLiteral("説明2"));
    EXPECT_EQ(cell(photo, QStringLiteral("SELECT ItemName FROM TBL_PHOTO_NOT_CONVERT WHERE PhotoID = 2")).toString(),
              QStringLiteral("請負者説明文"));
    EXPECT_EQ(count(works, QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT WHERE ItemID = 1047")), 2);

    // From here on the values exist only in the two tables of kept values, as neither B nor C has
    // a column for them. A converter that filled those tables only from the old columns would lose
    // them at this step.
    ASSERT_EQ(change(work, b, c), 0);
    EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_NOT_CONVERT WHERE ItemID = 1042")), 3) << "kept values lost by a second change";
    EXPECT_EQ(count(works, QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT WHERE ItemID = 1047")), 2);

    ASSERT_EQ(change(work, c, a), 0);
    EXPECT_EQ(photoValue(work, 3, 1042).toString(), QStringLiteral("説明3"));
    // A value that came back is removed from the kept ones. Otherwise a later change would meet it
    // twice, as a column's value and as a kept row.
    EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_NOT_CONVERT")), 0);
    // Asked for by row number: the second work type must return to row 2 and not merely somewhere
    // in the table.
    EXPECT_EQ(cell(works, QStringLiteral("SELECT ID_1047 FROM TBL_CONSTRUCT_KOUSYU WHERE No_101047 = 2")).toString(),
              QStringLiteral("工種2"));
    EXPECT_EQ(count(works, QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT")), 0);
}

// What a new item cannot take in its place (another type, fewer levels, more rows than a single
// value holds) is kept aside row by row; nothing vanishes.
TEST_F(StandardChange, ValuesTheNewItemCannotTakeAreKeptRowByRow)
{
    // The field kept does two jobs: it is the expected count of kept rows and, as row numbers
    // start at 1, also the number of the last one.
    struct Case {
        const char* name;
        QString change;
        int item;
        int kept;
    };
    // Item 1140 has the two reference rows of photo 2, so two values are kept; item 1411 has the
    // three explanation rows of photo 1, so three are. In the last case all three are set aside,
    // not just the two beyond the first.
    const Case cases[] = {
        {"another type", QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET DataType = 12 WHERE ItemID = 1140"), 1140, 2},
        {"fewer levels", QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET [Level] = 0 WHERE ItemID = 1140"), 1140, 2},
        {"one value for three rows", QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET MultiInput = 0 WHERE ItemID = 1411"), 1411, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the array, 0 to 2, makes the names N0 to N2 and w0 to w2, so each case
        // has its own standard and its own work.
        const Standard to = derived(QStringLiteral("N%1").arg(int(&c - cases)), {c.change});
        const QString work = makeWork(edition(0), QStringLiteral("w%1").arg(int(&c - cases)));
        ASSERT_EQ(change(work, edition(0), to), 0);
        const QString photo = photoFile(work);
        EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_NOT_CONVERT WHERE ItemID = %1").arg(c.item)), c.kept);
        const int last = c.kept;
        // SubIndex1Item holds the row number the value had. Looking for the last row shows that
        // the rows were kept under their own numbers and not all under the first.
        EXPECT_EQ(cell(photo, QStringLiteral("SELECT SubIndex1Item FROM TBL_PHOTO_NOT_CONVERT WHERE ItemID = ? AND SubIndex1Item = ?"),
                       {c.item, last})
                      .toInt(),
                  last);
    }
}

// Too long for the new limit: "はい" cuts one value, "全てはい" every later one without asking,
// "ｷｬﾝｾﾙ" ends the change with the work untouched. Dates are never cut.
TEST_F(StandardChange, ShorteningAsksAndCutsAsAnswered)
{
    // The limit is set for the date item 6 as well as for the title item 4. A date written out is
    // longer than 5 characters, so the date check below would fail if the limit were applied to
    // it.
    const Standard to = derived(QStringLiteral("S"), {QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET EnableInputCharCount = 5 WHERE ItemID IN (4, 6)")});
    struct Case {
        const char* name;
        std::vector<int> answers;
        int result;
        int questions;
        QString title1, title3;
    };
    // Photo 1 (8 characters) and photo 3 (10) are too long, photo 2 (3) is not. A plain yes is
    // thus asked for twice, while yes to all settles photo 3 without a second question. Cancel at
    // photo 1 ends the run with 1, so photo 3 is never reached.
    const Case cases[] = {
        {"yes each time", {CStandardShortenDlg::kYes, CStandardShortenDlg::kYes}, 0, 2, QStringLiteral("あいうえお"), QStringLiteral("01234")},
        {"yes to all", {CStandardShortenDlg::kYesToAll}, 0, 1, QStringLiteral("あいうえお"), QStringLiteral("01234")},
        {"cancel", {CStandardShortenDlg::kCancel}, 1, 1, QStringLiteral("あいうえおかきく"), QStringLiteral("0123456789")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString work = makeWork(edition(0), QStringLiteral("s%1").arg(int(&c - cases)));
        QStringList asked;
        EXPECT_EQ(change(work, edition(0), to, c.answers, &asked), c.result);
        EXPECT_EQ(asked.size(), c.questions);
        // The first question is about the title in each case and gives the new limit.
        // QStringList::value returns an empty string if nothing was asked, so the check fails
        // without reading past the end.
        EXPECT_EQ(asked.value(0), QStringLiteral("写真タイトル/5"));
        EXPECT_EQ(photoValue(work, 1, 4).toString(), c.title1);
        EXPECT_EQ(photoValue(work, 2, 4).toString(), QStringLiteral("abc"));
        // In the cancelled case this is the full text: photo 1's question came first, yet neither
        // title in the work itself has changed.
        EXPECT_EQ(photoValue(work, 3, 4).toString(), c.title3);
        EXPECT_EQ(photoValue(work, 3, 6).toDateTime().date(), QDate(2024, 4, 3));
        EXPECT_FALSE(QFileInfo::exists(work + CStandardConverter::kWorkFolderName));
    }
}

// Values carried as they are: a Null of an item that gained a default in the new standard takes
// that default, as a value the rules write nothing for; rows of a photo the work no longer has
// are not carried.
TEST_F(StandardChange, UnchangedItemsCarryTheirRowsAndTheNewDefaults)
{
    const Standard to = derived(QStringLiteral("D"), {QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET DefaultValue = '既定の箇所' WHERE ItemID = 5")});
    const QString work = makeWork(edition(0), QStringLiteral("d"));
    {
        // The block ends the life of this connection before the change starts to work on the same
        // file.
        db::Database d;
        d.open(photoFile(work));
        // makeWork leaves ID_5 out, so photos 1 and 3 have Null there and photo 2 alone has a
        // value. The change must fill the Null and leave 現場 as it is.
        d.execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_5 = '現場' WHERE PhotoID = 2"));
        // No row of the main table has PhotoID 99, so this explanation belongs to no photo of the
        // work.
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_EXPLANATION (PhotoID, No_101411, ID_1411) VALUES (99, 1, 'gone')"));
    }
    ASSERT_EQ(change(work, edition(0), to), 0);
    EXPECT_EQ(photoValue(work, 1, 5).toString(), QStringLiteral("既定の箇所"));
    EXPECT_EQ(photoValue(work, 2, 5).toString(), QStringLiteral("現場"));
    EXPECT_EQ(photoValue(work, 3, 4).toString(), QStringLiteral("0123456789"));
    const QString photo = photoFile(work);
    EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_EXPLANATION")), 3);
    EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_EXPLANATION WHERE PhotoID = 99")), 0);
    // The row of photo 99 is not set aside either; it is dropped, unlike a value whose item is
    // missing from the new standard.
    EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_NOT_CONVERT")), 0);
}

// The change killed at each step in a child process: afterwards (with the opening's recovery)
// the work is wholly on the old standard or wholly on the new one, and its recorded standard
// says which.
TEST_F(StandardChange, KilledAtEachStepLeavesTheWorkOnOneStandardWhole)
{
    const Standard a = edition(0);
    const Standard b = derived(QStringLiteral("B"), {QStringLiteral("DELETE FROM TBL_FORMAT_CATEGORY WHERE ItemID IN (1042, 1047)")});
    // The points lie in the conversion, around the commit and between the copies of the two
    // databases. In the later ones the work may hold one new and one old database until the
    // recovery runs.
    const char* points[] = {"stdchange-photo@2", "stdchange-converted", "stdchange-committed", "stdchange-copied-Photo.mdb",
                            "stdchange-copying-Construction.mdb", "stdchange-copied-Construction.mdb"};
    for (const char* point : points) {
        SCOPED_TRACE(point);
        const QString work = makeWork(a, QStringLiteral("k-%1").arg(QString::fromLatin1(point)));
        // The test's own record of the work's standard. It is compared with the databases at the
        // end of each round.
        const QString record = work + QStringLiteral("standard.txt");
        // Opening with WriteOnly empties the file first, so the new name replaces the old one
        // completely; the file is closed when the lambda ends.
        auto writeRecord = [&](const QString& name) {
            QFile f(record);
            f.open(QIODevice::WriteOnly);
            f.write(name.toUtf8());
        };
        writeRecord(a.name);
        // The kill is a real SIGKILL, which no handler or destructor sees, so it has to strike a
        // child process while the test lives on to examine what is left.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Set in the child only, so that the recovery in the parent is not killed at the same
            // point.
            db::testing::setKillPoint(QString::fromLatin1(point));
            CStandardConverter c;
            c.SetShowProgress(false);
            c.SetDataFolder(work);
            c.SetOldStandard(a.name, a.folder);
            c.SetNewStandard(b.name, b.folder);
            // The new name is recorded only after both steps succeeded. If the point is never
            // reached, the child leaves with exit code 3 and the signal check in the parent fails,
            // so a misspelt point cannot pass unnoticed. _exit skips the exit handlers inherited
            // from the test program.
            if (c.Run() == 0 && c.CommitChange(7) == 0) writeRecord(b.name);
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        qint32 id = 0;
        QString name;
        // Result 1 means that a committed change was finished and that its id and standard name
        // are handed back for the caller to record. Result 3 is the one outcome this test does not
        // accept.
        const int recovered = CStandardConverter::RecoverInterruptedChange(work, &id, &name);
        ASSERT_NE(recovered, 3);
        if (recovered == 1) {
            EXPECT_EQ(id, 7);
            // The record comes before the folder is dropped: until the work is noted as being on
            // the new standard, the folder still marks the change as one to finish.
            writeRecord(name);
            CStandardConverter::DropWorkFolder(work);
        }
        EXPECT_FALSE(QFileInfo::exists(work + CStandardConverter::kWorkFolderName));
        QFile f(record);
        f.open(QIODevice::ReadOnly);
        // The test does not prescribe a side for each point. The record decides, and the checks
        // below demand that both databases agree with it.
        const bool onNew = QString::fromUtf8(f.readAll()) == b.name;

        const QString photo = photoFile(work);
        const QString works = work + QStringLiteral("Construction.mdb");
        db::Database d;
        d.open(photo, db::Database::ReadOnly);
        EXPECT_TRUE(d.checkIntegrity().isEmpty());
        // B has no item 1042, so the column must be there exactly when the work is still on the
        // old standard.
        EXPECT_EQ(d.tableDef(QStringLiteral("TBL_PHOTO_MAIN")).fieldIndex(QStringLiteral("ID_1042")) >= 0, !onNew);
        d.close();
        // The other half of the same rule: on the new standard the three notes are kept aside, on
        // the old one the table of kept values is still empty.
        EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_NOT_CONVERT WHERE ItemID = 1042")), onNew ? 3 : 0);
        EXPECT_EQ(count(works, QStringLiteral("TBL_CONSTRUCT_NOT_CONVERT WHERE ItemID = 1047")), onNew ? 2 : 0);
        d.open(works, db::Database::ReadOnly);
        EXPECT_EQ(d.tableDef(QStringLiteral("TBL_CONSTRUCT_KOUSYU")).fieldIndex(QStringLiteral("ID_1047")) >= 0, !onNew);
        d.close();
        EXPECT_EQ(photoValue(work, 1, 4).toString(), QStringLiteral("あいうえおかきく"));
        EXPECT_EQ(count(photo, QStringLiteral("TBL_PHOTO_MAIN")), 3);
    }
}

// A left-over work folder is cleared before a run, unless it holds a committed change the next
// opening still has to finish: then the run refuses (62666) and leaves it.
TEST_F(StandardChange, ALeftOverFolderIsClearedButAPendingChangeIsKept)
{
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "pending" : "left over");
        // The texts of the previous round would otherwise be counted in this one.
        MessageBoxScript::clearShown();
        const QString work = makeWork(edition(0), pending ? QStringLiteral("pending") : QStringLiteral("leftover"));
        const QString folder = work + CStandardConverter::kWorkFolderName;
        QDir().mkpath(folder);
        // The name of the file alone decides: the same text is written in both rounds, but only
        // commit.ini marks a change that is still to be finished.
        QFile f(folder + (pending ? QStringLiteral("/commit.ini") : QStringLiteral("/Photo.mdb")));
        f.open(QIODevice::WriteOnly);
        f.write("[Change]\nFiles=Photo.mdb\n");
        f.close();
        EXPECT_EQ(change(work, edition(0), edition(1)), pending ? 2 : 0);
        // This also covers the Cleanup that change() calls after the refusal: it must leave the
        // pending commit in place.
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/commit.ini")), pending);
        EXPECT_EQ(MessageBoxScript::shownTexts(), pending ? QStringList{QStringLiteral("作業用フォルダが既に存在します。")} : QStringList());
        // Item 1094 is a fixed value of the standard, so it shows at a glance which edition the
        // work is on.
        EXPECT_EQ(photoValue(work, 1, 1094).toString(), pending ? QStringLiteral("土木201603-01") : QStringLiteral("土木202303-01"));
    }
}

namespace {

// Keeps what the dialog and the command set, so a test can read the document's state directly from
// the fields.
struct FakeDocument : CStandardDocument {
    qint32 id = 0;
    QString xmlFolder, dbFolder, dateFormat, dbName;
    qint32 GetStandardId() const override { return id; }
    void SetStandardId(qint32 v) override { id = v; }
    void SetStandardXmlFolder(const QString& f) override { xmlFolder = f; }
    void SetStandardDbFolder(const QString& f) override { dbFolder = f; }
    QString GetStandardDbFolder() const override { return dbFolder; }
    void SetDateDataFormat(const QString& f) override { dateFormat = f; }
    void SetStandardDbName(const QString& n) override { dbName = n; }
    QString GetStandardDbName() const override { return dbName; }
};

}  // namespace

// The command: the save runs under the old standard, a failure anywhere puts the old standard
// back in the document with 62661 or 62662, and only a whole change is recorded.
TEST_F(StandardChange, CommandKeepsTheOldStandardUnlessTheChangeIsWhole)
{
    // finalId is the standard the document must end with: 1 belongs to edition(0) and 2 to
    // edition(1), hence the finalId - 1 further down.
    struct Case {
        const char* name;
        int saveResult;
        bool breakNewStandard;
        bool writesFail;  // every database write in the conversion folder fails as on a full disk
        int result;
        qint32 finalId;
        QString message;
        int records;
    };
    // This text is for a change that stops before the conversion, here when the save fails; the
    // other is for a conversion that was begun and failed.
    const QString cancelled = QStringLiteral("基準の切替えをキャンセルしました。\n基準は元の選択状態に戻ります。");
    const QString failed = QStringLiteral("基準の切替えが異常終了しました。\n基準は元の選択状態に戻ります。");
    const Case cases[] = {
        {"whole", 0, false, false, 0, 2, QString(), 1},
        {"the save fails", -16, false, false, 2, 1, cancelled, 0},
        {"the conversion fails", 0, true, false, 2, 1, failed, 0},
        {"a write of the conversion fails", 0, false, true, 2, 1, failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript::clearShown();
        FakeDocument doc;
        doc.id = 1;
        // Applying id 1 fills in the document's database name and folder, and the work is then
        // made from exactly these, so document and work start on the same standard.
        ASSERT_EQ(CStandardSelectDlg(&doc).ApplyStandard(0), 0);
        const QString work = makeWork({doc.dbName, doc.dbFolder}, QStringLiteral("cmd%1").arg(int(&c - cases)));
        // Without its item database the new standard can still be chosen, but the conversion
        // cannot read it, so the failure comes after the save.
        if (c.breakNewStandard) QFile::remove(edition(1).folder + u'/' + edition(1).name + QStringLiteral(".MDB"));

        int records = 0;
        qint32 idAtSave = 0;
        StandardChangeHost host;
        host.document = &doc;
        host.dataFolder = work;
        // Takes the place of the selection dialog and, like it, leaves the document already on the
        // new standard when it returns.
        host.choose = [&] {
            doc.SetStandardId(2);
            CStandardSelectDlg(&doc).ApplyStandard(0);
            return 0;
        };
        host.save = [&] {
            // The document was on id 2 when choose returned. Reading 1 here shows that the command
            // put the old standard back for the duration of the save.
            idAtSave = doc.GetStandardId();
            return c.saveResult;
        };
        // Counts the calls and refuses unless the document is on the new standard, so recording
        // too early would turn up as a failed change.
        host.recordStandard = [&] {
            ++records;
            return doc.GetStandardId() == 2 ? 0 : 1;
        };
        host.prepareConverter = [](CStandardConverter& conv) { conv.SetShowProgress(false); };
        if (c.writesFail)
            db::testing::setWriteFault([](db::testing::FileEvent e, const char* path) {
                // Limited to paths in the conversion folder: writes to the work's own databases
                // still succeed, so only the conversion meets the full disk.
                return e == db::testing::FileEvent::WriteDatabase && QString::fromUtf8(path).contains(CStandardConverter::kWorkFolderName);
            });
        EXPECT_EQ(RunStandardChange(host), c.result);
        // Removed before the checks, so that neither they nor the next case run with failing
        // writes.
        db::testing::setWriteFault({});
        EXPECT_EQ(idAtSave, 1) << "the album is saved under the standard its databases have";
        EXPECT_EQ(doc.id, c.finalId);
        EXPECT_EQ(doc.dbName, edition(c.finalId - 1).name);
        EXPECT_EQ(records, c.records);
        // With no message shown, value(0) gives an empty string, which is what the successful case
        // expects.
        EXPECT_EQ(MessageBoxScript::shownTexts().value(0), c.message);
        EXPECT_EQ(cell(photoFile(work), QStringLiteral("SELECT ID_1094 FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toString(),
                  c.finalId == 2 ? QStringLiteral("土木202303-01") : QStringLiteral("土木201603-01"));
        EXPECT_FALSE(QFileInfo::exists(work + CStandardConverter::kWorkFolderName));
    }
}

// The shortening question as the user sees it: the old item's name and the new limit, three
// answers, and Esc leaves it open.
TEST(StandardShortenDlg, AsksWithTheItemAndTheLimitAndOnlyItsButtonsEndIt)
{
    for (int answer : {CStandardShortenDlg::kYes, CStandardShortenDlg::kYesToAll, CStandardShortenDlg::kCancel}) {
        CStandardShortenDlg dlg;
        // The item name itself contains %1. The expected text below keeps it literally, so the
        // limit must not be put into the name instead of into the message.
        EXPECT_EQ(dlg.SetMessage(QStringLiteral("写真タイトル%1"), 30), 1);
        // DoModal blocks, so the user's part is queued first and runs as soon as the dialog's
        // event loop starts.
        QTimer::singleShot(0, &dlg, [&] {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key at once, so its effect is complete before the visibility
            // is checked.
            QApplication::sendEvent(&dlg, &esc);
            dlg.close();
            EXPECT_TRUE(dlg.isVisible()) << "Esc or closing ended the question";
            // One picture is enough, as the dialog looks the same for each of the answers.
            if (answer == CStandardShortenDlg::kYes) {
                const QImage picture = dlg.grab().toImage();
                picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/standard_shorten.png"));
                EXPECT_TRUE(shot::ControlsShown(&dlg, &dlg, picture));
                for (int i = 0; i < 3; ++i) EXPECT_TRUE(shot::VisibleInside(dlg.button(i), &dlg));
            }
            // Ends the event loop; the button's code is then what DoModal returns.
            dlg.button(answer)->click();
        });
        EXPECT_EQ(dlg.DoModal(), answer);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("基準変換"));
        EXPECT_EQ(dlg.messageLabel()->text(),
                  QStringLiteral("切替え前の基準項目「写真タイトル%1」の値は、\n30文字に短縮されます。\nよろしいですか？"));
        EXPECT_EQ(dlg.button(CStandardShortenDlg::kYesToAll)->text(), QStringLiteral("全てはい"));
    }
}
