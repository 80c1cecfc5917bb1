// The album document: photos of the work and picture files placed into album frames.
#include "vidavudoc.h"

#include "fileutils.h"
#include "messagebox.h"
#include "moveconfirmdlg.h"
#include "photoplacingrun.h"
#include "photosaveasidestore.h"
#include "progressdlg.h"
#include "resourcestrings.h"
#include "stringtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <optional>

namespace {

enum : int {
    IDS_FOLDER_PASTE = 62555,
    IDS_XMLID_FAILED = 62541,
    IDS_XML_UPDATE_FAILED = 62580,
    IDS_ALBUM_MAKING = 62638,
};

void registerPlacementStrings()
{
    if (!StringTable::contains(IDS_DELETE_FAILED)) RegisterMainProgramStrings();
    if (StringTable::contains(IDS_ALBUM_MAKING)) return;
    StringTable::add({
        {IDS_FOLDER_PASTE, "フォルダの貼り付けは出来ません\n<%s>"},
        {IDS_XMLID_FAILED, "XML IDの取得に失敗しました。"},
        {IDS_XML_UPDATE_FAILED, "XML情報の更新に失敗しました。"},
        {IDS_ALBUM_MAKING, "アルバム作成中"},
    });
}

}  // namespace

IFramePictureServices* CVidavuDoc::PictureServices() const { return dynamic_cast<IFramePictureServices*>(m_workPhotoStore); }

int CVidavuDoc::PlacePhotoIds(const QList<qint32>& photoIds, qint32 targetFrame, int mode)
{
    SetPhotosToPlace(photoIds);
    return PlacePhotosInFrames(targetFrame, mode);
}

int CVidavuDoc::AskMove(qint32 photoId, bool* forAll)
{
    *forAll = false;
    QString small;
    if (m_workPhotoStore) {
        const QString file = m_workPhotoStore->GetPhotoFileName(QString::number(photoId));
        if (!file.isEmpty()) small = CAlbumPageStore::GetThumbnailPath(CFilePath(QDir(m_albumFolder).filePath(file))).text();
    }
    if (m_moveQuestion) return m_moveQuestion(photoId, small, forAll);
    CMoveConfirmDlg dialog;
    dialog.SetImagePath(small);
    const int shown = dialog.exec();
    *forAll = dialog.IsApplyToAll();
    return shown == 0 ? CMoveConfirmDlg::AnswerCancel : dialog.GetAnswer();
}

