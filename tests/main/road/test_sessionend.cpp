// Sessions that end as sessions end on a desk (終了 → 保存しない, a kill of the process, a damaged
// file) and the start that follows: the program opens what was saved, says what it found and lets
// nobody work on a store it cannot read.
#include "roadfixture.h"
#include "sessionmanagerstandin.h"

#include "frmlayout.h"
#include "frmlayoutmake.h"
#include "layoutselect.h"
#include "messagebox.h"
#include "albumpageindex.h"
#include "albumpagestore.h"
#include "albumset.h"
#include "editmodeselectdlg.h"
#include "filesbelow.h"
#include "fileutils.h"
#include "gridtyping.h"
#include "guidelineselectdlg.h"
#include "killpoint.h"
#include "noisephotos.h"
#include "photoitemrows.h"
#include "phototextpane.h"
#include "rtftext.h"
#include "runningjobs.h"
#include "standardselectdlg.h"
#include "stopquestion.h"
#include "workspace.h"
#include "programfolder.h"
#include "qstringprint.h"
#include "zave.h"

#include <QDir>
#include <QImage>
#include <QDirIterator>
#include <QMap>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {
// The folder made read-only where it stands, as a read-only mount makes it (root's override of
// the file modes does not reach it), until the guard ends. Only in a mount namespace of its own.
struct ReadOnlyBind {
    QString at;
    bool bound = false;
    bool made = false;
    explicit ReadOnlyBind(QString folder) : at(std::move(folder))
    {
        bound = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), at, at}) == 0;
        made = bound && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), at}) == 0;
    }
    ~ReadOnlyBind()
    {
        if (bound) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), at});
    }
    ReadOnlyBind(const ReadOnlyBind&) = delete;
    ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;
};

using road::StartedSampleWork;

const QString kLostSession = QStringLiteral("前回の作業は保存されずに終了しました。");

// Copies a folder tree (the album as one session left it, for cases that start from it again).
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir()) QDir().mkpath(dst);
        else ASSERT_TRUE(QFile::copy(src, dst)) << src.toStdString();
    }
}

