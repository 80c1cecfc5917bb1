// The album view's clipboard commands: cut, copy and paste of pages, frames, a picture, a text
// and a table; the completion of a cut another copy pasted; the picture file list; the album
// command refresh.
#include "vidavuview.h"

#include "albumviewstrings.h"
#include "clipboardtransfer.h"
#include "cmdui.h"
#include "commandrouter.h"
#include "filepath.h"
#include "fileutils.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "oleclientitem.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {
// The 4-byte drop effect other programs read beside a file list: 1, copy.
const char* const kPreferredDropEffect = "application/x-qt-windows-mime;value=\"Preferred DropEffect\"";

bool clipPictureType(int type) { return type == AlbumSelEntry::Picture || type == AlbumSelEntry::SubPicture; }

// Qt returns the clipboard's data as const and keeps owning it, so callers read through the
// pointer and must not delete it. The result is null when there is no clipboard, and each caller
// tests for that. OwnsClipboard also compares this pointer by identity.
QMimeData* clipboardData()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? const_cast<QMimeData*>(clipboard->mimeData()) : nullptr;
}
}  // namespace

// When the host supplies a callback its answer is used as it is, even if it is null; the
// document's own store serves only hosts without one. Callers therefore have to test the result.
CItemDefinitionTable* CVidavuView::workPhotoStore() const
{
    if (!m_doc) return nullptr;
    return m_host.workPhotoStore ? m_host.workPhotoStore() : m_doc->GetWorkPhotoStore();
}

// Returns true once it has told the user why the command stops. Partial zoom is tested first, so
// with both modes on just one message appears. cutOrCopy asks here before it touches the
// clipboard, so a refused command leaves earlier clipboard data and marks as they were.
bool CVidavuView::refusedByZoomModes()
{
    if (partialZoomOn()) {
        MessageBoxEx(QString::fromUtf8(kAvPartialZoomRefusal), MB_OK, {}, this);
        return true;
    }
    if (zoomModeOn()) {
        MessageBoxEx(QString::fromUtf8(kAvZoomModeRefusal), MB_OK, {}, this);
        return true;
    }
    return false;
}

// A picture selection can be cut or copied only with a picture file in its slot that is no
// ".fkz" drawing.
bool CVidavuView::pictureSlotUsable(bool) const
{
    CAlbumPageStore* store = m_doc ? m_doc->GetPageStore() : nullptr;
    // The type test has to come before m_selection.first(), which must not be called on an empty
    // list.
    if (!store || !clipPictureType(GetSelectionType())) return false;
    QString file;
    store->GetPictureFile(m_selection.first().item, m_selection.first().slot, file);
    // The suffix is compared without regard to case: "a.FKZ" is refused like "a.fkz", while
    // "a.jpg" passes.
    return !file.isEmpty() && QFileInfo(file).suffix().compare(QStringLiteral("fkz"), Qt::CaseInsensitive) != 0;
}

// Decides the enabled state of both cut and copy. Only a picture selection needs the extra look at
// its file. Read-only state and the zoom modes are not considered here; cutOrCopy tests those when
// the command runs.
bool CVidavuView::CanCutOrCopy() const
{
    if (objectOpen() || GetPageCount() <= 0 || GetSelectionType() == 0) return false;
    return !clipPictureType(GetSelectionType()) || pictureSlotUsable(true);
}

// The selection decides which clipboard format counts, since each kind is pasted over its own
// kind: with a text selected, frame data on the clipboard leaves paste disabled. A picture slot
// takes either a file list or a plain image.
bool CVidavuView::CanPaste() const
{
    if (objectOpen() || GetPageCount() <= 0 || GetSelectionType() == 0) return false;
    const QMimeData* data = clipboardData();
    if (!data) return false;
    switch (GetSelectionType()) {
    case AlbumSelEntry::Page: return data->hasFormat(CPageClipboardFormat().MimeType());
    case AlbumSelEntry::Frame: return data->hasFormat(CFrameClipboardFormat().MimeType());
    case AlbumSelEntry::Picture:
    case AlbumSelEntry::SubPicture: return data->hasUrls() || data->hasImage();
    case AlbumSelEntry::Text: return data->hasFormat(CFrameTextClipboardFormat().MimeType());
    case AlbumSelEntry::Table: return data->hasFormat(CFrameSheetClipboardFormat().MimeType());
    default: return false;
    }
}

