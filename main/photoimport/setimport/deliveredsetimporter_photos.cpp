// The delivered-set importer's photo reader: photo rows, item values, sorting folders, reference
// drawings, photo files and the media of a split set.
#include "deliveredsetimporter.h"
#include "regularfile.h"
#include "deliveredsetimporter_p.h"

#include "cp932.h"
#include "daodatabasepool.h"
#include "fileutils.h"
#include "killpoint.h"
#include "messagebox.h"
#include "photoitemrowstore.h"
#include "photoitemstore.h"
#include "photosaveasidestore.h"
#include "progressdlg.h"
#include "resourcestrings.h"
#include "stopquestion.h"
#include "stringtable.h"
#include "picturesource.h"
#include "treenodelookup.h"
#include "workalbumside.h"
#include "workphotostore.h"
#include "xmldocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QThread>

using namespace setimport;

namespace {
// The classification items a photo is filed by, in the order of PhotoState::sorting.
constexpr qint32 kSortingItems[9] = {19, 18, 1, 2, 3, 5, 4, 7, 1042};

// Why a drawing name of the set names no file of its drawing folder; empty when it is a plain
// file name.
QString DrawingNameRefusal(const QString& name)
{
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("参考図ファイル名\"%1\"にフォルダが含まれています（ファイル名だけが使えます）。参考図は取り込みません。").arg(name);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("参考図ファイル名\"%1\"はファイルの名前ではありません。参考図は取り込みません。").arg(name);
    bool ok = true;
    cp932::encode(name, &ok);
    if (!ok) return QStringLiteral("参考図ファイル名\"%1\"に Shift_JIS で表せない文字が含まれています。参考図は取り込みません。").arg(name);
    return {};
}
}  // namespace

QString CDeliveredSetImporter::PhotoPath(const QString& elementPath, int i) const
{
    DeliveryItemRecord photo;
    if (!m_records[1] || !m_records[1]->Lookup(kPhotoElement, &photo)) return {};
    const int at = elementPath.indexOf(photo.ElementName);
    if (at < 0) return elementPath;
    QString out = elementPath;
    out.insert(at + photo.ElementName.size(), u'[' + QString::number(i) + u']');
    return out;
}

void CDeliveredSetImporter::AddPhotoRow(const PhotoState& ps, const QString& message, const QString& item)
{
    m_findings->AddRow({QString(), QStringLiteral("写真情報"), ps.fileName, item, message, ps.idText, ps.fileName});
}

