// The delivered-set import as a user meets it: the program started on the README's sample work,
// 納品物取込 through its menu action, the set's PHOTO.XML chosen in the file dialog, the standard
// chosen in "要領・規準選択", the findings in "データチェック結果一覧", and the photos of the set
// in the work's sorting tree afterwards. The three windows are saved as screenshots and checked.
#include "mtreectrl.h"
#include "outsidedrawing.h"
#include "commandids.h"
#include "commandrouter.h"
#include "datacheckresultdlg.h"
#include "deliveryfixture.h"
#include "setimportfixture.h"
#include "guidelineselectdlg.h"
#include "mainframe.h"
#include "messagebox.h"
#include "onshown.h"
#include "progressdlg.h"
#include "daodatabasepool.h"
#include "resourcestrings.h"
#include "samplealbum.h"
#include "shotcheck.h"
#include "testenv.h"
#include "atreeview.h"
#include "animatewaitdlg.h"
#include "deliveryorderdlg.h"
#include "deliveryoutputdlg.h"
#include "pipesentry.h"
#include "vidavuapp.h"
#include "vidavudoc.h"
#include "zavelocalbook.h"

#include <QAbstractItemModel>
#include <functional>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <memory>

using namespace deliverytest;

namespace {

QString shotPath(const char* name)
{
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    return QStringLiteral(RZ_SCREENSHOT_DIR "/") + QString::fromLatin1(name);
}

// Every item text of a tree, depth first.
QStringList treeTexts(QTreeWidget* tree)
{
    QStringList out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        out << item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
    return out;
}

class SetImportRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The set: a small work of the sample's edition with empty work information.
        {
            DeliveryWork w(QStringLiteral("令和5年3月"), photoCount());
            w.setPhoto(0, QStringLiteral("19"), QStringLiteral("工事"));
            w.setPhoto(0, QStringLiteral("18"), QStringLiteral("施工状況写真"));
            w.setPhoto(0, QStringLiteral("1"), QStringLiteral("取込工種"));
            w.setPhoto(0, QStringLiteral("4"), QStringLiteral("長すぎる題"));
            // Every necessary item, inside the standard's check scope (work type and kind given).
            w.setPhoto(0, QStringLiteral("2"), QStringLiteral("取込種別"));
            w.setPhoto(0, QStringLiteral("6"), QStringLiteral("2024/05/03"));
            w.setPhoto(0, QStringLiteral("1412"), QStringLiteral("1"));
            w.setPhoto(1, QStringLiteral("19"), QStringLiteral("工事"));
            w.setPhoto(1, QStringLiteral("4"), QStringLiteral("完成"));
            addToSet(w);
            ScriptedMessages messages;
            CDeliveryXmlWriter writer(w.context());
            writer.OutputFolder = TestEnv::makeFolder(QStringLiteral("set"));
            ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed);
            photoXml = writer.OutputFolder + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML");
            // A title longer than its item allows, as another program might write it.
            setimporttest::editXml(photoXml, [](QString& t) { t.replace(QStringLiteral("長すぎる題"), QString(130, QChar(0x3042))); });
            afterSet(QFileInfo(photoXml).absolutePath());
        }
        RegisterMainProgramStrings();
        qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
        ZaVELocalBookRequest request;
        request.serverRoot = TestEnv::serverFolder();
        request.bookName = QStringLiteral("Sample");
        const ZaVELocalBookResult book = ZaVEMakeLocalBook(request);
        ASSERT_TRUE(book.ok) << book.error.toStdString();
        QString log;
        QTextStream logStream(&log);
        const SampleAlbumResult album = MakeSampleAlbum(book.launchPath, 6, logStream);
        ASSERT_TRUE(album.ok) << album.error.toStdString() << log.toStdString();
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
        launchPath = book.launchPath;
        start();
    }
    void start()
    {
        app = std::make_unique<CVidavuApp>();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath}));
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(app->GetDocument()->GetAlbumFolder().isEmpty());
    }
    // The program ended without its close question (what was not saved is dropped).
    void stop()
    {
        if (app) {
            app->GetDocument()->SetModifiedFlag(false);
            app->ExitInstance();
        }
        app.reset();
    }
    // What a test adds to the set's work before the set is written, and changes in the written
    // set's PHOTO folder.
    virtual int photoCount() const { return 3; }
    virtual void addToSet(DeliveryWork&) {}
    virtual void afterSet(const QString&) {}
    void TearDown() override
    {
        stop();
        MessageBoxScript::clear();
        qunsetenv("RZ_RUNTIME_DIR");
    }
    // The action of a command as the menu reaches it: updated, enabled, triggered.
    void trigger(int command)
    {
        const QList<QAction*> actions = app->GetRouter()->actionsOf(command);
        ASSERT_FALSE(actions.isEmpty());
        app->GetRouter()->updateAction(actions.first());
        ASSERT_TRUE(actions.first()->isEnabled());
        actions.first()->trigger();
    }
    QString photoXml;
    QString launchPath;
    std::unique_ptr<CVidavuApp> app;
};

}  // namespace

