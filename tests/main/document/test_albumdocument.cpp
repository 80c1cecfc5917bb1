// The album document over a real sample album (album database, photo database with six drawn
// photos, classification tree): opening, saving in place and elsewhere, the close question's
// three answers, damaged inputs, saves killed at every point, and the started program.
#include "albumchange.h"
#include "albumchooserdlg.h"
#include "spreadsheet.h"
#include "standardselectdlg.h"
#include "albumset.h"
#include "albumsettingsfile.h"
#include "appcontext.h"
#include "commandids.h"
#include "clsquorlan.h"
#include "commandrouter.h"
#include "daodatabasepool.h"
#include "fileutils.h"
#include "itemdefinitiontable.h"
#include "makercontrols.h"
#include "nameinputdialog.h"
#include "olddatahost.h"
#include "mainframe.h"
#include "messagebox.h"
#include "treepanemessages.h"
#include "postedmessage.h"
#include "qstringprint.h"
#include "resourcestrings.h"
#include "samplealbum.h"
#include "shotcheck.h"
#include "stringtable.h"
#include "testenv.h"
#include "vidavuapp.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "albumpageindex.h"
#include "albumpagestore.h"
#include "zave.h"
#include "zavelocalbook.h"
#include "aphotoviewex.h"
#include "atreeview.h"
#include "mtreectrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSysInfo>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTimer>
#include <sys/stat.h>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "docfixture.h"


TEST_F(SampleAlbum, OpeningLocksBacksUpAndShowsTheSavedViewMode)
{
    CVidavuDoc* doc = openDoc();
    EXPECT_EQ(doc->GetAlbumFolder(), folder);
    EXPECT_EQ(doc->GetAlbumItemPath(), QStringLiteral("ALBUM00"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ctx.readOnly, 0);
    EXPECT_TRUE(doc->GetAlbumDatabase()->component()->isDatabaseOpen(1));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("$BA$")).isDir());
    EXPECT_EQ(ctx.posted, QList<int>{ID_VIEW_SORT_ONE_TIER});
    // The sample's six photos on pages of its three-photo layout, each frame linked to a photo.
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->GetPageStore()->GetItemCount(), 6);
    qint32 frame = 0;
    EXPECT_TRUE(doc->GetPageStore()->FindXmlLink(photoId, frame));
    EXPECT_EQ(frame, doc->GetPageStore()->GetItem(0));
    // The photo file store keeps the album folder's files for a discard.
    EXPECT_NE(doc->GetPhotoFileStore(), nullptr);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();

    // A second holder is refused and the first keeps the album.
    CVidavuDoc* second = newDoc();
    EXPECT_FALSE(second->OnOpenDocument(info));
    // Refused, naming the computer whose program holds it (this one).
    ASSERT_EQ(shownTexts().size(), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(shownTexts().first().startsWith(StringTable::text(IDS_ALBUM_IN_USE) + u'\n')) << shownTexts().first().toStdString();
    EXPECT_TRUE(shownTexts().first().endsWith(QStringLiteral("（%1）が開いています。").arg(QSysInfo::machineHostName())))
        << shownTexts().first().toStdString();
    EXPECT_TRUE(second->GetAlbumFolder().isEmpty());
    EXPECT_TRUE(doc->IsAlbumLocked());
    EXPECT_FALSE(CanOpenExclusively(CFilePath(folder + QStringLiteral("/album.pck"))));
}

TEST_F(SampleAlbum, SavingInPlaceKeepsTheChangeAndTheAlbumStaysOpen)
{
    CVidavuDoc* doc = openDoc();
    ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
    ASSERT_EQ(doc->SaveAlbum(info), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(onDisk().which(), QStringLiteral("after"));
    // The current album's database is open again and the album counts as modified.
    EXPECT_TRUE(doc->GetAlbumDatabase()->component()->isDatabaseOpen(1));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->IsAlbumLocked());
    // The settings are kept inside the folder too, with the save.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Velmora.pex")).isFile());

    // Closing right after the save: nothing asked, everything released, the backup copy gone.
    ctx.answer = C_QZMenuIndex::AnswerDiscard;
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(ctx.askedModes.isEmpty());
    EXPECT_TRUE(doc->GetAlbumFolder().isEmpty());
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("$BA$")).exists());
    EXPECT_TRUE(CanOpenExclusively(CFilePath(folder + QStringLiteral("/album.pck"))));

    CVidavuDoc* again = openDoc();
    EXPECT_EQ(again->GetAlbumFolder(), folder);
    EXPECT_EQ(onDisk().which(), QStringLiteral("after"));
}

// Saved in place, the album database commits and stays open with the rows the page store holds;
// the next change is still discarded back to that save.
TEST_F(SampleAlbum, SavingInPlaceCommitsTheOpenAlbumAndADiscardGoesBackToThatSave)
{
    CVidavuDoc* doc = openDoc();
    const qint32 frame = doc->GetPageStore()->GetItem(0);
    ASSERT_GT(frame, 0);
    const QString file = QDir(folder).filePath(doc->GetAlbumItemPath() + QStringLiteral(".ZAZOREDOZI"));
    auto textOnDisk = [&] {
        db::Database d;
        d.open(file, db::Database::ReadOnly);
        return d.scalar(QStringLiteral("SELECT 文字列 FROM アルバム行 WHERE フレーム№ = ? AND インデックス№ = 1 AND 行№ = 1"), {frame}).toString();
    };
    const std::shared_ptr<db::Database> album = doc->GetAlbumDatabase()->component()->database(1);
    ASSERT_TRUE(album);
    doc->GetPageStore()->SetTextRow(frame, 1, 1, QStringLiteral("保存した文"));
    ASSERT_EQ(doc->SaveAlbum(info), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(doc->GetAlbumDatabase()->component()->database(1), album) << "the album database was closed and opened again";
    EXPECT_EQ(textOnDisk(), QStringLiteral("保存した文"));
    EXPECT_EQ(doc->GetPageStore()->GetItem(0), frame);
    EXPECT_GT(doc->GetPageCount(), 0);

    doc->GetPageStore()->SetTextRow(frame, 1, 1, QStringLiteral("捨てる文"));
    ctx.answer = C_QZMenuIndex::AnswerDiscard;
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(textOnDisk(), QStringLiteral("保存した文"));
}

TEST_F(SampleAlbum, ViewModeAndSettingsSurviveSaveCloseAndReopen)
{
    CVidavuDoc* doc = openDoc();
    doc->SetAlbumViewKind(1);
    doc->SetAutoSaveInterval(25);
    doc->SetPaneTreeMode(1, 2);
    ctx.answer = C_QZMenuIndex::AnswerSave;
    ASSERT_TRUE(doc->SaveModified()) << shownTexts().join(u'|').toStdString();
    AlbumSettings written;
    ASSERT_EQ(CAlbumSettingsFile::ReadFile(info, &written), CAlbumSettingsFile::Ok);
    EXPECT_EQ(written.viewKind, 1);

    ctx.posted.clear();
    CVidavuDoc* again = openDoc();
    EXPECT_EQ(ctx.posted, QList<int>{ID_VIEW_ALBUM_MODE});
    EXPECT_EQ(again->GetAlbumViewKind(), 1);
    EXPECT_EQ(again->GetAutoSaveInterval(), 25);
    EXPECT_EQ(again->GetPaneTreeModeOf(1), 2);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

// Runs a document command whose modal window the act takes in hand once it shows.
template <typename Dialog>
void runWithDialog(CVidavuDoc* doc, int command, std::function<void(Dialog*)> act)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        seen = dialog != nullptr;
        if (dialog) act(dialog);
        else if (QWidget* other = QApplication::activeModalWidget()) other->close();
    });
    EXPECT_TRUE(doc->runCommand(command));
    EXPECT_TRUE(seen);
}