// The program started on a sample work as often as the road needs, each session ended as the
// test says. A session that ends with a kill runs in a child copy of this test program on the
// same folders: it does its steps, says so and is killed by its process id.
class SessionEnd : public StartedSampleWork {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsEmpty("RZ_ROAD_HOLD_LOCK")) holdLockAndWait();
        const QString parentRoot = qEnvironmentVariable("RZ_ROAD_SESSION_ROOT");
        const QString root = parentRoot.isEmpty() ? TestEnv::root() : parentRoot;
        if (!parentRoot.isEmpty()) {
            SetProgramFolder(root + QStringLiteral("/program"));
            qputenv("RZ_SETTINGS_ROOT", (root + QStringLiteral("/settings")).toLocal8Bit());
            qputenv("RZ_SERVER_ROOT", (root + QStringLiteral("/server")).toLocal8Bit());
        } else {
            TestEnv::seedProgramFolder();
            // The layout program stands in by a script that chooses the library's layout 1.
            ASSERT_NO_FATAL_FAILURE(TestEnv::writeLayoutStandIn("1"));
        }
        qputenv("RZ_PROGRAM_DIR", (root + QStringLiteral("/program")).toLocal8Bit());
        qputenv("RZ_RUNTIME_DIR", (root + QStringLiteral("/run")).toLocal8Bit());
        qputenv("RZ_QUIT_AFTER_START", "1");
        qputenv("GTEST_FILTER", "-*");
        InstallQtJapaneseTranslations();
        if (parentRoot.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(MakeSampleBook(samplePhotos(), &book, QStringLiteral("Sample")));
        } else {
            book.launchPath = qEnvironmentVariable("RZ_ROAD_SESSION_LAUNCH");
            book.infoFile = qEnvironmentVariable("RZ_ROAD_SESSION_INFO");
        }
        scriptMessages();
        if (!parentRoot.isEmpty()) serveKilledSession();
    }
    // Messages are recorded and take their default answer (the backup question: backupAnswer).
    // Making a sample book answers its own questions: this comes after it.
    void scriptMessages()
    {
        MessageBoxScript::set([this](const ShownMessage& m) {
            messages << m.text;
            if (m.text.contains(QStringLiteral("バックアップ（"))) return backupAnswer;
            return MessageBoxScript::defaultAnswer(m);
        });
        MessageBoxScript::clearShown();
    }

    void TearDown() override
    {
        StartedSampleWork::TearDown();
        qunsetenv("RZ_PROGRAM_DIR");
    }

    QString albumFolder() const { return book.infoFile.left(book.infoFile.size() - 4); }
    // The photos of the sample work the suite starts on.
    virtual int samplePhotos() const { return 3; }

    // The program started as the launcher starts it on the work (by default the test's book).
    void start(const QString& launchPath = {})
    {
        messages.clear();
        app = std::make_unique<CVidavuApp>();
        watchdog.arm(QStringLiteral("start"), 60);
        const bool started = app->InitInstance({QStringLiteral("Rovezeru"), launchPath.isEmpty() ? book.launchPath : launchPath});
        settle();
        watchdog.disarm();
        ASSERT_TRUE(started) << messages.join(u'|').toStdString();
        ASSERT_TRUE(frame() && frame()->isVisible());
        startMessages = messages;
        messages.clear();
    }
    // ファイル > 終了, the save question answered 保存しない; closeQuestions holds what it asked
    // (asked only after a change since the last save, at most once).
    void endWithoutSaving()
    {
        closeQuestions.clear();
        dialogs.handler = [&](QDialog* d) {
            if (d->objectName() != QLatin1String("IndexCloseQuestion")) return false;
            QString text;
            for (const QLabel* label : d->findChildren<QLabel*>())
                if (label->objectName() != QLatin1String("indexName")) text += label->text();
            closeQuestions << text;
            EXPECT_TRUE(clickButton(d, QStringLiteral("保存しない(&N)")));
            return true;
        };
        const bool albumOpen = !doc()->GetAlbumFolder().isEmpty();
        QAction* exit = menuItem(ID_APP_EXIT);
        ASSERT_TRUE(exit);
        trigger(exit, exit->text(), 60);
        dialogs.handler = {};
        ASSERT_LE(closeQuestions.size(), albumOpen ? 1 : 0) << dialogs.shown.join(u'|').toStdString();
        ASSERT_TRUE(doc()->GetAlbumFolder().isEmpty());
        endProgram();
    }
    QStringList closeQuestions;
    // The child process of a session on the sample work that does the steps, started.
    void startSession(QProcess& child, const QStringList& steps)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_ROAD_SESSION_ROOT"), TestEnv::root());
        env.insert(QStringLiteral("RZ_ROAD_SESSION_LAUNCH"), book.launchPath);
        env.insert(QStringLiteral("RZ_ROAD_SESSION_INFO"), book.infoFile);
        env.insert(QStringLiteral("RZ_ROAD_SESSION_STEPS"), steps.join(u'\n'));
        env.remove(QStringLiteral("RZ_QUIT_AFTER_START"));
        child.setProcessChannelMode(QProcess::MergedChannels);
        TestEnv::startThisTestInChild(child, env);
    }
    // A session in a child process that does the steps and is then killed (SIGKILL) by its id.
    void killedSession(const QStringList& steps)
    {
        QProcess child;
        startSession(child, steps);
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray out;
        while (!out.contains("road: session ") && child.state() == QProcess::Running && child.waitForReadyRead(120000))
            out += child.readAll();
        out += child.readAll();
        ASSERT_TRUE(out.contains("road: session ready")) << out.toStdString();
        ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    // A book without an album started: 編集モードの選択 → 仕分け, 基準の選択 → the edition's
    // civil photo standard (the tree opened, its entry clicked, 選択); the work-type set list
    // that the sorting view offers is closed.
    void startNewWork(const QString& edition)
    {
        dialogs.handler = [edition](QDialog* d) {
            if (auto* mode = qobject_cast<CEditModeSelectDlg*>(d)) {
                mode->SortingButton()->click();
                return true;
            }
            auto* chooser = qobject_cast<CStandardSelectDlg*>(d);
            if (!chooser) return false;
            chooser->tree()->expandAll();
            QTreeWidgetItem* wanted = nullptr;
            for (QTreeWidgetItemIterator it(chooser->tree()); *it && !wanted; ++it)
                if ((*it)->childCount() == 0 && (*it)->text(0).startsWith(QStringLiteral("デジタル写真管理情報基準")) &&
                    (*it)->text(0).endsWith(edition))
                    wanted = *it;
            EXPECT_TRUE(wanted) << edition.toStdString();
            if (!wanted) return false;
            chooser->tree()->scrollToItem(wanted);
            QTest::mouseClick(chooser->tree()->viewport(), Qt::LeftButton, {}, chooser->tree()->visualItemRect(wanted).center());
            chooser->OnSelect();
            return true;
        };
        start();
        dialogs.handler = {};
        ASSERT_FALSE(doc()->GetAlbumFolder().isEmpty()) << dialogs.shown.join(u'|').toStdString() << messages.join(u'|').toStdString();
    }
    void runStep(const QString& step)
    {
        if (step.startsWith(QLatin1String("new-work:"))) {
            ASSERT_NO_FATAL_FAILURE(startNewWork(step.section(u':', 1)));
        } else if (step.startsWith(QLatin1String("add-album:"))) {
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
            ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(step.section(u':', 1)));
        } else if (step == QLatin1String("save")) {
            ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
            ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        } else if (step.startsWith(QLatin1String("save-stopped-at:"))) {
            // 保存 held at a point of its way (the program stops there), where the parent kills it.
            db::testing::setKillPoint(step.section(u':', 1), [] {
                std::fputs("road: session ready\n", stdout);
                std::fflush(stdout);
                while (std::fgetc(stdin) != EOF) {
                }
                std::_Exit(1);
            });
            ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
            FAIL() << "the save did not reach " << step.toStdString();
        } else if (step.startsWith(QLatin1String("rename:"))) {
            ASSERT_NO_FATAL_FAILURE(renameWork(step.section(u':', 1)));
        } else if (step == QLatin1String("sorting")) {
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
        } else if (step == QLatin1String("expand")) {
            // The tree's top folder closed and opened again with the keys.
            CmTreeCtrl* tree = showTreeMode(0, 0);
            ASSERT_TRUE(tree && tree->topLevelItemCount() > 0);
            QTreeWidgetItem* top = tree->topLevelItem(0);
            tree->setCurrentItem(top);
            ASSERT_TRUE(top->isExpanded());
            QTest::keyClick(tree, Qt::Key_Left);
            settle();
            ASSERT_FALSE(top->isExpanded());
            QTest::keyClick(tree, Qt::Key_Right);
            settle();
            ASSERT_TRUE(top->isExpanded());
        } else if (step == QLatin1String("pages")) {
            // The album view paged forward and back with 次ページ and 前ページ (within its pages).
            if (frame()->GetViewMode() != 1) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
            CVidavuView* view = albumView();
            ASSERT_TRUE(view);
            const int pages = doc()->GetPageIndex()->GetPageCount();
            const int top = view->GetTopPage();
            ASSERT_GE(pages, top + 3) << "the work has too few pages to page through";
            for (const int command : {32799, 32799, 32798}) ASSERT_NO_FATAL_FAILURE(runCommand(command));
            EXPECT_EQ(view->GetTopPage(), top + 1);
            EXPECT_EQ(doc()->GetPageIndex()->GetPageCount(), pages);
        } else if (step.startsWith(QLatin1String("view:"))) {
            // The sorting pane's list set to a view (1 撮影箇所一覧, 2 撮影日一覧, 3 カスタム仕分け一覧,
            // 4 検索結果一覧) and its first folder without subfolders clicked.
            if (frame()->GetViewMode() != 3) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
            CmTreeCtrl* tree = showTreeMode(0, step.section(u':', 1).toInt());
            ASSERT_TRUE(tree);
            QTreeWidgetItem* leaf = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it && !leaf; ++it)
                if ((*it)->childCount() == 0) leaf = *it;
            if (leaf) {
                tree->scrollToItem(leaf);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(leaf).center());
                settle();
            }
        } else if (step == QLatin1String("two-tier")) {
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_TWO_TIER));
        } else if (step == QLatin1String("together")) {
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
        } else if (step == QLatin1String("deliver")) {
            // 納品物作成 into a folder of the test, the data check off.
            ASSERT_FALSE(deliverIndex().isEmpty()) << dialogs.shown.join(u'|').toStdString() << messages.join(u'|').toStdString();
        } else if (step == QLatin1String("detail")) {
            // The detail screen opened on a photo and closed without a key typed.
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
            CAPhotoViewEx* list = frame()->photoList(0);
            ASSERT_TRUE(list && list->count() > 0);
            ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [](CPhotoDetailDlg&, CPhotoItemPane&) {}));
        } else if (step == QLatin1String("centring")) {
            // The album view's command that centres the photos in their frames (a setting of the album).
            if (frame()->GetViewMode() != 1) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
            ASSERT_NO_FATAL_FAILURE(runCommand(32840));
        } else if (step == QLatin1String("workinfo")) {
            // 工事情報 opened and closed with OK, nothing typed.
            ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
                QTest::mouseClick(okButton(sheet), Qt::LeftButton);
                EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
            }));
        } else if (step.startsWith(QLatin1String("title-open:"))) {
            // A title typed into the detail screen and confirmed with Return; the session is
            // killed while the screen is still open.
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
            CAPhotoViewEx* list = frame()->photoList(0);
            ASSERT_TRUE(list && list->count() > 0);
            const QString title = step.section(u':', 1);
            ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg&, CPhotoItemPane& items) {
                const int row = items.RowOfItem(PhotoItemRows::kTitle);
                ASSERT_GE(row, 1);
                gridtyping::typeIntoCell(items.grid(), CPhotoItemPane::kColValue, row, title, gridtyping::Open::DoubleClick,
                                         gridtyping::End::Enter, 1);
                ASSERT_EQ(items.grid()->CellText(CPhotoItemPane::kColValue, row), title);
                std::fputs("road: session ready\n", stdout);
                std::fflush(stdout);
                while (std::fgetc(stdin) != EOF) {
                }
                std::_Exit(1);
            }));
        } else if (step == QLatin1String("workinfo-signalled")) {
            // The session's end requested (SIGTERM) just as 工事情報 opens: the request is read
            // while the sheet is up (its window waited for) and the sheet then closed with OK.
            // Each close question is reported and answered 保存.
            ::raise(SIGTERM);
            QAction* item = menuItem(ID_WORK_INFO);
            ASSERT_TRUE(item);
            bool opened = false;
            dialogs.handler = [&opened](QDialog* d) {
                if (d->objectName() == QLatin1String("IndexCloseQuestion")) {
                    std::fputs("road: close asked\n", stdout);
                    std::fflush(stdout);
                    return clickButton(d, QStringLiteral("保存(&S)"));
                }
                if (opened) return false;
                auto* sheet = takeActive<CWorkInfoSheet>(d, opened);
                if (!sheet) return false;
                for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
                std::fputs("road: sheet closing\n", stdout);
                std::fflush(stdout);
                QTest::mouseClick(okButton(*sheet), Qt::LeftButton);
                return true;
            };
            trigger(item, QStringLiteral("工事情報"));
            dialogs.handler = {};
            ASSERT_TRUE(opened);
        } else if (step.startsWith(QLatin1String("job:"))) {
            ASSERT_NO_FATAL_FAILURE(jobUntilTheEnd(step.section(u':', 1, 1), step.section(u':', 2, 2) == QLatin1String("question"), step.section(u':', 3).split(u',')));
        } else if (step.startsWith(QLatin1String("import-ended:"))) {
            ASSERT_NO_FATAL_FAILURE(importUntilTheEnd(step.section(u':', 1, 1) == QLatin1String("folder"), step.section(u':', 2, 2), step.section(u':', 3).split(u',')));
        } else if (step.startsWith(QLatin1String("year:"))) {
            // 工事情報's 発注年度 typed anew and confirmed with OK.
            ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
                CWorkInfoPage* title = showTab(sheet, tabOf(sheet, 0));
                ASSERT_TRUE(title);
                auto* year = title->findChild<QComboBox*>(QStringLiteral("1048"));
                ASSERT_TRUE(year && year->lineEdit());
                typeIntoField(year->lineEdit(), step.section(u':', 1));
                QTest::mouseClick(okButton(sheet), Qt::LeftButton);
                EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
            }));
        } else if (step == QLatin1String("workinfo-up")) {
            // 工事情報 opened and left up, reported, until the step "workinfo-ok" closes it.
            QAction* item = menuItem(ID_WORK_INFO);
            ASSERT_TRUE(item);
            bool opened = false;
            const DialogCloser::Handler others = awaitHandler;
            dialogs.handler = [this, &opened, others](QDialog* d) {
                if (opened || !qobject_cast<CWorkInfoSheet*>(d)) return others && others(d);
                heldSheet = takeActive<CWorkInfoSheet>(d, opened);
                std::fputs("road: dialog up\n", stdout);
                std::fflush(stdout);
                return true;
            };
            trigger(item, QStringLiteral("工事情報"), 120);
            ASSERT_TRUE(opened);
        } else if (step == QLatin1String("workinfo-ok")) {
            ASSERT_TRUE(heldSheet);
            QTest::mouseClick(okButton(*heldSheet), Qt::LeftButton);
        } else if (step == QLatin1String("layout-insert")) {
            // レイアウト挿入 on the first page: the layout program runs, and is waited for.
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
            ASSERT_NO_FATAL_FAILURE(selectFirstPage());
            ASSERT_NO_FATAL_FAILURE(runCommand(ID_LAYOUT_INSERT, 120));
        } else if (step == QLatin1String("close")) {
            // The main window's close, as its close box closes it.
            frame()->close();
        } else if (step.startsWith(QLatin1String("await-end:"))) {
            // The session waits for its end in the event loop, as the program does; each close
            // question takes the next of the answers named (comma separated) and is reported;
            // "hold" leaves it up, and its end is reported; "later:<answer>" leaves it up until
            // the line "answer" comes. Every message is reported. The lines the test writes are
            // further steps, each done as it comes and reported. Once the window has closed the
            // program ends as its start did.
            auto answers = std::make_shared<QStringList>(step.section(u':', 1).split(u','));
            awaitHandler = [this, answers](QDialog* d) {
                if (d->objectName() != QLatin1String("IndexCloseQuestion")) return false;
                std::fputs("road: close asked\n", stdout);
                std::fflush(stdout);
                const QString answer = answers->isEmpty() ? QStringLiteral("キャンセル") : answers->takeFirst();
                if (answer.startsWith(QLatin1String("later:"))) {
                    heldQuestion = d;
                    heldAnswer = answer.section(u':', 1);
                    return true;
                }
                if (answer != QLatin1String("hold")) return clickButton(d, answer);
                QObject::connect(d, &QDialog::finished, [] {
                    std::fputs("road: question taken back\n", stdout);
                    std::fflush(stdout);
                });
                return true;
            };
            dialogs.handler = awaitHandler;
            MessageBoxScript::set([this](const ShownMessage& m) {
                std::fputs(qPrintable(QStringLiteral("road: message: ") + QString(m.text).replace(u'\n', u' ') + u'\n'), stdout);
                std::fflush(stdout);
                messages << m.text;
                return MessageBoxScript::defaultAnswer(m);
            });
            auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, frame());
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(input, &QSocketNotifier::activated, input, [this, input, pending] {
                char buffer[256];
                const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (n <= 0) {
                    input->setEnabled(false);
                    return;
                }
                pending->append(buffer, n);
                // A step may wait in a dialog of its own, where the next line is read.
                for (qsizetype end; (end = pending->indexOf('\n')) >= 0;) {
                    const QString line = QString::fromUtf8(pending->left(end));
                    pending->remove(0, end + 1);
                    if (line == QLatin1String("answer")) {
                        EXPECT_TRUE(heldQuestion && clickButton(heldQuestion, heldAnswer)) << "no question held";
                    } else {
                        runStep(line);
                        dialogs.handler = awaitHandler;
                    }
                    std::fputs(qPrintable((HasFailure() ? QStringLiteral("road: step failed ") : QStringLiteral("road: step done ")) + line + u'\n'), stdout);
                    std::fflush(stdout);
                }
            });
            std::fputs("road: session ready\n", stdout);
            std::fflush(stdout);
            while (frame()->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            std::fputs("road: session closed\n", stdout);
            std::fflush(stdout);
            app->ExitInstance();
            app.reset();
            std::_Exit(0);
        } else {
            FAIL() << "unknown step " << step.toStdString();
        }
    }

    // The session's end come while 画像取込 (or フォルダ取込) imports the photos of the folder
    // named from the sorting mode. As the second photo's copy begins the session says it is
    // ready and waits for a line on its input (the parent ends the session meanwhile); the import
    // then goes on, each copy reported ("road: copy", "road: copy after the stop"). Each close
    // question is reported and takes the next of the answers; every other message or dialog is a
    // fault a user would meet, and is reported. Once the window has closed the program ends as its
    // start did.
    void importUntilTheEnd(bool byFolder, const QString& photos, const QStringList& answers)
    {
        const auto say = [](const QString& text) {
            std::fputs(qPrintable(QStringLiteral("road: ") + text + u'\n'), stdout);
            std::fflush(stdout);
        };
        const QString folder = qEnvironmentVariable("RZ_ROAD_SESSION_ROOT") + u'/' + photos;
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_FALSE(names.isEmpty());
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
        // The point is set again at each copy: it acts once. The session's end is sent once the
        // second copy has begun.
        auto copies = std::make_shared<int>(0);
        auto ended = std::make_shared<bool>(false);
        auto atCopy = std::make_shared<std::function<void()>>();
        *atCopy = [copies, ended, say, again = atCopy.get()] {
            db::testing::setKillPoint(QStringLiteral("import-photo-copy"), *again);
            say(ImportStoppedForTheEnd() ? QStringLiteral("copy after the stop") : QStringLiteral("copy"));
            if (++*copies != 2) return;
            say(QStringLiteral("session ready"));
            for (int c = 0; (c = std::fgetc(stdin)) != EOF && c != '\n';) {
            }
            *ended = true;
        };
        db::testing::setKillPoint(QStringLiteral("import-photo-copy"), *atCopy);
        // フォルダ取込's question before it starts is the user's, at work.
        MessageBoxScript::set([say, ended](const ShownMessage& m) {
            if (*ended) say(QStringLiteral("message: ") + m.text);
            return MessageBoxScript::defaultAnswer(m);
        });
        auto left = std::make_shared<QStringList>(answers);
        dialogs.handler = [say, left, folder, names, byFolder](QDialog* d) {
            if (d->objectName() == QLatin1String("IndexCloseQuestion")) {
                say(QStringLiteral("close asked"));
                return clickButton(d, left->isEmpty() ? QStringLiteral("キャンセル") : left->takeFirst());
            }
            if (auto* files = qobject_cast<QFileDialog*>(d)) {
                if (!byFolder) return road::choosingFiles(folder + u'/', names)(d);
                files->setDirectory(QFileInfo(folder).absolutePath());
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(folder);
                QMetaObject::invokeMethod(files, "accept");
                return true;
            }
            say(QStringLiteral("dialog: ") + QString::fromLatin1(d->metaObject()->className()) + u' ' + d->windowTitle());
            return false;
        };
        if (byFolder) {
            CmTreeCtrl* tree = showTreeMode(0, 0);
            ASSERT_TRUE(tree && tree->topLevelItemCount() > 0);
            tree->setCurrentItem(tree->topLevelItem(0));
            settle();
        }
        QAction* import = menuItem(byFolder ? ID_IMPORT_FOLDER : ID_IMPORT_PHOTOS);
        ASSERT_TRUE(import && shownEnabled(import));
        import->trigger();
        say(QStringLiteral("import ended"));
        while (frame()->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        say(QStringLiteral("session closed"));
        db::testing::setKillPoint(QString());
        app->ExitInstance();
        app.reset();
        std::_Exit(0);
    }

    // A job with a progress window run as the user runs it until the session's end: 印刷 to a PDF
    // file ("print"), 納品物作成 ("deliver"; "check" with its data check on), 画像取込 of photos
    // the work holds already ("duplicate", at its duplicate question), 写真削除 by ゴミ箱を空にする
    // of a photo moved there ("delete"), 納品物取込 of the set a step delivered before ("setimport";
    // "at its question" is its last message, the first box up behind its window). Its windows and
    // boxes are real windows from here on, each reported ("road: box: ..."). Running, the job is
    // held as its window comes up (the session says it is ready, the events go on) until a line
    // comes on the input; at its question its 中止 is pressed as its window comes up, and the question (the
    // duplicate question) is left up. Once the end has stopped the running jobs the session says
    // so. The close questions take the answers; the program ends as its start did.
    void jobUntilTheEnd(const QString& kind, bool atQuestion, const QStringList& answers)
    {
        const auto say = [](const QString& text) {
            std::fputs(qPrintable(QStringLiteral("road: ") + QString(text).replace(u'\n', u' ') + u'\n'), stdout);
            std::fflush(stdout);
        };
        const QString root = qEnvironmentVariable("RZ_ROAD_SESSION_ROOT");
        const QString photos = root + QStringLiteral("/camera");
        if (kind == QLatin1String("duplicate")) {
            // The photos brought in once, as the user did before.
            QDir().mkpath(photos);
            writeNoisePhotos(photos + u'/', 3, 5);
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
            dialogs.handler = road::choosingFiles(photos + u'/', QDir(photos).entryList(QDir::Files, QDir::Name));
            ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
            MessageBoxScript::clear();
        } else if (kind == QLatin1String("print")) {
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
        } else if (kind == QLatin1String("delete")) {
            // A photo of 道路土工's first folder moved to ゴミ箱 (削除), as the user did before.
            ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
            CmTreeCtrl* tree = showTreeMode(0, 0);
            ASSERT_TRUE(tree);
            QTreeWidgetItem* folder = findFolder(tree, QStringLiteral("道路土工"));
            ASSERT_TRUE(folder);
            while (folder->childCount() > 0) folder = folder->child(0);
            tree->setCurrentItem(folder);
            settle();
            CAPhotoViewEx* list = frame()->photoList(0);
            ASSERT_TRUE(list);
            ASSERT_TRUE(QTest::qWaitFor([list] { return list->count() > 0; }, 10000));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            settle();
            ASSERT_NO_FATAL_FAILURE(runCommand(ID_PHOTO_DELETE_UPPER, 60));
        }
        struct Watch : QObject {
            std::function<void(QObject*)> shown;
            bool eventFilter(QObject* watched, QEvent* e) override
            {
                if (e->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) shown(watched);
                return false;
            }
        };
        auto* watch = new Watch;
        bool progressSeen = false, questionSeen = false;
        watch->shown = [&](QObject* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                say(QStringLiteral("box: ") + box->text());
                if (atQuestion && !questionSeen && box->isModal()) {
                    questionSeen = true;
                    say(QStringLiteral("session ready"));
                }
                return;
            }
            if (!window->inherits("CProgressDlg") || progressSeen || kind == QLatin1String("duplicate")) return;
            progressSeen = true;
            // The job's boxes are windows from its start on (the print's question of a printer
            // before it is the user's, at work).
            MessageBoxScript::clear();
            if (kind == QLatin1String("setimport")) return;
            if (atQuestion) {
                // Its 中断, as the user presses it.
                for (QPushButton* button : window->findChildren<QPushButton*>())
                    if (!button->isHidden()) button->click();
                return;
            }
            say(QStringLiteral("session ready"));
            bool told = false, stopSaid = false;
            QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
            QObject::connect(&input, &QSocketNotifier::activated, [&] {
                for (char c = 0; ::read(STDIN_FILENO, &c, 1) == 1;)
                    if (c == '\n') {
                        told = true;
                        break;
                    }
            });
            while (!told) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (!stopSaid && RunningJobs::StoppedForTheEnd()) {
                    stopSaid = true;
                    say(QStringLiteral("jobs stopped"));
                }
            }
        };
        qApp->installEventFilter(watch);
        auto left = std::make_shared<QStringList>(answers);
        const QString pdf = root + QStringLiteral("/printed/album.pdf");
        QDir().mkpath(QFileInfo(pdf).path());
        const DialogCloser::Handler printing = road::printingToPdf(pdf);
        const QString destination = root + QStringLiteral("/delivered");
        QDir().mkpath(destination);
        dialogs.handler = [&, left](QDialog* d) {
            if (d->objectName() == QLatin1String("IndexCloseQuestion")) {
                say(QStringLiteral("close asked"));
                return clickButton(d, left->isEmpty() ? QStringLiteral("キャンセル") : left->takeFirst());
            }
            // The job's boxes and its duplicate question wait for their answer.
            if (qobject_cast<QMessageBox*>(d)) return true;
            if (QString::fromLatin1(d->metaObject()->className()) == QLatin1String("CDuplicateImageDlg")) {
                say(QStringLiteral("session ready"));
                return true;
            }
            if (auto* files = qobject_cast<QFileDialog*>(d)) {
                if (kind == QLatin1String("setimport")) {
                    // The PHOTO.XML of the set this session delivered before.
                    QDirIterator photoXml(TestEnv::root() + QStringLiteral("/delivered"), {QStringLiteral("PHOTO.XML")}, QDir::Files,
                                          QDirIterator::Subdirectories);
                    if (!photoXml.hasNext()) return false;
                    files->selectFile(photoXml.next());
                    QMetaObject::invokeMethod(files, "accept");
                    return true;
                }
                return road::choosingFiles(photos + u'/', QDir(photos).entryList(QDir::Files, QDir::Name))(files);
            }
            if (auto* choice = qobject_cast<CGuidelineSelectDlg*>(d)) {
                choice->list()->setCurrentRow(0);
                choice->OnSelect();
                return true;
            }
            if (auto* order = qobject_cast<CCreateOrderDlg*>(d)) {
                QTest::mouseClick(order->button(1), Qt::LeftButton);
                order->accept();
                return true;
            }
            if (auto* out = qobject_cast<CXmlOutputDlg*>(d)) {
                QLineEdit* path = out->destination()->edit();
                QTest::mouseClick(path, Qt::LeftButton);
                QTest::keyClick(path, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(path, destination);
                for (QCheckBox* box : {out->checkData(), out->split(), out->viewer()})
                    if (box->isEnabled() && box->isChecked() != (kind == QLatin1String("check") && box == out->checkData()))
                        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
                QTest::mouseClick(out->okButton(), Qt::LeftButton);
                if (out->isVisible()) out->reject();
                return true;
            }
            if (kind == QLatin1String("print") && printing(d)) return true;
            say(QStringLiteral("dialog: ") + QString::fromLatin1(d->metaObject()->className()) + u' ' + d->windowTitle());
            return false;
        };
        if (kind == QLatin1String("delete")) {
            // ゴミ箱を空にする, the command of ゴミ箱's menu (its question answered はい).
            ASSERT_TRUE(frame()->runCommand(ID_EMPTY_TRASH));
        } else {
            QAction* item = menuItem(kind == QLatin1String("print")       ? ID_FILE_PRINT
                                     : kind == QLatin1String("duplicate") ? ID_IMPORT_PHOTOS
                                     : kind == QLatin1String("setimport") ? ID_DELIVERY_IMPORT
                                                                          : ID_DELIVERY_OUTPUT);
            ASSERT_TRUE(item && shownEnabled(item));
            item->trigger();
        }
        say(QStringLiteral("job ended"));
        while (frame()->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        say(QStringLiteral("session closed"));
        app->ExitInstance();
        app.reset();
        std::_Exit(0);
    }

    // 工事情報's 工事名称 typed anew and confirmed with OK.
    void renameWork(const QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(inWorkInfoSheet([&](CWorkInfoSheet& sheet) {
            CWorkInfoPage* title = showTab(sheet, tabOf(sheet, 0));
            ASSERT_TRUE(title);
            typeIntoField(title->findChild<QLineEdit*>(QStringLiteral("1051")), name);
            QTest::mouseClick(okButton(sheet), Qt::LeftButton);
            EXPECT_FALSE(sheet.isVisible()) << messages.join(u'|').toStdString();
        }));
    }
    // The sorting tree's top item, in the sorting view.
    QString topItemText()
    {
        if (!frame()->treeView(0) || !frame()->treeView(0)->isVisible()) switchMode(ID_VIEW_SORT_ONE_TIER);
        CmTreeCtrl* tree = showTreeMode(0, 0);
        return tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0)->text(0) : QString();
    }
    // Where the work's name is shown: the tree's top item; the status bar with that item clicked;
    // the save question (answered キャンセル); the folder 納品物作成 writes.
    QStringList nameShown()
    {
        QStringList shown{topItemText()};
        CmTreeCtrl* tree = frame()->treeView(0)->Tree();
        if (tree->topLevelItemCount() > 0)
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        settle();
        auto* status = frame()->findChild<QLabel*>(QStringLiteral("PhotoCountPane"));
        shown << (status ? status->text() : QString());
        QString asked;
        dialogs.handler = [&](QDialog* d) {
            auto* index = d->findChild<QLabel*>(QStringLiteral("indexName"));
            if (d->objectName() != QLatin1String("IndexCloseQuestion") || !index) return false;
            asked = index->text();
            return clickButton(d, QStringLiteral("キャンセル"));
        };
        runCommand(ID_FILE_SAVE, 60);
        dialogs.handler = {};
        shown << asked << deliveryFolder();
        return shown;
    }
    // The name of the folder 納品物作成 writes into an empty destination.
    QString deliveryFolder()
    {
        const QString destination = TestEnv::root() + QStringLiteral("/delivered");
        QDir(destination).removeRecursively();
        const QString index = deliverIndex();
        return index.isEmpty() ? QString() : QDir(destination).relativeFilePath(index).section(u'/', 0, 0);
    }
    void expectNameShown(const QString& name)
    {
        const QStringList shown = nameShown();
        ASSERT_EQ(shown.size(), 4);
        EXPECT_EQ(shown[0], name) << "the tree's top item";
        EXPECT_TRUE(shown[1].startsWith(name)) << "the status bar: " << shown[1].toStdString();
        EXPECT_EQ(shown[2], QStringLiteral("インデックス名: ") + name) << "the save question";
        EXPECT_EQ(shown[3], QStringLiteral("写真納品物_[") + name + u']') << "the delivery folder";
    }

    // ファイル > 上書き保存, the index's question answered 保存; messages holds what it said.
    void saveThroughTheMenu()
    {
        dialogs.handler = [&](QDialog* d) {
            if (d->objectName() != QLatin1String("IndexCloseQuestion")) return false;
            auto* save = d->findChild<QPushButton*>(QStringLiteral("save"));
            EXPECT_TRUE(save);
            if (save) save->click();
            return save != nullptr;
        };
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 60));
        dialogs.handler = {};
    }
    // The killed session's side (in the child): the program started, the steps done; then it
    // waits to be killed (or for the parent's end, when its input closes). "question": the
    // start's damaged-file question is where it waits.
    void serveKilledSession()
    {
        const QStringList steps = qEnvironmentVariable("RZ_ROAD_SESSION_STEPS").split(u'\n', Qt::SkipEmptyParts);
        if (steps.value(0) == QLatin1String("question")) {
            MessageBoxScript::set([](const ShownMessage& m) {
                if (!m.text.contains(QStringLiteral("バックアップ（"))) return MessageBoxScript::defaultAnswer(m);
                std::fputs("road: session ready\n", stdout);
                std::fflush(stdout);
                while (std::fgetc(stdin) != EOF) {
                }
                std::_Exit(1);
            });
            start();
            std::fputs("road: session failed\n", stdout);
            std::fflush(stdout);
            std::_Exit(1);
        }
        // A new work's first step starts the program itself.
        if (!steps.value(0).startsWith(QLatin1String("new-work:"))) start();
        for (const QString& step : steps)
            if (!HasFailure()) runStep(step);
        std::fputs(HasFailure() ? "road: session failed\n" : "road: session ready\n", stdout);
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        std::_Exit(1);
    }
    // A session in a child process whose steps end with "await-end:": once it is ready the
    // signal is sent, and again after each close question it reports, `requests` times in all.
    // The child's output; it has ended (or is killed when it did not).
    QByteArray signalledSession(const QStringList& steps, int signalNumber, int requests, QProcess::ExitStatus* status, int* code)
    {
        QProcess child;
        startSession(child, steps);
        QByteArray out;
        if (!child.waitForStarted(30000)) return out;
        const auto readUntil = [&](const QByteArray& what, int count) {
            while (out.count(what) < count && !out.contains("road: session failed") && child.state() == QProcess::Running &&
                   child.waitForReadyRead(120000))
                out += child.readAll();
            out += child.readAll();
            return out.count(what) >= count;
        };
        if (readUntil("road: session ready", 1))
            for (int i = 0; i < requests; ++i) {
                ::kill(pid_t(child.processId()), signalNumber);
                if (i + 1 < requests && !readUntil("road: close asked", i + 1)) break;
            }
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(30000);
        }
        out += child.readAll();
        *status = child.exitStatus();
        *code = child.exitCode();
        return out;
    }
    // Another program holding a database file's lock (in a child): it says so and holds it until
    // its input closes. EXCLUSIVE keeps everybody out; IMMEDIATE is a writer's lock that lets
    // others read.
    [[noreturn]] static void holdLockAndWait()
    {
        sqlite3* db = nullptr;
        const QByteArray begin = "BEGIN " + qgetenv("RZ_ROAD_HOLD_MODE");
        const bool held = sqlite3_open_v2(qgetenv("RZ_ROAD_HOLD_LOCK").constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                          sqlite3_exec(db, begin.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        std::fputs(held ? "road: lock held\n" : "road: lock refused\n", stdout);
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        sqlite3_close(db);
        std::_Exit(0);
    }
    // Starts a lock holder on the file; it ends when the returned process is deleted.
    std::unique_ptr<QProcess> holdLock(const QString& file, const QString& mode = QStringLiteral("EXCLUSIVE"))
    {
        auto holder = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_ROAD_HOLD_LOCK"), file);
        env.insert(QStringLiteral("RZ_ROAD_HOLD_MODE"), mode);
        TestEnv::startThisTestInChild(*holder, env);
        QByteArray out;
        while (!out.contains("road: lock") && holder->waitForReadyRead(30000)) out += holder->readAll();
        EXPECT_TRUE(out.contains("road: lock held")) << out.toStdString();
        return holder;
    }
    static void endHolder(std::unique_ptr<QProcess>& holder)
    {
        if (!holder) return;
        holder->closeWriteChannel();
        if (!holder->waitForFinished(30000)) holder->kill();
        holder.reset();
    }

    // ファイル > 上書き保存, the launcher's index question answered 保存: nothing to say.
    void save()
    {
        messages.clear();
        dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 120));
        dialogs.handler = {};
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
    // ｱﾙﾊﾞﾑ切替 to the master album, from the album mode where the command is.
    void switchToTheMasterAlbumFromAlbumMode()
    {
        if (!shownEnabled(menuItem(ID_ALBUM_SWITCH))) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
        ASSERT_NO_FATAL_FAILURE(switchToTheMasterAlbum());
    }

    // Whether the user can import into the open work: from a sorting mode, where the imports are.
    bool canImport()
    {
        if (QAction* sorting = menuItem(ID_VIEW_SORT_ONE_TIER); sorting && shownEnabled(sorting)) trigger(sorting, sorting->text());
        return shownEnabled(menuItem(ID_IMPORT_FOLDER)) || shownEnabled(menuItem(ID_IMPORT_PHOTOS));
    }

    SampleBook book;
    int backupAnswer = IDYES;
    // What the steps of a session that awaits its end hold: the close questions' handler, a
    // question left up to be answered later, a dialog left up.
    DialogCloser::Handler awaitHandler;
    QPointer<QDialog> heldQuestion;
    QString heldAnswer;
    QPointer<CWorkInfoSheet> heldSheet;
};

