// The started program on the sample work as a user meets it: the menus, the album toolbar,
// keys and the mouse, with the program's own dialogs.
#include "roadfixture.h"

#include "albumtoolbarctrl.h"
#include "aphotoviewex.h"
#include "atreeview.h"
#include "commandids.h"
#include "pagehitregion.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace road;

namespace {
class UserRoad : public StartedSampleWork {
protected:
    // The first picture of the album's first page, clicked: the album view holds a picture
    // selection (what the picture commands act on).
    void clickFirstPicture()
    {
        CVidavuView* view = albumView();
        ASSERT_TRUE(view);
        settle();
        ASSERT_FALSE(view->pageRegions().isEmpty()) << "the album view shows no page";
        const CPageRegion& page = view->pageRegions().first();
        ASSERT_FALSE(page.frames.isEmpty());
        ASSERT_FALSE(page.frames.first().pictures.isEmpty());
        const QPoint at = page.frames.first().pictures.first().rect().center() - view->scrollPosition();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        settle();
        ASSERT_GE(view->GetSelectedPictureSlot(), 1) << "the click selected no picture";
    }
    // The same without failing: the commands run before may have emptied the first page.
    void tryClickFirstPicture()
    {
        CVidavuView* view = albumView();
        settle();
        if (!view || view->pageRegions().isEmpty() || view->pageRegions().first().frames.isEmpty() ||
            view->pageRegions().first().frames.first().pictures.isEmpty())
            return;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, firstPicturePoint());
        settle();
    }
    QPoint firstPicturePoint() const
    {
        CVidavuView* view = albumView();
        return view->pageRegions().first().frames.first().pictures.first().rect().center() - view->scrollPosition();
    }
    QAction* albumToolbarButton(int id) const
    {
        for (auto* bar : frame()->GetAlbumFrame()->findChildren<CAlbumToolBarCtrl*>())
            for (QAction* a : bar->actions())
                if (CAlbumToolBarCtrl::commandOf(a) == id) return a;
        return nullptr;
    }
};
}  // namespace

TEST_F(UserRoad, TheSampleWorkOpensWithItsAlbum)
{
    EXPECT_TRUE(startMessages.isEmpty()) << startMessages.join(u'|').toStdString();
    EXPECT_FALSE(doc()->GetAlbumFolder().isEmpty());
    EXPECT_GT(doc()->GetPageCount(), 0);
    EXPECT_TRUE(frame()->isEnabled());
}

// The partial-zoom mode is the check mark of its command: the menu item, the album toolbar's
// button and Ctrl+W each switch it, on and then off again.
TEST_F(UserRoad, PartialZoomSwitchesFromItsMenuItemButtonAndKey)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(clickFirstPicture());

    QAction* item = menuItem(ID_PARTIAL_ZOOM);
    ASSERT_TRUE(item);
    ASSERT_TRUE(shownEnabled(item));
    trigger(item, item->text());
    EXPECT_TRUE(frame()->IsPartialZoomOn()) << "the menu item left partial zoom off";
    ASSERT_TRUE(shownEnabled(item));
    EXPECT_TRUE(item->isChecked());
    trigger(item, item->text());
    EXPECT_FALSE(frame()->IsPartialZoomOn()) << "the menu item did not switch partial zoom off";

    QAction* button = albumToolbarButton(ID_PARTIAL_ZOOM);
    ASSERT_TRUE(button);
    router()->updateIdle();
    ASSERT_TRUE(button->isEnabled());
    trigger(button, QStringLiteral("album toolbar partial zoom"));
    EXPECT_TRUE(frame()->IsPartialZoomOn()) << "the toolbar button left partial zoom off";
    EXPECT_TRUE(button->isChecked());
    trigger(button, QStringLiteral("album toolbar partial zoom"));
    EXPECT_FALSE(frame()->IsPartialZoomOn());

    ASSERT_NO_FATAL_FAILURE(activateWindow());
    albumView()->setFocus();
    watchdog.arm(QStringLiteral("Ctrl+W"), 30);
    QTest::keyClick(albumView()->viewport(), Qt::Key_W, Qt::ControlModifier);
    settle();
    watchdog.disarm();
    EXPECT_TRUE(frame()->IsPartialZoomOn()) << "Ctrl+W left partial zoom off";

    // The zoom mode's button works the same way.
    QAction* zoomMode = albumToolbarButton(ID_ZOOM_MODE);
    ASSERT_TRUE(zoomMode);
    router()->updateIdle();
    trigger(zoomMode, QStringLiteral("album toolbar zoom mode"));
    EXPECT_TRUE(frame()->IsZoomModeOn());
    EXPECT_FALSE(frame()->IsPartialZoomOn()) << "the two modes are exclusive";
    trigger(zoomMode, QStringLiteral("album toolbar zoom mode"));
    EXPECT_FALSE(frame()->IsZoomModeOn());
}

