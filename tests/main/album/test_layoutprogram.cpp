// Running the layout program for a layout choice: the built "Plexor" really started on the
// shipped libraries (it chooses or cancels by itself in its smoke run) and the chosen layout
// copied into a real album; a small stand-in script where the test needs to see the arguments
// the program gets; the old result file, a failed start and a busy copy.
#include "layoutcache.h"
#include "programfolder.h"
#include "layoutinsert.h"
#include "layoutprogram.h"
#include "messagebox.h"
#include "qstringprint.h"
#include "testenv.h"
#include "vidavudoc.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ReadOwner);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct LayoutProgram : ::testing::Test {
    CVidavuDoc doc;
    QString launchPath;
    bool otherCopyBusy = false;
    int busyQuestions = 0;
    bool busyWhileRunning = false;
    int returnsToAlbumView = 0;

    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        ZaVELocalBookRequest req;
        req.serverRoot = TestEnv::serverFolder();
        req.bookName = QStringLiteral("Book");
        const ZaVELocalBookResult r = ZaVEMakeLocalBook(req);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        launchPath = r.launchPath;
        // The started program finds the test's program folder through the environment.
        qputenv("RZ_PROGRAM_DIR", TestEnv::programFolder().toLocal8Bit());
        LayoutProgramHost host;
        host.anotherCopyBusy = [this] {
            ++busyQuestions;
            return otherCopyBusy;
        };
        host.launchPath = [this] { return launchPath; };
        host.owner = [this]() -> QWidget* {
            busyWhileRunning = doc.IsBusy();
            return nullptr;
        };
        host.activateAlbumView = [this] { ++returnsToAlbumView; };
        SetLayoutProgramHost(host);
    }
    void TearDown() override
    {
        SetLayoutProgramHost({});
        qunsetenv("RZ_PROGRAM_DIR");
        qunsetenv("RZ_QUIT_AFTER_START");
        qunsetenv("RZ_LAYOUT_CHOOSE");
        ZaVEEnd();
    }

    static QString programFile() { return TestEnv::programFolder() + QStringLiteral("/Plexor"); }
    static QString resultFile() { return UserDataFilePath(QStringLiteral("LayoutSelect.ini")); }
    // The built layout program, in its smoke run: RZ_LAYOUT_CHOOSE picks a list entry, else it
    // cancels.
    void installLayoutProgram(int chooseEntry = -1)
    {
        // A copy, not a link: the stand-in written later must never reach the built program.
        QFile::remove(programFile());
        ASSERT_TRUE(QFile::copy(QStringLiteral(PLEXOR_PROGRAM), programFile()));
        qputenv("RZ_QUIT_AFTER_START", "1");
        if (chooseEntry >= 0) qputenv("RZ_LAYOUT_CHOOSE", QByteArray::number(chooseEntry));
    }
    // A stand-in that keeps its arguments, one a line, and answers with `answer`.
    void installStandIn(const QByteArray& answer)
    {
        QFile::remove(programFile());
        writeFile(programFile(),
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$RZ_PROGRAM_DIR/args.txt\"\nprintf '" + answer + "\\r\\n' > '" + UserDataFilePath(QStringLiteral("LayoutSelect.ini")).toUtf8() + "'\n",
                  true);
    }
};

}  // namespace

TEST_F(LayoutProgram, TheChosenLayoutIsCopiedIntoTheAlbum)
{
    installLayoutProgram(0);
    const QString folder = TestEnv::makeFolder(QStringLiteral("Album001"));
    CAlbumDatabase* db = doc.GetAlbumDatabase();
    ASSERT_TRUE(db->CreateAlbum(folder, QStringLiteral("Album001.ZAZOREDOZI")));
    ASSERT_TRUE(db->OpenAlbum(folder, QStringLiteral("Album001.ZAZOREDOZI"), 0));
    doc.SetAlbumFolder(folder);
    doc.SetAlbumItemPath(QStringLiteral("Album001"));
    doc.GetLayoutCache()->OpenTables();
    doc.GetLayoutCache()->SetDocument(&doc);

    // The wait serves the event loop (other copies' questions come through it) while busy.
    bool servedWhileBusy = false;
    QTimer::singleShot(0, [&] { servedWhileBusy = doc.IsBusy(); });
    int asked = 0;
    EXPECT_EQ(ChooseLayoutIntoAlbum(doc, asked), 101);
    EXPECT_TRUE(servedWhileBusy);
    // The layout program wrote the first entry of its list: a template.
    const QList<QByteArray> answer = readFile(resultFile()).split(',');
    ASSERT_EQ(answer.size(), 4);
    const int chosen = answer[0].toInt();
    ASSERT_GE(chosen, 1);
    ASSERT_LE(chosen, 7);
    EXPECT_TRUE(answer[3].endsWith("\r\n"));
    EXPECT_TRUE(busyWhileRunning);
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_EQ(returnsToAlbumView, 1);
    QString name;
    doc.GetLayoutCache()->GetLayoutName(101, name);
    const char* const templates[] = {"Ａ４縦 写真３枚（説明文付）", "Ａ４縦 写真２枚（説明文下）", "Ａ４縦 写真１枚", "Ａ４縦 写真６枚",
                                     "Ａ４横 写真２枚（説明文下）", "Ａ４横 写真４枚（説明文付）", "Ａ３横 写真６枚（説明文下）"};
    EXPECT_EQ(name, QString::fromUtf8(templates[chosen - 1]));
    EXPECT_EQ(doc.GetLayoutCache()->GetFrameCount(101), QList<int>({3, 2, 1, 6, 2, 4, 6})[chosen - 1]);
    doc.GetLayoutCache()->CloseTables();
    db->CloseAlbum(false);
}

