// A site engineer's day on the started sample work: photos in, their information changed in the
// detail screen, the trees, the work information's code choices, the page header, the end.
#include "roadfixture.h"

#include "aphotoviewex.h"
#include "atreeview.h"
#include "camerapicture.h"
#include "commandids.h"
#include "datepickerdlg.h"
#include "gridcontrol.h"
#include "gridtyping.h"
#include "imagecomments.h"
#include "itemvaluetext.h"
#include "layoutprogram.h"
#include "mtreectrl.h"
#include "orderercontractorpage.h"
#include "photoitempane.h"
#include "spreadsheetex.h"
#include "workdetailpage.h"
#include "workinfosheet.h"
#include "workphotostore.h"

#include <QBuffer>
#include <array>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>
#include <QTest>
#include <QTreeWidget>

using namespace road;

namespace {
class WorkDayRoad : public StartedSampleWork {
protected:
    // The stored values of an item of every photo, by photo id.
    QMap<qint32, QString> itemValues(const QString& itemId, int upTo = 200)
    {
        QMap<qint32, QString> out;
        CWorkPhotoStore* store = frame()->GetWorkPhotoStore();
        if (!store || !store->ItemValues()) return out;
        for (qint32 id = 1; id <= upTo; ++id) {
            QString v;
            if (store->ItemValues()->GetPhotoItemValue(QString::number(id), itemId, &v, 0, 0) == 0 && !v.isEmpty()) out.insert(id, v);
        }
        return out;
    }
    // The pane's tree switched to a mode through its list, as the user picks it.
    CmTreeCtrl* showTreeMode(int row, int mode)
    {
        CATreeView* pane = frame()->treeView(row);
        if (!pane) return nullptr;
        auto* modes = pane->findChild<QComboBox*>();
        if (!modes) return nullptr;
        modes->setCurrentIndex(mode);
        emit modes->activated(mode);
        settle();
        return pane->Tree();
    }
    static QStringList itemTexts(QTreeWidget* tree)
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) texts << (*it)->text(0);
        return texts;
    }
};
}  // namespace

// A camera file whose picture data was cut off in the copy keeps its whole EXIF block in front:
// 画像取込 files the photo under the day the camera wrote, not the day of the file.
TEST_F(WorkDayRoad, ImportedCameraFileCutOffInItsPictureDataGetsItsExifShootingDate)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter w(&buffer, "jpeg");
        w.setQuality(92);
        ASSERT_TRUE(w.write(cameraPicture(QSize(800, 600))));
    }
    CImageComments exif;
    ASSERT_TRUE(exif.SetExifText(kExifDateTimeOriginal, QStringLiteral("2021:07:19 08:30:00")));
    ASSERT_EQ(exif.WriteToNewPicture(bytes, 800, 600), 1);
    const qsizetype scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    const QString folder = TestEnv::root() + QStringLiteral("/camera");
    QDir().mkpath(folder);
    // Cut within the tables in front of the picture data, and within the picture data.
    const QList<qsizetype> cuts = {scan - 40, scan + (bytes.size() - scan) / 2};
    QStringList files;
    for (int i = 0; i < cuts.size(); ++i) {
        const QString path = folder + QStringLiteral("/CUT_%1.JPG").arg(i);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(cuts[i]));
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2025, 1, 2), QTime(12, 0)), QFileDevice::FileModificationTime));
        files << path;
    }
    const QMap<qint32, QString> before = itemValues(QStringLiteral("6"));

    dialogs.handler = [&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return false;
        fd->setDirectory(folder);
        fd->selectFile(QStringLiteral("\"CUT_0.JPG\" \"CUT_1.JPG\""));
        QMetaObject::invokeMethod(fd, "accept");
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 60));
    dialogs.handler = nullptr;

    QMap<qint32, QString> added = itemValues(QStringLiteral("6"));
    for (auto it = before.cbegin(); it != before.cend(); ++it) added.remove(it.key());
    ASSERT_EQ(added.size(), 2) << messages.join(u'|').toStdString() << " / " << dialogs.shown.join(u'|').toStdString();
    for (const QString& date : added) EXPECT_EQ(date, QStringLiteral("2021/7/19"));
}