int CVidavuDoc::PlacePhotosInFrames(qint32 targetFrame, int mode)
{
    registerPlacementStrings();
    const QList<qint32> ids = std::exchange(m_photosToPlace, {});
    CAlbumPageStore* pages = m_pageStore.get();
    if (pages->IndexOfItem(targetFrame) < 0) return 0;

    // The work list: a photo id to place, or its negation to move a photo already placed.
    QList<qint32> work;
    int lastAnswer = CMoveConfirmDlg::AnswerCancel;
    bool forAll = false;
    for (qint32 id : ids) {
        if (id <= 0) continue;
        qint32 holder = 0;
        if (mode == 1 || !pages->FindXmlLink(id, holder) || holder == 0) {
            work << id;
            continue;
        }
        for (;;) {
            if (!forAll) lastAnswer = AskMove(id, &forAll);
            if (lastAnswer == CMoveConfirmDlg::AnswerYes) {
                work << -id;
                break;
            }
            if (lastAnswer == CMoveConfirmDlg::AnswerNo) break;
            if (MessageBoxEx(QStringLiteral("キャンセルします。よろしいですか？"), MB_YESNO | MB_ICONQUESTION) == IDYES) return 0;
            forAll = false;
        }
    }
    if (work.isEmpty()) return 0;

    // The photo rows of the run through one lookup of the photo database and statements
    // prepared once; the page store writes a slot's photo flags through it too.
    std::optional<CPhotoPlacingRun> run;
    if (m_workPhotoStore) run.emplace(m_workPhotoStore);
    CPhotoPlacingRun* const outerRun = pages->GetPhotoRun();
    if (run) pages->SetPhotoRun(&*run);
    // Placing makes and deletes no file of the album folder (a move does: the listing goes
    // before the first one), so the frames' text files are looked up in one listing.
    QSet<QString> listing;
    for (const QString& name : QDir(m_albumFolder).entryList(QDir::Files | QDir::Hidden, QDir::NoSort)) listing.insert(name);
    if (!m_albumFolder.isEmpty()) pages->SetFolderListing(&listing);
    const auto endRun = qScopeGuard([pages, outerRun] {
        pages->SetPhotoRun(outerRun);
        pages->SetFolderListing(nullptr);
    });

    CProgressDlg progress;
    progress.SetCancelMode(0);
    progress.Create();
    progress.SetMessage(StringTable::text(IDS_ALBUM_MAKING));
    progress.SetRange(0, int(work.size()) + 2);
    progress.SetStep(1);
    progress.SetPos(0);

    // A frame of the layout behind the frame, made when the frame is the album's last. A frame
    // that the next photo fills right away gets no empty photo of its own (it would only be
    // replaced); the one left over at the end is a normal empty frame.
    qsizetype remaining = work.size();
    // A photo whose files the store cannot give has nothing to place: it gets no frame and no
    // link (the lists would mark it used), and the user is told once at the end.
    QStringList unreadable;
    auto readable = [this, &run, &unreadable](qint32 photo) {
        const bool ok = run && run->IsOpen() ? run->GetPhotoFiles(photo, nullptr, nullptr, nullptr) == 0
                                             : m_workPhotoStore &&
                                                   m_workPhotoStore->GetPhotoFiles(QString::number(photo), nullptr, nullptr, nullptr, nullptr, nullptr) == 0;
        if (!ok) unreadable << QString::number(photo);
        return ok;
    };
    auto ensureNext = [pages, &remaining](qint32 frame) {
        if (pages->GetNextItem(frame) == -1) pages->InsertItems(frame, pages->GetItemLayout(frame), 0, 1, remaining <= 1 ? 1 : 0, 0, 0);
    };
    int result = 0;
    QList<qint32> replaced;
    QString placed;
    qint32 target = targetFrame;
    for (qint32 entry : std::as_const(work)) {
        if (progress.CheckCancelButton()) break;
        if (target <= 0) {
            // Past the last frame (a move left the target behind the album's end).
            const qint32 last = pages->GetItem(pages->GetItemCount() - 1);
            if (pages->GetNextItem(last) == -1) pages->InsertItems(last, pages->GetItemLayout(last), 0, 1, 0, 0, 0);
            target = pages->GetNextItem(last);
            if (target <= 0) break;
        }
        const qint32 photo = entry > 0 ? entry : -entry;
        if (entry > 0) {
            if (!readable(photo)) {
                --remaining;
                progress.StepIt();
                continue;
            }
            qint32 into = target;
            if (mode == 0 && !pages->IsFrameEmpty(target)) {
                // The target keeps its photo: a new frame in front of it takes this one.
                if (!pages->InsertItems(target, pages->GetItemLayout(target), 1, 1, 0, 0, 0)) break;
                into = pages->GetPrevItem(target);
            } else {
                ensureNext(target);
            }
            QString former;
            pages->GetXmlIdText(into, former);
            replaced << former.toInt();
            PlacePhotoInFrame(into, photo, former);
            target = pages->GetNextItem(into);
        } else {
            pages->SetFolderListing(nullptr);
            qint32 source = 0;
            pages->FindXmlLink(photo, source);
            if (source == 0) {
                // Taken out of the album since the question: placed as a new one.
                if (!readable(photo)) {
                    --remaining;
                    progress.StepIt();
                    continue;
                }
                QString former;
                pages->GetXmlIdText(target, former);
                replaced << former.toInt();
                ensureNext(target);
                PlacePhotoInFrame(target, photo, former);
                target = pages->GetNextItem(target);
            } else if (source == target || source == pages->GetPrevItem(target)) {
                target = pages->GetNextItem(source);
            } else if (pages->GetItemLayout(source) == pages->GetItemLayout(target)) {
                const bool emptyTarget = pages->IsFrameEmpty(target);
                pages->MoveItemBefore(source, target);
                if (emptyTarget) pages->DeleteItem(target, 1, 1);
                result = 1;
                target = pages->GetNextItem(source);
            } else {
                if (pages->MoveFramePhoto(source, target)) result = 1;
                target = pages->GetNextItem(target);
            }
        }
        placed += QString::number(photo) + QLatin1Char(',');
        --remaining;
        progress.StepIt();
    }

    // Photos whose frame was given to another photo are in the album no more.
    if (m_workPhotoStore) {
        for (qint32 id : std::as_const(replaced)) {
            qint32 frame = 0;
            if (id > 0 && (!pages->FindXmlLink(id, frame) || frame == 0)) m_workPhotoStore->SetAlbumAttached(QString::number(id), 0);
        }
    }
    m_pageIndex.Paginate(1, 0);
    progress.SetPos(int(work.size()) + 1);
    if (result) emit albumSelectionReset();
    if (!placed.isEmpty()) NotifyPhotosChanged(1, placed);
    progress.SetPos(int(work.size()) + 2);
    progress.DestroyProgress();
    if (!unreadable.isEmpty())
        MessageBoxEx(QStringLiteral("写真のファイルを写真データベースから読み込めないため、次の写真は配置できませんでした。\n") + unreadable.join(QLatin1Char(',')),
                     MB_OK | MB_ICONEXCLAMATION);
    return result;
}

