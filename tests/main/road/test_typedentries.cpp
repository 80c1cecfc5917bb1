// What a user types into the started program's grids stays where it was typed: the photo detail
// screen's title, place and 代表写真 typed and ended each way a user ends an edit, and the work
// information's 工種-工法型式 grid with capitals; each found again when the screen is opened again
// and in the database that stores it, and the photo list's incomplete mark right afterwards.
#include "roadfixture.h"

#include "albumset.h"
#include "apreferencemain.h"
#include "apreferencengstring.h"
#include "aphotoviewex.h"
#include "atreeview.h"
#include "mtreectrl.h"
#include "commandids.h"
#include "cp932.h"
#include "daodatabasepool.h"
#include "deliveryorderdlg.h"
#include "exiflosswarningdlg.h"
#include "deliveryoutputdlg.h"
#include "database.h"
#include "datacheckresultdlg.h"
#include "gridtyping.h"
#include "dbholder.h"
#include "photodetaildlg.h"
#include "photoitempane.h"
#include "photoitemrows.h"
#include "photoitemsaver.h"
#include "photopreviewpane.h"
#include "recordset.h"
#include "spreadsheetex.h"
#include "strictxml.h"
#include "workdetailpage.h"
#include "workinfopage.h"
#include "workinfosheet.h"
#include "workphotostore.h"
#include "zave.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

using namespace road;
using namespace gridtyping;

namespace {
class TypedEntries : public StartedSampleWork {
protected:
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
    const QString typedType = QStringLiteral("ABC工 Def"), typedMethod = QStringLiteral("XYZ-12");
    auto inSheet = [&](const std::function<void(CWorkInfoSheet&, CSpreadSheetEx*)>& work) {
        inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
            // Page II, by a click on its tab.
            auto* tabs = sheet.findChild<QTabBar*>();
            auto* page = qobject_cast<CWorkDetailPage*>(sheet.GetPage(1));
            ASSERT_TRUE(tabs && page);
            for (int t = 0; t < tabs->count() && !page->isVisible(); ++t) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(t).center());
                QCoreApplication::processEvents();
            }
            EXPECT_TRUE(page->isVisible());
            work(sheet, page->workTypeGrid());
        });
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

// Enter in any field or grid cell of any page of the sheet opens no chooser and changes no
// typed text: a page's 参照 or ▼ is never the button Enter presses, and a grid cell that takes
// text moves on to the next one.
TEST_F(TypedEntries, EnterInAnyFieldOrGridCellOfTheWorkInformationOpensNoChooser)
{
    QStringList checked;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        auto* tabs = sheet.findChild<QTabBar*>();
        ASSERT_TRUE(tabs);
        for (int t = 0; t < tabs->count(); ++t) {
            CWorkInfoPage* page = showTab(sheet, t);
            ASSERT_TRUE(page) << tabs->tabText(t).toStdString();
            const QString name = tabs->tabText(t);
            for (QLineEdit* field : page->findChildren<QLineEdit*>()) {
                if (!field->isVisible() || !field->isEnabled() || field->isReadOnly()) continue;
                if (qobject_cast<CGridControl*>(field->parentWidget() ? field->parentWidget()->parentWidget() : nullptr)) continue;
                const qsizetype before = dialogs.shown.size();
                QTest::mouseClick(field, Qt::LeftButton);
                const QString text = field->text();
                pressKey(&sheet, Qt::Key_Return);
                EXPECT_EQ(dialogs.shown.size(), before) << name.toStdString() << " " << field->objectName().toStdString() << ": "
                                                        << dialogs.shown.mid(before).join(u'|').toStdString();
                EXPECT_EQ(field->text(), text);
                EXPECT_TRUE(sheet.isVisible());
                checked << name + u':' + field->objectName();
            }
            for (CGridControl* grid : page->findChildren<CGridControl*>()) {
                if (!grid->isVisible() || grid->rowCount() < 2) continue;
                const int first = grid->FirstCell();
                // The first column shown of the first data row.
                int col = first;
                while (col < grid->columnCount() - 1 + first && grid->columnWidth(col - first) <= 0) ++col;
                const qsizetype before = dialogs.shown.size();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, col, first));
                const QString text = grid->CellText(col, first);
                pressKey(&sheet, Qt::Key_Return);
                EXPECT_EQ(dialogs.shown.size(), before) << name.toStdString() << " grid " << grid->objectName().toStdString() << ": "
                                                        << dialogs.shown.mid(before).join(u'|').toStdString();
                EXPECT_EQ(grid->CellText(col, first), text);
                if (!grid->IsCellLocked(col, first) && grid->CellTypeAt(col, first) == CGridControl::CellEdit)
                    EXPECT_NE(std::pair(grid->ActiveCol(), grid->ActiveRow()), std::pair(col, first))
                        << name.toStdString() << " grid " << grid->objectName().toStdString() << ": Enter moves on";
                EXPECT_TRUE(sheet.isVisible());
                checked << name + u':' + grid->objectName();
            }
        }
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
    EXPECT_TRUE(checked.contains(QStringLiteral("工事件名等Ⅱ:1062"))) << checked.join(u' ').toStdString();
    EXPECT_TRUE(checked.contains(QStringLiteral("工事件名等Ⅱ:1118"))) << checked.join(u' ').toStdString();
}

