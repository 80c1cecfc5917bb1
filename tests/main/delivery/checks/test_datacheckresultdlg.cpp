// The data check result dialog offscreen: the grid and its colours in a screenshot, the jump
// with its re-check over a real work, saving the list, and the kept window size.
#include "../deliveryfixture.h"
#include "checkresultlist.h"
#include "datacheckresultdlg.h"
#include "appcontext.h"
#include "cp932.h"
#include "registry.h"
#include "photoinfochecker.h"
#include "shotcheck.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

using namespace deliverytest;

namespace {

CheckResultRow row(const QString& severity, const QString& item, const QString& photoId)
{
    return {severity, photoId.isEmpty() ? QStringLiteral("工事情報") : QStringLiteral("写真情報"), photoId.isEmpty() ? QString() : QStringLiteral("掘削状況"),
            item, QStringLiteral("必須項目が記入されていません。"), photoId};
}

QStringList shownIds(CDataCheckResultDlg& dlg)
{
    QStringList ids;
    QAbstractItemModel* m = dlg.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r) ids << m->index(r, 5).data().toString();
    return ids;
}

struct Runners {
    Runners()
    {
        savedPhoto = CDataCheckResultDlg::PhotoDetailRunner();
        savedWork = CDataCheckResultDlg::WorkInfoRunner();
        savedSave = CDataCheckResultDlg::SaveFileChooser();
    }
    ~Runners()
    {
        CDataCheckResultDlg::PhotoDetailRunner() = savedPhoto;
        CDataCheckResultDlg::WorkInfoRunner() = savedWork;
        CDataCheckResultDlg::SaveFileChooser() = savedSave;
    }
    std::function<void(qint32, QWidget*)> savedPhoto;
    std::function<void(QWidget*, const QString&)> savedWork;
    std::function<QString(QWidget*, const QString&)> savedSave;
};

}  // namespace

TEST(DataCheckResultDlg, GridShowsTheRowsWithTheSeverityColours)
{
    CCheckResultList list;
    list.AddRow(row(QStringLiteral("警告"), QStringLiteral("[工事名称] "), QString()));
    list.AddRow(row(QStringLiteral("注意"), QStringLiteral("[工種] 道路土工"), QStringLiteral("3")));
    CheckResultRow withFile = row(QString(), QStringLiteral("[写真タイトル] "), QStringLiteral("4"));
    withFile.PhotoFile = QStringLiteral("IMG_0004.JPG");
    list.AddRow(withFile);
    CDataCheckResultDlg dlg;
    QRect kept;
    dlg.keptRect = [&] { return kept; };
    dlg.keepRect = [&](const QRect& r) { kept = r; };
    dlg.SetCheckList(&list);
    dlg.OnInitDialog();
    dlg.show();
    // The first opening takes 70 % by 30 % of the screen, at least the smallest size.
    const QRect screen = dlg.screen()->availableGeometry();
    EXPECT_EQ(dlg.size(), QSize(qMax(300, screen.width() / 10 * 7), qMax(200, screen.height() / 10 * 3)));
    QCoreApplication::processEvents();
    const QImage shot = dlg.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    shot.save(QStringLiteral(RZ_SCREENSHOT_DIR "/datacheckresult.png"));

    QTableView* grid = dlg.grid();
    EXPECT_TRUE(shot::VisibleInside(grid, &dlg));
    EXPECT_TRUE(shot::VisibleInside(dlg.jumpButton(), &dlg));
    EXPECT_TRUE(grid->isColumnHidden(5));  // the photo id is read, not shown
    const auto cell = [&](int r, int c) {
        QRect rect = grid->visualRect(grid->model()->index(r, c));
        rect.translate(grid->viewport()->mapTo(&dlg, QPoint(0, 0)));
        return rect.adjusted(2, 2, -2, -2);
    };
    // Without the selection's colour over them; the severity text covers part of the cell.
    grid->selectionModel()->clear();
    const QImage plain = dlg.grab().toImage();
    EXPECT_TRUE(shot::HasColour(plain, cell(0, 0), QColor(255, 128, 128), 16, 0.6));
    EXPECT_TRUE(shot::HasColour(plain, cell(1, 0), QColor(255, 255, 128), 16, 0.6));
    EXPECT_TRUE(shot::HasColour(plain, cell(2, 0), Qt::white, 16, 0.9));
    EXPECT_TRUE(shot::HasInk(plain, cell(1, 3), Qt::white));  // the item text is drawn
    // Six columns, the photo id hidden; the photo's file is named in its title's tip.
    const QStringList headers = {" ", "場所", "写真タイトル", "項目", "内容", "写真ID"};
    ASSERT_EQ(grid->model()->columnCount(), 6);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
    EXPECT_EQ(grid->model()->index(2, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("掘削状況（IMG_0004.JPG）"));
    // The finding gets the widest column at the first opening; a cell's tip is its whole text.
    for (int c : {1, 2, 3}) EXPECT_GT(grid->columnWidth(4), grid->columnWidth(c)) << c;
    const QModelIndex finding = grid->model()->index(1, 4);
    EXPECT_EQ(finding.data(Qt::ToolTipRole).toString(), finding.data().toString());

    // Widening the window widens the content column alone.
    QList<int> before;
    for (int c = 0; c < 5; ++c) before << grid->columnWidth(c);
    dlg.resize(dlg.width() + 120, dlg.height() + 40);
    QCoreApplication::processEvents();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->columnWidth(c), before[c]) << c;
    EXPECT_GT(grid->columnWidth(4), before[4]);

    // The next opening takes the size it was closed with.
    const QSize closedAt = dlg.size();
    dlg.accept();
    CDataCheckResultDlg again;
    again.keptRect = [&] { return kept; };
    again.SetCheckList(&list);
    again.OnInitDialog();
    EXPECT_EQ(again.size(), closedAt);
}

