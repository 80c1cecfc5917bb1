// The photo item editor pane on a real album: rows and values of a photo, commits with their
// checks and undo entries, value rows of multi-value items, saving and undo, bulk copy and paste.
#include "albumfixture.h"
#include "codeselectdlg.h"
#include "gridcontrol.h"
#include "cp932.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "photoinfobulkcopydlg.h"
#include "photoitempane.h"
#include "spreadsheetex.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTreeWidget>

using namespace PhotoItemRows;

namespace {
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_album = std::make_unique<album::Album>(album::kIssueYears.last());
        ASSERT_TRUE(m_album->ok());
        for (int id : {7, 8})
            m_album->exec(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, FolderIDAssort, ID_4) VALUES (?, ?, -1, ?)"),
                          {id, QStringLiteral("P%1.JPG").arg(id), QStringLiteral("題名%1").arg(id)});
        m_defs.SetStandardFolder(m_album->standardFolder());
        m_defs.SetStandardKey(m_album->standard());
        ASSERT_EQ(m_defs.LoadDefinitions(), 0);
        m_screen = std::make_unique<CPhotoDetailDlg>(nullptr, m_album->folder());
        m_pane = new CPhotoItemPane(m_screen.get(), m_screen.get());
        m_pane->resize(420, 640);
        m_pane->InitialiseWith(&m_defs, m_album->folder(), m_album->standardFolder());
    }
    void TearDown() override
    {
        m_screen.reset();
        m_album.reset();
    }

    CSpreadSheetEx* grid() const { return m_pane->grid(); }
    int row(qint32 item, int k = 0) const { return m_pane->RowOfItem(item) + k; }
    QString value(qint32 item, int k = 0) const { return grid()->CellText(CPhotoItemPane::kColValue, row(item, k)); }
    void type(qint32 item, const QString& text, int k = 0)
    {
        grid()->SetActiveCell(CPhotoItemPane::kColValue, row(item, k));
        grid()->SetCellText(CPhotoItemPane::kColValue, row(item, k), text);
    }
    std::vector<PhotoEditEntry> entries() const
    {
        const auto& e = m_screen->UndoLog().Entries();
        return {e.begin(), e.end()};
    }
    QString stored(const QString& sql) const { return m_album->scalar(sql).toString(); }

    std::unique_ptr<album::Album> m_album;
    CItemDefinitionTable m_defs;
    std::unique_ptr<CPhotoDetailDlg> m_screen;
    CPhotoItemPane* m_pane = nullptr;
};
}  // namespace

TEST_F(PaneTest, NoPhotoIsNotEditableAndAPhotoShowsItsValues)
{
    EXPECT_EQ(m_pane->HelpTitle(), QStringLiteral("主画像写真情報"));
    EXPECT_EQ(m_pane->HelpText(), QStringLiteral("編集できません"));
    EXPECT_EQ(grid()->GetMaxRows(), 16);  // 14 items, item 250 with three rows

    m_pane->SetPhoto(7, 1);
    EXPECT_EQ(value(4), QStringLiteral("題名7"));
    EXPECT_EQ(grid()->CellTypeAt(CPhotoItemPane::kColValue, row(6)), int(CGridControl::CellDate));
    EXPECT_EQ(grid()->CellTypeAt(CPhotoItemPane::kColValue, row(18)), int(CGridControl::CellCombo));
    EXPECT_EQ(grid()->CellButtonText(CPhotoItemPane::kColButton, row(7)), QStringLiteral("参照..."));
    EXPECT_EQ(grid()->CellButtonText(CPhotoItemPane::kColButton, row(6)), QStringLiteral("▼..."));
    // Required and empty is red, optional and empty blue, filled black.
    EXPECT_EQ(grid()->CellForeColor(CPhotoItemPane::kColName, row(6)), quint32(kRed));
    EXPECT_EQ(grid()->CellForeColor(CPhotoItemPane::kColName, row(5)), quint32(kBlue));
    EXPECT_EQ(grid()->CellForeColor(CPhotoItemPane::kColName, row(4)), quint32(kBlack));

    // A reference drawing: its own items, no buttons, no combo cells.
    m_pane->SetPhoto(7, 2);
    EXPECT_EQ(grid()->CellText(CPhotoItemPane::kColName, 0), QStringLiteral("参考図項目"));
    EXPECT_EQ(grid()->GetColWidth(CPhotoItemPane::kColButton), 0);
    EXPECT_EQ(grid()->CellTypeAt(CPhotoItemPane::kColValue, 1), int(CGridControl::CellEdit));
}