// Printing belongs to the album view; the menu offers it in the modes that show the album
// although the user last clicked into the photo list, and the print dialog writes a PDF file.
TEST_F(UserRoad, PrintFromTheFileMenuWhileThePhotoListIsActiveWritesEveryPageToAPdf)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_NE(frame()->GetActiveView(), albumView()) << "the click into the list left the album view active";

    QAction* setup = menuItem(ID_FILE_PAGE_SETUP);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(shownEnabled(setup)) << "印刷設定 is greyed while the list is active";
    trigger(setup, setup->text());
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("CPrintSettingDlg"))) << dialogs.shown.last().toStdString();

    const QString pdf = QDir(TestEnv::root()).filePath(QStringLiteral("album.pdf"));
    QStringList problems;
    dialogs.handler = [&](QDialog* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !file) {
            problems << QStringLiteral("the print dialog has no printer list or file name");
            return false;
        }
        // The PDF file printer is the list's last entry.
        printers->setCurrentIndex(printers->count() - 1);
        file->setText(pdf);
        d->accept();
        return true;
    };
    QAction* print = menuItem(ID_FILE_PRINT);
    ASSERT_TRUE(print);
    ASSERT_TRUE(shownEnabled(print)) << "印刷 is greyed while the list is active";
    trigger(print, print->text(), 90);
    dialogs.handler = nullptr;
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'|').toStdString();
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("QPrintDialog"))) << dialogs.shown.join(u'|').toStdString();
    // The dialog's button is in Japanese like the rest of the program.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no PDF was written";
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    const qsizetype pages = QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    EXPECT_EQ(pages, doc()->GetPageCount());
    EXPECT_TRUE(withoutNoPrinterNotice(messages).isEmpty()) << messages.join(u'|').toStdString();
}

// The detail screen opens able to take input and closes, from the photo list and from the album.
TEST_F(UserRoad, TheDetailScreenOpensFromTheListAndFromTheAlbum)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    if (list->count() > 0) {
        const int before = int(dialogs.shown.size());
        const QRect item = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        watchdog.arm(QStringLiteral("double click in the list"), 30);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
        settle();
        watchdog.disarm();
        ASSERT_GT(dialogs.shown.size(), before) << "a double click on a photo opened nothing";
        EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("CPhotoDetailDlg"))) << dialogs.shown.last().toStdString();
        EXPECT_TRUE(dialogs.shownDisabled.isEmpty()) << dialogs.shownDisabled.join(u'|').toStdString();
        EXPECT_TRUE(frame()->isEnabled());
    }

    ASSERT_NO_FATAL_FAILURE(clickFirstPicture());
    // At its default size nothing of the screen is covered: the photo's 編集 button stays clear
    // of the information tabs. A picture of it is kept for a look.
    QStringList layoutProblems;
    dialogs.handler = [&](QDialog* d) {
        if (!QString::fromLatin1(d->metaObject()->className()).startsWith(QLatin1String("CPhotoDetailDlg"))) return false;
        // The default size on a screen of at least 1024 x 768 (the test's screen is smaller).
        if (d->width() < 1024 || d->height() < 768) {
            d->resize(1024, 768);
            QCoreApplication::processEvents();
        }
        QPushButton* editButton = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("編集") && b->isVisible()) editButton = b;
        auto* tabs = d->findChild<QTabWidget*>();
        if (!editButton || !tabs) {
            layoutProblems << QStringLiteral("no 編集 button or no tabs");
            return false;
        }
        const QRect button(editButton->mapTo(d, QPoint(0, 0)), editButton->size());
        const QRect tabArea(tabs->mapTo(d, QPoint(0, 0)), tabs->size());
        if (button.intersects(tabArea) || !d->rect().contains(button)) layoutProblems << QStringLiteral("編集 is covered or outside");
        const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        d->grab().save(shots + QStringLiteral("/road-detail-screen.png"));
        return false;
    };
    const int before = int(dialogs.shown.size());
    watchdog.arm(QStringLiteral("double click in the album"), 30);
    QTest::mouseDClick(albumView()->viewport(), Qt::LeftButton, {}, firstPicturePoint());
    settle();
    watchdog.disarm();
    ASSERT_GT(dialogs.shown.size(), before) << "a double click on a picture opened nothing";
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("CPhotoDetailDlg"))) << dialogs.shown.last().toStdString();
    dialogs.handler = nullptr;
    EXPECT_TRUE(layoutProblems.isEmpty()) << layoutProblems.join(u'|').toStdString();
    EXPECT_FALSE(dialogs.shownDisabled.contains(dialogs.shown.last())) << "the detail screen opened disabled from the album";
    EXPECT_TRUE(frame()->isEnabled()) << "the main window stays disabled after the detail screen closed";
}

