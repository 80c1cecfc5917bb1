// Files put into the picture slots of the album: one file into one slot (copied under the slot's
// item name, cropped to the slot when the trimming option is on) and a dropped list of files
// across new frames.
#include "vidavuview.h"
#include "picturesource.h"

#include "albumviewstrings.h"
#include "filepath.h"
#include "fileutils.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "oleclientitem.h"
#include "photosaveasidestore.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "svgpreviewdlg.h"
#include "vidavudoc.h"
#include "waitcursor.h"
#include "waitprogressdlg.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

#include <cmath>

namespace {
constexpr qint64 kPlaceOneMiB = 1048576;
// The slot took the picture, but its registration with the photo did not go through (not every
// failing step of the registration says so itself).
constexpr const char* kPlacedNotRegistered = "画像は貼り付けましたが、写真情報への登録に失敗しました。";

bool placeSamePath(const QString& a, const QString& b) { return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0; }
}  // namespace

bool CVidavuView::PlaceFileInFrame(qint32 item, int slot, const QString& source, const QString& sourceName)
{
    if (!m_doc || !m_doc->GetPageStore()) return false;
    CWaitCursor wait;
    // Placing into the slot whose object is the current one lets that object go first.
    if (m_currentSlot == std::pair<qint32, int>{item, slot}) ReleaseCurrentItem();
    const QFileInfo sourceInfo(source);
    // The source as named, never resolved: a link out of its folder is judged as the link it is.
    const QString path = QDir::cleanPath(sourceInfo.absoluteFilePath());
    const QString real = sourceInfo.exists() ? sourceInfo.canonicalFilePath() : path;
    const QString extension = QFileInfo(path).suffix();
    const bool object = extension.compare(QStringLiteral("ole"), Qt::CaseInsensitive) == 0;
    const bool drawing = extension.compare(QStringLiteral("fkz"), Qt::CaseInsensitive) == 0;
    const CFilePath folder(m_doc->GetAlbumFolder());
    const qint64 needed = GetAllocatedSize(CFilePath(path)) + kPlaceOneMiB + (object ? kPlaceOneMiB : 0);
    if (GetUsableFreeSpace(folder, needed, true) <= 0) return false;

    CAlbumPageStore* store = m_doc->GetPageStore();
    QString target = store->GetItemFileWithExt(item, slot, extension.isEmpty() ? QString() : QLatin1Char('.') + extension).text();
    // The recording keeps a slot file whose name differs only in case ("_1.JPG" for "_1.jpg"):
    // the file written is that one, or the slot would go on showing the old picture.
    QString previous;
    store->GetPictureFile(item, slot, previous);
    if (!previous.isEmpty() && previous.compare(QFileInfo(target).fileName(), Qt::CaseInsensitive) == 0)
        target = QDir(m_doc->GetAlbumFolder()).filePath(previous);
    const bool same = placeSamePath(real, target) || placeSamePath(path, target);
    QString recorded = path;
    if (!same && !QFileInfo(path).isFile() && QFileInfo(path).isDir()) {
        // A folder is refused with its own message by the recording step.
        m_doc->PlaceFramePicture(item, slot, recorded, 1, sourceName);
        return false;
    }
    // Opened once before the slot changes and copied from this opening: a pipe is never waited
    // on, a device never read, a link out of its folder never followed.
    std::unique_ptr<QFile> opened;
    if (!same) {
        QString why;
        opened = OpenPictureFile(path, {}, &why);
        if (!opened) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                MessageBoxEx(QStringLiteral("次のファイルは貼り付けられません（%1）。\n%2").arg(why, QDir::toNativeSeparators(path)),
                             MB_OK | MB_ICONERROR, {}, this);
            return false;
        }
    }
    // The slot's embedded object goes only now that the source is known to be there, and never
    // when the source is that object itself.
    const CFilePath ole = store->GetItemFileWithExt(item, slot, QStringLiteral(".ole"));
    if (QFileInfo(ole.text()).isFile() && !placeSamePath(ole.text(), path) && !store->DeleteItemFile(ole)) return false;

    if (!same) {
        if (CPhotoSaveAsideStore* kept = m_doc->GetPhotoFileStore(); kept && QFileInfo(target).isFile()) kept->PreUpdateFile(target);
        // A picture that does not decode whole is not trimmed (its grey would be taken for the
        // photo): it goes as it came, and the recording names it.
        const bool copied = (m_trimPhotos && !object && !drawing && FitPictureToSlot(item, slot, path, target)) ||
                            (CopyOpenedFile(*opened, target) && SetAttributesTree(CFilePath(target), 0x80));
        if (!copied) {
            if (!StringTable::contains(IDS_FILE_COPY_FAILED)) RegisterMainProgramStrings();
            MessageBoxId(IDS_FILE_COPY_FAILED, MB_OK | MB_ICONERROR, {}, this);
            return false;
        }
    }
    std::unique_ptr<CVidavuCntrItem> placedObject;
    if (object) {
        // The slot shows, prints and records the object's picture ("JPG" beside the ".ole").
        QString picture = store->GetItemFileWithExt(item, slot, QStringLiteral(".JPG")).text();
        if (!previous.isEmpty() && previous.compare(QFileInfo(picture).fileName(), Qt::CaseInsensitive) == 0)
            picture = QDir(m_doc->GetAlbumFolder()).filePath(previous);
        placedObject = std::make_unique<CVidavuCntrItem>(m_doc);
        // Loaded from the source: the object keeps the name it came with.
        const bool loaded = placedObject->LoadFromFile(path);
        if (loaded) {
            if (CPhotoSaveAsideStore* kept = m_doc->GetPhotoFileStore(); kept && QFileInfo(picture).isFile()) kept->PreUpdateFile(picture);
        }
        if (!loaded || !placedObject->RenderToFile(picture)) {
            if (!same) store->DeleteItemFile(CFilePath(target));
            MessageBoxId(IDS_AV_OLE_LOAD_FAILED, MB_OK | MB_ICONERROR, {}, this);
            return false;
        }
        placedObject->SetSlot(item, slot);
        recorded = picture;
    }
    if (slot == 1 && m_host.applyPhotoToFrame) m_host.applyPhotoToFrame(item, path);
    if (!m_doc->PlaceFramePicture(item, slot, recorded, 1, sourceName)) {
        // The recording can fail after the slot's row took the new name (its previous file is
        // gone by then), or when the name was the slot's already: the file the row names stays.
        QString named;
        store->GetPictureFile(item, slot, named);
        named = named.trimmed();
        const QString shown = object ? recorded : target;
        if (!named.isEmpty() && placeSamePath(QDir(m_doc->GetAlbumFolder()).filePath(named), shown)) {
            // The slot shows the new picture (an object's with its ".ole"); only its
            // registration with the photo is missing.
            if (!same && m_trimPhotos && !object && !drawing) FitPictureToSlot(item, slot, path, target);
            RefreshSlotPicture(item, slot);
            m_doc->SetModifiedFlag(true);
            MessageBoxEx(QString::fromUtf8(kPlacedNotRegistered), MB_OK | MB_ICONERROR, {}, this);
            return false;
        }
        if (!same) store->DeleteItemFile(CFilePath(target));
        if (object) store->DeleteItemFile(CFilePath(recorded));
        return false;
    }
    if (placedObject) {
        // Placed into the selected slot, the object is the current one; otherwise it is let go.
        const AlbumSelEntry first = m_selection.value(0);
        if ((first.type == AlbumSelEntry::Picture || first.type == AlbumSelEntry::SubPicture) && first.item == item && first.slot == slot) {
            if (const CPageHitRegion* region = FindVisibleRegion(first)) placedObject->OnChangeItemPosition(region->rect());
            adoptCurrentItem(std::move(placedObject), item, slot);
            repaintAll();
        }
    }
    // The recording copies the source's own bytes onto the slot's file (and makes the small
    // image from them): the cropped picture goes there again.
    if (!same && m_trimPhotos && !object && !drawing) FitPictureToSlot(item, slot, path, target);
    // Drawings get their small images from a rendering once the placing is done.
    if (QFileInfo(recorded).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0 && !m_vectorPictures.contains(recorded))
        m_vectorPictures << recorded;
    m_doc->SetModifiedFlag(true);
    return true;
}