bool CVidavuView::OwnsClipboard() const
{
    const QMimeData* data = clipboardData();
    if (!data) return false;
    // A picture travels as an ordinary file list that carries no mark of this program, so it is
    // recognised by being the very object PutPictureOnClipboard handed over. The other kinds are
    // recognised by the page store.
    if (m_pictureClip && data == m_pictureClip) return true;
    CAlbumPageStore* store = m_doc ? m_doc->GetPageStore() : nullptr;
    return store && store->IsOwnClipboardData(nullptr);
}

// Does nothing while another program's data is on the clipboard, so callers may call it without
// asking first. In that case the marks stay as well.
void CVidavuView::ClearOwnClipboard()
{
    if (!OwnsClipboard()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
    ClearClipboardMarks();
}

// Clears the old clipboard state, marks the selected items, then lets the document or
// PutPictureOnClipboard supply the data. Pages and frames go as the whole selection, while a
// picture, text or table uses the first selected entry alone.
void CVidavuView::cutOrCopy(bool cut)
{
    if (!m_doc || GetSelectionType() == 0) return;
    // Read-only stops a cut but not a copy, which changes nothing in the album.
    if (cut && readOnly()) return;
    if (refusedByZoomModes()) return;
    CWaitCursor wait;
    const AlbumSelEntry first = m_selection.first();
    // This must run before MarkClipboardItems: it also clears the marks, so in the other order it
    // would wipe out the ones just set.
    ClearOwnClipboard();
    MarkClipboardItems(cut);
    switch (first.type) {
    case AlbumSelEntry::Page: {
        const QList<int> pages = GetSelectedPages();
        cut ? m_doc->CutAlbumPages(pages) : m_doc->CopyAlbumPages(pages);
        break;
    }
    case AlbumSelEntry::Frame: {
        const QList<qint32> frames = GetSelectedFrames();
        cut ? m_doc->CutAlbumFrames(frames) : m_doc->CopyAlbumFrames(frames);
        break;
    }
    case AlbumSelEntry::Picture:
    case AlbumSelEntry::SubPicture:
        // An empty slot puts nothing there and says nothing.
        if (!PutPictureOnClipboard(cut) && pictureSlotUsable(!cut)) {
            // The message text may not be in the string table yet, so the main program's strings
            // are registered before MessageBoxId needs this one.
            if (!StringTable::contains(IDS_CLIPBOARD_COPY_FAILED)) RegisterMainProgramStrings();
            MessageBoxId(IDS_CLIPBOARD_COPY_FAILED, MB_OK, {}, this);
        }
        break;
    case AlbumSelEntry::Text:
        cut ? m_doc->CutFrameText(first.item, first.slot) : m_doc->CopyFrameText(first.item, first.slot);
        break;
    case AlbumSelEntry::Table:
        cut ? m_doc->CutFrameTable(first.item, first.slot) : m_doc->CopyFrameTable(first.item, first.slot);
        break;
    default:
        break;
    }
    UpdateAlbumCommands();
}

void CVidavuView::OnEditPaste()
{
    if (!m_doc || readOnly() || GetSelectionType() == 0) return;
    CWaitCursor wait;
    const AlbumSelEntry first = m_selection.first();
    // Ownership is read before anything is pasted and captured by value in afterPaste, because
    // clearing the clipboard during the paste would change the answer.
    const bool own = OwnsClipboard();
    CAlbumPageStore* store = m_doc->GetPageStore();
    // After a paste from this copy a pasted cut is spent (the document emptied its sources); a
    // paste of another copy's data tells the other copies.
    const auto afterPaste = [this, own] {
        if (own) {
            // Data that was only copied stays on the clipboard and can be pasted again; just a cut
            // is used up by its first paste.
            if (m_cutMarks) ClearOwnClipboard();
        } else if (m_host.broadcastRefresh) {
            m_host.broadcastRefresh();
        }
    };
    switch (first.type) {
    case AlbumSelEntry::Page: {
        // Pasted over its own marked pages: the copy's clipboard goes.
        bool overlap = false;
        // The paste covers as many pages as there are marks, counted from the selected page. With
        // three marks and page 5 selected, pages 5 to 7 are tested, so a marked page 6 sets
        // overlap and a marked page 8 does not.
        for (const AlbumSelEntry& m : std::as_const(m_marks))
            if (m.type == AlbumSelEntry::Page && m.page >= first.page && m.page < first.page + m_marks.size()) overlap = true;
        const int result = m_doc->PasteAlbumPages(first.page, 0);
        // Result 2 leaves at once, with no redraw and no command refresh. Result 1 is a completed
        // paste; other results still redraw the pages below.
        if (result == 2) return;
        if (result == 1) {
            afterPaste();
            // afterPaste clears the clipboard only for a cut. With an overlap a plain copy has to
            // go too, since its marked source pages have just been pasted over.
            if (own && overlap) ClearOwnClipboard();
        }
        // The shown pages' pictures are taken again: the pasted frames show their own photos.
        ShowPage(m_topPage, true, true);
        break;
    }
    case AlbumSelEntry::Frame: {
        bool overlap = false;
        qint32 f = first.item;
        // Frames have no running number to compare, so the covered range is walked with
        // GetNextItem, one step for each mark. With two marks, the selected frame and the one
        // after it are tested; the walk ends early when no frame follows.
        for (int i = 0; i < m_marks.size() && f > 0; ++i, f = store->GetNextItem(f))
            for (const AlbumSelEntry& m : std::as_const(m_marks))
                if (m.type == AlbumSelEntry::Frame && m.item == f) overlap = true;
        const int result = m_doc->PasteAlbumFrames(first.item, 0);
        if (result == 2) return;
        if (result == 1) {
            afterPaste();
            if (own && overlap) ClearOwnClipboard();
        }
        // The shown pages' pictures are taken again: the pasted frames show their own photos.
        ShowPage(m_topPage, true, true);
        break;
    }
    case AlbumSelEntry::Picture:
    case AlbumSelEntry::SubPicture: {
        const QMimeData* data = clipboardData();
        if (!data) break;
        // Files win over an image when the clipboard offers both, so the picture file itself is
        // placed and not a re-encoded copy.
        if (data->hasUrls()) {
            PlaceDroppedFiles(data, first.layout, first.item, first.slot);
        } else if (data->hasImage()) {
            // An object of another program comes in as its picture.
            if (GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 10485760, true) <= 0) break;
            const QImage image = qvariant_cast<QImage>(data->imageData());
            const QString temporary = QDir(m_doc->GetAlbumFolder()).filePath(QStringLiteral("PastedObject.jpg"));
            // The chain stops at the first failure: a null image is not saved and a file that
            // could not be saved is not placed. The temporary file is removed afterwards in either
            // case, and each failure ends in the same message.
            const bool placed = !image.isNull() && image.save(temporary, "JPG") && PlaceFileInFrame(first.item, first.slot, temporary, {});
            QFile::remove(temporary);
            if (!placed) MessageBoxId(IDS_AV_OLE_PASTE_FAILED, MB_OK | MB_ICONERROR, {}, this);
            else RefreshSlotPicture(first.item, first.slot);
        }
        break;
    }
    case AlbumSelEntry::Text:
        if (m_doc->PasteFrameText(first.item, first.slot) == 1) afterPaste();
        InvalidateEntryRegion(first, true);
        break;
    case AlbumSelEntry::Table:
        if (m_doc->PasteFrameTable(first.item, first.slot) == 1) afterPaste();
        repaintAll();
        break;
    default:
        break;
    }
    UpdateAlbumCommands();
}