int countOf(const QStringList& texts, const QString& start)
{
    int n = 0;
    for (const QString& t : texts) n += t.startsWith(start) ? 1 : 0;
    return n;
}

}  // namespace

// A session killed after adding an album: the next start says once that the last session was not
// saved, before the album opens, and opens the work as saved (the added album is gone). The
// session after it ends with 保存しない, and the start after that says nothing.
TEST_F(SessionEnd, AKilledSessionIsNamedOnceAndTheWorkOpensAsSaved)
{
    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("add-album:B")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 1) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 1);
    EXPECT_EQ(doc()->GetAlbumItemPath(), QStringLiteral("ALBUM00"));
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_FALSE(doc()->GetAlbumFolder().isEmpty());
}

// A second album added through the switch, the master album switched back to, then 終了 →
// 保存しない: no kept copy stays in the album folder, and the next start opens the master album
// under its own name with its frames' texts, without a word about a missing album.
TEST_F(SessionEnd, AnAlbumSwitchEndedWithoutSavingLeavesNoCopyTakenForTheAlbum)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(QStringLiteral("B")));
    ASSERT_NO_FATAL_FAILURE(switchToTheMasterAlbum());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QStringList kept = QDir(albumFolder()).entryList({QStringLiteral("$*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(kept.isEmpty()) << kept.join(u' ').toStdString();

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(startMessages.isEmpty()) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumItemPath(), QStringLiteral("ALBUM00"));
    CAlbumSetEntry current;
    doc()->GetAlbumSet()->GetCurrentEntry(&current);
    EXPECT_EQ(current.id, 0);
    const qint32 first = doc()->GetPageIndex()->GetPageItem(1, 0);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(QFileInfo(doc()->GetPageStore()->GetTextFilePath(first, 1).text()).isFile())
        << doc()->GetPageStore()->GetTextFilePath(first, 1).text().toStdString();
}

namespace {
// Connections opened while it lives fail at once on another program's lock instead of waiting.
struct NoBusyWait {
    int was = db::defaultBusyTimeout();
    NoBusyWait() { db::setDefaultBusyTimeout(0); }
    ~NoBusyWait() { db::setDefaultBusyTimeout(was); }
    NoBusyWait(const NoBusyWait&) = delete;
    NoBusyWait& operator=(const NoBusyWait&) = delete;
};

// A way a database file is found: damaged (apply), or held by another program (hold: the lock
// its transaction takes), with the words the message gives for it.
struct Damage {
    const char* name;
    const char* reason;
    std::function<void(QFile&)> apply;
    const char* hold = nullptr;
};
std::vector<Damage> fileDamages()
{
    return {
        {"cut to half", "ファイルが壊れています", [](QFile& f) { f.resize(f.size() / 2); }},
        {"a page zeroed", "ファイルが壊れています",
         [](QFile& f) {
             // The second page (of 4096 bytes or less: the first page's size field says).
             f.open(QIODevice::ReadWrite);
             f.seek(16);
             const QByteArray size = f.read(2);
             const int page = (quint8(size[0]) << 8 | quint8(size[1])) == 1 ? 65536 : (quint8(size[0]) << 8 | quint8(size[1]));
             f.seek(page);
             f.write(QByteArray(page, '\0'));
             f.close();
         }},
        {"not a database", "データベースのファイルではありません",
         [](QFile& f) {
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(QByteArray("工事写真のメモ\n").repeated(200));
             f.close();
         }},
    };
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether SQLite reads every page of the file.
bool readsWhole(const QString& file)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
         QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}
}  // namespace

// A work whose database or album file cannot be read (cut to half, a page zeroed, not a database
// at all, locked by another program) says at the start which file and why. A damaged file with
// a safety copy offers the copy: はい opens the work on it (the damaged file kept beside), いいえ
// opens nothing. Whatever does not open leaves nothing to import into or save over, and its
// files as they were.
TEST_F(SessionEnd, ADamagedFileOfTheWorkIsNamedAndNothingWorksOnIt)
{
    // A first session: the opening takes the safety copies ("Backup/OP_...").
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString album = albumFolder();
    const QString pristine = TestEnv::root() + QStringLiteral("/pristine");
    ASSERT_NO_FATAL_FAILURE(copyTree(album, pristine));

    std::vector<Damage> damages = fileDamages();
    damages.push_back({"locked by another program", "ほかのプログラムが使用しています", {}, "EXCLUSIVE"});
    // A writer's lock lets the file be read: nothing of ours could be written to it.
    damages.push_back({"written by another program", "ほかのプログラムが使用しています", {}, "IMMEDIATE"});
    const QString files[] = {QStringLiteral("Photo.mdb"),       QStringLiteral("Construction.mdb"), QStringLiteral("TreeFrm.mdb"),
                             QStringLiteral("CustomTree.mdb"),  QStringLiteral("PhotoPoint.mdb"),   QStringLiteral("ALBUM00.ZAZOREDOZI")};
    int turn = 0;
    for (const QString& name : files) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(name.toStdString() + ", " + damage.name);
            ASSERT_TRUE(QFileInfo(pristine + u'/' + name).isFile());
            QDir(album).removeRecursively();
            ASSERT_NO_FATAL_FAILURE(copyTree(pristine, album));
            const QString path = album + u'/' + name;
            std::unique_ptr<QProcess> holder;
            if (damage.apply) {
                QFile f(path);
                damage.apply(f);
                ASSERT_FALSE(readsWhole(path));
            } else {
                holder = holdLock(path, QString::fromLatin1(damage.hold));
            }
            // The holder never lets go while the program looks: waiting for it tells nothing.
            std::optional<NoBusyWait> noWait;
            if (holder) noWait.emplace();
            const bool hasCopy = QFileInfo(album + QStringLiteral("/Backup/OP_") + name).isFile() ||
                                 QFileInfo(album + QStringLiteral("/Backup/SV_") + name).isFile();
            const bool offered = damage.apply && hasCopy;
            // The copy is taken on every other turn it is offered.
            backupAnswer = offered && ++turn % 2 == 0 ? IDNO : IDYES;
            const QByteArray bytes = [&] {
                QFile f(path);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            ASSERT_NO_FATAL_FAILURE(start());
            ASSERT_EQ(countOf(startMessages, QStringLiteral("「%1」を読み込めません。").arg(name)), 1) << startMessages.join(u'|').toStdString();
            const QString said = startMessages.filter(name).value(0);
            EXPECT_TRUE(said.contains(QString::fromUtf8(damage.reason))) << said.toStdString();
            EXPECT_EQ(said.contains(QStringLiteral("バックアップ（")), offered) << said.toStdString();
            if (offered && backupAnswer == IDYES) {
                EXPECT_FALSE(doc()->GetAlbumFolder().isEmpty());
                EXPECT_TRUE(readsWhole(path));
                QFile kept(path + QStringLiteral(".damaged"));
                EXPECT_TRUE(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes) << "the damaged file is kept beside";
                EXPECT_TRUE(canImport());
            } else {
                EXPECT_TRUE(doc()->GetAlbumFolder().isEmpty());
                EXPECT_FALSE(canImport());
                EXPECT_FALSE(shownEnabled(menuItem(ID_FILE_SAVE)));
                QFile f(path);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == bytes) << "the file is left as it was";
            }
            ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
            noWait.reset();
            if (holder) {
                // Once the other program has ended, the work opens without a word.
                endHolder(holder);
                ASSERT_NO_FATAL_FAILURE(start());
                EXPECT_TRUE(startMessages.isEmpty()) << startMessages.join(u'|').toStdString();
                EXPECT_FALSE(doc()->GetAlbumFolder().isEmpty());
                ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
            }
        }
    }
}

// A work closed cleanly is not read whole at its next start unless something changed it: a page
// zeroed outside the program (its size kept) is named, and so is one zeroed after a killed
// session even with its time put back as it was.
TEST_F(SessionEnd, ADamagedFileIsNamedAfterAChangeOutsideOrAKilledSession)
{
    const QString path = albumFolder() + QStringLiteral("/Photo.mdb");
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "after a killed session" : "changed outside after a clean end");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        if (killed) ASSERT_NO_FATAL_FAILURE(killedSession({}));
        QFile f(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        const qint64 size = f.size();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(16);
        const QByteArray field = f.read(2);
        const int page = (quint8(field[0]) << 8 | quint8(field[1])) == 1 ? 65536 : (quint8(field[0]) << 8 | quint8(field[1]));
        ASSERT_LT(2 * page, size);
        f.seek(page);
        f.write(QByteArray(page, '\0'));
        if (killed) f.setFileTime(modified, QFileDevice::FileModificationTime);
        f.close();
        ASSERT_EQ(QFileInfo(path).size(), size);
        ASSERT_FALSE(readsWhole(path));

        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(countOf(startMessages, QStringLiteral("「Photo.mdb」を読み込めません。")), 1) << startMessages.join(u'|').toStdString();
        EXPECT_TRUE(startMessages.filter(QStringLiteral("Photo.mdb")).value(0).contains(QStringLiteral("ファイルが壊れています")));
        // The killed session had changed nothing: no lost session is named either way.
        EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
        // The safety copy taken: the work opens on it.
        EXPECT_FALSE(doc()->GetAlbumFolder().isEmpty());
        EXPECT_TRUE(readsWhole(path));
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        QFile::remove(path + QStringLiteral(".damaged"));
    }
}

// A new work whose first session (sorting view, 基準の選択 平成28年3月) is killed: the album's
// databases were made and saved for that standard when the album was made, so the next start
// opens the work under it (nothing made after that was lost, and no lost session is named), and
// ファイル > 工事情報 opens the sheet without asking 基準の選択 again.
TEST_F(SessionEnd, ANewWorksStandardIsNotAskedAgainAfterAKilledFirstSession)
{
    ASSERT_NO_FATAL_FAILURE(MakeLocalBook(QStringLiteral("市道改良工事"), &book.launchPath));
    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("new-work:平成28年3月")}));

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_FALSE(doc()->GetAlbumFolder().isEmpty()) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_TRUE(doc()->GetStandardFolder().endsWith(QStringLiteral("/平成28年3月"))) << doc()->GetStandardFolder().toStdString();
    dialogs.shown.clear();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_WORK_INFO, 60));
    const QStringList shown = dialogs.shown;
    EXPECT_TRUE(shown.filter(QStringLiteral("CStandardSelectDlg")).isEmpty()) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.filter(QStringLiteral("CWorkInfoSheet")).isEmpty()) << shown.join(u'|').toStdString();
}

// Another program begins to write the work's photo database during a session (its writer's lock
// taken after the start): フォルダ取込 names the file and that another program uses it, and
// leaves no classification folder of its own, neither in the tree nor, after 保存 and a new
// start, in the work.
TEST_F(SessionEnd, AnImportIntoAFileAnotherProgramWritesNamesItAndLeavesNoFolder)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString pictures = TestEnv::makeFolder(QStringLiteral("撮影/護岸工"));
    ASSERT_NO_FATAL_FAILURE(road::makePictureTree(pictures, 4));
    std::unique_ptr<QProcess> holder = holdLock(albumFolder() + QStringLiteral("/Photo.mdb"), QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(canImport());
    // The menu item as the user finds it with the tree's top folder chosen.
    CmTreeCtrl* tree = road::showTreeMode(frame(), 0, 0);
    ASSERT_TRUE(tree && tree->topLevelItemCount() > 0);
    tree->setCurrentItem(tree->topLevelItem(0));
    settle();
    ASSERT_TRUE(shownEnabled(menuItem(ID_IMPORT_FOLDER)));
    ASSERT_TRUE(road::importFolderAtTheTreesTop(frame(), dialogs, watchdog, menuItem(ID_IMPORT_FOLDER), pictures))
        << dialogs.shown.join(u'|').toStdString() << messages.join(u'|').toStdString();
    const QStringList said = messages.filter(QStringLiteral("「Photo.mdb」に書き込めません。"));
    ASSERT_EQ(said.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("ほかのプログラムが使用しています"))) << said[0].toStdString();
    EXPECT_FALSE(road::findFolder(road::showTreeMode(frame(), 0, 0), QStringLiteral("護岸工")));
    endHolder(holder);

    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(startMessages.isEmpty()) << startMessages.join(u'|').toStdString();
    EXPECT_FALSE(road::findFolder(road::showTreeMode(frame(), 0, 0), QStringLiteral("護岸工")));
}

// A work whose second album is the open one, its master album's file then found damaged (cut, a
// page zeroed, not a database): the start names the file and why and offers its readable safety
// copy. はい opens the work on the copy and アルバム切替 then opens the master album; いいえ opens
// nothing and leaves the file as it was. A master album file damaged while the work is open is
// named the same way when the user switches to it, never as an album being made.
TEST_F(SessionEnd, ADamagedAlbumThatIsNotOpenIsNamedAndItsCopyOffered)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(QStringLiteral("B")));
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString album = albumFolder();
    const QString master = QStringLiteral("ALBUM00.ZAZOREDOZI");
    const QString path = album + u'/' + master;
    ASSERT_TRUE(QFileInfo(album + QStringLiteral("/Backup/OP_") + master).isFile());
    const QString pristine = TestEnv::root() + QStringLiteral("/pristine");
    ASSERT_NO_FATAL_FAILURE(copyTree(album, pristine));
    auto currentAlbum = [this] {
        CAlbumSetEntry current;
        doc()->GetAlbumSet()->GetCurrentEntry(&current);
        return current.id;
    };

    int turn = 0;
    for (const Damage& damage : fileDamages()) {
        SCOPED_TRACE(damage.name);
        QDir(album).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(copyTree(pristine, album));
        QFile file(path);
        damage.apply(file);
        ASSERT_FALSE(readsWhole(path));
        const QByteArray bytes = bytesOf(path);
        backupAnswer = turn++ == 1 ? IDNO : IDYES;
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(countOf(startMessages, QStringLiteral("「%1」を読み込めません。").arg(master)), 1) << startMessages.join(u'|').toStdString();
        const QString said = startMessages.filter(master).value(0);
        EXPECT_TRUE(said.contains(QString::fromUtf8(damage.reason))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("バックアップ（"))) << said.toStdString();
        if (backupAnswer == IDYES) {
            EXPECT_NE(currentAlbum(), 0);
            EXPECT_TRUE(readsWhole(path));
            EXPECT_EQ(bytesOf(path + QStringLiteral(".damaged")), bytes) << "the damaged file is kept beside";
            ASSERT_NO_FATAL_FAILURE(switchToTheMasterAlbumFromAlbumMode());
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(doc()->GetAlbumFolder().isEmpty());
            EXPECT_EQ(bytesOf(path), bytes) << "the file is left as it was";
        }
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }

    // Damaged while the work is open on the other album.
    QDir(album).removeRecursively();
    ASSERT_NO_FATAL_FAILURE(copyTree(pristine, album));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(startMessages.isEmpty()) << startMessages.join(u'|').toStdString();
    ASSERT_NE(currentAlbum(), 0);
    QFile file(path);
    fileDamages().back().apply(file);
    backupAnswer = IDYES;
    ASSERT_NO_FATAL_FAILURE(switchToTheMasterAlbumFromAlbumMode());
    ASSERT_EQ(countOf(messages, QStringLiteral("「%1」を読み込めません。データベースのファイルではありません。").arg(master)), 1)
        << messages.join(u'|').toStdString();
    for (const QString& m : std::as_const(messages)) EXPECT_FALSE(m.contains(QStringLiteral("作成"))) << m.toStdString();
    EXPECT_TRUE(readsWhole(path));
}

