// Reference drawings in the photo detail screen: delete or move out, exchange, add or replace,
// and the photo's reference and necessary flags that follow them.
#include "photodetaildlg.h"
#include "regularfile.h"
#include "argtext.h"

#include "detailnavigators.h"
#include "filepath.h"
#include "messagebox.h"
#include "photoregistrar.h"
#include "picturesource.h"
#include "programfolder.h"
#include "refdrawinglistctrl.h"
#include "thumbstripctrl.h"
#include "vidavudoc.h"
#include "treephotonavigator.h"
#include "waitcursor.h"
#include "workalbumside.h"
#include "workphotostore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// The chooser lives in a function-local static, made at the first call. The returned reference
// lets SetDetailTemplateChooser replace it and createFromTemplate test and call it. It starts
// empty, and an empty one means that a file dialog asks.
std::function<QString()>& templateChooser()
{
    static std::function<QString()> chooser;
    return chooser;
}

// Linear scan that gives the first row holding the photo, or -1 when the list does not show it.
int photoRow(const CMarkListCtrl* list, quint32 photo)
{
    for (int r = 0; r < list->count(); ++r)
        if (list->RowPhotoId(r) == photo) return r;
    return -1;
}

// Finds the album frame the photo is linked to and, on request, how many picture places that frame
// has. When it returns false, places has not been written, so callers start it at 0 and a missing
// link then counts as a frame without places. The count is compared directly with slots: 3 places
// cover slots 1 to 3, which are the photo's own picture and two drawings.
bool frameOf(CWorkPhotoStore* store, quint32 photo, int* frame, int* places)
{
    IWorkAlbumSide* side = store ? store->GetAlbumSide() : nullptr;
    if (!side || !side->FindXmlLink(qint32(photo), frame)) return false;
    if (places) *places = side->GetPicturePlaceCount(*frame);
    return true;
}
}  // namespace

void SetDetailTemplateChooser(std::function<QString()> chooser) { templateChooser() = std::move(chooser); }

// Row is the slot minus 2, so a caller may pass m_currentSlot - 2 unchecked: slot 1 gives row -1,
// and the range test answers false. The answer comes from the loaded navigator entry and not from
// the disk, which is why deleteDrawing also tests that the file exists.
bool CPhotoDetailDlg::HasDrawingFile(int row) const
{
    return m_drawingNav && row >= 0 && row < m_drawingNav->GetCount() && !m_drawingNav->GetThumbnailPath(row).isEmpty();
}

// Describes the photo whose drawings the strip and the navigator hold at this moment. Callers that
// want to know whether an operation changed the answer ask once before it and again after
// ReloadDrawingStrip.
bool CPhotoDetailDlg::HasAnyDrawingFile() const
{
    for (int r = 0; r < m_drawingStrip->count(); ++r)
        if (HasDrawingFile(r)) return true;
    return false;
}

// A later call for the same photo overwrites the earlier value, so the change set ends up with the
// last one. The navigator entry is changed too, with any non-zero value taken as 1, before the
// marks are refreshed.
void CPhotoDetailDlg::SetReferenceFlag(quint32 photo, int value)
{
    m_referenceFlagSet.insert(photo, value);
    if (m_photoNav) SetEntryReferenceFlag(*m_photoNav, m_albumFolder, m_photoNav->FindEntry(photo), value != 0 ? 1 : 0);
    RefreshPhotoMarks(photo);
}

// Call it after the strip has been reloaded, because it judges the current photo by the drawings
// that are left. Only the current photo's reference flag can change here, and only to 0; newPhoto
// just joins the change set.
void CPhotoDetailDlg::AddNewPhoto(quint32 newPhoto)
{
    m_newPhotoSet.insert(newPhoto, 1);
    if (m_drawingStrip->count() == 0) {
        RefreshPhotoMarks(m_currentPhoto);
        SetReferenceFlag(m_currentPhoto, 0);
    } else if (!HasAnyDrawingFile()) {
        SetReferenceFlag(m_currentPhoto, 0);
    }
}