TEST_F(SampleAlbum, TheStandardOfTheSettingsIsAppliedAndTheChooserChangesIt)
{
    const QString edition28 = QStringLiteral("平成28年3月"), edition5 = QStringLiteral("令和5年3月");
    const QString name = QStringLiteral("デジタル写真管理情報基準");
    struct Case {
        qint32 id;
        QString edition;
    };
    // No standard named, a listed one, one the catalogue does not list (the shipped edition).
    for (const Case& c : {Case{0, edition5}, Case{1, edition28}, Case{77, edition5}}) {
        SCOPED_TRACE(c.id);
        AlbumSettings s;
        s.standardId = c.id;
        ASSERT_EQ(CAlbumSettingsFile::WriteFile(info, s), CAlbumSettingsFile::Ok);
        docs.clear();
        CVidavuDoc* doc = openDoc();
        EXPECT_EQ(QDir::cleanPath(doc->GetStandardDbFolder()), QDir::cleanPath(TestEnv::shippedStandardFolder(c.edition)));
        EXPECT_EQ(doc->GetStandardDbName(), name + c.edition);
        EXPECT_EQ(doc->GetStandardId(), c.id);
        EXPECT_EQ(doc->GetDateDataFormat(), QStringLiteral("-"));
    }

    // The chooser of the file menu: another edition is applied and kept with the save.
    docs.clear();
    CVidavuDoc* doc = openDoc();
    ASSERT_EQ(doc->GetStandardId(), 77);
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_YESNO ? IDYES : IDOK; });
    runWithDialog<CStandardSelectDlg>(doc, ID_CHANGE_STANDARD, [](CStandardSelectDlg* dlg) {
        for (QTreeWidgetItemIterator it(dlg->tree()); *it; ++it)
            if ((*it)->childCount() == 0 && (*it)->data(0, CStandardSelectDlg::kStandardIdRole).toInt() == 1)
                dlg->tree()->setCurrentItem(*it);
        dlg->OnSelect();
    });
    EXPECT_EQ(doc->GetStandardId(), 1);
    EXPECT_EQ(doc->GetStandardDbName(), name + edition28);
    EXPECT_EQ(doc->GetDateDataFormat(), QStringLiteral("-"));
    ASSERT_EQ(doc->SaveAlbum(info), 1) << shownTexts().join(u'|').toStdString();
    AlbumSettings written;
    ASSERT_EQ(CAlbumSettingsFile::ReadFile(info, &written), CAlbumSettingsFile::Ok);
    EXPECT_EQ(written.standardId, 1);
}

TEST_F(SampleAlbum, TheAlbumChosenIsOpenedAndKeptWithTheSave)
{
    // A second album of the work, its database a copy of the master's.
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/ALBUM00.ZAZOREDOZI"), folder + QStringLiteral("/ALBUM00.PA001")));
    CVidavuDoc* doc = openDoc();
    EXPECT_EQ(doc->GetAlbumSet()->GetCurrentAlbumId(), 0);
    EXPECT_TRUE(doc->GetPageStore()->GetTextFilePath(1, 1).text().endsWith(QStringLiteral(".RTF")));
    const qint32 second = doc->GetAlbumSet()->AddEntry(QStringLiteral("第二"), 0xff, 1);
    ASSERT_EQ(second, 1);
    auto chooseRow = [&](int row) {
        runWithDialog<CAlbumChooserDlg>(doc, ID_ALBUM_SWITCH, [row](CAlbumChooserDlg* dlg) {
            dlg->grid()->SetActiveCell(CAlbumChooserDlg::ColName, row);
            dlg->accept();
        });
    };
    // An album whose database is not there: it says so, makes no file and the open one stays.
    ASSERT_EQ(doc->GetAlbumSet()->AddEntry(QStringLiteral("第三"), 0xff00, 2), 2);
    chooseRow(3);
    EXPECT_EQ(shownTexts(), QStringList{StringTable::text(IDS_ALBUM_OPEN_FAILED)});
    EXPECT_EQ(doc->GetAlbumSet()->GetCurrentAlbumId(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ALBUM00.PA002")));
    EXPECT_TRUE(doc->GetAlbumDatabase()->component()->isDatabaseOpen(1));
    MessageBoxScript::clearShown();

    chooseRow(2);
    EXPECT_EQ(doc->GetAlbumSet()->GetCurrentAlbumId(), 1);
    EXPECT_TRUE(doc->GetAlbumDatabase()->component()->isDatabaseOpen(1));
    // The chosen album's text files carry its own suffix.
    EXPECT_TRUE(doc->GetPageStore()->GetTextFilePath(1, 1).text().endsWith(QStringLiteral(".RT001")));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    ctx.answer = C_QZMenuIndex::AnswerSave;
    ASSERT_TRUE(doc->SaveModified()) << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Changer.dat")).isFile());

    // The next opening opens the chosen album.
    docs.clear();
    CVidavuDoc* again = openDoc();
    EXPECT_EQ(again->GetAlbumSet()->GetCurrentAlbumId(), 1);
    EXPECT_EQ(again->GetAlbumSet()->GetAlbumCount(), 3);

    // Back to the master album, its file damaged while the work is open: the switch names the
    // file, never an album being made, and the chosen album stays open.
    {
        QFile master(folder + QStringLiteral("/ALBUM00.ZAZOREDOZI"));
        ASSERT_TRUE(master.open(QIODevice::WriteOnly));
        master.write(QByteArray(4096, 'x'));
    }
    doc = again;
    MessageBoxScript::clearShown();
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_YESNO ? IDNO : IDOK; });
    chooseRow(1);
    const QStringList said = shownTexts();
    EXPECT_FALSE(said.filter(QStringLiteral("ALBUM00.ZAZOREDOZI")).isEmpty()) << said.join(u'|').toStdString();
    for (const QString& m : said) EXPECT_FALSE(m.contains(QStringLiteral("作成"))) << m.toStdString();
    EXPECT_EQ(again->GetAlbumSet()->GetCurrentAlbumId(), 1);
    EXPECT_TRUE(again->GetAlbumDatabase()->component()->isDatabaseOpen(1));
}

