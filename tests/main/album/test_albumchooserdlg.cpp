// The album chooser: the grid made from the album set, the refused actions on the master album
// and on new rows, and what "選択" and "ｷｬﾝｾﾙ" leave in the set.
#include "albumchooserdlg.h"
#include "albumset.h"
#include "messagebox.h"
#include "qstringprint.h"
#include "shotcheck.h"
#include "spreadsheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QVariant>
#include <deque>

namespace {

// The name dialog and the layout program answered from queues.
class ScriptedChooser : public CAlbumChooserDlg {
public:
    // One scripted answer of the name dialog. With ok false the dialog counts as cancelled and
    // name and colour are not looked at.
    struct Name {
        bool ok;
        QString name;
        quint32 colour;
    };
    // Answers are used up from the front. An empty queue answers like a cancelled dialog, so an
    // unexpected name dialog returns at once instead of blocking the test.
    std::deque<Name> nameAnswers;
    // Layout codes handed out in the same way; an empty queue gives 0, which means that no layout
    // was chosen.
    std::deque<qint32> layouts;
    QList<QString> namesShown;  // the name each name dialog started with

protected:
    // The starting name is noted before the queue is looked at, so cancelled dialogs are listed in
    // namesShown too. The caller's name and colour are overwritten only when the answer is ok.
    bool RunNameDialog(QString* name, quint32* colour, bool) override
    {
        namesShown << *name;
        if (nameAnswers.empty()) return false;
        const Name n = nameAnswers.front();
        nameAnswers.pop_front();
        if (!n.ok) return false;
        *name = n.name;
        *colour = n.colour;
        return true;
    }
    qint32 ChooseFirstLayout() override
    {
        if (layouts.empty()) return 0;
        const qint32 l = layouts.front();
        layouts.pop_front();
        return l;
    }
};

// Column and row count from 1 here, as in the Col constants. The item() and columnWidth() calls
// further down count from 0, hence their "- 1".
QString gridText(CSpreadSheet* g, int col, int row)
{
    QVariant v;
    g->GetTextAt(col, row, &v);
    return v.toString();
}

QStringList gridNames(CSpreadSheet* g)
{
    QStringList out;
    for (int r = 1; r <= g->GetMaxRows(); ++r) out << gridText(g, CAlbumChooserDlg::ColName, r);
    return out;
}

// A work of three albums, the second one open.
void threeAlbums(CAlbumSet& set)
{
    // Two entries make three albums because the set already holds the master album. The new ones
    // get ids 1 and 2, and the last argument is their place in the order.
    set.AddEntry(QStringLiteral("第１工区"), 0x0000FF, 1);
    set.AddEntry(QStringLiteral("第２工区"), 0xFF0000, 2);
    set.SetCurrentAlbum(1);
}

// Scripts the message boxes for one scope: the constructor also forgets boxes shown earlier, and
// the destructor removes the script so that it does not reach the next test.
struct ChooserMessages {
    explicit ChooserMessages(int answer = IDYES)
    {
        // Only yes/no questions get the chosen answer; a plain notice is closed with OK.
        MessageBoxScript::set([answer](const ShownMessage& m) { return m.buttons() == MB_YESNO ? answer : IDOK; });
        MessageBoxScript::clearShown();
    }
    ~ChooserMessages() { MessageBoxScript::clear(); }
    QStringList texts() const { return MessageBoxScript::shownTexts(); }
};

}  // namespace

