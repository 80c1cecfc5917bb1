// Dialog 133 and the running program's album mode: the album frame's panes, slider and combo,
// and screenshots of the sample album at three zooms and as a page grid, checked for the pages'
// count, places and sizes.
#include "albumtoolbarctrl.h"
#include "albumviewfixture.h"
#include "commandids.h"
#include "commandrouter.h"
#include "mainframe.h"
#include "shotcheck.h"
#include "shownpictures.h"
#include "stringtable.h"
#include "vidavuapp.h"
#include "vidavuframe.h"
#include "workalbumside.h"
#include "workphotostore.h"
#include "zoompagesdlg.h"
#include "cmdui.h"
#include "photodetaildlg.h"
#include "onshown.h"
#include "headertableinput.h"
#include "layoutcache.h"
#include "layoutinsert.h"

#include <QPlainTextEdit>
#include <QTableWidget>

#include <QApplication>
#include <QTimer>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QPushButton>
#include <QTest>

using namespace albumviewtest;

namespace {
QString shotsFolder()
{
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    return shots;
}

class ZoomPagesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        MessageBoxScript::clearShown();
        dlg.SetFitZoomSource([](int columns, int rows) { return 40 / (columns * rows); });
        dlg.SetExtentCheck([this](int zoom, int columns, int rows) { return zoom * columns * rows <= extentBudget; });
    }
    void TearDown() override { MessageBoxScript::clear(); }
    CZoomPagesDlg dlg;
    int extentBudget = 400;
};
}  // namespace