// 画像取込 and フォルダ取込 for a user whose home has no Documents folder (a new desktop account):
// each dialog opens on a folder that is there, with nothing typed into its name field.
TEST_F(WorkDayRoad, TheImportDialogsOpenWithAnEmptyNameFieldWhereTheDocumentsFolderIsMissing)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    struct Env {
        const char* name;
        bool set;
        QByteArray value;
    };
    const std::array<Env, 2> kept = {Env{"HOME", qEnvironmentVariableIsSet("HOME"), qgetenv("HOME")},
                                      Env{"XDG_CONFIG_HOME", qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), qgetenv("XDG_CONFIG_HOME")}};
    const auto restore = qScopeGuard([&] {
        for (const Env& e : kept) e.set ? qputenv(e.name, e.value) : qunsetenv(e.name);
    });
    const QString home = TestEnv::root() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("HOME", home.toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    ASSERT_FALSE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));

    for (const auto& [command, name] : {std::pair{ID_IMPORT_PHOTOS, QStringLiteral("画像取込")}, std::pair{ID_IMPORT_FOLDER, QStringLiteral("フォルダ取込")}}) {
        SCOPED_TRACE(name.toStdString());
        if (command == ID_IMPORT_FOLDER) {
            // From the classification tree's top item, as a 写真-大分類.
            CmTreeCtrl* tree = showTreeMode(0, 0);
            ASSERT_TRUE(tree && tree->topLevelItemCount() > 0);
            tree->setCurrentItem(tree->topLevelItem(0));
            settle();
        }
        bool shown = false;
        QString typed, folder;
        dialogs.handler = [&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd) return false;
            shown = true;
            if (auto* field = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) typed = field->text();
            else typed = QStringLiteral("(no name field)");
            folder = fd->directory().absolutePath();
            fd->reject();
            return true;
        };
        QAction* item = menuItem(command);
        ASSERT_TRUE(shownEnabled(item));
        trigger(item, name, 60);
        dialogs.handler = nullptr;
        ASSERT_TRUE(shown) << dialogs.shown.join(u'|').toStdString();
        EXPECT_EQ(typed, QString());
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
}

namespace {
// The detail screen's item grid row of an item id, or 0.
int itemRow(CGridControl* grid, qint32 itemId)
{
    for (int r = 1; r <= grid->GridRows(); ++r)
        if (grid->CellText(CPhotoItemPane::kColId, r) == QString::number(itemId)) return r;
    return 0;
}
// Texts of the tree's items that start with prefix.
QStringList itemsStartingWith(QTreeWidget* tree, const QString& prefix)
{
    QStringList found;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).startsWith(prefix)) found << (*it)->text(0);
    return found;
}
}  // namespace

// A shooting date changed in the detail screen to a day the work has no folder for: the date
// tree shows the new day with the photo as soon as the screen closes, and the old day one less.
TEST_F(WorkDayRoad, ADateChangedInTheDetailScreenToANewDayShowsThatDayInTheDateTree)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    CmTreeCtrl* tree = showTreeMode(0, 2);
    ASSERT_TRUE(tree);
    ASSERT_TRUE(itemsStartingWith(tree, QStringLiteral("25日")).isEmpty()) << itemTexts(tree).join(u'|').toStdString();
    // The first day that holds photos, chosen; its first photo opened by a double click.
    QTreeWidgetItem* day = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !day; ++it)
        if ((*it)->text(0).contains(QStringLiteral("日")) && (*it)->childCount() == 0) day = *it;
    ASSERT_TRUE(day) << itemTexts(tree).join(u'|').toStdString();
    tree->setCurrentItem(day);
    settle();
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);

    bool picked = false;
    dialogs.handler = [&](QDialog* d) {
        const QString name = QString::fromLatin1(d->metaObject()->className());
        if (name == QLatin1String("DatePickerDlg")) {
            auto* picker = static_cast<DatePickerDlg*>(d);
            picker->calendar()->setSelectedDate(QDate(2024, 6, 25));
            for (QPushButton* b : picker->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) b->click();
            picked = true;
            return true;
        }
        if (!name.startsWith(QLatin1String("CPhotoDetailDlg"))) return false;
        auto* pane = d->findChild<CPhotoItemPane*>();
        if (!pane) return false;
        CGridControl* grid = pane->grid();
        const int row = itemRow(grid, 6);
        if (row < 1) return false;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, gridtyping::cellCentre(grid, CPhotoItemPane::kColButton, row));
        d->close();
        return true;
    };
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    watchdog.arm(QStringLiteral("detail screen"), 60);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    settle();
    watchdog.disarm();
    dialogs.handler = nullptr;
    ASSERT_TRUE(picked) << dialogs.shown.join(u'|').toStdString();

    // The new day is there at once and, chosen, lists the photo.
    QTreeWidgetItem* newDay = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("25日")) newDay = *it;
    ASSERT_TRUE(newDay) << itemTexts(tree).join(u'|').toStdString();
    EXPECT_EQ(newDay->parent() ? newDay->parent()->text(0) : QString(), QStringLiteral("6月"));
    tree->setCurrentItem(newDay);
    settle();
    EXPECT_EQ(list->count(), 1);
}