TEST(DataCheckResultDlg, ImportFindingsHaveNoJumpButCanBeSaved)
{
    Runners runners;
    int jumps = 0;
    CDataCheckResultDlg::PhotoDetailRunner() = [&](qint32, QWidget*) { ++jumps; };
    CDataCheckResultDlg::WorkInfoRunner() = [&](QWidget*, const QString&) { ++jumps; };
    const QString path = TestEnv::root() + QStringLiteral("/list.csv");
    CDataCheckResultDlg::SaveFileChooser() = [&](QWidget*, const QString&) { return path; };
    CCheckResultList list;
    CheckResultRow photo = row(QString(), QStringLiteral("a,\"b\""), QStringLiteral("7"));
    photo.PhotoFile = QStringLiteral("IMG_0007.JPG");
    list.AddRow(photo);
    list.AddRow(row(QString(), QStringLiteral("c"), QString()));
    CDataCheckResultDlg dlg;
    dlg.HideJumpToDetail();
    dlg.SetCheckList(&list);
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_FALSE(dlg.jumpButton()->isVisible());
    EXPECT_FALSE(dlg.menuBar()->actions().contains(dlg.editMenu()->menuAction()));
    dlg.JumpToDetail();
    emit dlg.grid()->doubleClicked(dlg.grid()->model()->index(0, 1));
    EXPECT_EQ(jumps, 0);

    ScriptedMessages messages;
    dlg.SaveCsv();
    EXPECT_TRUE(messages.texts().isEmpty());
    // Six quoted texts a row, as the readers of a saved list take them: the photo's file is not one.
    EXPECT_EQ(readAll(path), cp932::encode(QStringLiteral("\"\",\"写真情報\",\"掘削状況\",\"a,\"\"b\"\"\",\"必須項目が記入されていません。\",\"7\"\r\n"
                                                          "\"\",\"工事情報\",\"\",\"c\",\"必須項目が記入されていません。\",\"\"\r\n")));

    // Saving over a read-only file of the name says so and leaves the file as it was.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    const QByteArray kept = readAll(path);
    list.AddRow(row(QString(), QStringLiteral("d"), QString()));
    dlg.SaveCsv();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts()[0], QStringLiteral("'") + path + QStringLiteral("'を保存できません。同じ名前のファイルが読み取り専用に設定されています。"));
    EXPECT_EQ(readAll(path), kept);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_EQ(CDataCheckResultDlg::DefaultCsvName(QDateTime(QDate(2026, 2, 3), QTime(9, 5))), QStringLiteral("0203-0905.csv"));
}

