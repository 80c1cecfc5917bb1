/*
 * Checks the blackboard link from its availability to the launch of the external program. makeTree
 * writes a category tree, ScriptedLink answers the choice dialog, ChooseMajorCategory returns a
 * number and name, and WriteLinkFile turns that category into CSV lines; Run goes through the
 * whole sequence. The dialog script and the message box script are shared by the process, so tests
 * clear the shown messages before counting them and remove the scripts when done.
 */
#include "blackboardlink.h"
#include "blackboardlinkdlg.h"
#include "daoresult.h"
#include "messagebox.h"
#include "registrysettings.h"
#include "shelltestutil.h"
#include "testenv.h"
#include "treecategorytable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {
// Nodes refer to their parent by name, so names must be unique within a list and a parent must
// stand before its children.
struct Node {
    const char* name;
    int level;
    const char* parent;  // name of the parent, null at the top
};

// Builds "TreeFrm.mdb" in a folder from a list of nodes in order.
QString makeTree(const QList<Node>& nodes)
{
    const QString dir = TestEnv::makeFolder("album");
    CTreeCategoryTable t;
    t.SetFolder(dir);
    EXPECT_EQ(t.CreateCategoryTreeFile("TreeFrm.mdb"), 0);
    // Plain concatenation works because makeFolder returns the path with its trailing separator.
    EXPECT_EQ(t.OpenDatabase(dir + "TreeFrm.mdb", false, false), 0);
    QHash<QString, qint32> numbers;
    for (const Node& n : nodes) {
        CategoryNodeRecord r;
        r.Name = QString::fromUtf8(n.name);
        r.LevelCode = n.level;
        // A parent not yet in the table also yields 0, the value for the top level, so a wrong
        // order would quietly build a different tree.
        r.ParentFolderNo = n.parent ? numbers.value(QString::fromUtf8(n.parent)) : 0;
        // AddNode gets the record by pointer because the folder number read below is filled in by
        // it.
        EXPECT_EQ(t.AddNode(&r), 0);
        numbers[r.Name] = r.FolderNo;
    }
    t.CloseDatabase();
    return dir;
}

// The link with the choice dialog answered by a script: it takes the entry `choose` with OK,
// or cancels, and keeps what it was offered.
class ScriptedLink : public CBlackboardLink {
public:
    ScriptedLink(const QString& albumFolder, const QString& workFolder) : CBlackboardLink(albumFolder, workFolder)
    {
        // There is one script for all dialogs, so the link constructed last answers. The lambda
        // holds this, which is why the destructor has to remove it. The fields choose and cancel
        // are read when the dialog asks, so a test may set them after construction.
        CBlackboardLinkDlg::Script() = [this](const QStringList& names, int* index) {
            offered = names;
            // The preselection has to be taken before the same variable is overwritten with the
            // answer.
            preselected = *index;
            *index = choose;
            return cancel ? IDCANCEL : IDOK;
        };
    }
    ~ScriptedLink() override { CBlackboardLinkDlg::Script() = nullptr; }
    // Index into the offered names; -1 stands for OK with nothing selected.
    int choose = 0;
    bool cancel = false;
    QStringList offered;
    // Starts at -2, so a dialog that never asked differs from one that preselected nothing (-1) or
    // the first entry (0).
    int preselected = -2;
    // The quotes in the name make the header lines test the doubling as well.
    QString GetConstructionName() override { return QStringLiteral("国道\"1号\"改良工事"); }
};

// Splits a link file into lines and checks its form on the way: no byte order mark, and CR LF
// after the last line too. That final line end leaves an empty last element, which is dropped.
QStringList lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {"<missing>"};
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList out = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    out.removeLast();
    return out;
}
}  // namespace

