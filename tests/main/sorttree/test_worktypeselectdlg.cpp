#include "worktypeselectdlg.h"

#include "checktreectrl.h"
#include "messagebox.h"
#include "pooledalbum.h"
#include "progresswatch.h"
#include "treecategorytable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

namespace {

class WorkTypeSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(album.ok());
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        folder = TestEnv::makeFolder(QStringLiteral("sets"));
        set = makeSet(QStringLiteral("T_標準.mdb"), {{1, 0, 0, "施工状況"}, {2, 1, 1, "出来形"}, {3, 2, 2, "舗装工"}, {4, 1, 1, "品質"}});
    }
    void TearDown() override { MessageBoxScript::clear(); }
    struct Row {
        qint32 no, level, parent;
        const char* name;
    };
    QString makeSet(const QString& file, const QList<Row>& rows)
    {
        CTreeCategoryTable t;
        t.SetFolder(folder);
        EXPECT_EQ(t.CreateCategoryTreeFile(file), 0);
        db::Database d;
        d.open(folder + file);
        for (const Row& r : rows)
            d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TREE_CATEGORY (FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute) "
                                     "VALUES (?, ?, ?, ?, ?, 0)"),
                      {r.no, r.level, r.parent, r.no, QString::fromUtf8(r.name)});
        return folder + file;
    }
    QStringList workTree()
    {
        QStringList out;
        auto rs = album.database(QStringLiteral("TreeFrm.mdb"))
                      ->openRecordset(QStringLiteral("SELECT LevelCode, Name FROM TBL_PHOTO_MNG_TREE_CATEGORY ORDER BY FolderNo"));
        for (; !rs->isEOF(); rs->moveNext()) out << QStringLiteral("%1 %2").arg(rs->value(0).toInt()).arg(rs->value(1).toString());
        return out;
    }
    QTreeWidgetItem* find(CWorkTypeSelectDlg& dlg, const QString& name)
    {
        const auto hits = dlg.Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : hits.first();
    }
    // A click on the folder's box.
    void tick(CWorkTypeSelectDlg& dlg, const char* name)
    {
        QTreeWidgetItem* item = find(dlg, QString::fromUtf8(name));
        ASSERT_TRUE(item) << name;
        if (!dlg.isVisible()) dlg.show();
        QTreeWidget* tree = dlg.Tree();
        tree->scrollToItem(item);
        QStyleOptionViewItem option;
        option.initFrom(tree->viewport());
        option.rect = tree->visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
    }
    // Ticked, fully or with something unticked below it (a partial tick).
    static int ticked(QTreeWidgetItem* item) { return item->checkState(0) != Qt::Unchecked ? 1 : 0; }
    // The work's folders as "level path", the path from the top folder down.
    QStringList workPaths()
    {
        QMap<qint32, QPair<qint32, QString>> folders;
        auto rs = album.database(QStringLiteral("TreeFrm.mdb"))
                      ->openRecordset(QStringLiteral("SELECT FolderNo, ParentFolderNo, Name FROM TBL_PHOTO_MNG_TREE_CATEGORY"));
        for (; !rs->isEOF(); rs->moveNext()) folders.insert(rs->value(0).toInt(), {rs->value(1).toInt(), rs->value(2).toString()});
        QStringList out;
        for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
            QStringList path{it->second};
            for (qint32 p = it->first; p && folders.contains(p) && path.size() < 9; p = folders[p].first) path.prepend(folders[p].second);
            out << path.join(u'/');
        }
        out.sort();
        return out;
    }

    album::PooledAlbum album{album::kIssueYears[1], QStringLiteral("wts")};
    QString folder, set;
};