int CDeliveredSetImporter::ReadPhotoInformation()
{
    if (!m_docs[1] || m_photoCount < 1) return Nothing;
    if (m_progress) m_progress->SetMessage(QStringLiteral("写真情報 読込み中..."));
    m_importedFiles.clear();
    CPhotoItemStore store;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* database = pool ? pool->GetDatabase(m_workFolder + QStringLiteral("Photo.mdb")) : nullptr;
    if (!database || store.AttachDatabase(database) != 0) return Error;
    store.KeepTableDefinitions(1);
    const QStringList tables = ListItemTables(1);
    m_stopAsked = false;
    m_registrar = std::make_unique<CPhotoRegistrar>(m_store, m_settings.registrar);
    m_registrar->SetSmallMaxPixels(160000);
    m_registrar->SetSmallMaxSide(400);
    m_registrar->ClearImportedList();
    // 中断 ends also a wait for a small image being read ahead.
    m_registrar->stopRequested = StopOnQuestion(m_progress.get(), QString::fromUtf8(kStopQuestion), m_parent, &m_stopAsked);
    // The photo folder of the set is one element, read once.
    m_photoFolder.clear();
    DeliveryItemRecord folderRecord;
    if (m_records[1]->Lookup(kPhotoFolder, &folderRecord) && ReadNodeText(1, folderRecord.ElementPath, &m_photoFolder) != 1) return Error;
    m_photoFolder = NormaliseSetFolder(m_photoFolder, true);
    PhotoState ps;
    int result = Done;
    int i = 1;
    for (; i <= m_photoCount; ++i) {
        const int medium = ps.medium;
        ps = PhotoState();
        ps.medium = medium;
        if (m_progress) m_progress->StepIt();
        if (result == Error || result == NoRoom) break;
        if (m_stopAsked || (m_progress && m_progress->CheckCancelButton() &&
                            MessageBoxEx(QString::fromUtf8(kStopQuestion), MB_YESNO | MB_ICONQUESTION, {}, m_parent) == IDYES)) {
            result = Cancelled;
            break;
        }
        PrefetchSmallImages(i);
        const int prepared = PreparePhotoFile(i, ps);
        if (prepared == NoFileName) continue;
        if (prepared != Done) {
            result = prepared;
            break;
        }
        // The photo's own file first: the item rows it records come before the rows the set's
        // values add, as in a work whose photo was registered before its values were entered.
        const int file = PhotoFileStep(ps);
        if (file == Error || file == Refused) {
            result = Error;
            break;
        }
        if (m_stopAsked) {
            result = Cancelled;
            break;
        }
        if (store.LoadPhotoItems(ps.photoId, tables) != 0) {
            result = Error;
            break;
        }
        result = ReadOnePhoto(i, store, tables, ps);
        const int filed = RegisterSortingFolders(store, ps);
        store.CloseAll(0);
        if (result == Error) break;
        if (filed != Done) {
            result = filed;
            break;
        }
        if (m_store->MovePhotoToFolderEnd(ps.idText, m_categoryFolder, m_customFolder) != 0) {
            AddPhotoRow(ps, QStringLiteral("工種別仕分け情報の登録処理エラー"));
            result = Error;
            break;
        }
        if (file == NoRoom) result = NoRoom;
        if (!ps.drawings.isEmpty()) {
            const int drawings = ImportReferenceDrawings(ps);
            if (drawings != Done) {
                result = Error;
                break;
            }
        }
        // The flag the trees and lists show was set when the row was made, before its values.
        if (!m_store->RecheckPhotoNecessaryFlag(ps.photoId, nullptr)) {
            result = Error;
            break;
        }
        m_importedIds << ps.photoId;
        ++m_importedPhotos;
        if (i == (m_photoCount + 1) / 2) db::testing::killPoint(QStringLiteral("setimport-middle"));
    }
    store.CloseAll(0);
    DropStagedCopies();
    m_registrar->CopyImportedList(m_importedFiles);
    m_registrar.reset();  // waits for small images still being prepared
    if (i > m_photoCount && result != Error && result != NoRoom) result = Done;
    return result;
}

void CDeliveredSetImporter::PrefetchSmallImages(int from)
{
    const int ahead = prefetch >= 0 ? prefetch : qMax(0, QThread::idealThreadCount() - 1) * 2;
    if (ahead <= 0 || !m_registrar) return;
    // The window moves one photo a time: only its new end is looked up.
    DeliveryItemRecord name;
    if (!m_records[1]->Lookup(kPhotoFileName, &name)) return;
    const QString& folder = m_photoFolder;
    QStringList next;
    QList<QPair<int, QPair<QString, QString>>> found;
    for (int k = from == 1 ? 1 : from + ahead - 1; k <= qMin(m_photoCount, from + ahead - 1); ++k) {
        QString file, path;
        if (ReadNodeText(1, PhotoPath(name.ElementPath, k), &file) == 1 && !file.isEmpty() &&
            LocateInsideRoot(m_setRoot, folder + file, &path) == Done) {
            next << path;
            found.append({k, {file, path}});
        }
    }
    m_registrar->Prefetch(next);
    StageCopies(next);
    if (m_staged)
        for (const auto& f : std::as_const(found)) m_staged->located.insert(f.first, f.second);
}