// A work period and work types typed with the keyboard as a site engineer types them: each grid
// cell ended with Enter goes on to the next, Enter after the last filled row's 工法型式 opens a
// new row; dates typed with slashes, without leading zeros or with the era are taken and shown
// as the calendar writes them; a text that is no date is refused at its field, naming it. All of
// it is in the work's database after OK and on the page when the sheet is opened again.
TEST_F(TypedEntries, WorkTypesAndTheWorkPeriodTypedWithEnterAreStoredAsTyped)
{
    const QString type1 = QStringLiteral("ABC"), method1 = QStringLiteral("XYZ-1"), type2 = QStringLiteral("DEF"),
                  method2 = QStringLiteral("UVW-2");
    int lastRow = 0;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        const int tab = tabOf(sheet, 1);
        ASSERT_GE(tab, 0);
        auto* page = qobject_cast<CWorkDetailPage*>(showTab(sheet, tab));
        ASSERT_TRUE(page);
        CSpreadSheetEx* grid = page->workTypeGrid();
        // The last row that holds a text, and the typing goes on from there.
        int row = 1;
        for (int r = 1; r <= grid->GetMaxRows(); ++r)
            if (!grid->CellText(1, r).trimmed().isEmpty() || !grid->CellText(2, r).trimmed().isEmpty()) row = r + 1;
        if (row > grid->GetMaxRows()) row = grid->GetMaxRows();
        const int rowsBefore = grid->GetMaxRows();
        typeIntoCell(grid, 1, row, type1, Open::TypeStraight, End::Enter, 1);
        EXPECT_EQ(std::pair(grid->ActiveCol(), grid->ActiveRow()), std::pair(2, row)) << "Enter goes on to 工法型式";
        typeText(grid, method1);
        pressKey(&sheet, Qt::Key_Return);
        EXPECT_EQ(grid->CellText(1, row), type1);
        EXPECT_EQ(grid->CellText(2, row), method1);
        if (row == rowsBefore) EXPECT_EQ(grid->GetMaxRows(), rowsBefore + 1) << "Enter after the last row's 工法型式 opens a row";
        EXPECT_EQ(std::pair(grid->ActiveCol(), grid->ActiveRow()), std::pair(1, row + 1));
        typeText(grid, type2);
        pressKey(&sheet, Qt::Key_Return);
        typeText(grid, method2);
        pressKey(&sheet, Qt::Key_Return);
        EXPECT_EQ(grid->CellText(1, row + 1), type2);
        EXPECT_EQ(grid->CellText(2, row + 1), method2);
        lastRow = row + 1;

        auto* start = page->findChild<QLineEdit*>(QStringLiteral("1062"));
        auto* end = page->findChild<QLineEdit*>(QStringLiteral("1063"));
        ASSERT_TRUE(start && end);
        // A date that is none: refused at OK with the field named, the field keeps the focus.
        typeIntoField(start, QStringLiteral("2026/04/06"));
        pressKey(&sheet, Qt::Key_Return);
        typeIntoField(end, QStringLiteral("2026/13/40"));
        pressKey(&sheet, Qt::Key_Tab);
        QPushButton* ok = okButton(sheet);
        ASSERT_TRUE(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(sheet.isVisible());
        ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("工期終了日")) && messages[0].contains(QStringLiteral("2026/13/40")) &&
                    messages[0].contains(QStringLiteral("2026/04/06")))
            << messages[0].toStdString();
        messages.clear();
        EXPECT_TRUE(page->isVisible()) << "the sheet stays on the page of the refused field";
        EXPECT_EQ(QApplication::focusWidget(), end);
        typeIntoField(end, QStringLiteral("令和9年3月31日"));
        pressKey(&sheet, Qt::Key_Tab);
        EXPECT_EQ(end->text(), QStringLiteral("2027-03-31")) << "shown as the calendar writes it";
        EXPECT_EQ(start->text(), QStringLiteral("2026-04-06"));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_FALSE(dialogs.shown.join(u'|').contains(QStringLiteral("CodeSelect"))) << dialogs.shown.join(u'|').toStdString();

    // Opened again: the page shows what was typed.
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        auto* page = qobject_cast<CWorkDetailPage*>(showTab(sheet, tabOf(sheet, 1)));
        ASSERT_TRUE(page);
        CSpreadSheetEx* grid = page->workTypeGrid();
        EXPECT_EQ(grid->CellText(1, lastRow - 1), type1);
        EXPECT_EQ(grid->CellText(2, lastRow - 1), method1);
        EXPECT_EQ(grid->CellText(1, lastRow), type2);
        EXPECT_EQ(grid->CellText(2, lastRow), method2);
        EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("1062"))->text(), QStringLiteral("2026-04-06"));
        EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("1063"))->text(), QStringLiteral("2027-03-31"));
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));

    // The work's database.
    db::Database* work = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Construction.mdb"));
    ASSERT_TRUE(work);
    QStringList types;
    auto rs = work->openRecordset(QStringLiteral("SELECT ID_1047, ID_1048 FROM TBL_CONSTRUCT_KOUSYU ORDER BY No_101047"),
                                  db::RecordsetType::Snapshot);
    ASSERT_TRUE(rs);
    for (; !rs->isEOF(); rs->moveNext()) types << rs->value(0).toString() + u'/' + rs->value(1).toString();
    EXPECT_TRUE(types.contains(type1 + u'/' + method1) && types.contains(type2 + u'/' + method2)) << types.join(u' ').toStdString();
    auto period = work->openRecordset(QStringLiteral("SELECT ID_1010, ID_1011 FROM TBL_CONSTRUCT_MAIN"), db::RecordsetType::Snapshot);
    ASSERT_TRUE(period && !period->isEOF());
    EXPECT_EQ(period->value(0).toDate(), QDate(2026, 4, 6)) << period->value(0).toString().toStdString();
    EXPECT_EQ(period->value(1).toDate(), QDate(2027, 3, 31)) << period->value(1).toString().toStdString();
}

// A required item's label is red while its input is empty and turns back at once as the value
// comes: 発注年度 picked from its list, 工事内容 and 受注者名 typed, with no other field visited.
TEST_F(TypedEntries, RequiredLabelsFollowTheirValuesAsTheyChange)
{
    const auto labelOf = [](QWidget* page, const QString& text) -> QLabel* {
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == text && l->isVisible()) return l;
        return nullptr;
    };
    const auto red = [](QLabel* l) { return l->palette().color(QPalette::WindowText) == QColor(255, 0, 0); };
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* title = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(title);
        auto* year = title->findChild<QComboBox*>(QStringLiteral("1048"));
        auto* content = title->findChild<QLineEdit*>(QStringLiteral("1060"));
        QLabel* yearLabel = labelOf(title, QStringLiteral("発注年度"));
        QLabel* contentLabel = labelOf(title, QStringLiteral("工事内容"));
        ASSERT_TRUE(year && content && yearLabel && contentLabel);
        // Emptied: red.
        typeIntoField(year->lineEdit(), QString());
        EXPECT_TRUE(red(yearLabel)) << "an emptied 発注年度";
        // Picked from the list with the mouse: the label's colour at once.
        ASSERT_NO_FATAL_FAILURE(pickFromList(year, year->findText(QStringLiteral("2026"))));
        EXPECT_EQ(year->currentText(), QStringLiteral("2026"));
        EXPECT_FALSE(red(yearLabel)) << "発注年度 picked";

        typeIntoField(content, QString());
        EXPECT_TRUE(red(contentLabel));
        typeIntoField(content, QStringLiteral("Road works"));
        EXPECT_FALSE(red(contentLabel)) << "工事内容 typed";

        CWorkInfoPage* parties = showTab(sheet, tabOf(sheet, 5));
        ASSERT_TRUE(parties);
        QLabel* contractorLabel = labelOf(parties, QStringLiteral("受注者名"));
        auto* contractor = parties->findChild<QLineEdit*>(QStringLiteral("1252"));
        ASSERT_TRUE(contractorLabel && contractor);
        typeIntoField(contractor, QString());
        EXPECT_TRUE(red(contractorLabel));
        typeIntoField(contractor, QStringLiteral("ABC Kensetsu"));
        EXPECT_FALSE(red(contractorLabel)) << "受注者名 typed";
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
}

