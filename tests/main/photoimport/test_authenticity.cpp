// The authenticity check: loading the library from the program folder (the shipped one, a
// stand-in with chosen answers, none, a broken file), what the checker answers and asks for each
// code over a run, the two result lists as the bytes a reader gets, and the two dialogs.
#include "authenticitychecker.h"
#include "blackboardlibraries.h"
#include "cp932.h"
#include "gridcontrol.h"
#include "hashcheckconfirmdlg.h"
#include "hashcheckresultdlg.h"
#include "messagebox.h"
#include "picturetestutil.h"
#include "programfolder.h"
#include "testenv.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString kLibrary = QStringLiteral("JACIC_CheckHash.dll");

// The program folder holds a copy of from as the library.
void installLibrary(const QString& from)
{
    // QFile::copy does not overwrite, so an older library is removed first; that nothing was there
    // to remove is no error. A failed ASSERT_TRUE leaves only this helper, and the calling test
    // runs on.
    const QString target = QDir(ProgramFolder()).filePath(kLibrary);
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(from, target));
}
// The stand-in whose answers are named by the files.
void installStandIn() { installLibrary(QStringLiteral(FAKE_CHECKHASH)); }

QStringList shownTexts()
{
    QStringList out;
    for (const auto& m : MessageBoxScript::shown()) out << m.text;
    return out;
}

QString photo(const QString& name) { return picturetest::makeJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + u'/' + name, QSize(16, 16), {}); }

}  // namespace

TEST(HashCheckLibrary, LoadsOnlyAWorkingLibraryFromTheProgramFolder)
{
    const QString existing = photo(QStringLiteral("-2_date.jpg"));
    const QString missing = TestEnv::root() + QStringLiteral("/nowhere.jpg");
    // found tells only that a file of that name is present, not that it loads: the broken file is
    // found, yet its checks answer -900, just as with no file at all.
    struct Case {
        const char* name;
        std::function<void()> install;
        bool found;
        int forExisting, forMissing;
    } cases[] = {
        {"none", [] {}, false, -900, -900},
        {"not a library", [] { picturetest::writeFile(QDir(ProgramFolder()).filePath(kLibrary), "MZ not really"); }, true, -900, -900},
        // Ours cannot verify what is not described publicly: readable photos are "not applicable".
        {"shipped", [] { installLibrary(QDir(qEnvironmentVariable("RZ_SHIPPED_PROGRAM_DIR")).filePath(kLibrary)); }, true, -301, -302},
        {"stand-in", [] { installStandIn(); }, true, -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A program folder of its own: a library once loaded may stay mapped under its path.
        SetProgramFolder(TestEnv::makeFolder(QString::fromLatin1(c.name)));
        // installLibrary copies into the current program folder, so this has to follow
        // SetProgramFolder and come before the library object is made.
        c.install();
        EXPECT_EQ(FindHashCheckDll(), c.found);
        CHashCheckLibrary library;
        EXPECT_EQ(library.CheckHashValue(existing), c.forExisting);
        EXPECT_EQ(library.CheckHashValue(missing), c.forMissing);
        // CheckHashValue only answers the code; entries for the result lists are recorded by
        // Check, which other tests here use.
        EXPECT_TRUE(library.GetEntries().isEmpty());
    }
}

TEST(AuthenticityChecker, AnswersAndQuestionsOverARun)
{
    installStandIn();
    QList<int> asked;
    // Just two answers are queued for three altered photos. The 4 given for the second one must be
    // remembered, or the third would ask again and find the list empty.
    QList<int> answers{2, 4};  // "いいえ" for the first altered photo, then "すべていいえ"
    CAuthenticityChecker::ConfirmScript() = [&](const QString&, int code) {
        asked << code;
        return answers.takeFirst();
    };
    struct Step {
        const char* file;
        int answer;
    } steps[] = {
        {"1_ok.jpg", CAuthenticityChecker::kPassed},         {"-301_na.jpg", CAuthenticityChecker::kNotApplicable},
        {"-305_na.jpg", CAuthenticityChecker::kNotApplicable}, {"-1_picture.jpg", CAuthenticityChecker::kSkip},
        {"0_both.jpg", CAuthenticityChecker::kSkip},           {"-2_date.jpg", CAuthenticityChecker::kSkip},  // remembered
        {"1_again.jpg", CAuthenticityChecker::kPassed},        {"-302_error.jpg", CAuthenticityChecker::kError},
    };
    CAuthenticityChecker checker;
    checker.MarkImported(1);  // before any check: nothing to mark
    for (const Step& s : steps) {
        SCOPED_TRACE(s.file);
        EXPECT_EQ(checker.CheckFile(photo(QString::fromLatin1(s.file))), s.answer);
        // MarkImported takes no file: it applies to the photo checked last, so it has to be called
        // before the next CheckFile.
        if (s.answer == CAuthenticityChecker::kPassed) checker.MarkImported(1);
    }
    // The script is shared beyond this test and holds references to asked and answers, so it is
    // cleared before they go out of scope.
    CAuthenticityChecker::ConfirmScript() = nullptr;
    // Codes -1 and 0 were asked about; -2 was skipped on the remembered answer.
    EXPECT_EQ(asked, QList<int>({-1, 0}));
    // Only -302 brings up a message box. The "not applicable" codes -301 and -305 pass silently,
    // and altered photos go through the confirm script instead.
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("デジタル工事写真の信憑性チェックでエラーが発生しました。\n\nエラーコード：-302\n\nファイルパス：")));
    EXPECT_EQ(MessageBoxScript::shown()[0].icon(), unsigned(MB_ICONERROR));
    const auto& entries = checker.Library().GetEntries();
    // Every checked photo has an entry, the skipped and failed ones included.
    ASSERT_EQ(entries.size(), 8);
    QStringList results;
    QList<int> imported;
    for (const auto& e : entries) {
        results << CHashCheckLibrary::GetResultText(e.result);
        imported << e.imported;
    }
    EXPECT_EQ(results, QStringList({"OK", "対象外", "対象外", "NG(画像)", "NG", "NG(撮影日時)", "OK", "エラー：-302"}));
    // The marks sit on the first and seventh entries, the two photos that passed; the call made
    // before any check left no trace.
    EXPECT_EQ(imported, QList<int>({1, 0, 0, 0, 0, 0, 1, 0}));
}