// Empties a frame whose content has gone elsewhere but keeps the frame in its page. Used by
// CompleteCut and by the page and frame drags; they have all checked m_doc, which is not tested
// again here.
void CVidavuView::emptyFrameOfCut(qint32 frame)
{
    CAlbumPageStore* store = m_doc->GetPageStore();
    CItemDefinitionTable* photos = workPhotoStore();
    QString xmlId;
    // The id is fetched before ClearFrame because it is still needed afterwards to replace the
    // photo. An empty or non-numeric text converts to 0, and then no photo is replaced.
    store->GetXmlIdText(frame, xmlId);
    store->ClearFrame(frame);
    // The photo went with the pasted copy; the frame keeps an empty photo of its own.
    if (photos && xmlId.toInt() > 0) photos->ReplaceWithEmptyPhoto(xmlId);
}

// Finishes a cut whose data was pasted elsewhere by emptying the marked source items. It returns
// early without a document, without marks, or when the marks stand for a copy.
void CVidavuView::CompleteCut()
{
    if (!m_doc || !m_cutMarks || m_marks.isEmpty()) return;
    // Only the copy whose data was pasted empties its items: once another program's data is on
    // the clipboard, this copy's cut was not what the other copy pasted.
    if (!OwnsClipboard()) return;
    CWaitCursor wait;
    CAlbumPageStore* store = m_doc->GetPageStore();
    CAlbumPageIndex* index = m_doc->GetPageIndex();
    // Works on its own copy of the marks, so the loops and the final redraw do not depend on
    // m_marks, which is cleared on the way.
    const QList<AlbumSelEntry> marks = m_marks;
    const AlbumSelEntry first = marks.first();
    const auto emptyFrame = [this](qint32 frame) { emptyFrameOfCut(frame); };
    switch (first.type) {
    case AlbumSelEntry::Page:
        for (const AlbumSelEntry& m : marks) {
            index->ClearHeaderCells(m.page);
            // The frame count is read once per page. That is enough because emptyFrame empties
            // frames without taking them out of the page.
            for (int k = 0, n = index->GetPageFrameCount(m.page); k < n; ++k) emptyFrame(index->GetPageItem(m.page, k));
        }
        break;
    case AlbumSelEntry::Frame:
        for (const AlbumSelEntry& m : marks) emptyFrame(m.item);
        break;
    case AlbumSelEntry::Text:
        store->ClearTextSlot(first.item, first.slot);
        InvalidateEntryRegion(first, true);
        break;
    case AlbumSelEntry::Table:
        store->ClearTable(first.item, first.slot);
        break;
    default:
        // Pictures end here with marks and clipboard untouched: PutPictureOnClipboard already
        // emptied the slot at the moment of the cut, so nothing is left to complete.
        return;
    }
    m_doc->ClearCutMarks();
    m_doc->SetModifiedFlag(true);
    // The cut is spent once its sources are empty, so its data and marks are dropped and a later
    // call finds nothing to empty.
    ClearOwnClipboard();
    // The emptied frames drop the pictures they showed.
    if (first.type == AlbumSelEntry::Page || first.type == AlbumSelEntry::Frame) ShowPage(m_topPage, true, true);
    else repaintAll();
}