// 発注者コード 参照 with the tree's entries clicked: 国の機関 > 国土交通省 > 地方整備局 > 本局 puts
// the joined code of the four levels into the field and the names into theirs, on screen and in
// the work's database after OK. A body above the office level (都道府県, of which the table holds
// no offices) is no orderer code: a message says so and the fields keep what they held.
TEST_F(TypedEntries, TheOrdererPickedFromItsCodesIsWrittenAsTheWholeJoinedCode)
{
    const struct {
        QStringList path;
        QString code;        // the field afterwards
        QStringList names;   // 大分類, 中分類, 小分類 afterwards
        const char* message;  // a part of the message shown, or none
    } cases[] = {
        {{QStringLiteral("国の機関"), QStringLiteral("国土交通省"), QStringLiteral("地方整備局"), QStringLiteral("本局")},
         QStringLiteral("10101001"),
         {QStringLiteral("国土交通省"), QStringLiteral("地方整備局"), QStringLiteral("本局")},
         nullptr},
        {{QStringLiteral("都道府県")},
         QStringLiteral("10101001"),
         {QStringLiteral("国土交通省"), QStringLiteral("地方整備局"), QStringLiteral("本局")},
         "「都道府県」は発注者コードになりません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.join(u'>').toStdString());
        messages.clear();
        QStringList shown;
        QAction* item = menuItem(ID_WORK_INFO);
        ASSERT_TRUE(item && shownEnabled(item));
        bool picked = false;
        dialogs.handler = [&](QDialog* d) {
            if (auto* tree = d->findChild<QTreeWidget*>(); tree && d->windowTitle() == QStringLiteral("発注者情報選択画面")) {
                QTreeWidgetItem* at = nullptr;
                for (const QString& name : c.path) {
                    QTreeWidgetItem* next = nullptr;
                    const int count = at ? at->childCount() : tree->topLevelItemCount();
                    for (int i = 0; i < count && !next; ++i) {
                        QTreeWidgetItem* child = at ? at->child(i) : tree->topLevelItem(i);
                        if (child->text(0) == name) next = child;
                    }
                    EXPECT_TRUE(next) << name.toStdString();
                    if (!next) return false;
                    at = next;
                    // The branch opened as its arrow does, the entry clicked.
                    tree->scrollToItem(at);
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(at).center());
                }
                picked = tree->currentItem() == at;
                return clickButton(d, QStringLiteral("選択"));
            }
            auto* sheet = qobject_cast<CWorkInfoSheet*>(d);
            if (!sheet) return false;
            sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
            CWorkInfoPage* page = showTab(*sheet, tabOf(*sheet, 5));
            EXPECT_TRUE(page);
            if (!page) return false;
            QTest::mouseClick(qobject_cast<QPushButton*>(page->item(1103)), Qt::LeftButton);
            settle();
            for (const char* id : {"1102", "1105", "1107", "1109"}) shown << page->findChild<QLineEdit*>(QLatin1String(id))->text();
            QTest::mouseClick(okButton(*sheet), Qt::LeftButton);
            return true;
        };
        trigger(item, QStringLiteral("工事情報"), 60);
        dialogs.handler = nullptr;
        EXPECT_TRUE(picked);
        EXPECT_EQ(shown, QStringList{c.code} + c.names);
        if (c.message)
            EXPECT_TRUE(messages.size() == 1 && messages[0].contains(QString::fromUtf8(c.message))) << messages.join(u'|').toStdString();
        else
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        db::Database* work = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Construction.mdb"));
        ASSERT_TRUE(work);
        auto rs = work->openRecordset(QStringLiteral("SELECT ID_1015, ID_1012, ID_1013, ID_1014 FROM TBL_CONSTRUCT_MAIN"), db::RecordsetType::Snapshot);
        ASSERT_TRUE(rs && !rs->isEOF());
        EXPECT_EQ((QStringList{rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(), rs->value(3).toString()}),
                  QStringList{c.code} + c.names);
    }
}

// A field that takes the focus by a click shows its guidance below the page: what goes in and
// in which form.
TEST_F(TypedEntries, AFieldClickedShowsItsGuidance)
{
    const struct {
        int slot;
        const char* field;
        const char* says;
    } cases[] = {
        {0, "1051", "契約書に記載された工事の名称"},
        {0, "1048", "西暦4桁"},
        {1, "1062", "2026/04/06 のように年/月/日"},
        {5, "1102", "半角数字8桁"},
        {5, "1252", "請け負った会社の名称"},
    };
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.field);
            CWorkInfoPage* page = showTab(sheet, tabOf(sheet, c.slot));
            ASSERT_TRUE(page);
            auto* field = page->findChild<QWidget*>(QLatin1String(c.field));
            auto* guidance = qobject_cast<QLabel*>(page->item(1047));
            ASSERT_TRUE(field && guidance);
            QWidget* target = field;
            if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) target = combo->lineEdit();
            QTest::mouseClick(target, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_TRUE(guidance->text().contains(QString::fromUtf8(c.says))) << guidance->text().toStdString();
        }
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
}

