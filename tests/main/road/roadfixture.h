#pragma once
// The main program started in process on the README's sample work (a local book with the
// sample album), its real dialogs shown: every modal dialog that opens is recorded and closed
// (or handed to the test's own handler), messages take their default answer and are recorded,
// and a watchdog ends the run with a message instead of letting a command hang it.
#include "daodatabasepool.h"
#include "albumchooserdlg.h"
#include "albumset.h"
#include "aphotoviewex.h"
#include "atreeview.h"
#include "camerapicture.h"
#include "commandids.h"
#include "commandrouter.h"
#include "datacheckresultdlg.h"
#include "deliveryorderdlg.h"
#include "deliveryoutputdlg.h"
#include "editmodeselectdlg.h"
#include "gridtyping.h"
#include "imagecomments.h"
#include "mainframe.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "nameinputdialog.h"
#include "photodetaildlg.h"
#include "photoitempane.h"
#include "qttranslations.h"
#include "samplebook.h"
#include "standardselectdlg.h"
#include "testenv.h"
#include "vidavuapp.h"
#include "vidavudoc.h"
#include "vidavuframe.h"
#include "vidavuview.h"
#include "worktypeselectdlg.h"
#include "workinfopage.h"
#include "workinfosheet.h"
#include "worktypesetlistdlg.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QProcess>
#include <QCheckBox>
#include <QComboBox>
#include "fontsubstitution.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace road {

// Runs a tool as the user runs it, its output merged; false when it does not end by itself
// within timeoutMs (it is killed) or ends by a signal. *exitCode: the code it ended with.
inline bool RunTool(const QString& program, const QStringList& args, QString* output, int timeoutMs = 120000, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ended = p.waitForFinished(timeoutMs);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    *output = QString::fromUtf8(p.readAll());
    if (exitCode) *exitCode = p.exitCode();
    return ended && p.exitStatus() == QProcess::NormalExit;
}

// A command's exit code (-1 when it did not end by itself or ended by a signal), its output
// into *output.
inline int ExitCodeOf(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QString text;
    int code = -1;
    const bool ended = RunTool(program, args, &text, 120000, &code);
    if (output) *output = text;
    return ended ? code : -1;
}

// A shell command as a user types it; its output when it failed.
inline QString userCommand(const QString& command)
{
    QString output;
    int code = -1;
    if (!RunTool(QStringLiteral("sh"), {QStringLiteral("-c"), command}, &output, 120000, &code)) return QStringLiteral("did not end: ") + command;
    return code == 0 ? QString() : command + QStringLiteral(": ") + output;
}
// A path quoted for the shell.
inline QString inQuotes(const QString& path) { return u'\'' + QDir::cleanPath(path) + u'\''; }

// The messages without the notice 印刷 gives before its dialog when the machine knows no
// printer (printing to a PDF file goes on after it): whether it comes depends on the machine.
inline QStringList withoutNoPrinterNotice(QStringList messages)
{
    messages.removeIf([](const QString& m) { return m.startsWith(QStringLiteral("使用できるプリンターがありません。")); });
    return messages;
}