// ---- The picture file list ------------------------------------------------------------------

QMimeData* CVidavuView::MakePictureDropFiles() const
{
    if (!m_doc || !clipPictureType(GetSelectionType())) return nullptr;
    CAlbumPageStore* store = m_doc->GetPageStore();
    QString file;
    store->GetPictureFile(m_selection.first().item, m_selection.first().slot, file);
    if (file.isEmpty()) return nullptr;
    QString path = QDir(m_doc->GetAlbumFolder()).filePath(file);
    // A slot holding an embedded object hands out the object's own file.
    CFilePath ole(path);
    // For a slot file "P1.jpg" this looks for "P1.ole" beside it; if that file exists it replaces
    // the picture in the list, otherwise the picture's own path is kept.
    ole.RenameExtension(QStringLiteral(".ole"));
    if (QFileInfo(ole.text()).isFile()) path = ole.text();
    // The caller becomes the owner of this object and passes it on to the clipboard or to a QDrag,
    // both of which take it over.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    // The effect is copy even when the list is built for a cut: the receiving program is asked to
    // leave the file alone, and removing it is the job of CommitPendingCutPicture.
    const quint32 copy = 1;
    data->setData(QString::fromLatin1(kPreferredDropEffect), QByteArray(reinterpret_cast<const char*>(&copy), 4));
    return data;
}