// A session killed once its save had completed (and after it had only looked around) left nothing
// unsaved: the next start says nothing of a lost session and opens the work as saved. A session
// killed with a change made after its last save is named, and its change is gone.
TEST_F(SessionEnd, OnlyAKillThatDroppedChangesIsNamedAsALostSession)
{
    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("add-album:B"), QStringLiteral("save")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("save"), QStringLiteral("sorting")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("add-album:C")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 1) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
}

// A session killed with an album added and unsaved, then importfolder run on the work: the tool
// puts the work back to its last save and says so (the session's change is gone), and the
// photo it was given comes in.
TEST_F(SessionEnd, AToolRunOnTheWorkAfterAKilledSessionNamesTheSessionItDrops)
{
    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("add-album:C")}));
    const QString pictures = TestEnv::makeFolder(QStringLiteral("tool-pictures"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    QString said;
    ASSERT_TRUE(road::RunTool(QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), albumFolder(), pictures}, &said))
        << said.toStdString();
    EXPECT_TRUE(said.contains(kLostSession)) << said.toStdString();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 1);
}

// Sessions killed after they only looked (the tree's folder closed and opened, the album paged,
// the detail screen opened and closed, 工事情報 closed with OK without a change): the next start
// says nothing of a lost session. A title typed into the detail screen and confirmed with Return
// is a change from then on: killed with the screen still open, the next start names the session.
TEST_F(SessionEnd, OnlyWhatTheUserChangedMakesAKilledSessionOneToName)
{
    // All in one session (each would name it alone as well): 工事情報 opens the work's database
    // while the view's rows wait unsaved.
    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("expand"), QStringLiteral("detail"), QStringLiteral("workinfo")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    // A setting of the album changed by its command is a change as well.
    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("centring")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 1) << startMessages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("title-open:護岸工 施工状況")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 1) << startMessages.join(u'|').toStdString();
}

// Sessions that only looked at the work through every view the panes offer, or only delivered it:
// killed, the next start names nothing; ended with 終了, nothing is asked. The delivery writes
// nothing into the work's files (Construction.mdb stays as it was, no new safety copy of it) and
// its dialog's options are kept by the close unasked. A change made after looking still is named
// and asked about.
TEST_F(SessionEnd, LookingThroughEveryViewOrDeliveringIsNoChangeOfTheSession)
{
    const QStringList readOnly = {QStringLiteral("view:2"),   QStringLiteral("view:1"),   QStringLiteral("view:3"), QStringLiteral("view:4"),
                                  QStringLiteral("two-tier"), QStringLiteral("together"), QStringLiteral("deliver")};
    const QString construction = QDir(albumFolder()).filePath(QStringLiteral("Construction.mdb"));
    const QString openingCopy = QDir(albumFolder()).filePath(QStringLiteral("Backup/OP_Construction.mdb"));
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto workFiles = [&] {
        QMap<QString, QByteArray> files = FilesBelow(albumFolder());
        files.removeIf([](const auto& file) { return file.key().endsWith(QLatin1String("-journal")); });
        return files;
    };
    // A session that looked through them all, killed: the next start names nothing.
    ASSERT_NO_FATAL_FAILURE(killedSession(readOnly));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    // Each of them writes nothing of the work, and the close asks nothing.
    for (const QString& step : readOnly) {
        SCOPED_TRACE(step.toStdString());
        const QByteArray before = bytes(construction), copyBefore = bytes(openingCopy);
        const QMap<QString, QByteArray> filesBefore = workFiles();
        ASSERT_NO_FATAL_FAILURE(runStep(step));
        EXPECT_TRUE(bytes(construction) == before) << "Construction.mdb written";
        EXPECT_TRUE(bytes(openingCopy) == copyBefore) << "a new opening copy of Construction.mdb";
        // The delivery reads the work: no file of it is written.
        if (step == QLatin1String("deliver")) {
            const QMap<QString, QByteArray> filesAfter = workFiles();
            QStringList written;
            for (auto it = filesAfter.cbegin(); it != filesAfter.cend(); ++it)
                if (filesBefore.value(it.key()) != it.value()) written << it.key();
            EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
        }
    }
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, QStringList());

    // The delivery's destination is offered again: the close kept it.
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(QDir::cleanPath(doc()->DeliveryOutputSettings().outputT1), QDir::cleanPath(TestEnv::root() + QStringLiteral("/delivered")));
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("view:2"), QStringLiteral("deliver"), QStringLiteral("centring")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 1) << startMessages.join(u'|').toStdString();
    for (const char* step : {"view:2", "deliver", "add-album:B"}) ASSERT_NO_FATAL_FAILURE(runStep(QLatin1String(step))) << step;
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, QStringList{QStringLiteral("アルバムを閉じます。変更を保存しますか？")});
}

// The close question comes only where the session changed something since the work was opened
// or last saved: not on the untouched sample, not after looking around (a tree folder closed and
// opened, the detail screen opened and closed, 工事情報 closed with OK), not right after 保存.
// A change is asked about, and 保存しない then leaves the work as saved. 工事情報's OK keeps the
// boundary coordinates as they were stored, leading zero and all.
TEST_F(SessionEnd, TheCloseQuestionComesOnlyAfterAChangeSinceTheLastSave)
{
    const QStringList asked{QStringLiteral("アルバムを閉じます。変更を保存しますか？")};
    const auto storedBounds = [&] {
        QStringList values;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        const QByteArray file = QDir(albumFolder()).filePath(QStringLiteral("Construction.mdb")).toUtf8();
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT ID_1036, ID_1037, ID_1038, ID_1039 FROM TBL_CONSTRUCT_MAIN", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < 4; ++i) values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return values;
    };
    const QStringList bounds = {QStringLiteral("1393900"), QStringLiteral("1394000"), QStringLiteral("0355400"), QStringLiteral("0355300")};
    ASSERT_EQ(storedBounds(), bounds);

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, QStringList()) << "the untouched sample";

    ASSERT_NO_FATAL_FAILURE(start());
    const int viewKind = doc()->GetAlbumViewKind();
    for (const char* step : {"expand", "detail", "workinfo"}) ASSERT_NO_FATAL_FAILURE(runStep(QLatin1String(step))) << step;
    const int viewKindLeft = doc()->GetAlbumViewKind();
    ASSERT_NE(viewKindLeft, viewKind);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, QStringList()) << "a session that only looked";

    // The view it was left in is where the next start shows the work.
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(doc()->GetAlbumViewKind(), viewKindLeft);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, QStringList());

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(runStep(QStringLiteral("workinfo")));
    ASSERT_NO_FATAL_FAILURE(runStep(QStringLiteral("save")));
    EXPECT_EQ(storedBounds(), bounds);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, QStringList()) << "right after 保存";

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(runStep(QStringLiteral("add-album:B")));
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, asked) << "an album added";
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 1);
    EXPECT_TRUE(startMessages.isEmpty()) << startMessages.join(u'|').toStdString();

    ASSERT_NO_FATAL_FAILURE(runStep(QStringLiteral("add-album:B")));
    ASSERT_NO_FATAL_FAILURE(runStep(QStringLiteral("save")));
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, QStringList()) << "an album added and saved";
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
}

class SessionEndOnABigWork : public SessionEnd {
protected:
    int samplePhotos() const override { return 36; }
};

// The album paged forward and back (its pages only shown, none added), then a kill: nothing to
// name at the next start; paged again and ended with 終了: nothing to ask.
TEST_F(SessionEndOnABigWork, PagingTheAlbumIsNoChangeOfTheSession)
{
    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("pages")}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(runStep(QStringLiteral("pages")));
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(closeQuestions, QStringList());
}

// A session killed during its 保存: before the save committed, its changes are gone and the next
// start says so; after the commit (the backup not yet renewed) the save stands and nothing is
// said of a lost session.
TEST_F(SessionEnd, AKillDuringASaveIsNamedOnlyWhenTheSaveDidNotCommit)
{
    const struct {
        const char* album;
        const char* point;
        int lost;
        int albums;
    } cases[] = {
        {"B", "save-before-commit", 1, 1},
        {"B", "save-after-commit", 0, 2},
        {"C", "album-save-album-committed", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("add-album:") + QString::fromLatin1(c.album),
                                               QStringLiteral("save-stopped-at:") + QString::fromLatin1(c.point)}));
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(countOf(startMessages, kLostSession), c.lost) << startMessages.join(u'|').toStdString();
        EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), c.albums);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}

// A start killed while its damaged-file question is up has made nothing on disk: no backup of
// the album folder, no file beside the damaged one. The next start asks again and says nothing of
// a lost session.
TEST_F(SessionEnd, AKillWhileTheDamagedFileQuestionIsUpLeavesNothingBehind)
{
    // A first session: the opening takes the safety copies ("Backup/OP_...").
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString album = albumFolder();
    {
        QFile photos(album + QStringLiteral("/Photo.mdb"));
        ASSERT_TRUE(photos.resize(photos.size() / 2));
    }
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QString shared = QFileInfo(album).absolutePath();
    const QStringList sharedBefore = entries(shared), albumBefore = entries(album);
    ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("question")}));
    EXPECT_EQ(entries(shared), sharedBefore);
    EXPECT_EQ(entries(album), albumBefore);

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, QStringLiteral("「Photo.mdb」を読み込めません。")), 1) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_FALSE(doc()->GetAlbumFolder().isEmpty());
}

namespace {
// Writes the file until the disk holds no more.
void fillDisk(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (const qint64 chunk : {qint64(1) << 20, qint64(4096), qint64(512)}) {
        const QByteArray bytes(int(chunk), 'x');
        while (f.write(bytes) == chunk) {
        }
    }
    f.close();
}
// The test run again in a child process of a mount namespace of its own (for a disk or a
// read-only mount of the test's own there), with `flag` set in its environment; its outcome is
// the parent's. Skipped where no namespace can be made.
void runInOwnMountNamespace(const char* flag)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(flag), QStringLiteral("1"));
    env.remove(QStringLiteral("GTEST_FILTER"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    ASSERT_TRUE(child.waitForFinished(600000));
    const QString out = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// Every row of every table of a database file, as text (empty when it does not open).
QStringList rowsOf(const QString& path)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        QStringList tables;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QString& table : tables) {
            const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\"";
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) continue;
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList row{table};
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                rows << row.join(u'|');
            }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    rows.sort();
    return rows;
}

// True in the child that goes on with the test; false in the parent once the child has run.
bool inOwnMountNamespace(const char* flag)
{
    if (!qEnvironmentVariableIsEmpty(flag)) return true;
    runInOwnMountNamespace(flag);
    return false;
}

}  // namespace

// The work on a disk that fills while it is open: 保存しない cannot put the album back and says
// that the disk is full, which folder, the room needed and that the next start puts it back; that
// start, the disk still full, says the same and that the work opens once room is made; once it is,
// the work opens as saved. (The album folder is on a small disk of its own, in a mount namespace
// of the test's own child.) A 保存 whose safety copies find their disk full says so; once room is
// made, the next 保存 renews them though nothing changed since.
TEST_F(SessionEnd, AFullDiskIsNamedAtTheDiscardTheStartAndTheSave)
{
    if (!inOwnMountNamespace("RZ_ROAD_FULL_DISK")) return;
    // The album folder moved onto a disk of its own with some room to spare.
    const QString album = albumFolder();
    const QString stash = TestEnv::makeFolder(QStringLiteral("stash")) + QStringLiteral("album");
    ASSERT_NO_FATAL_FAILURE(copyTree(album, stash));
    const qint64 kb = GetAllocatedSize(CFilePath(album)) / 1024 + 32 * 1024;
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                          QStringLiteral("size=%1k").arg(kb), QStringLiteral("tmpfs"), album}),
              0);
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), at}); }
    } const unmount{album};
    ASSERT_NO_FATAL_FAILURE(copyTree(stash, album));
    // A first session ends as the user ends it (its discard keeps the album's settings beside).
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    // A session that changed nothing ends on the full disk with 保存しない without a word, and the
    // next start says nothing either: nothing of it was lost.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(fillDisk(album + QStringLiteral("/filler")));
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_TRUE(QFile::remove(album + QStringLiteral("/filler")));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(startMessages.isEmpty()) << startMessages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(start());
    const QStringList before = QDir(album).entryList(QDir::Files);
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(QStringLiteral("B")));
    // Another program reads the new album's files (their room stays taken while it holds them),
    // and the disk fills.
    std::vector<std::unique_ptr<QFile>> held;
    for (const QString& name : QDir(album).entryList(QDir::Files))
        if (!before.contains(name)) {
            held.push_back(std::make_unique<QFile>(album + u'/' + name));
            ASSERT_TRUE(held.back()->open(QIODevice::ReadOnly)) << name.toStdString();
        }
    ASSERT_FALSE(held.empty());
    const QString filler = album + QStringLiteral("/filler");
    ASSERT_NO_FATAL_FAILURE(fillDisk(filler));
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString disk = QStringLiteral("ドライブの空き容量が不足しています。（%1：空き ").arg(album);
    const QStringList discard = messages.filter(QStringLiteral("アルバムの自動修復に失敗しました。"));
    ASSERT_EQ(discard.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(discard[0].contains(disk)) << discard[0].toStdString();
    EXPECT_TRUE(discard[0].contains(QStringLiteral("、必要 "))) << discard[0].toStdString();
    EXPECT_TRUE(discard[0].contains(QStringLiteral("次にこの工事を開くときに戻します"))) << discard[0].toStdString();

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(doc()->GetAlbumFolder().isEmpty());
    const QStringList opening = startMessages.filter(QStringLiteral("アルバムの自動修復に失敗しました。"));
    ASSERT_EQ(opening.size(), 1) << startMessages.join(u'|').toStdString();
    EXPECT_TRUE(opening[0].contains(disk)) << opening[0].toStdString();
    EXPECT_TRUE(opening[0].contains(QStringLiteral("空き容量を確保してから、もう一度開いてください。この工事は最後に保存した状態で開きます。")))
        << opening[0].toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    held.clear();
    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_FALSE(doc()->GetAlbumFolder().isEmpty()) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 1);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    // The safety copies' folder ("Backup") on a disk of its own that is full: 保存 saves, and says
    // that it could not renew those copies, where the disk is full and what they need.
    const QString backup = album + QStringLiteral("/Backup");
    const QString backupStash = TestEnv::makeFolder(QStringLiteral("stash")) + QStringLiteral("backup");
    ASSERT_NO_FATAL_FAILURE(copyTree(backup, backupStash));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                          QStringLiteral("size=%1k").arg(GetAllocatedSize(CFilePath(backup)) / 1024 + 256),
                                                          QStringLiteral("tmpfs"), backup}),
              0);
    const Unmount unmountBackup{backup};
    ASSERT_NO_FATAL_FAILURE(copyTree(backupStash, backup));
    ASSERT_NO_FATAL_FAILURE(fillDisk(backup + QStringLiteral("/filler")));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(QStringLiteral("C")));
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    const QStringList notRenewed = messages.filter(QStringLiteral("バックアップ（Backup フォルダの SV_ のコピー）を更新できませんでした。"));
    ASSERT_EQ(notRenewed.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(notRenewed[0].startsWith(QStringLiteral("保存しました。"))) << notRenewed[0].toStdString();
    EXPECT_TRUE(notRenewed[0].contains(QStringLiteral("ドライブの空き容量が不足しています。（%1：空き ").arg(backup))) << notRenewed[0].toStdString();
    EXPECT_TRUE(notRenewed[0].contains(QStringLiteral("、必要 "))) << notRenewed[0].toStdString();
    // Room made, 保存 again as the message says, with nothing changed since: the copies are renewed
    // and hold what was saved.
    ASSERT_TRUE(QFile::remove(backup + QStringLiteral("/filler")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,size=%1k").arg(GetAllocatedSize(CFilePath(backup)) / 1024 + 8192), backup}), 0);
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    for (const QString& name : QDir(album).entryList({QStringLiteral("*.mdb")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(rowsOf(backup + QStringLiteral("/SV_") + name), rowsOf(album + u'/' + name));
    }
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    // The save stands.
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
}

// The work renamed in 工事情報 and the session ended unsaved, by 保存しない and by a kill: the next
// start tells the killed session and shows the saved name on the tree's top item, in the status bar, in the save question and
// on the delivery folder; a new rename shows at once everywhere.
TEST_F(SessionEnd, TheNameShownIsTheSavedOneAfterASessionEndedUnsaved)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString saved = topItemText();
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_NE(saved, QStringLiteral("新規作成"));
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "a kill" : "保存しない");
        const QString discarded = killed ? QStringLiteral("工事JKL") : QStringLiteral("工事DEF");
        if (killed) {
            ASSERT_NO_FATAL_FAILURE(killedSession({QStringLiteral("rename:") + discarded}));
        } else {
            ASSERT_NO_FATAL_FAILURE(renameWork(discarded));
            EXPECT_EQ(topItemText(), discarded);
            ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
            // The launcher's entry is named as saved at once, not only at the next start.
            QString index;
            ASSERT_EQ(ZaVESetMenuRegPath(book.launchPath), ZAVE_OK);
            EXPECT_EQ(ZaVEGetRegData(QStringLiteral("NewIndexName"), index), 1);
            ZaVEEnd();
            EXPECT_EQ(index, saved);
        }
        ASSERT_NO_FATAL_FAILURE(start());
        // A session killed with only its work information changed is told as any other.
        EXPECT_EQ(countOf(startMessages, kLostSession), killed ? 1 : 0) << startMessages.join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(expectNameShown(saved));
        const QString renamed = killed ? QStringLiteral("工事MNO") : QStringLiteral("工事GHI");
        ASSERT_NO_FATAL_FAILURE(renameWork(renamed));
        ASSERT_NO_FATAL_FAILURE(expectNameShown(renamed));
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}

// A delivered set brought into a new work with 納品物取込 names the work: the tree's top item, the
// status bar, the save question and the delivery folder show the set's work name at once.
TEST_F(SessionEnd, ASetBroughtIntoANewWorkNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString name = topItemText();
    ASSERT_EQ(deliveryFolder(), QStringLiteral("写真納品物_[") + name + u']');
    const QString set = TestEnv::makeFolder(QStringLiteral("set"));
    ASSERT_NO_FATAL_FAILURE(copyTree(TestEnv::root() + QStringLiteral("/delivered"), set));
    QDirIterator photoXml(set, {QStringLiteral("PHOTO.XML")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(photoXml.hasNext());
    const QString chosen = photoXml.next();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(MakeLocalBook(QStringLiteral("一級河川護岸工事"), &book.launchPath));
    ASSERT_NO_FATAL_FAILURE(startNewWork(QStringLiteral("令和5年3月")));
    EXPECT_EQ(topItemText(), QStringLiteral("新規作成"));
    bool picked = false;
    dialogs.handler = [&](QDialog* d) {
        if (auto* files = qobject_cast<QFileDialog*>(d)) {
            picked = true;
            files->selectFile(chosen);
            QMetaObject::invokeMethod(files, "accept");
            return true;
        }
        if (auto* choice = qobject_cast<CGuidelineSelectDlg*>(d)) {
            choice->list()->setCurrentRow(0);
            choice->OnSelect();
            return true;
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_DELIVERY_IMPORT, 120));
    dialogs.handler = {};
    ASSERT_TRUE(picked);
    ASSERT_TRUE(messages.contains(QStringLiteral("納品データの読込みが完了しました。"))) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(expectNameShown(name));
}

// Two works' albums in the recent list of ファイル (every work's album file has the same name):
// each entry names its work, the other one by the name it was saved with.
TEST_F(SessionEnd, TheRecentListTellsTwoWorksApartByTheirNames)
{
    SampleBook other;
    ASSERT_NO_FATAL_FAILURE(MakeSampleBook(3, &other, QStringLiteral("Other")));
    scriptMessages();
    ASSERT_NO_FATAL_FAILURE(start(other.launchPath));
    ASSERT_NO_FATAL_FAILURE(renameWork(QStringLiteral("県道拡幅工事")));
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(start());
    const QString own = topItemText();
    ASSERT_NE(own, QStringLiteral("県道拡幅工事"));
    QMenu* file = frame()->menuBar()->actions().value(0)->menu();
    ASSERT_TRUE(file);
    emit file->aboutToShow();
    const QStringList recent = CVidavuDoc::GetRecentAlbumList();
    ASSERT_EQ(QFileInfo(book.infoFile).fileName(), QFileInfo(other.infoFile).fileName());
    const struct {
        QString album, name;
    } works[] = {{other.infoFile, QStringLiteral("県道拡幅工事")}, {book.infoFile, own}};
    QStringList texts;
    for (const auto& w : works) {
        const int at = int(recent.indexOf(w.album));
        ASSERT_GE(at, 0) << recent.join(u'|').toStdString();
        QAction* entry = menuItem(ID_FILE_MRU_FIRST + at);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->text().contains(w.name)) << entry->text().toStdString();
        texts << entry->text().section(u' ', 1);
    }
    EXPECT_NE(texts[0], texts[1]);
}

// The work folder made read-only while the work is open (a read-only mount over it in a mount
// namespace of the test's own child; root's override of the write bits does not reach it): 保存
// names the folder, the typed 工事名称 stays in the session, and once the folder is writable again
// the next 保存 writes it.
TEST_F(SessionEnd, AnUnwritableWorkFolderIsNamedAndTheChangeIsSavedOnceItIsWritable)
{
    if (!inOwnMountNamespace("RZ_ROAD_READ_ONLY_FOLDER")) return;
    const QString album = albumFolder();
    const QString name = QStringLiteral("書き込めない間の工事");
    ASSERT_NO_FATAL_FAILURE(start());
    // A save first: the album's settings are in the folder already, and the next save's first write is the commit.
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(renameWork(name));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(addAlbumThroughTheSwitch(QStringLiteral("B")));
    const ReadOnlyBind readOnly(album);
    ASSERT_TRUE(readOnly.made);
    ASSERT_FALSE(QFile(album + QStringLiteral("/probe")).open(QIODevice::WriteOnly));

    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("この工事のフォルダ「%1」に書き込めません。").arg(QDir::toNativeSeparators(album))))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("変更は開いたままの工事に残っています"))) << messages[0].toStdString();
    EXPECT_EQ(topItemText(), name);
    // 画像取込 names the folder it cannot write, not the picture it copies.
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(camera + QStringLiteral("IMG_0001.JPG"), "JPG"));
    dialogs.handler = [&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return false;
        fd->setDirectory(camera);
        fd->selectFile(QStringLiteral("IMG_0001.JPG"));
        QMetaObject::invokeMethod(fd, "accept");
        return true;
    };
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
    dialogs.handler = {};
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("フォルダ「%1」に書き込めません。").arg(QDir::toNativeSeparators(album)))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("IMG_0001"))) << messages[0].toStdString();

    // Writable again: 保存 writes the change, and the next start shows it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,rw"), album}), 0);
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(topItemText(), name) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
}

