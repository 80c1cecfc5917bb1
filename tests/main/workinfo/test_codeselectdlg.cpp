// The code selection dialog over the shipped estimation tree, an orderer table and a facility
// INI file of the test's own: what is shown, what is preselected, and what a choice returns.
#include "codeselectdlg.h"
#include "cp932.h"
#include "database.h"
#include "tabledef.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTreeWidget>

namespace {

// Creates the folder as well, so a test can put its own tables there without seeding the shipped
// ones. The result ends in a slash for appending file names.
QString templateFolder()
{
    const QString folder = TestEnv::programFolder() + QStringLiteral("/XML/Tree/Template/");
    QDir().mkpath(folder);
    return folder;
}

// Writes in CP932, the encoding the INI tests supply their Japanese names in. A failed ASSERT
// leaves this helper, not the calling test.
void writeCp932(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(text));
}

// The top-level texts of the tree and, for each, its children's texts joined by "/".
QStringList shape(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree->topLevelItem(i);
        QStringList children;
        // Stops at the second level, so deeper entries do not appear in the text: two children
        // give "河川[堤防/水門]".
        for (int k = 0; k < top->childCount(); ++k) children << top->child(k)->text(0);
        out << top->text(0) + (children.isEmpty() ? QString() : QStringLiteral("[") + children.join(u'/') + QStringLiteral("]"));
    }
    return out;
}

// Runs the dialog as a user would: pick (or keep) an entry, then 選択 or ｷｬﾝｾﾙ.
struct Run {
    // The defaults make an empty Run mean: keep what is preselected and choose it.
    bool choose = true;
    // Called with the dialog filled and before it is closed, the moment to look at the tree or
    // move the selection. May be left empty.
    std::function<void(CCodeSelectDlg&)> before;
};
int run(CCodeSelectDlg& dlg, const Run& r)
{
    // Stands in for the modal loop: DoModal calls this with the dialog instead of waiting for a
    // user.
    CCodeSelectDlg::SetRunnerForTesting([&](CCodeSelectDlg& d) {
        if (r.before) r.before(d);
        if (r.choose) d.accept();
        else d.reject();
    });
    const int rc = dlg.DoModal();
    // The hook is static and the lambda refers to this call's arguments, so it must not outlive
    // the call.
    CCodeSelectDlg::SetRunnerForTesting({});
    return rc;
}

}  // namespace

TEST(CodeSelectDlg, EstimationTreePreselectsThePathAndReturnsItsNames)
{
    TestEnv::seedProgramFolder();
    CCodeSelectDlg dlg;
    ASSERT_EQ(dlg.SetSourceKind(4), 0);
    // An unknown kind is refused with 2 and does not disturb the 4 set before; the tree shown
    // below depends on that.
    EXPECT_EQ(dlg.SetSourceKind(9), 2) << "the kind stays";
    dlg.SetTitles(QStringLiteral("工種、種別、細別選択画面"), QString());
    // The path runs from the top level down to the entry to select, here three levels ending in
    // 表層.
    dlg.SetSelectionList({QStringLiteral("舗装工"), QStringLiteral("アスファルト舗装工"), QStringLiteral("表層")});
    QString shown;
    // The null second title from above is checked here: it leaves the dialog's own prompt standing
    // instead of blanking it.
    EXPECT_EQ(run(dlg, {true, [&](CCodeSelectDlg& d) {
                            shown = d.tree()->currentItem() ? d.tree()->currentItem()->text(0) : QString();
                            EXPECT_EQ(d.windowTitle(), QStringLiteral("工種、種別、細別選択画面"));
                            EXPECT_EQ(d.prompt()->text(), QStringLiteral("基準を選択してください。")) << "a null prompt keeps the dialog's";
                        }}),
              CCodeSelectDlg::kResultChosen);
    EXPECT_EQ(shown, QStringLiteral("表層"));
    QStringList names, codes;
    dlg.GetResultList(&names);
    dlg.GetSelectionList(&codes);
    EXPECT_EQ(names, (QStringList{"舗装工", "アスファルト舗装工", "表層"}));
    EXPECT_EQ(codes, names) << "the tree's names are its codes";

    // A path broken at the second level selects only the first level.
    CCodeSelectDlg broken;
    broken.SetSourceKind(4);
    broken.SetSelectionList({QStringLiteral("舗装工"), QStringLiteral("掘削工"), QStringLiteral("掘削")});
    EXPECT_EQ(run(broken, {}), 0);
    // The list still holds the three names from before, so getting one name back also shows that a
    // result replaces the old content.
    broken.GetResultList(&names);
    EXPECT_EQ(names, QStringList{"舗装工"});

    // Cancel returns 1 and the caller's lists keep what they held.
    CCodeSelectDlg cancelled;
    cancelled.SetSourceKind(4);
    EXPECT_EQ(run(cancelled, {false, {}}), CCodeSelectDlg::kResultCancelled);
    // A filled list, to tell "left alone" from "emptied".
    QStringList mine = {QStringLiteral("x")};
    cancelled.GetResultList(&mine);
    EXPECT_EQ(mine, QStringList{"x"});

    // 選択 with nothing selected: 0 with both lists empty.
    CCodeSelectDlg nothing;
    nothing.SetSourceKind(4);
    EXPECT_EQ(run(nothing, {true, [](CCodeSelectDlg& d) { d.tree()->setCurrentItem(nullptr); }}), 0);
    nothing.GetResultList(&mine);
    // With nothing chosen the caller's list is not cleared either, although DoModal returned 0. A
    // caller that reuses a list has to empty it beforehand.
    EXPECT_EQ(mine, QStringList{"x"});
}