TEST_F(WorkTypeSet, TickedBranchesAddedOnceUntickedParentsSkipChildren)
{
    int refreshed = 0;
    {
        CWorkTypeSelectDlg dlg(nullptr, album.database(QStringLiteral("TreeFrm.mdb")));
        dlg.SetWorkTypeSet(QStringLiteral("標準"), set);
        dlg.SetOnAdded([&] { ++refreshed; });
        ASSERT_TRUE(dlg.Load());
        tick(dlg, "施工状況");  // ticks everything below
        tick(dlg, "品質");      // unticks it again
        EXPECT_EQ(dlg.TickedCount(), 3);
        dlg.show();
        QDir().mkpath(RZ_SCREENSHOT_DIR);
        dlg.grab().save(QString(RZ_SCREENSHOT_DIR) + QStringLiteral("/work_type_select_dialog.png"));
        dlg.accept();
        EXPECT_EQ(dlg.AddedCount(), 3);
    }
    EXPECT_EQ(workTree(), (QStringList{QStringLiteral("0 施工状況"), QStringLiteral("1 出来形"), QStringLiteral("2 舗装工")}));
    {
        // Opened again: the work's folders stand ticked (施工状況 partly, 品質 is not in the work);
        // with 品質 ticked too the existing folders are reused and only 品質 is new.
        CWorkTypeSelectDlg dlg(nullptr, album.database(QStringLiteral("TreeFrm.mdb")));
        dlg.SetWorkTypeSet(QStringLiteral("標準"), set);
        ASSERT_TRUE(dlg.Load());
        EXPECT_EQ(dlg.TickedCount(), 3);
        EXPECT_EQ(find(dlg, QStringLiteral("施工状況"))->checkState(0), Qt::PartiallyChecked);
        EXPECT_EQ(find(dlg, QStringLiteral("舗装工"))->checkState(0), Qt::Checked);
        EXPECT_EQ(find(dlg, QStringLiteral("品質"))->checkState(0), Qt::Unchecked);
        tick(dlg, "品質");
        EXPECT_EQ(find(dlg, QStringLiteral("施工状況"))->checkState(0), Qt::Checked);
        dlg.accept();
        EXPECT_EQ(dlg.AddedCount(), 1);
    }
    EXPECT_EQ(workTree().size(), 4);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(WorkTypeSet, ATickedFolderBringsTheFoldersAboveIt)
{
    CWorkTypeSelectDlg dlg(nullptr, album.database(QStringLiteral("TreeFrm.mdb")));
    dlg.SetWorkTypeSet(QStringLiteral("標準"), set);
    ASSERT_TRUE(dlg.Load());
    tick(dlg, "舗装工");
    for (const char* name : {"施工状況", "出来形", "舗装工"}) EXPECT_EQ(ticked(find(dlg, QString::fromUtf8(name))), 1) << name;
    EXPECT_EQ(ticked(find(dlg, QStringLiteral("品質"))), 0);
    EXPECT_EQ(ticked(dlg.Tree()->topLevelItem(0)), 1);
    EXPECT_EQ(dlg.TickedCount(), 3);
    // 品質 unticked below it: 施工状況 and the set show a partial tick, 出来形 a full one.
    EXPECT_EQ(find(dlg, QStringLiteral("施工状況"))->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(dlg.Tree()->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(find(dlg, QStringLiteral("出来形"))->checkState(0), Qt::Checked);
    // Unticking it leaves the folders above ticked.
    tick(dlg, "舗装工");
    EXPECT_EQ(ticked(find(dlg, QStringLiteral("舗装工"))), 0);
    EXPECT_EQ(ticked(find(dlg, QStringLiteral("出来形"))), 1);
    tick(dlg, "舗装工");
    dlg.accept();
    EXPECT_EQ(dlg.AddedCount(), 3);
    EXPECT_EQ(workPaths(), (QStringList{QStringLiteral("施工状況"), QStringLiteral("施工状況/出来形"), QStringLiteral("施工状況/出来形/舗装工")}));
}

TEST_F(WorkTypeSet, EmptyOrDamagedSetsChangeNothing)
{
    const QString empty = makeSet(QStringLiteral("T_空.mdb"), {});
    CWorkTypeSelectDlg emptyDlg(nullptr, album.database(QStringLiteral("TreeFrm.mdb")));
    emptyDlg.SetWorkTypeSet(QStringLiteral("空"), empty);
    ASSERT_TRUE(emptyDlg.Load());
    QPushButton* ok = nullptr;
    for (auto* b : emptyDlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) ok = b;
    EXPECT_FALSE(ok->isEnabled());

    const QString skipped = makeSet(QStringLiteral("T_飛び.mdb"), {{1, 0, 0, "A"}, {2, 2, 1, "B"}});  // level 2 under level 0
    const QString deep = makeSet(QStringLiteral("T_深.mdb"), {{1, 7, 0, "A"}});
    for (const QString& path : {skipped, deep, folder + QStringLiteral("T_なし.mdb")}) {
        MessageBoxScript::clearShown();
        CWorkTypeSelectDlg dlg(nullptr, album.database(QStringLiteral("TreeFrm.mdb")));
        dlg.SetWorkTypeSet(QStringLiteral("x"), path);
        EXPECT_EQ(dlg.exec(), QDialog::Rejected) << path.toStdString();
        EXPECT_EQ(MessageBoxScript::shown().value(0).text, QStringLiteral("データ入力に失敗しました"));
    }
    EXPECT_TRUE(workTree().isEmpty());
}

}  // namespace

TEST_F(WorkTypeSet, LoadingAndAddingShowProgressAndCanBeCancelled)
{
    const QString wait = QStringLiteral("しばらくお待ちください・・");
    {
        sorttest::ProgressWatch watch;
        CWorkTypeSelectDlg dlg(nullptr, album.database(QStringLiteral("TreeFrm.mdb")));
        dlg.SetWorkTypeSet(QStringLiteral("標準"), set);
        ASSERT_TRUE(dlg.Load());
        tick(dlg, "施工状況");
        dlg.accept();
        EXPECT_EQ(watch.captions, (QStringList{wait, wait}));
        EXPECT_EQ(watch.messages, (QStringList{QStringLiteral("データ読み込み中…"), QStringLiteral("データ書き込み中…")}));
        EXPECT_EQ(dlg.AddedCount(), 4);
    }
    // The cancel button asks; "いいえ" goes on, "はい" stops: the load shows nothing, the write
    // adds nothing more and the dialog still closes with OK.
    const QString set2 = makeSet(QStringLiteral("T_二.mdb"), {{1, 0, 0, "基礎工"}});
    for (int answer : {IDNO, IDYES}) {
        QStringList asked;
        MessageBoxScript::set([&](const ShownMessage& m) {
            asked << m.text;
            return answer;
        });
        sorttest::ProgressWatch cancel(true);
        CWorkTypeSelectDlg dlg(nullptr, album.database(QStringLiteral("TreeFrm.mdb")));
        dlg.SetWorkTypeSet(QStringLiteral("二"), set2);
        EXPECT_EQ(dlg.Load(), answer == IDNO);
        EXPECT_EQ(asked, QStringList{QStringLiteral("処理を中止します\nよろしいですか？")});
        if (answer == IDYES) {
            EXPECT_EQ(dlg.Tree()->topLevelItemCount(), 0);
            continue;
        }
        tick(dlg, "基礎工");
        asked.clear();
        dlg.accept();
        EXPECT_EQ(asked, QStringList{QStringLiteral("処理を中断します\nよろしいですか？")});
        EXPECT_EQ(dlg.AddedCount(), 1);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Cancelled while writing, answered "はい": nothing more is added.
    MessageBoxScript::set([](const ShownMessage& m) { return m.text.startsWith(QStringLiteral("処理を中断")) ? IDYES : IDNO; });
    const QString set3 = makeSet(QStringLiteral("T_三.mdb"), {{1, 0, 0, "仮設工"}});
    sorttest::ProgressWatch cancel(true);
    CWorkTypeSelectDlg dlg(nullptr, album.database(QStringLiteral("TreeFrm.mdb")));
    dlg.SetWorkTypeSet(QStringLiteral("三"), set3);
    ASSERT_TRUE(dlg.Load());
    tick(dlg, "仮設工");
    dlg.accept();
    EXPECT_EQ(dlg.AddedCount(), 0);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(workTree().contains(QStringLiteral("0 仮設工")));
}