// The albums of the work made, copied and deleted through the set's queued work: a new album has
// the first page of its layout and opens again after a save; a copy takes the database and the
// text files under its own names with its frames emptied of the work's photos; a deletion takes
// them away and the entry leaves "Changer.dat".
TEST_F(SampleAlbum, AlbumsOfTheWorkAreMadeCopiedAndDeleted)
{
    {
        QFile text(folder + QStringLiteral("/ALBUM00memo.RTF"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("{\\rtf1 memo}");
    }
    CVidavuDoc* doc = openDoc();
    CAlbumSet* set = doc->GetAlbumSet();
    CAlbumPageStore* pages = doc->GetPageStore();
    const int masterFrames = pages->GetItemCount();
    ASSERT_GT(masterFrames, 1);
    auto framesWithPhotos = [&] {
        int n = 0;
        for (int i = 0; i < pages->GetItemCount(); ++i) {
            qint32 xmlId = 0;
            pages->GetXmlId(pages->GetItem(i), xmlId);
            n += xmlId > 0;
        }
        return n;
    };
    ASSERT_GT(framesWithPhotos(), 0);
    const QStringList masterTexts = QDir(folder).entryList({QStringLiteral("*.RTF")}, QDir::Files, QDir::Name);

    // The chooser's add: a name, then the layout (library code 2) the test answers for the
    // layout program; the new row is the chosen album.
    bool added = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<CAlbumChooserDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        QTimer::singleShot(0, [] {
            auto* name = qobject_cast<NameInputDialog*>(QApplication::activeModalWidget());
            if (!name) return;
            name->setName(QStringLiteral("新規"));
            name->accept();
        });
        chooser->OnAdd();
        added = chooser->grid()->GetMaxRows() == 2;
        chooser->accept();
    });
    EXPECT_EQ(doc->ChooseAlbum([] { return qint32(2); }), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(added);
    const qint32 made = set->GetCurrentAlbumId();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/ALBUM00.PA001")).isFile());
    EXPECT_TRUE(set->pendingOperations().isEmpty());
    // One page of the chosen layout (its frames completed by the pagination).
    const int firstFrames = pages->GetItemCount();
    ASSERT_GE(firstFrames, 1);
    const qint32 firstLayout = pages->GetItemLayout(pages->GetItem(0));
    EXPECT_GT(firstLayout, 0);
    for (int i = 0; i < firstFrames; ++i) EXPECT_EQ(pages->GetItemLayout(pages->GetItem(i)), firstLayout);
    EXPECT_EQ(doc->GetPageCount(), 1);

    ctx.answer = C_QZMenuIndex::AnswerSave;
    ASSERT_TRUE(doc->SaveModified()) << shownTexts().join(u'|').toStdString();
    docs.clear();
    doc = openDoc();
    set = doc->GetAlbumSet();
    pages = doc->GetPageStore();
    EXPECT_EQ(set->GetCurrentAlbumId(), made);
    ASSERT_EQ(pages->GetItemCount(), firstFrames);
    EXPECT_EQ(pages->GetItemLayout(pages->GetItem(0)), firstLayout);
    EXPECT_EQ(doc->GetPageCount(), 1);

    // A copy of the master album.
    const qint32 copy = set->CopyAlbum(QStringLiteral("写し"), 0xff00, -1, 0);
    set->SetCurrentAlbum(copy);
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(pages->GetItemCount(), masterFrames);
    EXPECT_EQ(framesWithPhotos(), 0);
    QStringList copiedTexts;
    for (const QString& t : masterTexts) copiedTexts << t.chopped(4) + QStringLiteral(".RT002");
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.RT002")}, QDir::Files, QDir::Name), copiedTexts);
    // The master album itself keeps its photos.
    set->SetCurrentAlbum(0);
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1);
    EXPECT_GT(framesWithPhotos(), 0);

    set->DeleteAlbum(copy);
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ALBUM00.PA002")));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.RT002")}, QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/ALBUM00.PA001")).isFile());
    CAlbumSet stored;
    ASSERT_EQ(stored.Load(folder), 1);
    EXPECT_EQ(stored.GetAlbumCount(), 2);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

// The document's layout cache and page store reach the album around them: a library layout is
// copied in, and a new frame registers its photo in the work photo store the document was given.
TEST_F(SampleAlbum, LayoutsComeIntoTheAlbumAndNewFramesRegisterTheirPhotos)
{
    CVidavuDoc* doc = openDoc();
    int asked = 0;
    const int code = doc->GetLayoutCache()->InsertLayout(2, asked);
    EXPECT_GT(code, 101) << shownTexts().join(u'|').toStdString();

    CAlbumPageStore* pages = doc->GetPageStore();
    CItemDefinitionTable store;
    store.SetDataFolder(folder);
    doc->SetWorkPhotoStore(&store);
    const qint32 last = pages->GetItem(pages->GetItemCount() - 1);
    ASSERT_TRUE(pages->InsertItems(last, pages->GetItemLayout(last), 0, 1, 1, 0, 0));
    qint32 xmlId = 0;
    pages->GetXmlId(pages->GetItem(pages->GetItemCount() - 1), xmlId);
    EXPECT_GT(xmlId, 0);
    EXPECT_NE(xmlId, photoId);
    doc->SetWorkPhotoStore(nullptr);
}

// A short page is dropped in repair only when the work photo store of the album says every
// photo of it is gone; a store that is missing or keyed to another album drops nothing.
TEST_F(SampleAlbum, RepairDropsAShortPageOnlyWhenTheAlbumsPhotoStoreSaysItsPhotosAreGone)
{
    struct Case {
        const char* name;
        bool store;
        bool otherFolder;
        bool photosGone;
        int pages;
    };
    const Case cases[] = {
        {"photos present", true, false, false, 2},
        {"photos gone", true, false, true, 1},
        {"no photo store", false, false, true, 2},
        {"store of another album", true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        docs.clear();
        pool.CloseAll();
        CVidavuDoc* doc = openDoc();
        CItemDefinitionTable store;
        store.SetDataFolder(c.otherFolder ? TestEnv::makeFolder(QStringLiteral("other")) : folder);
        doc->SetWorkPhotoStore(c.store ? &store : nullptr);
        CAlbumPageStore* pages = doc->GetPageStore();
        ASSERT_EQ(pages->GetItemCount(), 6);
        // Page 2 made short; its two frames left hold photos the work does or does not have.
        ASSERT_TRUE(pages->DeleteItem(pages->GetItem(5), 0, 0));
        if (c.photosGone)
            for (int i : {3, 4}) ASSERT_TRUE(pages->SetFrameXmlId(pages->GetItem(i), QStringLiteral("99999")));
        doc->GetPageIndex()->Paginate(0, 0);
        EXPECT_EQ(doc->GetPageCount(), c.pages);
        EXPECT_EQ(pages->GetItemCount(), c.pages * 3);
        doc->SetWorkPhotoStore(nullptr);
        ctx.answer = C_QZMenuIndex::AnswerDiscard;
        EXPECT_TRUE(doc->SaveModified());
    }
}

TEST_F(SampleAlbum, TheCloseQuestionsAnswers)
{
    // Cancel: the album stays open with its change.
    CVidavuDoc* doc = openDoc();
    ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
    ctx.answer = C_QZMenuIndex::AnswerCancel;
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_EQ(doc->GetAlbumFolder(), folder);
    EXPECT_TRUE(doc->IsAlbumLocked());
    EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + albumchange::kNewFile).isFile());

    // Discard: rows and files as at the last save, the album closed.
    ctx.answer = C_QZMenuIndex::AnswerDiscard;
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(doc->GetAlbumFolder().isEmpty());
    EXPECT_FALSE(doc->IsAlbumLocked());
    EXPECT_EQ(onDisk().which(), QStringLiteral("before"));

    CVidavuDoc* again = openDoc();
    EXPECT_EQ(again->GetAlbumFolder(), folder);
    EXPECT_EQ(onDisk().which(), QStringLiteral("before"));
}