TEST_F(ZoomPagesDialog, OpensOnTheViewsValuesAndRefusesWhatTheViewCannotShow)
{
    struct Case {
        const char* name;
        QString zoomText;
        int radio;  // clicked after the text, 0 none
        int rows, columns;
        bool accepted;
        QString message;  // empty: none
        int zoom;
        bool fit;
    } const cases[] = {
        {"a step", "150", 1035, 1, 2, true, {}, 150, false},
        {"a typed number", "37", 0, 2, 2, true, {}, 37, false},
        {"fit takes the view's fit zoom of the new grid", "100", 1037, 2, 1, true, {}, 20, true},
        {"zoom 0", "0", 0, 1, 1, false, QStringLiteral("1 から 200 までの整数を入力してください。"), 0, false},
        {"zoom 201", "201", 0, 1, 1, false, QStringLiteral("1 から 200 までの整数を入力してください。"), 0, false},
        {"over the extent", "200", 0, 2, 2, false, StringTable::text(62567), 0, false},
        {"fitted, the extent is not asked", "100", 1037, 4, 4, true, {}, 2, true},
        {"more than 50 pages", "1", 0, 10, 10, false, StringTable::text(62556), 0, false},
    };
    for (const Case& c : cases) {
        dlg.SetValues(100, false, 1, 1);
        ASSERT_TRUE(dlg.radio(1034)->isChecked());
        dlg.setResult(0);
        MessageBoxScript::clearShown();
        dlg.rowsCombo()->setCurrentIndex(c.rows - 1);
        dlg.columnsCombo()->setCurrentIndex(c.columns - 1);
        dlg.zoomEdit()->setText(c.zoomText);
        if (c.zoomText != QLatin1String("100")) EXPECT_FALSE(dlg.radio(1034)->isChecked()) << c.name << ": typing clears the radio buttons";
        if (c.radio) dlg.radio(c.radio)->click();
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.name;
        const QStringList shown = shownTexts();
        EXPECT_EQ(shown, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
        if (!c.accepted) continue;
        EXPECT_EQ(dlg.zoom(), c.zoom) << c.name;
        EXPECT_EQ(dlg.fit(), c.fit) << c.name;
        EXPECT_EQ(dlg.rows(), c.rows) << c.name;
        EXPECT_EQ(dlg.columns(), c.columns) << c.name;
    }
    // In fit mode the dialog opens on "全体表示"; a zoom off the steps chooses no radio button.
    dlg.SetValues(37, true, 3, 2);
    EXPECT_TRUE(dlg.radio(1037)->isChecked());
    EXPECT_EQ(dlg.rowsCombo()->currentIndex(), 1);
    EXPECT_EQ(dlg.columnsCombo()->currentIndex(), 2);
    dlg.SetValues(37, false, 1, 1);
    for (int id = 1030; id <= 1037; ++id) EXPECT_FALSE(dlg.radio(id)->isChecked()) << id;
}

TEST_F(ZoomPagesDialog, Screenshot)
{
    dlg.SetValues(75, false, 4, 2);
    dlg.show();
    QCoreApplication::processEvents();
    const QImage picture = dlg.grab().toImage();
    ASSERT_TRUE(picture.save(shotsFolder() + QStringLiteral("/album-zoom-pages-dialog.png")));
    for (const char* caption : {"10%", "25%", "50%", "75%", "100%", "150%", "200%", "全体表示", "縦(L)：", "× 横(C)：", "OK", "キャンセル"})
        EXPECT_TRUE(shot::CaptionShown(&dlg, QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(shot::ControlsShown(dlg.findChildren<QGroupBox*>().first(), &dlg, picture));
    EXPECT_EQ(dlg.zoomEdit()->text(), QStringLiteral("75"));
    EXPECT_TRUE(dlg.radio(1033)->isChecked());
}

// The running program on a sample album of four pages.
class AlbumModeScreens : public SampleAlbumView {
protected:
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        qunsetenv("RZ_RUNTIME_DIR");
        SampleAlbumView::TearDown();
    }
    void start()
    {
        openAlbum(12);
        // The program opens the album itself.
        view.reset();
        doc.reset();
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
        app = std::make_unique<CVidavuApp>();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath})) << shownTexts().join(u'|').toStdString();
        QCoreApplication::sendPostedEvents();
        frame = app->GetMainFrame();
        app->GetDocument()->SetAlbumCreated(true);
        frame->resize(1280, 800);
        app->GetRouter()->execute(ID_VIEW_ALBUM_MODE);
        QCoreApplication::sendPostedEvents();
        albumFrame = frame->GetAlbumFrame();
        albumView = frame->GetAlbumView();
        ASSERT_TRUE(albumFrame && albumView);
        QCoreApplication::processEvents();
    }
    // Saves the album frame's picture and checks that the pages of the view's regions are drawn
    // in their places and sizes: white paper with desk around, the header text above the first
    // frame and a photo in every picture slot shown whole.
    QImage shoot(const char* name)
    {
        app->GetRouter()->updateIdle();
        QCoreApplication::processEvents();
        EXPECT_TRUE(albumviewtest::waitForShownPictures(*albumView));
        const QImage shot = albumFrame->grab().toImage();
        EXPECT_TRUE(shot.save(shotsFolder() + QStringLiteral("/album-view-%1.png").arg(QLatin1String(name))));
        const QPoint origin = albumView->viewport()->mapTo(albumFrame, QPoint(0, 0)) - albumView->scrollPosition();
        const QRect client(albumView->viewport()->mapTo(albumFrame, QPoint(0, 0)), albumView->viewport()->size());
        const QColor desk = albumView->palette().color(QPalette::Dark);
        for (const CPageRegion& page : albumView->pageRegions()) {
            const QRect r = page.rect().translated(origin) & client;
            if (r.width() < 8 || r.height() < 8) continue;
            // White paper at the page's left edge.
            EXPECT_TRUE(shot::HasColour(shot, QRect(r.left() + 1, r.top() + 1, std::max(2, r.width() / 16), r.height() - 2), Qt::white, 16, 0.9))
                << name << " page " << page.GetPage();
            // Desk just left of the page.
            if (r.left() - 3 > client.left())
                EXPECT_TRUE(shot::HasColour(shot, QRect(r.left() - 3, r.top() + 2, 2, r.height() / 2), desk, 16, 0.9)) << name;
            const QRect pageRect = page.rect().translated(origin);
            if (!page.frames.isEmpty() && client.contains(pageRect.topLeft())) {
                const QRect header(pageRect.left(), pageRect.top() + 1, pageRect.width(),
                                   page.frames.first().rect().top() - page.rect().top() - 2);
                EXPECT_TRUE(shot::HasInk(shot, header, Qt::white)) << name << " header of page " << page.GetPage();
            }
            for (const CFrameRegion& f : page.frames)
                for (const CPictureRegion& pic : f.pictures) {
                    const QRect pr = pic.rect().translated(origin).adjusted(2, 2, -2, -2);
                    if (!client.contains(pr) || pr.width() < 4) continue;
                    // A photo: most of the slot is not paper.
                    EXPECT_GT(shot::inkIn(shot, pr, Qt::white, 40), pr.width() * pr.height() * 6 / 10) << name << " frame " << f.GetItem();
                }
        }
        return shot;
    }
    QString pane(int index) const { return albumFrame->statusPane(index)->text(); }

    std::unique_ptr<CVidavuApp> app;
    CMainFrame* frame = nullptr;
    CVidavuFrame* albumFrame = nullptr;
    CVidavuView* albumView = nullptr;
};