// Without a store, or when the store's recheck reports failure, neither the change set nor the
// marks are touched.
void CPhotoDetailDlg::RecordNecessaryRecheck(quint32 photo)
{
    int incomplete = 0;
    CWorkPhotoStore* store = GetWorkPhotoStore();
    if (!store || !store->RecheckPhotoNecessaryFlag(qint32(photo), &incomplete)) return;
    // What the lists' incomplete mark shows: 1 while a necessary item is still empty.
    m_necessaryFlagSet.insert(photo, incomplete);
    RefreshPhotoMarks(photo);
}

int CPhotoDetailDlg::moveDrawingOut(quint32 photo, int slot)
{
    CWorkPhotoStore* store = GetWorkPhotoStore();
    // The store counts drawings from 1 while slots count the photo's own picture first, so slot 3
    // is figure 2.
    const int id = store ? store->MoveFigureToNewPhoto(QString::number(photo), slot - 1) : -1;
    if (id <= 0) {
        MessageBoxEx(QStringLiteral("参考図移動に失敗しました。"), MB_OK | MB_ICONERROR, {}, this);
        return -1;
    }
    // Written only after the move worked, because the entry has to name the photo that the move
    // created.
    RecordDrawingMoved(photo, slot, quint32(id));
    return id;
}

// Takes back what moveDrawingOut did: newPhoto's picture returns to the given slot of photo, and
// newPhoto is deleted. False means that the restore was not completed.
bool CPhotoDetailDlg::restoreDrawingFromPhoto(quint32 photo, int slot, quint32 newPhoto)
{
    CWorkPhotoStore* store = GetWorkPhotoStore();
    if (!store || slot < 2) return false;
    const QString p = QString::number(photo);
    // An empty drawing at the end, moved down to the slot the drawing left, then the photo's
    // picture exchanged into it; the photo made from the drawing is then empty and goes.
    const int last = store->AddReferenceFigure(p, QString());
    if (last < 0) return false;
    // The name is asked from the store at each use and not kept, since every step of the loop
    // below can change which file a slot has. A slot without a file gives an empty path.
    auto path = [&](int k) {
        const QString name = store->GetPictureFileName(qint32(photo), k);
        return name.isEmpty() ? QString() : QDir(m_albumFolder).filePath(name);
    };
    // Runs from the end towards the slot, so the empty drawing travels down one place at a time.
    // With last = 3 and slot = 2 the new drawing is in slot 4: k = 4 handles slots 3 and 4, k = 3
    // handles slots 2 and 3, and slot 2 is then the empty one.
    for (int k = last + 1; k > slot; --k) store->RenamePhotoFiles(CFilePath(path(k - 1)), CFilePath(path(k)), qint32(photo), qint32(photo), k - 1, k, 0, 1);
    // The photo may be deleted only after the exchange has succeeded; until then it still holds
    // the drawing's picture.
    if (store->ExchangeMainPicture(qint32(newPhoto), qint32(photo), slot) != 1) return false;
    store->DeletePhoto(QString::number(newPhoto));
    return true;
}