// Every sample photo has its shooting place: 撮影箇所一覧 shows the three places, not every photo
// as unsorted.
TEST_F(WorkDayRoad, TheSamplePhotosStandUnderTheirShootingPlaces)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    CmTreeCtrl* tree = showTreeMode(0, 1);
    ASSERT_TRUE(tree);
    const QStringList texts = itemTexts(tree);
    for (const QString& place : {QStringLiteral("No.1+00～No.3+00"), QStringLiteral("No.3+00～No.5+00"), QStringLiteral("No.5+00～No.6+00 左側")})
        EXPECT_EQ(itemsStartingWith(tree, place).size(), 1) << place.toStdString() << " in " << texts.join(u'|').toStdString();
    for (const QString& unsorted : itemsStartingWith(tree, QStringLiteral("未仕分け")))
        EXPECT_FALSE(unsorted.contains(QStringLiteral("36"))) << unsorted.toStdString();
}

// 工事情報's 参照 buttons of 工種, 住所 and 発注者コード each open their code choice.
TEST_F(WorkDayRoad, EveryCodeReferenceOfTheWorkInformationOpensItsCodes)
{
    QStringList clicked;
    dialogs.handler = [&](QDialog* d) {
        auto* sheet = qobject_cast<CWorkInfoSheet*>(d);
        if (!sheet) return false;
        const auto clickOn = [&](auto* page, int id, const QString& what) {
            auto* button = page ? qobject_cast<QPushButton*>(page->item(id)) : nullptr;
            if (!button) return;
            clicked << what;
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
        };
        for (int tab = 0; tab < sheet->tabBar()->count(); ++tab) {
            sheet->tabBar()->setCurrentIndex(tab);
            settle();
            for (CWorkDetailPage* page : sheet->findChildren<CWorkDetailPage*>())
                if (page->isVisible()) {
                    clickOn(page, 1055, QStringLiteral("工種"));
                    clickOn(page, 1057, QStringLiteral("住所"));
                }
            for (COrdererContractorPage* page : sheet->findChildren<COrdererContractorPage*>())
                if (page->isVisible()) clickOn(page, 1103, QStringLiteral("発注者コード"));
        }
        sheet->reject();
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_WORK_INFO, 60));
    dialogs.handler = nullptr;
    EXPECT_EQ(clicked, (QStringList{QStringLiteral("工種"), QStringLiteral("住所"), QStringLiteral("発注者コード")}));
    QStringList choices;
    for (const QString& shown : std::as_const(dialogs.shown))
        if (shown.startsWith(QLatin1String("CCodeSelectDlg:"))) choices << shown.mid(15);
    EXPECT_EQ(choices, (QStringList{QStringLiteral("工種-工法型式選択画面"), QStringLiteral("住所選択画面"), QStringLiteral("発注者情報選択画面")}))
        << dialogs.shown.join(u'|').toStdString() << " / " << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// ヘッダー/フッター変更 with the header set to "工事名": the page shows the work's 工事名称 at the