// Every command the menus show enabled, triggered as a click on it does: it acts, or opens a
// dialog (closed here), and never hangs or leaves the main window disabled or a window open.
TEST_F(UserRoad, EveryEnabledMenuCommandActsOrOpensADialogWithoutHanging)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(clickFirstPicture());
    const QList<QWidget*> windowsBefore = QApplication::topLevelWidgets();

    struct Entry {
        QPointer<QAction> action;
        int id;
        QString text;
    };
    QList<Entry> entries;
    std::function<void(QMenu*, const QString&)> collect = [&](QMenu* m, const QString& path) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            const QString text = path + QLatin1Char('/') + a->text();
            if (a->menu()) collect(a->menu(), text);
            else if (const int id = CommandRouter::idOf(a)) entries.append({a, id, text});
        }
    };
    for (QAction* top : frame()->menuBar()->actions())
        if (top->menu()) collect(top->menu(), top->text());
    ASSERT_GT(entries.size(), 40);

    QStringList ran, greyed, problems;
    for (const Entry& e : entries) {
        // Ending the program is the test's last step (TearDown); the recent albums reopen the
        // album that is open.
        if (e.id == ID_APP_EXIT || (e.id >= ID_FILE_MRU_FIRST && e.id <= ID_FILE_MRU_LAST)) continue;
        if (!e.action || !shownEnabled(e.action)) {
            greyed << e.text;
            continue;
        }
        trigger(e.action, e.text, 45);
        ran << e.text;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            problems << e.text + QStringLiteral(": left a modal window open: ") + modal->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            settle();
        }
        if (!frame()->isEnabled()) problems << e.text + QStringLiteral(": left the main window disabled");
        // Windows of their own that a command opened are closed as the user would.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !windowsBefore.contains(w) && w != frame()) w->close();
        settle();
        // Whatever the command changed, the album keeps a selected picture for the next one.
        if (frame()->GetViewMode() != 4) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
        if (albumView() && albumView()->GetSelectedPictureSlot() < 1) tryClickFirstPicture();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_GT(ran.size(), 20) << "ran: " << ran.join(u'|').toStdString();
    RecordProperty("ran", ran.join(u'|').toStdString());
    RecordProperty("greyed", greyed.join(u'|').toStdString());
    RecordProperty("dialogs", dialogs.shown.join(u'|').toStdString());
}

// Saving renames the trees' roots after the launcher's index name; a book without one keeps
// the root's own name instead of a blank root.
TEST_F(UserRoad, SavingKeepsTheSortingTreeRootNamed)
{
    auto rootText = [this] {
        QWidget* tree = frame()->treeView(0);
        auto* widget = tree ? tree->findChild<QTreeWidget*>() : nullptr;
        return widget && widget->topLevelItemCount() > 0 ? widget->topLevelItem(0)->text(0) : QStringLiteral("<no tree>");
    };
    const QString before = rootText();
    ASSERT_FALSE(before.isEmpty());
    QAction* save = menuItem(ID_FILE_SAVE);
    ASSERT_TRUE(save);
    ASSERT_TRUE(shownEnabled(save));
    const int dialogsBefore = int(dialogs.shown.size());
    trigger(save, save->text());
    EXPECT_EQ(rootText(), before);
    // A question on the way (the launcher's index name) opens over the main window.
    for (int i = dialogsBefore; i < dialogs.shown.size(); ++i) {
        const QPoint offset = dialogs.shownGeometry[i].center() - frame()->frameGeometry().center();
        const QRect f = frame()->frameGeometry(), d = dialogs.shownGeometry[i];
        EXPECT_LE(offset.manhattanLength(), 80) << dialogs.shown[i].toStdString() << " opened away from the main window: at " << d.x() << ","
                                                << d.y() << " " << d.width() << "x" << d.height() << ", the window at " << f.x() << "," << f.y()
                                                << " " << f.width() << "x" << f.height();
    }
}

// The status bar's photo counts follow a recount of the chosen folder at once (an edit that
// completes a photo, an import): no click is needed to see them.
TEST_F(UserRoad, ThePhotoCountPaneFollowsARecountWithoutAClick)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    auto* pane = frame()->findChild<QLabel*>(QStringLiteral("PhotoCountPane"));
    ASSERT_TRUE(pane);
    settle();
    ASSERT_TRUE(pane->text().contains(QStringLiteral("未入力写真 0枚"))) << pane->text().toStdString();
    // What the sorting tree hands over after it counted again: one photo of the folder incomplete.
    SortFolderInfo info = doc()->GetSelectedFolderInfo();
    info.incompleteCount = 1;
    info.subtreeIncompleteCount = 1;
    doc()->SetSelectedFolderInfo(info);
    settle();
    EXPECT_TRUE(pane->text().contains(QStringLiteral("(内 未入力写真 1枚)"))) << pane->text().toStdString();
}