void CDeliveredSetImporter::StageCopies(const QStringList& sources)
{
    if (!m_staged) m_staged = std::make_unique<StagedCopies>();
    CPhotoSaveAsideStore* files = m_settings.registrar.fileStore;
    // Inside the album's backup folder when there is one: whatever ends the run (a save, a
    // discard, a kill and the next opening) empties that folder, so a copy made ahead needs no
    // marker of its own. It is renamed into the album folder beside it.
    const QString backup = files && files->IsBackupActive() ? files->GetBackupFolder().text() : QString();
    const bool inBackup = !backup.isEmpty() && QFileInfo(backup).isDir();
    for (const QString& source : sources) {
        if (m_staged->bySource.contains(source)) continue;
        const QString name = QStringLiteral("setimport-%1.part").arg(++m_staged->next);
        const QString path = inBackup ? backup + u'/' + name : m_workFolder + name;
        // Announced before it exists: a kill leaves no copy behind after the next opening.
        if (!inBackup && files && !files->PreUpdateFile(path)) continue;
        auto task = std::make_shared<std::packaged_task<PictureFileId()>>([source, path, root = m_setRoot] {
            PictureFileId from;
            db::testing::killPoint(QStringLiteral("setimport-photo-copy"));
            CopyPictureBytes(source, path, root, nullptr, &from);
            return from;
        });
        m_staged->bySource.insert(source, {path, task->get_future().share()});
        m_staged->copier.start([task] { (*task)(); });
    }
}

bool CDeliveredSetImporter::PlaceIntoAlbum(const QString& source, const QString& destination, PictureFileId* from, QString* why)
{
    const auto it = m_staged ? m_staged->bySource.constFind(source) : QHash<QString, StagedCopies::Copy>::const_iterator();
    if (!m_staged || it == m_staged->bySource.cend()) return CopyIntoAlbum(source, destination, from, why);
    const StagedCopies::Copy staged = it.value();
    m_staged->bySource.erase(it);
    if (const PictureFileId copied = staged.done.get(); copied.IsValid()) {
        if (CPhotoSaveAsideStore* files = m_settings.registrar.fileStore) files->PreUpdateFile(destination);
        if (QFileInfo::exists(destination)) QFile::remove(destination);
        if (QFile::rename(staged.path, destination)) {
            *from = copied;
            return true;
        }
    }
    // A failed copy ahead is made again here, where its failure is reported.
    QFile::remove(staged.path);
    return CopyIntoAlbum(source, destination, from, why);
}

void CDeliveredSetImporter::DropStagedCopies()
{
    if (!m_staged) return;
    m_staged->copier.waitForDone();
    for (const StagedCopies::Copy& c : std::as_const(m_staged->bySource)) QFile::remove(c.path);
    m_staged.reset();
}

int CDeliveredSetImporter::ReadOnePhoto(int i, CPhotoItemStore& store, const QStringList&, PhotoState& ps)
{
    PathMap paths;
    const int n = m_records[1]->GetCount();
    for (int k = 0; k < n; ++k) {
        DeliveryItemRecord r;
        if (!m_records[1]->GetAt(k, &r)) return Error;
        if (!r.ChildList.isEmpty()) {
            // A count that fails here ends this photo's items; the photo goes on.
            if (BuildElementPaths(1, r, paths, i) < 0) return Done;
            continue;
        }
        if (r.Definition.EnableChange != 1 && r.ItemID != quint32(kDrawingFileName)) continue;
        int itemResult = Done;
        const int walked = WalkLeaf(1, r, paths, i, [&](const QString& path, const qint32* keys, int keyCount) {
            QString text;
            if (ReadNodeText(1, path, &text) != 1) {
                itemResult = Error;
                return 1;
            }
            if (text.isEmpty()) return 0;
            // A drawing name is checked as a file name first: its own words say why it is refused.
            if (r.ItemID == quint32(kDrawingFileName))
                if (const QString why = DrawingNameRefusal(text); !why.isEmpty()) {
                    AddPhotoRow(ps, why);
                    return 0;
                }
            const int checked = CheckItemValue(ps.idText, ps.fileName, &text, r.Definition);
            if (checked == Refused) return 0;
            if (checked != Done) {
                itemResult = Error;
                return 1;
            }
            for (int s = 0; s < 9; ++s)
                if (qint32(r.ItemID) == kSortingItems[s]) ps.sorting[s] = text;
            const int stored = StorePhotoItemValue(store, ps.photoId, qint32(r.ItemID), text, keys, keyCount);
            if (stored == Done) {
                if (r.ItemID == quint32(kDrawingFileName)) ps.drawings << text;
                if (r.ItemID == quint32(kDrawingJapaneseName) && keyCount > 0) ps.drawingNames.insert(keys[keyCount - 1], text);
                return 0;
            }
            if (stored == Refused) {
                AddPhotoRow(ps, QString::fromUtf8(kNoItem), u'[' + path.mid(path.lastIndexOf(u'/') + 1) + u']');
                return 0;
            }
            if (stored == Error) itemResult = Error;
            return 1;
        });
        if (itemResult == Error) return Error;
        if (walked < 0) return Done;
    }
    return Done;
}