// The work folder made read-only while the work is open (as above): the detail screen shows the
// photo's stored items and 説明文; an item typed there that cannot be saved names the folder and
// leaves the complete photo without the list's incomplete mark; a 説明文 typed and left for the
// items tab is named once per attempt with the folder (real message boxes, which take the focus),
// stays in the editor and is written by the next attempt once the folder is writable; the
// reopened screen shows it.
TEST_F(SessionEnd, ATextTypedIntoAnUnwritableFolderIsNamedOnceAndSavedOnceItIsWritable)
{
    if (!inOwnMountNamespace("RZ_ROAD_READ_ONLY_FOLDER")) return;
    const QString album = albumFolder();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const qint32 photo = list->GetRowPhotoId(0);
    const QString markBefore = list->GetRowText(0, 2);
    // The screen's tab clicked (0 the items, 1 the 説明文).
    const auto showTab = [&](CPhotoDetailDlg& screen, int tab) {
        auto* tabs = screen.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
        settle();
    };
    // Typed a character at a time as the keyboard gives it.
    const auto typeText = [](QWidget* to, const QString& text) {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    };
    // The text pane of the shown screen, its editor clicked at the end of its text.
    const auto textEditor = [&](CPhotoDetailDlg& screen) -> QTextEdit* {
        showTab(screen, 1);
        CPhotoTextPane* pane = screen.GetTextPane();
        if (!pane || !pane->isVisible()) return nullptr;
        QTest::mouseClick(pane->editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(pane->editor(), Qt::Key_End, Qt::ControlModifier);
        return pane->editor();
    };
    QString first;
    QStringList storedItems;
    QString rowFile;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane& items) {
        for (const PhotoItemRow& r : items.Rows()) storedItems << r.name + u'=' + r.value;
        QTextEdit* editor = textEditor(screen);
        ASSERT_TRUE(editor);
        typeText(editor, QStringLiteral("保存された説明文"));
        first = editor->toPlainText();
        showTab(screen, 0);
        rowFile = screen.GetTextPane()->rowFilePath(1);
    }));
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    const ReadOnlyBind readOnly(album);
    ASSERT_TRUE(readOnly.made);
    const QString folderNote = QStringLiteral("この工事のフォルダ「%1」に書き込めません。").arg(QDir::toNativeSeparators(album));
    // An item typed that cannot be saved: the photo stays complete in the list, as stored.
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane& items) {
        showTab(screen, 0);
        const int row = items.RowOfItem(PhotoItemRows::kLocation);
        ASSERT_GE(row, 1);
        gridtyping::typeIntoCell(items.grid(), CPhotoItemPane::kColValue, row, QStringLiteral("No.9 右岸"), gridtyping::Open::DoubleClick,
                                 gridtyping::End::Enter, 1);
    }));
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("次の項目の値を保存できませんでした。\n撮影箇所\n") + folderNote)) << messages[0].toStdString();
    EXPECT_EQ(list->GetRowText(0, 2), markBefore);
    messages.clear();
    const QString typed = first + QStringLiteral("、追記");
    ASSERT_TRUE(first.endsWith(QStringLiteral("保存された説明文")));
    QStringList boxes;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane& items) {
        QStringList shown;
        for (const PhotoItemRow& r : items.Rows()) shown << r.name + u'=' + r.value;
        EXPECT_EQ(shown, storedItems) << "the screen shows the stored items";
        QTextEdit* editor = textEditor(screen);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->toPlainText(), first) << "the screen shows the stored text";
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        // Real message boxes from here: each takes the focus from the editor as on a desk.
        MessageBoxScript::clear();
        dialogs.handler = [&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            if (!box) return false;
            boxes << box->text();
            QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
            return true;
        };
        typeText(editor, QStringLiteral("、追記"));
        // Each time the user leaves the text for the items: one message naming the folder, the
        // text kept in the editor.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            showTab(screen, 0);
            ASSERT_EQ(boxes.size(), attempt) << boxes.join(u'|').toStdString();
            EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("説明文のファイルを保存できませんでした。\n") + folderNote)) << boxes.last().toStdString();
            ASSERT_EQ(textEditor(screen), editor);
            EXPECT_EQ(editor->toPlainText(), typed);
        }
        boxes.clear();
    }));
    // Closed with the folder still unwritable: said once more, and the text kept for the work.
    EXPECT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    scriptMessages();
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,rw"), album}), 0);
    // Writable again: the reopened screen shows the text as typed, and leaving it writes it.
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        QTextEdit* editor = textEditor(screen);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->toPlainText(), typed);
        showTab(screen, 0);
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    QTextDocument stored;
    ASSERT_TRUE(CRtfText::LoadFile(rowFile, &stored)) << rowFile.toStdString();
    EXPECT_EQ(stored.toPlainText(), typed);
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        QTextEdit* editor = textEditor(screen);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->toPlainText(), typed);
    }));
    ASSERT_EQ(list->GetRowPhotoId(0), photo);
    EXPECT_EQ(list->GetRowText(0, 2), markBefore);
    // 保存 has nothing to say.
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A 説明文 typed and a line ticked (枠線) in the detail screen while the work folder is read-only
// (as above), the screen closed: once the folder is writable again, 保存 writes them without the
// screen opened again, and the next start shows the stored text and the frame's ticked line.
TEST_F(SessionEnd, ATextLeftUnwrittenIsWrittenByTheNextSave)
{
    if (!inOwnMountNamespace("RZ_ROAD_READ_ONLY_FOLDER")) return;
    const QString album = albumFolder();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const qint32 photo = list->GetRowPhotoId(0);
    const auto showTab = [&](CPhotoDetailDlg& screen, int tab) {
        auto* tabs = screen.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
        settle();
    };
    const auto frameFlags = [&] {
        CAlbumPhotoTextAlbum frames(doc()->GetPageStore(), QStringLiteral(".RTF"));
        const qint32 f = frames.FindFrame(quint32(photo));
        int ul = -1, rl = -1, fl = -1;
        if (f) frames.GetTextRowFlags(f, 1, &ul, &rl, &fl);
        return QList<int>{ul, rl, fl};
    };
    const QList<int> flagsBefore = frameFlags();
    ASSERT_EQ(flagsBefore.value(2), 0) << "枠線 not ticked at first";

    const ReadOnlyBind readOnly(album);
    ASSERT_TRUE(readOnly.made);
    const QString typed = QStringLiteral("書き込めない間の説明文");
    QString rowFile;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
        showTab(screen, 1);
        CPhotoTextPane* pane = screen.GetTextPane();
        ASSERT_TRUE(pane && pane->isVisible());
        rowFile = pane->rowFilePath(1);
        QTest::mouseClick(pane->editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(pane->editor(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : typed) {
            QTest::sendKeyEvent(QTest::Press, pane->editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, pane->editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCheckBox* frameLine = pane->checkBox(1193);
        ASSERT_TRUE(frameLine && frameLine->isEnabled());
        QTest::mouseClick(frameLine, Qt::LeftButton, {}, QPoint(4, frameLine->height() / 2));
        ASSERT_TRUE(frameLine->isChecked());
        showTab(screen, 0);
    }));
    const QStringList said = messages.filter(QStringLiteral("説明文のファイルを保存できませんでした。"));
    ASSERT_FALSE(said.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(said[0].contains(QDir::toNativeSeparators(album))) << said[0].toStdString();

    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,rw"), album}), 0);
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    QTextDocument stored;
    ASSERT_TRUE(CRtfText::LoadFile(rowFile, &stored)) << rowFile.toStdString();
    EXPECT_EQ(stored.toPlainText(), typed);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    QTextDocument reread;
    ASSERT_TRUE(CRtfText::LoadFile(rowFile, &reread));
    EXPECT_EQ(reread.toPlainText(), typed);
    EXPECT_EQ(frameFlags(), (QList<int>{flagsBefore[0], flagsBefore[1], 1}));
}

// The session's journals removed under the open work by another program (as a tool's repair
// removes journals it takes for stale): 保存 goes through, renews the saved copy and names what
// was removed, instead of calling the save failed; the next start shows the change.
TEST_F(SessionEnd, AJournalRemovedUnderTheSessionIsNamedAndTheSaveGoesThrough)
{
    const QString album = albumFolder();
    const QString name = QStringLiteral("記録を消された工事");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(renameWork(name));
    QStringList removed;
    for (const QString& journal : QDir(album).entryList({QStringLiteral("*-journal")}, QDir::Files))
        if (QFile::remove(album + u'/' + journal)) removed << journal;
    ASSERT_FALSE(removed.isEmpty()) << "the change wrote no journal";

    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("保存しました。"))) << messages[0].toStdString();
    for (const QString& journal : removed) EXPECT_TRUE(messages[0].contains(u'「' + journal + u'」')) << messages[0].toStdString();
    bool copied = false;
    for (const QString& journal : removed)
        copied = copied || rowsOf(album + QStringLiteral("/Backup/SV_") + journal.chopped(8)).join(u'\n').contains(name);
    EXPECT_TRUE(copied) << "no saved copy holds the change";
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(topItemText(), name) << startMessages.join(u'|').toStdString();
}

// A database replaced while the work is open, its backup folder made read-only (a read-only
// mount over it in a mount namespace of the test's own child): 保存 refuses and names the file,
// but promises no restore from the backup at the next start, which nothing could record.
TEST_F(SessionEnd, ARefusedSaveMakesNoPromiseItsBackupFolderCannotRecord)
{
    if (!inOwnMountNamespace("RZ_ROAD_READ_ONLY_BACKUP")) return;
    const QString album = albumFolder();
    const QString photos = album + QStringLiteral("/Photo.mdb");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_TRUE(QFile::copy(photos, photos + QStringLiteral(".in")));
    ASSERT_EQ(::rename(QFile::encodeName(photos + QStringLiteral(".in")).constData(), QFile::encodeName(photos).constData()), 0);
    const ReadOnlyBind readOnly(album + QStringLiteral("/Backup"));
    ASSERT_TRUE(readOnly.made);

    ASSERT_NO_FATAL_FAILURE(saveThroughTheMenu());
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("「Photo.mdb」が見つかりません。"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("バックアップから戻せます"))) << messages[0].toStdString();
}

// printalbum and deliver writing onto a full disk (a small disk of its own, filled): each failure
// line names why, and neither prints a count of an output it did not make.
TEST_F(SessionEnd, ToolsOnAFullDiskSayWhyAndCountNothing)
{
    if (!inOwnMountNamespace("RZ_ROAD_FULL_OUTPUT")) return;
    const QString out = TestEnv::makeFolder(QStringLiteral("output"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=512k"),
                                                          QStringLiteral("tmpfs"), out}),
              0);
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), at}); }
    } const unmount{out};
    ASSERT_NO_FATAL_FAILURE(fillDisk(out + QStringLiteral("/filler")));

    QString said;
    ASSERT_TRUE(road::RunTool(QStringLiteral(PRINTALBUM_EXE), {QStringLiteral("--dpi"), QStringLiteral("60"), albumFolder(), out + QStringLiteral("/album.pdf")}, &said));
    EXPECT_TRUE(said.contains(QStringLiteral("album.pdf")) || said.contains(QStringLiteral("nothing printed"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("is full"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral(" pages to "))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/album.pdf")));

    ASSERT_TRUE(road::RunTool(QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), albumFolder(), out + QStringLiteral("/set")}, &said));
    const qsizetype failed = said.indexOf(QStringLiteral("deliver: the output failed: "));
    EXPECT_GE(failed, 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("volumes "))) << said.toStdString();
}

namespace {
class NoWorkOpen : public SessionEnd {};
}  // namespace

// A start whose work is refused (いいえ to the damaged file's safety copy) leaves the window up
// without a work: every command that works on one is greyed in the menus and on the toolbar, and
// the tools that would report on nothing say and ask nothing even when run by their id.
TEST_F(NoWorkOpen, EveryCommandThatNeedsAWorkIsGreyedAndNoneReportsSuccess)
{
    // A first session takes the safety copies the damaged file's question offers.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    {
        QFile f(albumFolder() + QStringLiteral("/Photo.mdb"));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    backupAnswer = IDNO;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(doc()->GetAlbumFolder().isEmpty()) << startMessages.join(u'|').toStdString();

    const int workCommands[] = {ID_BATCH_ALBUM, ID_PANORAMA, ID_DATA_LINK, ID_EXIF_BULK, ID_REPRESENTATIVE_BULK, ID_VIEW_SORT_ONE_TIER,
                                ID_VIEW_SORT_TWO_TIER, ID_VIEW_SORT_AND_ALBUM, ID_VIEW_ALBUM_MODE, ID_ALBUM_SWITCH, ID_CHANGE_STANDARD,
                                ID_WORKTYPE_SET_CREATE, ID_WORKTYPE_SELECT, ID_CUSTOM_SORT_SAVE, ID_CUSTOM_SORT_LOAD, ID_WORKTYPE_EXPORT,
                                ID_THUMB_SMALL, ID_PASTE_DATE, ID_WORK_INFO, ID_FILE_SAVE, ID_FILE_PRINT, ID_DELIVERY_OUTPUT, ID_IMPORT_PHOTOS};
    for (const int id : workCommands) {
        SCOPED_TRACE(id);
        QAction* item = menuItem(id);
        ASSERT_TRUE(item);
        EXPECT_FALSE(shownEnabled(item)) << item->text().toStdString();
    }
    router()->updateIdle();
    for (QAction* button : frame()->mainToolBar()->actions())
        if (const int id = CommandRouter::idOf(button); id && std::find(std::begin(workCommands), std::end(workCommands), id) != std::end(workCommands))
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    // What needs no work stays at hand.
    for (const int id : {ID_PREFERENCES, ID_APP_EXIT}) EXPECT_TRUE(shownEnabled(menuItem(id))) << id;

    for (const int id : {ID_EXIF_BULK, ID_REPRESENTATIVE_BULK, ID_BATCH_ALBUM}) {
        SCOPED_TRACE(id);
        messages.clear();
        dialogs.shown.clear();
        watchdog.arm(QStringLiteral("a tool without a work"), 30);
        app->RunCommand(id);
        settle();
        watchdog.disarm();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'|').toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
}