// Returns 1 when the picture is on the clipboard and 0 when there was nothing to put there. The
// clipboard is cleared before the slot is examined, so it ends up empty for an empty slot too.
int CVidavuView::PutPictureOnClipboard(bool cut)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !m_doc) return 0;
    clipboard->clear();
    // The list must be built before the cut branch runs, because it takes the file name from the
    // slot that branch empties.
    QMimeData* data = MakePictureDropFiles();
    if (!data) return 0;
    if (cut) {
        const AlbumSelEntry first = m_selection.first();
        CAlbumPageStore* store = m_doc->GetPageStore();
        QString xmlId;
        store->GetXmlIdText(first.item, xmlId);
        // The clipboard holds only the path, so the file has to outlive the cut. It is remembered
        // here as pending, and CommitPendingCutPicture decides later whether to delete it.
        SetPendingCutPicture(xmlId.toInt(), first.slot, data->urls().first().toLocalFile());
        store->ClearPictureSlot(first.item, first.slot, 0);
        // The photo no longer names the file: the commit can tell a picture pasted back.
        m_doc->RefreshSlotPicture(first.item, first.slot, QString(), QString(), 1);
        m_doc->SetModifiedFlag(true);
        RefreshSlotPicture(first.item, first.slot);
        if (first.slot == 1) m_doc->NotifyPhotosChanged(3, xmlId);
    }
    // The clipboard takes ownership here. m_pictureClip keeps the address just so that
    // OwnsClipboard can recognise the object; it must not be used to delete it.
    clipboard->setMimeData(data);
    m_pictureClip = data;
    return 1;
}

void CVidavuView::SetPendingCutPicture(qint32 xmlId, int slot, const QString& path)
{
    // Only one cut can be pending. After cutting A.jpg and then B.jpg, this settles A.jpg first;
    // overwriting the fields directly would lose track of it and leave its file in the album
    // folder.
    CommitPendingCutPicture();
    m_pendingCutPath = path;
    m_pendingCutXmlId = xmlId;
    m_pendingCutSlot = slot;
}

void CVidavuView::CommitPendingCutPicture()
{
    // The three fields are emptied while they are read, so each pending cut is settled once: a
    // second call finds an empty path and returns. This holds even when one of the tests below
    // ends the commit early.
    const QString path = std::exchange(m_pendingCutPath, {});
    const qint32 xmlId = std::exchange(m_pendingCutXmlId, 0);
    const int slot = std::exchange(m_pendingCutSlot, 0);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !m_doc || !m_doc->GetPageStore()) return;
    CItemDefinitionTable* photos = workPhotoStore();
    const QString named = photos ? photos->GetPictureFileName(xmlId, slot) : QString();
    // Pasted back: the photo names the file again and it stays.
    if (QFileInfo(path).fileName().compare(named, Qt::CaseInsensitive) == 0) return;
    CAlbumPageStore* store = m_doc->GetPageStore();
    CFilePath ole(path);
    ole.RenameExtension(QStringLiteral(".ole"));
    // The thumbnail and the embedded object have no record of their own here; both paths are
    // derived from the picture's path, and the three files are deleted together.
    store->DeleteItemFile(CAlbumPageStore::GetThumbnailPath(CFilePath(path)));
    store->DeleteItemFile(ole);
    store->DeleteItemFile(CFilePath(path));
}

