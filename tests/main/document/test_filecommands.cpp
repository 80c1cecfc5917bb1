// The album document's file commands over real books and albums: a new album of a work (its
// start mode, standard and layout choices, its first page), another copy of the program started
// for it, the launcher's name for the files of a converted album, the import of an album file,
// the save command's launcher question, the recent albums and the album-use marks.
#include "docfixture.h"
#include "programfolder.h"

#include "albumset.h"
#include "cmdui.h"
#include "commandids.h"
#include "commandrouter.h"
#include "editmodeselectdlg.h"
#include "imagecomments.h"
#include "atreeview.h"
#include "mainframe.h"
#include "mtreectrl.h"
#include "makercontrols.h"
#include "shotcheck.h"
#include "vidavuapp.h"
#include "database.h"
#include "layoutprogram.h"
#include "onshown.h"
#include "qstringprint.h"
#include "registry.h"
#include "resourcestrings.h"
#include "standardselectdlg.h"
#include "stringtable.h"
#include "worktypesetlistdlg.h"

#include <QApplication>
#include <QSysInfo>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

struct StartedProgram {
    QString program;
    QStringList arguments;
};

// What the file commands asked of the program around the document.
struct HostLog {
    QList<StartedProgram> started;
    QStringList opened;
    int closes = 0;
    QString importChoice;
    QString saveAsChoice;
    bool converting = false;
};

DocumentFileHost makeHost(HostLog& log, CVidavuDoc* doc, const QString& shared)
{
    DocumentFileHost h;
    h.sharedFolder = [shared] { return shared; };
    h.openDocumentFile = [&log, doc](const QString& path) {
        log.opened << path;
        return doc->OnOpenDocument(path);
    };
    h.closeMainWindow = [&log] { ++log.closes; };
    h.converting = [&log] { return log.converting; };
    h.oldDataStandardId = [] { return qint32(1); };
    h.chooseAlbumToImport = [&log](const QString&) { return std::exchange(log.importChoice, QString()); };
    h.chooseSaveAsPath = [&log](const QString&) { return log.saveAsChoice; };
    h.startProgram = [&log](const QString& program, const QStringList& arguments) {
        log.started.append({program, arguments});
        return true;
    };
    return h;
}

int frameRows(const QString& albumDatabase)
{
    db::Database d;
    d.open(albumDatabase);
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM [アルバムフレーム]")).toInt();
}

QString profileEntry(const QString& section, int n)
{
    return GetProfileSetting(AppProfileName(), section, QStringLiteral("ZazPath") + QString::number(n));
}

// The standard chooser of a sorting-mode album, answered with the standard of that id (or
// cancelled with 0).
void answerStandardChooser(qint32 id)
{
    QTimer::singleShot(0, [id] {
        auto* dlg = qobject_cast<CStandardSelectDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        if (id == 0) return dlg->reject();
        // The chooser as the new album's sorting mode shows it.
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        dlg->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/new-album-standard-chooser.png"));
        EXPECT_TRUE(shot::VisibleInside(dlg->tree(), dlg));
        EXPECT_TRUE(shot::VisibleInside(dlg->selectButton(), dlg));
        EXPECT_GT(dlg->tree()->topLevelItemCount(), 0);
        // A new album has no standard yet.
        EXPECT_EQ(dlg->currentLabel(1)->text(), QStringLiteral("未選択"));
        for (QTreeWidgetItemIterator it(dlg->tree()); *it; ++it)
            if ((*it)->childCount() == 0 && (*it)->data(0, CStandardSelectDlg::kStandardIdRole).toInt() == id)
                dlg->tree()->setCurrentItem(*it);
        dlg->OnSelect();
    });
}

// Acts on the first window of type T once it is shown (whatever event loops run before it).
template <typename T>
class WhenShown : public QObject {
public:
    explicit WhenShown(std::function<void(T*)> act) : m_act(std::move(act)) { qApp->installEventFilter(this); }
    ~WhenShown() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_seen; }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (m_seen || e->type() != QEvent::Show) return false;
        auto* window = qobject_cast<T*>(watched);
        if (!window || !window->isWindow()) return false;
        m_seen = true;
        QPointer<T> target(window);
        QTimer::singleShot(0, this, [this, target] {
            if (target) m_act(target);
        });
        return false;
    }

private:
    std::function<void(T*)> m_act;
    bool m_seen = false;
};

