// A new user's first days on the sample work: the detail screen's as-built commands, printing
// after an album switch, the recent list, the work-type choice, and the program's end without a
// work.
#include "roadfixture.h"

#include "asbuiltpastesettingsdlg.h"
#include "asbuiltrows.h"
#include "checktreectrl.h"
#include "commandids.h"
#include "itemvaluetext.h"
#include "mainprogram.h"
#include "makercontrols.h"
#include "registrysettings.h"
#include "workphotostore.h"
#include "zavelocalbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using namespace road;

namespace {
class FirstDays : public StartedSampleWork {
protected:
    // 工種選択's list of sets: 道路改良工事 opened with 開く(&O); false while the list lacks it.
    static bool openRoadImprovementSet(CWorkTypeSetListDlg* list)
    {
        const QList<QTreeWidgetItem*> road = list->List()->findItems(QStringLiteral("道路改良工事"), Qt::MatchExactly);
        if (road.isEmpty()) return false;
        list->List()->setCurrentItem(road.first());
        EXPECT_TRUE(clickButton(list, QStringLiteral("開く(&O)")));
        return true;
    }
    // The item "7" (施工管理値) of a photo as stored.
    QString constructionValue(qint32 photoId)
    {
        QString value;
        if (CWorkPhotoStore* store = app->GetWorkPhotoStore())
            store->ItemValues()->GetItemValueText(QStringLiteral("7"), &value, QString::number(photoId), 1, 0);
        return value;
    }
    // A cell of the link window's point table typed as a user types it, ended with Enter.
    static void typeCell(QTableWidget* table, int row, int column, const QString& text)
    {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        // The cell chosen with the arrow keys' place and F2 opens its editor.
        table->setCurrentCell(row, column);
        QTest::keyClick(table, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The cell's own editor (the one of the cell before may not be gone yet).
        for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->geometry().contains(cell.center())) editor = e;
        ASSERT_TRUE(editor) << "no editor opened in the cell";
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The closed editor goes as the event loop runs on.
        settleEvents();
    }
};
}  // namespace