// 名前を付けて保存 proposes its file in the home folder the first time (not the program's working
// folder), then in the folder the user last saved a list in.
TEST(DataCheckResultDlg, SaveAsOpensWhereTheUserLastSavedElseInTheHomeFolder)
{
    Runners runners;
    SaveProfileSetting(AppProfileName(), QStringLiteral("DataCheck"), QStringLiteral("LastSaveFolder"), QString());
    const QString folder = TestEnv::root() + QStringLiteral("/lists");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList proposed;
    CDataCheckResultDlg::SaveFileChooser() = [&](QWidget*, const QString& name) {
        proposed << name;
        return folder + QStringLiteral("/checked.csv");
    };
    CCheckResultList list;
    list.AddRow(row(QString(), QStringLiteral("a"), QStringLiteral("7")));
    CDataCheckResultDlg dlg;
    dlg.SetCheckList(&list);
    dlg.OnInitDialog();
    dlg.show();
    QAction* saveAs = nullptr;
    for (QAction* top : dlg.menuBar()->actions())
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == QStringLiteral("名前を付けて保存(&A)...")) saveAs = a;
    ASSERT_TRUE(saveAs);
    saveAs->trigger();
    saveAs->trigger();
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(QFileInfo(proposed[0]).absolutePath(), QDir::homePath()) << proposed[0].toStdString();
    EXPECT_EQ(QFileInfo(proposed[1]).absolutePath(), folder) << proposed[1].toStdString();
    EXPECT_TRUE(proposed[1].endsWith(QStringLiteral(".csv")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/checked.csv")).isFile());
}

TEST(DataCheckResultDlg, JumpRechecksThePhotoOrTheWorkAndReplacesItsRows)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    for (int n = 0; n < 2; ++n) {
        w.setPhoto(n, QStringLiteral("19"), QStringLiteral("工事"));
        w.setPhoto(n, QStringLiteral("18"), QStringLiteral("施工状況写真"));
        w.setPhoto(n, QStringLiteral("1"), QStringLiteral("道路土工"));
        w.setPhoto(n, QStringLiteral("2"), QStringLiteral("掘削工"));
        w.setPhoto(n, QStringLiteral("3"), QStringLiteral("掘削"));
    }
    w.setPhoto(1, QStringLiteral("4"), QStringLiteral("完成"));
    PhotoCheckContext c;
    c.definitions = w.store.get();
    c.albumFolder = w.folder;
    c.standardId = w.standardId();
    c.standardFolder = TestEnv::shippedStandardFolder(w.edition);
    c.standardDbName = kStandardName + w.edition;
    c.dateSeparator = QStringLiteral("-");

    // Photo 1 lacks its title, photo 2 nothing; the empty work lacks its required items.
    CCheckResultList list;
    {
        CPhotoInfoChecker checker(c);
        checker.CheckWorkInfo(&list);
        checker.CheckPhotoInfo(w.photoIds[0], &list);
        checker.CheckPhotoInfo(w.photoIds[1], &list);
    }
    const QString photo = QString::number(w.photoIds[0]);
    const int workRows = list.GetCount() - 1;
    ASSERT_GT(workRows, 2);

    Runners runners;
    QList<qint32> detail;
    CDataCheckResultDlg::PhotoDetailRunner() = [&](qint32 id, QWidget*) {
        detail << id;
        w.setPhoto(0, QStringLiteral("4"), QStringLiteral("掘削状況"));  // what the user fixed there
    };
    int sheets = 0;
    QString sheetItem;
    CDataCheckResultDlg::WorkInfoRunner() = [&](QWidget*, const QString& item) {
        ++sheets;
        sheetItem = item;
        w.setWork(QStringLiteral("1009"), QStringLiteral("市道改良工事"));
    };
    CDataCheckResultDlg dlg;
    dlg.SetCheckList(&list);
    dlg.SetCheckContext(c);
    dlg.CheckShootingDate = 0;
    dlg.OnInitDialog();
    dlg.show();

    QStringList ids = shownIds(dlg);
    ASSERT_EQ(ids.last(), photo);
    // A work row: the sheet, then the work rows replaced where the first of them stood.
    dlg.grid()->selectRow(1);
    const QString item = dlg.grid()->model()->index(1, 3).data().toString();
    dlg.JumpToDetail();
    EXPECT_EQ(sheets, 1);
    // On the item the row names.
    EXPECT_TRUE(!sheetItem.isEmpty() && item.startsWith(QLatin1Char('[') + sheetItem + QStringLiteral("] "))) << item.toStdString();
    // The work rows are now those of a fresh check of the work, still in front of the photo's.
    CCheckResultList fresh;
    CPhotoInfoChecker(c).CheckWorkInfo(&fresh);
    QStringList items;
    for (int r = fresh.MoveFirst(); r > 0; r = fresh.MoveNext()) items << fresh.CurrentRow().Item;
    ASSERT_LT(items.size(), workRows);
    EXPECT_FALSE(items.contains(QStringLiteral("[工事名称] ")));
    ids = shownIds(dlg);
    ASSERT_EQ(ids.size(), items.size() + 1);
    for (int r = 0; r < items.size(); ++r) EXPECT_EQ(dlg.grid()->model()->index(r, 3).data().toString(), items[r]);
    EXPECT_EQ(ids.last(), photo);

    // The photo row: its detail screen, then its rows gone.
    dlg.grid()->selectRow(int(ids.size()) - 1);
    emit dlg.grid()->doubleClicked(dlg.grid()->model()->index(int(ids.size()) - 1, 2));
    EXPECT_EQ(detail, QList<qint32>{w.photoIds[0]});
    EXPECT_FALSE(shownIds(dlg).contains(photo));
    EXPECT_TRUE(dlg.jumpButton()->isEnabled());

    // A jump that leaves no row makes the jump and the saving unavailable.
    CCheckResultList single;
    single.AddRow(row(QStringLiteral("警告"), QStringLiteral("[写真タイトル] "), QString::number(w.photoIds[1])));
    CDataCheckResultDlg last;
    last.SetCheckList(&single);
    last.SetCheckContext(c);
    last.CheckShootingDate = 0;
    last.OnInitDialog();
    last.JumpToDetail();
    EXPECT_EQ(single.GetCount(), 0);
    EXPECT_FALSE(last.jumpButton()->isEnabled());
    EXPECT_FALSE(last.saveAction()->isEnabled());
    EXPECT_FALSE(last.editMenu()->menuAction()->isEnabled());
}