// A book of its own with no album yet: the shared folder where a new album goes.
class NewWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        ZaVELocalBookRequest book;
        book.serverRoot = TestEnv::serverFolder();
        book.bookName = QStringLiteral("新規工事");
        const ZaVELocalBookResult made = ZaVEMakeLocalBook(book);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        launchPath = made.launchPath;
        ASSERT_EQ(ZaVESetMenuRegPath(launchPath), ZAVE_OK);
        ASSERT_EQ(ZaVEOpenSharedFolder(shared), ZAVE_OK);
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        SetAppContext(&ctx);
        ctx.editModeDoc = &doc;
        CVidavuDoc::SetFileCommandHost(makeHost(log, &doc, shared));
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        MessageBoxScript::clearShown();
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
        qputenv("RZ_PROGRAM_DIR", TestEnv::programFolder().toLocal8Bit());
        LayoutProgramHost lp;
        lp.anotherCopyBusy = [] { return false; };
        lp.launchPath = [this] { return launchPath; };
        SetLayoutProgramHost(lp);
    }
    void TearDown() override
    {
        if (!doc.GetAlbumFolder().isEmpty()) {
            doc.SetModifiedFlag(false);
            doc.SaveModified();
        }
        SetLayoutProgramHost({});
        CVidavuDoc::SetFileCommandHost({});
        qunsetenv("RZ_PROGRAM_DIR");
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
        MessageBoxScript::clear();
        CVidavuDoc::SetFolderWaitForTesting(50, 500);
        ZaVECloseSharedFolder();
        ZaVEEnd();
    }
    // The layout program stands in as a script that answers with `answer` (no file: cancelled).
    void installLayoutAnswer(const QByteArray& answer)
    {
        const QString program = TestEnv::programFolder() + QStringLiteral("/Plexor");
        QFile::remove(program);
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        if (!answer.isEmpty()) f.write("printf '" + answer + "\\r\\n' > '" + UserDataFilePath(QStringLiteral("LayoutSelect.ini")).toUtf8() + "'\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    QString info() const { return QDir(shared).filePath(QStringLiteral("Velmora.pex")); }
    QString folder() const { return QDir(shared).filePath(QStringLiteral("Velmora")); }
    QString masterDatabase() const
    {
        const QStringList found = QDir(folder()).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files);
        return found.size() == 1 ? QDir(folder()).filePath(found.first()) : QString();
    }

    QString launchPath, shared;
    CDaoDatabasePool pool;
    ScriptedApp ctx;
    HostLog log;
    CVidavuDoc doc;
};

}  // namespace

// Sorting mode: the standard chooser decides; album mode: the layout program. The album made
// holds one frame of its layout until its first opening completes the page.
TEST_F(NewWork, ANewAlbumIsMadeWithTheChosenStandardOrLayoutAndOpened)
{
    struct Case {
        const char* name;
        int mode;
        QByteArray layoutAnswer;
        int posted;
    };
    for (const Case& c : {Case{"sorting", 3, {}, ID_VIEW_SORT_ONE_TIER}, Case{"album", 1, "2,0,1,2", ID_VIEW_ALBUM_MODE}}) {
        SCOPED_TRACE(c.name);
        if (!doc.GetAlbumFolder().isEmpty()) {
            doc.SetModifiedFlag(false);
            ASSERT_TRUE(doc.SaveModified());
        }
        QDir(folder()).removeRecursively();
        QFile::remove(info());
        ctx.posted.clear();
        log.opened.clear();
        ctx.editModes = {c.mode};
        installLayoutAnswer(c.layoutAnswer);
        if (c.mode == 3) answerStandardChooser(1);
        // The opening completes the page: count the frames the creation made before it.
        int framesMade = -1;
        CVidavuDoc::SetFileCommandHost([&] {
            DocumentFileHost h = makeHost(log, &doc, shared);
            h.openDocumentFile = [&](const QString& path) {
                framesMade = frameRows(masterDatabase());
                log.opened << path;
                return doc.OnOpenDocument(path);
            };
            return h;
        }());
        ASSERT_TRUE(doc.runCommand(ID_NEW_ALBUM));
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
        EXPECT_EQ(log.opened, QStringList{info()});
        EXPECT_EQ(framesMade, 1);
        const QString name = QFileInfo(masterDatabase()).completeBaseName();
        EXPECT_EQ(name.size(), 12) << name.toStdString();
        EXPECT_TRUE(name.endsWith(QLatin1String("00"))) << name.toStdString();
        EXPECT_EQ(doc.GetAlbumFolder(), folder());
        EXPECT_EQ(doc.GetAlbumItemPath(), name);
        EXPECT_EQ(doc.GetPageCount(), 1);
        EXPECT_TRUE(doc.IsNotYetIndexed());
        EXPECT_TRUE(QFileInfo(folder() + QStringLiteral("/Photo.mdb")).isFile());
        EXPECT_TRUE(QFileInfo(folder() + QStringLiteral("/album.chk")).isFile());
        ASSERT_FALSE(ctx.posted.isEmpty());
        EXPECT_EQ(ctx.posted.last(), c.posted);
        EXPECT_EQ(log.closes, 0);
        if (c.mode == 3) EXPECT_EQ(doc.GetStandardId(), 1);
        else EXPECT_TRUE(doc.IsAlbumCreated());
    }
}