namespace {
class SessionEndAsClose : public SessionEnd {
protected:
    // A session in a child process that joins the stand-in manager's session and does the steps;
    // out gathers what it says until it is ready.
    void sessionUnderManager(SessionManagerStandIn& manager, QProcess& child, const QStringList& steps, QByteArray& out)
    {
        ASSERT_FALSE(manager.address().isEmpty());
        qputenv("SESSION_MANAGER", manager.address().toLocal8Bit());
        qputenv("ICEAUTHORITY", QFile::encodeName(TestEnv::root() + QStringLiteral("/.ICEauthority")));
        // Only the child joins the session.
        startSession(child, steps);
        qunsetenv("SESSION_MANAGER");
        qunsetenv("ICEAUTHORITY");
        ASSERT_TRUE(child.waitForStarted(30000));
        while (!out.contains("road: session ") && child.state() == QProcess::Running && child.waitForReadyRead(120000)) out += child.readAll();
        ASSERT_TRUE(out.contains("road: session ready")) << out.toStdString();
        ASSERT_TRUE(manager.waitForClient(30)) << "the program did not join the session";
    }
    static void awaitEnd(QProcess& child, QByteArray& out)
    {
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(30000);
        }
        out += child.readAll();
    }
    // The manager's die ends the program as a kill ends it: the close question was asked `asked`
    // times, no answer closed the album, and the next start names the lost session and finds
    // `albums` albums, as they were last saved.
    void dieEndsItAsAKill(SessionManagerStandIn& manager, QProcess& child, QByteArray& out, int asked, int albums)
    {
        ASSERT_TRUE(manager.die());
        awaitEnd(child, out);
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(out.count("road: close asked"), asked) << out.toStdString();
        EXPECT_FALSE(out.contains("road: session closed")) << "closed as answered\n" << out.toStdString();
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(countOf(startMessages, kLostSession), 1) << startMessages.join(u'|').toStdString();
        EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), albums);
    }
    // Reads what the child says until `what` has come `count` times (false when it did not).
    static bool readUntil(QProcess& child, QByteArray& out, const QByteArray& what, int count = 1)
    {
        while (out.count(what) < count && child.state() == QProcess::Running && child.waitForReadyRead(120000)) out += child.readAll();
        out += child.readAll();
        return out.count(what) >= count;
    }

    // An X server of the test's own, to be killed under a program as a desktop's end kills it.
    struct OwnDisplay {
        QProcess server;
        QString name;
        OwnDisplay()
        {
            server.setStandardErrorFile(QProcess::nullDevice());
            server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                  QStringLiteral("-noreset")});
            QByteArray number;
            while (!number.contains('\n') && server.waitForReadyRead(30000)) number += server.readAllStandardOutput();
            if (number.contains('\n')) name = u':' + QString::fromLatin1(number.trimmed());
        }
        ~OwnDisplay() { end(); }
        void end()
        {
            if (windowManager.state() != QProcess::NotRunning) {
                windowManager.kill();
                windowManager.waitForFinished(30000);
            }
            if (server.state() == QProcess::NotRunning) return;
            server.kill();
            server.waitForFinished(30000);
        }
        // xdotool on this display; true when it ended with 0.
        bool xdotool(const QStringList& arguments) const
        {
            QProcess tool;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), name);
            tool.setProcessEnvironment(env);
            tool.setStandardErrorFile(QProcess::nullDevice());
            tool.start(QStringLiteral("xdotool"), arguments);
            if (!tool.waitForFinished(60000)) {
                tool.kill();
                tool.waitForFinished(30000);
                return false;
            }
            return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        }
        // Waits until a window of the process with the name (a pattern) is on screen.
        bool awaitWindow(qint64 pid, const QString& pattern) const
        {
            return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                            QString::number(pid), QStringLiteral("--name"), pattern});
        }
        // Keys typed on the display (XTEST: as the keyboard types them).
        bool type(const QString& keys) const { return xdotool({QStringLiteral("key"), keys}); }
        // What a tool run on this display printed (empty when it failed).
        QString output(const QString& program, const QStringList& arguments) const
        {
            QProcess tool;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), name);
            tool.setProcessEnvironment(env);
            tool.setStandardErrorFile(QProcess::nullDevice());
            tool.start(program, arguments);
            if (!tool.waitForFinished(60000)) {
                tool.kill();
                tool.waitForFinished(30000);
                return {};
            }
            return tool.exitCode() == 0 ? QString::fromLocal8Bit(tool.readAllStandardOutput()) : QString();
        }
        // The windows of the process with the name (a pattern) on screen, by number.
        QList<quint64> windows(qint64 pid, const QString& pattern) const
        {
            QList<quint64> found;
            for (const QString& id : output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                                         QString::number(pid), QStringLiteral("--name"), pattern})
                                         .split(u'\n', Qt::SkipEmptyParts))
                found << id.toULongLong();
            return found;
        }
        // Those whose name is exactly this.
        QList<quint64> windowsNamed(qint64 pid, const QString& exactName) const
        {
            QList<quint64> named;
            for (const quint64 id : windows(pid, QStringLiteral(".")))
                if (output(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(id)}).trimmed() == exactName) named << id;
            return named;
        }
        quint64 activeWindow() const { return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong(); }
        // The window manager's windows, the lowest first.
        QList<quint64> stacking() const
        {
            const QString listed = output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
            QList<quint64> ids;
            for (const QString& id : listed.section(u'#', 1).split(u',', Qt::SkipEmptyParts)) ids << id.trimmed().toULongLong(nullptr, 16);
            return ids;
        }
        // A reparenting window manager (openbox) on the display, as on a desk; false when it did
        // not take the display.
        bool startWindowManager(const QString& configFolder)
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), name);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
            windowManager.setProcessEnvironment(env);
            windowManager.setStandardErrorFile(QProcess::nullDevice());
            windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("echo ready")});
            QByteArray said;
            while (!said.contains("ready") && windowManager.waitForReadyRead(30000)) said += windowManager.readAllStandardOutput();
            return said.contains("ready");
        }
        QProcess windowManager;
    };

    // A program started as the user (or the desktop) starts it, on the display and in the
    // manager's session.
    void startInSession(QProcess& program, const QString& path, const QStringList& arguments, SessionManagerStandIn& manager,
                        const OwnDisplay& display)
    {
        ASSERT_FALSE(manager.address().isEmpty());
        ASSERT_FALSE(display.name.isEmpty()) << "no X server of the test's own";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SESSION_MANAGER"), manager.address());
        env.insert(QStringLiteral("ICEAUTHORITY"), TestEnv::root() + QStringLiteral("/.ICEauthority"));
        env.remove(QStringLiteral("RZ_QUIT_AFTER_START"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(path, arguments);
        ASSERT_TRUE(program.waitForStarted(30000));
        ASSERT_TRUE(manager.waitForClient(60)) << "the program did not join the session";
    }
    // The layout program started on the work, its chooser on screen.
    void startLayoutProgram(QProcess& plexor, SessionManagerStandIn& manager, const OwnDisplay& display)
    {
        ASSERT_NO_FATAL_FAILURE(
            startInSession(plexor, QStringLiteral(PLEXOR_PROGRAM), {QStringLiteral("0,0,") + book.launchPath}, manager, display));
        ASSERT_TRUE(display.awaitWindow(plexor.processId(), QStringLiteral("ﾚｲｱｳﾄ選択"))) << plexor.readAll().toStdString();
    }
    // ﾚｲｱｳﾄ編集 opened with the keys: the chooser takes the keyboard.
    static void openChooserMenu(QProcess& plexor, const OwnDisplay& display)
    {
        ASSERT_TRUE(display.type(QStringLiteral("alt+l")));
        // The menu's window is named after the program.
        ASSERT_TRUE(display.awaitWindow(plexor.processId(), QStringLiteral("^Plexor$"))) << plexor.readAll().toStdString();
    }
    // The layout program's run in a child copy of this test, in the manager's session (and on the
    // display named): the chooser's 新規作成 opens the editor, a new layout without slots. Its
    // messages are reported ("road: message: ...") and take their default answer.
    void layoutSessionUnderManager(SessionManagerStandIn& manager, QProcess& child, QByteArray& out, const QString& display = {})
    {
        ASSERT_FALSE(manager.address().isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_ROAD_LAYOUT_SESSION"), QStringLiteral("1"));
        env.insert(QStringLiteral("SESSION_MANAGER"), manager.address());
        env.insert(QStringLiteral("ICEAUTHORITY"), TestEnv::root() + QStringLiteral("/.ICEauthority"));
        env.remove(QStringLiteral("RZ_QUIT_AFTER_START"));
        if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
        child.setProcessChannelMode(QProcess::MergedChannels);
        TestEnv::startThisTestInChild(child, env);
        ASSERT_TRUE(child.waitForStarted(30000));
        ASSERT_TRUE(readUntil(child, out, "road: session ")) << out.toStdString();
        ASSERT_TRUE(out.contains("road: session ready")) << out.toStdString();
        ASSERT_TRUE(manager.waitForClient(30)) << "the layout program did not join the session";
    }
    // The child's side.
    [[noreturn]] void serveLayoutSession()
    {
        const auto say = [](const QString& text) {
            std::fputs(qPrintable(QStringLiteral("road: ") + text + u'\n'), stdout);
            std::fflush(stdout);
        };
        MessageBoxScript::set([say](const ShownMessage& m) {
            // The editor's first word on a new layout.
            if (!m.text.startsWith(QStringLiteral("用紙情報を最初に"))) say(QStringLiteral("message: ") + m.text);
            return MessageBoxScript::defaultAnswer(m);
        });
        SetLayoutEditorRunner([say](QWidget* parent, int& index, QString& name) {
            frmLayoutMake editor(parent);
            editor.setSet_Index(index);
            editor.setSet_Name(name);
            std::function<void()> whenShown = [&] {
                if (!editor.isVisible()) {
                    QTimer::singleShot(0, &editor, whenShown);
                    return;
                }
                say(QStringLiteral("session ready"));
            };
            QTimer::singleShot(0, &editor, whenShown);
            editor.subForm_Set();
            index = editor.Set_Index();
            name = editor.Set_Name();
        });
        // The program's windows are left to it.
        dialogs.handler = [](QDialog*) { return true; };
        const int code = LayoutSelectMain(QStringLiteral(" 0,0,") + book.launchPath, [](frmLayout& chooser) { chooser.mnuL_New_Click(); });
        say(QStringLiteral("layout program ended"));
        std::_Exit(code);
    }
    // Whether the program ended of itself (not by a signal) within the wait.
    static bool endedOfItself(QProcess& program)
    {
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished(30000);
            return false;
        }
        return program.exitStatus() == QProcess::NormalExit;
    }
};
}  // namespace

// The desktop session's end arrives as SIGTERM (or SIGHUP) while an added album is unsaved: the
// program asks the close question as a close of its window does. キャンセル keeps it running, and
// the next request asks again; 保存 saves and the program ends normally, so the next start opens
// the work with the album and names no lost session. Without a change the signal ends the program
// at once, without a question.
TEST_F(SessionEndAsClose, ASignalEndingTheSessionAsksAsACloseDoes)
{
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGHUP");
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
        const QString album = signalNumber == SIGTERM ? QStringLiteral("B") : QStringLiteral("C");
        QByteArray out = signalledSession({QStringLiteral("add-album:") + album, QStringLiteral("await-end:キャンセル,保存(&S)")}, signalNumber, 2,
                                          &status, &code);
        ASSERT_EQ(status, QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_EQ(out.count("road: close asked"), 2) << out.toStdString();
        EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();

        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
        EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), signalNumber == SIGTERM ? 2 : 3);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    const QByteArray out = signalledSession({QStringLiteral("await-end:")}, SIGTERM, 1, &status, &code);
    ASSERT_EQ(status, QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 0) << out.toStdString();
}

// SIGTERM arriving as a dialog opens (工事情報) while an added album is unsaved: nothing is asked
// while the dialog is up; once it is closed the close question comes, once, and 保存 saves and
// ends the program, so the next start opens the work with the album.
TEST_F(SessionEndAsClose, ASignalWhileADialogIsUpAsksOnceTheDialogIsClosed)
{
    QProcess child;
    startSession(child, {QStringLiteral("add-album:B"), QStringLiteral("workinfo-signalled"), QStringLiteral("await-end:保存(&S)")});
    ASSERT_TRUE(child.waitForStarted(30000));
    const bool ended = child.waitForFinished(180000);
    if (!ended) {
        child.kill();
        child.waitForFinished(30000);
    }
    const QByteArray out = child.readAll();
    ASSERT_TRUE(ended) << out.toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 1) << out.toStdString();
    const qsizetype closing = out.indexOf("road: sheet closing"), asked = out.indexOf("road: close asked");
    ASSERT_GE(closing, 0) << out.toStdString();
    EXPECT_GT(asked, closing) << "the close question came while the dialog was up\n" << out.toStdString();

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
}

// A logout through the desktop's session manager (its save-yourself for a shutdown) while an added
// album is unsaved. Without leave to interact nothing is asked or saved. With leave the program
// asks for it and asks the close question. キャンセル cancels the logout and the program stays; at
// the next logout 保存 saves, the program stays until the manager's die and then ends, and the
// next start opens the work with the album.
TEST_F(SessionEndAsClose, ALogoutAsksTheCloseQuestionAndItsCancelCancelsTheLogout)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:キャンセル,保存(&S)")}, out));

    bool interacted = false, cancelled = false;
    // A session manager that lets no program ask: nothing is asked and nothing saved behind the
    // user's back; the program stays until the session ends it.
    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled, false));
    EXPECT_FALSE(interacted);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(child.state(), QProcess::Running);

    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
    while (!out.contains("road: close asked") && child.waitForReadyRead(30000)) out += child.readAll();
    EXPECT_TRUE(interacted);
    EXPECT_TRUE(cancelled) << "キャンセル cancels the logout";
    EXPECT_EQ(out.count("road: close asked"), 1) << out.toStdString();
    EXPECT_EQ(child.state(), QProcess::Running) << out.toStdString();

    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
    EXPECT_TRUE(interacted);
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(manager.die());
    ASSERT_TRUE(child.waitForFinished(60000));
    out += child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 2) << out.toStdString();

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
}

// The rest of a session manager's conversation while an added album is unsaved. A checkpoint
// (a save without a logout) asks nothing and the program goes on. A logout that lets no program
// ask (interact style None, or Errors: the close question is no error) is answered at once, and
// its cancel keeps the program; after it the manager's die ends the program as a kill does:
// nothing asked or saved, and the next start names the lost session.
TEST_F(SessionEndAsClose, ACheckpointKeepsTheProgramAndADieAfterALogoutWithoutLeaveEndsItAsAKill)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:キャンセル")}, out));

    bool interacted = false, cancelled = false;
    ASSERT_TRUE(manager.saveYourself(60, &interacted, &cancelled, SessionManagerStandIn::Ask::Any, false));
    EXPECT_FALSE(interacted) << "a checkpoint asked to interact";
    EXPECT_FALSE(cancelled);
    using Ask = SessionManagerStandIn::Ask;
    for (const Ask ask : {Ask::Errors, Ask::None}) {
        SCOPED_TRACE(ask == Ask::None ? "None" : "Errors");
        ASSERT_TRUE(manager.saveYourself(60, &interacted, &cancelled, ask, true));
        EXPECT_FALSE(interacted);
        EXPECT_FALSE(cancelled);
        ASSERT_EQ(child.state(), QProcess::Running) << out.toStdString();
        if (ask == Ask::Errors) ASSERT_TRUE(manager.cancelShutdown());
    }
    ASSERT_TRUE(manager.die());
    awaitEnd(child, out);
    ASSERT_EQ(child.state(), QProcess::NotRunning) << out.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 0) << out.toStdString();

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 1) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 1);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    // Without a change the die ends the program as its window's close does: no session to name.
    QProcess unchanged;
    out.clear();
    ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, unchanged, {QStringLiteral("await-end:")}, out));
    ASSERT_TRUE(manager.logout(60, &interacted, &cancelled, false));
    ASSERT_TRUE(manager.die());
    awaitEnd(unchanged, out);
    EXPECT_EQ(unchanged.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(unchanged.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
}

// The session manager goes away (it crashed) while an added album is unsaved: the program goes on
// as it was, and the session's end that then comes (SIGTERM) asks the close question, whose 保存
// saves and ends the program, as without a manager.
TEST_F(SessionEndAsClose, AManagerThatGoesAwayLeavesTheProgramAsItWas)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:保存(&S)")}, out));
    // The connection is closed before the signal: the program reads both at once.
    ASSERT_TRUE(manager.dropClient());
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGTERM), 0);
    awaitEnd(child, out);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
}

// The layout program started by the user, its chooser idle. A logout without leave to ask is
// answered at once and the manager's die ends the program. The manager gone (its connection
// broken) leaves the program working on: its menu opens with the keys. Whatever ends it, the die
// or the display killed under it (the end of the desktop), it ends of itself, never by a signal.
TEST_F(SessionEndAsClose, TheLayoutProgramEndsOnDieAndNeverByASignal)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    enum class End { Die, Display, ManagerGone };
    for (const End end : {End::Die, End::Display, End::ManagerGone}) {
        SCOPED_TRACE(end == End::Die ? "die" : end == End::Display ? "display" : "manager gone, then the display");
        SessionManagerStandIn manager;
        OwnDisplay display;
        QProcess plexor;
        ASSERT_NO_FATAL_FAILURE(startLayoutProgram(plexor, manager, display));
        switch (end) {
        case End::Die: {
            bool interacted = false, cancelled = false;
            ASSERT_TRUE(manager.logout(60, &interacted, &cancelled, false));
            EXPECT_FALSE(interacted);
            EXPECT_FALSE(cancelled);
            ASSERT_TRUE(manager.die());
            ASSERT_TRUE(endedOfItself(plexor)) << plexor.readAll().toStdString();
            EXPECT_EQ(plexor.exitCode(), 0) << plexor.readAll().toStdString();
            break;
        }
        case End::Display:
            display.end();
            EXPECT_TRUE(endedOfItself(plexor)) << plexor.readAll().toStdString();
            break;
        case End::ManagerGone:
            ASSERT_TRUE(manager.dropClient());
            ASSERT_NO_FATAL_FAILURE(openChooserMenu(plexor, display));
            ASSERT_EQ(plexor.state(), QProcess::Running) << plexor.readAll().toStdString();
            display.end();
            EXPECT_TRUE(endedOfItself(plexor)) << plexor.readAll().toStdString();
            break;
        }
    }
}