int CDeliveredSetImporter::RegisterSortingFolders(CPhotoItemStore& store, PhotoState& ps)
{
    CTreeNodeLookup lookup(m_argument, m_workFolder);
    qint32 category = -1;
    if (!ps.sorting[0].isEmpty()) {
        const QString names[5] = {ps.sorting[0], ps.sorting[1], ps.sorting[2], ps.sorting[3], ps.sorting[4]};
        qint32 numbers[5] = {0, 0, 0, 0, 0};
        if (lookup.FindCategoryNode(names, numbers) != 1) return Error;
        category = 0;
        for (int k = 0; k < 5; ++k)
            if (numbers[k] != 0 && !names[k].isEmpty()) category = numbers[k];
    }
    QMap<qint32, QString> values;
    for (int s = 0; s < 9; ++s)
        if (!ps.sorting[s].isEmpty()) values.insert(kSortingItems[s], ps.sorting[s]);
    qint32 custom = -1;
    CustomNodePath path;
    if (lookup.FindCustomNode(values, &path) == 1) {
        const qint32 folder = path.levels[path.deepestLevel].folderNo;
        custom = folder > 0 ? folder : -1;
    }
    qint32 location = -1;
    if (!lookup.FindPhotoPoint(ps.sorting[5], &location)) return Error;
    PhotoRow row;
    if (store.ReadMainRow(&row) != 0) return Error;
    row.FolderIDAssort = category;
    row.FolderIDCustom = custom;
    row.FolderIDPosition = location;
    if (store.WriteMainRow(row) != 0) return Error;
    m_categoryFolder = category;
    m_customFolder = custom;
    return Done;
}

// ---- Photo rows and files -----------------------------------------------------------------------

int CDeliveredSetImporter::PreparePhotoFile(int i, PhotoState& ps)
{
    if (i < 1) return Nothing;
    ps.photoId = 0;
    ps.fileName.clear();
    ps.workName.clear();
    const int medium = EnsurePhotoMedium(i, ps);
    if (medium != Done) return medium;
    DeliveryItemRecord r;
    if (!m_records[1]->Lookup(kPhotoFileName, &r)) return Error;
    if (ReadNodeText(1, PhotoPath(r.ElementPath, i), &ps.fileName) != 1) return Error;
    if (ps.fileName.isEmpty()) return NoFileName;
    // Names from the set are used only inside its root folder (the window ahead found most).
    const auto ahead = m_staged ? m_staged->located.constFind(i) : QHash<int, QPair<QString, QString>>::const_iterator();
    if (m_staged && ahead != m_staged->located.cend() && ahead->first == ps.fileName) {
        ps.sourceState = Done;
        ps.sourcePath = ahead->second;
    } else {
        ps.sourceState = LocateInsideRoot(m_setRoot, m_photoFolder + ps.fileName, &ps.sourcePath);
    }
    if (m_staged) m_staged->located.remove(i);
    if (m_records[1]->Lookup(kPhotoTitle, &r)) {
        if (ReadNodeText(1, PhotoPath(r.ElementPath, i), &ps.title) != 1) return Error;
    }
    const qint32 id = m_store->AddNewPhoto(ps.fileName);
    if (id < 1) return Error;
    ps.photoId = id;
    ps.idText = QString::number(id);
    const QString prefix = m_store->GetAlbumSide() ? m_store->GetAlbumSide()->GetAlbumItemPath() : QStringLiteral("P");
    ps.workName = prefix + ps.idText + QStringLiteral("_1") + ExtensionOf(ps.fileName);
    return Done;
}