bool CVidavuView::FitPictureToSlot(qint32 item, int slot, const QString& source, const QString& target)
{
    CLayoutCache* cache = m_doc ? m_doc->GetLayoutCache() : nullptr;
    if (!cache) return false;
    double l = 0, t = 0, r = 0, b = 0;
    if (!cache->GetPictureSlotRect(m_doc->GetPageStore()->GetItemLayout(item), slot, l, t, r, b, false)) return false;
    const qint64 w = std::llround((r - l) * 10000) + 1, h = std::llround((b - t) * 10000) + 1;
    // A drawing is never trimmed into a picture; a pipe or a device is never read.
    CPictureSource picture(source);
    if (!picture.IsReadable() || picture.IsDrawing()) return false;
    const QByteArray format = picture.Format();
    QImage image;
    if (!ReadWholePicture(picture.Reader(), &image)) return false;
    // The largest centred part with the slot's proportions.
    QRect part = image.rect();
    if (qint64(image.width()) * h > qint64(image.height()) * w) part.setWidth(int(qint64(image.height()) * w / h));
    else part.setHeight(int(qint64(image.width()) * h / w));
    part.moveCenter(image.rect().center());
    QImageWriter writer(target, format);
    writer.setQuality(95);
    return writer.write(image.copy(part));
}