TEST_F(SampleAlbum, SavingElsewhereMovesTheOpenAlbum)
{
    // The old place is saved once, as the user left it.
    ctx.answer = C_QZMenuIndex::AnswerSave;
    ASSERT_TRUE(openDoc()->SaveModified());
    docs.clear();
    const auto oldInfoBefore = snapshot(shared).value(QStringLiteral("/Velmora.pex"));
    ASSERT_FALSE(oldInfoBefore.isEmpty());

    CVidavuDoc* doc = openDoc();
    const int pagesBefore = doc->GetPageCount();
    // Rows, photo files, the album database's frames and the settings change.
    ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
    ASSERT_EQ(doc->GetPageIndex()->InsertPage(doc->GetPageIndex()->GetPageLayout(1), 1, 0), 1);
    doc->SetAutoSaveInterval(33);
    const QString otherInfo = shared + QStringLiteral("/Other.pex");
    const QString other = shared + QStringLiteral("/Other");
    ASSERT_EQ(doc->SaveAlbum(otherInfo), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(doc->GetAlbumFolder(), other);
    EXPECT_EQ(doc->GetPathName(), otherInfo);
    EXPECT_TRUE(QFileInfo(otherInfo).isFile());
    EXPECT_TRUE(doc->GetAlbumDatabase()->component()->isDatabaseOpen(1));
    EXPECT_EQ(albumchange::read(other, photoFile).which(), QStringLiteral("after"));
    // The old album stays at its last save: rows, files, settings, and no image left beside it.
    EXPECT_EQ(albumchange::read(folder, photoFile).which(), QStringLiteral("before"));
    EXPECT_EQ(snapshot(shared).value(QStringLiteral("/Velmora.pex")), oldInfoBefore);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("$OS$")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("$BA$")));
    {
        CVidavuDoc* old = newDoc();
        ASSERT_TRUE(old->OnOpenDocument(info)) << shownTexts().join(u'|').toStdString();
        EXPECT_EQ(old->GetPageCount(), pagesBefore);
        EXPECT_NE(old->GetAutoSaveInterval(), 33);
        old->SetModifiedFlag(false);
        EXPECT_TRUE(old->SaveModified());
    }
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    // The old place is free, the new one held.
    EXPECT_TRUE(CanOpenExclusively(CFilePath(folder + QStringLiteral("/album.pck"))));
    EXPECT_FALSE(CanOpenExclusively(CFilePath(other + QStringLiteral("/album.pck"))));

    // A later change is saved at the new place only.
    ctx.answer = C_QZMenuIndex::AnswerSave;
    EXPECT_TRUE(doc->SaveModified());
    CVidavuDoc* reopened = newDoc();
    EXPECT_TRUE(reopened->OnOpenDocument(otherInfo)) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(reopened->GetAlbumItemPath(), QStringLiteral("ALBUM00"));
    EXPECT_EQ(reopened->GetPageCount(), pagesBefore + 1);
    EXPECT_EQ(reopened->GetAutoSaveInterval(), 33);
}

TEST_F(SampleAlbum, SavingElsewhereOntoAnAlbumInUseWritesNothing)
{
    CVidavuDoc* doc = openDoc();
    const QString other = shared + QStringLiteral("/Busy");
    QDir().mkpath(other);
    CVidavuDoc* holder = newDoc();
    ASSERT_TRUE(holder->LockAlbumFolder(other));
    const auto before = snapshot(other);
    EXPECT_EQ(doc->SaveAlbum(shared + QStringLiteral("/Busy.pex")), 0);
    // Refused, naming the computer whose program holds it (this one).
    ASSERT_EQ(shownTexts().size(), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(shownTexts().first().startsWith(StringTable::text(IDS_ALBUM_IN_USE) + u'\n')) << shownTexts().first().toStdString();
    EXPECT_TRUE(shownTexts().first().endsWith(QStringLiteral("（%1）が開いています。").arg(QSysInfo::machineHostName())))
        << shownTexts().first().toStdString();
    EXPECT_EQ(snapshot(other), before);
    EXPECT_FALSE(QFileInfo(shared + QStringLiteral("/Busy.pex")).exists());
    EXPECT_EQ(doc->GetAlbumFolder(), folder);
}

TEST_F(SampleAlbum, SavingWithoutRoomSaysSoAndWritesNothing)
{
    CVidavuDoc* doc = openDoc();
    ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
    SetDiskSpaceQuery([](const QString&) {
        DiskSpaceInfo d;
        d.valid = true;
        d.volume = QStringLiteral("/full");
        d.bytesTotal = 1 << 30;
        d.bytesAvailable = d.bytesFree = 4096;
        return d;
    });
    const int saved = doc->SaveAlbum(info);
    SetDiskSpaceQuery({});
    EXPECT_EQ(saved, 0);
    // Named with its folder, the room and what to do.
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith(StringTable::text(IDS_DISK_SPACE_SHORT) + QStringLiteral("（"))) << shownTexts()[0].toStdString();
    EXPECT_TRUE(shownTexts()[0].contains(QStringLiteral("もう一度保存してください"))) << shownTexts()[0].toStdString();
    ctx.answer = C_QZMenuIndex::AnswerDiscard;
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(onDisk().which(), QStringLiteral("before"));
}

// The room a refused save names on the system's volume: what is left there and what the test
// asked for (the save's megabyte and the room that volume keeps free), never less than is left.
TEST_F(SampleAlbum, ASaveRefusedForRoomNamesTheRoomLeftAndTheRoomItNeeds)
{
    CVidavuDoc* doc = openDoc();
    ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
    const qint64 needed = 1048576 + kFreeSpaceReserve;
    for (const qint64 left : {qint64(4096), qint64(1048576) + 524288, needed - 1}) {
        SCOPED_TRACE(left);
        SetDiskSpaceQuery([left](const QString&) {
            DiskSpaceInfo d;
            d.valid = true;
            d.volume = QStringLiteral("/system");
            d.bytesTotal = qint64(1) << 34;
            d.bytesAvailable = d.bytesFree = left;
            return d;
        });
        MessageBoxScript::clearShown();
        const int saved = doc->SaveAlbum(info);
        SetDiskSpaceQuery({});
        EXPECT_EQ(saved, 0);
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_TRUE(shownTexts()[0].contains(QStringLiteral("：空き %1 バイト、必要 %2 バイト）").arg(left).arg(needed))) << shownTexts()[0].toStdString();
    }
}

TEST_F(SampleAlbum, LauncherIndexValuesFollowTheAlbumsHistory)
{
    auto status = [] {
        QString s, a;
        ZaVEGetRegData(QStringLiteral("IndexStatus"), s);
        ZaVEGetRegData(QStringLiteral("NewIndexAttr"), a);
        return s + u'/' + a;
    };
    CVidavuDoc* doc = openDoc();
    doc->UpdateLauncherIndex();
    EXPECT_EQ(status(), QStringLiteral("2/2"));
    QString name;
    ZaVEGetRegData(QStringLiteral("DisplayDataName"), name);
    EXPECT_EQ(name, QStringLiteral("ALBUM00.JPG"));
    doc->SetNewAlbumFlags();
    doc->UpdateLauncherIndex();
    EXPECT_EQ(status(), QStringLiteral("0/0"));
    // Created in this run and saved.
    ASSERT_EQ(doc->SaveAlbum(info), 1);
    doc->UpdateLauncherIndex();
    EXPECT_EQ(status(), QStringLiteral("1/1"));
}