// Ends the process with a message when an armed step does not finish in time: a command that
// hangs fails the run instead of blocking it (a hang may be a loop that never returns to the
// event loop, so this runs on a thread of its own).
class Watchdog {
public:
    Watchdog()
        : m_thread([this] { run(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void arm(const QString& step, int seconds)
    {
        std::lock_guard lock(m_mutex);
        m_step = step.toStdString();
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        m_armed = true;
        m_wake.notify_all();
    }
    void disarm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed &&
                std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "road: the step \"%s\" hung\n", m_step.c_str());
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false, m_armed = false;
    std::string m_step;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

// Records every modal dialog that is shown and closes it once the event loop runs again,
// unless the test's handler takes it (returns true: the handler closes it itself).
class DialogCloser : public QObject {
public:
    using Handler = std::function<bool(QDialog*)>;
    DialogCloser() { qApp->installEventFilter(this); }
    ~DialogCloser() override { qApp->removeEventFilter(this); }
    Handler handler;
    QStringList shown;         // class name and title of each dialog, in order
    QStringList shownDisabled; // those shown unable to take input
    QList<QRect> shownGeometry; // where each was shown

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->isModal()) return false;
        const QString className = QString::fromLatin1(dialog->metaObject()->className());
        // Waits and progress windows end by themselves when their work is done.
        if (className.contains(QLatin1String("Wait")) || className.contains(QLatin1String("Progress"))) return false;
        const QString name = className + QLatin1Char(':') + dialog->windowTitle();
        // Its place is taken once it is shown (a dialog centres itself in its own show handler,
        // after this filter).
        const qsizetype index = shown.size();
        shown << name;
        shownGeometry << QRect();
        if (!dialog->isEnabled()) shownDisabled << name;
        QPointer<QDialog> target(dialog);
        const Handler h = handler;
        QTimer::singleShot(0, dialog, [this, target, h, index] {
            if (!target || !target->isVisible()) return;
            shownGeometry[index] = target->frameGeometry();
            if (h && h(target)) return;
            target->reject();
        });
        return false;
    }
};

// Runs what the event loop has queued (posted commands, deferred layouts) until it is done.
inline void settleEvents()
{
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The pane's tree shown in a mode through its mode list, as the user picks it (null: no pane).
inline CmTreeCtrl* showTreeMode(CMainFrame* frame, int row, int mode)
{
    CATreeView* pane = frame->treeView(row);
    if (!pane || !pane->ModeList()) return nullptr;
    pane->ModeList()->setCurrentIndex(mode);
    emit pane->ModeList()->activated(mode);
    settleEvents();
    return pane->Tree();
}

// A tree's folder by its text, at any depth (null: none).
inline QTreeWidgetItem* findFolder(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A new work's first start answered as a user answers it: 仕分け, the shipped edition 令和5年3月
// and the supplied work-type set 道路改良工事 with OK.
inline bool chooseStandard(QDialog* d)
{
    auto* chooser = qobject_cast<CStandardSelectDlg*>(d);
    if (!chooser) return false;
    for (QTreeWidgetItemIterator it(chooser->tree()); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0).contains(QStringLiteral("令和5年3月"))) {
            chooser->tree()->setCurrentItem(*it);
            chooser->OnSelect();
            return true;
        }
    return false;
}
inline bool chooseWorkTypeSet(QDialog* d)
{
    if (auto* list = qobject_cast<CWorkTypeSetListDlg*>(d)) {
        const QList<QTreeWidgetItem*> road = list->List()->findItems(QStringLiteral("道路改良工事"), Qt::MatchExactly);
        if (road.isEmpty()) return false;
        list->List()->setCurrentItem(road.first());
        for (QPushButton* b : list->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("開く(&O)")) return b->click(), true;
        return false;
    }
    if (auto* choice = qobject_cast<CWorkTypeSelectDlg*>(d)) {
        choice->accept();
        return true;
    }
    return false;
}
inline bool startNewWork(QDialog* d)
{
    if (auto* mode = qobject_cast<CEditModeSelectDlg*>(d)) return mode->SortingButton()->click(), true;
    return chooseStandard(d) || chooseWorkTypeSet(d);
}

// A folder tree of camera pictures with their shooting dates: `count` pictures spread over four
// levels (level2/level3/level4 below the top), each level holding some.
inline void makePictureTree(const QString& top, int count)
{
    const QImage picture = cameraPicture(QSize(640, 480));
    QString folder = top;
    const int perLevel = qMax(1, count / 4);
    for (int i = 0; i < count; ++i) {
        if (i % perLevel == 0 && i > 0) folder += QStringLiteral("/level%1").arg(i / perLevel + 1);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(picture.save(path, "JPG"));
        CImageComments exif;
        exif.SetExifText(kExifDateTimeOriginal, QStringLiteral("2026:04:%1 10:00:00").arg(1 + i % 20, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(exif.WriteTo(path), 1);
    }
}

// A handler that chooses the named files of a folder in the file dialog that comes next (画像取込's).
inline DialogCloser::Handler choosingFiles(const QString& folder, const QStringList& names)
{
    return [folder, names](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return false;
        fd->setDirectory(folder);
        fd->selectFile(u'"' + names.join(QStringLiteral("\" \"")) + u'"');
        QMetaObject::invokeMethod(fd, "accept");
        return true;
    };
}

// A handler that sets the print dialog that comes next (印刷's) to write the PDF file pdf.
inline DialogCloser::Handler printingToPdf(const QString& pdf)
{
    return [pdf](QDialog* d) {
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !file) return false;
        // The PDF file printer is the list's last entry.
        printers->setCurrentIndex(printers->count() - 1);
        file->setText(pdf);
        d->accept();
        return true;
    };
}

#ifdef PLEXOR_PROGRAM
// The built layout program in the test's program folder (a copy: the folder is the test's
// own), where the main program is told to start it from.
inline void installLayoutProgramCopy()
{
    qputenv("RZ_PROGRAM_DIR", TestEnv::programFolder().toLocal8Bit());
    const QString program = TestEnv::programFolder() + QStringLiteral("/Plexor");
    QFile::remove(program);
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLEXOR_PROGRAM), program));
}
#endif