// 出来形 shows menu 156 at the button; its 出来形貼り付け設定 and ツール > 出来形リンク設定 open the
// paste settings; 出来形リンク first prepares the control's data (62616 while its folder cannot be
// made, again at the next attempt), then opens the link's window, whose typed point pasted into
// the photo becomes its 施工管理値.
TEST_F(FirstDays, TheDetailScreensAsBuiltCommandsReachTheirDialogsAndPaste)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const qint32 photoId = list->GetRowPhotoId(0);
    const QString work = app->GetWorkFolder();
    ASSERT_TRUE(QFileInfo(work).isDir()) << work.toStdString();
    // A file where the control keeps its data: preparing fails until it is gone.
    const QString blocker = QDir(work).filePath(QStringLiteral("Korbeth"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString drawing = TestEnv::root() + QStringLiteral("/mamezu.png");
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(drawing));
    }
    const int settingsBefore = AsBuiltRows::ReadPasteSettings();
    QStringList shownInside;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        // 出来形 → menu 156 at the button's corner.
        QPushButton* asBuilt = nullptr;
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("出来形")) asBuilt = b;
        ASSERT_TRUE(asBuilt && asBuilt->isEnabled());
        QTest::mouseClick(asBuilt, Qt::LeftButton);
        QMenu* menu = screen.findChild<QMenu*>(QStringLiteral("156"));
        ASSERT_TRUE(menu && menu->isVisible());
        EXPECT_EQ(menu->geometry().topLeft(), asBuilt->mapToGlobal(QPoint(0, 0)));
        QAction* link = nullptr;
        QAction* settings = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->text() == QStringLiteral("出来形リンク(&L)...")) link = a;
            if (a->text() == QStringLiteral("出来形貼り付け設定(&S)...")) settings = a;
        }
        ASSERT_TRUE(link && settings);
        EXPECT_TRUE(link->isEnabled());

        // 出来形貼り付け設定: the dialog, wide enough for its caption in a title bar, its 豆図名 box
        // ticked and OK.
        bool settingsShown = false;
        int width = 0, captionNeeds = 0;
        dialogs.handler = [&](QDialog* d) {
            auto* dlg = qobject_cast<CAsBuiltPasteSettingsDlg*>(d);
            if (!dlg) return false;
            settingsShown = dlg->isEnabled();
            width = dlg->width();
            captionNeeds = captionRoom(dlg->windowTitle());
            QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
            dlg->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/asbuilt-paste-settings.png"));
            dlg->Box(3)->setFocus();
            QTest::keyClick(dlg->Box(3), Qt::Key_Space);
            dlg->accept();
            return true;
        };
        menu->hide();
        settings->trigger();
        settle();
        EXPECT_TRUE(settingsShown) << dialogs.shown.join(u'|').toStdString();
        EXPECT_GE(width, captionNeeds);
        EXPECT_EQ(AsBuiltRows::ReadPasteSettings(), settingsBefore ^ 8);
        // ツール > 出来形リンク設定 opens it too.
        settingsShown = false;
        QAction* toolsSettings = nullptr;
        QAction* toolsLink = nullptr;
        for (QAction* a : screen.findChildren<QAction*>()) {
            if (a->text() == QStringLiteral("出来形リンク設定(&S)...")) toolsSettings = a;
            if (a->text() == QStringLiteral("出来形リンク(&L)...") && a != link) toolsLink = a;
        }
        ASSERT_TRUE(toolsSettings && toolsLink);
        toolsSettings->trigger();
        settle();
        EXPECT_TRUE(settingsShown);
        EXPECT_EQ(AsBuiltRows::ReadPasteSettings(), settingsBefore);

        // 出来形リンク while the data cannot be prepared: 62616, no window.
        dialogs.handler = [&](QDialog* d) {
            shownInside << QString::fromLatin1(d->metaObject()->className());
            return false;
        };
        messages.clear();
        link->trigger();
        settle();
        EXPECT_EQ(messages, QStringList{QStringLiteral("出来形データの初期設定に失敗しました。")});
        EXPECT_TRUE(shownInside.isEmpty()) << shownInside.join(u'|').toStdString();
        EXPECT_EQ(frame()->WasAsBuiltLinkUsed(), 0);

        // The next attempt prepares again: the window, a point typed, 貼り付け.
        ASSERT_TRUE(QFile::remove(blocker));
        messages.clear();
        bool linked = false;
        dialogs.handler = [&](QDialog* d) {
            if (d->objectName() != QLatin1String("KorbethLink")) return false;
            linked = d->isEnabled();
            auto* station = d->findChild<QLineEdit*>(QStringLiteral("station"));
            auto* file = d->findChild<QLineEdit*>(QStringLiteral("drawingFile"));
            auto* table = d->findChild<QTableWidget*>(QStringLiteral("points"));
            EXPECT_TRUE(station && file && table);
            if (!station || !file || !table) return false;
            QTest::keyClicks(station, QStringLiteral("No.12+5.0"));
            QTest::keyClicks(file, drawing);
            typeCell(table, 0, 0, QStringLiteral("P1"));
            typeCell(table, 0, 1, QStringLiteral("1.20"));
            typeCell(table, 0, 2, QStringLiteral("1.25"));
            EXPECT_EQ(table->item(0, 2) ? table->item(0, 2)->text() : QString(), QStringLiteral("1.25"));
            QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
            d->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/asbuilt-link.png"));
            EXPECT_TRUE(clickButton(d, QStringLiteral("貼り付け")));
            EXPECT_TRUE(clickButton(d, QStringLiteral("閉じる")));
            return true;
        };
        toolsLink->trigger();
        settle();
        EXPECT_TRUE(linked) << dialogs.shown.join(u'|').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(frame()->WasAsBuiltLinkUsed(), 1);
        EXPECT_TRUE(QFileInfo(blocker).isDir());
        dialogs.handler = {};
    }));
    EXPECT_EQ(constructionValue(photoId), QStringLiteral("P1, 設計値 1.20, 実測値 1.25 ")) << constructionValue(photoId).toStdString();
}

