// What a user types into the started program's grids stays where it was typed: the photo detail
// screen's title, place and 代表写真 typed and ended each way a user ends an edit, and the work
// information's 工種-工法型式 grid with capitals; each found again when the screen is opened again
// and in the database that stores it, and the photo list's incomplete mark right afterwards.
#include "roadfixture.h"

#include "aphotoviewex.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "gridtyping.h"
#include "photodetaildlg.h"
#include "photoitempane.h"
#include "photoitemrows.h"
#include "photoitemsaver.h"
#include "recordset.h"
#include "spreadsheetex.h"
#include "workdetailpage.h"
#include "workinfosheet.h"
#include "workphotostore.h"

#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace road;
using namespace gridtyping;

namespace {
class TypedEntries : public StartedSampleWork {
protected:
    // Opens the detail screen of the list's row by a double click, runs `work` on it shown and
    // active, and closes it with its 閉じる button.
    void inDetailScreen(CAPhotoViewEx* list, int row, const std::function<void(CPhotoDetailDlg&, CPhotoItemPane&)>& work)
    {
        bool opened = false;
        dialogs.handler = [&](QDialog* d) {
            auto* screen = qobject_cast<CPhotoDetailDlg*>(d);
            if (!screen) return false;
            opened = true;
            screen->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
            CPhotoItemPane* pane = screen->GetItemPane();
            EXPECT_TRUE(pane && pane->isVisible());
            if (pane && pane->isVisible()) work(*screen, *pane);
            QPushButton* close = nullptr;
            for (QPushButton* b : screen->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("閉じる")) close = b;
            EXPECT_TRUE(close);
            if (close) QTest::mouseClick(close, Qt::LeftButton);
            if (screen->isVisible()) screen->reject();
            return true;
        };
        const QRect item = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        watchdog.arm(QStringLiteral("the detail screen"), 60);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
        settle();
        watchdog.disarm();
        dialogs.handler = nullptr;
        ASSERT_TRUE(opened) << "a double click on the photo opened no detail screen";
    }
    // The stored values of the photo's items, as the photo database holds them.
    QMap<qint32, QString> storedValues(qint32 photoId)
    {
        CWorkPhotoStore* store = app->GetWorkPhotoStore();
        QMap<qint32, QString> out;
        if (!store) return out;
        QList<PhotoItemRow> rows = PhotoItemRows::MakeRows(*store, PhotoItemRows::BuildItemList(*store, PhotoItemRows::kPhoto));
        if (!CPhotoItemSaver(store, doc()->GetAlbumFolder()).LoadValues(photoId, 1, &rows)) return out;
        for (const PhotoItemRow& r : rows)
            if (!out.contains(r.itemId)) out[r.itemId] = r.value;
        return out;
    }
};
}  // namespace

TEST_F(TypedEntries, TheDetailScreenKeepsTitlePlaceAndRepresentativeHoweverTheEditEnds)
{
    using namespace PhotoItemRows;
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    // Photos whose 代表写真 is not yet 1, one for each way of ending an edit.
    QList<int> rows;
    for (int r = 0; r < list->count() && rows.size() < 3; ++r)
        if (storedValues(list->GetRowPhotoId(r)).value(kRepresentative) != QLatin1String("1")) rows << r;
    ASSERT_EQ(rows.size(), 3) << "the sample's list has three photos that are not representative";

    const End ends[] = {End::Enter, End::Tab, End::ClickOtherRow};
    const Open opens[] = {Open::DoubleClick, Open::F2, Open::TypeStraight};
    for (int i = 0; i < 3; ++i) {
        const End end = ends[i];
        SCOPED_TRACE(nameOf(end));
        const qint32 photoId = list->GetRowPhotoId(rows[i]);
        const QString title = QStringLiteral("ABC 護岸工写真%1").arg(i + 1);
        const QString place = QStringLiteral("No.%1 右岸").arg(i + 10);
        const struct {
            qint32 item;
            QString typed;
        } entries[] = {{kTitle, title}, {kLocation, place}, {kRepresentative, QStringLiteral("1")}};
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, rows[i], [&](CPhotoDetailDlg&, CPhotoItemPane& pane) {
            ASSERT_EQ(pane.GetPhotoId(), photoId);
            for (int k = 0; k < 3; ++k) {
                const int row = pane.RowOfItem(entries[k].item);
                ASSERT_GE(row, 1) << entries[k].item;
                const int other = row == 1 ? 2 : 1;
                typeIntoCell(pane.grid(), CPhotoItemPane::kColValue, row, entries[k].typed, opens[(i + k) % 3], end, other);
                EXPECT_EQ(pane.grid()->CellText(CPhotoItemPane::kColValue, row), entries[k].typed)
                    << entries[k].item << ", " << nameOf(opens[(i + k) % 3]);
                if (end == End::Enter) EXPECT_EQ(pane.grid()->ActiveRow(), row + 1) << "Enter goes on to the next row";
            }
            if (end != End::Enter) return;
            // A value the check refuses: its message, the value before, and Enter stays on the row.
            const int row = pane.RowOfItem(kRepresentative);
            typeIntoCell(pane.grid(), CPhotoItemPane::kColValue, row, QStringLiteral("11"), Open::DoubleClick, End::Enter, 1);
            EXPECT_EQ(messages, QStringList{QStringLiteral("文字数を1 文字以内にしてください")});
            messages.clear();
            EXPECT_EQ(pane.grid()->CellText(CPhotoItemPane::kColValue, row), QStringLiteral("1"));
            EXPECT_EQ(pane.grid()->ActiveRow(), row);
        }));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

        // The database holds them, the screen shows them again.
        const QMap<qint32, QString> stored = storedValues(photoId);
        for (const auto& e : entries) EXPECT_EQ(stored.value(e.item), e.typed) << e.item;
        QMap<qint32, QString> shown;
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, rows[i], [&](CPhotoDetailDlg&, CPhotoItemPane& pane) {
            for (const auto& e : entries) shown[e.item] = pane.grid()->CellText(CPhotoItemPane::kColValue, pane.RowOfItem(e.item));
        }));
        for (const auto& e : entries) EXPECT_EQ(shown.value(e.item), e.typed) << e.item;

        // The list's incomplete mark says what the photo's necessary items say.
        int incomplete = -1;
        ASSERT_TRUE(app->GetWorkPhotoStore()->RecheckPhotoNecessaryFlag(photoId, &incomplete));
        const int listRow = list->FindRow(photoId);
        ASSERT_GE(listRow, 0);
        const QString code = list->item(listRow)->data(CListViewEx::RoleCode).toString();
        ASSERT_GE(code.size(), 2);
        EXPECT_EQ(code[1], incomplete ? u'1' : u'0') << "incomplete " << incomplete;
    }
}

