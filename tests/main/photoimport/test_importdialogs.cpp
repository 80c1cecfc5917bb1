// The three choice dialogs: the bulk copy targets remembered per list in the registry, the
// as-built paste bits in the profile, and the photo-board link's category choice.
#include "appcontext.h"
#include "asbuiltpastesettingsdlg.h"
#include "blackboardlinkdlg.h"
#include "gridcontrol.h"
#include "photoinfobulkcopydlg.h"
#include "registry.h"
#include "testenv.h"

#include <QCheckBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Drives three choice dialogs without a user: ticks, boxes and rows are set through the widgets a
// dialog exposes, accept or reject is called directly, and the outcome is read from the caller's
// list, the registry, the profile or the dialog's index. The bulk copy and paste tests store a
// value first and then build the dialog, so that it starts from that value. Stored settings
// outlive a dialog, so later blocks of a test depend on what earlier ones saved.
QString stored(const QString& name)
{
    RegistryKey key;
    if (!key.open(QStringLiteral("HKEY_CURRENT_USER"), CPhotoInfoBulkCopyDlg::RegistryKey(), false)) return QStringLiteral("<no key>");
    const auto v = key.query(name);
    return v ? v->text : QStringLiteral("<no value>");
}

QList<BulkCopyItem> items()
{
    return {{4, 0, QStringLiteral("写真タイトル"), QStringLiteral("a")},
            {5, 0, QStringLiteral("撮影箇所"), QStringLiteral("b")},
            {1042, 0, QStringLiteral("説明"), QStringLiteral("c")}};
}

}  // namespace

TEST(PhotoInfoBulkCopyDlg, RemembersTheTickedItemsPerList)
{
    RegistryKey key;
    ASSERT_TRUE(key.open(QStringLiteral("HKEY_CURRENT_USER"), CPhotoInfoBulkCopyDlg::RegistryKey(), true));
    // Bare and quoted ids are mixed on purpose: 5 must tick row 2 and the quoted 1042 row 3.
    key.setString(QStringLiteral("MultiCopyTargetMain"), QStringLiteral("5,99,\"1042\""));  // 99 has no row any more

    QList<BulkCopyItem> list = items();
    {
        CPhotoInfoBulkCopyDlg dlg;
        dlg.SetItems(&list);
        dlg.show();
        // Cells are addressed column first, then row, with rows counted from 1, so row 3 is
        // list[2]. Column 1 shows the id, column 2 the tick and column 3 the name.
        CGridControl* grid = dlg.Grid();
        ASSERT_EQ(grid->GridRows(), 3);
        EXPECT_EQ(grid->CellText(1, 3), QStringLiteral("1042"));
        EXPECT_EQ(grid->CellText(3, 3), QStringLiteral("説明"));
        EXPECT_EQ(QList<bool>({grid->IsCellChecked(2, 1), grid->IsCellChecked(2, 2), grid->IsCellChecked(2, 3)}), QList<bool>({false, true, true}));
        grid->SetCellChecked(2, 1, true);
        grid->SetCellChecked(2, 3, false);
        dlg.accept();
    }
    EXPECT_EQ(QList<int>({list[0].target, list[1].target, list[2].target}), QList<int>({1, 1, 0}));
    EXPECT_EQ(list[2].extra, QStringLiteral("c"));
    EXPECT_EQ(stored(QStringLiteral("MultiCopyTargetMain")), QStringLiteral("4,5"));  // the stale 99 dropped

    // Cancel keeps the value; the sub list has its own value.
    {
        QList<BulkCopyItem> other = items();
        CPhotoInfoBulkCopyDlg dlg;
        dlg.SetItems(&other);
        dlg.SetUseSubList(1);
        dlg.show();
        // Id 4 is in the main value "4,5" by now, so a ticked first row would mean the sub list
        // had read the main list's value.
        EXPECT_FALSE(dlg.Grid()->IsCellChecked(2, 1));
        dlg.Grid()->SetCellChecked(2, 2, true);
        dlg.reject();
        EXPECT_EQ(other[1].target, 0);
    }
    // The key exists here, so this text means the rejected dialog wrote no sub value.
    EXPECT_EQ(stored(QStringLiteral("MultiCopyTargetSub")), QStringLiteral("<no value>"));
    EXPECT_EQ(stored(QStringLiteral("MultiCopyTargetMain")), QStringLiteral("4,5"));
}

TEST(AsBuiltPasteSettingsDlg, BoxesFollowTheStoredBits)
{
    // Box n stands for bit n: without an entry 21 = 1 + 4 + 16 ticks boxes 0, 2 and 4, while an
    // empty entry ticks none. "3abc" counts by its leading digits, 3 = 1 + 2.
    struct Case {
        const char* stored;  // nullptr: no entry
        int expected;
    } cases[] = {{nullptr, 21}, {"", 0}, {"10", 10}, {"31", 31}, {"3abc", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // The case without an entry comes first, while the test's settings are empty.
        if (c.stored) SaveProfileSetting(AppProfileName(), QStringLiteral("Korbeth"), QStringLiteral("貼り付け設定値"), QString::fromUtf8(c.stored));
        CAsBuiltPasteSettingsDlg dlg;
        int bits = 0;
        for (int bit = 0; bit < 5; ++bit) bits |= dlg.Box(bit)->isChecked() ? 1 << bit : 0;
        EXPECT_EQ(bits, c.expected & 31);
    }
    CAsBuiltPasteSettingsDlg dlg;
    for (int bit = 0; bit < 5; ++bit) dlg.Box(bit)->setChecked(bit == 1 || bit == 3);
    dlg.reject();
    // The raw text is compared, so a reject that rewrote the value as "3" would fail too.
    // Accepting then stores boxes 1 and 3 as 2 + 8 = 10.
    EXPECT_EQ(GetProfileSetting(AppProfileName(), QStringLiteral("Korbeth"), QStringLiteral("貼り付け設定値")), QStringLiteral("3abc"));
    dlg.accept();
    EXPECT_EQ(GetProfileSetting(AppProfileName(), QStringLiteral("Korbeth"), QStringLiteral("貼り付け設定値")), QStringLiteral("10"));
}

TEST(BlackboardLinkDlg, SelectionIndexOrMinusOne)
{
    struct Case {
        QStringList names;
        bool ok;
        int expected;
    } cases[] = {
        {{QStringLiteral("道路改良"), QStringLiteral("橋梁"), QStringLiteral("舗装")}, true, 0},
        {{QStringLiteral("道路改良"), QStringLiteral("橋梁")}, false, -1},
        {{}, true, -1},
    };
    for (const Case& c : cases) {
        CBlackboardLinkDlg dlg;
        dlg.SetCategoryNames(c.names);
        dlg.show();
        ASSERT_EQ(dlg.List()->count(), c.names.size());
        if (!c.names.isEmpty()) EXPECT_EQ(dlg.List()->item(1)->text(), c.names[1]);  // the caller's order
        if (c.ok) dlg.accept();
        else dlg.reject();
        // Accepting without a click gives 0, so the first row is preselected. Rejecting gives -1
        // in spite of that row, and so does accepting an empty list.
        EXPECT_EQ(dlg.GetSelectedIndex(), c.expected);
    }
    CBlackboardLinkDlg dlg;
    dlg.SetCategoryNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    dlg.show();
    dlg.List()->setCurrentRow(2);
    dlg.accept();
    EXPECT_EQ(dlg.GetSelectedIndex(), 2);
}