// Each damaged input gets its message, and the album folder, its information file and the
// lock are left as they were.
TEST_F(SampleAlbum, DamagedInputsAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<QString(SampleAlbum&)> damage;  // the path to open
        int message;
    };
    const Case cases[] = {
        {"not an information file", [](SampleAlbum& t) { return t.folder + QStringLiteral(".zaz"); }, IDS_NOT_ALBUM_INFO_FILE},
        {"folder missing",
         [](SampleAlbum& t) {
             QDir(t.folder).removeRecursively();
             return t.info;
         },
         IDS_ALBUM_FOLDER_NOT_FOUND},
        {"settings file missing",
         [](SampleAlbum& t) {
             QFile::remove(t.info);
             return t.info;
         },
         IDS_ALBUM_OPEN_FAILED},
        {"settings file cut short",
         [](SampleAlbum& t) {
             QFile f(t.info);
             f.open(QIODevice::WriteOnly);
             f.write("ZA");
             return t.info;
         },
         IDS_ALBUM_OPEN_FAILED},
        {"settings file cut inside its first section",
         [](SampleAlbum& t) {
             QBuffer whole;
             whole.open(QIODevice::ReadWrite);
             CAlbumSettingsFile::Write(&whole, AlbumSettings());
             QFile f(t.info);
             f.open(QIODevice::WriteOnly);
             f.write(whole.data().left(10));
             return t.info;
         },
         IDS_ALBUM_OPEN_FAILED},
        {"album database damaged",
         [](SampleAlbum& t) {
             QFile f(t.folder + QStringLiteral("/ALBUM00.ZAZOREDOZI"));
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(4096, 'x'));
             return t.info;
         },
         0},
        {"no master album database",
         [](SampleAlbum& t) {
             QFile::rename(t.folder + QStringLiteral("/ALBUM00.ZAZOREDOZI"), t.folder + QStringLiteral("/ALBUM01.ZAZOREDOZI"));
             return t.info;
         },
         IDS_ALBUM_NOT_FOUND},
    };
    const QString pristine = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("pristine")));
    copyTree(shared, pristine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(shared).removeRecursively();
        copyTree(pristine, shared);
        const QString path = c.damage(*this);
        const auto before = snapshot(shared);
        MessageBoxScript::clearShown();
        CVidavuDoc* doc = newDoc();
        EXPECT_FALSE(doc->OnOpenDocument(path));
        // 0: the file is named with its reason (no safety copy of it exists yet).
        if (c.message) {
            ASSERT_EQ(shownTexts().size(), 1);
            EXPECT_TRUE(shownTexts()[0].startsWith(StringTable::text(c.message))) << shownTexts()[0].toStdString();
        }
        else EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("「ALBUM00.ZAZOREDOZI」を読み込めません。データベースのファイルではありません。\n"
                                                                "バックアップがないため、この工事は開けません。ファイルはそのまま残してあります。")});
        EXPECT_TRUE(doc->GetAlbumFolder().isEmpty());
        EXPECT_FALSE(doc->IsAlbumLocked());
        EXPECT_EQ(snapshot(shared), before);
        EXPECT_FALSE(doc->GetAlbumDatabase()->component()->isDatabaseOpen(1));
    }
}

TEST_F(SampleAlbum, AFolderLeftUnsavedIsPutBackAtTheNextOpening)
{
    // A run that changed the album and ended without saving or discarding (its backup copy
    // stays, its transaction never committed).
    {
        CVidavuDoc* doc = openDoc();
        ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
        docs.clear();
        pool.CloseAll();
    }
    ASSERT_TRUE(QFileInfo(folder + QStringLiteral("$BA$")).isDir());
    CVidavuDoc* doc = openDoc();
    EXPECT_EQ(doc->GetAlbumFolder(), folder);
    EXPECT_EQ(onDisk().which(), QStringLiteral("before"));
}

// A second process opens the album, changes it and saves; killed at each point of the save (or
// while the album is open unsaved), the next opening finds the last save or the new one, with
// rows and files agreeing.
TEST_F(SampleAlbum, ASaveKilledAtAnyPointLeavesOneSave)
{
    struct Case {
        const char* killPoint;
        const char* mode;
        const char* expected;
    };
    const Case cases[] = {
        {"album-unsaved", "unsaved", "before"},
        {"album-save-settings", "save", "before"},
        {"album-save-album-committed", "save", "before"},
        {"save-before-commit", "save", "before"},
        {"save-after-commit", "save", "after"},
        {"album-save-committed", "save", "after"},
        {"", "save", "after"},
    };
    const QString pristine = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("pristine")));
    copyTree(shared, pristine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killPoint);
        docs.clear();
        pool.CloseAll();
        QDir(shared).removeRecursively();
        copyTree(pristine, shared);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (*c.killPoint) env.insert(QStringLiteral("RZ_KILL_POINT"), QString::fromLatin1(c.killPoint));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(RZ_DOC_SAVER), {TestEnv::programFolder(), info, QString::number(photoId), photoFile, QString::fromLatin1(c.mode)});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAll());
        if (*c.killPoint) EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << output.toStdString();
        else EXPECT_EQ(p.exitCode(), 0) << output.toStdString();

        MessageBoxScript::clearShown();
        CVidavuDoc* doc = openDoc();
        EXPECT_EQ(doc->GetAlbumFolder(), folder);
        EXPECT_EQ(onDisk().which(), QString::fromLatin1(c.expected));
        EXPECT_TRUE(QFileInfo(info).isFile());
    }
}