TEST_F(PaneTest, EnterCommitsChecksAndRecordsTheOldValue)
{
    m_pane->SetPhoto(7, 1);
    type(4, QStringLiteral("足場, 全景"));
    m_pane->PressEnter();
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].kind, 2);
    EXPECT_EQ(entries()[0].number, 7);
    EXPECT_EQ(entries()[0].text, QStringLiteral("4=題名7"));
    EXPECT_EQ(grid()->GetActiveRow(), row(4) + 1);
    EXPECT_TRUE(grid()->ComboList(CPhotoItemPane::kColValue, row(4)).startsWith(QStringLiteral("足場, 全景")));

    // A refused value returns to the last accepted one and records nothing.
    type(1412, QStringLiteral("12"));
    m_pane->PressEnter();
    EXPECT_EQ(value(1412), QString());
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(MessageBoxScript::shown().last().text, QStringLiteral("文字数を1 文字以内にしてください"));

    // A date of the right form that does not exist is refused too, naming the forms a date takes.
    type(6, QStringLiteral("2023-02-31"));
    m_pane->PressEnter();
    EXPECT_EQ(value(6), QString());
    EXPECT_EQ(MessageBoxScript::shown().last().text, QStringLiteral("「撮影年月日」の「2023-02-31」は日付として読めません。\n年、月、日の順に 2026/04/06、2026-4-6、20260406 または令和8年4月6日 のように入力してください。"));

    // Enter on the last value row of a multi-value item adds a row, recorded for undo.
    type(250, QStringLiteral("一"), 2);
    m_pane->PressEnter();
    EXPECT_EQ(grid()->GetMaxRows(), 17);
    EXPECT_EQ(entries()[0].kind, 15);
    EXPECT_EQ(entries()[0].text, QStringLiteral("ADD=%1").arg(row(250, 3)));
    EXPECT_EQ(m_pane->UndoValueRow(entries()[0]), 1);
    EXPECT_EQ(grid()->GetMaxRows(), 16);
    EXPECT_EQ(m_pane->UndoItemValues(entries()[0]), 0);  // not its kind
}