TEST(CodeSelectDlg, UnreadableSourcesEndAtOnce)
{
    // No shipped tables in this program folder, and kinds without a tree.
    for (int kind : {1, 4, 5}) {
        SCOPED_TRACE(kind);
        CCodeSelectDlg dlg;
        dlg.SetSourceKind(kind);
        // Set by the runner, so it tells whether the dialog got as far as being shown; a source
        // that cannot be read must end before that.
        bool shown = false;
        EXPECT_EQ(run(dlg, {true, [&](CCodeSelectDlg&) { shown = true; }}), CCodeSelectDlg::kResultFailed);
        EXPECT_FALSE(shown);
    }
}

TEST(CodeSelectDlg, OrdererTreeLeavesOutNoCodeAndStopsAtAParentCode)
{
    const QString path = templateFolder() + QStringLiteral("OrderFrom.mdb");
    db::Database::create(path);
    {
        db::Database d;
        d.open(path);
        db::TableDef t(QStringLiteral("TBL_ORDER_FROM_CODE"));
        for (const char* c : {"FolderNo", "LevelCode", "ParentFolderNo", "ViewOder", "Attribute"})
            t.appendField({QString::fromLatin1(c), db::FieldType::Long});
        for (const char* c : {"Name", "CorinsCode", "TecrisCode", "Corins2016Code", "CorinsParentCode", "TecrisParentCode", "Corins2016ParentCode"})
            t.appendField({QString::fromLatin1(c), db::FieldType::Text});
        d.createTable(t);
        // The columns are FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, code and parent
        // code. Row 21 hangs under the NoCode row 2 and has no name; row 111 is a third level
        // under 11.
        const QVariantList rows[] = {
            {1, 1, 0, 1, "国の機関", "1", ""},   {2, 1, 0, 2, "その他", "NoCode", ""}, {11, 2, 1, 1, "国土交通省", "01", "1"},
            {21, 2, 2, 1, "", "05", ""},          {111, 3, 11, 1, "地方整備局", "01", "01"},
        };
        // One code and one parent code fill all three sets of columns, so the result does not
        // depend on which set the dialog reads.
        for (const QVariantList& r : rows)
            d.execute(QStringLiteral("INSERT INTO TBL_ORDER_FROM_CODE (FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute, "
                                     "CorinsCode, TecrisCode, Corins2016Code, CorinsParentCode, TecrisParentCode, Corins2016ParentCode) "
                                     "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)"),
                      {r[0], r[1], r[2], r[3], r[4], r[5], r[5], r[5], r[6], r[6], r[6]});
        d.close();
    }
    CCodeSelectDlg dlg;
    dlg.SetSourceKind(3);
    // The pair is needed to find the right row: 国土交通省 also has the code 01, but its parent code is
    // 1.
    dlg.SetSelectionList({QStringLiteral("01"), QStringLiteral("01")});  // parent code + code of 地方整備局
    QStringList tree;
    QString preselected;
    EXPECT_EQ(run(dlg, {true, [&](CCodeSelectDlg& d) {
                            tree = shape(d.tree());
                            preselected = d.tree()->currentItem() ? d.tree()->currentItem()->text(0) : QString();
                        }}),
              0);
    // The third level is there as well but lies deeper than shape() looks, hence the separate
    // check of the preselected entry.
    EXPECT_EQ(tree, (QStringList{"国の機関[国土交通省]", "(空欄)"})) << "NoCode left out; its child at the top";
    EXPECT_EQ(preselected, QStringLiteral("地方整備局"));
    QStringList codes, names;
    dlg.GetSelectionList(&codes);
    dlg.GetResultList(&names);
    // Codes and names differ in length: the codes are 地方整備局's parent code and its own, while the
    // names climb all the way to 国の機関.
    EXPECT_EQ(codes, (QStringList{"01", "01"})) << "the parent code ends the codes";
    EXPECT_EQ(names, (QStringList{"国の機関", "国土交通省", "地方整備局"}));

    CCodeSelectDlg blank;
    blank.SetSourceKind(3);
    // Index 1 is the nameless row 21, which moved to the top level when its NoCode parent was left
    // out.
    EXPECT_EQ(run(blank, {true, [](CCodeSelectDlg& d) { d.tree()->setCurrentItem(d.tree()->topLevelItem(1)); }}), 0);
    blank.GetResultList(&names);
    blank.GetSelectionList(&codes);
    EXPECT_EQ(names, QStringList{QString()}) << "(空欄) comes back empty";
    // Its parent code is empty, so the code stands alone.
    EXPECT_EQ(codes, QStringList{"05"});
}