// The work information typed as above is there when the program is started again and goes into
// the delivered set: 電子納品 output from the menu, its dialog filled as a user fills it, and
// INDEX_C.XML holds each typed value.
TEST_F(TypedEntries, TheTypedWorkInformationIsInTheDeliveredIndex)
{
    const QString name = QStringLiteral("ABC護岸工事"), type = QStringLiteral("ABC"), method = QStringLiteral("XYZ-1");
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* title = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(title);
        typeIntoField(title->findChild<QLineEdit*>(QStringLiteral("1051")), name);
        typeIntoField(title->findChild<QComboBox*>(QStringLiteral("1048"))->lineEdit(), QStringLiteral("2026"));
        auto* page = qobject_cast<CWorkDetailPage*>(showTab(sheet, tabOf(sheet, 1)));
        ASSERT_TRUE(page);
        CSpreadSheetEx* grid = page->workTypeGrid();
        typeIntoCell(grid, 1, 1, type, Open::DoubleClick, End::Enter, 2);
        typeText(grid, method);
        pressKey(&sheet, Qt::Key_Return);
        typeIntoField(page->findChild<QLineEdit*>(QStringLiteral("1062")), QStringLiteral("2026/04/06"));
        typeIntoField(page->findChild<QLineEdit*>(QStringLiteral("1063")), QStringLiteral("2027/3/31"));
        pressKey(&sheet, Qt::Key_Tab);
        QTest::mouseClick(okButton(sheet), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    // Saved with 保存, ended and started again: the sheet shows what was typed.
    ASSERT_NO_FATAL_FAILURE(saveAndStartAgain());
    QStringList shown;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* title = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(title);
        shown << title->findChild<QLineEdit*>(QStringLiteral("1051"))->text() << title->findChild<QComboBox*>(QStringLiteral("1048"))->currentText();
        auto* page = qobject_cast<CWorkDetailPage*>(showTab(sheet, tabOf(sheet, 1)));
        ASSERT_TRUE(page);
        shown << page->workTypeGrid()->CellText(1, 1) << page->workTypeGrid()->CellText(2, 1)
              << page->findChild<QLineEdit*>(QStringLiteral("1062"))->text() << page->findChild<QLineEdit*>(QStringLiteral("1063"))->text();
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
    EXPECT_EQ(shown, (QStringList{name, QStringLiteral("2026"), type, method, QStringLiteral("2026-04-06"), QStringLiteral("2027-03-31")}));

    const QString index = deliverIndex();
    ASSERT_FALSE(index.isEmpty()) << messages.join(u'|').toStdString();
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = cp932::decode(file.readAll());
    for (const QString& element : {QStringLiteral("<工事名称>") + name + QStringLiteral("</工事名称>"),
                                   QStringLiteral("<発注年度>2026</発注年度>"), QStringLiteral("<工種>") + type + QStringLiteral("</工種>"),
                                   QStringLiteral("<工法型式>") + method + QStringLiteral("</工法型式>"),
                                   QStringLiteral("<工期開始日>2026-04-06</工期開始日>"), QStringLiteral("<工期終了日>2027-03-31</工期終了日>")})
        EXPECT_TRUE(xml.contains(element)) << element.toStdString() << "\n" << xml.toStdString();
}

// Work information confirmed with OK and the program ended as a user ends it: the end asks to
// save the album (the values wait for the album's save), 保存 keeps them for the next start.
TEST_F(TypedEntries, TheEndAsksToSaveTheWorkInformationConfirmedWithOk)
{
    const QString name = QStringLiteral("XYZ橋梁補修工事");
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* title = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(title);
        typeIntoField(title->findChild<QLineEdit*>(QStringLiteral("1051")), name);
        QTest::mouseClick(okButton(sheet), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
    }));
    bool asked = false;
    dialogs.handler = savingOnQuestion(asked);
    ASSERT_NO_FATAL_FAILURE(restart());
    dialogs.handler = nullptr;
    EXPECT_TRUE(asked) << "the end asked nothing: " << dialogs.shown.join(u'|').toStdString() << " / " << messages.join(u'|').toStdString();
    QString shown;
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* title = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(title);
        shown = title->findChild<QLineEdit*>(QStringLiteral("1051"))->text();
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
    EXPECT_EQ(shown, name);
}

namespace {
// The sample as a work the launcher made without a name: its index name is empty.
class TypedUnnamedWork : public TypedEntries {
protected:
    void beforeStart(const SampleBook& book) override
    {
        ASSERT_EQ(ZaVESetMenuRegPath(book.launchPath), ZAVE_OK);
        ASSERT_EQ(ZaVESetRegData(QStringLiteral("NewIndexName"), QString()), ZAVE_OK);
        ZaVEEnd();
    }
};
}  // namespace

// The work's name typed into 工事情報 and confirmed with OK names the sorting tree's top item at
// once and, from then on, the save question; before it the question names the album by the title
// its status pane shows, not by its file prefix. A start again keeps the name.
TEST_F(TypedUnnamedWork, TheTypedWorkNameNamesTheTreesTopItemAndTheSaveQuestion)
{
    const QString name = QStringLiteral("ABC市道改良工事");
    const auto topItem = [this] {
        CATreeView* pane = frame()->treeView(0);
        return pane && pane->Tree()->topLevelItemCount() > 0 ? pane->Tree()->topLevelItem(0)->text(0) : QString();
    };
    const auto saveAsking = [this]() -> QString {
        QString asked;
        dialogs.handler = [&](QDialog* d) {
            auto* yes = d->findChild<QPushButton*>(QStringLiteral("save"));
            auto* index = d->findChild<QLabel*>(QStringLiteral("indexName"));
            if (d->objectName() != QStringLiteral("IndexCloseQuestion") || !yes || !index) return false;
            asked = index->text();
            QTest::mouseClick(yes, Qt::LeftButton);
            return true;
        };
        QAction* save = menuItem(ID_FILE_SAVE);
        EXPECT_TRUE(save && shownEnabled(save));
        if (save) trigger(save, save->text(), 60);
        dialogs.handler = nullptr;
        return asked;
    };
    CAlbumSetEntry album;
    doc()->GetAlbumSet()->GetCurrentEntry(&album);
    ASSERT_FALSE(album.name.isEmpty());
    EXPECT_EQ(saveAsking(), QStringLiteral("インデックス名: ") + album.name);
    EXPECT_EQ(topItem(), QStringLiteral("新規作成"));

    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* title = showTab(sheet, tabOf(sheet, 0));
        ASSERT_TRUE(title);
        typeIntoField(title->findChild<QLineEdit*>(QStringLiteral("1051")), name);
        QTest::mouseClick(okButton(sheet), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
    }));
    EXPECT_EQ(topItem(), name);
    EXPECT_EQ(saveAsking(), QStringLiteral("インデックス名: ") + name);
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(topItem(), name);
}

