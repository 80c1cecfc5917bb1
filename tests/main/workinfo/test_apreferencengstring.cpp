// The forbidden-character preference page over a local book: the shared table's lock, the
// download into the User folder, the quoted file its reader reads back, a second Apply after the
// lock went, a save without a local copy, and the refusals of empty and clashing cells.
#include "apreferencengstring.h"
#include "cp932.h"
#include "inputchecker.h"
#include "lockholderprocess.h"
#include "messagebox.h"
#include "shotcheck.h"
#include "spreadsheetex.h"
#include "testenv.h"
#include "usercommondb.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Gives each test a server with a local book, a fixed table of two rows and no user table. The
// tests then play two parts: the page under test, and other users who share a table or hold the
// lock.
class NGStringPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZaVELocalBookRequest req;
        req.serverRoot = TestEnv::serverFolder();
        req.bookName = QStringLiteral("Book");
        const ZaVELocalBookResult r = ZaVEMakeLocalBook(req);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        m_launch = r.launchPath;
        // The book has to exist first, since its launch path is what gets registered. The tests
        // hand the same path to the second process, so that both compete for the same lock.
        ASSERT_EQ(ZaVESetMenuRegPath(m_launch), ZAVE_OK);
        QDir().mkpath(QFileInfo(CInputChecker::UserListPath()).absolutePath());
        // These two rows are what the tests rely on: ① and 髙 are forbidden from the start. For the
        // user table just the folder is made, so a test can tell whether the page created the
        // file.
        write(CInputChecker::FixedListPath(), QStringLiteral("①,(1)\r\n髙,高\r\n"));
    }
    void TearDown() override { ZaVEEnd(); }

    // Encodes as CP932, the encoding read() decodes. A failed ASSERT leaves this helper, not the
    // calling test.
    static void write(const QString& path, const QString& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::encode(text));
    }
    static QString read(const QString& path)
    {
        QFile f(path);
        // The marker keeps an absent file distinct from an empty one when texts are compared.
        return f.open(QIODevice::ReadOnly) ? cp932::decode(f.readAll()) : QStringLiteral("<missing>");
    }
    // Puts text on the server as the shared copy (through a file of the same name elsewhere).
    void share(const QString& text)
    {
        // A folder of its own, so that sharing a table never touches the local copy the page works
        // on.
        const QString path = TestEnv::makeFolder(QStringLiteral("other")) + QStringLiteral("CheckNG.csv");
        write(path, text);
        ASSERT_EQ(CUserCommonDB().UploadFile(path), 0);
    }
    // The shared copy as the server holds it.
    QString shared()
    {
        const QString path = TestEnv::makeFolder(QStringLiteral("fetch")) + QStringLiteral("CheckNG.csv");
        // Without this, a failed download would go unnoticed and the text of an earlier fetch
        // would be read again.
        QFile::remove(path);
        CUserCommonDB().DownloadFile(path);
        return read(path);
    }
    // Grid rows and columns count from 1. A row comes out as "forbidden|replacement", so an empty
    // input row reads "|".
    static QStringList rows(CSpreadSheetEx* grid)
    {
        QStringList out;
        for (int r = 1; r <= grid->GetMaxRows(); ++r) out << grid->CellText(1, r) + u'|' + grid->CellText(2, r);
        return out;
    }

    QString m_launch;
};

}  // namespace

TEST_F(NGStringPage, OpeningTakesTheLockAndShowsBothTables)
{
    share(QStringLiteral("杭,くい\r\n"));
    // A stale local table: opening the page must replace it with the shared one and leave no
    // backup behind.
    write(CInputChecker::UserListPath(), QStringLiteral("old,x\r\n"));
    CAPreferenceNGString page;
    page.OnInitDialog();
    EXPECT_TRUE(page.IsEditable());
    EXPECT_EQ(rows(page.fixedGrid()), QStringList({QStringLiteral("①|(1)"), QStringLiteral("髙|高")}));
    EXPECT_EQ(rows(page.userGrid()), QStringList({QStringLiteral("杭|くい"), QStringLiteral("|")})) << "the shared copy and an input row";
    EXPECT_EQ(read(CInputChecker::UserListPath()), QStringLiteral("杭,くい\r\n"));
    EXPECT_FALSE(QFileInfo::exists(CInputChecker::UserListPath() + QStringLiteral("Back")));

    // The rival runs as a process of its own, so the lock is tested between two users and not
    // within one session.
    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_launch, 31, QStringLiteral("CheckNG.csv")));
    EXPECT_EQ(other.takeLock(), ZAVE_LOCKED) << "another user is held off while the page is open";
    page.OnCancel();
    EXPECT_EQ(other.takeLock(), ZAVE_OK) << "cancel released it";
}