TEST_F(AlbumModeScreens, TheSampleAlbumAtThreeZoomsAndAsAPageGrid)
{
    start();
    ASSERT_EQ(frame->GetViewMode(), 1);
    ASSERT_EQ(albumView->GetPageCount(), 4);
    EXPECT_TRUE(shot::VisibleInside(albumView, frame));
    EXPECT_TRUE(shot::VisibleInside(albumFrame->GetToolBar(), frame));
    EXPECT_TRUE(shot::VisibleInside(albumFrame->pageSlider(), frame));
    EXPECT_TRUE(shot::VisibleInside(albumFrame->gridCombo(), frame));
    EXPECT_EQ(albumFrame->GetToolBar()->actions().size(), 12 + 5);

    // Fit: one page, whole in the window.
    ASSERT_TRUE(albumView->IsFitMode());
    shoot("fit");
    ASSERT_EQ(albumView->pageRegions().size(), 1);
    const QRect fitted = albumView->pageRegions().first().rect();
    EXPECT_TRUE(QRect(QPoint(0, 0), albumView->viewport()->size()).contains(fitted));
    EXPECT_EQ(pane(1), QStringLiteral("   1/4 ページ"));
    EXPECT_EQ(pane(2), QStringLiteral("全体表示"));
    EXPECT_EQ(pane(4), QStringLiteral("Ａ４縦"));
    EXPECT_EQ(pane(5), QStringLiteral("縦"));
    EXPECT_FALSE(pane(6).isEmpty());
    EXPECT_TRUE(pane(0).endsWith(QStringLiteral("マスターアルバム")) || pane(0).startsWith(QStringLiteral("\u3000\u3000"))) << pane(0).toStdString();
    EXPECT_EQ(albumFrame->pageSlider()->minimum(), 1);
    EXPECT_EQ(albumFrame->pageSlider()->maximum(), 4);
    EXPECT_EQ(albumFrame->gridCombo()->currentIndex(), 0);

    // 50% and 100% through the toolbar's zoom buttons (the page and the panes follow).
    const int dpi = albumView->viewport()->logicalDpiX();
    QAction* zoomIn = albumFrame->GetToolBar()->actionOf(32794);
    QAction* zoomOut = albumFrame->GetToolBar()->actionOf(32795);
    while (albumView->GetZoom() < 50) zoomIn->trigger();
    while (albumView->GetZoom() > 50) zoomOut->trigger();
    ASSERT_EQ(albumView->GetZoom(), 50);
    shoot("50");
    EXPECT_EQ(albumView->pageRegions().first().rect().size(),
              QSize(CVidavuView::MmToDevice(210, dpi, 50, false), CVidavuView::MmToDevice(297, dpi, 50, false)));
    EXPECT_EQ(pane(2), QStringLiteral("     50%"));
    zoomIn->trigger();
    zoomIn->trigger();
    ASSERT_EQ(albumView->GetZoom(), 100);
    shoot("100");
    EXPECT_EQ(albumView->pageRegions().first().rect().width(), CVidavuView::MmToDevice(210, dpi, 100, false));
    EXPECT_GT(albumView->pageRegions().first().rect().height(), albumView->viewport()->height()) << "scrolled";

    // The next page button and the slider.
    albumFrame->GetToolBar()->actionOf(32799)->trigger();
    EXPECT_EQ(albumView->GetTopPage(), 2);
    app->GetRouter()->updateIdle();
    EXPECT_EQ(pane(1), QStringLiteral("   2/4 ページ"));
    EXPECT_EQ(albumFrame->pageSlider()->value(), 2);

    // A grid of 2 x 2 from the combo, fitted: four pages of equal size in two rows.
    albumFrame->GetToolBar()->actionOf(32797)->trigger();
    albumFrame->gridCombo()->setCurrentIndex(2);
    emit albumFrame->gridCombo()->activated(2);
    ASSERT_EQ(albumView->GetPageGrid(), QSize(4, 2));
    albumView->OnPageGridCombo(0);
    albumView->SetPageGrid(2, 2);
    albumView->ShowPage(1, false, true);
    shoot("grid-2x2");
    EXPECT_EQ(albumFrame->gridCombo()->currentText(), QStringLiteral("指定...")) << "2 x 2 is no entry of the combo";
    const QList<CPageRegion>& pages = albumView->pageRegions();
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(pages[0].rect().size(), pages[3].rect().size());
    EXPECT_EQ(pages[0].rect().top(), pages[1].rect().top());
    EXPECT_LT(pages[0].rect().right(), pages[1].rect().left());
    EXPECT_GE(pages[2].rect().top(), pages[0].rect().bottom() + CVidavuView::kLabelStrip);
    EXPECT_EQ(pane(5), QString()) << "no orientation with several pages";
    EXPECT_EQ(pane(6), QString()) << "no layout name with several pages";
    EXPECT_EQ(pane(4), QStringLiteral("Ａ４縦"));

    // A selected frame is marked; a click on nothing takes the mark away.
    const QRect frameRect = pages[1].frames[0].rect();
    const QPoint origin = albumView->viewport()->mapTo(albumFrame, QPoint(0, 0)) - albumView->scrollPosition();
    albumView->SelectEntry(EntryOfRegion(pages[1].frames[0], 3));
    ASSERT_EQ(albumView->GetSelectionType(), AlbumSelEntry::Frame);
    const QImage marked = shoot("grid-selected");
    // The selection in yellow just outside the frame; a cut in blue, a copy in red.
    const QRect above = QRect(frameRect.left() + frameRect.width() / 4, frameRect.top() - 1, frameRect.width() / 2, 1).translated(origin);
    EXPECT_TRUE(shot::HasColour(marked, above, QColor(255, 255, 0), 40, 0.9));
    struct Mark {
        bool cut;
        QColor colour;
    };
    for (const Mark& m : {Mark{true, QColor(0, 0, 255)}, Mark{false, QColor(255, 0, 0)}}) {
        albumView->MarkClipboardItems(m.cut);
        albumView->ClearSelection(true);
        albumView->viewport()->repaint();
        const QImage clip = albumFrame->grab().toImage();
        EXPECT_TRUE(shot::HasColour(clip, above, m.colour, 40, 0.9)) << m.cut;
        albumView->ClearClipboardMarks();
        albumView->SelectEntry(EntryOfRegion(pages[1].frames[0], 3));
    }

    // A picture the work photo store swapped is drawn again in its frame on the screen.
    IWorkAlbumSide* side = frame->GetWorkPhotoStore()->GetAlbumSide();
    ASSERT_NE(side, nullptr);
    const int before = albumView->repaintRequests();
    side->RefreshFramePicture(pages[1].frames[0].GetItem(), 1);
    QCoreApplication::sendPostedEvents(albumView);
    EXPECT_EQ(albumView->repaintRequests(), before + 1);
}