// top, as the footer shows its page number.
TEST_F(WorkDayRoad, AHeaderOfTheWorkNameShowsTheWorksName)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    CVidavuView* view = albumView();
    ASSERT_TRUE(view);
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    // The top of page 1 as the view renders it, kept for a look.
    const auto headerStrip = [&](const QString& name) {
        const QString path = shots + QStringLiteral("/road-header-%1.jpg").arg(name);
        if (!view->RenderPageImage(1, path)) return QImage();
        const QImage strip = QImage(path).copy(0, 0, QImage(path).width(), QImage(path).height() / 10);
        strip.save(shots + QStringLiteral("/road-header-%1.png").arg(name));
        return strip;
    };
    const QImage before = headerStrip(QStringLiteral("before"));
    ASSERT_FALSE(before.isNull());

    bool set = false;
    dialogs.handler = [&](QDialog* d) {
        if (!d->inherits("CHeaderFooterDlg")) return false;
        const QList<QComboBox*> lists = d->findChildren<QComboBox*>();
        // The header's position and content lists come first.
        if (lists.size() < 4) return false;
        lists[0]->setCurrentIndex(1);
        lists[1]->setCurrentIndex(lists[1]->findText(QStringLiteral("工事名")));
        set = lists[1]->currentText() == QStringLiteral("工事名") && lists[1]->isEnabled();
        if (auto* box = d->findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Ok)->click();
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_HEADER_FOOTER, 60));
    dialogs.handler = nullptr;
    ASSERT_TRUE(set) << dialogs.shown.join(u'|').toStdString();

    const QImage after = headerStrip(QStringLiteral("work-name"));
    ASSERT_FALSE(after.isNull());
    EXPECT_NE(before, after) << "the page's header shows nothing";
    EXPECT_EQ(view->PageFieldText(1, QStringLiteral("工事名")), QStringLiteral("令和6年度 サンプル市道改良工事"));
}

// A page of another template (the layout program's choice: "Ａ４縦 写真２枚"): its header line takes
// "工事名" through ヘッダー/フッター変更 and shows the work's 工事名称, and the name typed anew
// in 工事情報 afterwards.
TEST_F(WorkDayRoad, AHeaderOfTheWorkNameShowsOnAPageOfAnotherTemplate)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    CVidavuView* view = albumView();
    ASSERT_TRUE(view);
    const auto selectPageOne = [&] {
        settle();
        ASSERT_NO_FATAL_FAILURE(selectFirstPage());
        ASSERT_NE(view->GetSelectionType(), 0);
    };

    // The layout program answers as a user choosing template 2 in it does.
    const QString program = TestEnv::programFolder() + QStringLiteral("/Plexor");
    const QString kept = program + QStringLiteral(".kept");
    QFile::remove(kept);
    if (QFile::exists(program)) ASSERT_TRUE(QFile::rename(program, kept));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '2,1,1,0\\r\\n' > '" + LayoutSelectResultPath().toUtf8() + "'\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ReadOwner);
    }
    ASSERT_NO_FATAL_FAILURE(selectPageOne());
    const int pages = doc()->GetPageCount();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_LAYOUT_INSERT, 60));
    QFile::remove(program);
    if (QFile::exists(kept)) QFile::rename(kept, program);
    ASSERT_EQ(doc()->GetPageCount(), pages + 1) << messages.join(u'|').toStdString();
    ASSERT_EQ(doc()->GetPageIndex()->GetPageFrameCount(1), 2) << "page 1 is not the two-photo template";

    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const auto headerStrip = [&](const QString& name) {
        const QString path = shots + QStringLiteral("/road-other-header-%1.jpg").arg(name);
        if (!view->RenderPageImage(1, path)) return QImage();
        const QImage page(path);
        const QImage strip = page.copy(0, 0, page.width(), page.height() / 20);
        strip.save(shots + QStringLiteral("/road-other-header-%1.png").arg(name));
        return strip;
    };
    // Dark pixels of the strip: the header's black text (the frames' outlines are grey).
    const auto ink = [](const QImage& strip) {
        int dark = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x) dark += qGray(strip.pixel(x, y)) < 96 ? 1 : 0;
        return dark;
    };
    const QImage empty = headerStrip(QStringLiteral("none"));
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(ink(empty), 0);

    ASSERT_NO_FATAL_FAILURE(selectPageOne());
    bool set = false;
    dialogs.handler = [&](QDialog* d) {
        if (!d->inherits("CHeaderFooterDlg")) return false;
        const QList<QComboBox*> lists = d->findChildren<QComboBox*>();
        if (lists.size() < 4) return false;
        lists[1]->setCurrentIndex(lists[1]->findText(QStringLiteral("工事名")));
        set = lists[1]->currentText() == QStringLiteral("工事名") && lists[1]->isEnabled();
        if (auto* box = d->findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Ok)->click();
        return true;
    };
    trigger(menuItem(ID_HEADER_FOOTER), QStringLiteral("ヘッダー/フッター変更"), 60);
    dialogs.handler = nullptr;
    ASSERT_TRUE(set) << dialogs.shown.join(u'|').toStdString();
    const QImage named = headerStrip(QStringLiteral("work-name"));
    EXPECT_GT(ink(named), 100) << "the header of the two-photo page shows nothing";

    // 工事名称 typed anew in 工事情報.
    const QString renamed = QStringLiteral("市道三号線舗装工事");
    bool typed = false, saved = false;
    dialogs.handler = [&](QDialog* d) {
        auto* sheet = qobject_cast<CWorkInfoSheet*>(d);
        if (!sheet) return false;
        auto* field = sheet->GetPage(0) ? qobject_cast<QLineEdit*>(sheet->GetPage(0)->item(1051)) : nullptr;
        if (field) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            // Each character as the input method hands it over.
            for (const QChar c : renamed) {
                QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            QTest::keyClick(field, Qt::Key_Tab);
            typed = field->text() == renamed;
        }
        for (QPushButton* b : sheet->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) b->click();
        // A sheet that refused its values stays open: closed here, the test fails below.
        if (sheet->isVisible()) sheet->reject();
        else saved = true;
        return true;
    };
    trigger(menuItem(ID_WORK_INFO), QStringLiteral("工事情報"), 60);
    dialogs.handler = nullptr;
    ASSERT_TRUE(typed);
    ASSERT_TRUE(saved) << messages.join(u'|').toStdString();
    EXPECT_EQ(view->PageFieldText(1, QStringLiteral("工事名")), renamed) << messages.join(u'|').toStdString();
    const QImage renamedStrip = headerStrip(QStringLiteral("renamed"));
    EXPECT_GT(ink(renamedStrip), 100);
    EXPECT_NE(renamedStrip, named) << "the header kept the old name";
}