// A new user's day as the README leads it: the sample, then a camera folder of real camera
// pictures taken in with フォルダ取込 at the 種別 its photos belong to (its name becomes their
// 細別), their titles typed in the detail screen, the data check and 納品物作成. The check finds
// nothing, and the delivered files are valid against their DTDs and hold only the values the
// standard takes.
TEST_F(TypedEntries, ACameraFolderTakenInByTheReadmesRouteIsDeliveredWithoutWarnings)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("DCIM/現場写真"));
    const QImage picture = cameraPicture(QSize(640, 480));
    for (int i = 1; i <= 3; ++i) {
        const QString path = camera + QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(picture.save(path, "JPG"));
        CImageComments exif;
        ASSERT_TRUE(exif.SetExifText(kExifDateTimeOriginal, QStringLiteral("2024:06:1%1 10:00:00").arg(i)));
        ASSERT_EQ(exif.WriteTo(path), 1);
    }
    ASSERT_TRUE(importFolderUnder(frame(), dialogs, watchdog, menuItem(ID_IMPORT_FOLDER), camera, QStringLiteral("掘削工")));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("フォルダの取り込みが完了しました。\n")) << messages.join(u'|').toStdString();
    messages.clear();

    // The new folder is chosen: its photos are in the list, each given a title.
    CmTreeCtrl* tree = frame()->treeView(0)->Tree();
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("現場写真"));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    QStringList titles;
    for (int row = 0; row < list->count(); ++row) {
        const QString title = QStringLiteral("道路土工 掘削状況 %1").arg(row + 1);
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, row, [&](CPhotoDetailDlg&, CPhotoItemPane& pane) {
            const int at = pane.RowOfItem(PhotoItemRows::kTitle);
            ASSERT_GE(at, 1);
            typeIntoCell(pane.grid(), CPhotoItemPane::kColValue, at, title, Open::DoubleClick, End::Enter, at == 1 ? 2 : 1);
        }));
        titles << title;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    QStringList findings;
    const QString index = deliverIndex(&findings);
    EXPECT_EQ(findings, QStringList()) << "the data check found something";
    ASSERT_FALSE(index.isEmpty()) << messages.join(u'|').toStdString();
    QDirIterator photoXml(QFileInfo(index).absolutePath(), {QStringLiteral("PHOTO.XML")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(photoXml.hasNext());
    const QString photos = photoXml.next();
    for (const QString& file : {index, photos}) EXPECT_EQ(strictxml::problems(file), QString()) << file.toStdString();

    // The standard's value rules, on what was delivered.
    QFile file(photos);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = cp932::decode(file.readAll());
    const QStringList majors = {QStringLiteral("工事"), QStringLiteral("測量"), QStringLiteral("調査"), QStringLiteral("地質"),
                                QStringLiteral("広報"), QStringLiteral("設計"), QStringLiteral("その他")};
    const QStringList kinds = {QStringLiteral("着手前及び完成写真"), QStringLiteral("施工状況写真"), QStringLiteral("安全管理写真"),
                               QStringLiteral("使用材料写真"), QStringLiteral("品質管理写真"), QStringLiteral("出来形管理写真"),
                               QStringLiteral("災害写真"), QStringLiteral("事故写真"), QStringLiteral("その他")};
    const QRegularExpression entry(QStringLiteral("<撮影工種区分>(.*?)</撮影工種区分>"), QRegularExpression::DotMatchesEverythingOption);
    const auto text = [](const QString& block, const QString& name) {
        const QRegularExpressionMatch m = QRegularExpression(u'<' + name + QStringLiteral(">([^<]*)</") + name + u'>').match(block);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    int delivered = 0, camerasOwn = 0;
    for (auto it = entry.globalMatch(xml); it.hasNext();) {
        const QString block = it.next().captured(1);
        ++delivered;
        EXPECT_TRUE(majors.contains(text(block, QStringLiteral("写真-大分類")))) << block.toStdString();
        EXPECT_TRUE(kinds.contains(text(block, QStringLiteral("写真区分")))) << block.toStdString();
        if (titles.contains(text(block, QStringLiteral("写真タイトル")))) {
            ++camerasOwn;
            EXPECT_EQ(text(block, QStringLiteral("工種")) + u'/' + text(block, QStringLiteral("種別")) + u'/' + text(block, QStringLiteral("細別")),
                      QStringLiteral("道路土工/掘削工/現場写真"));
        }
    }
    EXPECT_GT(delivered, 3);
    EXPECT_EQ(camerasOwn, 3);
}

namespace {
// A work made new on the server and started as a user starts it the first time (仕分け, the
// edition 令和5年3月, the work-type set 道路改良工事): no work information yet.
class TypedNewWork : public TypedEntries {
protected:
    void makeWork(SampleBook* book) override
    {
        ASSERT_NO_FATAL_FAILURE(MakeLocalBook(QStringLiteral("一級河川護岸工事"), &book->launchPath));
        dialogs.handler = startNewWork;
    }
};
}  // namespace

// A new work's information typed from nothing, every item of the delivered index, as a site
// engineer types it: fields clicked and typed, lists picked, grid cells ended with Enter, dates
// with slashes, the orderer by its code (its names follow). After OK, 保存 and a new start the
// sheet shows each value, the work's database holds it, and the delivered INDEX_C.XML, read
// strictly against its DTD, carries it.
TEST_F(TypedNewWork, EveryValueTypedIntoANewWorkIsKeptAndDelivered)
{
    dialogs.handler = nullptr;
    ASSERT_TRUE(doc()->IsWorkTypeSetChosen()) << dialogs.shown.join(u'|').toStdString();
    // The set needs photos: two camera pictures taken in with フォルダ取込.
    const QString pictures = TestEnv::makeFolder(QStringLiteral("撮影/護岸"));
    ASSERT_NO_FATAL_FAILURE(makePictureTree(pictures, 2));
    ASSERT_TRUE(importFolderAtTheTreesTop(frame(), dialogs, watchdog, menuItem(ID_IMPORT_FOLDER), pictures));
    messages.clear();

    // What is typed where, how the field shows it, the work database's column and the element
    // of the delivered index that carry it.
    struct Field {
        int slot;
        const char* control;
        QString typed, shown;
        const char* table;
        const char* column;
        const char* element;
        QString delivered;
    };
    const QString main = QStringLiteral("TBL_CONSTRUCT_MAIN");
    QList<Field> fields = {
        {0, "1048", QStringLiteral("2026"), {}, "TBL_CONSTRUCT_MAIN", "ID_1006", "発注年度", {}},
        {0, "1049", QStringLiteral("R8-河-0123"), {}, "TBL_CONSTRUCT_MAIN", "ID_1007", "工事番号", {}},
        {0, "1051", QStringLiteral("一級河川ABC川護岸工事"), {}, "TBL_CONSTRUCT_MAIN", "ID_1009", "工事名称", {}},
        {0, "1062", QStringLiteral("1234567890"), {}, "TBL_CONSTRUCT_MAIN", "ID_1414", "工事実績システム登録番号", {}},
        {0, "1060", QStringLiteral("護岸工 L=120m"), {}, "TBL_CONSTRUCT_MAIN", "ID_1051", "工事内容", {}},
        {1, "1062", QStringLiteral("2026/04/06"), QStringLiteral("2026-04-06"), "TBL_CONSTRUCT_MAIN", "ID_1010", "工期開始日", {}},
        {1, "1063", QStringLiteral("2027/3/31"), QStringLiteral("2027-03-31"), "TBL_CONSTRUCT_MAIN", "ID_1011", "工期終了日", {}},
        {5, "1102", QStringLiteral("10101001"), {}, "TBL_CONSTRUCT_MAIN", "ID_1015", "発注者コード", {}},
        {5, "1252", QStringLiteral("株式会社ABC建設"), {}, "TBL_CONSTRUCT_MAIN", "ID_1040", "受注者名", {}},
        {5, "1251", QStringLiteral("123456"), {}, "TBL_CONSTRUCT_MAIN", "ID_1041", "受注者コード", {}},
    };
    // The boundary: degrees, minutes and seconds typed into three fields each.
    const struct {
        const char* first;
        const char* typed[3];
        const char* column;
        const char* element;
        const char* delivered;
    } bounds[] = {
        {"1071", {"139", "44", "30"}, "ID_1036", "西側境界座標経度", "1394430"},
        {"1078", {"139", "46", "5"}, "ID_1037", "東側境界座標経度", "1394605"},
        {"1085", {"35", "41", "20"}, "ID_1038", "北側境界座標緯度", "0354120"},
        {"1092", {"35", "40", "10"}, "ID_1039", "南側境界座標緯度", "0354010"},
    };
    for (Field& f : fields) {
        if (f.shown.isEmpty()) f.shown = f.typed;
        if (f.delivered.isEmpty()) f.delivered = f.shown;
    }
    // Picked from lists, typed into the grids, and filled from the code.
    QString field, industry;
    const QString type = QStringLiteral("護岸工"), method = QStringLiteral("ブロック積"), addressCode = QStringLiteral("13101"),
                  address = QStringLiteral("東京都千代田区霞が関");
    const QStringList orderer = {QStringLiteral("国土交通省"), QStringLiteral("地方整備局"), QStringLiteral("本局")};

    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        for (const Field& f : fields) {
            SCOPED_TRACE(f.element);
            CWorkInfoPage* page = showTab(sheet, tabOf(sheet, f.slot));
            ASSERT_TRUE(page);
            QWidget* control = page->findChild<QWidget*>(QLatin1String(f.control));
            auto* edit = qobject_cast<QLineEdit*>(control);
            if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
            ASSERT_TRUE(edit);
            typeIntoField(edit, f.typed);
            pressKey(&sheet, Qt::Key_Tab);
        }
        auto* detail = qobject_cast<CWorkDetailPage*>(showTab(sheet, tabOf(sheet, 1)));
        ASSERT_TRUE(detail);
        for (auto [id, picked] : {std::pair{"1051", &field}, std::pair{"1053", &industry}}) {
            auto* combo = detail->findChild<QComboBox*>(QLatin1String(id));
            ASSERT_TRUE(combo && combo->count() > 1) << id;
            ASSERT_NO_FATAL_FAILURE(pickFromList(combo, 1));
            *picked = combo->itemText(1);
            EXPECT_EQ(combo->currentText(), *picked);
        }
        typeIntoCell(detail->workTypeGrid(), 1, 1, type, Open::DoubleClick, End::Enter, 2);
        typeText(detail->workTypeGrid(), method);
        pressKey(&sheet, Qt::Key_Return);
        auto* addresses = detail->findChild<CSpreadSheetEx*>(QStringLiteral("1119"));
        ASSERT_TRUE(addresses);
        typeIntoCell(addresses, 1, 1, addressCode, Open::DoubleClick, End::Enter, 2);
        typeText(addresses, address);
        pressKey(&sheet, Qt::Key_Return);

        CWorkInfoPage* place = showTab(sheet, tabOf(sheet, 2));
        ASSERT_TRUE(place);
        auto* datum = place->findChild<QComboBox*>(QStringLiteral("1065"));
        ASSERT_TRUE(datum);
        ASSERT_NO_FATAL_FAILURE(pickFromList(datum, datum->findText(QStringLiteral("01"))));
        for (const auto& b : bounds)
            for (int k = 0; k < 3; ++k) {
                auto* edit = place->findChild<QLineEdit*>(QString::number(QByteArray(b.first).toInt() + k));
                ASSERT_TRUE(edit) << b.element;
                typeIntoField(edit, QString::fromLatin1(b.typed[k]));
                pressKey(&sheet, Qt::Key_Tab);
            }

        CWorkInfoPage* parties = showTab(sheet, tabOf(sheet, 5));
        ASSERT_TRUE(parties);
        QStringList names;
        for (const char* id : {"1105", "1107", "1109"}) names << parties->findChild<QLineEdit*>(QLatin1String(id))->text();
        EXPECT_EQ(names, orderer) << "the names of the typed orderer code";
        QTest::mouseClick(okButton(sheet), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_FALSE(dialogs.shown.join(u'|').contains(QStringLiteral("CodeSelect"))) << dialogs.shown.join(u'|').toStdString();

    // 保存, the program ended as a user ends it and started again.
    ASSERT_NO_FATAL_FAILURE(saveAndStartAgain());

    // The sheet shows every value.
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        for (const Field& f : fields) {
            CWorkInfoPage* page = showTab(sheet, tabOf(sheet, f.slot));
            ASSERT_TRUE(page);
            QWidget* control = page->findChild<QWidget*>(QLatin1String(f.control));
            auto* combo = qobject_cast<QComboBox*>(control);
            const QString text = combo ? combo->currentText() : qobject_cast<QLineEdit*>(control)->text();
            EXPECT_EQ(text, f.shown) << f.element;
        }
        auto* detail = qobject_cast<CWorkDetailPage*>(showTab(sheet, tabOf(sheet, 1)));
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->findChild<QComboBox*>(QStringLiteral("1051"))->currentText(), field);
        EXPECT_EQ(detail->findChild<QComboBox*>(QStringLiteral("1053"))->currentText(), industry);
        EXPECT_EQ(detail->workTypeGrid()->CellText(1, 1) + u'/' + detail->workTypeGrid()->CellText(2, 1), type + u'/' + method);
        auto* addresses = detail->findChild<CSpreadSheetEx*>(QStringLiteral("1119"));
        EXPECT_EQ(addresses->CellText(1, 1) + u'/' + addresses->CellText(2, 1), addressCode + u'/' + address);
        CWorkInfoPage* place = showTab(sheet, tabOf(sheet, 2));
        ASSERT_TRUE(place);
        EXPECT_EQ(place->findChild<QComboBox*>(QStringLiteral("1065"))->currentText(), QStringLiteral("01"));
        for (const auto& b : bounds)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(place->findChild<QLineEdit*>(QString::number(QByteArray(b.first).toInt() + k))->text().toInt(),
                          QByteArray(b.typed[k]).toInt())
                    << b.element;
        CWorkInfoPage* parties = showTab(sheet, tabOf(sheet, 5));
        ASSERT_TRUE(parties);
        QStringList names;
        for (const char* id : {"1105", "1107", "1109"}) names << parties->findChild<QLineEdit*>(QLatin1String(id))->text();
        EXPECT_EQ(names, orderer);
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));

    // The work's database.
    db::Database* work = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Construction.mdb"));
    ASSERT_TRUE(work);
    const auto stored = [&](const QString& table, const QString& column) {
        auto rs = work->openRecordset(QStringLiteral("SELECT %1 FROM %2").arg(column, table), db::RecordsetType::Snapshot);
        return rs && !rs->isEOF() ? rs->value(0) : QVariant();
    };
    for (const Field& f : fields) {
        const QVariant v = stored(QLatin1String(f.table), QLatin1String(f.column));
        const QString text = v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ? v.toDate().toString(Qt::ISODate) : v.toString();
        EXPECT_EQ(text, f.shown) << f.element;
    }
    EXPECT_EQ(stored(main, QStringLiteral("ID_1045")).toString(), field);
    EXPECT_EQ(stored(main, QStringLiteral("ID_1046")).toString(), industry);
    EXPECT_EQ(stored(main, QStringLiteral("ID_1061")).toString(), QStringLiteral("01"));
    EXPECT_EQ((QStringList{stored(main, QStringLiteral("ID_1012")).toString(), stored(main, QStringLiteral("ID_1013")).toString(),
                           stored(main, QStringLiteral("ID_1014")).toString()}),
              orderer);
    const QString types = QStringLiteral("TBL_CONSTRUCT_KOUSYU"), addresses = QStringLiteral("TBL_CONSTRUCT_ADDRESS");
    EXPECT_EQ(stored(types, QStringLiteral("ID_1047")).toString() + u'/' + stored(types, QStringLiteral("ID_1048")).toString(), type + u'/' + method);
    EXPECT_EQ(stored(addresses, QStringLiteral("ID_1049")).toString() + u'/' + stored(addresses, QStringLiteral("ID_1050")).toString(),
              addressCode + u'/' + address);
    // Kept as the number; the index writes it with its leading zeros.
    for (const auto& b : bounds) EXPECT_EQ(stored(main, QLatin1String(b.column)).toString().toInt(), QByteArray(b.delivered).toInt()) << b.element;

    // The delivered index: valid against its DTD, every value in its element.
    const QString index = deliverIndex();
    ASSERT_FALSE(index.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(strictxml::problems(index), QString());
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = cp932::decode(file.readAll());
    QStringList elements;
    const auto element = [](const QString& name, const QString& text) { return u'<' + name + u'>' + text + QStringLiteral("</") + name + u'>'; };
    for (const Field& f : fields) elements << element(QString::fromUtf8(f.element), f.delivered);
    for (const auto& b : bounds) elements << element(QString::fromUtf8(b.element), QLatin1String(b.delivered));
    elements << element(QStringLiteral("工事分野"), field) << element(QStringLiteral("工事業種"), industry)
             << element(QStringLiteral("工種"), type) << element(QStringLiteral("工法型式"), method)
             << element(QStringLiteral("住所コード"), addressCode) << element(QStringLiteral("住所"), address)
             << element(QStringLiteral("測地系"), QStringLiteral("01")) << element(QStringLiteral("発注者-大分類"), orderer[0])
             << element(QStringLiteral("発注者-中分類"), orderer[1]) << element(QStringLiteral("発注者-小分類"), orderer[2])
             << element(QStringLiteral("適用要領基準"), QStringLiteral("土木202303-01"));
    for (const QString& e : elements) EXPECT_TRUE(xml.contains(e)) << e.toStdString() << "\n" << xml.toStdString();
}

// Orderer names typed by hand, then an eight-digit 発注者コード the shipped orderer table does not
// hold, typed and left with Tab: the names stay (the code names no orderer the program knows),
// and after OK and a new opening of the sheet the code and the names are there; a code the table
// holds still fills the names.
TEST_F(TypedEntries, TypedOrdererNamesSurviveAnUnknownCode)
{
    const QStringList typed = {QStringLiteral("○○県"), QStringLiteral("土木部"), QStringLiteral("△△土木事務所")};
    const auto orderer = [](CWorkInfoSheet& sheet) {
        CWorkInfoPage* page = showTab(sheet, tabOf(sheet, 5));
        QStringList shown;
        for (const char* id : {"1102", "1105", "1107", "1109"})
            if (auto* field = page ? page->findChild<QLineEdit*>(QLatin1String(id)) : nullptr) shown << field->text();
        return std::make_pair(page, shown);
    };
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        auto [page, before] = orderer(sheet);
        ASSERT_TRUE(page);
        for (int i = 0; i < 3; ++i) typeIntoField(page->findChild<QLineEdit*>(QString::number(1105 + 2 * i)), typed[i]);
        typeIntoField(page->findChild<QLineEdit*>(QStringLiteral("1102")), QStringLiteral("42810001"));
        pressKey(&sheet, Qt::Key_Tab);
        EXPECT_EQ(orderer(sheet).second, QStringList{QStringLiteral("42810001")} + typed);
        QTest::mouseClick(okButton(sheet), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
    }));
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        EXPECT_EQ(orderer(sheet).second, QStringList{QStringLiteral("42810001")} + typed);
        CWorkInfoPage* page = orderer(sheet).first;
        ASSERT_TRUE(page);
        typeIntoField(page->findChild<QLineEdit*>(QStringLiteral("1102")), QStringLiteral("10101001"));
        pressKey(&sheet, Qt::Key_Tab);
        EXPECT_EQ(orderer(sheet).second, (QStringList{QStringLiteral("10101001"), QStringLiteral("国土交通省"), QStringLiteral("地方整備局"),
                                                      QStringLiteral("本局")}));
        EXPECT_TRUE(clickButton(&sheet, QStringLiteral("ｷｬﾝｾﾙ")));
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// 右90, 左90, 明るさ and 編集 of the detail screen first warn that the edited photo is no longer
// the original: any answer but はい leaves the file as it was and opens nothing; はい with
// 今後このメッセージを表示しない ticked turns the photo, and the album asks no more.
TEST_F(TypedEntries, PictureEditsOfTheDetailScreenWarnFirst)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    ASSERT_EQ(doc()->GetExifWarningOff(), 0);
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        CPhotoPreviewPane* preview = screen.GetPreviewPane();
        ASSERT_TRUE(preview);
        const QString photo = preview->photoPath();
        const QByteArray before = [&] {
            QFile f(photo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ASSERT_FALSE(before.isEmpty()) << photo.toStdString();
        const QSize size = QImage(photo).size();
        const DialogCloser::Handler screenHandler = dialogs.handler;
        QStringList warned, others;
        bool agree = false;
        dialogs.handler = [&](QDialog* d) {
            auto* warning = qobject_cast<CExifLossWarningDlg*>(d);
            if (!warning) {
                others << QString::fromLatin1(d->metaObject()->className());
                return false;
            }
            QStringList texts;
            for (QLabel* l : warning->findChildren<QLabel*>()) {
                texts << l->text();
                EXPECT_GE(l->width(), l->sizeHint().width()) << "cut: " << l->text().toStdString();
            }
            if (warned.isEmpty()) {
                QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
                EXPECT_TRUE(warning->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/detail-edit-warning.png")));
            }
            warned << texts.join(QString());
            if (agree) QTest::mouseClick(warning->DontShowBox(), Qt::LeftButton, {}, QPoint(4, warning->DontShowBox()->height() / 2));
            return clickButton(warning, agree ? QStringLiteral("はい") : QStringLiteral("いいえ"));
        };
        const auto press = [&](const char* caption) {
            for (QPushButton* b : preview->findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8(caption) && b->isEnabled()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    settle();
                    return true;
                }
            return false;
        };
        for (const char* caption : {"右90", "左90", "明るさ", "編集"}) {
            SCOPED_TRACE(caption);
            warned.clear();
            others.clear();
            ASSERT_TRUE(press(caption));
            ASSERT_EQ(warned.size(), 1);
            EXPECT_TRUE(warned[0].contains(QStringLiteral("原本"))) << warned[0].toStdString();
            EXPECT_TRUE(warned[0].contains(QStringLiteral("Exif情報は残ります"))) << warned[0].toStdString();
            EXPECT_TRUE(others.isEmpty()) << others.join(u'|').toStdString();
            QFile f(photo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before) << "the photo was changed after いいえ";
        }
        agree = true;
        warned.clear();
        ASSERT_TRUE(press("右90"));
        EXPECT_EQ(warned.size(), 1);
        EXPECT_EQ(QImage(photo).size(), size.transposed());
        ASSERT_TRUE(press("左90"));
        EXPECT_EQ(warned.size(), 1) << "asked again after 今後このメッセージを表示しない";
        EXPECT_EQ(QImage(photo).size(), size);
        dialogs.handler = screenHandler;
    }));
    EXPECT_EQ(doc()->GetExifWarningOff(), 1);
}