// The layout program's editor holding a layout being made. A logout without leave to ask and the
// manager's die end the program with no question (保存せずに終了します。 never comes); the display
// killed under it ends it of itself, not by a signal.
TEST_F(SessionEndAsClose, TheLayoutEditorEndsOnDieWithoutAQuestionAndNeverByASignal)
{
    if (!qEnvironmentVariableIsEmpty("RZ_ROAD_LAYOUT_SESSION")) serveLayoutSession();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    bool interacted = false, cancelled = false;
    {
        SCOPED_TRACE("die");
        SessionManagerStandIn manager;
        QProcess child;
        QByteArray out;
        ASSERT_NO_FATAL_FAILURE(layoutSessionUnderManager(manager, child, out));
        ASSERT_TRUE(manager.logout(60, &interacted, &cancelled, false));
        EXPECT_FALSE(interacted);
        ASSERT_TRUE(manager.die()) << (out + child.readAll()).toStdString();
        awaitEnd(child, out);
        EXPECT_EQ(child.state(), QProcess::NotRunning) << "held by a question\n" << out.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_FALSE(out.contains("road: message:")) << out.toStdString();
    }
    {
        SCOPED_TRACE("display");
        SessionManagerStandIn manager;
        OwnDisplay display;
        QProcess child;
        QByteArray out;
        ASSERT_NO_FATAL_FAILURE(layoutSessionUnderManager(manager, child, out, display.name));
        display.end();
        awaitEnd(child, out);
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_FALSE(out.contains("road: message:")) << out.toStdString();
    }
}

// The layout program's editor holding a layout being made, a logout with leave to ask: its quit
// question (保存せずに終了します。) is asked and its OK answers the logout, but the editor stays, for
// another program may still cancel the logout. One does: the next logout finds the editor as it
// was and asks again. Only the die after it ends the editor as the answer said, and the program
// through its chooser.
TEST_F(SessionEndAsClose, TheLayoutEditorAnsweredAtALogoutStaysUntilTheDie)
{
    if (!qEnvironmentVariableIsEmpty("RZ_ROAD_LAYOUT_SESSION")) serveLayoutSession();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(layoutSessionUnderManager(manager, child, out));
    bool interacted = false, cancelled = false;
    ASSERT_TRUE(manager.logout(60, &interacted, &cancelled)) << (out + child.readAll()).toStdString();
    EXPECT_TRUE(interacted);
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(manager.cancelShutdown());
    ASSERT_TRUE(manager.logout(60, &interacted, &cancelled)) << (out + child.readAll()).toStdString();
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(manager.die());
    awaitEnd(child, out);
    EXPECT_EQ(out.count("road: message: 保存せずに終了します。"), 2) << "the editor was gone at the second logout\n" << out.toStdString();
    EXPECT_EQ(out.count("road: message:"), 2) << out.toStdString();
    EXPECT_TRUE(out.contains("road: layout program ended")) << "not ended through its chooser\n" << out.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
}

// The layout program started by the user, its editor holding a new layout, under a window manager
// (openbox); the user then works in the main program, whose window is active over it. A logout
// with leave brings the layout program's quit question up in front: it is the active window and
// lies above the main window. Its OK (Return) answers the logout, and the die ends the program.
TEST_F(SessionEndAsClose, TheLayoutProgramsLogoutQuestionOpensInFront)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    OwnDisplay display;
    ASSERT_TRUE(display.startWindowManager(TestEnv::root() + QStringLiteral("/openbox"))) << "openbox did not start";
    QProcess plexor;
    ASSERT_NO_FATAL_FAILURE(startLayoutProgram(plexor, manager, display));
    const QString editorName = QStringLiteral("レイアウト作成");
    // ﾚｲｱｳﾄ編集 › 新規作成: the editor and its first word (用紙情報を最初に…), answered with Return.
    ASSERT_TRUE(display.type(QStringLiteral("alt+l")));
    ASSERT_TRUE(display.awaitWindow(plexor.processId(), QStringLiteral("^Plexor$"))) << plexor.readAll().toStdString();
    ASSERT_TRUE(display.type(QStringLiteral("n")));
    // Both the editor and its messages bear its name.
    const auto awaitCount = [&](int count) {
        for (int i = 0; i < 300 && display.windowsNamed(plexor.processId(), editorName).size() != count; ++i) QTest::qWait(100);
        return display.windowsNamed(plexor.processId(), editorName).size() == count;
    };
    ASSERT_TRUE(awaitCount(2)) << "the editor's first word did not come";
    ASSERT_TRUE(display.type(QStringLiteral("Return")));
    ASSERT_TRUE(awaitCount(1));
    const QList<quint64> editor = display.windowsNamed(plexor.processId(), editorName);
    ASSERT_EQ(editor.size(), 1);
    // The user puts the layout program away (minimizes its editor) and works in the main program.
    ASSERT_TRUE(display.xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(editor[0])}));

    // The main program, started as the launcher starts it, outside the session: the user works there.
    QProcess rovezeru;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    env.remove(QStringLiteral("RZ_QUIT_AFTER_START"));
    rovezeru.setProcessEnvironment(env);
    rovezeru.setProcessChannelMode(QProcess::MergedChannels);
    rovezeru.start(QStringLiteral(RZ_MAIN_PROGRAM), {book.launchPath});
    ASSERT_TRUE(rovezeru.waitForStarted(30000));
    QList<quint64> mainWindow;
    for (int i = 0; i < 600 && mainWindow.isEmpty(); ++i) {
        QTest::qWait(100);
        mainWindow = display.windows(rovezeru.processId(), QStringLiteral("デジタルペルシモ"));
    }
    ASSERT_EQ(mainWindow.size(), 1) << rovezeru.readAll().toStdString();
    ASSERT_TRUE(display.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(mainWindow[0])}));
    ASSERT_EQ(display.activeWindow(), mainWindow[0]);
    // A key typed there: the user's latest input is the main program's.
    ASSERT_TRUE(display.type(QStringLiteral("shift")));

    ASSERT_TRUE(manager.beginLogout(true));
    ASSERT_TRUE(awaitCount(2)) << "no question came";
    quint64 question = 0;
    for (const quint64 id : display.windowsNamed(plexor.processId(), editorName))
        if (!editor.contains(id)) question = id;
    ASSERT_NE(question, 0u);
    // The window manager's focus follows its map.
    for (int i = 0; i < 50 && display.activeWindow() != question; ++i) QTest::qWait(100);
    EXPECT_EQ(display.activeWindow(), question) << "the question is not the active window";
    const QList<quint64> stack = display.stacking();
    EXPECT_GT(stack.indexOf(question), stack.indexOf(mainWindow[0])) << "the question lies below the main window";
    ASSERT_TRUE(display.type(QStringLiteral("Return")));
    bool cancelled = true;
    ASSERT_TRUE(manager.waitForSaveDones(1, 60, &cancelled));
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(manager.die());
    EXPECT_TRUE(endedOfItself(plexor)) << plexor.readAll().toStdString();
    EXPECT_EQ(plexor.exitCode(), 0);
    rovezeru.terminate();
    EXPECT_TRUE(endedOfItself(rovezeru)) << rovezeru.readAll().toStdString();
}

// The main program answered 保存しない at a logout that still waits on another program. The answer
// covers the album as it was then. The user changes 工事情報's 発注年度 and closes the window: the
// close question comes, and its 保存 saves the lot. A change made before the die instead is
// nobody's answer: the die ends the program as a kill, and the next start names the session.
TEST_F(SessionEndAsClose, AnAnswerAtALogoutCoversOnlyTheAlbumAsItWasThen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    bool interacted = false, cancelled = false;
    {
        SCOPED_TRACE("the user's close");
        SessionManagerStandIn manager;
        QProcess child;
        QByteArray out;
        ASSERT_NO_FATAL_FAILURE(
            sessionUnderManager(manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:保存しない(&N),保存(&S)")}, out));
        ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
        EXPECT_TRUE(interacted);
        EXPECT_FALSE(cancelled);
        child.write("year:2025\nclose\n");
        ASSERT_TRUE(child.waitForBytesWritten(30000));
        awaitEnd(child, out);
        EXPECT_TRUE(out.contains("road: step done year:2025")) << out.toStdString();
        EXPECT_EQ(out.count("road: close asked"), 2) << "the user's close took the logout's answer\n" << out.toStdString();
        EXPECT_FALSE(out.contains("road: message:")) << out.toStdString();
        EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
        EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
    {
        SCOPED_TRACE("the die");
        SessionManagerStandIn manager;
        QProcess child;
        QByteArray out;
        ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, {QStringLiteral("add-album:C"), QStringLiteral("await-end:保存しない(&N)")}, out));
        ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
        EXPECT_FALSE(cancelled);
        child.write("year:2023\n");
        ASSERT_TRUE(child.waitForBytesWritten(30000));
        ASSERT_TRUE(readUntil(child, out, "road: step done year:2023")) << out.toStdString();
        ASSERT_NO_FATAL_FAILURE(dieEndsItAsAKill(manager, child, out, 1, 2));
    }
}

// A checkpoint comes while a logout's close question is up: the question stays, and its answer
// (保存しない) ends the interaction and is the one save done the manager waits for; the die then
// ends the program as that answer said.
TEST_F(SessionEndAsClose, ACheckpointWhileALogoutsQuestionIsUpLeavesThatLogoutAnswered)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(
        sessionUnderManager(manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:later:保存しない(&N)")}, out));
    ASSERT_TRUE(manager.beginLogout(true));
    ASSERT_TRUE(readUntil(child, out, "road: close asked")) << out.toStdString();
    ASSERT_TRUE(manager.beginCheckpoint());
    child.write("answer\n");
    ASSERT_TRUE(child.waitForBytesWritten(30000));
    ASSERT_TRUE(readUntil(child, out, "road: step done answer")) << out.toStdString();
    bool cancelled = true;
    ASSERT_TRUE(manager.waitForSaveDones(1, 60, &cancelled)) << "nothing was answered\n" << out.toStdString();
    EXPECT_EQ(manager.interactDones(), 1) << "the logout's question was never answered";
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(manager.die());
    awaitEnd(child, out);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 1);
}

// A logout comes while a dialog is up (工事情報): the program cannot ask now, so it refuses the
// logout and says why. With the dialog closed the next logout asks, and 保存 keeps the album.
TEST_F(SessionEndAsClose, ALogoutRefusedWhileADialogIsUpSaysWhy)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:保存(&S)")}, out));
    child.write("workinfo-up\n");
    ASSERT_TRUE(child.waitForBytesWritten(30000));
    ASSERT_TRUE(readUntil(child, out, "road: dialog up")) << out.toStdString();
    bool interacted = false, cancelled = false;
    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
    EXPECT_TRUE(interacted);
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(readUntil(child, out, "road: message:")) << "refused without a word\n" << out.toStdString();
    EXPECT_TRUE(out.contains("road: message: 開いている画面があるため、ログアウトできません。")) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 0) << out.toStdString();

    child.write("workinfo-ok\n");
    ASSERT_TRUE(child.waitForBytesWritten(30000));
    ASSERT_TRUE(readUntil(child, out, "road: step done workinfo-up")) << out.toStdString();
    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(manager.die());
    awaitEnd(child, out);
    EXPECT_EQ(out.count("road: close asked"), 1) << out.toStdString();
    EXPECT_EQ(out.count("road: message:"), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
}

// A logout while the main program waits on the layout program it started (レイアウト挿入): it is
// refused, and the program says it waits on another program. Once that program has ended, the
// next logout asks, and 保存 keeps the album.
TEST_F(SessionEndAsClose, ALogoutWhileTheLayoutProgramRunsIsRefusedSayingSo)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:保存(&S)")}, out));
    // From here on the layout program stands in by a script that says it runs and chooses layout
    // 1 once told.
    const QString started = TestEnv::root() + QStringLiteral("/layout-started"), go = TestEnv::root() + QStringLiteral("/layout-go");
    {
        QFile script(TestEnv::programFolder() + QStringLiteral("/Plexor"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QByteArray text = script.readAll();
        script.close();
        text.replace("#!/bin/sh\n", "#!/bin/sh\ntouch '" + QFile::encodeName(started) + "'\ni=0\nwhile [ ! -e '" + QFile::encodeName(go) +
                                         "' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(text);
    }
    child.write("layout-insert\n");
    ASSERT_TRUE(child.waitForBytesWritten(30000));
    for (int i = 0; i < 600 && !QFileInfo::exists(started); ++i) QTest::qWait(100);
    ASSERT_TRUE(QFileInfo::exists(started)) << "the layout program did not start\n" << (out + child.readAll()).toStdString();
    bool interacted = false, cancelled = false;
    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(readUntil(child, out, "road: message:")) << "refused without a word\n" << out.toStdString();
    EXPECT_TRUE(out.contains("road: message: ほかのプログラムの終了を待っているため、ログアウトできません。")) << out.toStdString();
    {
        QFile told(go);
        ASSERT_TRUE(told.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(readUntil(child, out, "road: step done layout-insert")) << out.toStdString();
    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(manager.die());
    awaitEnd(child, out);
    EXPECT_EQ(out.count("road: close asked"), 1) << out.toStdString();
    EXPECT_EQ(out.count("road: message:"), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();
}

// A logout comes while the program's own close question is up (its window's close after a
// change): the logout takes that question as its own. Nothing else is said; its キャンセル cancels
// the logout and the program stays; at the next close and logout its 保存 saves, the manager is
// told the save went through, and the program ends by the close; the next start finds the album.
TEST_F(SessionEndAsClose, ALogoutWhileTheCloseQuestionIsUpTakesItAsItsOwn)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(sessionUnderManager(
        manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:later:キャンセル,later:保存(&S)")}, out));
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "保存" : "キャンセル");
        child.write("close\n");
        ASSERT_TRUE(child.waitForBytesWritten(30000));
        ASSERT_TRUE(readUntil(child, out, "road: close asked", kept ? 2 : 1)) << out.toStdString();
        ASSERT_TRUE(manager.beginLogout(true));
        ASSERT_TRUE(manager.waitForInteract(60)) << out.toStdString();
        bool interacted = false, cancelled = false, saved = false;
        EXPECT_FALSE(manager.awaitAnswer(2, &interacted, &cancelled, &saved)) << "answered before the question was\n" << out.toStdString();
        child.write("answer\n");
        ASSERT_TRUE(child.waitForBytesWritten(30000));
        ASSERT_TRUE(manager.awaitAnswer(60, &interacted, &cancelled, &saved)) << (out + child.readAll()).toStdString();
        EXPECT_EQ(cancelled, !kept);
        EXPECT_EQ(saved, kept);
    }
    awaitEnd(child, out);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(out.count("road: close asked"), 2) << out.toStdString();
    EXPECT_FALSE(out.contains("road: message:")) << out.toStdString();
    EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
    EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), 2);
}

// The main program started as the launcher starts it, in the session, its display killed under it
// (the end of the desktop): it ends of itself, not by a signal.
TEST_F(SessionEndAsClose, TheMainProgramEndsOfItselfWhenItsDisplayGoes)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    OwnDisplay display;
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startInSession(program, QStringLiteral(RZ_MAIN_PROGRAM), {book.launchPath}, manager, display));
    ASSERT_TRUE(display.awaitWindow(program.processId(), QStringLiteral("デジタルペルシモ"))) << program.readAll().toStdString();
    display.end();
    EXPECT_TRUE(endedOfItself(program)) << program.exitStatus() << ' ' << program.exitCode() << program.readAll().toStdString();
}

// The desktop cancels a logout while the main program's close question is up: the question is
// taken back, and nothing of it is done. The next logout with leave asks again (its キャンセル
// cancels that logout); the die after a logout without leave then ends the program as a kill, so
// the next start names the lost session and the change was not saved.
TEST_F(SessionEndAsClose, ACancelledLogoutTakesTheCloseQuestionBack)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    SessionManagerStandIn manager;
    QProcess child;
    QByteArray out;
    ASSERT_NO_FATAL_FAILURE(
        sessionUnderManager(manager, child, {QStringLiteral("add-album:B"), QStringLiteral("await-end:hold,キャンセル,保存(&S)")}, out));
    ASSERT_TRUE(manager.beginLogout(true));
    ASSERT_TRUE(readUntil(child, out, "road: close asked")) << out.toStdString();
    ASSERT_TRUE(manager.cancelShutdown());
    ASSERT_TRUE(readUntil(child, out, "road: question taken back")) << out.toStdString();

    bool interacted = false, cancelled = false;
    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
    ASSERT_TRUE(readUntil(child, out, "road: close asked", 2)) << "the program cancelled the logout by itself\n" << out.toStdString();
    EXPECT_TRUE(interacted);
    EXPECT_TRUE(cancelled) << "キャンセル cancels the logout";
    ASSERT_EQ(child.state(), QProcess::Running) << out.toStdString();

    ASSERT_TRUE(manager.logout(120, &interacted, &cancelled, false));
    ASSERT_NO_FATAL_FAILURE(dieEndsItAsAKill(manager, child, out, 2, 1));
}

// A logout with leave to ask is answered and the program stays until the manager's die: another
// program may still cancel the logout. Unchanged it asks nothing; after a change 保存 saves at the
// question and 保存しない is done by the close at the die. Each stays through a cancelled logout
// (a checkpoint is still answered), and ends on the die after the next logout; the next start
// finds what the answer said and names no lost session.
TEST_F(SessionEndAsClose, ALogoutWithLeaveEndsTheProgramOnlyOnDie)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    struct Case {
        QStringList steps;
        int asked;
        int albums;
    };
    const QStringList kept{QStringLiteral("add-album:B"), QStringLiteral("await-end:保存(&S)")};
    // After the album kept by the case before.
    const QStringList dropped{QStringLiteral("add-album:C"), QStringLiteral("await-end:保存しない(&N),保存しない(&N)")};
    for (const Case& c : {Case{{QStringLiteral("await-end:")}, 0, 1}, Case{kept, 1, 2}, Case{dropped, 2, 2}}) {
        SCOPED_TRACE(c.steps.join(u' ').toStdString());
        SessionManagerStandIn manager;
        QProcess child;
        QByteArray out;
        ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, c.steps, out));
        bool interacted = false, cancelled = false;
        ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
        EXPECT_FALSE(cancelled);
        // Another program cancels the logout: this one is still there and in the session.
        ASSERT_TRUE(manager.cancelShutdown());
        ASSERT_TRUE(manager.saveYourself(60, &interacted, &cancelled, SessionManagerStandIn::Ask::Any, false))
            << "the program ended before the die\n" << (out + child.readAll()).toStdString();
        ASSERT_TRUE(manager.logout(120, &interacted, &cancelled));
        EXPECT_FALSE(cancelled);
        ASSERT_TRUE(manager.die());
        awaitEnd(child, out);
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_EQ(out.count("road: close asked"), c.asked) << out.toStdString();
        EXPECT_TRUE(out.contains("road: session closed")) << out.toStdString();

        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
        EXPECT_EQ(doc()->GetAlbumSet()->GetAlbumCount(), c.albums);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}