// Takes one of two ways. A drawing without a place in an album frame becomes a photo of its own,
// while one that fills a place of the frame is backed up and deleted. Both ask first when the
// photo is in the album, and both write their undo entries as one group.
void CPhotoDetailDlg::deleteDrawing(int row)
{
    if (m_busy || !HasDrawingFile(row) || !QFileInfo::exists(m_drawingNav->GetFilePath(row))) return;
    // From here on each way out has to clear m_busy again, including the two where the user
    // declines; otherwise the commands that test it would stay without effect.
    setBusy(true);
    // Photo, slot and current slot are copied now, because the reloads and selections further down
    // can change the members and the navigator entries they come from.
    const quint32 p = m_currentPhoto;
    const int s = int(m_drawingNav->GetEntryValue(row));
    const int c = m_currentSlot;
    CWorkPhotoStore* store = GetWorkPhotoStore();
    const bool placed = m_photoNav && m_photoNav->IsKindOne(m_photoNav->FindEntry(p));
    int frame = 0, pictures = 0;
    frameOf(store, p, &frame, &pictures);
    auto reloadForSource = [this] {
        m_firstVisible = -1;
        ReloadPhotoColumn();
        ReloadDrawingStrip();
    };
    // Has to run after the reload, as it reads the new row count. If the removed drawing was the
    // current one, the row before it is chosen, otherwise the row that moved into its place,
    // limited to the last row. Removing current row 1 selects row 0; removing row 2 of three while
    // another is current gives 2, cut to 1. A target below 0 selects nothing.
    auto selectAfter = [&] {
        const int left = m_drawingStrip->count();
        int target = c == row + 2 ? row - 1 : row;
        if (target >= left) target = left - 1;
        if (target >= 0) SelectDrawingRow(target);
    };
    // If the frame has 3 picture places, slots 2 and 3 belong to it and take the deleting branch,
    // while slot 4 lies outside and is moved out. If no frame was found, pictures is still 0 and
    // every slot is moved out.
    if (!placed || s > pictures) {
        if (placed && MessageBoxEx(QStringLiteral("未仕分けへ移動します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {},
                                   this) != IDYES) {
            m_busy = 0;
            return;
        }
        BeginUndoGroup(p, s, {});
        undoPaneEntry(PhotoUndoEntry{-9, qint64(p), quint32(s), {}});  // the item pane keeps its drawing values
        const int id = moveDrawingOut(p, s);
        // The folder number compared with differs by tree: 0 in tree mode 2, -1 in the others.
        // When that folder is the one shown, the photo column must be reloaded as well, not just
        // the strip.
        const bool unsortedShown = m_sourceKind == kSourceTree && m_folderId == (m_treeMode == 2 ? 0 : -1);
        if (placed || unsortedShown) {
            reloadForSource();
        } else {
            m_firstVisible = -1;
            ReloadDrawingStrip();
        }
        // For a photo outside the album whose first drawing was the current one, the selection
        // goes back to the photo's own row instead of to another drawing.
        if (!placed && c == 2)
            SelectPhotoRow(photoRow(m_photoColumn, p));
        else
            selectAfter();
        EndUndoGroup(p, s, {});
        // Comes after the reload above because AddNewPhoto looks at the rows left in the strip.
        // After a failed move id is -1 and no photo is added, but the undo group has still been
        // closed.
        if (id > 0) AddNewPhoto(quint32(id));
        RecordNecessaryRecheck(p);
    } else {
        if (MessageBoxEx(QStringLiteral("アルバムに貼り付いている参考図の為、未仕分けへは移動せずに、削除されます。\n削除してもよろしいですか？"),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}, this) != IDYES) {
            m_busy = 0;
            return;
        }
        // Remembered before anything is removed, so that the reference flag is written at the end
        // only if the photo gained or lost its last drawing file.
        const bool before = HasAnyDrawingFile();
        BeginUndoGroup(p, s, {});
        // The deleted drawing's files, each with a copy in the undo folder first (a "DEL" file
        // entry); a file that could not be copied is not deleted.
        QStringList doomed;
        const QString drawingFile = QFileInfo(m_drawingNav->GetFilePath(row)).fileName();
        // The companion shares the drawing's base name: "P12_3.jpg" goes with "P12_3.ole". It is
        // handled only if it exists, and the small image is backed up and deleted with the drawing
        // file alone.
        const QString companion = QFileInfo(drawingFile).completeBaseName() + QStringLiteral(".ole");
        for (const QString& name : {drawingFile, companion}) {
            if (name != drawingFile && !QFileInfo::exists(QDir(m_albumFolder).filePath(name))) continue;
            const QString copy = MakeUndoCopyName(name);
            if (copy.isEmpty() || !BackupToUndo(name, copy, name == drawingFile)) continue;
            AddUndoEntry({1, qint64(p), quint32(s), QStringLiteral("DEL=%1,ORG=%2,ZOOM=0,INTENSITY=0,CONTRAST=0,GAMMA=100").arg(copy, name)});
            doomed << name;
        }
        // The frame picture and the row are recorded while the frame still names the file; the
        // calls below clear that name.
        RecordFramePicture(p, s);
        undoPaneEntry(PhotoUndoEntry{-9, qint64(p), quint32(s), {}});
        RecordDrawingRow(p, s);
        if (IWorkAlbumSide* side = store ? store->GetAlbumSide() : nullptr) {
            // The frame number is valid here: this branch needs s <= pictures, and pictures is
            // above 0 only when frameOf found the link.
            side->SetPictureFile(frame, s, {});
            side->SetPictureExFile(frame, s, {});
        }
        for (const QString& name : std::as_const(doomed)) DeleteAlbumFile(name, name == drawingFile);
        reloadForSource();
        SelectDrawingRow(qMin(row, m_drawingStrip->count() - 1));
        EndUndoGroup(p, s, {});
        RecordNecessaryRecheck(p);
        if (HasAnyDrawingFile() != before) SetReferenceFlag(p, HasAnyDrawingFile() ? 1 : 0);
    }
    const int r = photoRow(m_photoColumn, p);
    // After the reload the photo may no longer be in the column, and then there is nothing to
    // scroll to.
    if (r >= 0) m_photoColumn->scrollToItem(m_photoColumn->item(r));
    m_busy = 0;
    OnIdle();
}