TEST(CodeSelectDlg, FacilityIniTreeWithTheStandardsCopyFirst)
{
    // Field 2 has a code but no name, so it is left out together with its section FACILITY_02. The
    // quoted name in field 3 contains a comma, which must not split it.
    const QString ini = QStringLiteral(
        "[FIELD]\r\nCount=3\r\n1=01,河川\r\n2=02\r\n3=03,\"道路,橋梁\"\r\n"
        "[FACILITY_01]\r\nCount=2\r\n1=01,堤防\r\n2=02,水門\r\n[FACILITY_02]\r\nCount=1\r\n1=09,読まれない\r\n"
        "[FACILITY_03]\r\nCount=1\r\n1=01,橋\r\n");
    writeCp932(templateFolder() + QStringLiteral("FacilityCode.ini"), ini);
    const QString standard = TestEnv::makeFolder(QStringLiteral("standard"));

    // The cases share one standard folder, and a copy written there stays. The case with ownCopy
    // therefore has to be the last.
    const struct {
        const char* name;
        QStringList selection;
        bool ownCopy;
        QStringList tree;
        QString preselected;
    } cases[] = {
        {"program copy, sub-entry", {"03", "01"}, false, {"河川[堤防/水門]", "道路,橋梁[橋]"}, "橋"},
        {"first code unknown", {"99", "01"}, false, {"河川[堤防/水門]", "道路,橋梁[橋]"}, ""},
        {"standard's copy wins", {"01"}, true, {"港湾"}, "港湾"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ownCopy) writeCp932(standard + QStringLiteral("FacilityCode.ini"), QStringLiteral("[FIELD]\r\nCount=1\r\n1=01,港湾\r\n"));
        CCodeSelectDlg dlg;
        dlg.SetSourceKind(7);
        dlg.SetStandardFolder(standard);
        dlg.SetSelectionList(c.selection);
        QStringList tree;
        QString preselected;
        // Cancelled on purpose, since these cases test what is shown and preselected; the choice
        // itself follows after the loop.
        EXPECT_EQ(run(dlg, {false, [&](CCodeSelectDlg& d) {
                                tree = shape(d.tree());
                                preselected = d.tree()->currentItem() ? d.tree()->currentItem()->text(0) : QString();
                            }}),
                  1);
        EXPECT_EQ(tree, c.tree);
        // For {"99", "01"} nothing is preselected: an unknown first code ends the search, even
        // though 01 exists as a field and as a sub-entry.
        EXPECT_EQ(preselected, c.preselected);
    }

    // No standard folder is set here, so the program's table is read although the standard's copy
    // still exists. The codes come back just as they went in.
    CCodeSelectDlg dlg;
    dlg.SetSourceKind(7);
    dlg.SetSelectionList({QStringLiteral("03"), QStringLiteral("01")});
    EXPECT_EQ(run(dlg, {}), 0);
    QStringList codes;
    dlg.GetSelectionList(&codes);
    EXPECT_EQ(codes, (QStringList{"03", "01"}));
}

TEST(CodeSelectDlg, LookupsWithoutTheDialog)
{
    TestEnv::seedProgramFolder();
    // Kind 3 needs the full chain: the four codes down to 本局 are found, the same chain without its
    // last code is not. Kind 4 finds nothing even for a name its tree contains.
    const struct {
        int kind;
        QStringList selection;
        int result;
        QStringList names;
    } cases[] = {
        {5, {"3"}, 0, {"舗装工事"}},
        {5, {"999"}, 2, {}},
        {3, {"1", "01", "01", "001"}, 0, {"国の機関", "国土交通省", "地方整備局", "本局"}},
        {3, {"1", "01", "01"}, 2, {}},
        {4, {"舗装工"}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CCodeSelectDlg dlg;
        dlg.SetSourceKind(c.kind);
        dlg.SetSelectionList(c.selection);
        // Folds any nonzero result into 2, so the table tells found from not found and does not
        // pin the exact failure code.
        EXPECT_EQ(dlg.LookupCodes() == 0 ? 0 : 2, c.result);
        QStringList names;
        dlg.GetResultList(&names);
        // The list starts empty, so a failed lookup must leave it empty.
        EXPECT_EQ(names, c.names);
    }
}