int CVidavuDoc::PlacePhotoInFrame(qint32 frame, qint32 photoId, const QString&)
{
    CAlbumPageStore* pages = m_pageStore.get();
    const QString id = QString::number(photoId);
    QList<CFramePictureEntry> entries;
    pages->GetPictureEntries(frame, entries);
    const int count = pages->GetItemPictureCount(frame);
    int figureSlots = 0;  // slots the photo has a picture row for
    // The photo row once: its picture (slot 1) and where it came from.
    QString masterPath, masterName, photoFile;
    CPhotoPlacingRun* run = pages->GetPhotoRun();
    if (run && run->Table() != m_workPhotoStore) run = nullptr;
    const bool read = run ? run->GetPhotoFiles(photoId, &masterPath, &masterName, &photoFile) == 0
                          : m_workPhotoStore && m_workPhotoStore->GetPhotoFiles(id, &masterPath, &masterName, &photoFile, nullptr, nullptr) == 0;
    // Without its files the photo has nothing to show here: the frame stays as it is, unlinked.
    if (!read) return 0;
    const QString master = CombinePath(CFilePath(masterPath), CFilePath(masterName)).text();
    for (int slot = 1; slot <= count; ++slot) {
        const QString shown = slot == 1 ? photoFile : m_workPhotoStore ? m_workPhotoStore->GetPictureFileName(photoId, slot) : QString();
        if (m_workPhotoStore && slot > 1) {
            // Counted only for a layout with reference-figure slots (most have one picture).
            if (figureSlots == 0) figureSlots = qMax(0, m_workPhotoStore->CountReferenceFigures(id)) + 1;
            while (figureSlots < slot) {
                if (m_workPhotoStore->AddReferenceFigure(id, QString()) < 0) break;
                ++figureSlots;
            }
        }
        // A slot without a link row of its own gets one, so the photo is linked in every slot.
        const bool linked = slot <= entries.size() && !entries.at(slot - 1).xmlId.trimmed().isEmpty();
        pages->SetXmlLink(frame, slot, id, linked ? 0 : 1);
        QString before;
        pages->GetPictureFile(frame, slot, before);
        if (!shown.isEmpty()) {
            pages->SetPictureExFile(frame, slot, slot == 1 ? master : QDir(m_albumFolder).filePath(shown));
            pages->SetPictureFile(frame, slot, shown);
        } else if (!before.isEmpty()) {
            // The frame's former photo had a picture here; this photo has none.
            pages->SetPictureFile(frame, slot, QString());
            pages->SetPictureExFile(frame, slot, QString());
        }
    }
    IFramePictureServices* services = PictureServices();
    const qint32 layout = pages->GetItemLayout(frame);
    for (int i = 0, texts = pages->GetItemTextCount(frame); i < texts && services; ++i) {
        const int box = m_layoutCache->GetTextSlotIndexAt(layout, i);
        if (pages->TextFileExists(frame, box)) services->RebuildTextRows(*this, frame, box);
    }
    return 1;
}