TEST_F(NGStringPage, ApplyWritesQuotedCsvThatTheCheckerReadsBackAndUploadsIt)
{
    CAPreferenceNGString page;
    page.OnInitDialog();
    CSpreadSheetEx* grid = page.userGrid();
    // Rows 1 and 3 are filled, rows 2 and 4 stay empty. A row with both cells empty is skipped on
    // saving and is not an error.
    grid->SetMaxRows(4);
    grid->SetTextAt(1, 1, QStringLiteral("杭,"));
    grid->SetTextAt(2, 1, QStringLiteral("くい、"));
    grid->SetTextAt(1, 3, QStringLiteral("\"引用\""));  // row 2 stays empty: skipped
    grid->SetTextAt(2, 3, QStringLiteral("[引用]"));
    ASSERT_TRUE(page.OnApply());
    const QString written = read(CInputChecker::UserListPath());
    // A field is quoted when it holds a comma or a quote, and inner quotes are doubled: "引用" with
    // its quotes becomes """引用""". The full-width 、 is no separator, so くい、 stays bare.
    EXPECT_EQ(written, QStringLiteral("\"杭,\",くい、\r\n\"\"\"引用\"\"\",[引用]\r\n"));
    EXPECT_EQ(shared(), written);
    QString text = QStringLiteral("杭,と\"引用\"");
    // Both strings are replaced and the result is still 1, so it tells that something changed, not
    // how many replacements were made.
    EXPECT_EQ(CInputChecker().ReplaceForbiddenCharsInPlace(&text), 1);
    EXPECT_EQ(text, QStringLiteral("くい、と[引用]"));
    EXPECT_FALSE(page.IsEditable()) << "the lock went with the apply";
}

// An Apply after the first (the sheet stayed open) may no longer write or upload: the lock is
// gone and another user may hold it now.
TEST_F(NGStringPage, ASecondApplyUploadsNothing)
{
    CAPreferenceNGString page;
    page.OnInitDialog();
    page.userGrid()->SetTextAt(1, 1, QStringLiteral("甲"));
    page.userGrid()->SetTextAt(2, 1, QStringLiteral("乙"));
    ASSERT_TRUE(page.OnApply());
    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_launch, 31, QStringLiteral("CheckNG.csv")));
    // Getting the lock here also proves that the first Apply gave it up.
    ASSERT_EQ(other.takeLock(), ZAVE_OK);
    share(QStringLiteral("丙,丁\r\n"));  // the other user's table

    page.userGrid()->SetTextAt(2, 1, QStringLiteral("戊"));
    // Apply still reports success, since the sheet must be able to close; that nothing was saved
    // shows only in the two tables below.
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(shared(), QStringLiteral("丙,丁\r\n"));
    // The local file keeps the first save: neither the later edit 戊 nor the other user's 丙 has
    // reached it.
    EXPECT_EQ(read(CInputChecker::UserListPath()), QStringLiteral("甲,乙\r\n"));
}

TEST_F(NGStringPage, ASaveWithoutALocalCopyCreatesIt)
{
    CAPreferenceNGString page;
    page.OnInitDialog();  // nothing on the server, nothing local
    // Opening with no table anywhere is not an error and must not leave an empty file; the first
    // save creates it.
    ASSERT_FALSE(QFileInfo::exists(CInputChecker::UserListPath()));
    page.userGrid()->SetTextAt(1, 1, QStringLiteral("甲"));
    page.userGrid()->SetTextAt(2, 1, QStringLiteral("乙"));
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(read(CInputChecker::UserListPath()), QStringLiteral("甲,乙\r\n"));
    EXPECT_EQ(shared(), QStringLiteral("甲,乙\r\n"));
}

TEST_F(NGStringPage, ALockHeldElsewhereLeavesTheTableReadOnly)
{
    share(QStringLiteral("杭,くい\r\n"));
    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_launch, 31, QStringLiteral("CheckNG.csv")));
    ASSERT_EQ(other.takeLock(), ZAVE_OK);
    CAPreferenceNGString page;
    page.OnInitDialog();
    EXPECT_FALSE(page.IsEditable());
    // The refused lock is reported once, and the page still opens with the shared table for
    // reading.
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList({QStringLiteral("CheckNG.csvはロックされています。")}));
    EXPECT_EQ(page.userGrid()->CellTypeAt(1, 1), int(CGridControl::CellStatic));
    // Static cells stop typing, but SetTextAt still changes the grid. That lets the test show that
    // Apply itself checks for the lock.
    page.userGrid()->SetTextAt(2, 1, QStringLiteral("変更"));
    EXPECT_TRUE(page.OnApply());
    // The local file exists because the download takes place without the lock too; the edit 変更
    // must not appear in it.
    EXPECT_EQ(read(CInputChecker::UserListPath()), QStringLiteral("杭,くい\r\n")) << "nothing written";
}