// No library is installed here and the photo does exist, so the error can only come from the
// library being absent.
TEST(AuthenticityChecker, MissingLibraryIsReportedForEachPhoto)
{
    CAuthenticityChecker checker;
    EXPECT_EQ(checker.CheckFile(photo(QStringLiteral("a.jpg"))), CAuthenticityChecker::kError);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].contains(QStringLiteral("エラーコード：-900")));
    EXPECT_EQ(CHashCheckLibrary::GetResultText(-900), QStringLiteral("エラー：-900"));
}

TEST(HashCheckLibrary, ResultListsAreQuotedShiftJisWithCrLf)
{
    installStandIn();
    // A fixed time makes names and contents predictable; its one-digit parts show the padding,
    // 9:07:05 becoming 090705.
    const QDateTime time(QDate(2024, 5, 3), QTime(9, 7, 5));
    EXPECT_EQ(CHashCheckLibrary::MakeCsvFileName(time), QStringLiteral("信憑性確認結果-20240503-090705.csv"));
    const QString folder = TestEnv::makeFolder(QStringLiteral("csv")) + u'/';
    // A file that cannot be opened gives an empty string, which matches none of the expected
    // texts.
    auto text = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? cp932::decode(f.readAll()) : QString();
    };

    // Without entries the list ends at the column headings with no line break: a break is written
    // in front of each row, not after it.
    CHashCheckLibrary empty;
    ASSERT_TRUE(empty.WriteImportCsv(folder + QStringLiteral("empty.csv"), time));
    EXPECT_EQ(text(folder + QStringLiteral("empty.csv")),
              QStringLiteral("\"チェック日時\",\"2024年05月03日09時07分\"\r\n\r\n\"No.\",\"ファイル名\",\"チェック結果\",\"取り込み\""));

    CHashCheckLibrary library;
    // Check stores the position of the new entry here, and SetImported uses it to find that entry
    // again. The second photo is checked without asking for its position and is never marked, so
    // its row shows "×".
    int index = -1;
    library.Check(photo(QStringLiteral("1_写真.jpg")), &index);
    library.SetImported(index, 1);
    library.SetImported(7, 1);  // past the end: ignored
    library.Check(photo(QStringLiteral("-1_b.jpg")));
    ASSERT_TRUE(library.WriteImportCsv(folder + QStringLiteral("import.csv"), time));
    EXPECT_EQ(text(folder + QStringLiteral("import.csv")),
              QStringLiteral("\"チェック日時\",\"2024年05月03日09時07分\"\r\n\r\n\"No.\",\"ファイル名\",\"チェック結果\",\"取り込み\"\r\n"
                             "\"1\",\"1_写真.jpg\",\"OK\",\"○\"\r\n\"2\",\"-1_b.jpg\",\"NG(画像)\",\"×\""));

    // The delivery list is appended: two runs in the same second share one file.
    const QString delivery = folder + CHashCheckLibrary::MakeCsvFileName(time);
    // The text has no line break at its end, so in the appended file the second run's heading
    // follows directly on the last quote of the first.
    const QString once = QStringLiteral("\"チェック日時\",\"2024年05月03日09時07分\"\r\n\"工事名称\",\"橋梁補修\"\r\n\"工事番号\",\"R6-01\"\r\n\r\n"
                                        "\"No.\",\"ファイル名\",\"チェック結果\"\r\n\"1\",\"1_写真.jpg\",\"OK\"\r\n\"2\",\"-1_b.jpg\",\"NG(画像)\"");
    ASSERT_TRUE(library.WriteDeliveryCsv(delivery, time, QStringLiteral("橋梁補修"), QStringLiteral("R6-01")));
    ASSERT_TRUE(library.WriteDeliveryCsv(delivery, time, QStringLiteral("橋梁補修"), QStringLiteral("R6-01")));
    EXPECT_EQ(text(delivery), once + once);

    // A missing folder makes the writer fail; it is not created on the way.
    EXPECT_FALSE(library.WriteImportCsv(folder + QStringLiteral("no/such/folder/x.csv"), time));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("no")));
}