// ｱﾙﾊﾞﾑ切替 cancelled in the one-tier sorting view leaves printing off there: the album is not
// shown, so neither 印刷 nor its toolbar button prints it.
TEST_F(FirstDays, PrintingStaysOffInTheSortingViewAfterACancelledAlbumSwitch)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    QAction* print = menuItem(ID_FILE_PRINT);
    ASSERT_TRUE(print);
    EXPECT_FALSE(shownEnabled(print));
    QAction* switchButton = nullptr;
    for (QAction* a : frame()->mainToolBar()->actions())
        if (CommandRouter::idOf(a) == ID_ALBUM_SWITCH) switchButton = a;
    ASSERT_TRUE(switchButton && switchButton->isEnabled());
    trigger(switchButton, QStringLiteral("ｱﾙﾊﾞﾑ切替"));  // its chooser closed as キャンセル
    ASSERT_TRUE(dialogs.shown.join(u'|').contains(QStringLiteral("CAlbumChooserDlg"))) << dialogs.shown.join(u'|').toStdString();
    router()->updateIdle();
    EXPECT_FALSE(shownEnabled(print));
    for (QAction* a : frame()->mainToolBar()->actions())
        if (CommandRouter::idOf(a) == ID_FILE_PRINT) EXPECT_FALSE(a->isEnabled());
    // Where the album is shown it prints.
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    EXPECT_TRUE(shownEnabled(print));
}

// The main window's frame, title bar included, lies inside the screen's work area at the start,
// also when a position was stored (the title bar and close box stay in reach).
TEST_F(FirstDays, TheMainWindowsFrameIsInsideTheWorkArea)
{
    const QRect work = frame()->screen()->availableGeometry();
    EXPECT_TRUE(work.contains(frame()->frameGeometry())) << frame()->frameGeometry().x() << "," << frame()->frameGeometry().y();
    EXPECT_EQ(frame()->frameGeometry(), work);
    watchdog.arm(QStringLiteral("exit"), 60);
    frame()->close();
    settle();
    endProgram();
    const QRect stored(work.left() + 10, work.top(), work.width() - 20, work.height() - 10);
    CRegistrySettings().SaveMainWindowPosition(stored, false);
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(frame()->frameGeometry(), stored);
}

// 仕分け > 工種選択 ended by 工種の選択's OK: its list closes right after it, and the main window has
// the keyboard again (Alt+F opens ファイル) without a click, as after a new work's first start.
TEST_F(FirstDays, TheKeyboardIsBackInTheMainWindowAfterTheWorkTypeChoice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the keyboard's focus is the X server's";
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    ASSERT_TRUE(showTreeMode(0, 0));
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    bool chosen = false;
    dialogs.handler = [&](QDialog* d) {
        if (auto* list = qobject_cast<CWorkTypeSetListDlg*>(d)) return openRoadImprovementSet(list);
        auto* choice = qobject_cast<CWorkTypeSelectDlg*>(d);
        if (!choice) return false;
        chosen = true;
        choice->accept();
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_WORKTYPE_SELECT, 60));
    dialogs.handler = {};
    ASSERT_TRUE(chosen) << dialogs.shown.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(expectTheKeyboardBackInTheMainWindow());
}

// 仕分け > 工種選択 on a work that uses the set's work types: they stand ticked and counted when
// "工種の選択" opens, and a folder with some of its folders unticked shows a partial tick.
TEST_F(FirstDays, TheWorkTypeChoiceShowsTheWorkTypesInUse)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    ASSERT_TRUE(showTreeMode(0, 0));
    bool chosen = false;
    int ticked = 0, partial = 0, partialWithoutReason = 0;
    QString tip;
    dialogs.handler = [&](QDialog* d) {
        if (auto* list = qobject_cast<CWorkTypeSetListDlg*>(d)) {
            if (!openRoadImprovementSet(list)) return false;
            // The choice was cancelled: the list stays until it is closed.
            if (list->isVisible()) list->reject();
            return true;
        }
        auto* choice = qobject_cast<CWorkTypeSelectDlg*>(d);
        if (!choice) return false;
        chosen = true;
        CheckTreeCtrl* tree = choice->Tree();
        ticked = choice->TickedCount();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->checkState(0) != Qt::PartiallyChecked) continue;
            ++partial;
            bool unticked = false;
            for (QTreeWidgetItemIterator below(*it); *below && !unticked; ++below) {
                if (*below == *it) continue;
                QTreeWidgetItem* up = (*below)->parent();
                while (up && up != *it) up = up->parent();
                if (!up) break;
                unticked = tree->GetCheck(*below) == 0;
            }
            if (!unticked || tree->GetCheck(*it) != 1) ++partialWithoutReason;
        }
        for (QLabel* l : choice->findChildren<QLabel*>())
            if (l->text().endsWith(QStringLiteral("項目選択"))) tip = l->text();
        choice->reject();
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_WORKTYPE_SELECT, 60));
    dialogs.handler = {};
    ASSERT_TRUE(chosen) << dialogs.shown.join(u'|').toStdString();
    EXPECT_GT(ticked, 0);
    EXPECT_EQ(tip, QStringLiteral("%1 項目選択").arg(ticked));
    EXPECT_GT(partial, 0);
    EXPECT_EQ(partialWithoutReason, 0);
}