TEST(AlbumChooserDlg, ShowsTheAlbumsInOrderWithTheOpenOneMarked)
{
    CAlbumSet set;
    threeAlbums(set);
    // The two orders are swapped while the ids stay, so a grid sorted by id instead of by order
    // would fail the name check below.
    set.UpdateEntry(1, QStringLiteral("第１工区"), 0x0000FF, 2);  // shown below 第２工区
    set.UpdateEntry(2, QStringLiteral("第２工区"), 0xFF0000, 1);
    ScriptedChooser dlg;
    dlg.SetAlbumSet(&set);
    dlg.InitDialog();
    CSpreadSheet* g = dlg.grid();
    ASSERT_EQ(g->GetMaxRows(), 3);
    EXPECT_EQ(gridNames(g), (QStringList{"マスターアルバム", "第２工区", "第１工区"}));
    EXPECT_EQ(gridText(g, CAlbumChooserDlg::ColId, 3), QStringLiteral("1"));
    EXPECT_EQ(gridText(g, CAlbumChooserDlg::ColCurrent, 3), QStringLiteral("（現在選択中）"));
    EXPECT_EQ(gridText(g, CAlbumChooserDlg::ColCurrent, 1), QString());
    // The dialog opens on the row of the current album: id 1, which the swapped order has put on
    // row 3.
    EXPECT_EQ(g->GetActiveRow(), 3);
    EXPECT_EQ(g->CellForeColor(CAlbumChooserDlg::ColMark, 2), 0xFF0000u);

    dlg.show();
    const QImage shot = dlg.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(RZ_SCREENSHOT_DIR "/albumchooser.png")));
    for (const char* caption : {"追加", "名前の変更", "コピー", "上へ移動", "下へ移動", "削除", "選択", "ｷｬﾝｾﾙ"})
        EXPECT_TRUE(shot::CaptionShown(&dlg, QString::fromUtf8(caption)));
    EXPECT_TRUE(shot::VisibleInside(g, &dlg));
    // Each row's mark is drawn in its album's colour: blue (COLORREF 0xFF0000) on row 2, red on
    // row 3; the id columns are not shown.
    const QRect markBlue = g->visualItemRect(g->item(1, CAlbumChooserDlg::ColMark - 1));
    const QRect markRed = g->visualItemRect(g->item(2, CAlbumChooserDlg::ColMark - 1));
    // visualItemRect answers in viewport coordinates while the picture is of the whole dialog;
    // this offset turns one into the other.
    const QPoint at = g->viewport()->mapTo(&dlg, QPoint(0, 0));
    // Counts the pixels of a cell that are near a colour. The distance of 60 lets blended edge
    // pixels count too, and both loops include the last row and column because QRect's bottom()
    // and right() still lie inside the rectangle.
    const auto countColour = [&](const QRect& r, const QColor& c) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += shot::distance(shot.pixel(at + QPoint(x, y)), c) < 60;
        return n;
    };
    // Some blue and no red at all: a mark drawn with the red and blue bytes of the COLORREF
    // exchanged would fail both checks.
    EXPECT_GT(countColour(markBlue, Qt::blue), 10);
    EXPECT_EQ(countColour(markBlue, Qt::red), 0);
    EXPECT_GT(countColour(markRed, Qt::red), 10);
    // "（現在選択中）" is shown whole, not cut to fit its column.
    const int currentCol = CAlbumChooserDlg::ColCurrent - 1;
    EXPECT_GE(g->columnWidth(currentCol), g->fontMetrics().horizontalAdvance(QStringLiteral("（現在選択中）")) + 6);
    EXPECT_TRUE(shot::VisibleInside(g, &dlg));
    const QRect nameCell = g->visualItemRect(g->item(0, CAlbumChooserDlg::ColName - 1)).translated(at);
    EXPECT_TRUE(shot::HasInk(shot, nameCell, g->palette().color(QPalette::Base)));
    for (int col : {CAlbumChooserDlg::ColId, CAlbumChooserDlg::ColSource, CAlbumChooserDlg::ColLayout})
        EXPECT_TRUE(g->isColumnHidden(col - 1) || g->columnWidth(col - 1) == 0) << col;
}