bool CVidavuView::PlaceDroppedFiles(const QMimeData* data, qint32 layout, qint32 item, int slot)
{
    m_vectorPictures.clear();
    if (!m_doc || !data || !data->hasUrls()) return false;
    QStringList files;
    // Files the user pasted or dropped: each is the file its link leads to.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << PickedFilePath(url.toLocalFile());
    if (files.isEmpty()) return false;
    CAlbumPageStore* store = m_doc->GetPageStore();
    CItemDefinitionTable* photos = workPhotoStore();
    if (!layout) layout = store->GetItemLayout(item);
    bool result = false;
    if (files.size() == 1) {
        QString before;
        store->GetPictureFile(item, slot, before);
        if (PlaceFileInFrame(item, slot, files.first(), {})) {
            RunVectorPreviews();
            PostMessageTo(this, UM_ALBUMUPDATE, slot, item);
            result = true;
        }
        // Filling the album's last frame makes room for the next one.
        if (store->GetNextItem(item) == -1) {
            store->InsertItems(item, layout, 0, 1, 1, 1, 1);
            ShowPage(m_topPage, false, true);
        }
        qint32 xmlId = 0;
        store->GetXmlId(item, xmlId);
        int incomplete = 0;
        if (photos && xmlId > 0) photos->RecheckPhotoNecessaryFlag(xmlId, &incomplete);
        if (result && slot == 1) m_doc->NotifyPhotosChanged(before.isEmpty() ? 2 : 5, QString::number(xmlId));
    } else {
        CWaitCursor wait;
        if (GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), kPlaceOneMiB, true) <= 0) return false;
        CWaitProgressDlg progress(this);
        progress.SetMessage(QStringLiteral("画像貼り付け中・・・"));
        progress.SetRange(0, int(files.size()) + 1);
        progress.SetStep(1);
        progress.StepIt();
        progress.show();
        QString placed;
        qint32 lastPhoto = 0;
        qint32 target = item;
        for (const QString& file : std::as_const(files)) {
            // A new frame in front of the target takes each file, so the files keep their order.
            if (!store->InsertItems(target, layout, 1, 1, 1, 0, 0)) break;
            const qint32 frame = store->GetPrevItem(target);
            if (PlaceFileInFrame(frame, slot, file, {})) {
                QString xmlId;
                store->GetXmlIdText(frame, xmlId);
                if (slot == 1) placed += (placed.isEmpty() ? QString() : QStringLiteral(",")) + xmlId;
                lastPhoto = xmlId.toInt();
                progress.StepIt();
            } else {
                // The frame stays empty, behind the files that follow.
                target = frame;
            }
        }
        if (slot == 1 && !placed.isEmpty()) m_doc->NotifyPhotosChanged(2, placed);
        if (lastPhoto > 0 && m_doc->GetDrawingTitleLink() && m_host.setPhotoItemIds) m_host.setPhotoItemIds(lastPhoto);
        m_doc->GetPageIndex()->Paginate();
        progress.hide();
        RunVectorPreviews();
        PostMessageTo(this, UM_ALBUMUPDATE, slot, -1);
        result = true;
    }
    // The next choice of a picture file starts where these came from.
    if (result) m_doc->SetLastPictureFolder(QFileInfo(files.last()).absolutePath());
    return result;
}

void CVidavuView::RedrawFramePicture(qint32 item, int slot) { RefreshSlotPicture(item, slot); }

int CVidavuView::RunVectorPreviews()
{
    if (m_vectorPictures.isEmpty()) return 0;
    const QStringList files = std::exchange(m_vectorPictures, {});
    CSvgPreviewDlg previews(this);
    previews.SetFileStore(m_doc ? m_doc->GetPhotoFileStore() : nullptr);
    if (previews.Run(files) <= 0) return 0;
    previews.exec();
    return previews.DoneCount();
}