// キャンセル while the current cell of the user's forbidden strings (環境設定) holds one the table
// already has: the sheet stays open on that page, as leaving the cell would; once the cell is
// mended, キャンセル closes it.
TEST_F(TypedEntries, CancelWithADuplicateForbiddenStringKeepsTheSheetOpen)
{
    bool opened = false, stayedOpen = false, closedAfterMend = false;
    dialogs.handler = [&](QDialog* d) {
        auto* sheet = takeActive<CAPreferenceMain>(d, opened);
        if (!sheet) return false;
        auto* tabs = sheet->findChild<QTabBar*>();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
        auto* page = qobject_cast<CAPreferenceNGString*>(sheet->GetActivePage());
        EXPECT_TRUE(page && page->IsEditable());
        if (!page || !page->IsEditable()) return false;
        QPushButton* cancel = nullptr;
        for (QPushButton* b : sheet->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("ｷｬﾝｾﾙ")) cancel = b;
        EXPECT_TRUE(cancel);
        if (!cancel) return false;
        CSpreadSheetEx* grid = page->userGrid();
        typeIntoCell(grid, 1, 1, QStringLiteral("甲"), Open::TypeStraight, End::Enter, 2);
        typeIntoCell(grid, 1, 2, QStringLiteral("甲"), Open::TypeStraight, End::Enter, 1);
        QTest::mouseClick(cancel, Qt::LeftButton);
        stayedOpen = sheet->isVisible() && sheet->GetActivePage() == page;
        typeIntoCell(grid, 1, 2, QStringLiteral("乙"), Open::F2, End::Tab, 1);
        QTest::mouseClick(cancel, Qt::LeftButton);
        closedAfterMend = !sheet->isVisible();
        return !sheet->isVisible();
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_PREFERENCES));
    dialogs.handler = nullptr;
    ASSERT_TRUE(opened);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(closedAfterMend);
    EXPECT_EQ(messages, QStringList({QStringLiteral("既に同じ文字が設定されています。"), QStringLiteral("既に同じ文字が設定されています。")}));
}