TEST_F(PaneTest, SaveFilesNothingTwiceAndUndoRestoresTheStoredValue)
{
    m_pane->SetPhoto(7, 1);
    type(4, QStringLiteral("足場, 全景"));
    ASSERT_EQ(m_pane->CommitRow(row(4)), 1);
    type(6, QStringLiteral("2024-05-31"));
    ASSERT_EQ(m_pane->CommitRow(row(6)), 1);
    EXPECT_TRUE(m_pane->HasChanges());
    m_pane->SetPhoto(8, 1);  // saves photo 7
    EXPECT_EQ(stored(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE PhotoID = 7")), QStringLiteral("足場, 全景"));
    EXPECT_TRUE(m_album->scalar(QStringLiteral("SELECT ID_6 FROM TBL_PHOTO_MAIN WHERE PhotoID = 7")).toString().startsWith(QStringLiteral("2024-05-31")));
    EXPECT_TRUE(m_pane->ChangedPhotos().contains(7));
    EXPECT_EQ(value(4), QStringLiteral("題名8"));

    m_pane->SetPhoto(7, 1);
    EXPECT_EQ(value(6), QStringLiteral("2024-05-31"));
    EXPECT_FALSE(m_pane->HasChanges());
    // The commas of the old value travel as carriage returns and come back.
    type(4, QStringLiteral("別"));
    ASSERT_EQ(m_pane->CommitRow(row(4)), 1);
    EXPECT_EQ(entries()[0].text, QStringLiteral("4=足場\r 全景"));
    EXPECT_EQ(m_pane->UndoItemValues(entries()[0]), 1);
    EXPECT_EQ(value(4), QStringLiteral("足場, 全景"));
    EXPECT_EQ(stored(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE PhotoID = 7")), QStringLiteral("足場, 全景"));
    EXPECT_FALSE(m_pane->HasChanges());
}

TEST_F(PaneTest, ValueRowsTrimmedAtSaveAndRemovedRowsComeBackByUndo)
{
    for (int k : {1, 2, 3})
        m_album->exec(QStringLiteral("INSERT INTO TBL_PHOTO_KOUSYU_YOBI (PhotoID, No_250, ID_250) VALUES (7, ?, ?)"), {k, QString(QChar(u'A' + k - 1))});
    m_pane->SetPhoto(7, 1);
    ASSERT_EQ(value(250, 2), QStringLiteral("C"));
    // Two more empty rows, then the save keeps three rows and records two removals in a group.
    m_pane->AddValueRow(row(250, 2));
    m_pane->AddValueRow(row(250, 3));
    type(250, QString(), 2);
    ASSERT_EQ(m_pane->CommitRow(row(250, 2)), 1);
    const int before = int(entries().size());
    ASSERT_EQ(m_pane->SaveValues(), 1);
    EXPECT_EQ(grid()->GetMaxRows(), 16);
    const auto e = entries();
    ASSERT_EQ(int(e.size()), before + 4);  // one group of two removals
    EXPECT_EQ(e[0].kind, PhotoEditEntry::kGroupClose);
    EXPECT_EQ(e[1].kind, 15);
    EXPECT_EQ(e[2].kind, 15);
    EXPECT_EQ(e[3].kind, PhotoEditEntry::kGroupOpen);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_KOUSYU_YOBI WHERE PhotoID = 7")), QStringLiteral("3"));

    // Removing a stored row deletes it at the next save; undo puts an empty row back.
    grid()->SetActiveCell(CPhotoItemPane::kColValue, row(250, 1));
    m_pane->RemoveValueRow(true);
    EXPECT_EQ(value(250, 1), QString());  // "C" was emptied above, row 2 moved up
    EXPECT_EQ(m_pane->RemovedRows(), (QStringList{QStringLiteral("250@2#1=B")}));
    const PhotoEditEntry removal = entries()[0];
    EXPECT_EQ(removal.text, QStringLiteral("DEL=%1,ID=250").arg(row(250, 1)));
    ASSERT_EQ(m_pane->SaveValues(), 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_KOUSYU_YOBI WHERE PhotoID = 7 AND No_250 = 2")), QStringLiteral("0"));
    const int rows = grid()->GetMaxRows();
    EXPECT_EQ(m_pane->UndoValueRow(removal), 1);
    EXPECT_EQ(grid()->GetMaxRows(), rows + 1);
    EXPECT_EQ(grid()->CellText(CPhotoItemPane::kColPath, row(250, 1)), QStringLiteral("-1"));
}

TEST_F(PaneTest, BulkCopyAndPasteOntoAnotherPhoto)
{
    m_pane->SetPhoto(7, 1);
    EXPECT_FALSE(m_pane->CanPaste());
    for (int k = 0; k < 3; ++k) type(250, QStringLiteral("行%1").arg(k + 1), k);
    m_pane->AddValueRow(row(250, 2));
    type(250, QStringLiteral("行4"), 3);
    type(5, QStringLiteral("起点,側"));
    for (int r : {row(250), row(250, 1), row(250, 2), row(250, 3), row(5)}) ASSERT_EQ(m_pane->CommitRow(r), 1);
    // The real bulk-copy dialog, answered in place of its modal wait: every item listed, none ticked.
    QStringList remembered;
    auto answer = [&](QList<qint32> tick, int result) {
        CPhotoItemPane::SetCopyDialogRunnerForTesting([&, tick, result](CPhotoInfoBulkCopyDlg& dlg) {
            dlg.show();
            CGridControl* grid = dlg.Grid();
            remembered.clear();
            EXPECT_GE(grid->GridRows(), 2);
            for (int r = 1; r <= grid->GridRows(); ++r) {
                if (grid->IsCellChecked(2, r)) remembered << grid->CellText(1, r);
                if (tick.contains(grid->CellText(1, r).toInt())) grid->SetCellChecked(2, r, true);
            }
            if (result == QDialog::Accepted) dlg.accept(); else dlg.reject();
            return dlg.result();
        });
    };
    answer({250, 5}, QDialog::Accepted);
    m_pane->CopyItems();
    EXPECT_TRUE(remembered.isEmpty());
    ASSERT_EQ(m_pane->CopyBuffer().size(), 2);
    EXPECT_EQ(m_pane->CopyBuffer()[0].value, QStringLiteral("行1\r行2\r行3\r行4"));
    // Reopened, the dialog ticks the items copied last time; Cancel keeps the buffer.
    answer({}, QDialog::Rejected);
    m_pane->CopyChosenItems({5});
    m_pane->CopyItems();
    remembered.sort();
    EXPECT_EQ(remembered, QStringList({QStringLiteral("250"), QStringLiteral("5")}));
    ASSERT_EQ(m_pane->CopyBuffer().size(), 1);
    m_pane->CopyChosenItems({250, 5});

    m_pane->SetPhoto(8, 1);
    ASSERT_TRUE(m_pane->CanPaste());
    const int before = int(entries().size());
    m_pane->PasteItems();
    EXPECT_EQ(value(250, 3), QStringLiteral("行4"));
    EXPECT_EQ(value(5), QStringLiteral("起点,側"));
    const auto e = entries();
    ASSERT_EQ(int(e.size()), before + 2);  // one row added, one change entry
    EXPECT_EQ(e[1].kind, 15);
    EXPECT_EQ(e[0].kind, 2);
    EXPECT_EQ(e[0].number, 8);
    // Undo brings the photo's own (empty) values back, the comma value included.
    EXPECT_EQ(m_pane->UndoItemValues(e[0]), 1);
    EXPECT_EQ(value(5), QString());
    EXPECT_EQ(value(250), QString());

    // Not onto a reference drawing; copying nothing empties the buffer.
    m_pane->SetPhoto(8, 2);
    EXPECT_FALSE(m_pane->CanPaste());
    // A drawing's copy offers its own list, with nothing remembered from the photo's.
    m_pane->CopyItems();
    CPhotoItemPane::SetCopyDialogRunnerForTesting({});
    EXPECT_TRUE(remembered.isEmpty());
    m_pane->CopyChosenItems({});
    EXPECT_TRUE(m_pane->CopyBuffer().isEmpty());
}

TEST_F(PaneTest, PastedValuesAreCheckedLikeTypedOnes)
{
    QFile list(QDir(TestEnv::programFolder()).filePath(QStringLiteral("Template/CheckNG.csv")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(cp932::encode(QStringLiteral("①,(1)\r\n")));
    list.close();
    m_pane->SetPhoto(7, 1);
    type(5, QStringLiteral("起点①"));
    type(1412, QStringLiteral("1"));
    m_pane->CopyChosenItems({5, 1412});
    m_pane->SetPhoto(8, 1);
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    m_pane->PasteItems();
    EXPECT_EQ(value(5), QString());  // the forbidden string was not let through
    EXPECT_EQ(value(1412), QStringLiteral("1"));
    EXPECT_EQ(entries()[0].text, QStringLiteral("1412="));
}

TEST_F(PaneTest, DrawingValuesRecordedBeforeADeleteComeBackByUndo)
{
    m_album->exec(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_9) VALUES (7, 1, 'P7_2.jpg', '平面図, 全体')"));
    m_pane->SetPhoto(7, 2);
    ASSERT_EQ(value(9), QStringLiteral("平面図, 全体"));
    m_pane->RecordDrawingValues();
    const PhotoEditEntry e = entries()[0];
    EXPECT_EQ(e.kind, 3);
    EXPECT_EQ(e.value, 2u);
    EXPECT_EQ(e.text, QStringLiteral("1141=,9=平面図\r 全体,1140="));
    m_album->exec(QStringLiteral("UPDATE TBL_PHOTO_REFERENCE SET ID_9 = NULL WHERE PhotoID = 7"));
    m_pane->SetPhoto(7, 2);
    ASSERT_EQ(value(9), QString());
    EXPECT_EQ(m_pane->UndoItemValues(e), 1);
    EXPECT_EQ(value(9), QStringLiteral("平面図, 全体"));
    EXPECT_EQ(stored(QStringLiteral("SELECT ID_9 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = 7 AND No_101136 = 1")), QStringLiteral("平面図, 全体"));

    m_pane->SetPhoto(7, 1);
    const int before = int(entries().size());
    m_pane->RecordDrawingValues();  // nothing for a photo
    EXPECT_EQ(int(entries().size()), before);
}

TEST_F(PaneTest, CodeSelectionFillsTheThreeLevelsCheckedAsOneEntry)
{
    m_pane->SetPhoto(7, 1);
    type(1, QStringLiteral("旧工種"));
    ASSERT_EQ(m_pane->CommitRow(row(1)), 1);
    QStringList seen;
    CPhotoItemPane::SetCodeSelector([&](const QStringList& preselected, QStringList* chosen, QWidget*) {
        seen = preselected;
        *chosen = {QStringLiteral("道路土工"), QStringLiteral("掘削工"), QString(150, QChar(u'長'))};
        return true;
    });
    m_pane->OnButton(row(1));
    CPhotoItemPane::SetCodeSelector({});
    EXPECT_EQ(seen, QStringList{QStringLiteral("旧工種")});
    EXPECT_EQ(value(1), QStringLiteral("道路土工"));
    EXPECT_EQ(value(2), QStringLiteral("掘削工"));
    EXPECT_EQ(value(3), QString());  // too long: refused like a typed value
    EXPECT_EQ(entries()[0].text, QStringLiteral("1=旧工種,2="));
}

TEST_F(PaneTest, WorkTypeButtonOpensTheEstimationTreeAtTheItemsPath)
{
    TestEnv::seedProgramFolder();
    m_pane->SetPhoto(7, 1);
    for (auto [item, text] : {std::pair{1, "舗装工"}, std::pair{2, "アスファルト舗装工"}}) {
        type(item, QString::fromUtf8(text));
        ASSERT_EQ(m_pane->CommitRow(row(item)), 1);
    }
    const int before = int(entries().size());
    QString caption, preselected;
    CCodeSelectDlg::SetRunnerForTesting([&](CCodeSelectDlg& d) {
        caption = d.windowTitle();
        preselected = d.tree()->currentItem() ? d.tree()->currentItem()->text(0) : QString();
        d.tree()->setCurrentItem(d.tree()->currentItem()->child(3));  // 表層
        d.accept();
    });
    m_pane->OnButton(row(1));
    CCodeSelectDlg::SetRunnerForTesting({});
    EXPECT_EQ(caption, QStringLiteral("工種、種別、細別選択画面"));
    EXPECT_EQ(preselected, QStringLiteral("アスファルト舗装工"));
    EXPECT_EQ(value(3), QStringLiteral("表層"));
    ASSERT_EQ(int(entries().size()), before + 1);
    EXPECT_EQ(entries().front().text, QStringLiteral("3=")) << "only the changed level is recorded";

    // Cancelled: nothing changes.
    CCodeSelectDlg::SetRunnerForTesting([](CCodeSelectDlg& d) { d.reject(); });
    m_pane->OnButton(row(1));
    CCodeSelectDlg::SetRunnerForTesting({});
    EXPECT_EQ(value(3), QStringLiteral("表層"));
    EXPECT_EQ(int(entries().size()), before + 1);
}

TEST_F(PaneTest, HistoriesAndHelpOfTheSelectedRow)
{
    QFile ini(m_album->standardFolder() + QStringLiteral("/PhotoGuide.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(cp932::encode(QStringLiteral("[Construction]\r\n4=写真の題名を入力します。\r\n")));
    ini.close();
    m_pane->InitialiseWith(&m_defs, m_album->folder(), m_album->standardFolder());
    m_pane->SetPhoto(7, 1);
    bool cancel = false;
    emit grid()->leaveCell(CPhotoItemPane::kColValue, 1, CPhotoItemPane::kColValue, row(4), &cancel);
    EXPECT_EQ(m_pane->HelpTitle(), QStringLiteral("写真タイトル"));
    EXPECT_EQ(m_pane->HelpText(), QStringLiteral("写真の題名を入力します。"));

    for (int i = 1; i <= 22; ++i) {
        type(4, QStringLiteral("題%1").arg(i));
        grid()->SetActiveCell(CPhotoItemPane::kColValue, row(4));
        m_pane->PressEnter();
    }
    type(4, QStringLiteral("題5"));
    grid()->SetActiveCell(CPhotoItemPane::kColValue, row(4));
    m_pane->PressEnter();
    const QStringList history = grid()->ComboList(CPhotoItemPane::kColValue, row(4)).split(u'\t');
    EXPECT_EQ(history.size(), 20);
    EXPECT_EQ(history.first(), QStringLiteral("題5"));
    EXPECT_EQ(history.count(QStringLiteral("題5")), 1);
    m_pane->CommitAndClose();
    EXPECT_EQ(m_album->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_MNG_PHOTO_INPUT_RECORD2 WHERE ItemID = 4")).toInt(), 20);

    // Screenshot of the filled pane.
    m_pane->SetPhoto(7, 1);
    const QList<std::pair<qint32, QString>> filled = {
        {19, QStringLiteral("工事")}, {18, QStringLiteral("施工状況写真")}, {1, QStringLiteral("道路土工")}, {2, QStringLiteral("掘削工")},
        {5, QStringLiteral("No.12+5.0 起点側")}, {6, QStringLiteral("2024-05-31")}, {7, QStringLiteral("幅, 設計値 3.5, 実測値 3.52")},
        {250, QStringLiteral("予備1")}};
    for (const auto& [item, text] : filled) {
        type(item, text);
        ASSERT_EQ(m_pane->CommitRow(row(item)), 1) << item;
    }
    m_pane->show();
    const QString dir = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    m_pane->grab().save(dir + QStringLiteral("/photo_item_pane.png"));
}

#include "photofiling.h"
#include "pooledalbum.h"

TEST(PhotoItemPaneFiling, SaveFilesIntoTheTreesAndSurvivesAReopen)
{
    album::PooledAlbum a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    const QVariantMap unsorted = {{QStringLiteral("FolderIDAssort"), -1}, {QStringLiteral("FolderIDPosition"), -1},
                                  {QStringLiteral("FolderIDDate"), -1}, {QStringLiteral("FolderIDCustom"), -1},
                                  {QStringLiteral("PrePhotoID"), -1}, {QStringLiteral("NextPhotoID"), -1},
                                  {QStringLiteral("PrePhotoIDCustom"), -1}, {QStringLiteral("NextPhotoIDCustom"), -1}};
    a.addPhoto(7, unsorted);
    QVariantMap trash = unsorted;
    trash[QStringLiteral("FolderIDAssort")] = -2;
    a.addPhoto(9, trash);
    CItemDefinitionTable defs;
    defs.SetStandardFolder(a.standardFolder());
    defs.SetStandardKey(a.standardName());
    ASSERT_EQ(defs.LoadDefinitions(), 0);

    auto edit = [&](CPhotoItemPane& pane, qint32 photo) {
        pane.SetPhoto(photo, 1);
        const QList<std::pair<qint32, QString>> values = {{19, QStringLiteral("工事")}, {18, QStringLiteral("施工状況写真")},
                                                          {1, QStringLiteral("道路土工")}, {5, QStringLiteral("No.12 起点側")},
                                                          {6, QStringLiteral("2024-05-31")}};
        for (const auto& [item, text] : values) {
            const int r = pane.RowOfItem(item);
            pane.grid()->SetCellText(CPhotoItemPane::kColValue, r, text);
            ASSERT_EQ(pane.CommitRow(r), 1) << item;
        }
        EXPECT_TRUE(pane.HasChanges());
        ASSERT_EQ(pane.SaveValues(), 1);
    };
    {
        CPhotoDetailDlg screen(nullptr, a.folder());
        auto* pane = new CPhotoItemPane(&screen, &screen);
        pane->InitialiseWith(&defs, a.folder(), a.standardFolder());
        edit(*pane, 7);
        QList<qint32> folders;
        ASSERT_TRUE(FindCategoryFolderPath(a.folder(), {QStringLiteral("工事"), QStringLiteral("施工状況写真"), QStringLiteral("道路土工")}, &folders));
        EXPECT_EQ(GetPhotoAssortFolder(a.folder(), 7), folders.value(2));
        qint32 point = -1;
        ASSERT_TRUE(FindPointFolder(a.folder(), QStringLiteral("No.12 起点側"), &point));
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT FolderIDPosition FROM TBL_PHOTO_MAIN WHERE PhotoID = 7")).toInt(), point);
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT FolderIDDate FROM TBL_PHOTO_MAIN WHERE PhotoID = 7")).toInt(), 0);
        EXPECT_FALSE(pane->HasChanges());  // filed where its items say

        // A photo in the trash keeps its folders.
        edit(*pane, 9);
        EXPECT_EQ(GetPhotoAssortFolder(a.folder(), 9), -2);
        pane->CommitAndClose();
        ASSERT_EQ(a.pool()->CommitAll(), 0);
    }
    a.reopen();
    CPhotoDetailDlg screen(nullptr, a.folder());
    auto* pane = new CPhotoItemPane(&screen, &screen);
    pane->InitialiseWith(&defs, a.folder(), a.standardFolder());
    pane->SetPhoto(7, 1);
    EXPECT_EQ(pane->grid()->CellText(CPhotoItemPane::kColValue, pane->RowOfItem(1)), QStringLiteral("道路土工"));
    EXPECT_EQ(pane->grid()->CellText(CPhotoItemPane::kColValue, pane->RowOfItem(6)), QStringLiteral("2024-05-31"));
    EXPECT_FALSE(pane->HasChanges());
}

// A classification table that cannot be searched files the photo nowhere and says so.
TEST(PhotoItemPaneFiling, AnUnreadableClassificationTableIsReported)
{
    album::PooledAlbum a(album::kIssueYears.last());
    ASSERT_TRUE(a.ok());
    a.addPhoto(7, {{QStringLiteral("FolderIDAssort"), -1}, {QStringLiteral("FolderIDPosition"), -1}, {QStringLiteral("FolderIDDate"), -1},
                   {QStringLiteral("FolderIDCustom"), -1}, {QStringLiteral("PrePhotoID"), -1}, {QStringLiteral("NextPhotoID"), -1},
                   {QStringLiteral("PrePhotoIDCustom"), -1}, {QStringLiteral("NextPhotoIDCustom"), -1}});
    {
        db::Database d;
        d.open(QDir(a.folder()).filePath(QStringLiteral("TreeFrm.mdb")));
        d.dropTable(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"));
    }
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    CPhotoDetailDlg screen(nullptr, a.folder());
    QStringList numbers;
    int added = 0;
    EXPECT_FALSE(screen.FileCategory(7, {QStringLiteral("工事"), QStringLiteral("施工状況写真")}, &numbers, &added));
    EXPECT_EQ(GetPhotoAssortFolder(a.folder(), 7), -1);
    EXPECT_TRUE(numbers.isEmpty());
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(MessageBoxScript::shown().last().text, QStringLiteral("データベース更新処理に失敗しました(FindCategoryNode)"));
    MessageBoxScript::clear();
}