// The album menu's structural edits on the view's selection, with their refusals.
TEST_F(AlbumModeScreens, AlbumMenuEditsActOnTheSelectionAndRefuseWithoutOne)
{
    start();
    CAlbumPageIndex* index = app->GetDocument()->GetPageIndex();
    CAlbumPageStore* store = app->GetDocument()->GetPageStore();
    CommandRouter* router = app->GetRouter();
    const auto frameAt = [&](int page, int k) {
        const qint32 item = index->GetPageItem(page, k);
        return AlbumSelEntry{AlbumSelEntry::Frame, index->GetPageLayout(page), page, item, store->IndexOfItem(item), -1};
    };
    const auto run = [&](int id) {
        MessageBoxScript::clearShown();
        router->execute(id);
        return shownTexts();
    };
    ASSERT_EQ(index->GetPageCount(), 4);
    albumView->ClearSelection(true);
    for (const int id : {ID_PAGE_INSERT, ID_PAGE_DELETE, ID_LAYOUT_INSERT}) EXPECT_EQ(run(id), QStringList{StringTable::text(62562)}) << id;
    EXPECT_EQ(run(ID_FRAME_INSERT), QStringList{StringTable::text(62560)});
    EXPECT_EQ(run(ID_ALBUM_DELETE), QStringList{StringTable::text(62653)});
    EXPECT_EQ(index->GetPageCount(), 4);

    // A page goes in before the page of the selected frame.
    const qint32 movedItem = index->GetPageItem(2, 1);
    albumView->SelectEntry(frameAt(2, 1));
    EXPECT_TRUE(run(ID_PAGE_INSERT).isEmpty());
    EXPECT_EQ(index->GetPageCount(), 5);
    EXPECT_EQ(index->GetPageItem(3, 1), movedItem);
    EXPECT_TRUE(albumView->selection().isEmpty()) << "the selection is reset after the edit";

    // Frames on two pages: one page is asked for.
    albumView->SelectEntry(frameAt(1, 0));
    albumView->SelectEntry(frameAt(3, 0));
    EXPECT_EQ(run(ID_PAGE_INSERT), QStringList{StringTable::text(62561)});
    EXPECT_EQ(run(ID_FRAME_INSERT), QStringList{StringTable::text(62558)});
    EXPECT_EQ(index->GetPageCount(), 5);

    // A picture selected: an empty frame goes in before its frame.
    const int items = store->GetItemCount();
    AlbumSelEntry picture = frameAt(4, 1);
    const qint32 before = store->GetPrevItem(picture.item);
    picture.type = AlbumSelEntry::Picture;
    picture.slot = 1;
    albumView->SelectEntry(picture);
    EXPECT_TRUE(run(ID_FRAME_INSERT).isEmpty());
    // (The pagination then completes the page the last frame was pushed onto with empty frames.)
    EXPECT_GT(store->GetItemCount(), items);
    const qint32 inserted = store->GetPrevItem(picture.item);
    EXPECT_NE(inserted, before);
    EXPECT_EQ(store->GetPrevItem(inserted), before);

    // "削除" on a page empties its frames and keeps the page; "ページ削除" on a frame removes its page.
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_YESNO ? IDYES : IDOK; });
    const int pages = index->GetPageCount();
    const qint32 first = index->GetPageItem(1, 0);
    QString file;
    store->GetPictureFile(first, 1, file);
    ASSERT_FALSE(file.isEmpty());
    albumView->SelectEntry(AlbumSelEntry::ForPage(index->GetPageLayout(1), 1));
    const QStringList asked = run(ID_ALBUM_DELETE);
    EXPECT_EQ(asked, QStringList{StringTable::text(62566)});
    EXPECT_EQ(index->GetPageCount(), pages);
    store->GetPictureFile(first, 1, file);
    EXPECT_TRUE(file.isEmpty());
    albumView->SelectEntry(frameAt(2, 0));
    EXPECT_EQ(run(ID_PAGE_DELETE), QStringList{StringTable::text(62559)});
    EXPECT_EQ(index->GetPageCount(), pages - 1);
}