TEST_F(SetImportRoad, MenuImportsTheSetIntoTheSampleWork)
{
    QString dialogTitle;
    OnShown<QFileDialog> files([&](QFileDialog* d) {
        dialogTitle = d->windowTitle();
        d->selectFile(photoXml);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    QStringList candidates;
    QImage choicePicture;
    QList<QRect> choiceRows;
    QStringList waitingBehind;
    OnShown<CGuidelineSelectDlg> choice([&](CGuidelineSelectDlg* d) {
        // The check's wait window is closed before the choice is asked.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<CAnimateWaitDlg*>(w) && w->isVisible()) waitingBehind << w->windowTitle();
        for (int i = 0; i < d->list()->count(); ++i) candidates << d->list()->item(i)->text();
        d->list()->setCurrentRow(int(candidates.indexOf(QStringLiteral("国土交通省 デジタル写真管理情報基準 令和5年3月"))));
        choicePicture = d->grab().toImage();
        EXPECT_TRUE(shot::VisibleInside(d->list(), d));
        const QPoint origin = d->list()->viewport()->mapTo(d, QPoint(0, 0));
        for (int i = 0; i < d->list()->count(); ++i) choiceRows << d->list()->visualItemRect(d->list()->item(i)).translated(origin);
        d->OnSelect();
    });
    QStringList findingRows;
    QImage findingsPicture;
    QList<QRect> findingCells;
    OnShown<CDataCheckResultDlg> results([&](CDataCheckResultDlg* d) {
        QAbstractItemModel* m = d->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            findingRows << cells.join(u'|');
        }
        findingsPicture = d->grab().toImage();
        EXPECT_TRUE(shot::VisibleInside(d->grid(), d));
        const QPoint origin = d->grid()->viewport()->mapTo(d, QPoint(0, 0));
        for (int c = 1; c < m->columnCount(); ++c)
            if (!m->index(0, c).data().toString().isEmpty() && !d->grid()->isColumnHidden(c))
                findingCells << d->grid()->visualRect(m->index(0, c)).translated(origin);
        d->accept();
    });
    const QList<QAction*> actions = app->GetRouter()->actionsOf(ID_DELIVERY_IMPORT);
    ASSERT_FALSE(actions.isEmpty());
    app->GetRouter()->updateAction(actions.first());
    ASSERT_TRUE(actions.first()->isEnabled());
    actions.first()->trigger();

    EXPECT_EQ(files.count, 1);
    EXPECT_EQ(dialogTitle, QStringLiteral("外部納品データ読込み"));
    EXPECT_TRUE(waitingBehind.isEmpty()) << waitingBehind.join(u'|').toStdString();
    // Both shipped editions name the same photo DTD and accept the set, which names its own
    // (適用要領基準 土木202303-01): that one is offered.
    EXPECT_EQ(choice.count, 1);
    EXPECT_EQ(candidates, QStringList({QStringLiteral("国土交通省 デジタル写真管理情報基準 令和5年3月")}));
    const QStringList shown = MessageBoxScript::shownTexts();
    EXPECT_EQ(shown, QStringList({QStringLiteral("国土交通省 デジタル写真管理情報基準 令和5年3月版を使用して、選択納品データの読込みを開始します。"),
                                  QStringLiteral("納品データの読込みが完了しました。")}));
    ASSERT_EQ(results.count, 1);
    ASSERT_EQ(findingRows.size(), 1) << findingRows.join(u'\n').toStdString();
    EXPECT_TRUE(findingRows[0].contains(QStringLiteral("[写真タイトル]"))) << findingRows[0].toStdString();
    EXPECT_TRUE(findingRows[0].contains(QStringLiteral("項目の文字列長が上限を超えていた為、適切な長さへ変更しました。"))) << findingRows[0].toStdString();

    // The choice lists the named standard, the findings their row: what the pictures must show.
    ASSERT_FALSE(choicePicture.isNull());
    ASSERT_TRUE(choicePicture.save(shotPath("setimport-standard-choice.png")));
    ASSERT_EQ(choiceRows.size(), 1);
    for (const QRect& r : choiceRows) EXPECT_TRUE(shot::HasInk(choicePicture, r, Qt::white));
    // Below the candidate the list is empty.
    const QRect below(choiceRows[0].left(), choiceRows[0].bottom() + 4, choiceRows[0].width(), choiceRows[0].height());
    EXPECT_EQ(shot::inkIn(choicePicture, below, Qt::white), 0);
    ASSERT_FALSE(findingsPicture.isNull());
    ASSERT_TRUE(findingsPicture.save(shotPath("setimport-findings.png")));
    ASSERT_GE(findingCells.size(), 3);  // place, file, item (and the message as far as it is seen)
    for (const QRect& r : findingCells) EXPECT_TRUE(shot::HasInk(findingsPicture, r, Qt::white, 5));

    // The work-type tree shows the set's classification folder.
    app->GetRouter()->updateIdle();
    QCoreApplication::sendPostedEvents();
    CATreeView* view = nullptr;
    for (CATreeView* v : app->GetMainFrame()->findChildren<CATreeView*>())
        if (v->isVisible() && v->Tree()) view = v;
    ASSERT_NE(view, nullptr);
    if (view->Tree()->topLevelItemCount() > 0) view->Tree()->expandAll();
    const QStringList folders = treeTexts(view->Tree());
    EXPECT_TRUE(folders.join(u'|').contains(QStringLiteral("取込工種"))) << folders.join(u'|').toStdString();
    const QImage treePicture = app->GetMainFrame()->grab().toImage();
    ASSERT_TRUE(treePicture.save(shotPath("setimport-tree.png")));
    const QList<QTreeWidgetItem*> found = view->Tree()->findItems(QStringLiteral("取込工種"), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const QRect item = view->Tree()->visualItemRect(found.first()).translated(view->Tree()->viewport()->mapTo(app->GetMainFrame(), QPoint(0, 0)));
    EXPECT_TRUE(app->GetMainFrame()->rect().contains(item));
    EXPECT_TRUE(shot::HasInk(treePicture, item, Qt::white));
}

// The file dialog opens where the last set was chosen, also after the album was saved and the
// program started again; a cancelled choice keeps that folder.
TEST_F(SetImportRoad, FileDialogOpensInTheLastSetFolderAfterARestart)
{
    const QString setFolder = QFileInfo(photoXml).absolutePath();
    QStringList openedIn;
    bool choose = true;
    OnShown<QFileDialog> files([&](QFileDialog* d) {
        openedIn << d->directory().absolutePath();
        if (!choose) {
            d->reject();
            return;
        }
        d->selectFile(photoXml);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    OnShown<CGuidelineSelectDlg> choice([](CGuidelineSelectDlg* d) {
        d->list()->setCurrentRow(0);
        d->OnSelect();
    });
    OnShown<CDataCheckResultDlg> results([](CDataCheckResultDlg* d) { d->accept(); });
    // The save's question of the index: "保存(&S)".
    OnShown<QDialog> saveQuestion([](QDialog* d) {
        if (d->objectName() == QLatin1String("IndexCloseQuestion")) d->findChild<QPushButton*>(QStringLiteral("save"))->click();
    });
    trigger(ID_DELIVERY_IMPORT);
    ASSERT_EQ(openedIn.size(), 1);
    EXPECT_NE(openedIn[0], setFolder);
    trigger(ID_FILE_SAVE);
    stop();

    start();
    // The photo of the set that holds every necessary item is complete after the restart; the
    // one without its classification is not.
    CDaoDatabase* photos = GetPooledFolderDatabase(app->GetDocument()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT NecessaryItemInput FROM TBL_PHOTO_MAIN WHERE ID_1 = ?"), {QStringLiteral("取込工種")}).toInt(), 1);
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT NecessaryItemInput FROM TBL_PHOTO_MAIN WHERE ID_4 = ?"), {QStringLiteral("完成")}).toInt(), 0);
    // Read back from the album settings file (the dialog's folder alone could come from memory).
    EXPECT_EQ(app->GetDocument()->GetDeliveredSetFolder(), setFolder);
    choose = false;
    trigger(ID_DELIVERY_IMPORT);
    ASSERT_EQ(openedIn.size(), 2);
    EXPECT_EQ(openedIn[1], setFolder);
    trigger(ID_FILE_SAVE);
    stop();
    start();
    trigger(ID_DELIVERY_IMPORT);
    ASSERT_EQ(openedIn.size(), 3);
    EXPECT_EQ(openedIn[2], setFolder);
}

// The progress window's button (中断) ends the run, also when a picture of the set is a pipe: the stop
// question is asked and the run ends without the completion message.
TEST_F(SetImportRoad, InterruptEndsTheRunAlsoWithAPipeInTheSet)
{
    const QString picture = QFileInfo(photoXml).absolutePath() + QStringLiteral("/PIC/P0000001.JPG");
    ASSERT_TRUE(QFile::remove(picture));
    ASSERT_EQ(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    OnShown<QFileDialog> files([&](QFileDialog* d) {
        d->selectFile(photoXml);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    OnShown<CGuidelineSelectDlg> choice([](CGuidelineSelectDlg* d) {
        d->list()->setCurrentRow(0);
        d->OnSelect();
    });
    OnShown<CDataCheckResultDlg> results([](CDataCheckResultDlg* d) { d->accept(); });
    int interrupted = 0;
    OnShown<CProgressDlg> progress([&](CProgressDlg* d) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->isVisible()) {
                ++interrupted;
                b->click();
            }
    });
    trigger(ID_DELIVERY_IMPORT);
    EXPECT_EQ(interrupted, 1);
    const QStringList shown = MessageBoxScript::shownTexts();
    EXPECT_TRUE(shown.contains(QStringLiteral("納品データ読込み処理を中断します。\r\n宜しいですか？"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("納品データの読込みが完了しました。"))) << shown.join(u'|').toStdString();
}

// A set whose INDEX_C.XML was cut short, emptied or overwritten with what is no XML: what is
// left of it does not choose the standard. The editions whose DTD accepts the set's PHOTO.XML are
// offered as for a set without it, the findings name the damaged file, and the set's photos come
// in under the edition chosen.
struct IndexDamage {
    const char* name;
    std::function<void(QFile&)> damage;
};
void PrintTo(const IndexDamage& d, std::ostream* os) { *os << d.name; }
class DamagedIndexRoad : public SetImportRoad, public ::testing::WithParamInterface<IndexDamage> {};

TEST_P(DamagedIndexRoad, IsAFindingAndDoesNotChooseTheStandard)
{
    QFile index(QFileInfo(photoXml).absolutePath() + QStringLiteral("/../INDEX_C.XML"));
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    GetParam().damage(index);
    index.close();
    OnShown<QFileDialog> files([&](QFileDialog* d) {
        d->selectFile(photoXml);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    const QString written = QStringLiteral("国土交通省 デジタル写真管理情報基準 令和5年3月");
    QStringList candidates;
    OnShown<CGuidelineSelectDlg> choice([&](CGuidelineSelectDlg* d) {
        for (int i = 0; i < d->list()->count(); ++i) candidates << d->list()->item(i)->text();
        d->list()->setCurrentRow(qMax(0, int(candidates.indexOf(written))));
        d->OnSelect();
    });
    QStringList findingRows;
    OnShown<CDataCheckResultDlg> results([&](CDataCheckResultDlg* d) {
        QAbstractItemModel* m = d->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            findingRows << cells.join(u'|');
        }
        d->accept();
    });
    trigger(ID_DELIVERY_IMPORT);

    // The standard the photo XML names is offered, whatever became of the index.
    EXPECT_EQ(candidates, QStringList({written}));
    const QStringList shown = MessageBoxScript::shownTexts();
    EXPECT_TRUE(shown.contains(written + QStringLiteral("版を使用して、選択納品データの読込みを開始します。"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("納品データの読込みが完了しました。"))) << shown.join(u'|').toStdString();
    const QStringList damaged = findingRows.filter(QStringLiteral("[INDEX_C.XML]"));
    ASSERT_EQ(damaged.size(), 1) << findingRows.join(u'\n').toStdString();
    EXPECT_TRUE(damaged[0].contains(QStringLiteral("途中で切れているか壊れているため"))) << damaged[0].toStdString();
    CDaoDatabase* photos = GetPooledFolderDatabase(app->GetDocument()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT count(*) FROM TBL_PHOTO_MAIN WHERE ID_1 = ?"), {QStringLiteral("取込工種")}).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    SetImportRoad, DamagedIndexRoad,
    ::testing::Values(IndexDamage{"CutInHalf", [](QFile& f) { ASSERT_TRUE(f.resize(f.size() / 2)); }},
                      IndexDamage{"Empty", [](QFile& f) { ASSERT_TRUE(f.resize(0)); }},
                      IndexDamage{"NoXml",
                                  [](QFile& f) {
                                      ASSERT_TRUE(f.resize(0));
                                      QByteArray noise;
                                      for (int i = 0; i < 600; ++i) noise += char((i * 37 + 11) % 256);
                                      ASSERT_EQ(f.write(noise), noise.size());
                                  }}),
    [](const ::testing::TestParamInfo<IndexDamage>& info) { return std::string(info.param.name); });

namespace {

// The set's first photo with two drawings: an SVG whose images name a pipe and a red picture
// outside the set and which holds a text, and a pipe under the second drawing's name.
class SetImportRoadDrawings : public SetImportRoad {
protected:
    void addToSet(DeliveryWork& w) override
    {
        w.addDrawing(0, QStringLiteral("zu1.jpg"));
        w.addDrawing(0, QStringLiteral("zu2.jpg"));
    }
    void afterSet(const QString& photoFolder) override
    {
        outside = TestEnv::makeFolder(QStringLiteral("outside"));
        QImage red(120, 90, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(outside + QStringLiteral("red.png")));
        pipe = std::make_unique<PipeSentry>(outside + QStringLiteral("pipe.png"));
        ASSERT_TRUE(pipe->made());
        const QString dra = photoFolder + QStringLiteral("/DRA/");
        ASSERT_TRUE(QFile::remove(dra + QStringLiteral("D0000001.JPG")));
        ASSERT_TRUE(picturetest::writeFile(
            dra + QStringLiteral("D0000001.SVG"),
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='120' height='90'>"
            "<rect width='120' height='90' fill='#00a000'/>"
            "<image width='120' height='90' xlink:href='" + QFile::encodeName(outside + QStringLiteral("pipe.png")) + "'/>"
            "<image width='120' height='90' xlink:href='" + QFile::encodeName(outside + QStringLiteral("red.png")) + "'/>"
            "<text x='8' y='60' font-size='40' fill='black'>AB</text></svg>"));
        setimporttest::editXml(photoXml, [](QString& t) { t.replace(QStringLiteral(">D0000001.JPG<"), QStringLiteral(">D0000001.SVG<")); });
        ASSERT_TRUE(QFile::remove(dra + QStringLiteral("D0000002.JPG")));
        drawingPipe = std::make_unique<PipeSentry>(dra + QStringLiteral("D0000002.JPG"));
        ASSERT_TRUE(drawingPipe->made());
    }
    QString outside;
    std::unique_ptr<PipeSentry> pipe, drawingPipe;
};

// The delivered drawings: (red, green) pixels of each ".JPG" of the set's drawing folder.
QList<QPair<int, int>> drawingInk(const QString& root)
{
    QList<QPair<int, int>> out;
    for (QDirIterator it(root, {QStringLiteral("D*.JPG")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QImage image(it.next());
        int red = 0, green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
                if (c.green() > 120 && c.red() < 90 && c.blue() < 90) ++green;
            }
        out << QPair<int, int>(red, green);
    }
    return out;
}

}  // namespace

// Drawings that name a pipe and a picture outside the set, and a drawing that is a pipe, come in
// with findings; 納品物作成 and then the deliver tool write the work again, ending by themselves,
// with the drawing and nothing of the outside picture in it.
TEST_F(SetImportRoadDrawings, HostileDrawingsComeInWithFindingsAndGoOutAgain)
{
    OnShown<QFileDialog> files([&](QFileDialog* d) {
        d->selectFile(photoXml);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    OnShown<CGuidelineSelectDlg> choice([](CGuidelineSelectDlg* d) {
        d->list()->setCurrentRow(0);
        d->OnSelect();
    });
    QStringList findingRows;
    OnShown<CDataCheckResultDlg> results([&](CDataCheckResultDlg* d) {
        QAbstractItemModel* m = d->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) findingRows << m->index(r, 4).data().toString();
        d->accept();
    });
    trigger(ID_DELIVERY_IMPORT);
    ASSERT_EQ(results.count, 1);
    EXPECT_TRUE(findingRows.contains(
        QStringLiteral("参考図ファイル\"D0000001.SVG\"が図面の外のファイルやアドレスを参照していたため、その参照（2 件）を取り除いて取り込みました。")))
        << findingRows.join(u'\n').toStdString();
    EXPECT_TRUE(findingRows.contains(QStringLiteral("参考図ファイル\"D0000002.JPG\"が通常のファイルではありません。"))) << findingRows.join(u'\n').toStdString();
    EXPECT_TRUE(MessageBoxScript::shownTexts().contains(QStringLiteral("納品データの読込みが完了しました。")));

    const QString destination = TestEnv::makeFolder(QStringLiteral("delivery"));
    OnShown<CXmlOutputDlg> output([&](CXmlOutputDlg* d) {
        d->destination()->edit()->setText(destination);
        d->checkData()->setChecked(false);
        d->split()->setChecked(false);
        d->viewer()->setChecked(false);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    OnShown<CCreateOrderDlg> order([](CCreateOrderDlg* d) {
        d->button(1)->setChecked(true);
        d->accept();
    });
    MessageBoxScript::clearShown();
    trigger(ID_DELIVERY_OUTPUT);
    ASSERT_EQ(output.count, 1);
    EXPECT_EQ(MessageBoxScript::shownTexts().value(MessageBoxScript::shownTexts().size() - 1), QStringLiteral("納品物の作成が完了しました。"))
        << MessageBoxScript::shownTexts().join(u'|').toStdString();
    const QList<QPair<int, int>> delivered = drawingInk(destination);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].first, 0);
    EXPECT_GT(delivered[0].second, 1000);
    EXPECT_FALSE(pipe->opened());

    // Saved, the program ended, and the tool run on the album as a user runs it.
    OnShown<QDialog> saveQuestion([](QDialog* d) {
        if (d->objectName() == QLatin1String("IndexCloseQuestion")) d->findChild<QPushButton*>(QStringLiteral("save"))->click();
    });
    const QString album = app->GetDocument()->GetAlbumFolder();
    trigger(ID_FILE_SAVE);
    stop();
    const QString toolOut = TestEnv::makeFolder(QStringLiteral("tool"));
    const deliverytest::DeliverRun tool = deliverytest::runDeliver({album, toolOut}, {}, true);
    const QString& log = tool.output;
    ASSERT_EQ(tool.status, QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(tool.exitCode, 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(", drawings 1"))) << log.toStdString();
    const QList<QPair<int, int>> again = drawingInk(toolOut);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].first, 0);
    EXPECT_GT(again[0].second, 1000);
    EXPECT_EQ(QDir(toolOut).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("写真納品物_[1]")});

    EXPECT_FALSE(pipe->opened());
    EXPECT_FALSE(drawingPipe->opened());
}

namespace {

// The set's photos after the first two carry titles that Qt would take as HTML: a picture outside
// the set, a pipe, a link and a style sheet that names the pipe.
class SetImportRoadTitles : public SetImportRoad {
protected:
    int photoCount() const override { return 2 + int(titles().size()); }
    QStringList titles() const
    {
        const QString outside = TestEnv::root() + QStringLiteral("/outside/");
        return {QStringLiteral("<img src=\"%1green.png\" width=60 height=60>").arg(outside),
                QStringLiteral("<img src=\"%1pipe.png\">").arg(outside),
                QStringLiteral("<a href=\"file://%1green.png\">写真</a>").arg(outside),
                QStringLiteral("<style>body { background-image: url(%1pipe.png) }</style>題").arg(outside)};
    }
    void addToSet(DeliveryWork& w) override
    {
        const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
        QImage green(60, 60, QImage::Format_RGB32);
        green.fill(QColor(0, 255, 0));
        ASSERT_TRUE(green.save(outside + QStringLiteral("green.png")));
        pipe = std::make_unique<PipeSentry>(outside + QStringLiteral("pipe.png"));
        ASSERT_TRUE(pipe->made());
        const QStringList t = titles();
        for (int i = 0; i < t.size(); ++i) {
            w.setPhoto(2 + i, QStringLiteral("19"), QStringLiteral("工事"));
            w.setPhoto(2 + i, QStringLiteral("4"), t[i]);
        }
    }
    std::unique_ptr<PipeSentry> pipe;
};

}  // namespace

// The set's titles come in as they stand; the data check of 納品物作成 lists them, and the mouse
// resting on each title shows its tip (the title and the photo's file) as text: nothing it names
// is drawn or opened.
TEST_F(SetImportRoadTitles, HostileTitlesShowAsTextInTheDataCheckList)
{
    OnShown<QFileDialog> files([&](QFileDialog* d) {
        d->selectFile(photoXml);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    OnShown<CGuidelineSelectDlg> choice([](CGuidelineSelectDlg* d) {
        d->list()->setCurrentRow(0);
        d->OnSelect();
    });
    int lists = 0;
    QStringList tips, plainTips;
    int green = 0;
    OnShown<CDataCheckResultDlg> results([&](CDataCheckResultDlg* d) {
        // The import's own list comes first; the data check's after it.
        if (++lists == 1) return d->accept();
        QTableView* grid = d->grid();
        QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex title = m->index(r, 2);
            if (!titles().contains(title.data().toString())) continue;
            grid->scrollTo(title);
            const QPoint at = grid->visualRect(title).center();
            QTest::mouseMove(grid->viewport(), at);
            QHelpEvent hover(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &hover);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* tip = qobject_cast<QLabel*>(w); tip && tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible()) {
                    tips << tip->text();
                    if (tip->textFormat() == Qt::PlainText) plainTips << tip->text();
                    green += outsidedrawing::OutsidePixels(tip->grab().toImage());
                }
            QToolTip::hideText();
        }
        green += outsidedrawing::OutsidePixels(d->grab().toImage());
        d->accept();
    });
    trigger(ID_DELIVERY_IMPORT);
    ASSERT_EQ(lists, 1);
    EXPECT_TRUE(MessageBoxScript::shownTexts().contains(QStringLiteral("納品データの読込みが完了しました。")));

    const QString destination = TestEnv::makeFolder(QStringLiteral("delivery"));
    OnShown<CXmlOutputDlg> output([&](CXmlOutputDlg* d) {
        d->destination()->edit()->setText(destination);
        d->checkData()->setChecked(true);
        d->split()->setChecked(false);
        d->viewer()->setChecked(false);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    OnShown<CCreateOrderDlg> order([](CCreateOrderDlg* d) {
        d->button(1)->setChecked(true);
        d->accept();
    });
    trigger(ID_DELIVERY_OUTPUT);
    ASSERT_EQ(lists, 2) << MessageBoxScript::shownTexts().join(u'|').toStdString();
    // Every hostile title was hovered and its tip read as it stands.
    QStringList hoveredTitles;
    for (const QString& tip : tips)
        for (const QString& t : titles())
            if (tip.startsWith(t + QStringLiteral("（"))) hoveredTitles << t;
    hoveredTitles.removeDuplicates();
    EXPECT_EQ(hoveredTitles.size(), titles().size()) << tips.join(u'\n').toStdString();
    EXPECT_EQ(plainTips, tips);
    EXPECT_EQ(green, 0);
    EXPECT_FALSE(pipe->opened());
}