TEST(AlbumChooserDlg, RefusedActionsSayWhyAndChangeNothing)
{
    CAlbumSet set;
    threeAlbums(set);
    struct Case {
        const char* name;
        int row;  // 0: a row added first, then made active
        void (CAlbumChooserDlg::*action)();
        QString message;
    };
    // Row 2 moved up is refused as well, since it would land above the master. An empty message
    // means that no box at all may appear, as for the last row moved down.
    const Case cases[] = {
        {"rename the master", 1, &CAlbumChooserDlg::OnRename, QStringLiteral("マスターアルバムの名称は変更できません")},
        {"move the master up", 1, &CAlbumChooserDlg::OnMoveUp, QStringLiteral("マスターアルバムは移動できません")},
        {"pass the master", 2, &CAlbumChooserDlg::OnMoveUp, QStringLiteral("マスターアルバムは移動できません")},
        {"move the master down", 1, &CAlbumChooserDlg::OnMoveDown, QStringLiteral("マスターアルバムは移動できません")},
        {"delete the master", 1, &CAlbumChooserDlg::OnDelete, QStringLiteral("マスターアルバムは削除できません")},
        {"copy an album made here", 0, &CAlbumChooserDlg::OnCopy,
         QStringLiteral("まだアルバムの中身が無いため、コピーできません")},
        {"move the last row down", 3, &CAlbumChooserDlg::OnMoveDown, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new dialog on the same set. None of them is accepted, so the checks
        // after the loop hold for all cases together.
        ScriptedChooser dlg;
        dlg.SetAlbumSet(&set);
        dlg.InitDialog();
        if (c.row == 0) {
            dlg.nameAnswers.push_back({true, QStringLiteral("新規"), 0});
            dlg.layouts.push_back(101);
            // The added row becomes the active one, so the action below meets an album that so far
            // exists only in this dialog.
            dlg.OnAdd();
        } else {
            dlg.grid()->SetActiveCell(CAlbumChooserDlg::ColName, c.row);
        }
        const QStringList before = gridNames(dlg.grid());
        // Made after the preparation, so that texts() holds only what the action itself shows.
        ChooserMessages messages;
        (dlg.*c.action)();
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(gridNames(dlg.grid()), before);
        EXPECT_TRUE(dlg.nameAnswers.empty() || c.row == 0);
    }
    EXPECT_EQ(set.GetAlbumCount(), 3);
    EXPECT_TRUE(set.pendingOperations().isEmpty());
}

TEST(AlbumChooserDlg, SelectWritesTheGridIntoTheSet)
{
    CAlbumSet set;
    threeAlbums(set);
    ScriptedChooser dlg;
    dlg.SetAlbumSet(&set);
    dlg.InitDialog();
    CSpreadSheet* g = dlg.grid();
    ChooserMessages messages;

    // A cancelled name does not start the layout program; no layout chosen: nothing is added.
    dlg.nameAnswers.push_back({false, QString(), 0});
    dlg.layouts.push_back(130);
    dlg.OnAdd();
    // The code is still in the queue, which shows that the layout program was not asked.
    EXPECT_EQ(dlg.layouts.size(), 1u);
    // With the queue empty the next add gets its name but the layout 0, and must give up at that
    // second step.
    dlg.layouts.clear();
    dlg.nameAnswers.push_back({true, QStringLiteral("捨て"), 0});
    dlg.OnAdd();
    EXPECT_EQ(g->GetMaxRows(), 3);

    // Added and deleted again before OK: no trace.
    dlg.nameAnswers.push_back({true, QStringLiteral("一時"), 0});
    dlg.layouts.push_back(120);
    dlg.OnAdd();
    // The question is answered with yes by the script. The row to delete is the one just added,
    // and the active cell then goes back to the master.
    dlg.OnDelete();
    EXPECT_EQ(g->GetActiveRow(), 1);

    // Copy 第１工区 (row 2), rename 第２工区, move the copy up above it, delete 第１工区.
    g->SetActiveCell(CAlbumChooserDlg::ColName, 2);
    dlg.nameAnswers.push_back({true, QStringLiteral("写し"), 0x00FF00});
    dlg.OnCopy();
    EXPECT_EQ(gridNames(g), (QStringList{"マスターアルバム", "第１工区", "第２工区", "写し"}));
    EXPECT_EQ(g->GetActiveRow(), 4);
    dlg.OnMoveUp();
    EXPECT_EQ(g->GetActiveRow(), 3);
    // The copy has moved from row 4 to row 3, so 第２工区 is now on row 4.
    g->SetActiveCell(CAlbumChooserDlg::ColName, 4);
    dlg.nameAnswers.push_back({true, QStringLiteral("第２工区改"), 0x00FFFF});
    dlg.OnRename();
    EXPECT_EQ(dlg.namesShown.last(), QStringLiteral("第２工区"));
    // Row 2 is the source of the copy made above. Deleting it afterwards is allowed, and the order
    // of the operations below must take care of it.
    g->SetActiveCell(CAlbumChooserDlg::ColName, 2);
    dlg.OnDelete();
    EXPECT_EQ(messages.texts(), (QStringList{"一時 を削除してよろしいですか？", "第１工区 をコピーしますか？",
                                             "第１工区 を削除してよろしいですか？"}));

    // A new album last, active when OK is pressed: it becomes current.
    dlg.nameAnswers.push_back({true, QStringLiteral("新規"), 0x808080});
    dlg.layouts.push_back(105);
    dlg.OnAdd();
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Only copy, create and delete are operations. The rename, the move and the row added and
    // deleted again leave none.
    ASSERT_EQ(set.pendingOperations().size(), 3);
    // The copy comes before the deletion of its source, album 1, which must still be there to be
    // copied. Ids go on from 2: the copy is 3 and the new album 4, so the discarded row used up no
    // id.
    const AlbumSetOperation copy = set.pendingOperations()[0];
    EXPECT_EQ(copy.kind, AlbumSetOperation::Copy);
    EXPECT_EQ(copy.albumId, 3);
    EXPECT_EQ(copy.sourceId, 1);
    const AlbumSetOperation create = set.pendingOperations()[1];
    EXPECT_EQ(create.kind, AlbumSetOperation::Create);
    EXPECT_EQ(create.albumId, 4);
    EXPECT_EQ(create.layoutCode, 105);
    EXPECT_EQ(set.pendingOperations()[2].kind, AlbumSetOperation::Delete);
    EXPECT_EQ(set.pendingOperations()[2].albumId, 1);
    EXPECT_EQ(set.GetCurrentAlbumId(), 4);
    EXPECT_EQ(gridText(g, CAlbumChooserDlg::ColId, 4), QStringLiteral("4"));
    CAlbumSetEntry e;
    set.GetCurrentEntry(&e);
    EXPECT_EQ(e.colour, 0x808080u);

    // Once the document has carried out the deletion, the albums left are in grid order.
    EXPECT_EQ(set.TakeOperation(AlbumSetOperation::Delete), 1);
    QStringList shown;
    // The loop ends at the first order that has no entry, so a gap left by the deleted album would
    // cut the list short and fail the comparison.
    for (qint32 order = 0; set.GetEntryByOrder(order, &e, nullptr); ++order) shown << e.name;
    EXPECT_EQ(shown, (QStringList{"マスターアルバム", "写し", "第２工区改", "新規"})) << "orders 0..n-1 in grid order";
    // Three albums, plus the copy and the new one, less the deleted one.
    EXPECT_EQ(set.GetAlbumCount(), 4);
}

TEST(AlbumChooserDlg, CancelLeavesTheSetAsItWas)
{
    CAlbumSet set;
    threeAlbums(set);
    const QList<CAlbumSetEntry> before = set.entries();
    ScriptedChooser dlg;
    dlg.SetAlbumSet(&set);
    dlg.InitDialog();
    ChooserMessages messages;
    // Row 3 is 第２工区. One deletion and one addition are both waiting in the grid when the dialog is
    // cancelled.
    dlg.grid()->SetActiveCell(CAlbumChooserDlg::ColName, 3);
    dlg.OnDelete();
    dlg.nameAnswers.push_back({true, QStringLiteral("新規"), 0});
    dlg.layouts.push_back(101);
    dlg.OnAdd();
    dlg.reject();
    EXPECT_EQ(set.entries(), before);
    EXPECT_TRUE(set.pendingOperations().isEmpty());
    EXPECT_EQ(set.GetCurrentAlbumId(), 1);
}