TEST_F(LayoutProgram, OnlyAnAnswerOfThisRunCounts)
{
    struct Case {
        const char* what;
        bool program;
        bool busy;
        int result;
        bool staleLeft;
    };
    const Case cases[] = {
        {"cancelled in the layout program", true, false, 0, false},
        {"the program cannot be started", false, false, 0, false},
        {"another copy is busy: nothing starts", true, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(programFile());
        if (c.program) installLayoutProgram();
        writeFile(resultFile(), "7,1,1,0\r\n");
        otherCopyBusy = c.busy;
        int code = -5;
        MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
        EXPECT_EQ(RunLayoutSelection(doc, code, 1, 0), c.result);
        // Held back by the other copy, the user is told what waits for what; a cancel says nothing.
        const QStringList told = MessageBoxScript::shownTexts();
        MessageBoxScript::clear();
        if (c.busy) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains(QStringLiteral("別のウィンドウでレイアウトの選択画面が開いている")) && told[0].contains(QStringLiteral("選択を終えてから")))
                << told[0].toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        }
        EXPECT_EQ(LayoutChoiceHeldBack(), c.busy);
        EXPECT_EQ(code, -5);
        EXPECT_EQ(QFile::exists(resultFile()), c.staleLeft);
        EXPECT_FALSE(doc.IsBusy());
    }
    EXPECT_EQ(busyQuestions, 3);

    SetLayoutProgramHost({});
    installStandIn("3,1,1,0");
    int code = -5;
    EXPECT_EQ(RunLayoutSelection(doc, code, 1, 0), 0) << "without the program around it nothing starts";
    EXPECT_FALSE(QFile::exists(TestEnv::programFolder() + QStringLiteral("/args.txt")));
}

TEST_F(LayoutProgram, ArgumentsGoAsTheyAreAndTheFirstFieldIsTheCode)
{
    struct Case {
        const char* what;
        int ordinary, count;
        QString launch;
        QByteArray answer;
        QByteArray argument;
        int code;
    };
    const Case cases[] = {
        {"ordinary choice", 1, 0, QStringLiteral("SOFTWARE\\Duvudivi\\Menu\\Book\\Rovezeru"), "105,1,3,2",
         "0,0,SOFTWARE\\Duvudivi\\Menu\\Book\\Rovezeru\n", 105},
        {"XML road, a launch path with commas and blanks", 0, 3, QStringLiteral("a, b,c"), " 12abc,1,1,0", "2,3,a, b,c\n", 12},
        {"a first field that is no number", 1, 0, QStringLiteral("p"), "x,1,1,0", "0,0,p\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installStandIn(c.answer);
        launchPath = c.launch;
        int code = -5;
        EXPECT_EQ(RunLayoutSelection(doc, code, c.ordinary, c.count), 1);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(readFile(TestEnv::programFolder() + QStringLiteral("/args.txt")), c.argument) << "one argument, unsplit";
    }
}

// A layout chosen in the layout program that the album cannot take says why, naming the library;
// the album keeps no layout of it.
TEST_F(LayoutProgram, AChosenLayoutThatCannotBeCopiedIsSaid)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("Album001"));
    CAlbumDatabase* db = doc.GetAlbumDatabase();
    ASSERT_TRUE(db->CreateAlbum(folder, QStringLiteral("Album001.ZAZOREDOZI")));
    ASSERT_TRUE(db->OpenAlbum(folder, QStringLiteral("Album001.ZAZOREDOZI"), 0));
    doc.SetAlbumFolder(folder);
    doc.SetAlbumItemPath(QStringLiteral("Album001"));
    doc.GetLayoutCache()->OpenTables();
    doc.GetLayoutCache()->SetDocument(&doc);
    const QString library = QDir::toNativeSeparators(TestEnv::programFolder() + QStringLiteral("/User/Layout2.pho"));
    struct Case {
        const char* what;
        QByteArray answer;
        bool spoilLibrary;
        QString told;
    };
    const Case cases[] = {
        {"a code the library lacks", "999,1,1,0", false,
         QStringLiteral("レイアウトを挿入できませんでした。\r\n選択されたレイアウト（コード 999）がレイアウトDB「%1」にありません。").arg(library)},
        {"a library that cannot be opened", "130,1,1,0", true,
         QStringLiteral("レイアウトを挿入できませんでした。\r\nレイアウトDB「%1」を開けませんでした。他のプログラムが使用中か、ファイルが壊れています。").arg(library)},
    };
    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.spoilLibrary) writeFile(TestEnv::programFolder() + QStringLiteral("/User/Layout2.pho"), QByteArray(4096, 'x'));
        installStandIn(c.answer);
        MessageBoxScript::clearShown();
        int asked = 0;
        EXPECT_EQ(ChooseLayoutIntoAlbum(doc, asked), -1);
        EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{c.told});
        QString name;
        doc.GetLayoutCache()->GetLayoutName(101, name);
        EXPECT_TRUE(name.isEmpty());
    }
    MessageBoxScript::clear();
    doc.GetLayoutCache()->CloseTables();
    db->CloseAlbum(false);
}