// A choice that is not made makes nothing: the start mode comes back, and its cancel ends the
// program.
TEST_F(NewWork, ACancelledChoiceMakesNoAlbumAndTheStartModeComesBack)
{
    struct Case {
        const char* name;
        QList<int> modes;
        QByteArray layoutAnswer;  // album mode
        qint32 standard;          // sorting mode: 0 cancelled, 1 chosen again
        int shown;
    };
    for (const Case& c : {Case{"start mode cancelled", {}, {}, 0, 1},
                          Case{"layout program closed without a choice", {1}, {}, 0, 2},
                          Case{"standard chooser cancelled", {3}, {}, 0, 2}}) {
        SCOPED_TRACE(c.name);
        log = HostLog();
        CVidavuDoc::SetFileCommandHost(makeHost(log, &doc, shared));
        ctx.editModes = c.modes;
        ctx.editModeShown = 0;
        installLayoutAnswer(c.layoutAnswer);
        if (c.modes.value(0) == 3) answerStandardChooser(c.standard);
        ASSERT_TRUE(doc.runCommand(ID_NEW_ALBUM));
        EXPECT_EQ(ctx.editModeShown, c.shown);
        EXPECT_EQ(log.closes, 1);
        EXPECT_TRUE(log.opened.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder()));
        EXPECT_FALSE(QFileInfo::exists(info()));
        EXPECT_EQ(doc.GetStandardId(), 0);
        EXPECT_TRUE(doc.GetStandardDbFolder().isEmpty());
    }
}

// Without the book's shared folder no album is made and nothing of the working folder goes.
TEST_F(NewWork, WithoutASharedFolderNothingIsMadeOrRemoved)
{
    const QString work = TestEnv::makeFolder(QStringLiteral("work"));
    QDir().mkpath(work + QStringLiteral("Velmora"));
    QFile(work + QStringLiteral("Velmora.pex")).open(QIODevice::WriteOnly);
    const QString before = QDir::currentPath();
    QDir::setCurrent(work);
    CVidavuDoc::SetFileCommandHost(makeHost(log, &doc, QString()));
    ctx.editModes = {1};
    ASSERT_TRUE(doc.runCommand(ID_NEW_ALBUM));
    QDir::setCurrent(before);
    EXPECT_EQ(shownTexts(), QStringList{StringTable::text(IDS_ALBUM_CREATE_FAILED)});
    EXPECT_EQ(log.closes, 1);
    EXPECT_TRUE(QFileInfo(work + QStringLiteral("Velmora")).isDir());
    EXPECT_TRUE(QFileInfo(work + QStringLiteral("Velmora.pex")).isFile());
}