// Rows count from 0, the question shows them from 1, and the undo entries and SwapDrawings take
// slots, which are the row plus 2. Dropping row 0 on row 2 asks about drawings 1 and 3 and
// exchanges slots 2 and 4.
void CPhotoDetailDlg::swapRequest(int from, int to)
{
    if (m_busy || from < 0 || to < 0 || from == to) return;
    if (MessageBoxEx(QStringLiteral("参考図 %1 と 参考図 %2 を入れ替えますか？").arg(rz::argText(from + 1), rz::argText(to + 1)),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}, this) != IDYES)
        return;
    const quint32 p = m_currentPhoto;
    undoPaneEntry(PhotoUndoEntry{-12, qint64(p), 0, {}});  // the item pane saves and reloads
    int frame = 0, pictures = 0;
    const bool placed = m_photoNav && m_photoNav->IsKindOne(m_photoNav->FindEntry(p)) && frameOf(GetWorkPhotoStore(), p, &frame, &pictures);
    int kind;
    // When both slots lie within the frame's places, a plain exchange entry is enough even if one
    // of them is empty. With 3 places, rows 0 and 1 (slots 2 and 3) qualify, but row 2 (slot 4)
    // does not and the files decide.
    if (placed && pictures >= from + 2 && pictures >= to + 2) {
        kind = 0;
    } else {
        const bool a = HasDrawingFile(from), b = HasDrawingFile(to);
        kind = a && b ? 0 : (a ? -1 : 1);
    }
    if (kind == 0) {
        RecordDrawingSwap(p, from + 2, to + 2);
    } else if (kind == -1) {
        // Only the dragged row has a file, so the step needs several entries; the group makes them
        // one step for やり直し.
        BeginUndoGroup(p, from + 2, {});
        RecordSlotEmptied(p, to + 2);
        RecordDrawingSwap(p, from + 2, to + 2);
        RecordDrawingCopy(p, from + 2, to + 2);
        EndUndoGroup(p, from + 2, {});
    }
    SwapDrawings(p, from + 2, to + 2);
    SelectDrawingRow(to);
}

// Writes no undo entry itself; swapRequest records the exchange before calling it. Returns 0 for a
// slot below 1 or when there is no navigator or store, otherwise the store's own result.
int CPhotoDetailDlg::SwapDrawings(quint32 photo, int slotA, int slotB)
{
    if (slotA < 1 || slotB < 1 || !m_drawingNav) return 0;
    CWorkPhotoStore* store = GetWorkPhotoStore();
    if (!store) return 0;
    // The file paths below come from the drawing navigator, so it must hold this photo's drawings
    // first. If it stands on another photo, it is switched and loaded again.
    if (static_cast<CDrawingNavigator*>(m_drawingNav.get())->CurrentPhoto() != photo) {
        static_cast<CDrawingNavigator*>(m_drawingNav.get())->SetCurrentPhoto(photo);
        m_drawingNav->Load();
    }
    // A slot without a file is passed to the store as an empty path, which is how a drawing can
    // change places with an empty row.
    const QString a = HasDrawingFile(slotA - 2) ? m_drawingNav->GetFilePath(slotA - 2) : QString();
    const QString b = HasDrawingFile(slotB - 2) ? m_drawingNav->GetFilePath(slotB - 2) : QString();
    const int rc = store->RenamePhotoFiles(CFilePath(a), CFilePath(b), qint32(photo), qint32(photo), slotA, slotB, 0, 1);
    ReloadDrawingStrip();
    RecordNecessaryRecheck(photo);
    return rc;
}