// The program ends without a work open: a failure for whoever started it (no launch path, the
// first dialog cancelled, a damaged work whose backup was refused), and the message of a start
// without a launch path says how the program is started.
TEST(FirstStart, EndingWithoutAWorkIsAFailedRun)
{
    TestEnv::seedProgramFolder();
    qputenv("RZ_RUNTIME_DIR", (TestEnv::root() + QStringLiteral("/run")).toLocal8Bit());
    InstallQtJapaneseTranslations();
    QStringList messages;
    MessageBoxScript::set([&](const ShownMessage& m) {
        messages << m.text;
        return MessageBoxScript::defaultAnswer(m);
    });
    Watchdog watchdog;
    watchdog.arm(QStringLiteral("no launch path"), 60);
    EXPECT_EQ(RunMainProgram({QStringLiteral("Rovezeru")}), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("サーバーとの接続に失敗しました。"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("起動パスを引数にして起動します"))) << messages[0].toStdString();

    // A new work's first dialog (編集モードの選択) ended with Enter, its default キャンセル.
    QString launchPath;
    ASSERT_NO_FATAL_FAILURE(MakeLocalBook(QStringLiteral("新しい工事"), &launchPath));
    messages.clear();
    DialogCloser dialogs;
    bool asked = false;
    dialogs.handler = [&](QDialog* d) {
        auto* mode = qobject_cast<CEditModeSelectDlg*>(d);
        if (!mode) return false;
        asked = true;
        QTest::keyClick(mode, Qt::Key_Return);
        return true;
    };
    watchdog.arm(QStringLiteral("edit mode cancelled"), 60);
    EXPECT_EQ(RunMainProgram({QStringLiteral("Rovezeru"), launchPath}), 1);
    watchdog.disarm();
    EXPECT_TRUE(asked) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    // A work whose Photo.mdb is no database: its backup offered and refused (いいえ), the empty
    // window then closed by the user.
    SampleBook refused;
    ASSERT_NO_FATAL_FAILURE(MakeSampleBook(3, &refused, QStringLiteral("Refused")));
    const QString album = refused.infoFile.chopped(4) + u'/';
    ASSERT_TRUE(QFileInfo(album + QStringLiteral("Backup/SV_Photo.mdb")).isFile());
    {
        QFile photo(album + QStringLiteral("Photo.mdb"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        photo.write("not a database\n");
    }
    messages.clear();
    dialogs.handler = {};
    MessageBoxScript::set([&](const ShownMessage& m) {
        messages << m.text;
        if (!m.text.contains(QStringLiteral("バックアップ（"))) return MessageBoxScript::defaultAnswer(m);
        // While the question is up the window's idle pass runs, as under a message box's own loop.
        if (auto* running = dynamic_cast<CVidavuApp*>(GetAppContext())) running->GetRouter()->scheduleIdleUpdate();
        settleEvents();
        QTimer::singleShot(0, qApp, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<CMainFrame*>(w)) w->close();
        });
        return int(IDNO);
    });
    watchdog.arm(QStringLiteral("the damaged work refused"), 60);
    EXPECT_EQ(RunMainProgram({QStringLiteral("Rovezeru"), refused.launchPath}), 1);
    watchdog.disarm();
    EXPECT_EQ(messages.filter(QStringLiteral("バックアップ（")).size(), 1) << messages.join(u'|').toStdString();
    MessageBoxScript::clear();
    qunsetenv("RZ_RUNTIME_DIR");
}