// ---- The album command refresh ----------------------------------------------------------------

void CVidavuView::UpdateAlbumCommands(QMenu* menu)
{
    // With a menu, each of its actions gets its state right away; without one, only the host is
    // asked to refresh its commands.
    if (menu) {
        for (QAction* a : menu->actions()) {
            const int id = CommandRouter::idOf(a);
            if (a->isSeparator() || !id) continue;
            if (m_router) {
                m_router->updateAction(a);
                continue;
            }
            CCmdUI ui(id, a);
            // An action whose update handler did not run is enabled exactly when a command handler
            // is registered for its id.
            if (!runUpdate(ui)) a->setEnabled(hasCommand(id));
        }
    }
    if (m_host.updateCommands) m_host.updateCommands();
}

// Connects the command ids with their handlers: 57635 cuts, 57634 copies and 57637 pastes. Cut and
// copy share one enabling rule.
void CVidavuView::registerClipCommands()
{
    onCommand(57635, [this] { OnEditCut(); });
    onCommand(57634, [this] { OnEditCopy(); });
    onCommand(57637, [this] { OnEditPaste(); });
    onUpdate(57635, [this](CCmdUI& ui) { ui.Enable(CanCutOrCopy()); });
    onUpdate(57634, [this](CCmdUI& ui) { ui.Enable(CanCutOrCopy()); });
    onUpdate(57637, [this](CCmdUI& ui) { ui.Enable(CanPaste()); });
    // The detail screen of the first selected item.
    onCommand(32906, [this] { OnDetailSettings(); });
    onUpdate(32906, [this](CCmdUI& ui) {
        const int type = GetSelectionType();
        // The comparison relies on the order of the type values: an empty selection and a page lie
        // below Frame and are excluded. Several selected frames are excluded too.
        ui.Enable(GetPageCount() > 0 && !objectOpen() && type >= AlbumSelEntry::Frame &&
                  !(type == AlbumSelEntry::Frame && m_selection.size() > 1));
    });
}

void CVidavuView::OnDetailSettings()
{
    if (!m_doc || readOnly() || m_selection.isEmpty() || objectOpen() || zoomModeOn() || partialZoomOn()) return;
    const AlbumSelEntry first = m_selection.first();
    if (first.type < AlbumSelEntry::Frame) return;
    // An embedded object in the picture slot becomes the current object instead of the screen.
    if (!m_currentItem && clipPictureType(first.type)) {
        const CFilePath ole = m_doc->GetPageStore()->GetItemFileWithExt(first.item, first.slot, QStringLiteral(".ole"));
        if (QFileInfo(ole.text()).isFile()) {
            // The item belongs to this unique_ptr until adoptCurrentItem takes it. If loading
            // fails it is destroyed on return, and the detail screen is not opened in its place.
            auto item = std::make_unique<CVidavuCntrItem>(m_doc);
            if (!item->LoadFromFile(ole.text())) {
                MessageBoxId(IDS_AV_OLE_LOAD_FAILED, MB_OK | MB_ICONERROR, {}, this);
                return;
            }
            item->SetSlot(first.item, first.slot);
            adoptCurrentItem(std::move(item), first.item, first.slot);
            return;
        }
    }
    // While an embedded object is current, the detail screen stays closed.
    if (m_currentItem) return;
    // The screen kind is 1 for a text, 2 for a table and 0 for a frame or a picture.
    const int kind = first.type == AlbumSelEntry::Text ? 1 : first.type == AlbumSelEntry::Table ? 2 : 0;
    openDetailScreen(kind, first);
}