namespace {
// What became of a file chosen as a drawing.
struct PlacedDrawing {
    bool placed = false;
    QString refusal;  // why the file is no drawing (nothing was copied); empty for a failed copy
    int outside = 0;  // references to other files or addresses taken out of a drawing's text
};

// Copies a picture into the album folder under name and makes its small image. The file is
// opened once through the picture door and what was judged there is what is written: a pipe or a
// device is never read, a link out of its folder never followed, a drawing keeps its own text
// only. Nothing is left half-written.
PlacedDrawing placeDrawingFile(CPhotoDetailDlg* screen, const QString& source, const QString& name)
{
    PlacedDrawing result;
    CPictureSource picture(source);
    // Judged before anything in the album folder is touched, so a refused file leaves the existing
    // drawing as it was.
    if (!picture.IsReadable()) {
        result.refusal = picture.Why();
        return result;
    }
    const QString target = QDir(screen->GetAlbumFolder()).filePath(name);
    // Must come before the write, while the file and its small image still have their old content
    // to keep.
    screen->PreUpdateFile(name, true);
    CWholeFileSave out(target);
    if (!out.open(QIODevice::WriteOnly)) return result;
    if (!WriteJudgedPicture(picture, out)) {
        out.cancelWriting();
        return result;
    }
    if (!out.commit()) return result;
    result.outside = picture.OutsideReferences();
    // Made after the commit because it is built from the album file of that name. If no small
    // image can be made, a placeholder is drawn; the drawing counts as placed either way.
    if (!screen->MakeSmallImage(name, 0, 0, 100)) screen->RenderToSmallImage(0, name);
    result.placed = true;
    return result;
}

// Says why a chosen file did not become a drawing, or which references its text lost.
bool tellPlaced(QWidget* parent, const PlacedDrawing& placed, const QString& source)
{
    // The result tells the caller whether to go on. Removed references only bring up a notice, and
    // the answer is still true.
    if (!placed.placed) {
        if (placed.refusal.isEmpty())
            MessageBoxEx(QStringLiteral("ファイルのコピーに失敗しました。"), MB_OK | MB_ICONERROR, {}, parent);
        else
            MessageBoxEx(QStringLiteral("参考図にできないファイルです（%1）。\n%2").arg(placed.refusal, QDir::toNativeSeparators(source)),
                         MB_OK | MB_ICONEXCLAMATION, {}, parent);
        return false;
    }
    if (placed.outside > 0)
        MessageBoxEx(QStringLiteral("図面からほかのファイルやアドレスを参照する記述を取り除いて取り込みました。\n") + QFileInfo(source).fileName(),
                     MB_OK | MB_ICONINFORMATION, {}, parent);
    return true;
}

// The name is built from the last part of the album item path (or "P"), the photo number, the slot
// and the source's extension: photo 12, slot 3 and "plan.jpg" with prefix "P" give "P12_3.jpg". A
// source without an extension gets a name without a dot.
QString drawingName(CWorkPhotoStore* store, quint32 photo, int slot, const QString& source)
{
    const QString prefix = store && store->GetAlbumSide() ? QFileInfo(store->GetAlbumSide()->GetAlbumItemPath()).fileName() : QStringLiteral("P");
    const QString suffix = QFileInfo(source).suffix();
    return QStringLiteral("%1%2_%3").arg(prefix.isEmpty() ? QStringLiteral("P") : prefix, QString::number(photo), QString::number(slot)) +
           (suffix.isEmpty() ? QString() : u'.' + suffix);
}
}  // namespace