// The detail screen of a work nobody has typed titles in yet: 写真タイトル offers the standard's
// list with its guide, and on the text tab ツール → 用語辞書 puts a chosen word into the text.
TEST_F(WorkDayRoad, TheDetailScreenOffersPhotoTitlesAndTheWordDictionary)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    QStringList titles;
    QString guide, typed;
    bool dictionaryEnabled = false, wordChosen = false;
    dialogs.handler = [&](QDialog* d) {
        if (d->windowTitle() == QStringLiteral("測量辞書")) {
            auto* words = d->findChild<QListWidget*>();
            const QList<QListWidgetItem*> found = words ? words->findItems(QStringLiteral("測点"), Qt::MatchExactly) : QList<QListWidgetItem*>();
            if (found.isEmpty()) return false;
            QTest::mouseClick(words->viewport(), Qt::LeftButton, {}, words->visualItemRect(found.first()).center());
            auto* box = d->findChild<QDialogButtonBox*>();
            if (!box) return false;
            box->button(QDialogButtonBox::Ok)->click();
            wordChosen = true;
            return true;
        }
        if (!d->inherits("CPhotoDetailDlg")) return false;
        auto* pane = d->findChild<CPhotoItemPane*>();
        if (!pane) return false;
        CGridControl* grid = pane->grid();
        if (const int row = itemRow(grid, 4); row > 0) {
            titles = grid->ComboList(CPhotoItemPane::kColValue, row).split(u'\t');
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, gridtyping::cellCentre(grid, CPhotoItemPane::kColName, row));
            settle();
            for (QLabel* l : pane->findChildren<QLabel*>())
                if (l->isVisible() && l->text().contains(QStringLiteral("題名"))) guide = l->text();
        }
        auto* tabs = d->findChild<QTabWidget*>();
        if (tabs && tabs->count() > 1) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
            settle();
            for (QAction* a : d->findChildren<QAction*>())
                if (a->text() == QStringLiteral("用語辞書(&D)...")) {
                    dictionaryEnabled = a->isEnabled();
                    if (dictionaryEnabled) a->trigger();
                    settle();
                }
            if (auto* text = tabs->currentWidget()->findChild<QTextEdit*>()) typed = text->toPlainText();
        }
        d->close();
        return true;
    };
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    watchdog.arm(QStringLiteral("detail screen"), 60);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    settle();
    watchdog.disarm();
    dialogs.handler = nullptr;
    EXPECT_TRUE(titles.contains(QStringLiteral("着手前")) && titles.contains(QStringLiteral("施工状況"))) << titles.join(u'|').toStdString();
    EXPECT_FALSE(guide.isEmpty());
    EXPECT_TRUE(dictionaryEnabled) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(wordChosen) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(typed.contains(QStringLiteral("測点"))) << typed.toStdString();
}