int CDeliveredSetImporter::EnsurePhotoMedium(int i, PhotoState& ps)
{
    DeliveryItemRecord r;
    if (!m_records[1]->Lookup(kMediumNumber, &r)) return Done;  // a standard without media numbers
    QString text;
    if (ReadNodeText(1, PhotoPath(r.ElementPath, i), &text) != 1) return Error;
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    if (!isNumber || number < 1) {
        m_refusal = QStringLiteral("%1番目の写真のメディア番号\"%2\"が数値ではありません。").arg(QString::number(i), text.trimmed());
        return Error;
    }
    const int inUse = ps.medium == -1 ? FirstMediumInUse(i, number, r.ElementPath) : ps.medium;
    if (number == inUse) {
        ps.medium = number;
        return Done;
    }
    if (inUse != -1) {
        MessageBoxEx(QStringLiteral("データが分割されています。\r\n%1番目のメディアを選択して下さい。").arg(number), MB_OK | MB_ICONINFORMATION, {},
                     m_parent);
        const int chosen = ChooseNextMedium();
        if (chosen != Done) return chosen;
    }
    ps.medium = number;
    return Done;
}

int CDeliveredSetImporter::ChooseNextMedium()
{
    for (;;) {
        QString path;
        const int answer = BrowsePhotoXml(&path);
        if (answer != 1) {
            if (MessageBoxEx(QString::fromUtf8(kStopQuestion), MB_YESNO | MB_ICONQUESTION, {}, m_parent) == IDYES) return Cancelled;
            continue;
        }
        if (path.isEmpty()) {
            MessageBoxEx(QStringLiteral("納品データファイルが選択されていません。"), MB_OK | MB_ICONINFORMATION, {}, m_parent);
            continue;
        }
        path = QFileInfo(path).absoluteFilePath();
        const int same = VerifySameDeliveredSet(path);
        if (same == Refused) {
            MessageBoxEx(QStringLiteral("現在、読込んでいる納品データと選択のデータが異なります。\r\n再度、選択しなおしてください。"),
                         MB_OK | MB_ICONWARNING, {}, m_parent);
            continue;
        }
        if (same != Done) return same;
        const int at = path.indexOf(QLatin1String("/PHOTO/"));
        m_setRoot = at < 0 ? QString() : path.left(at + 1);
        return Done;
    }
}

int CDeliveredSetImporter::VerifySameDeliveredSet(const QString& path)
{
    if (path.isEmpty()) return Nothing;
    const QFileInfo info(path);
    if (!info.exists()) return Error;
    if (info.size() <= 0 || info.size() != m_photoXmlSize) return Refused;
    QString dtd;
    if (ReadDtdName(path, &dtd) != 1) return Error;
    if (dtd != m_photoDtdName) return Refused;
    // Loaded beside the DTD the run already put into the work folder.
    const QString copy = m_runFolder + QStringLiteral("PHOTO_TMP.XML");
    QFile::remove(copy);
    // The chosen file opened once, inside its own folder: a pipe there is not waited on.
    if (!CopyPictureBytes(path, copy)) return Refused;
    CXmlDocument doc;
    const bool loads = doc.Load(copy) == 0;
    doc.Close();
    if (!QFile::remove(copy)) return Error;
    return loads ? Done : Refused;
}

int CDeliveredSetImporter::CheckSpaceForFile(const QString& path)
{
    if (path.isEmpty()) return NoFile;
    const qint64 size = QFileInfo(path).size();
    if (size <= 0) return NoFile;
    return GetUsableFreeSpace(CFilePath(m_settings.albumFolder), size, true) > 0 ? Done : NoRoom;
}