// "ABC" typed into the 工種-工法型式 grid stays "ABC": on screen, after OK and in the work's
// database.
TEST_F(TypedEntries, TheWorkTypeGridKeepsCapitals)
{
    QAction* item = menuItem(ID_WORK_INFO);
    ASSERT_TRUE(item);
    ASSERT_TRUE(shownEnabled(item));
    const QString typedType = QStringLiteral("ABC工 Def"), typedMethod = QStringLiteral("XYZ-12");
    auto inSheet = [&](const std::function<void(CWorkInfoSheet&, CSpreadSheetEx*)>& work) {
        bool opened = false;
        dialogs.handler = [&](QDialog* d) {
            auto* sheet = qobject_cast<CWorkInfoSheet*>(d);
            if (!sheet) return false;
            opened = true;
            sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
            // Page II, by a click on its tab.
            auto* tabs = sheet->findChild<QTabBar*>();
            auto* page = qobject_cast<CWorkDetailPage*>(sheet->GetPage(1));
            EXPECT_TRUE(tabs && page);
            if (!tabs || !page) return false;
            for (int t = 0; t < tabs->count() && !page->isVisible(); ++t) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(t).center());
                QCoreApplication::processEvents();
            }
            EXPECT_TRUE(page->isVisible());
            work(*sheet, page->workTypeGrid());
            return sheet->isVisible() ? false : true;
        };
        trigger(item, QStringLiteral("工事情報"));
        dialogs.handler = nullptr;
        ASSERT_TRUE(opened);
    };
    ASSERT_NO_FATAL_FAILURE(inSheet([&](CWorkInfoSheet& sheet, CSpreadSheetEx* grid) {
        ASSERT_TRUE(grid && grid->isVisible());
        typeIntoCell(grid, 1, 1, typedType, Open::DoubleClick, End::Tab, 2);
        typeIntoCell(grid, 2, 1, typedMethod, Open::TypeStraight, End::ClickOtherRow, 2);
        EXPECT_EQ(grid->CellText(1, 1), typedType);
        EXPECT_EQ(grid->CellText(2, 1), typedMethod);
        QPushButton* ok = nullptr;
        for (QPushButton* b : sheet.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) ok = b;
        ASSERT_TRUE(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    QStringList shown;
    ASSERT_NO_FATAL_FAILURE(inSheet([&](CWorkInfoSheet&, CSpreadSheetEx* grid) { shown << grid->CellText(1, 1) << grid->CellText(2, 1); }));
    EXPECT_EQ(shown, (QStringList{typedType, typedMethod}));

    // The work's database: the first row of items 1047 and 1048.
    db::Database* work = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Construction.mdb"));
    ASSERT_TRUE(work);
    auto rs = work->openRecordset(QStringLiteral("SELECT ID_1047, ID_1048 FROM TBL_CONSTRUCT_KOUSYU ORDER BY No_101047"),
                                  db::RecordsetType::Snapshot);
    ASSERT_TRUE(rs && !rs->isEOF());
    EXPECT_EQ(rs->value(0).toString(), typedType);
    EXPECT_EQ(rs->value(1).toString(), typedMethod);
}