// The same, saving under another name: the old album is at its last save whenever the save
// stops (the next opening of it finishes a put-back left pending), and the new place holds the
// new save once its copy was complete. The stops before the new place holds the album and those
// after are two tests, each a few child saves long.
namespace {
struct ElsewhereStop {
    const char* killPoint;
    const char* atNewPlace;  // empty: no album there
};

void SaveElsewhereStoppedAt(SampleAlbum& t, std::initializer_list<ElsewhereStop> cases)
{
    const QString otherInfo = t.shared + QStringLiteral("/Other.pex");
    const QString other = t.shared + QStringLiteral("/Other");
    const QString pristine = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("pristine")));
    copyTree(t.shared, pristine);
    for (const ElsewhereStop& c : cases) {
        SCOPED_TRACE(c.killPoint);
        t.docs.clear();
        t.pool.CloseAll();
        QDir(t.shared).removeRecursively();
        copyTree(pristine, t.shared);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (*c.killPoint) env.insert(QStringLiteral("RZ_KILL_POINT"), QString::fromLatin1(c.killPoint));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(RZ_DOC_SAVER), {TestEnv::programFolder(), t.info, QString::number(t.photoId), t.photoFile, QStringLiteral("elsewhere")});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAll());
        if (*c.killPoint) EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << output.toStdString();
        else EXPECT_EQ(p.exitCode(), 0) << output.toStdString();

        MessageBoxScript::clearShown();
        CVidavuDoc* doc = t.newDoc();
        EXPECT_TRUE(doc->OnOpenDocument(t.info)) << shownTexts().join(u'|').toStdString();
        EXPECT_EQ(doc->GetAlbumFolder(), t.folder);
        EXPECT_EQ(t.onDisk().which(), QStringLiteral("before"));
        // A save elsewhere cut short left the old place unsaved: its opening may say so, nothing else.
        QStringList said = shownTexts();
        said.removeIf([](const QString& s) { return s.startsWith(QStringLiteral("前回の作業は保存されずに終了しました。")); });
        EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
        for (const char* left : {"$OS$", "$DL$", "$PB$"}) EXPECT_FALSE(QFileInfo::exists(t.folder + QString::fromLatin1(left))) << left;
        t.docs.clear();
        t.pool.CloseAll();
        if (*c.atNewPlace) {
            CVidavuDoc* moved = t.newDoc();
            EXPECT_TRUE(moved->OnOpenDocument(otherInfo)) << shownTexts().join(u'|').toStdString();
            EXPECT_TRUE(QFileInfo(otherInfo).isFile());
            EXPECT_EQ(moved->GetAlbumFolder(), other);
            EXPECT_FALSE(moved->IsReadOnly());
            EXPECT_EQ(albumchange::read(other, t.photoFile).which(), QString::fromLatin1(c.atNewPlace));
        } else {
            EXPECT_FALSE(QFileInfo::exists(otherInfo));
            EXPECT_FALSE(QFileInfo::exists(other));
        }
    }
}
}  // namespace

TEST_F(SampleAlbum, ASaveElsewhereKilledBeforeItsCopyIsInPlaceLeavesTheOldAlbumAtItsLastSave)
{
    SaveElsewhereStoppedAt(*this, {
                                      {"album-save-album-committed", ""},
                                      {"album-saveas-image-taken", ""},
                                      {"save-before-commit", ""},
                                      {"save-after-commit", ""},
                                      {"album-save-committed", ""},
                                      // Stopped while copying, or with the copy complete but not in place.
                                      {"album-saveas-copying@2", ""},
                                      {"album-saveas-staged", ""},
                                  });
}

TEST_F(SampleAlbum, ASaveElsewhereKilledOnceItsCopyIsInPlaceLeavesTheOldAlbumAtItsLastSave)
{
    // The folder in place, its information file not yet: the opening puts it there.
    SaveElsewhereStoppedAt(*this, {
                                      {"album-saveas-in-place", "after"},
                                      {"album-saveas-copied", "after"},
                                      {"album-saveas-put-back", "after"},
                                      {"album-saveas-put-back-done", "after"},
                                      {"", "after"},
                                  });
}

// The hidden copy a stop while copying left beside the new place goes at the next save
// elsewhere, which puts the album there whole.
TEST_F(SampleAlbum, TheNextSaveElsewhereClearsTheHiddenCopyAStopLeft)
{
    const QString otherInfo = shared + QStringLiteral("/Other.pex");
    const QString other = shared + QStringLiteral("/Other");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_KILL_POINT"), QStringLiteral("album-saveas-copying@2"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RZ_DOC_SAVER), {TestEnv::programFolder(), info, QString::number(photoId), photoFile, QStringLiteral("elsewhere")});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAll().toStdString();
    auto hidden = [&] { return QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("$SE$")); };
    ASSERT_FALSE(hidden().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other));

    CVidavuDoc* doc = openDoc();
    ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
    ASSERT_EQ(doc->SaveAlbum(otherInfo), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(hidden(), QStringList());
    EXPECT_TRUE(QFileInfo(otherInfo).isFile());
    EXPECT_EQ(albumchange::read(other, photoFile).which(), QStringLiteral("after"));
}

TEST(AlbumDocumentNotices, PostedNoticesCarryTheirOwnValues)
{
    struct Receiver : QObject {
        QList<qint32> values;
        bool event(QEvent* e) override
        {
            if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
            auto* m = static_cast<PostedMessageEvent*>(e);
            if (m->message() == UM_TREEDATEFILING || m->message() == UM_TREEPOINTFILING)
                values.append(reinterpret_cast<const SortPaneNotice*>(m->lParam())->key);
            return true;
        }
    } tree;
    QObject list;
    CVidavuDoc doc;
    doc.SetSortPaneWindows(0, &tree, &list);
    doc.SetShownSortRows(1);
    doc.NotifyDateFiling(1, (2024 << 16) | (4 << 8) | 8);
    doc.NotifyDateFiling(1, (2024 << 16) | (5 << 8) | 1);
    doc.NotifyPointFiling(1, 17);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tree.values, (QList<qint32>{(2024 << 16) | (4 << 8) | 8, (2024 << 16) | (5 << 8) | 1, 17}));
}

TEST(AlbumDocumentNotices, TheLastTreeModeSetDecidesThePhotoCountText)
{
    CVidavuDoc doc;
    FolderStatus status;
    doc.SetPaneTreeMode(1, 4);
    EXPECT_EQ(doc.GetFolderStatus(status), 4);
    doc.SetPaneTreeMode(0, 2);
    EXPECT_EQ(doc.GetFolderStatus(status), 2);
}

TEST(AlbumDocumentPrefix, ANewAlbumsPrefixComesFromTheTimeAndEndsInTwoZeros)
{
    const struct {
        QDateTime when;
        const char* prefix;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 26), QTime(14, 5, 9)), "K263QE050900"},
        {QDateTime(QDate(1999, 12, 1), QTime(0, 0, 0)), "J99C10000000"},
        {QDateTime(QDate(2030, 10, 31), QTime(23, 59, 59)), "K30AVN595900"},
    };
    for (const auto& c : cases) EXPECT_EQ(CVidavuDoc::MakeAlbumFilePrefix(c.when), QString::fromLatin1(c.prefix));
}