TEST(BlackboardLink, AvailabilityByMenuVersionAndProgram)
{
    const QString install = TestEnv::makeFolder("zoz");
    // The content does not matter here: availability depends on the file being there, and nothing
    // is started.
    shelltest::writeFile(install + "ViroreduConnect.exe", "x");
    // The version text must have its full 17 characters and be 4.04 or later. The folder may end
    // in a slash or a backslash but must contain the program.
    const struct {
        const char* version;
        QString folder;
        bool usable;
    } cases[] = {
        {"Version 4.04.0000", install, true},   {"Version 4.03.0000", install, false},
        {"Version 5.00.0000", install, true},   {"Version 4.04.000", install, false},  // 16 characters
        {"Version 4.04.0000", install.chopped(1) + "\\", true},
        {"Version 4.04.0000", TestEnv::makeFolder("empty"), false}, {"Version 4.04.0000", QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(BlackboardLinkUsable(c.version, c.folder), c.usable) << c.version << " " << c.folder.toStdString();
    // The folder already ends in a separator, so this passes two and expects one in the result.
    EXPECT_EQ(BlackboardLinkProgram(install + "/"), install + "ViroreduConnect.exe");
}

TEST(BlackboardLink, LinkFileNameInTheWorkFolder)
{
    const QDateTime when(QDate(2024, 1, 31), QTime(23, 59, 59));
    EXPECT_EQ(CBlackboardLink("", "/work/book/").MakeLinkFileName(when), "/work/book/KC_20240131_235959.csv");
    // Without a work folder the file goes to a folder in the user's home.
    EXPECT_EQ(CBlackboardLink("", "").MakeLinkFileName(when), QDir::home().filePath("gorvikdata") + "/KC_20240131_235959.csv");
}

TEST(BlackboardLink, LinkFileOfTheChosenMajorCategory)
{
    // Each node without children below the chosen category becomes one line holding its whole
    // path. The first category has three: two at level 4, and one at level 2 whose last two
    // columns stay empty. The second category must not appear in the first one's file.
    const QString dir = makeTree({{"工事写真", 0, nullptr},
                                  {"着手前", 1, "工事写真"},
                                  {"道路\"土\"工", 2, "着手前"},
                                  {"掘削工", 3, "道路\"土\"工"},
                                  {"土砂掘削", 4, "掘削工"},
                                  {"岩掘削", 4, "掘削工"},
                                  {"舗装工", 2, "着手前"},
                                  {"品質\"管理\"", 0, nullptr}});
    ScriptedLink link(dir, TestEnv::root());
    qint32 number = 0;
    QString name;
    ASSERT_EQ(link.ChooseMajorCategory(&number, &name), 1);
    EXPECT_EQ(link.offered, (QStringList{"工事写真", "品質\"管理\""}));
    EXPECT_EQ(link.preselected, 0);
    EXPECT_EQ(name, "工事写真");
    const QString path = TestEnv::root() + "/link.csv";
    ASSERT_EQ(link.WriteLinkFile(path, number, name), 1);
    // Quotes inside a field are doubled, while empty columns are written without any quotes.
    EXPECT_EQ(lines(path), (QStringList{
                               "\"工事名\",,,,",
                               "\"国道\"\"1号\"\"改良工事\",,,,",
                               "\"大分類\",\"写真区分\",\"工種\",\"種別\",\"細別\"",
                               "\"工事写真\",\"着手前\",\"道路\"\"土\"\"工\",\"掘削工\",\"土砂掘削\"",
                               "\"工事写真\",\"着手前\",\"道路\"\"土\"\"工\",\"掘削工\",\"岩掘削\"",
                               "\"工事写真\",\"着手前\",\"舗装工\",,",
                           }));
    // A major category without children gives one line; its quote is doubled too.
    link.choose = 1;
    ASSERT_EQ(link.ChooseMajorCategory(&number, &name), 1);
    ASSERT_EQ(link.WriteLinkFile(path, number, name), 1);
    // The first three lines, construction title, construction name and column titles, are the same
    // for every category and are skipped.
    EXPECT_EQ(lines(path).mid(3), (QStringList{"\"品質\"\"管理\"\"\",,,,"}));
}

TEST(BlackboardLink, NoTreeNoCategoryOrCancelEndsQuietlyOrWithItsMessage)
{
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    // The folder exists but holds no tree file, which is reported with a message.
    ScriptedLink missing(TestEnv::makeFolder("nothing"), TestEnv::root());
    missing.Run();
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, "工種仕分け情報の取得に失敗しました。");

    MessageBoxScript::clearShown();
    // A tree without nodes is no error: the choice returns 3 without offering anything, and Run
    // ends silently. This link also takes over the dialog script from the one above.
    ScriptedLink empty(makeTree({}), TestEnv::root());
    qint32 n = 0;
    QString name;
    EXPECT_EQ(empty.ChooseMajorCategory(&n, &name), 3);
    EXPECT_TRUE(empty.offered.isEmpty());
    empty.Run();
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    MessageBoxScript::clear();
}

TEST(BlackboardLink, ProgramGetsTheFileAsAnArgumentOfItsOwn)
{
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    // The space here, and the space and quotes in the work folder, would break a command line
    // joined without quoting.
    const QString install = TestEnv::makeFolder("zoz prog");
    const QString program = install + "ViroreduConnect.exe";
    const QString seen = TestEnv::root() + "/args.txt";
    shelltest::writeFile(program, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n").arg(seen).toUtf8());
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // Run finds the program through this install location.
    ASSERT_TRUE(WriteRegistryPathValue(
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{864145BA-A8A0-4309-BFE7-D2A8C39DC382}_is1\\InstallLocation",
        install));
    const QString work = TestEnv::makeFolder("work \"folder\"");
    ScriptedLink link(makeTree({{"工事写真", 0, nullptr}}), work);
    link.Run();
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    const QStringList args = QString::fromUtf8(shelltest::readFile(seen)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], "mode=createBlackboard");
    ASSERT_TRUE(args[1].startsWith("csvfile=" + work + "KC_"));
    // The first 8 characters are "csvfile=", and the rest must be the path of a file that exists.
    EXPECT_TRUE(QFile::exists(args[1].mid(8)));

    // Not installed: the start fails with its message.
    ASSERT_TRUE(QFile::remove(program));
    MessageBoxScript::clearShown();
    link.Run();
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, "zozコネクトの起動に失敗しました。");
    MessageBoxScript::clear();
}