// フォルダ取込 from the sorting tree's folder named `under` (its top item when empty): the folder
// chosen in its file dialog, under the watchdog. False: no such tree folder, or no file dialog came.
inline bool importFolderUnder(CMainFrame* frame, DialogCloser& dialogs, Watchdog& watchdog, QAction* import, const QString& folder,
                              const QString& under)
{
    CmTreeCtrl* tree = showTreeMode(frame, 0, 0);
    if (!tree || tree->topLevelItemCount() == 0 || !import) return false;
    QTreeWidgetItem* at = under.isEmpty() ? tree->topLevelItem(0) : findFolder(tree, under);
    if (!at) return false;
    tree->setCurrentItem(at);
    settleEvents();
    bool picked = false;
    dialogs.handler = [&](QDialog* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        if (!files) return false;
        picked = true;
        const QString chosen = QDir::cleanPath(folder);
        files->setDirectory(QFileInfo(chosen).absolutePath());
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(chosen);
        QMetaObject::invokeMethod(files, "accept");
        return true;
    };
    watchdog.arm(QStringLiteral("フォルダ取込"), 180);
    import->trigger();
    settleEvents();
    watchdog.disarm();
    dialogs.handler = {};
    return picked;
}
inline bool importFolderAtTheTreesTop(CMainFrame* frame, DialogCloser& dialogs, Watchdog& watchdog, QAction* import, const QString& folder)
{
    return importFolderUnder(frame, dialogs, watchdog, import, folder, QString());
}

class StartedSampleWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        qputenv("RZ_RUNTIME_DIR", (TestEnv::root() + QStringLiteral("/run")).toLocal8Bit());
        // Programs the commands start (the layout program, copies of this one) end at once.
        qputenv("RZ_QUIT_AFTER_START", "1");
        // Commands that start the program's own copy start this test program: its copy runs no test.
        qputenv("GTEST_FILTER", "-*");
        InstallQtJapaneseTranslations();
        SampleBook book;
        ASSERT_NO_FATAL_FAILURE(makeWork(&book));
        ASSERT_NO_FATAL_FAILURE(beforeStart(book));
        // After the book: making the sample answers its own questions.
        MessageBoxScript::set([this](const ShownMessage& m) {
            messages << m.text;
            return MessageBoxScript::defaultAnswer(m);
        });
        MessageBoxScript::clearShown();
        app = std::make_unique<CVidavuApp>();
        watchdog.arm(QStringLiteral("start"), 60);
        launchPath = book.launchPath;
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), book.launchPath})) << messages.join(u'|').toStdString();
        settle();
        settleCopies();
        watchdog.disarm();
        ASSERT_TRUE(frame() && frame()->isVisible());
        startMessages = messages;
        messages.clear();
    }
    void TearDown() override
    {
        // The save question at the end takes its default answer.
        if (app) endProgram();
        MessageBoxScript::clear();
        qunsetenv("RZ_QUIT_AFTER_START");
        qunsetenv("GTEST_FILTER");
        qunsetenv("RZ_RUNTIME_DIR");
    }
    // The program ended as the user ends it, by closing its window (the question on the way
    // goes to the dialog handler), and started again on the same work.
    void restart()
    {
        watchdog.arm(QStringLiteral("exit"), 60);
        frame()->close();
        settle();
        app->ExitInstance();
        app.reset();
        watchdog.disarm();
        ASSERT_NO_FATAL_FAILURE(startAgain());
    }
    // What remains of the program's end once its window has closed (or without closing it: its
    // save question comes then).
    void endProgram()
    {
        watchdog.arm(QStringLiteral("exit"), 60);
        app->ExitInstance();
        app.reset();
        watchdog.disarm();
    }
    // The program started again on the same work, as the user starts it.
    void startAgain()
    {
        app = std::make_unique<CVidavuApp>();
        watchdog.arm(QStringLiteral("start again"), 60);
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath})) << messages.join(u'|').toStdString();
        settle();
        settleCopies();
        watchdog.disarm();
        ASSERT_TRUE(frame() && frame()->isVisible());
    }
    // Runs what the event loop has queued (posted commands, deferred layouts) until it is done.
    static void settle() { settleEvents(); }
    // The start's safety copies, put on disk off the window thread, in their places before a
    // test looks at the work's files (a suite that watches them on their way skips the wait).
    virtual void settleCopies() { WaitForSafetyCopies(); }
    CmTreeCtrl* showTreeMode(int row, int mode) const { return road::showTreeMode(frame(), row, mode); }
    // The work the program starts on: the sample work unless a suite makes another.
    virtual void makeWork(SampleBook* book) { MakeSampleBook(36, book, QStringLiteral("Sample")); }
    // What a suite changes in the made work before the program starts on it.
    virtual void beforeStart(const SampleBook&) {}
    CMainFrame* frame() const { return app->GetMainFrame(); }
    CVidavuDoc* doc() const { return app->GetDocument(); }
    CVidavuView* albumView() const { return frame()->GetAlbumView(); }
    CommandRouter* router() const { return app->GetRouter(); }
    // After a command's windows closed, the main window has the keyboard again: Alt+F opens ファイル.
    void expectTheKeyboardBackInTheMainWindow() const
    {
        settle();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame())) << "no window has the keyboard: " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
        QMenu* file = frame()->menuBar()->actions().value(0)->menu();
        ASSERT_TRUE(file);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(frame()), Qt::Key_F, Qt::AltModifier);
        settle();
        EXPECT_TRUE(file->isVisible()) << "Alt+F opened nothing";
        if (file->isVisible()) file->close();
    }
    // The main window made the active one, as a click on it makes it: keys go to it. On X the
    // window becomes active some time after the request.
    void activateWindow()
    {
        frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
        settle();
        ASSERT_EQ(QApplication::activeWindow(), frame());
    }
    // The region of a frame item on the shown pages (null: not on screen).
    const CFrameRegion* frameRegion(qint32 item) const
    {
        for (const CPageRegion& page : albumView()->pageRegions())
            for (const CFrameRegion& f : page.frames)
                if (f.GetItem() == item) return &f;
        return nullptr;
    }
    // Row `row` of a photo list dragged as the user drags it (a click on it, a press, a move
    // away) and carried onto `onto` of `target` by the framework's drop events, under the
    // watchdog. True: the target took the drop.
    bool dragListPhoto(CAPhotoViewEx* list, int row, QWidget* target, QPoint onto, const QString& step)
    {
        bool dropped = false;
        CAPhotoViewEx::DragRunner() = [&](QDrag* drag) {
            const auto actions = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(onto, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            QDragMoveEvent move(onto, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &move);
            if (!move.isAccepted()) return Qt::IgnoreAction;
            QDropEvent drop(QPointF(onto), actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &drop);
            dropped = drop.isAccepted();
            return drop.dropAction();
        };
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        watchdog.arm(step, 60);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        for (const QPoint by : {QPoint(2, 2), QPoint(40, 40)}) {
            const QPoint p = at + by;
            QMouseEvent move(QEvent::MouseMove, p, list->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list->viewport(), &move);
        }
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at + QPoint(40, 40));
        settle();
        watchdog.disarm();
        CAPhotoViewEx::DragRunner() = {};
        return dropped;
    }
    // Row `row` of the work's photo list dragged onto the frame's first picture.
    void dragPhotoOnto(int row, qint32 item)
    {
        CAPhotoViewEx* list = frame()->photoList(0);
        ASSERT_TRUE(list);
        ASSERT_GT(list->count(), row);
        const CFrameRegion* f = frameRegion(item);
        ASSERT_TRUE(f) << "the frame is not on screen";
        ASSERT_FALSE(f->pictures.isEmpty());
        const QPoint onto = f->pictures.first().rect().center() - albumView()->scrollPosition();
        ASSERT_TRUE(dragListPhoto(list, row, albumView()->viewport(), onto, QStringLiteral("photo dragged from the list")))
            << "the drag did not reach the album";
    }
    // A point of the frame that none of its slots covers (document coordinates).
    static QPoint bareFrame(const CFrameRegion& f)
    {
        for (int y = f.rect().top(); y <= f.rect().bottom(); ++y)
            for (int x = f.rect().left(); x <= f.rect().right(); ++x)
                if (f.HitTest(QPoint(x, y)) == &f) return QPoint(x, y);
        return QPoint(-1, -1);
    }

    // The menu bar's item of a command, its menus updated as when the user opens them.
    QAction* menuItem(int id)
    {
        for (QAction* top : frame()->menuBar()->actions())
            if (QMenu* m = top->menu())
                if (QAction* a = findIn(m, id)) return a;
        return nullptr;
    }
    static void openMenu(QMenu* m)
    {
        emit m->aboutToShow();
        for (QAction* a : m->actions())
            if (a->menu()) openMenu(a->menu());
    }
    // Opens the menus on the way to the item, as the user does (its state then is the one the
    // user sees; other menus stay shut, as opening some of them changes modes).
    bool shownEnabled(QAction* item)
    {
        if (!item) return false;
        QList<QMenu*> path;
        for (QAction* top : frame()->menuBar()->actions())
            if (QMenu* m = top->menu(); m && pathTo(m, item, &path)) break;
        for (QMenu* m : path) emit m->aboutToShow();
        return item->isEnabled() && item->isVisible();
    }
    static bool pathTo(QMenu* m, QAction* item, QList<QMenu*>* path)
    {
        path->append(m);
        for (QAction* a : m->actions()) {
            if (a == item) return true;
            if (a->menu() && pathTo(a->menu(), item, path)) return true;
        }
        path->removeLast();
        return false;
    }
    // Triggers a menu item as a click on it does, under the watchdog.
    void trigger(QAction* item, const QString& step, int seconds = 30)
    {
        watchdog.arm(step, seconds);
        item->trigger();
        settle();
        watchdog.disarm();
    }
    // The width a window's title bar needs for `caption` whole: the caption bold, a fifth larger
    // than the larger of the program's fonts, beside an icon and three buttons as wide as the
    // bar is high.
    static int captionRoom(const QString& caption)
    {
        int room = 0;
        for (QFont font : {QApplication::font(), DialogFont()}) {
            font.setBold(true);
            if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.2);
            const QFontMetrics fm(font);
            room = std::max(room, fm.horizontalAdvance(caption) + 4 * (fm.height() + 6));
        }
        return room;
    }
    // A button of a window clicked by its caption (false: the window has none).
    static bool clickButton(QWidget* w, const QString& text)
    {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == text) return b->click(), true;
        return false;
    }
    // ｱﾙﾊﾞﾑ切替 → 追加 with the name typed and Enter, then 選択: the new album is the open one.
    void addAlbumThroughTheSwitch(const QString& name)
    {
        CAlbumSet* set = doc()->GetAlbumSet();
        const int albumsBefore = set->GetAlbumCount();
        dialogs.handler = [&](QDialog* d) {
            if (auto* names = qobject_cast<NameInputDialog*>(d)) {
                QTest::keyClicks(names->nameEdit(), name);
                QTest::keyClick(names->nameEdit(), Qt::Key_Return);
                return true;
            }
            if (qobject_cast<CAlbumChooserDlg*>(d)) {
                EXPECT_TRUE(clickButton(d, QStringLiteral("追加")));
                EXPECT_TRUE(clickButton(d, QStringLiteral("選択")));
                return true;
            }
            return false;
        };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_ALBUM_SWITCH, 60));
        dialogs.handler = {};
        ASSERT_EQ(set->GetAlbumCount(), albumsBefore + 1) << dialogs.shown.join(u'|').toStdString();
    }
    // ｱﾙﾊﾞﾑ切替 → the master album's row clicked → 選択.
    void switchToTheMasterAlbum()
    {
        dialogs.handler = [&](QDialog* d) {
            auto* chooser = qobject_cast<CAlbumChooserDlg*>(d);
            if (!chooser) return false;
            auto* grid = chooser->findChild<QTableWidget*>(QStringLiteral("grid1295"));
            EXPECT_TRUE(grid);
            if (!grid) return false;
            // The row that shows the master album's name.
            QModelIndex master;
            for (int r = 0; r < grid->model()->rowCount() && !master.isValid(); ++r)
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->model()->index(r, c).data().toString() == CAlbumSet::masterAlbumName()) master = grid->model()->index(r, c);
            EXPECT_TRUE(master.isValid());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(master).center());
            EXPECT_TRUE(clickButton(d, QStringLiteral("選択")));
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_ALBUM_SWITCH, 60));
        dialogs.handler = {};
        CAlbumSetEntry current;
        doc()->GetAlbumSet()->GetCurrentEntry(&current);
        ASSERT_EQ(current.id, 0) << current.name.toStdString();
    }
    // The shown dialog when it is a D, made the active window (keys go to it); `opened` set.
    template <class D>
    static D* takeActive(QDialog* d, bool& opened)
    {
        auto* dialog = qobject_cast<D*>(d);
        if (!dialog) return nullptr;
        opened = true;
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }
    // The album's save question answered with a click on its 保存 button; `asked` set.
    static DialogCloser::Handler savingOnQuestion(bool& asked)
    {
        return [&asked](QDialog* d) {
            auto* yes = d->findChild<QPushButton*>(QStringLiteral("save"));
            if (d->objectName() != QStringLiteral("IndexCloseQuestion") || !yes) return false;
            asked = true;
            QTest::mouseClick(yes, Qt::LeftButton);
            return true;
        };
    }
    // 保存 (its question answered with 保存), the program ended as a user ends it and started
    // again on the work.
    void saveAndStartAgain()
    {
        bool asked = false;
        dialogs.handler = savingOnQuestion(asked);
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 60));
        dialogs.handler = nullptr;
        EXPECT_TRUE(asked) << dialogs.shown.join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(restart());
        messages.clear();
    }
    // Opens the detail screen of the list's row by a double click, runs `work` on it shown and
    // active, and closes it with its 閉じる button.
    void inDetailScreen(CAPhotoViewEx* list, int row, const std::function<void(CPhotoDetailDlg&, CPhotoItemPane&)>& work)
    {
        bool opened = false;
        dialogs.handler = [&](QDialog* d) {
            auto* screen = takeActive<CPhotoDetailDlg>(d, opened);
            if (!screen) return false;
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
    // Opens 工事情報 from its menu item and runs `work` on the shown, active sheet; the sheet
    // is cancelled afterwards unless `work` closed it.
    void inWorkInfoSheet(const std::function<void(CWorkInfoSheet&)>& work)
    {
        QAction* item = menuItem(ID_WORK_INFO);
        ASSERT_TRUE(item);
        ASSERT_TRUE(shownEnabled(item));
        bool opened = false;
        dialogs.handler = [&](QDialog* d) {
            auto* sheet = takeActive<CWorkInfoSheet>(d, opened);
            if (!sheet) return false;
            work(*sheet);
            return sheet->isVisible() ? false : true;
        };
        trigger(item, QStringLiteral("工事情報"));
        dialogs.handler = nullptr;
        ASSERT_TRUE(opened);
    }
    // A page of the sheet shown by a click on its tab.
    static CWorkInfoPage* showTab(CWorkInfoSheet& sheet, int tab)
    {
        auto* tabs = sheet.findChild<QTabBar*>();
        if (!tabs || tab >= tabs->count()) return nullptr;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QCoreApplication::processEvents();
        CWorkInfoPage* page = sheet.GetPage(sheet.GetTabSlot(tab));
        return page && page->isVisible() ? page : nullptr;
    }
    static int tabOf(CWorkInfoSheet& sheet, int slot)
    {
        for (int t = 0; t < 16; ++t)
            if (sheet.GetTabSlot(t) == slot) return t;
        return -1;
    }
    // A key pressed and let go as on a keyboard: the press goes where the focus is, the release
    // where the focus is then.
    static void pressKey(QWidget* window, Qt::Key key)
    {
        QWidget* at = QApplication::focusWidget();
        QTest::keyPress(at ? at : window, key);
        QCoreApplication::processEvents();
        at = QApplication::focusWidget();
        QTest::keyRelease(at ? at : window, key);
        QCoreApplication::processEvents();
    }
    // A field clicked, its text taken away as a user does and the text typed.
    static void typeIntoField(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        for (QChar ch : text) gridtyping::typeCharacter(field, ch);
    }
    // The list's entry at `entry` picked as a user picks it: the list opened with Alt+Down, the
    // entry clicked.
    static void pickFromList(QComboBox* combo, int entry)
    {
        ASSERT_GE(entry, 0);
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        const QPoint at = view->visualRect(view->model()->index(entry, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    static QPushButton* okButton(CWorkInfoSheet& sheet)
    {
        for (QPushButton* b : sheet.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) return b;
        return nullptr;
    }
    // 電子納品 output from its menu item, its dialog filled as a user fills it (a folder of the
    // test typed as the destination, the split and the viewer left off, the data check on only
    // when `findings` takes the rows of its result list; `onResults` works the list before its
    // OK): the written INDEX_C.XML (empty: none).
    QString deliverIndex(QStringList* findings = nullptr, const std::function<void(CDataCheckResultDlg&)>& onResults = {})
    {
        const QString destination = TestEnv::root() + QStringLiteral("/delivered");
        QDir().mkpath(destination);
        bool written = false;
        dialogs.handler = [&](QDialog* d) {
            if (auto* order = qobject_cast<CCreateOrderDlg*>(d)) {
                QTest::mouseClick(order->button(1), Qt::LeftButton);
                order->accept();
                return true;
            }
            if (auto* results = qobject_cast<CDataCheckResultDlg*>(d)) {
                const QAbstractItemModel* rows = results->grid()->model();
                for (int r = 0; findings && r < rows->rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < rows->columnCount(); ++c) cells << rows->index(r, c).data().toString();
                    *findings << cells.join(u' ');
                }
                if (onResults) onResults(*results);
                if (results->isVisible()) results->accept();
                return true;
            }
            auto* out = qobject_cast<CXmlOutputDlg*>(d);
            if (!out) return false;
            QLineEdit* path = out->destination()->edit();
            QTest::mouseClick(path, Qt::LeftButton);
            QTest::keyClick(path, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(path, destination);
            for (QCheckBox* box : {out->checkData(), out->split(), out->viewer()})
                if (box->isEnabled() && box->isChecked() != (findings && box == out->checkData()))
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            if (findings) EXPECT_TRUE(out->checkData()->isChecked());
            QTest::mouseClick(out->okButton(), Qt::LeftButton);
            written = true;
            if (out->isVisible()) out->reject();
            return true;
        };
        runCommand(ID_DELIVERY_OUTPUT, 120);
        dialogs.handler = nullptr;
        EXPECT_TRUE(written) << dialogs.shown.join(u'|').toStdString();
        QDirIterator it(destination, {QStringLiteral("INDEX_C.XML")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    // The album view's first page selected, as the page commands need: its first picture clicked.
    void selectFirstPage()
    {
        CVidavuView* view = albumView();
        ASSERT_TRUE(view && !view->pageRegions().isEmpty());
        const CPageRegion& page = view->pageRegions().first();
        ASSERT_FALSE(page.frames.isEmpty() || page.frames.first().pictures.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, page.frames.first().pictures.first().rect().center() - view->scrollPosition());
        settle();
    }
    // A command's menu item, shown enabled when its menu opens, clicked.
    void runCommand(int id, int seconds = 30)
    {
        QAction* item = menuItem(id);
        ASSERT_TRUE(item);
        ASSERT_TRUE(shownEnabled(item));
        trigger(item, item->text(), seconds);
    }
    void switchMode(int id) { ASSERT_NO_FATAL_FAILURE(runCommand(id)); }

    static QAction* findIn(QMenu* m, int id)
    {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                if (QAction* found = findIn(a->menu(), id)) return found;
            } else if (CommandRouter::idOf(a) == id) {
                return a;
            }
        }
        return nullptr;
    }

    Watchdog watchdog;
    DialogCloser dialogs;
    std::unique_ptr<CVidavuApp> app;
    QStringList messages, startMessages;
    QString launchPath;
};

}  // namespace road