// During the conversion of old data the launcher's "AppLaunchParam" names the album's files: only
// a plain name inside the album folder is taken.
TEST_F(NewWork, TheLaunchersNameForAConvertedAlbumsFilesStaysInsideItsFolder)
{
    log.converting = true;
    doc.SetChosenScreenMode(3);
    struct Case {
        QString param;
        bool taken;
    };
    for (const Case& c : {Case{QStringLiteral("../../escaped00"), false}, Case{QStringLiteral("sub/inner00"), false},
                          Case{QStringLiteral(".."), false}, Case{QString(), false}, Case{QStringLiteral("K263QE050900"), true}}) {
        SCOPED_TRACE(c.param.toStdString());
        MessageBoxScript::clearShown();
        ZaVESetRegData(QStringLiteral("AppLaunchParam"), c.param);
        EXPECT_EQ(doc.CreateAlbumAt(info()), c.taken ? 1 : 0);
        QStringList anywhere;
        QDirIterator it(TestEnv::root(), {QStringLiteral("*.ZAZOREDOZI")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) anywhere << it.next();
        if (c.taken) {
            EXPECT_EQ(anywhere, QStringList{folder() + QStringLiteral("/K263QE050900.ZAZOREDOZI")});
            EXPECT_TRUE(QFileInfo(info()).isFile());
        } else {
            EXPECT_TRUE(anywhere.isEmpty()) << anywhere.join(u'|').toStdString();
            EXPECT_EQ(shownTexts(), QStringList{StringTable::text(IDS_ALBUM_CREATE_FAILED)});
        }
    }
}

// With an album that has pages, a new album starts another copy of the program; the next album's
// path is one argument whatever it holds, and this copy is unchanged.
TEST_F(SampleAlbum, ANewAlbumStartsAnotherCopyWithThePathAsOneArgument)
{
    HostLog host;
    CVidavuDoc* doc = openDoc();
    CVidavuDoc::SetFileCommandHost(makeHost(host, doc, shared));
    const QString odd = shared + QStringLiteral("/次 の;$(touch x) 'album\".pex");
    struct Case {
        int command;
        QString next;
        QStringList arguments;
    };
    for (const Case& c : {Case{ID_NEW_ALBUM, odd, {QStringLiteral("/new"), odd}}, Case{ID_NEW_ALBUM, {}, {QStringLiteral("/new")}}}) {
        SCOPED_TRACE(c.command);
        host.started.clear();
        doc->SetNextAlbumPath(c.next);
        ASSERT_TRUE(doc->runCommand(c.command));
        ASSERT_EQ(host.started.size(), 1);
        EXPECT_EQ(host.started[0].program, QCoreApplication::applicationFilePath());
        EXPECT_EQ(host.started[0].arguments, c.arguments);
        // The path goes with one start only.
        host.started.clear();
        ASSERT_TRUE(doc->runCommand(c.command));
        ASSERT_EQ(host.started.size(), 1);
        EXPECT_EQ(host.started[0].arguments, QStringList{c.arguments.first()});
    }
    EXPECT_EQ(doc->GetAlbumFolder(), folder);
    EXPECT_EQ(ctx.editModeShown, 0);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    CVidavuDoc::SetFileCommandHost({});
}

// An album file to import is checked before anything is copied; one that passes becomes the
// work's album "Velmora" in the shared folder and the newest recent album.
TEST_F(SampleAlbum, AnAlbumFileIsCheckedThenImportedAsTheWorksAlbum)
{
    const QString source = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("Old");
    copyTree(folder, source);
    QFile::remove(source + QStringLiteral("/album.pck"));
    ASSERT_TRUE(QFile::copy(info, source + QStringLiteral(".zaz")));
    const QString capital = TestEnv::makeFolder(QStringLiteral("capital")) + QStringLiteral("Cap");
    copyTree(folder, capital);
    ASSERT_TRUE(QFile::copy(info, capital + QStringLiteral(".ZAZ")));
    const QString noMaster = TestEnv::makeFolder(QStringLiteral("nomaster")) + QStringLiteral("Empty");
    QDir().mkpath(noMaster);
    ASSERT_TRUE(QFile::copy(info, noMaster + QStringLiteral(".zaz")));
    const QString noFolder = TestEnv::makeFolder(QStringLiteral("nofolder")) + QStringLiteral("Lone.zaz");
    ASSERT_TRUE(QFile::copy(info, noFolder));

    CVidavuDoc checker;
    struct Case {
        QString path;
        int messageId;  // 0: passes
    };
    for (const Case& c : {Case{info, IDS_NOT_ALBUM_INFO_FILE}, Case{source + QStringLiteral("x.zaz"), IDS_FILE_NOT_FOUND},
                          Case{noFolder, IDS_ALBUM_FOLDER_NOT_FOUND}, Case{noMaster + QStringLiteral(".zaz"), IDS_ALBUM_NOT_FOUND},
                          Case{capital + QStringLiteral(".ZAZ"), 0}, Case{source + QStringLiteral(".zaz"), 0}}) {
        SCOPED_TRACE(c.path.toStdString());
        MessageBoxScript::clearShown();
        EXPECT_EQ(checker.CheckAlbumToImport(c.path), c.messageId ? 0 : 1);
        ASSERT_EQ(MessageBoxScript::shown().size(), c.messageId ? 1 : 0);
        if (c.messageId) EXPECT_TRUE(shownTexts().first().startsWith(StringTable::text(c.messageId).section(QLatin1String("%s"), 0, 0)));
    }
    // An album held by another copy.
    CVidavuDoc holder;
    ASSERT_TRUE(holder.LockAlbumFolder(source));
    MessageBoxScript::clearShown();
    EXPECT_EQ(checker.CheckAlbumToImport(source + QStringLiteral(".zaz")), 0);
    // Refused, naming the computer whose program holds it (this one).
    ASSERT_EQ(shownTexts().size(), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(shownTexts().first().startsWith(StringTable::text(IDS_ALBUM_IN_USE) + u'\n')) << shownTexts().first().toStdString();
    EXPECT_TRUE(shownTexts().first().endsWith(QStringLiteral("（%1）が開いています。").arg(QSysInfo::machineHostName())))
        << shownTexts().first().toStdString();
    holder.UnlockAlbumFolder();

    // Imported into another book's shared folder through the command, then opened there.
    const QString target = TestEnv::makeFolder(QStringLiteral("otherbook"));
    HostLog host;
    CVidavuDoc* doc = newDoc();
    CVidavuDoc::SetFileCommandHost(makeHost(host, doc, target));
    host.importChoice = source + QStringLiteral(".zaz");
    // A link in the imported folder to a file elsewhere does not bring that file in.
    const QString privateFile = TestEnv::makeFolder(QStringLiteral("private")) + QStringLiteral("id_key");
    {
        QFile key(privateFile);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("KEY");
    }
    ASSERT_TRUE(QFile::link(privateFile, source + QStringLiteral("/linked.jpg")));
    MessageBoxScript::clearShown();
    ASSERT_TRUE(doc->runCommand(ID_FILE_OPEN));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("Velmora/linked.jpg")));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(host.opened, QStringList{target + QStringLiteral("Velmora.pex")});
    EXPECT_EQ(doc->GetAlbumFolder(), target + QStringLiteral("Velmora"));
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(albumchange::read(target + QStringLiteral("Velmora"), photoFile).which(), QStringLiteral("before"));
    EXPECT_EQ(profileEntry(QStringLiteral("RecentAlbumList"), 1), source + QStringLiteral(".zaz"));
    EXPECT_TRUE(ctx.posted.contains(ID_VIEW_SORT_ONE_TIER));
    CVidavuDoc::SetFileCommandHost({});
}