// The book's old album data is converted where it lies in the shared folder and the result is
// opened; a conversion that fails opens nothing, an opening that fails says so.
TEST(AlbumDocumentConversion, BookDataIsConvertedInTheSharedFolderAndOpened)
{
    RegisterMainProgramStrings();
    MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
    const QString shared = TestEnv::root() + QStringLiteral("/shared");
    struct Case {
        const char* name;
        int converts;
        bool opens;
        int result;
        int messages;
    };
    const Case cases[] = {{"converted and opened", 1, true, 1, 0}, {"conversion failed", 0, true, 0, 0}, {"opening failed", 1, false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript::clearShown();
        QStringList converted, opened;
        OldDataHost host;
        host.sharedFolder = [&] { return shared; };
        host.convertOldAlbumData = [&](const QString& folder, const QString& name) {
            converted << folder + u'|' + name;
            return c.converts;
        };
        host.openDocumentFile = [&](const QString& info) {
            opened << info;
            return c.opens;
        };
        CVidavuDoc::SetOldDataHost(host);
        CVidavuDoc doc;
        EXPECT_EQ(doc.ConvertBookData(), c.result);
        EXPECT_EQ(converted, QStringList{shared + QStringLiteral("|Velmora")});
        EXPECT_EQ(opened, c.converts ? QStringList{shared + QStringLiteral("/Velmora.pex")} : QStringList{});
        EXPECT_EQ(shownTexts().size(), c.messages) << shownTexts().join(u'|').toStdString();
    }
    // Without the book's shared folder nothing is converted, and the user is told.
    CVidavuDoc::SetOldDataHost({});
    MessageBoxScript::clearShown();
    CVidavuDoc doc;
    EXPECT_EQ(doc.ConvertBookData(), 0);
    EXPECT_EQ(shownTexts(), QStringList{StringTable::text(IDS_ALBUM_CONVERT_FAILED)});
    // Without an album auto-save saves nothing and says nothing.
    MessageBoxScript::clearShown();
    EXPECT_EQ(doc.AutoSave(), 0);
    EXPECT_TRUE(shownTexts().isEmpty());
    MessageBoxScript::clear();
}

// Saving elsewhere needs room for the whole album at the new place, not only for what lies
// there already.
TEST_F(SampleAlbum, SavingElsewhereNeedsRoomForTheWholeAlbum)
{
    CVidavuDoc* doc = openDoc();
    const qint64 album = GetAllocatedSize(CFilePath(folder));
    ASSERT_GT(album, 65536);
    // The new place's volume has a megabyte and half the album free; the system's is apart.
    SetDiskSpaceQuery([album](const QString& path) {
        DiskSpaceInfo d;
        d.valid = true;
        d.volume = path == SystemFolder() ? QStringLiteral("/system") : QStringLiteral("/data");
        d.bytesTotal = qint64(1) << 34;
        d.bytesAvailable = d.bytesFree = path == SystemFolder() ? d.bytesTotal : 1048576 + album / 2;
        return d;
    });
    const int saved = doc->SaveAlbum(shared + QStringLiteral("/Other.pex"));
    const int savedInPlace = doc->SaveAlbum(info);
    SetDiskSpaceQuery({});
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(QFileInfo(shared + QStringLiteral("/Other")).exists());
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith(StringTable::text(IDS_DISK_SPACE_SHORT) + QStringLiteral("（"))) << shownTexts()[0].toStdString();
    // In place the megabyte is enough.
    EXPECT_EQ(savedInPlace, 1);
}

// The started program on the sample album: makebook makes the book and its album in its own
// process, the program opens it and shows its photos; a second start finds the same album.
TEST(SampleAlbumProgram, StartsOnTheSampleAlbumAndFindsItsPhotos)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_RUNTIME_DIR"), TestEnv::makeFolder(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess make;
    make.setProcessEnvironment(env);
    make.start(QStringLiteral(RZ_MAKEBOOK), {QStringLiteral("--sample-album"), QStringLiteral("--photos"), QStringLiteral("12"),
                                             QStringLiteral("Sample")});
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const QString launchPath = QString::fromUtf8(make.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(launchPath.isEmpty());

    env.insert(QStringLiteral("RZ_QUIT_AFTER_START"), QStringLiteral("1"));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(RZ_MAIN_PROGRAM), {launchPath});
        ASSERT_TRUE(program.waitForFinished(120000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        // Exit code 0: the main window was shown and no message came up.
        EXPECT_EQ(program.exitCode(), 0) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("/Velmora.pex: "))) << out.toStdString();
        // It opens on the first folder with photos (工事 / 施工状況写真 / 排水構造物工 / 側溝工 /
        // プレキャストU型側溝, the tree in the order of the names),
        // whose photos carry every necessary item.
        EXPECT_TRUE(out.contains(QStringLiteral("プレキャストU型側溝 4枚(内 未入力写真 0枚)"))) << out.toStdString();
    }
}

// The main window over the opened sample album in each view mode, with a work-type folder
// chosen in the sorting tree, and the close question.
TEST_F(SampleAlbum, ScreenshotsOfTheOpenedAlbumAndTheCloseQuestion)
{
    SetAppContext(nullptr);
    SetApplicationDatabasePool(nullptr);
    qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
    auto app = std::make_unique<CVidavuApp>();
    ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath})) << shownTexts().join(u'|').toStdString();
    QCoreApplication::sendPostedEvents();
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_EQ(app->GetDocument()->GetAlbumFolder(), folder);
    EXPECT_EQ(frame->GetViewMode(), 3);
    // The batch creation offered for an album without pages is not what these pictures show.
    app->GetDocument()->SetAlbumCreated(true);
    frame->resize(1280, 800);

    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const std::pair<int, const char*> modes[] = {{ID_VIEW_ALBUM_MODE, "album"},
                                                 {ID_VIEW_SORT_TWO_TIER, "sorting-two-tier"},
                                                 {ID_VIEW_SORT_ONE_TIER, "sorting-one-tier"},
                                                 {ID_VIEW_SORT_AND_ALBUM, "sorting-and-album"}};
    for (const auto& [command, name] : modes) {
        SCOPED_TRACE(name);
        app->GetRouter()->execute(command);
        QCoreApplication::sendPostedEvents();
        const int mode = frame->GetViewMode();
        const int rows = mode == 2 ? 2 : mode == 1 ? 0 : 1;
        for (int row = 0; row < rows; ++row) {
            // A new pane's list shows the folder its tree starts on.
            EXPECT_EQ(frame->photoList(row)->GetWorkFolder(), folder + u'/') << row;
            CmTreeCtrl* tree = frame->treeView(row)->Tree();
            const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("掘削"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1) << row;
            // A pane that comes back keeps its folder chosen: choosing it again changes nothing.
            tree->setCurrentItem(tree->topLevelItem(0));
            tree->setCurrentItem(found.first());
            QCoreApplication::sendPostedEvents();
            CAPhotoViewEx* list = frame->photoList(row);
            list->FinishFill();
            // Two of the six photos are filed under 掘削 (道路土工 / 掘削工 / 掘削).
            EXPECT_EQ(list->RowIds().size(), 2) << row;
            EXPECT_TRUE(shot::VisibleInside(list, frame)) << row;
            EXPECT_TRUE(shot::VisibleInside(frame->treeView(row), frame)) << row;
        }
        app->GetRouter()->updateIdle();
        QCoreApplication::processEvents();
        const QImage shot = frame->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(shots + QStringLiteral("/album-opened-%1.png").arg(QLatin1String(name))));
        if (rows > 0) {
            const QRect list = shot::rectIn(frame->photoList(0), frame);
            EXPECT_TRUE(shot::HasInk(shot, list, frame->photoList(0)->palette().color(QPalette::Base), 200));
            EXPECT_TRUE(frame->photoCountText().startsWith(QStringLiteral("掘削 2枚"))) << frame->photoCountText().toStdString();
        }
    }

    std::unique_ptr<QDialog> question(C_QZMenuIndex::CreateQuestion(QStringLiteral("ALBUM00"), 2, nullptr));
    question->show();
    QCoreApplication::processEvents();
    const QImage picture = question->grab().toImage();
    EXPECT_TRUE(picture.save(shots + QStringLiteral("/album-close-question.png")));
    for (const char* caption : {"インデックス名: ALBUM00", "保存(S)", "保存しない(N)", "キャンセル"})
        EXPECT_TRUE(shot::CaptionShown(question.get(), QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(shot::ControlsShown(question.get(), question.get(), picture));

    // Closing the window asks the question; "discard" closes the album.
    C_QZMenuIndex::SetAnswerer([](const QString& name, short mode) {
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(mode, 2);
        return short(C_QZMenuIndex::AnswerDiscard);
    });
    EXPECT_TRUE(frame->close());
    C_QZMenuIndex::SetAnswerer({});
    EXPECT_TRUE(app->GetDocument()->GetAlbumFolder().isEmpty());
    app->ExitInstance();
    app.reset();
    qunsetenv("RZ_RUNTIME_DIR");
}

// The running program's work photo store works over the open album: an imported photo is stored
// under the album's item prefix and kept by the photo file store, so a discard takes the file
// back with its row.
TEST_F(SampleAlbum, PhotosImportedInTheProgramFollowTheAlbumAndADiscard)
{
    SetAppContext(nullptr);
    SetApplicationDatabasePool(nullptr);
    qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
    auto app = std::make_unique<CVidavuApp>();
    ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath}));
    QCoreApplication::sendPostedEvents();
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_EQ(app->GetDocument()->GetAlbumFolder(), folder);
    const QStringList before = QDir(folder).entryList({QStringLiteral("*.JPG")}, QDir::Files);

    const QString photo = TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("DSC_0001.JPG");
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPG"));
    ASSERT_TRUE(frame->ImportPhotoFiles({photo})) << shownTexts().join(u'|').toStdString();
    QStringList added = QDir(folder).entryList({QStringLiteral("*.JPG")}, QDir::Files);
    for (const QString& f : before) added.removeOne(f);
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added.first().startsWith(QStringLiteral("ALBUM00"))) << added.first().toStdString();

    C_QZMenuIndex::SetAnswerer([](const QString&, short) { return short(C_QZMenuIndex::AnswerDiscard); });
    EXPECT_TRUE(app->GetDocument()->SaveModified());
    C_QZMenuIndex::SetAnswerer({});
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.JPG")}, QDir::Files), before);
    EXPECT_EQ(onDisk().which(), QStringLiteral("before"));
    app->ExitInstance();
    app.reset();
    qunsetenv("RZ_RUNTIME_DIR");
}

