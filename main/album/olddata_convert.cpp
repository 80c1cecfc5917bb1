// The takeover of an older product's photo data into a new album of the work.
#include "vidavudoc.h"

#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "fileoperation.h"
#include "fileutils.h"
#include "killpoint.h"
#include "messagebox.h"
#include "olddata.h"
#include "resourcestrings.h"
#include "stringtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
OldDataHost& oldDataHost()
{
    static OldDataHost h;
    return h;
}

bool g_converting = false;

struct ConvertingFlag {
    ConvertingFlag() { g_converting = true; }
    ~ConvertingFlag() { g_converting = false; }
};

// The album made in the shared folder taken away again: its information file, its folder and
// the folder's backup copy. Silent.
void RemoveMadeAlbum(const QString& folder)
{
    QFile::remove(folder + QStringLiteral(".pex"));
    for (const QString& f : {folder, folder + QStringLiteral("$BA$")}) {
        if (!QFileInfo(f).isDir()) continue;
        SetAttributesTree(CFilePath(f), FILE_ATTRIBUTE_NORMAL);
        CFileOperation().DeleteTree(CFilePath(f));
    }
}
bool HoldsPhotos(const QString& albumFolder)
{
    CDaoDatabase* photos = GetPooledFolderDatabase(albumFolder, QStringLiteral("Photo.mdb"));
    // The album made for the takeover has frames whose photos hold no file yet.
    return photos &&
           photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE PhotoFileName IS NOT NULL AND PhotoFileName <> ''")).toInt() > 0;
}
}  // namespace

void CVidavuDoc::SetOldDataHost(OldDataHost host) { oldDataHost() = std::move(host); }

int CVidavuDoc::ConvertBookData()
{
    if (!StringTable::contains(IDS_ALBUM_CONVERT_FAILED)) RegisterMainProgramStrings();
    const OldDataHost& host = oldDataHost();
    const QString shared = host.sharedFolder ? host.sharedFolder() : QString();
    if (shared.isEmpty() || !host.convertOldAlbumData || !host.openDocumentFile) {
        MessageBoxId(IDS_ALBUM_CONVERT_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    const QString album = QDir(shared).filePath(QStringLiteral("Velmora"));
    // The album is converted where it lies: never the one this document has open.
    if (!m_albumFolder.isEmpty() && QDir::cleanPath(QFileInfo(album).absoluteFilePath()) == QDir::cleanPath(QFileInfo(m_albumFolder).absoluteFilePath())) {
        MessageBoxEx(QStringLiteral("開いているアルバムは変換できません。"), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The conversion says itself why it failed.
    if (!host.convertOldAlbumData(shared, QStringLiteral("Velmora"))) return 0;
    const QString info = album + QStringLiteral(".pex");
    if (!host.openDocumentFile(info)) {
        MessageBoxEx(QStringLiteral("変換したアルバムを開けませんでした。\n%1").arg(QDir::toNativeSeparators(info)), MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

bool CVidavuDoc::IsConvertingOldData() { return g_converting; }

int CVidavuDoc::ConvertOldPhotoData(int kind) { return TakeOverOldPhotoData(kind, false); }

int CVidavuDoc::ResumeOldPhotoData(int kind) { return TakeOverOldPhotoData(kind, true); }

int CVidavuDoc::TakeOverOldPhotoData(int kind, bool resume)
{
    if (!StringTable::contains(IDS_ALBUM_CREATE_FAILED)) RegisterMainProgramStrings();
    const OldDataHost& host = oldDataHost();
    const QString shared = host.sharedFolder ? host.sharedFolder() : QString();
    if (shared.isEmpty() || OldData::EntryNames(kind).isEmpty()) return 0;
    const QString old = QDir(shared).filePath(QStringLiteral("OldPhotoData"));
    ConvertingFlag converting;

    // The album is made where the old data was: only data seen to have moved aside is safe from
    // the album's creation, which clears that place first. A run taken up again finds it aside
    // already, and what is in the shared folder is the album that run made.
    if (!resume && !OldData::MoveOldPhotoData(kind, shared, old)) {
        MessageBoxEx(QStringLiteral("旧データを「OldPhotoData」フォルダへ移動できませんでした。コンバートを中止します。\n"
                                    "旧データは元の場所に残っています。"),
                     MB_OK | MB_ICONERROR);
        return 0;
    }
    db::testing::killPoint(QStringLiteral("olddata-moved"));
    if (!resume && kind == 3 && host.convertOldAlbumData) host.convertOldAlbumData(old, QStringLiteral("Velmora"));

    m_settings.ResetViewValues();
    SetWorkTypeSetChosen(true);
    SetAlbumViewKind(3);
    SetChosenScreenMode(3);
    OnNewDocument();

    const QString info = QDir(shared).filePath(QStringLiteral("Velmora.pex"));
    // An album found in the way is refused by the creation, never replaced: only what this run
    // made may be removed again.
    const QString made = QDir(shared).filePath(QStringLiteral("Velmora"));
    const bool albumThere = !QDir(made).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files).isEmpty();
    const bool opened = (resume && albumThere && QFileInfo(info).isFile()) ? host.openDocumentFile && host.openDocumentFile(info)
                                                                         : CreateAlbumAt(info) && host.openDocumentFile && host.openDocumentFile(info);
    if (opened) {
        if (host.loadPhotoIds && host.loadPhotoIds()) {
            db::testing::killPoint(QStringLiteral("olddata-album-open"));
            int imported = 0;
            // Taken up again after a kill between the album's save and the mark: the album made
            // for the old data holds its photos already and must not get them twice.
            if (resume && albumThere && HoldsPhotos(GetAlbumFolder())) imported = 1;
            else if (host.importOldData) imported = host.importOldData(kind, old, shared);
            else MessageBoxEx(QStringLiteral("旧データの写真と入力データの取り込みは、まだ使用できません。\n旧データは「OldPhotoData」フォルダに残っています。"),
                              MB_OK | MB_ICONINFORMATION);
            db::testing::killPoint(QStringLiteral("olddata-imported"));
            SetAlbumViewKind(kind == 1 ? 1 : 3);
            // The old data goes only once what was taken from it is saved with the album: the
            // registration answers 0 also after a save that failed, so the album is saved again
            // and its own answer counts. The mark says so to a start after a kill in the deletion.
            const bool saved = imported && RegisterAlbumIndex(1) == 0 && SaveAlbum(GetPathName()) == 1;
            if (saved) db::testing::killPoint(QStringLiteral("olddata-saved"));
            if (saved && OldData::MarkImported(old)) {
                db::testing::killPoint(QStringLiteral("olddata-marked"));
                SetAttributesTree(CFilePath(old), FILE_ATTRIBUTE_NORMAL);
                CFileOperation().DeleteTree(CFilePath(old));
            }
        } else {
            MessageBoxEx(QStringLiteral("写真IDの取得に失敗しました。"), MB_OK);
        }
    } else {
        if (!albumThere) RemoveMadeAlbum(made);
        // Taken up again, the album of the first run may be in the way: the old data then stays
        // aside for the next start.
        if (!resume || !albumThere) OldData::MoveOldPhotoData(kind, old, shared);
        if (host.anotherInstanceRunning && host.anotherInstanceRunning() && host.closeMainWindow) host.closeMainWindow();
    }
    if (host.postCommand) host.postCommand(kind == 1 ? ID_VIEW_ALBUM_MODE : ID_VIEW_SORT_ONE_TIER);
    return 1;
}