// The open work's album is never replaced by an import: the command says so before a file is
// asked for, and an import into its place asked for directly is refused before anything goes.
TEST_F(SampleAlbum, AnImportIntoTheOpenAlbumsPlaceIsRefusedAndDeletesNothing)
{
    const QString source = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("Old");
    copyTree(folder, source);
    QFile::remove(source + QStringLiteral("/album.pck"));
    ASSERT_TRUE(QFile::copy(info, source + QStringLiteral(".zaz")));
    HostLog host;
    CVidavuDoc* doc = openDoc();
    CVidavuDoc::SetFileCommandHost(makeHost(host, doc, shared));
    host.importChoice = source + QStringLiteral(".zaz");
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const QString refusal = QStringLiteral("この工事のアルバムは開いているため、アルバムファイルで置き換えることはできません。\n"
                                           "そのアルバムの写真は、「ファイル」の「画像取込」でアルバムフォルダから選んで取り込めます。");
    MessageBoxScript::clearShown();
    ASSERT_TRUE(doc->runCommand(ID_FILE_OPEN));
    EXPECT_EQ(shownTexts(), QStringList{refusal});
    EXPECT_FALSE(host.importChoice.isEmpty()) << "no file was asked for";
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_FALSE(ctx.posted.contains(ID_FILE_OPEN)) << "the dialog does not come again";
    MessageBoxScript::clearShown();
    EXPECT_EQ(doc->ImportAlbum(source + QStringLiteral(".zaz"), shared, 0), 0);
    EXPECT_EQ(shownTexts(), QStringList{refusal});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    EXPECT_TRUE(QFileInfo(info).isFile());
    EXPECT_EQ(doc->GetPageCount(), 2);
    CVidavuDoc::SetFileCommandHost({});
}