// In the running program an album switch brings the album view to the first page of the album
// chosen: the page the view stood on belonged to the album it left.
TEST_F(SampleAlbum, AfterAnAlbumSwitchTheViewStandsOnTheFirstPageOfTheChosenAlbum)
{
    // A second album of the work: the master's two pages as they are now.
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/ALBUM00.ZAZOREDOZI"), folder + QStringLiteral("/ALBUM00.PA001")));
    SetAppContext(nullptr);
    SetApplicationDatabasePool(nullptr);
    qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
    auto app = std::make_unique<CVidavuApp>();
    ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath})) << shownTexts().join(u'|').toStdString();
    QCoreApplication::sendPostedEvents();
    CVidavuDoc* doc = app->GetDocument();
    // Not the batch creation offered for an album without pages.
    doc->SetAlbumCreated(true);
    app->GetRouter()->execute(ID_VIEW_ALBUM_MODE);
    QCoreApplication::sendPostedEvents();
    CVidavuView* view = app->GetMainFrame()->GetAlbumView();
    ASSERT_NE(view, nullptr);
    // The master album grows to four pages and the view goes to its last.
    CAlbumPageIndex* pages = doc->GetPageIndex();
    for (int i = 0; i < 2; ++i) ASSERT_EQ(pages->InsertPage(pages->GetPageLayout(1), 1, 0), 1);
    ASSERT_EQ(doc->GetPageCount(), 4);
    view->ShowPage(4, true, true);
    ASSERT_EQ(view->GetCurrentPage(false), 4);

    ASSERT_EQ(doc->GetAlbumSet()->AddEntry(QStringLiteral("第二"), 0xff, 1), 1);
    runWithDialog<CAlbumChooserDlg>(doc, ID_ALBUM_SWITCH, [](CAlbumChooserDlg* dlg) {
        dlg->grid()->SetActiveCell(CAlbumChooserDlg::ColName, 2);
        dlg->accept();
    });
    EXPECT_EQ(doc->GetAlbumSet()->GetCurrentAlbumId(), 1);
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(view->GetCurrentPage(false), 1);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();

    C_QZMenuIndex::SetAnswerer([](const QString&, short) { return short(C_QZMenuIndex::AnswerDiscard); });
    EXPECT_TRUE(doc->SaveModified());
    C_QZMenuIndex::SetAnswerer({});
    app->ExitInstance();
    app.reset();
    qunsetenv("RZ_RUNTIME_DIR");
}

// A save writes what it changed: a work database that the save left alone keeps its save number
// and its saved copy, and the backup copy of the album database is renewed in place into the
// saved file, byte for byte.
TEST_F(SampleAlbum, ASaveRenewsOnlyWhatItChanged)
{
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto saveNumber = [&] {
        db::Database d;
        d.open(folder + QStringLiteral("/Photo.mdb"));
        return d.userVersion();
    };
    const QString album = folder + QStringLiteral("/ALBUM00.ZAZOREDOZI");
    const QString albumCopy = folder + QStringLiteral("$BA$/ALBUM00.ZAZOREDOZI");
    const QString photoCopy = folder + QStringLiteral("/Backup/SV_Photo.mdb");
    CVidavuDoc* doc = openDoc();
    CDaoDatabase* photo = GetPooledFolderDatabase(folder, QStringLiteral("Photo.mdb"));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), 6);
    const int number = saveNumber();
    const QDateTime copied = QFileInfo(photoCopy).lastModified();

    // Only the album database changes; the list of albums is written only when it changed.
    const QString changer = folder + QStringLiteral("/Changer.dat");
    auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
    };
    ASSERT_EQ(doc->SaveAlbum(info), 1) << shownTexts().join(u'|').toStdString();
    const quint64 listWritten = inode(changer);
    ASSERT_NE(listWritten, 0u);
    CAlbumPageStore* pages = doc->GetPageStore();
    ASSERT_TRUE(pages->SetTextRow(pages->GetItem(0), 1, 1, QStringLiteral("変更した説明")));
    ASSERT_EQ(doc->SaveAlbum(info), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(saveNumber(), number);
    EXPECT_EQ(QFileInfo(photoCopy).lastModified(), copied);
    EXPECT_EQ(bytes(albumCopy), bytes(album));
    EXPECT_EQ(inode(changer), listWritten);
    ASSERT_EQ(doc->GetAlbumSet()->UpdateEntry(0, QStringLiteral("本編"), 0x0000FF, 0), 1);
    ASSERT_EQ(doc->SaveAlbum(info), 1) << shownTexts().join(u'|').toStdString();
    CAlbumSet stored;
    ASSERT_EQ(stored.Load(folder), 1);
    EXPECT_EQ(stored.entries(), doc->GetAlbumSet()->entries());

    // Rows and photo files too: the number moves on, and a discard goes back to this save.
    ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
    ASSERT_EQ(doc->GetPageIndex()->InsertPage(doc->GetPageIndex()->GetPageLayout(1), 1, 0), 1);
    ASSERT_EQ(doc->SaveAlbum(info), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_GT(saveNumber(), number);
    EXPECT_EQ(bytes(albumCopy), bytes(album));
    EXPECT_EQ(onDisk().which(), QStringLiteral("after"));
    ctx.answer = C_QZMenuIndex::AnswerDiscard;
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(onDisk().which(), QStringLiteral("after"));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}