// Table input and text editing open the detail screen on the selected part of the frame.
TEST_F(AlbumModeScreens, TextAndTableCommandsOpenTheDetailScreenOnTheSelection)
{
    start();
    const CFrameRegion& frameRegion = albumView->pageRegions().first().frames[1];
    ASSERT_FALSE(frameRegion.texts.isEmpty());
    const auto enabled = [&](int id) {
        QAction probe;
        CCmdUI ui(id, &probe);
        for (CommandTarget* t : app->GetRouter()->route())
            if (t->runUpdate(ui)) break;
        return probe.isEnabled();
    };
    EXPECT_FALSE(enabled(ID_TEXT_EDIT));
    EXPECT_FALSE(enabled(ID_TABLE_INPUT));
    albumView->SelectEntry(EntryOfRegion(frameRegion.texts.first(), 1));
    EXPECT_TRUE(enabled(ID_TEXT_EDIT));
    EXPECT_FALSE(enabled(ID_TABLE_INPUT));
    QString opened;
    int page = 0;
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    QTimer::singleShot(0, [&] {
        if (auto* screen = qobject_cast<CPhotoDetailDlg*>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(screen->metaObject()->className());
            page = screen->GetAlbumPage();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    app->GetRouter()->execute(ID_TEXT_EDIT);
    EXPECT_EQ(opened, QStringLiteral("CPhotoDetailDlg"));
    EXPECT_EQ(page, 1);
    // The closed screen takes all its parts with it, the table page it did not show (the frame
    // has no table) too.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore.size());
}

// The user's double click on a frame's picture and on its text opens the detail screen enabled:
// its own close button ends it and the album frame is usable again.
TEST_F(AlbumModeScreens, ADoubleClickOpensTheDetailScreenUsableAndItsCloseButtonEndsIt)
{
    start();
    const CFrameRegion& frameRegion = albumView->pageRegions().first().frames[1];
    ASSERT_FALSE(frameRegion.pictures.isEmpty());
    ASSERT_FALSE(frameRegion.texts.isEmpty());
    struct Case {
        const char* name;
        QRect target;
    } const cases[] = {
        {"picture", frameRegion.pictures.first().rect()},
        {"text", frameRegion.texts.first().rect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool enabled = false, closedByButton = false, albumDisabledMeanwhile = false;
        OnShown<CPhotoDetailDlg> watch([&](CPhotoDetailDlg* screen) {
            enabled = screen->isEnabled() && screen->isWindow() && !screen->parentWidget();
            albumDisabledMeanwhile = !albumFrame->isEnabled();
            for (QPushButton* b : screen->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("閉じる")) QTest::mouseClick(b, Qt::LeftButton);
            closedByButton = !screen->isVisible();
            // A screen the button could not close would hold the test forever.
            if (screen->isVisible()) screen->reject();
        });
        albumView->ClearSelection(true);
        const QPoint at = c.target.center() - albumView->scrollPosition();
        QTest::mouseClick(albumView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(albumView->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(watch.count, 1);
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(albumDisabledMeanwhile) << "the main window's parts wait while the screen is open";
        EXPECT_TRUE(closedByButton);
        EXPECT_TRUE(albumFrame->isEnabled());
        EXPECT_TRUE(albumView->isEnabled());
    }
}

// Ctrl+O while the work's album is open: an import would replace that very album. It is refused
// with a message before a file is asked for, and the album keeps its files and pages.
TEST_F(AlbumModeScreens, CtrlOWhileTheWorksAlbumIsOpenRefusesAndKeepsTheAlbum)
{
    start();
    const QString folder = info.chopped(4);
    const QString source = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("Old");
    QDir().mkpath(source);
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        if (f.fileName() != QStringLiteral("album.pck")) QFile::copy(f.absoluteFilePath(), source + QLatin1Char('/') + f.fileName());
    ASSERT_TRUE(QFile::copy(info, source + QStringLiteral(".zaz")));
    int asked = 0;
    app->SetOpenFilePrompt([&] { return asked++ == 0 ? source + QStringLiteral(".zaz") : QString(); });
    const QStringList before = QDir(folder).entryList(QDir::Files);
    frame->show();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    MessageBoxScript::clearShown();
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("この工事のアルバムは開いているため、アルバムファイルで置き換えることはできません。\n"
                                                       "そのアルバムの写真は、「表示」の「仕分け＋アルバムモード」に切り替えてから、"
                                                       "「ファイル」の「画像取込」でアルバムフォルダから選んで取り込めます。")});
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    EXPECT_EQ(app->GetDocument()->GetPageCount(), 4);
    EXPECT_EQ(albumView->GetPageCount(), 4);
}

// The shipped template "Ａ４縦 写真１枚" carries a header table (工区 for the whole album, 測点
// each page's own). With it on the first page, the album menu's item and a double click on the
// table open its input, and OK writes the texts.
TEST_F(AlbumModeScreens, HeaderTableInputFromTheMenuAndByADoubleClickWritesThePagesTexts)
{
    start();
    CVidavuDoc* album = app->GetDocument();
    CLayoutCache* layouts = album->GetLayoutCache();
    QAction* item = nullptr;
    for (QAction* a : app->GetRouter()->actionsOf(ID_HEADER_TABLE_INPUT))
        if (!a->text().isEmpty()) item = a;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("ヘッダー表入力(&N)..."));
    app->GetRouter()->updateAction(item);
    EXPECT_FALSE(item->isEnabled()) << "the sample's layout has no header table";
    int asked = 0;
    const qint32 code = CLayoutInserter(*album).InsertFromLibrary(3, asked);
    ASSERT_GT(code, 0);
    ASSERT_EQ(album->GetPageIndex()->InsertPage(code, 1, 1), 1);
    PostMessageTo(albumView, WM_APP + 1, 0, 0);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(album->GetPageCount(), 5);
    app->GetRouter()->updateAction(item);
    EXPECT_TRUE(item->isEnabled());
    const auto cell = [&](int page, int n) {
        QString text;
        layouts->GetPageHeaderCellText(page, 1, n, text);
        return text;
    };

    QStringList titles, attributes;
    const auto type = [&](int row, const QString& text) {
        return [&titles, &attributes, row, text](CHeaderTableDlg* dlg) {
            titles.clear();
            attributes.clear();
            for (int r = 0; r < dlg->grid()->rowCount(); ++r) {
                attributes << dlg->grid()->item(r, 0)->text();
                titles << dlg->grid()->item(r, 1)->text();
            }
            QApplication::setActiveWindow(dlg);
            dlg->grid()->setFocus();
            dlg->grid()->setCurrentCell(row, 2);
            // Each character to the widget that has the focus: the first opens the edit box.
            for (const QChar ch : text) {
                QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : dlg->grid();
                QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) QTest::mouseClick(b, Qt::LeftButton);
            if (dlg->isVisible()) dlg->reject();
        };
    };
    MessageBoxScript::clearShown();
    {
        OnShown<CHeaderTableDlg> watch(type(0, QStringLiteral("第2工区")));
        item->trigger();
        ASSERT_EQ(watch.count, 1);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("工区"), QStringLiteral("測点")}));
    EXPECT_EQ(attributes, (QStringList{QStringLiteral("アルバム共通"), QStringLiteral("共有なし")}));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("アルバム共通データが変更されます。\nよろしいですか？")});
    EXPECT_EQ(cell(1, 1), QStringLiteral("第2工区"));
    EXPECT_TRUE(cell(2, 1).isEmpty()) << "the other pages' layout has no header table";

    // The page's own 測点 by a double click on its header table.
    albumView->ShowPage(1, true, true);
    QCoreApplication::processEvents();
    CPageRegion page1;
    for (const CPageRegion& r : albumView->pageRegions())
        if (r.GetPage() == 1) page1 = r;
    ASSERT_EQ(page1.GetPage(), 1);
    const QPoint at = albumView->MmToDeviceRect(albumView->viewport(), 150, 4, 195, 12).translated(page1.rect().topLeft()).center() -
                      albumView->scrollPosition();
    MessageBoxScript::clearShown();
    {
        OnShown<CHeaderTableDlg> watch(type(1, QStringLiteral("No.5")));
        QTest::mouseClick(albumView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(albumView->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(watch.count, 1);
    }
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(cell(1, 2), QStringLiteral("No.5"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("第2工区"));

    // The page shows what was typed in its header table.
    albumView->ClearSelection(true);
    // (The new page's picture slot is empty: the whole-page checks of shoot() do not apply.)
    app->GetRouter()->updateIdle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(albumviewtest::waitForShownPictures(*albumView));
    const QImage shot = albumFrame->grab().toImage();
    ASSERT_TRUE(shot.save(shotsFolder() + QStringLiteral("/album-view-header-table.png")));
    const QRect table = albumView->MmToDeviceRect(albumView->viewport(), 159.5, 2.5, 199.5, 13.5)
                            .translated(page1.rect().topLeft() - albumView->scrollPosition() +
                                        albumView->viewport()->mapTo(albumFrame, QPoint(0, 0)));
    ASSERT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(table));
    EXPECT_TRUE(shot::HasInk(shot, table.adjusted(1, 1, -1, -1), Qt::white, 20));
}