bool CDeliveredSetImporter::CopyIntoAlbum(const QString& source, const QString& destination, PictureFileId* from, QString* why)
{
    if (CPhotoSaveAsideStore* files = m_settings.registrar.fileStore) files->PreUpdateFile(destination);
    if (QFileInfo::exists(destination)) QFile::remove(destination);
    // Written apart and renamed: a kill never leaves half a picture under the photo's name.
    const QString part = destination + QStringLiteral(".part");
    QFile::remove(part);
    QString refused;
    db::testing::killPoint(QStringLiteral("setimport-photo-copy"));
    if (!CopyPictureBytes(source, part, m_setRoot, &refused, from)) {
        // The copy's own failure is the photo's; a refused file says why.
        if (why && refused != PictureCopyFailedText()) *why = refused;
        return false;
    }
    if (!QFile::rename(part, destination)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

int CDeliveredSetImporter::PhotoFileStep(PhotoState& ps)
{
    const QString destination = m_workFolder + ps.workName;
    // A set naming a file outside itself is refused whole.
    if (ps.sourceState == Refused) {
        AddPhotoRow(ps, QStringLiteral("写真ファイルが納品データの外を指しています。"));
        return Refused;
    }
    // The set names its photo files in its picture folder: a name with folders of its own is
    // no photo file, even where it stays inside the set (another index of the set, say).
    if (ps.fileName.contains(u'/') || ps.fileName.contains(u'\\')) {
        AddPhotoRow(ps, QStringLiteral("写真ファイル名にフォルダが含まれています（ファイル名だけが使えます）。写真ファイルは取り込みません。"));
        m_registrar->RegisterImportedFigureFile(QString(), QString(), ps.idText, 1, QString());
        return Done;
    }
    const int space = CheckSpaceForFile(ps.sourcePath);
    if (space == NoFile) {
        // A pipe or a device under a picture's name is never opened: reading one may wait for good.
        QString entry;
        const bool notAFile = ResolveInFolder(m_setRoot, m_photoFolder + ps.fileName, &entry) == FolderPlace::NotAFile;
        // A file of 0 bytes is there: it is said to be empty, not missing.
        const QFileInfo there(ps.sourcePath);
        const bool empty = !notAFile && !ps.sourcePath.isEmpty() && there.isFile() && there.size() == 0;
        AddPhotoRow(ps, notAFile ? QStringLiteral("写真ファイルが通常のファイルではありません。")
                        : empty  ? QStringLiteral("写真ファイル\"%1\"が空です（0 バイト）。").arg(ps.fileName)
                                 : QStringLiteral("写真ファイルがありません。"));
        // The photo keeps its row and values without a file, filed where its values say.
        m_registrar->RegisterImportedFigureFile(QString(), QString(), ps.idText, 1, QString());
        return Done;
    }
    if (space != Done) {
        MessageBoxEx(QStringLiteral("写真\"%1\"が格納できる空き容量が、ハードディスクにありません。\r\nハードディスクを整理し、再度実行してください。").arg(ps.fileName),
                     MB_OK | MB_ICONWARNING, {}, m_parent);
        // The run's last word names the disk, its folder and the room left, not only the photo.
        m_refusal = RoomShortNote(ps.fileName, QFileInfo(ps.sourcePath).size());
        return NoRoom;
    }
    PictureFileId copiedFrom;
    QString refused;
    if (!PlaceIntoAlbum(ps.sourcePath, destination, &copiedFrom, &refused)) {
        // Put in its place since the look (a link out, a pipe): the photo keeps its values without a file.
        if (!refused.isEmpty()) {
            AddPhotoRow(ps, QStringLiteral("写真ファイル\"%1\"を取り込めません（%2）。").arg(ps.fileName, refused));
            m_registrar->RegisterImportedFigureFile(QString(), QString(), ps.idText, 1, QString());
        } else {
            AddPhotoRow(ps, QStringLiteral("写真が登録できませんでした。"));
        }
        return Done;
    }
    if (!QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        AddPhotoRow(ps, QStringLiteral("写真のファイル属性が設定できませんでした。"));
    // A photo that is a drawing keeps only its own text, as a drawing does.
    if (const int outside = StripStoredDrawing(destination); outside < 0) {
        QFile::remove(destination);
        m_registrar->RegisterImportedFigureFile(QString(), QString(), ps.idText, 1, QString());
        AddPhotoRow(ps, QStringLiteral("写真が登録できませんでした。"));
        return Done;
    } else if (outside > 0) {
        AddPhotoRow(ps, QStringLiteral("写真ファイル\"%1\"が図面の外のファイルやアドレスを参照していたため、その参照（%2 件）を取り除いて取り込みました。")
                            .arg(ps.fileName, QString::number(outside)));
    }
    const int unreadableBefore = int(m_registrar->UnreadablePictures().size());
    if (!m_registrar->RegisterImportedFigureFile(ps.sourcePath, destination, ps.idText, 1, ps.title, copiedFrom)) {
        if (m_registrar->WasStopped()) {
            QFile::remove(destination);  // the run ends here
            return Done;
        }
        // No file the photo's row does not name stays in the album: the photo keeps its values
        // without a file, as one whose file is missing.
        QFile::remove(destination);
        m_registrar->RegisterImportedFigureFile(QString(), QString(), ps.idText, 1, QString());
        const QString full = DiskFullNote(m_workFolder);
        AddPhotoRow(ps, QStringLiteral("縮小版写真が登録できませんでした。") + (full.isEmpty() ? QString() : u'\n' + full));
        return Done;
    }
    if (const QString why = UnreadableReason(*m_registrar, unreadableBefore); !why.isEmpty())
        AddPhotoRow(ps, QStringLiteral("写真ファイル\"%1\"を画像として読み込めません（%2）。").arg(ps.fileName, why));
    return Done;
}

QString CDeliveredSetImporter::RoomShortNote(const QString& fileName, qint64 bytes) const
{
    const DiskSpaceInfo disk = QueryDiskSpace(m_workFolder);
    const QString room = disk.valid ? QString::number(disk.bytesAvailable) : QStringLiteral("?");
    return StringTable::text(IDS_DISK_SPACE_SHORT) +
           QStringLiteral("（%1：空き %2 バイト、\"%3\" は %4 バイト）").arg(QDir::toNativeSeparators(m_workFolder), room, fileName, QString::number(bytes));
}

QString CDeliveredSetImporter::UnreadableReason(const CPhotoRegistrar& registrar, int before)
{
    // What the registration added to the registrar's list of files that are no pictures; a
    // well-formed drawing is none of them (its small image is drawn afterwards).
    const QStringList& list = registrar.UnreadablePictures();
    if (list.size() <= before) return {};
    const QString why = list.last().section(QStringLiteral(": "), 1);
    return why == DrawingIconReason() ? QString() : why;
}

int CDeliveredSetImporter::ImportReferenceDrawings(PhotoState& ps)
{
    if (ps.photoId < 1) return Nothing;
    DeliveryItemRecord r;
    QString text;
    if (!m_records[1]->Lookup(kDrawingFolder, &r) || ReadNodeText(1, r.ElementPath, &text) != 1) {
        AddPhotoRow(ps, QStringLiteral("参考図フォルダパスが取得できませんでした。"));
        return Error;
    }
    const QString folder = NormaliseSetFolder(text, true);
    CPhotoRegistrar registrar(m_store, m_settings.registrar);
    registrar.SetSmallMaxPixels(160000);
    registrar.SetSmallMaxSide(400);
    const QString prefix = m_store->GetAlbumSide() ? m_store->GetAlbumSide()->GetAlbumItemPath() : QStringLiteral("P");
    int n = 2;
    for (const QString& file : std::as_const(ps.drawings)) {
        const int number = n++;
        QString source;
        const FolderPlace place = ResolveInFolder(m_setRoot, folder + file, &source);
        if (place == FolderPlace::Outside) {
            AddPhotoRow(ps, QStringLiteral("参考図ファイル\"%1\"が納品データの外を指しています。").arg(file));
            return Refused;
        }
        const QString name = prefix + ps.idText + u'_' + QString::number(number) + ExtensionOf(file);
        const QString destination = m_workFolder + name;
        // The set's own name: the album's is not yet the user's to find. A pipe or a device under
        // a drawing's name is never opened: reading one may wait for good.
        if (place == FolderPlace::NotAFile) {
            AddPhotoRow(ps, QStringLiteral("参考図ファイル\"%1\"が通常のファイルではありません。").arg(file));
            continue;
        }
        const int space = place == FolderPlace::Inside ? CheckSpaceForFile(source) : NoFile;
        if (space == NoFile) {
            AddPhotoRow(ps, QStringLiteral("参考図ファイル\"%1\"がありません。").arg(file));
            continue;
        }
        if (space != Done) {
            MessageBoxEx(QStringLiteral("参考図\"%1\"が格納できる空き容量が、ハードディスクにありません。\r\nハードディスクを整理し、再度実行してください。").arg(source),
                         MB_OK | MB_ICONWARNING, {}, m_parent);
            continue;
        }
        QString refused;
        if (!CopyIntoAlbum(source, destination, nullptr, &refused)) {
            AddPhotoRow(ps, refused.isEmpty() ? QStringLiteral("参考図ファイル\"%1\"が登録できません。").arg(name)
                                              : QStringLiteral("参考図ファイル\"%1\"を取り込めません（%2）。").arg(file, refused));
            continue;
        }
        if (!QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
            AddPhotoRow(ps, QStringLiteral("参考図ファイル\"%1\"のファイル属性設定ができません。").arg(name));
        const int outside = StripStoredDrawing(destination);
        if (outside < 0) {
            QFile::remove(destination);  // a drawing that names other files is never stored as it came
            AddPhotoRow(ps, QStringLiteral("参考図ファイル\"%1\"が登録できません。").arg(name));
            continue;
        }
        if (outside > 0)
            AddPhotoRow(ps, QStringLiteral("参考図ファイル\"%1\"が図面の外のファイルやアドレスを参照していたため、その参照（%2 件）を取り除いて取り込みました。")
                                .arg(file, QString::number(outside)));
        QString title;
        m_store->ItemValues()->GetPhotoItemValue(ps.idText, QString::number(m_store->DrawingTitleItem()), &title, 0, number - 1);
        const int unreadableBefore = int(registrar.UnreadablePictures().size());
        if (!registrar.RegisterImportedFigureFile(source, destination, ps.idText, number, title)) {
            QFile::remove(destination);  // no row names it
            AddPhotoRow(ps, QStringLiteral("縮小版参考図ファイル\"%1\"が登録できません。").arg(name));
        } else if (const QString why = UnreadableReason(registrar, unreadableBefore); !why.isEmpty())
            AddPhotoRow(ps, QStringLiteral("参考図ファイル\"%1\"を画像として読み込めません（%2）。").arg(file, why));
        // The registration names the drawing after its title; the set's own name (or none) stays.
        RestoreDrawingName(ps, number - 1);
    }
    registrar.CopyImportedList(m_importedFiles);
    return Done;
}

void CDeliveredSetImporter::RestoreDrawingName(const PhotoState& ps, qint32 row)
{
    ItemDefinition def;
    if (m_store->FindItem(kDrawingJapaneseName, 1, &def) != 0 || def.Level < 1) return;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* database = pool ? pool->GetDatabase(m_workFolder + QStringLiteral("Photo.mdb")) : nullptr;
    if (!database) return;
    QString text = ps.drawingNames.value(row);
    ItemValueRecord r;
    r.ItemID = kDrawingJapaneseName;
    r.Definition = def;
    r.KeyCount = 1;
    r.Keys[0] = row;
    r.ValueBuffer = ps.drawingNames.contains(row) ? static_cast<void*>(&text) : nullptr;
    CPhotoItemRowStore rows;
    rows.WritePhotoItem(ps.photoId, &r, database);
}