// The detail screen closed while another program keeps the photo database's write lock: the one
// item that was changed is named with the file and its holder (not every item of the screen),
// and the stored values stay as they were.
TEST_F(TypedEntries, TheDetailScreenNamesAHeldPhotoDatabaseAndOnlyTheChangedItem)
{
    using namespace PhotoItemRows;
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const qint32 photoId = list->GetRowPhotoId(0);
    const QMap<qint32, QString> before = storedValues(photoId);
    DbHolder holder;
    ASSERT_TRUE(holder.start(QDir(doc()->GetAlbumFolder()).filePath(QStringLiteral("Photo.mdb")), DbHolder::writerLock(),
                             QStringLiteral("ROLLBACK")));
    QString itemName;
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg&, CPhotoItemPane& pane) {
        const int row = pane.RowOfItem(kTitle);
        ASSERT_GE(row, 1);
        itemName = pane.grid()->CellText(CPhotoItemPane::kColName, row);
        typeIntoCell(pane.grid(), CPhotoItemPane::kColValue, row, QStringLiteral("保持中の題"), Open::DoubleClick, End::Enter, 1);
    }));
    const QStringList said = messages.filter(QStringLiteral("次の項目の値を保存できませんでした。"));
    ASSERT_EQ(said.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("次の項目の値を保存できませんでした。\n") + itemName + u'\n')) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("「Photo.mdb」に書き込めません。ほかのプログラムが使用しています。"))) << said[0].toStdString();
    EXPECT_EQ(holder.finish(), QStringLiteral("end 0 ok"));
    EXPECT_EQ(storedValues(photoId), before);
}