// The save command asks the launcher (6 for an indexed album) and saves unless it answers
// "cancel"; an auto-save without confirmation asks nothing and saves.
TEST_F(SampleAlbum, TheSaveCommandAsksTheLauncherUnlessAnAutoSaveNeedsNoConfirmation)
{
    CVidavuDoc* doc = openDoc();
    ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
    ctx.answer = -90;
    ASSERT_TRUE(doc->runCommand(ID_FILE_SAVE));
    EXPECT_EQ(ctx.askedModes, QList<int>{6});
    // Nothing committed: the rows on disk are those of the last save.
    EXPECT_EQ(onDisk().rows, 6);

    ctx.askedModes.clear();
    doc->SetAutoSaveConfirm(false);
    EXPECT_EQ(doc->AutoSave(), 1);
    EXPECT_TRUE(ctx.askedModes.isEmpty());
    EXPECT_EQ(onDisk().which(), QStringLiteral("after"));
    QString param;
    ZaVEGetRegData(QStringLiteral("AppLaunchParam"), param);
    EXPECT_EQ(param, QStringLiteral("ALBUM00"));

    doc->SetAutoSaveConfirm(true);
    EXPECT_EQ(doc->AutoSave(), 1);
    EXPECT_EQ(ctx.askedModes, QList<int>{6});
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

// Save as moves the album to the chosen place and lists it first among the recent albums; a
// recent album whose file is gone leaves the list when chosen.
TEST_F(SampleAlbum, SaveAsAndTheRecentAlbums)
{
    HostLog host;
    CVidavuDoc* doc = openDoc();
    CVidavuDoc::SetFileCommandHost(makeHost(host, doc, shared));
    host.saveAsChoice = shared + QStringLiteral("/Renamed.zaz");
    ASSERT_TRUE(doc->runCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(doc->GetPathName(), shared + QStringLiteral("/Renamed.pex"));
    EXPECT_EQ(profileEntry(QStringLiteral("RecentAlbumList"), 1), shared + QStringLiteral("/Renamed.pex"));

    const QString gone = shared + QStringLiteral("/Gone.pex");
    CVidavuDoc::AddToRecentAlbumList(gone);
    ASSERT_EQ(CVidavuDoc::GetRecentAlbumList().first(), gone);
    host.opened.clear();
    CVidavuDoc::SetFileCommandHost([&] {
        DocumentFileHost h = makeHost(host, doc, shared);
        h.openDocumentFile = [&host](const QString& path) {
            host.opened << path;
            return false;
        };
        return h;
    }());
    ASSERT_TRUE(doc->runCommand(ID_FILE_MRU_FIRST));
    EXPECT_EQ(host.opened, QStringList{gone});
    EXPECT_EQ(CVidavuDoc::GetRecentAlbumList(), QStringList{shared + QStringLiteral("/Renamed.pex")});
    CVidavuDoc::SetFileCommandHost({});
}

// The use marks follow the open album: a copy of the master album whose frames were emptied
// uses none of the work's photos, the master album all of them.
TEST_F(SampleAlbum, TheUseMarksFollowTheOpenAlbum)
{
    CVidavuDoc* doc = openDoc();
    auto marked = [&] {
        CDaoDatabase* photo = GetPooledFolderDatabase(folder, QStringLiteral("Photo.mdb"));
        return photo ? photo->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE AlubmAttached <> 0")).toInt() : -1;
    };
    const qint32 copy = doc->GetAlbumSet()->CopyAlbum(QStringLiteral("写し"), 0xff00, -1, 0);
    doc->GetAlbumSet()->SetCurrentAlbum(copy);
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1);
    doc->RefreshAlbumUseMarks();
    EXPECT_EQ(marked(), 0);
    doc->GetAlbumSet()->SetCurrentAlbum(0);
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1);
    doc->RefreshAlbumUseMarks();
    EXPECT_EQ(marked(), 6);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

// The program end to end: a book without an album starts the new-album command, the start mode
// is answered "album" in its dialog, the built layout program really runs (its test mode picks
// its first layout and writes the result file), the album is made and opened; a folder of
// photos is imported through the folder import, the album saved through the save command, and a
// new process of the program opens it with the photos.
TEST(NewAlbumProgram, MadeThroughTheFileCommandFilledSavedAndReopened)
{
    TestEnv::seedProgramFolder();
    RegisterMainProgramStrings();
    const QString programDir = TestEnv::programFolder();
    QFile::remove(programDir + QStringLiteral("/Plexor"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLEXOR_PROGRAM), programDir + QStringLiteral("/Plexor")));
    qputenv("RZ_PROGRAM_DIR", programDir.toLocal8Bit());
    qputenv("RZ_QUIT_AFTER_START", "1");
    qputenv("RZ_LAYOUT_CHOOSE", "0");
    qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
    ZaVELocalBookRequest book;
    book.serverRoot = TestEnv::serverFolder();
    book.bookName = QStringLiteral("新規工事");
    const ZaVELocalBookResult made = ZaVEMakeLocalBook(book);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
    MessageBoxScript::clearShown();
    C_QZMenuIndex::SetAnswerer([](const QString&, short) { return short(C_QZMenuIndex::AnswerSave); });

    // Three photos with their shooting dates, in a folder of their own.
    const QString photos = TestEnv::makeFolder(QStringLiteral("撮影/土工"));
    for (int i = 1; i <= 3; ++i) {
        const QString path = photos + QStringLiteral("IMG_%1.JPG").arg(i);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 90, 160, 200));
        ASSERT_TRUE(image.save(path, "JPG"));
        CImageComments exif;
        exif.SetExifText(kExifDateTimeOriginal, QStringLiteral("2025:04:0%1 09:30:00").arg(i));
        ASSERT_EQ(exif.WriteTo(path), 1);
    }

    OnShown<CWorkTypeSetListDlg> setList([](CWorkTypeSetListDlg* list) { list->reject(); });
    auto app = std::make_unique<CVidavuApp>();
    // The start posts the new-album command; it runs with the posted events below.
    ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), made.launchPath}));
    CEditModeSelectDlg* seenDialog = nullptr;
    QString shot;
    WhenShown<CEditModeSelectDlg> startMode([&](CEditModeSelectDlg* dlg) {
        seenDialog = dlg;
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        shot = QStringLiteral(RZ_SCREENSHOT_DIR "/new-album-start-mode.png");
        const QImage picture = dlg->grab().toImage();
        picture.save(shot);
        EXPECT_TRUE(shot::VisibleInside(dlg->SortingButton(), dlg));
        EXPECT_TRUE(shot::VisibleInside(dlg->AlbumButton(), dlg));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("編集モードの選択"));
        dlg->AlbumButton()->click();
    });
    QCoreApplication::sendPostedEvents();
    ASSERT_NE(seenDialog, nullptr);
    EXPECT_TRUE(QFileInfo(shot).isFile());
    CVidavuDoc* doc = app->GetDocument();
    QString shared;
    ZaVEOpenSharedFolder(shared);
    const QString folder = QDir(shared).filePath(QStringLiteral("Velmora"));
    ASSERT_EQ(doc->GetAlbumFolder(), folder) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(doc->GetPageCount(), 1);
    const int frames = doc->GetPageStore()->GetItemCount();
    EXPECT_GE(frames, 1);
    EXPECT_TRUE(doc->IsAlbumCreated());
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    // The main frame took the new frames' pictures into the work's photos: each frame is linked.
    for (int i = 0; i < frames; ++i) {
        QString id;
        EXPECT_TRUE(doc->GetPageStore()->GetXmlIdText(doc->GetPageStore()->GetItem(i), id)) << i;
        EXPECT_GT(id.trimmed().toInt(), 0) << i;
    }

    // The album mode chosen at the start is the one shown.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app->GetMainFrame()->GetViewMode(), 1);

    // The folder import, from the one-tier sorting view with the classification tree (chosen in
    // the pane's mode list) and its root chosen.
    CommandRouter* router = app->GetRouter();
    // The new civil work has no work-type set yet: the first sorting view offers the sets; the
    // user closes the list.
    ASSERT_EQ(setList.count, 0) << "the album mode chosen at the start passed through a sorting view";
    router->execute(ID_VIEW_SORT_ONE_TIER);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(app->GetMainFrame()->GetViewMode(), 3);
    EXPECT_EQ(setList.count, 1);
    EXPECT_TRUE(doc->IsWorkTypeSetChosen());
    {
        auto* modes = app->GetMainFrame()->treeView(0)->findChild<QComboBox*>();
        ASSERT_NE(modes, nullptr);
        modes->setCurrentIndex(0);
        emit modes->activated(0);
        QCoreApplication::sendPostedEvents();
    }
    bool picked = false;
    WhenShown<QFileDialog> folderChoice([&](QFileDialog* dlg) {
        picked = true;
        dlg->setDirectory(QFileInfo(QDir::cleanPath(photos)).absolutePath());
        if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(QDir::cleanPath(photos));
        QMetaObject::invokeMethod(dlg, "accept");
    });
    router->execute(ID_IMPORT_FOLDER);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(picked);
    const QStringList imported = QDir(folder).entryList({QStringLiteral("*.JPG")}, QDir::Files);
    EXPECT_EQ(imported.size(), 3) << shownTexts().join(u'|').toStdString();
    // The open tree shows what came in at once, without a switch of its mode: the imported
    // folder, chosen, its three photos counted.
    {
        CmTreeCtrl* tree = app->GetMainFrame()->treeView(0)->Tree();
        const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("土工"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(tree->currentItem(), found.first()) << "the first imported folder is chosen";
        router->updateIdle();
        const QString status = app->GetMainFrame()->photoCountText();
        EXPECT_TRUE(status.startsWith(QStringLiteral("土工 3枚"))) << status.toStdString();
    }

    // Saved through the command; the launcher opens this album from now on.
    ASSERT_TRUE(router->execute(ID_FILE_SAVE));
    QString param;
    ZaVEGetRegData(QStringLiteral("AppLaunchParam"), param);
    EXPECT_EQ(param, doc->GetAlbumItemPath());
    EXPECT_FALSE(doc->IsNotYetIndexed());
    ASSERT_TRUE(doc->SaveModified());
    app->ExitInstance();
    app.reset();
    C_QZMenuIndex::SetAnswerer({});

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("RZ_LAYOUT_CHOOSE"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(RZ_MAIN_PROGRAM), {made.launchPath});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("/Velmora.pex: "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("下層フォルダ合計 3枚"))) << out.toStdString();

    MessageBoxScript::clear();
    qunsetenv("RZ_RUNTIME_DIR");
    qunsetenv("RZ_LAYOUT_CHOOSE");
    qunsetenv("RZ_QUIT_AFTER_START");
    qunsetenv("RZ_PROGRAM_DIR");
}