int CPhotoDetailDlg::AddDrawing(quint32 photo, int slot, const QString& file, const QString& title)
{
    CWorkPhotoStore* store = GetWorkPhotoStore();
    if (!store) return 0;
    // Written before the file is placed; if placing fails, just this one entry is taken off again,
    // and the caller's group stays open.
    RecordDrawingBackup(photo, slot, 0, u'.' + QFileInfo(file).suffix());
    const bool before = HasAnyDrawingFile();
    const QString name = drawingName(store, photo, slot, file);
    if (!tellPlaced(this, placeDrawingFile(this, file, name), file)) {
        DiscardUndoEntry(false);
        return 0;
    }
    const int n = store->AddReferenceFigure(QString::number(photo), name);
    if (n > 0) {
        PictureInfo info;
        info.PhotoID = QString::number(photo);
        // The store returns the figure number, counted from 1, and the slot is one higher: the
        // third drawing comes back as 3 and sits in slot 4.
        info.Slot = n + 1;
        // The stored values are read first, so that the write below changes only the title and the
        // origin of the file.
        store->ReadPictureInfo(&info);
        if (!title.isEmpty()) {
            info.Title = title;
        } else {
            // Named here, where it comes in: the delivery would refuse the whole set for it at its end.
            QStringList taken;
            info.Title = CPhotoRegistrar::WithoutUndeliverableChars(QFileInfo(file).completeBaseName(), &taken);
            if (!taken.isEmpty())
                MessageBoxEx(QStringLiteral("ファイル名に納品データに出力できない文字が含まれていた為、その文字を取り除いて参考図タイトルとしました。\n%1: %2")
                                 .arg(info.Title, taken.join(QStringLiteral("、"))),
                             MB_OK | MB_ICONINFORMATION, {}, this);
        }
        info.MasterName = QFileInfo(file).fileName();
        info.MasterPath = QFileInfo(file).absolutePath();
        store->WritePictureInfo(info);
    }
    ReloadDrawingStrip();
    // Follows the slot the store really gave, which need not be the one the caller asked for. If
    // registering failed, the requested slot is tried, and showDrawing ignores it when the strip
    // has no such row.
    showDrawing(n > 0 ? n + 1 : slot);
    if (HasAnyDrawingFile() != before) SetReferenceFlag(photo, HasAnyDrawingFile() ? 1 : 0);
    RecordNecessaryRecheck(photo);
    return n > 0 ? 1 : 0;
}

// A slot that already has a file keeps that file's name and only its content is replaced; an empty
// slot gets a name from drawingName. The undo entry is written first and dropped again when the
// new file cannot be placed.
int CPhotoDetailDlg::ReplaceDrawing(quint32 photo, int slot, const QString& file, const QString& title)
{
    CWorkPhotoStore* store = GetWorkPhotoStore();
    if (!store) return 0;
    PictureInfo info;
    info.PhotoID = QString::number(photo);
    info.Slot = slot;
    store->ReadPictureInfo(&info);
    const QString name = info.File.isEmpty() ? drawingName(store, photo, slot, file) : info.File;
    // An empty row gets a new file: its undo entry must name it with its extension, or the undo
    // would leave the file behind in the album folder.
    const QString suffix = QFileInfo(name).suffix();
    RecordDrawingBackup(photo, slot, 0, suffix.isEmpty() ? QString() : u'.' + suffix);
    const bool before = HasAnyDrawingFile();
    store->PreUpdatePhotoFiles(QDir(m_albumFolder).filePath(name));
    if (!tellPlaced(this, placeDrawingFile(this, file, name), file)) {
        DiscardUndoEntry(false);
        return 0;
    }
    int frame = 0, places = 0;
    // Only a slot the frame has a place for is entered in the frame, and its former picture is
    // recorded just before.
    if (frameOf(store, photo, &frame, &places) && places >= slot) {
        RecordFramePicture(photo, slot);
        store->GetAlbumSide()->SetPictureFile(frame, slot, name);
    }
    info.File = name;
    // An empty title leaves the stored one in place, unlike AddDrawing, which then makes a title
    // from the file name.
    if (!title.isEmpty()) info.Title = title;
    info.MasterName = QFileInfo(file).fileName();
    info.MasterPath = QFileInfo(file).absolutePath();
    store->WritePictureInfo(info);
    ReloadDrawingStrip();
    showDrawing(slot);
    RecordNecessaryRecheck(photo);
    if (HasAnyDrawingFile() != before) SetReferenceFlag(photo, HasAnyDrawingFile() ? 1 : 0);
    return 1;
}