TEST_F(NGStringPage, EmptyAndClashingCellsAreRefused)
{
    struct Case {
        const char* name;
        const char* forbidden;
        const char* replacement;
        const char* message;
    };
    // One cell filled and the other empty is refused, with a message naming the empty column.
    const Case cases[] = {
        {"empty forbidden", "", "x", "禁則文字欄に空欄があります。"},
        {"empty replacement", "甲", "", "置換文字欄に空欄があります。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the messages of the previous case, so the comparison below sees those of this page
        // alone.
        MessageBoxScript::clearShown();
        CAPreferenceNGString page;
        page.OnInitDialog();
        page.userGrid()->SetTextAt(1, 1, QString::fromUtf8(c.forbidden));
        page.userGrid()->SetTextAt(2, 1, QString::fromUtf8(c.replacement));
        EXPECT_FALSE(page.OnApply());
        EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList({QString::fromUtf8(c.message)}));
        // A refused Apply must stop before the file is written.
        EXPECT_FALSE(QFileInfo::exists(CInputChecker::UserListPath()));
    }

    MessageBoxScript::clearShown();
    CAPreferenceNGString page;
    page.OnInitDialog();
    CSpreadSheetEx* grid = page.userGrid();
    grid->SetMaxRows(2);
    grid->SetTextAt(1, 1, QStringLiteral("甲"));
    grid->SetTextAt(1, 2, QStringLiteral("甲"));
    // Arguments are column, then row. Column 1 is checked for duplicates: 甲 already stands in row
    // 1.
    EXPECT_FALSE(page.CheckUserCell(1, 2));
    grid->SetTextAt(1, 2, QStringLiteral("丙"));
    // Passes although the replacement beside it is still empty; gaps are left for Apply to refuse.
    EXPECT_TRUE(page.CheckUserCell(1, 2));
    grid->SetTextAt(2, 2, QStringLiteral("a①"));
    EXPECT_FALSE(page.CheckUserCell(2, 2)) << "a character the fixed table forbids";
    // A replacement may not contain a forbidden string anywhere: 甲乙 fails because of the 甲 in row
    // 1, while 乙 alone passes below.
    grid->SetTextAt(2, 2, QStringLiteral("甲乙"));
    EXPECT_FALSE(page.CheckUserCell(2, 2)) << "a character the user table forbids";
    grid->SetTextAt(2, 2, QStringLiteral("乙"));
    EXPECT_TRUE(page.CheckUserCell(2, 2));
    // Three refusals give three messages in call order, and the accepted cells show none.
    EXPECT_EQ(MessageBoxScript::shownTexts(),
              QStringList({QStringLiteral("既に同じ文字が設定されています。"), QStringLiteral("既に設定されている禁則文字が含まれている為、設定できません。"),
                           QStringLiteral("既に設定されている禁則文字が含まれている為、設定できません。")}));
}

TEST_F(NGStringPage, ScreenshotWithBothTables)
{
    share(QStringLiteral("杭,くい\r\n\"a,b\",ab\r\n"));
    CAPreferenceNGString page;
    page.resize(page.sizeHint());
    page.show();
    page.OnInitDialog();
    const QImage image = page.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(RZ_SCREENSHOT_DIR "/preferences_ngstring.png")));
    EXPECT_TRUE(shot::ControlsShown(&page, &page, image));
    EXPECT_TRUE(shot::CaptionShown(&page, QStringLiteral("ユーザー定義（編集可）")));
    for (CSpreadSheetEx* grid : {page.fixedGrid(), page.userGrid()}) {
        // The model counts from 0, row first, so (0, 1) is the cell that CellText addresses as (2,
        // 1).
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        // The cell rectangle is in viewport coordinates but the image shows the whole page, so its
        // corner is mapped over.
        const QRect where(grid->viewport()->mapTo(&page, cell.topLeft()), cell.size());
        // Shrinking the area by 2 pixels on each side keeps the grid lines from passing as text.
        EXPECT_TRUE(shot::HasInk(image, where.adjusted(2, 2, -2, -2), Qt::white)) << "the first row's replacement is drawn";
    }
    EXPECT_EQ(page.userGrid()->CellText(1, 2), QStringLiteral("a,b")) << "a quoted field comes back whole";
}

// The shared table could not be fetched: the page must not upload what it shows (an empty
// table) over the other users' strings, and it lets go of the lock.
TEST_F(NGStringPage, AFailedDownloadLeavesTheSharedTableAlone)
{
    share(QStringLiteral("杭,くい\r\n"));
    // A folder where the local copy should go, and a backup folder that cannot be replaced: the
    // download has nowhere to write.
    ASSERT_TRUE(QDir().mkpath(CInputChecker::UserListPath()));
    // The extra folder inside keeps the backup folder from being empty, so a plain directory
    // removal cannot clear it away.
    ASSERT_TRUE(QDir().mkpath(CInputChecker::UserListPath() + QStringLiteral("Back/keep")));
    CAPreferenceNGString page;
    page.OnInitDialog();
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList({QStringLiteral("ユーザー定義情報のダウンロードに失敗しました。")}));
    EXPECT_FALSE(page.IsEditable());
    // The shared row is missing from the grid, so an upload from this state would wipe it on the
    // server.
    EXPECT_EQ(rows(page.userGrid()), QStringList({QStringLiteral("|")}));
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(shared(), QStringLiteral("杭,くい\r\n"));
    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_launch, 31, QStringLiteral("CheckNG.csv")));
    // The page is still open at this point: the lock was released because of the failure, not by
    // closing.
    EXPECT_EQ(other.takeLock(), ZAVE_OK);
}