TEST(HashCheckConfirmDlg, ShowsWhatWasAlteredAndAsksBeforeAborting)
{
    EXPECT_EQ(CHashCheckConfirmDlg::ErrorText(0), QStringLiteral("画像、撮影日時が改竄されている"));
    EXPECT_EQ(CHashCheckConfirmDlg::ErrorText(-1), QStringLiteral("画像が改竄されている"));
    EXPECT_EQ(CHashCheckConfirmDlg::ErrorText(-2), QStringLiteral("撮影日時が改竄されている"));
    const QString path = photo(QStringLiteral("IMG.jpg"));
    for (const int answer : {IDNO, IDYES}) {
        MessageBoxScript::set([answer](const ShownMessage&) { return answer; });
        // The list of shown messages is emptied for each answer, so the comparison below sees this
        // round's question alone.
        MessageBoxScript::clearShown();
        CHashCheckConfirmDlg dlg;
        dlg.SetPath(path);
        // Two different methods: SetResult takes the code of the check, which picks the error
        // text, while setResult is QDialog's own. Its -1 is a marker no normal closing gives, so
        // an unchanged -1 proves that the dialog was not ended.
        dlg.SetResult(-2);
        dlg.setResult(-1);
        dlg.show();
        EXPECT_EQ(dlg.ShownError(), QStringLiteral("撮影日時が改竄されている"));
        EXPECT_EQ(dlg.ShownPath(), path);
        EXPECT_TRUE(dlg.DefaultButton()->isDefault());
        // With IDNO the dialog stays open and keeps the marker; with IDYES it closes with 0,
        // QDialog::Rejected.
        dlg.reject();  // the close box
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("画像取込を中断し、終了いたします。\nよろしいですか？")});
        EXPECT_EQ(dlg.isVisible(), answer == IDNO);
        EXPECT_EQ(dlg.result(), answer == IDNO ? -1 : 0);
    }
}

TEST(HashCheckResultDlg, RowsColoursAndCsvOutput)
{
    installStandIn();
    CHashCheckLibrary library;
    // One photo for each kind of outcome: passed, not applicable, altered and error.
    for (const char* name : {"1_a.jpg", "-303_b.jpg", "0_c.jpg", "-302_d.jpg"}) library.Check(photo(QString::fromLatin1(name)));
    library.SetImported(0, 1);
    const QDateTime time(QDate(2024, 5, 3), QTime(9, 7, 5));
    // The dialog is given pointers to the library and the time, so both are declared before it and
    // outlive it.
    CHashCheckResultDlg dlg;
    dlg.SetLibrary(&library);
    dlg.SetCheckTime(&time);
    dlg.show();
    CGridControl* grid = dlg.Grid();
    ASSERT_EQ(grid->GridRows(), 4);
    // Cells are addressed by column, then row. Row 0 is the heading, which is why the photos are
    // read at r + 1.
    EXPECT_EQ(grid->CellText(1, 0), QStringLiteral(" No."));
    struct Row {
        QString name, result, imported;
        bool red;
    } rows[] = {{"1_a.jpg", "OK", "○", false}, {"-303_b.jpg", "対象外", "×", false}, {"0_c.jpg", "NG", "×", true}, {"-302_d.jpg", "エラー：-302", "×", true}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid->CellText(1, r + 1), QString::number(r + 1));
        EXPECT_EQ(grid->CellText(2, r + 1), rows[r].name);
        EXPECT_EQ(grid->CellText(3, r + 1), rows[r].result);
        EXPECT_EQ(grid->CellText(4, r + 1), rows[r].imported);
        // Only the result column is coloured, for altered photos and errors alike; "not
        // applicable" keeps the normal background.
        EXPECT_EQ(grid->CellBackColor(3, r + 1) == 0x008080FFu, rows[r].red);
    }
    QString offered;
    const QString folder = TestEnv::makeFolder(QStringLiteral("out")) + u'/';
    // The script takes the place of the save dialog: it receives the suggested name and returns
    // the path to write to.
    CHashCheckResultDlg::SaveScript() = [&](const QString& name) {
        offered = name;
        return folder + QStringLiteral("list.csv");
    };
    dlg.OnCsvOutput();
    EXPECT_EQ(offered, QStringLiteral("信憑性確認結果-20240503-090705.csv"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("list.csv")).size() > 0);
    EXPECT_TRUE(shownTexts().isEmpty());
    // The folder "missing" does not exist, so the write fails and the message is shown; the
    // successful output before it showed none.
    CHashCheckResultDlg::SaveScript() = [&](const QString&) { return folder + QStringLiteral("missing/list.csv"); };
    dlg.OnCsvOutput();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("CSV出力に失敗しました。")});
    // The script refers to the local folder variable and must not outlive this test.
    CHashCheckResultDlg::SaveScript() = nullptr;
}