TEST(BlackboardLink, ChoiceDialogAnswers)
{
    // The child stands between the two top nodes, so index 1 gives the second major category only
    // if deeper levels are left out of the choice.
    const QString dir = makeTree({{"工事写真", 0, nullptr}, {"着手前", 1, "工事写真"}, {"品質管理", 0, nullptr}});
    struct Case {
        const char* name;
        int choose;
        bool cancel;
        int result;
        QString chosen;
    } cases[] = {
        {"first", 0, false, 1, "工事写真"},
        {"second", 1, false, 1, "品質管理"},
        {"cancelled", 1, true, 2, "<none>"},
        {"OK with nothing selected", -1, false, 2, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLink link(dir, TestEnv::root());
        link.choose = c.choose;
        link.cancel = c.cancel;
        // Start values that no choice produces, so an output left untouched by a cancel can be
        // recognised.
        qint32 number = -5;
        QString name = "<none>";
        EXPECT_EQ(link.ChooseMajorCategory(&number, &name), c.result);
        EXPECT_EQ(name, c.chosen);
        // The number is written exactly when the result is 1.
        EXPECT_EQ(number != -5, c.result == 1);
    }
    // Run stops quietly after a cancel: no file, no program.
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    const QString work = TestEnv::makeFolder("cancelled work");
    // The links of the loop removed the dialog script as they were destroyed, so a new one has to
    // install it again.
    ScriptedLink link(dir, work);
    link.cancel = true;
    link.Run();
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
    MessageBoxScript::clear();
}