// Attaches a file to a slot without an undo entry and without a message; failure shows only in the
// result 0. A file that already bears the slot's name is registered as it is, any other is first
// copied under that name.
int CPhotoDetailDlg::ReRegisterDrawing(const QString& file, quint32 photo, int slot)
{
    CWorkPhotoStore* store = GetWorkPhotoStore();
    if (!store || file.isEmpty() || !QFileInfo::exists(file)) return 0;
    const QString name = drawingName(store, photo, slot, file);
    if (QFileInfo(file).fileName() != name && !placeDrawingFile(this, file, name).placed) return 0;
    store->SetPictureFileName(QString::number(photo), name, slot - 1);
    ReloadDrawingStrip();
    showDrawing(slot);
    return 1;
}

// Makes a drawing the current one after its slot was filled. A slot below 2 or past the end of the
// strip is ignored.
void CPhotoDetailDlg::showDrawing(int slot)
{
    if (slot < 2 || slot - 2 >= m_drawingStrip->count()) return;
    m_viewMode = 0;
    m_drawingStrip->setFocus();
    updateRadioButtons();
    {
        // Selecting the row must not start the selection handler while m_viewMode is still 0. The
        // signals are blocked only for this block, and OnPhotoSelected is then called directly,
        // once the mode is 1.
        const QSignalBlocker block(m_drawingStrip);
        m_drawingStrip->SelectRow(slot - 2);
    }
    m_viewMode = 1;
    updateRadioButtons();
    OnPhotoSelected(1);
}

void CPhotoDetailDlg::createFromTemplate()
{
    const quint32 p = m_currentPhoto;
    if (!p) return;
    // Asks only when a file would really be overwritten; an empty drawing row or the main picture
    // view goes straight on to the choice.
    if (m_viewMode == 1 && HasDrawingFile(m_currentSlot - 2) &&
        MessageBoxEx(QStringLiteral("現在選択されている参考図に上書きされます。よろしいですか？"), MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES)
        return;
    if (m_busy) return;
    QString model;
    if (templateChooser()) {
        model = templateChooser()();
    } else {
        // The templates shipped with the program; without them the folder the user's pictures came
        // from, else the user's pictures: never the program folder and its own pictures.
        QString folder = QDir(ProgramFolder()).filePath(QStringLiteral("構造物雛形"));
        if (!QFileInfo(folder).isDir()) folder = m_doc ? m_doc->GetLastPictureFolder() : QString();
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
        model = QFileDialog::getOpenFileName(this, QStringLiteral("豆図"), folder, QStringLiteral("画像・図面 (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.svg)"));
    }
    if (model.isEmpty()) return;
    // The file picked is the one its link leads to.
    model = PickedFilePath(model);
    // Set only once a file has been chosen, so the cancelled choice above can return with nothing
    // to reset and no undo group open.
    setBusy(true);
    CWaitCursor wait;
    const int stripBefore = m_drawingStrip->count();
    BeginUndoGroup(p, m_currentSlot, {});
    // In the drawing view the current slot is the target, whether it is filled or empty. In the
    // main picture view the first empty row is looked for: row 1 being empty means slot 3.
    if (m_viewMode == 1 && m_currentSlot >= 2) {
        ReplaceDrawing(p, m_currentSlot, model, {});
    } else {
        // The first empty drawing is filled; with none a drawing is appended.
        int emptySlot = -1;
        for (int r = 0; r < m_drawingStrip->count(); ++r)
            if (!HasDrawingFile(r)) {
                emptySlot = r + 2;
                break;
            }
        if (emptySlot > 0)
            ReplaceDrawing(p, emptySlot, model, {});
        else
            AddDrawing(p, m_drawingStrip->count() + 2, model, {});
    }
    EndUndoGroup(p, m_currentSlot, {});
    // The strip was empty before and now has a row, so the photo's marks in the column are brought
    // up to date.
    if (stripBefore == 0 && m_drawingStrip->count() > 0) RefreshPhotoMarks(p);
    m_busy = 0;
    OnIdle();
}