// The layout command: the layout chosen in the layout program (a stand-in answers) becomes a
// new page behind the given one; a choice not made adds nothing.
TEST_F(SampleAlbum, TheLayoutCommandPutsAPageOfTheChosenLayoutIn)
{
    qputenv("RZ_PROGRAM_DIR", TestEnv::programFolder().toLocal8Bit());
    LayoutProgramHost lp;
    lp.anotherCopyBusy = [] { return false; };
    lp.launchPath = [this] { return launchPath; };
    SetLayoutProgramHost(lp);
    const QString program = TestEnv::programFolder() + QStringLiteral("/Plexor");
    auto answer = [&](const QByteArray& line) {
        QFile::remove(program);
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        if (!line.isEmpty()) f.write("printf '" + line + "\\r\\n' > '" + UserDataFilePath(QStringLiteral("LayoutSelect.ini")).toUtf8() + "'\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    };
    CVidavuDoc* doc = openDoc();
    ASSERT_EQ(doc->GetPageCount(), 2);
    answer("2,0,1,2");
    EXPECT_EQ(InsertLayoutPage(*doc, 1, 0), 2) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(doc->GetPageCount(), 3);
    EXPECT_GE(doc->GetPageIndex()->GetPageLayout(2), 101);
    EXPECT_NE(doc->GetPageIndex()->GetPageLayout(2), doc->GetPageIndex()->GetPageLayout(1));
    answer({});
    EXPECT_EQ(InsertLayoutPage(*doc, 1, 1), 0);
    EXPECT_EQ(doc->GetPageCount(), 3);
    SetLayoutProgramHost({});
    qunsetenv("RZ_PROGRAM_DIR");
}

// The launcher's value of the album is lost (a tool stopped after the album was made, before the
// value was written): the next start asks for a new album, and the work's album is opened, not
// cleared to make one. A half-made album without its information file is named and kept.
TEST_F(NewWork, AnAlbumInThePlaceIsOpenedNeverReplaced)
{
    CVidavuDoc::SetFileCommandHost(makeHost(log, &doc, shared));
    ctx.editModes = {1};
    installLayoutAnswer("2,0,1,2");
    ASSERT_TRUE(doc.runCommand(ID_NEW_ALBUM));
    ASSERT_EQ(doc.GetAlbumFolder(), folder());
    const QString master = masterDatabase();
    ASSERT_FALSE(master.isEmpty());
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument(info()));
    struct Case {
        const char* name;
        bool withInfoFile;
    } cases[] = {{"whole album", true}, {"information file missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetModifiedFlag(false);
        doc.SaveModified();
        doc.OnCloseDocument();
        if (!c.withInfoFile) QFile::remove(info());
        log = HostLog();
        CVidavuDoc::SetFileCommandHost([&] {
            DocumentFileHost h = makeHost(log, &doc, shared);
            h.openDocumentFile = [&](const QString& path) {
                log.opened << path;
                return doc.OnOpenDocument(path);
            };
            return h;
        }());
        ctx.editModes = {1};
        ctx.editModeShown = 0;
        MessageBoxScript::clearShown();
        ASSERT_TRUE(doc.runCommand(ID_NEW_ALBUM));
        EXPECT_EQ(ctx.editModeShown, 0) << "no new album is asked for";
        EXPECT_EQ(masterDatabase(), master);
        EXPECT_TRUE(QFileInfo(folder() + QStringLiteral("/Photo.mdb")).isFile());
        if (c.withInfoFile) {
            EXPECT_EQ(log.opened, QStringList{info()});
            EXPECT_EQ(doc.GetAlbumFolder(), folder());
            EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
        } else {
            EXPECT_TRUE(log.opened.isEmpty());
            ASSERT_EQ(shownTexts().size(), 1);
            EXPECT_TRUE(shownTexts().first().contains(QStringLiteral("Velmora"))) << shownTexts().first().toStdString();
            EXPECT_EQ(log.closes, 1);
        }
    }
}