namespace {
class SessionEndDuringImport : public SessionEndAsClose {
protected:
    static constexpr int kPhotos = 10;
    enum class Road { Signal, LogoutWithLeave, LogoutWithoutLeave, LogoutCancelled };
    int photoCount()
    {
        CDaoDatabase* photos = GetPooledFolderDatabase(QDir::cleanPath(doc()->GetAlbumFolder()) + u'/', QStringLiteral("Photo.mdb"));
        return photos ? photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt() : -1;
    }
    // Lines the child said that begin with `start`.
    static int said(const QByteArray& out, const QByteArray& start)
    {
        int n = 0;
        for (const QByteArray& line : out.split('\n')) n += line.startsWith(start) ? 1 : 0;
        return n;
    }
    // The import of a folder of new photos (by 画像取込, or by フォルダ取込) in a program in the
    // manager's session, ended by each road as its second photo is copied; the close question
    // answered 保存. With leave to ask (a signal, a logout with leave) the question comes once,
    // after the import stopped at the photo it was on, and 保存 keeps what it brought in; the
    // manager is told the save went through and the program ends only on die. Without leave the
    // die ends the program within a photo, as a kill does: nothing asked, nothing kept, and the
    // next start names the lost session. No other message or dialog waits for the user.
    void endEveryRoad(bool byFolder)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
        ASSERT_NO_FATAL_FAILURE(start());
        int before = photoCount();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        for (const Road road : {Road::Signal, Road::LogoutWithLeave, Road::LogoutWithoutLeave, Road::LogoutCancelled}) {
            SCOPED_TRACE(road == Road::Signal            ? "SIGTERM"
                         : road == Road::LogoutWithLeave ? "a logout with leave"
                         : road == Road::LogoutCancelled ? "a logout with leave answered キャンセル"
                                                         : "a logout without leave");
            const QString photos = QStringLiteral("camera%1").arg(int(road));
            writeNoisePhotos(TestEnv::makeFolder(photos), kPhotos, quint32(road) + 3);
            const bool cancelling = road == Road::LogoutCancelled;
            const QString step = QStringLiteral("import-ended:%1:%2:%3")
                                     .arg(byFolder ? QStringLiteral("folder") : QStringLiteral("photos"), photos,
                                          cancelling ? QStringLiteral("キャンセル") : QStringLiteral("保存(&S)"));
            SessionManagerStandIn manager;
            QProcess child;
            QByteArray out;
            ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, {step}, out));
            const auto goOn = [&child] {
                child.write("\n");
                child.waitForBytesWritten(30000);
            };
            if (road == Road::Signal) {
                ASSERT_EQ(::kill(pid_t(child.processId()), SIGTERM), 0);
                goOn();
            } else {
                const bool leave = road != Road::LogoutWithoutLeave;
                ASSERT_TRUE(manager.beginLogout(leave));
                goOn();
                bool interacted = false, cancelled = false, saved = false;
                ASSERT_TRUE(manager.awaitAnswer(120, &interacted, &cancelled, &saved)) << (out + child.readAll()).toStdString();
                EXPECT_EQ(interacted, leave);
                EXPECT_EQ(cancelled, cancelling) << "the logout was refused, or its キャンセル not told";
                EXPECT_EQ(saved, !cancelling) << "the manager was told the save failed";
                EXPECT_EQ(child.state(), QProcess::Running) << "the program ended before die";
                if (cancelling) {
                    // The program stays with the import cut short: it says so, as its 中断 would.
                    ASSERT_TRUE(readUntil(child, out, "road: message: ")) << "the stopped import said nothing\n" << out.toStdString();
                    const QByteArray stopWords = byFolder ? "road: message: フォルダの取り込みを中断しました。" : "road: message: 取り込みを中断しました。";
                    EXPECT_TRUE(out.contains(stopWords)) << out.toStdString();
                    if (!byFolder) EXPECT_TRUE(out.contains(QStringLiteral("%1 枚のうち").arg(kPhotos).toUtf8())) << out.toStdString();
                    ASSERT_TRUE(manager.logout(60, &interacted, &cancelled, false));
                }
                ASSERT_TRUE(manager.die());
            }
            awaitEnd(child, out);
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
            EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
            const int copiedBefore = said(out, "road: copy") - said(out, "road: copy after the stop");
            EXPECT_LT(said(out, "road: copy"), kPhotos) << "the import went on to its last photo\n" << out.toStdString();
            EXPECT_LE(said(out, "road: copy after the stop"), 1) << out.toStdString();
            EXPECT_EQ(said(out, "road: close asked"), road == Road::LogoutWithoutLeave ? 0 : 1) << out.toStdString();
            EXPECT_EQ(said(out, "road: dialog: "), 0) << out.toStdString();
            if (!cancelling) EXPECT_EQ(said(out, "road: message: "), 0) << out.toStdString();

            ASSERT_NO_FATAL_FAILURE(start());
            const int kept = photoCount() - before;
            if (road == Road::LogoutWithoutLeave || cancelling) {
                EXPECT_EQ(kept, 0);
                EXPECT_EQ(countOf(startMessages, kLostSession), 1) << startMessages.join(u'|').toStdString();
            } else {
                // The photo on its way when the import stopped is the only one copied and not kept.
                EXPECT_GE(kept, std::max(1, copiedBefore - 1)) << out.toStdString();
                EXPECT_LT(kept, kPhotos);
                EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
            }
            before = photoCount();
            ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        }
    }
};
}  // namespace

TEST_F(SessionEndDuringImport, APhotoImportStopsAtTheSessionsEndWhateverRoadItComesBy)
{
    endEveryRoad(false);
}

TEST_F(SessionEndDuringImport, AFolderImportStopsAtTheSessionsEndWhateverRoadItComesBy)
{
    endEveryRoad(true);
}

namespace {
// The session's end while a job a user waits for runs, or while its 中止 question (or its
// duplicate question) is up, in a program in the manager's session; each road and what it does:
// - a die without leave: the job is stopped as its 中止 stops it (its question answered yes, its
//   boxes closed) and the program ends, a printed PDF neither put in place nor left half beside,
//   no photo file deleted;
// - a die while the job does not come back (held): the program still ends, as a kill ends it,
//   and the half PDF goes with it;
// - SIGTERM: the job is stopped the same way and the program ends by its close (nothing changed:
//   no question);
// - a logout with leave: refused at once, and only then the true words ("処理の途中のため…"); the
//   job goes on to its end meanwhile (the PDF is put in place whole).
class SessionEndDuringJobs : public SessionEndAsClose {
protected:
    enum class Road { Die, DieHeld, Signal, LogoutWithLeave };
    struct Case {
        QString job;  // jobUntilTheEnd's kind
        bool atQuestion;
        Road road;
    };
    QStringList printedFiles() const
    {
        return QDir(TestEnv::root() + QStringLiteral("/printed")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    bool delivered() const
    {
        QDirIterator it(TestEnv::root() + QStringLiteral("/delivered"), {QStringLiteral("INDEX_C.XML")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext();
    }
    // The photo files of the album folder (a deletion removes them before its rows).
    QStringList albumPhotoFiles() const
    {
        QStringList files;
        QDirIterator it(albumFolder(), {QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        files.sort();
        return files;
    }
    void endDuring(const Case& c)
    {
        const QStringList photoFiles = albumPhotoFiles();
        QDir(TestEnv::root() + QStringLiteral("/printed")).removeRecursively();
        QDir(TestEnv::root() + QStringLiteral("/delivered")).removeRecursively();
        SessionManagerStandIn manager;
        QProcess child;
        QByteArray out;
        // Only the import and the move to ゴミ箱 change the work: SIGTERM's close question comes then,
        // answered 保存しない.
        const QString step = QStringLiteral("job:%1:%2:保存しない(&N)").arg(c.job, c.atQuestion ? QStringLiteral("question") : QStringLiteral("running"));
        QStringList steps{step};
        if (c.job == QLatin1String("setimport")) steps.prepend(QStringLiteral("deliver"));
        ASSERT_NO_FATAL_FAILURE(sessionUnderManager(manager, child, steps, out));
        // The box the end comes at is the job's last.
        if (c.job == QLatin1String("setimport")) {
            const QByteArray before = out.left(out.indexOf("road: session ready"));
            EXPECT_TRUE(before.mid(before.lastIndexOf("road: box: ")).startsWith("road: box: 納品データの読込みが完了しました。")) << out.toStdString();
        }
        const auto goOn = [&child] {
            child.write("\n");
            child.waitForBytesWritten(30000);
        };
        const auto dieWithoutLeave = [&] {
            bool interacted = false, cancelled = false;
            ASSERT_TRUE(manager.logout(60, &interacted, &cancelled, false)) << (out + child.readAll()).toStdString();
            EXPECT_FALSE(interacted);
            ASSERT_TRUE(manager.die());
        };
        switch (c.road) {
        case Road::Die:
        case Road::DieHeld:
            ASSERT_NO_FATAL_FAILURE(dieWithoutLeave());
            if (c.road == Road::Die && !c.atQuestion) {
                ASSERT_TRUE(readUntil(child, out, "road: jobs stopped")) << "the die did not reach the job\n" << out.toStdString();
                goOn();
            }
            break;
        case Road::Signal:
            ASSERT_EQ(::kill(pid_t(child.processId()), SIGTERM), 0);
            if (!c.atQuestion) {
                ASSERT_TRUE(readUntil(child, out, "road: jobs stopped")) << "the signal did not reach the job\n" << out.toStdString();
                goOn();
            }
            break;
        case Road::LogoutWithLeave: {
            ASSERT_TRUE(manager.beginLogout(true));
            bool interacted = false, cancelled = false, saved = true;
            // Answered while the job is still held (or its question up).
            ASSERT_TRUE(manager.awaitAnswer(30, &interacted, &cancelled, &saved)) << "the manager was not answered\n"
                                                                                   << (out + child.readAll()).toStdString();
            EXPECT_TRUE(cancelled);
            EXPECT_FALSE(saved);
            ASSERT_TRUE(readUntil(child, out, "road: box: 処理の途中のため、ログアウトできません。")) << out.toStdString();
            if (!c.atQuestion) {
                goOn();
                ASSERT_TRUE(readUntil(child, out, "road: job ended")) << out.toStdString();
                EXPECT_EQ(printedFiles(), QStringList{QStringLiteral("album.pdf")}) << "the job did not go on to its end";
                EXPECT_FALSE(out.contains("road: jobs stopped")) << out.toStdString();
            }
            ASSERT_NO_FATAL_FAILURE(dieWithoutLeave());
            break;
        }
        }
        awaitEnd(child, out);
        ASSERT_EQ(child.state(), QProcess::NotRunning);
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_FALSE(out.contains("road: dialog: ")) << out.toStdString();
        // The import and the move to ゴミ箱 before the deletion changed the work: SIGTERM asks.
        const bool changed = c.job == QLatin1String("duplicate") || c.job == QLatin1String("delete");
        EXPECT_EQ(out.count("road: close asked"), changed && c.road == Road::Signal ? 1 : 0) << out.toStdString();
        // What the stopped job said is not told to a user who is leaving.
        EXPECT_FALSE(out.contains("road: box: 取り込みを中断しました。")) << out.toStdString();
        EXPECT_FALSE(out.contains("road: box: 削除処理を中断しました")) << out.toStdString();
        if (c.road == Road::LogoutWithLeave) {
            // No box of a job was answered as closed before the refusal's words.
            EXPECT_EQ(out.count("road: box: 処理の途中のため"), 1) << out.toStdString();
            EXPECT_FALSE(out.contains("開いている画面があるため")) << out.toStdString();
        } else if (c.job == QLatin1String("print")) {
            EXPECT_TRUE(printedFiles().isEmpty()) << "the print was not stopped, or left its half: " << printedFiles().join(u' ').toStdString();
        } else if (c.job == QLatin1String("delete")) {
            EXPECT_EQ(albumPhotoFiles(), photoFiles) << "the deletion was not stopped before its first photo\n" << out.toStdString();
        } else if (c.job != QLatin1String("duplicate") && c.job != QLatin1String("setimport")) {
            EXPECT_FALSE(delivered()) << "the delivery was not stopped\n" << out.toStdString();
        }
    }
};
}  // namespace

TEST_F(SessionEndDuringJobs, EveryRoadOfTheSessionsEndReachesEveryJobAndItsBoxes)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the session protocol is the X desktop's";
    const QString print = QStringLiteral("print"), deliver = QStringLiteral("deliver"), check = QStringLiteral("check"),
                  duplicate = QStringLiteral("duplicate"), erase = QStringLiteral("delete"), setImport = QStringLiteral("setimport");
    const std::vector<Case> cases{
        {print, false, Road::Die},           {print, false, Road::DieHeld},    {print, false, Road::Signal},
        {print, false, Road::LogoutWithLeave}, {print, true, Road::Die},       {print, true, Road::LogoutWithLeave},
        {deliver, false, Road::Die},         {deliver, true, Road::Die},       {deliver, true, Road::Signal},
        {check, true, Road::Die},            {duplicate, true, Road::Die},     {duplicate, true, Road::Signal},
        {erase, false, Road::Die},           {erase, false, Road::Signal},     {erase, true, Road::Die},
        {setImport, true, Road::Die},
    };
    const char* roads[] = {"die", "die while the job is held", "SIGTERM", "a logout with leave"};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2, %3").arg(c.job, c.atQuestion ? QStringLiteral("at its question") : QStringLiteral("running"),
                                                      QString::fromLatin1(roads[int(c.road)])).toStdString());
        endDuring(c);
    }
}

// 納品物作成 run to its end, its dialog filled and its OK clicked as a user does: once its last
// message is answered the main window has the keyboard again, and Alt+F opens ファイル without a
// click.
TEST_F(SessionEndAsClose, TheKeyboardIsBackInTheMainWindowAfterADeliveryRun)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the keyboard's focus is the X server's";
    ASSERT_NO_FATAL_FAILURE(start());
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    ASSERT_FALSE(deliverIndex().isEmpty()) << dialogs.shown.join(u'|').toStdString() << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("納品物の作成が完了しました。"))) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(expectTheKeyboardBackInTheMainWindow());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
}

namespace {
class RecentWorks : public SessionEnd {};
}  // namespace

// Two works: the other one opened in a session of its own. In this work's ファイル menu its album is
// listed, and choosing it starts this program on the other work's launch path, as the launcher
// starts that work, and that start opens the other work; this window keeps its own. An album of
// another work whose launch path nobody kept (listed by an older start) is not offered.
TEST_F(RecentWorks, AnotherWorksAlbumOpensThatWorkAsItsLauncherStartsIt)
{
    SampleBook other;
    ASSERT_NO_FATAL_FAILURE(MakeSampleBook(3, &other, QStringLiteral("Other")));
    scriptMessages();
    ASSERT_NO_FATAL_FAILURE(start(other.launchPath));
    ASSERT_EQ(doc()->GetPathName(), other.infoFile);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString stray = TestEnv::root() + QStringLiteral("/elsewhere/Velmora.pex");
    QDir().mkpath(QFileInfo(stray).path());
    {
        QFile f(stray);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CVidavuDoc::AddToRecentAlbumList(stray);

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(doc()->GetPathName(), book.infoFile);
    QStringList started;
    const CVidavuApp::ProgramStarter was = CVidavuApp::StartProgram();
    CVidavuApp::StartProgram() = [&started](const QString& program, const QStringList& arguments) {
        started << program << arguments;
        return true;
    };
    QMenu* file = frame()->menuBar()->actions().value(0)->menu();
    ASSERT_TRUE(file);
    emit file->aboutToShow();
    const QStringList recent = CVidavuDoc::GetRecentAlbumList();
    const int otherAt = int(recent.indexOf(other.infoFile));
    const int strayAt = int(recent.indexOf(stray));
    ASSERT_GE(otherAt, 0) << recent.join(u'|').toStdString();
    ASSERT_GE(strayAt, 0) << recent.join(u'|').toStdString();
    EXPECT_FALSE(menuItem(ID_FILE_MRU_FIRST + strayAt)) << "an album nothing here can open";
    EXPECT_TRUE(menuItem(ID_FILE_MRU_FIRST + int(recent.indexOf(book.infoFile))));
    QAction* entry = menuItem(ID_FILE_MRU_FIRST + otherAt);
    ASSERT_TRUE(entry && entry->isEnabled());
    trigger(entry, entry->text());
    CVidavuApp::StartProgram() = was;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_EQ(started, QStringList({QCoreApplication::applicationFilePath(), other.launchPath}));
    EXPECT_EQ(doc()->GetPathName(), book.infoFile);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    // What was started, started here: it opens the other work.
    ASSERT_NO_FATAL_FAILURE(start(started.value(1)));
    EXPECT_EQ(doc()->GetPathName(), other.infoFile);
}

namespace {
class FirstSessionDiscard : public SessionEnd {};
}  // namespace

// A new work whose first session ends with 保存しない: the album made in it is discarded whole, so
// the next start makes the work anew and asks the start mode and the standard again (and may
// take another standard); no lost session is named.
TEST_F(FirstSessionDiscard, ANewWorksFirstSessionEndedWithoutSavingIsMadeAnew)
{
    ASSERT_NO_FATAL_FAILURE(MakeLocalBook(QStringLiteral("市道改良工事"), &book.launchPath));
    ASSERT_NO_FATAL_FAILURE(startNewWork(QStringLiteral("平成28年3月")));
    const QString made = doc()->GetAlbumFolder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();

    dialogs.shown.clear();
    ASSERT_NO_FATAL_FAILURE(startNewWork(QStringLiteral("令和5年3月")));
    const QStringList shown = dialogs.shown;
    EXPECT_FALSE(shown.filter(QStringLiteral("CEditModeSelectDlg")).isEmpty()) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.filter(QStringLiteral("CStandardSelectDlg")).isEmpty()) << shown.join(u'|').toStdString();
    EXPECT_TRUE(doc()->GetStandardFolder().endsWith(QStringLiteral("/令和5年3月"))) << doc()->GetStandardFolder().toStdString();
    EXPECT_EQ(countOf(startMessages, kLostSession), 0) << startMessages.join(u'|').toStdString();
}