// データチェック結果一覧's 詳細情報へジャンプ on a finding of the work information opens 工事情報入力
// on the tab and in the field the finding names: 工事分野, left empty, on 工事件名等Ⅱ.
TEST_F(TypedEntries, AJumpFromAWorkFindingOpensTheSheetOnItsField)
{
    ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
        CWorkInfoPage* page = showTab(sheet, tabOf(sheet, 1));
        ASSERT_TRUE(page);
        auto* field = qobject_cast<QComboBox*>(page->item(1051));
        ASSERT_TRUE(field && field->lineEdit());
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
        ASSERT_TRUE(field->currentText().isEmpty());
        ASSERT_TRUE(clickButton(&sheet, QStringLiteral("OK")));
        EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
    }));
    messages.clear();

    QStringList findings;
    bool jumped = false;
    QString tab;
    bool inField = false;
    QString focusName;
    deliverIndex(&findings, [&](CDataCheckResultDlg& results) {
        const QAbstractItemModel* rows = results.grid()->model();
        int row = -1;
        for (int r = 0; r < rows->rowCount() && row < 0; ++r)
            if (rows->index(r, 3).data().toString().startsWith(QStringLiteral("[工事分野]"))) row = r;
        ASSERT_GE(row, 0) << findings.join(u'\n').toStdString();
        QTest::mouseClick(results.grid()->viewport(), Qt::LeftButton, {}, results.grid()->visualRect(rows->index(row, 3)).center());
        const DialogCloser::Handler outer = dialogs.handler;
        dialogs.handler = [&](QDialog* d) {
            auto* sheet = takeActive<CWorkInfoSheet>(d, jumped);
            if (!sheet) return outer(d);
            settleEvents();
            tab = sheet->tabBar()->tabText(sheet->tabBar()->currentIndex());
            CWorkInfoPage* page = sheet->GetPage(sheet->GetTabSlot(sheet->tabBar()->currentIndex()));
            QWidget* field = page ? page->item(1051) : nullptr;
            QWidget* focus = QApplication::focusWidget();
            inField = field && focus && (focus == field || field->isAncestorOf(focus)) && field->isVisible();
            focusName = focus ? QString::fromLatin1(focus->metaObject()->className()) + u' ' + focus->objectName() : QStringLiteral("none");
            sheet->reject();
            return true;
        };
        QTest::mouseClick(results.jumpButton(), Qt::LeftButton);
        dialogs.handler = outer;
    });
    EXPECT_TRUE(jumped);
    EXPECT_EQ(tab, QStringLiteral("工事件名等Ⅱ"));
    EXPECT_TRUE(inField) << "the focus is in 工事分野: " << focusName.toStdString();
}