int CVidavuDoc::PlaceFramePicture(qint32 frame, int slot, QString& sourcePath, int deletePrevious, const QString& givenName)
{
    registerPlacementStrings();
    const QFileInfo source(sourcePath);
    if (!source.isFile()) {
        MessageBoxEx(StringTable::text(IDS_FOLDER_PASTE).replace(QStringLiteral("%s"), sourcePath), MB_OK);
        return 0;
    }
    CAlbumPageStore* pages = m_pageStore.get();
    QString previous;
    pages->GetPictureFile(frame, slot, previous);
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    const CFilePath newPath = pages->GetItemFileWithExt(frame, slot, suffix);
    const QString newName = newPath.GetFileName().text();
    const QString record = givenName.isEmpty() ? sourcePath : QDir(source.absolutePath()).filePath(givenName);
    pages->SetPictureExFile(frame, slot, record);
    if (previous.compare(newName, Qt::CaseInsensitive) != 0) {
        if (deletePrevious && !previous.isEmpty()) {
            const QString old = QDir(m_albumFolder).filePath(previous);
            if (QFileInfo(old).isFile()) {
                CPhotoSaveAsideStore* store = GetPhotoFileStore();
                // A file whose saved state could not be kept would be lost on a discard.
                const bool kept = !store || store->PreUpdateFile(old) != 0;
                if (!kept || !QFile::remove(old)) {
                    MessageBoxId(IDS_DELETE_FAILED, MB_OK | MB_ICONERROR);
                    return 0;
                }
            }
        }
        pages->SetPictureFile(frame, slot, newName);
    }
    if (!RefreshSlotPicture(frame, slot, sourcePath, givenName, 1)) return 0;
    sourcePath = newPath.text();
    return 1;
}

int CVidavuDoc::UpdateSlotPhotoRecord(qint32 frame, int slot)
{
    registerPlacementStrings();
    CAlbumPageStore* pages = m_pageStore.get();
    QString file;
    pages->GetPictureFile(frame, slot, file);
    QList<CFramePictureEntry> entries;
    if (!pages->GetPictureEntries(frame, entries) || slot < 1 || slot > entries.size()) {
        MessageBoxId(IDS_XMLID_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    const QString xmlId = entries.at(slot - 1).xmlId.trimmed();
    if (!m_workPhotoStore || m_workPhotoStore->SetPictureFileName(xmlId, file, slot == 1 ? -1 : slot - 1) != 0) {
        MessageBoxId(IDS_XML_UPDATE_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CVidavuDoc::RefreshSlotPicture(qint32 frame, int slot, const QString& source, const QString& givenName, int flag)
{
    UpdateSlotPhotoRecord(frame, slot);
    CAlbumPageStore* pages = m_pageStore.get();
    QString file, link;
    pages->GetPictureFile(frame, slot, file);
    pages->GetXmlIdText(frame, link);
    IFramePictureServices* services = PictureServices();
    if (!services) return 1;
    const QString stored = file.isEmpty() ? QString() : QDir(m_albumFolder).filePath(file);
    return services->RegisterSlotPicture(*this, stored, link, slot, file.isEmpty() ? QString() : source, givenName, flag, &m_pendingNames);
}
