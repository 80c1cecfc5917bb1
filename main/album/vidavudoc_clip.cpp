// CVidavuDoc: the album view's cut, copy and paste of pages, frames, texts and tables.
#include "vidavudoc.h"

#include "clipboardtransfer.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "stringtable.h"

#include <QDir>

// Takes the store's copy result, zero meaning failure, and returns 1 or 0. The kinds are 1 for
// pages, 2 for frames, 3 for a text and 4 for a table; slot only matters for the last two. A cut
// removes nothing here: it just records its sources, which completeCut empties after a successful
// paste.
int CVidavuDoc::finishCopy(int result, int kind, const QList<qint32>& frames, int slot, bool cut)
{
    // Done even when the copy failed, so a later paste cannot empty the sources of an earlier cut.
    ClearCutMarks();
    if (!result) {
        if (!StringTable::contains(IDS_CLIPBOARD_COPY_FAILED)) RegisterMainProgramStrings();
        MessageBoxId(IDS_CLIPBOARD_COPY_FAILED, MB_OK);
        return 0;
    }
    if (cut) {
        m_clipCut.kind = kind;
        m_clipCut.frames = frames;
        m_clipCut.slot = slot;
        m_clipCut.folder = m_albumFolder;
        m_clipCut.suffix = m_albumSet.GetCurrentTextSuffix();
    }
    return 1;
}

// The recorded frame numbers are looked up in this document's store, so a cut counts only while
// the same album folder and text suffix are current. Kind 0 means no cut is waiting; cleanPath
// makes "a/b/" and "a/b" equal.
bool CVidavuDoc::cutBelongsHere() const
{
    return m_clipCut.kind != 0 && QDir::cleanPath(m_clipCut.folder) == QDir::cleanPath(m_albumFolder) &&
           m_clipCut.suffix == m_albumSet.GetCurrentTextSuffix();
}

// The cut's sources are emptied now that their copy is in place; a source the paste landed on
// holds the pasted copy and is left alone.
void CVidavuDoc::completeCut(const QList<qint32>& pastedOnto)
{
    // Copied first because the sources are still needed after the marks are cleared.
    const ClipCut cut = m_clipCut;
    ClearCutMarks();
    CAlbumPageStore* store = m_pageStore.get();
    if (cut.kind == 3) {
        if (!pastedOnto.contains(cut.frames.value(0))) store->ClearTextSlot(cut.frames.value(0), cut.slot);
        return;
    }
    if (cut.kind == 4) {
        if (!pastedOnto.contains(cut.frames.value(0))) store->ClearTable(cut.frames.value(0), cut.slot);
        return;
    }
    QList<int> pages;
    for (qint32 frame : cut.frames) {
        // Frames that have left the store since the cut are skipped as well.
        if (pastedOnto.contains(frame) || store->IndexOfItem(frame) < 0) continue;
        if (cut.kind == 1) {
            // The cut holds frame numbers, not page numbers, so the page is looked up as it stands
            // after the paste. Each page is listed once, and one whose frames were all pasted onto
            // is not listed.
            const int page = m_pageIndex.FindPageOfItem(frame);
            if (page > 0 && !pages.contains(page)) pages.append(page);
        }
        QString xmlId;
        // Read before ClearFrame, since the old photo's id is needed further down.
        store->GetXmlIdText(frame, xmlId);
        store->ClearFrame(frame);
        // The photo went with the copy (its information is the pasted frame's photo's now): the
        // frame gets an empty photo of its own, as a new frame does, and the old one goes.
        if (!m_workPhotoStore || xmlId.toInt() <= 0) continue;
        const int empty = m_workPhotoStore->AddNewPhoto(QString());
        if (empty <= 0) continue;
        const QString emptyId = QString::number(empty);
        // Starts at 2: a frame with three pictures gets two reference figures, one with a single
        // picture gets none.
        for (int slot = 2; slot <= store->GetItemPictureCount(frame); ++slot) m_workPhotoStore->AddReferenceFigure(emptyId, QString());
        // The old photo is deleted only once the frame has accepted the new id; otherwise the
        // frame could be left naming a deleted photo.
        if (store->SetFrameXmlId(frame, emptyId)) m_workPhotoStore->DeletePhoto(xmlId);
    }
    for (int page : pages) m_pageIndex.ClearHeaderCells(page);
}

int CVidavuDoc::CopyAlbumPages(const QList<int>& pages)
{
    if (pages.isEmpty()) return 0;
    return finishCopy(m_pageStore->CopyPages(pages), 1, {}, 0, false);
}

int CVidavuDoc::CutAlbumPages(const QList<int>& pages)
{
    // Cutting needs a writable album because the paste will empty the sources; plain copying does
    // not.
    if (m_readOnly || pages.isEmpty()) return 0;
    QList<qint32> frames;
    for (int page : pages)
        for (int k = 0; k < m_pageIndex.GetPageFrameCount(page); ++k)
            if (const qint32 f = m_pageIndex.GetPageItem(page, k); f > 0) frames.append(f);
    return finishCopy(m_pageStore->CopyPages(pages), 1, frames, 0, true);
}

int CVidavuDoc::CopyAlbumFrames(const QList<qint32>& frames)
{
    if (frames.isEmpty()) return 0;
    return finishCopy(m_pageStore->CopyFrames(frames), 2, {}, 0, false);
}

int CVidavuDoc::CutAlbumFrames(const QList<qint32>& frames)
{
    if (m_readOnly || frames.isEmpty()) return 0;
    return finishCopy(m_pageStore->CopyFrames(frames), 2, frames, 0, true);
}

int CVidavuDoc::CopyFrameText(qint32 frameNo, int textIndex)
{
    return finishCopy(m_pageStore->CopyTextSlot(frameNo, textIndex), 3, {}, 0, false);
}

int CVidavuDoc::CutFrameText(qint32 frameNo, int textIndex)
{
    if (m_readOnly) return 0;
    return finishCopy(m_pageStore->CopyTextSlot(frameNo, textIndex), 3, {frameNo}, textIndex, true);
}

int CVidavuDoc::CopyFrameTable(qint32 frameNo, int tableNo)
{
    return finishCopy(m_pageStore->CopyTableSlot(frameNo, tableNo), 4, {}, 0, false);
}

int CVidavuDoc::CutFrameTable(qint32 frameNo, int tableNo)
{
    if (m_readOnly) return 0;
    return finishCopy(m_pageStore->CopyTableSlot(frameNo, tableNo), 4, {frameNo}, tableNo, true);
}

int CVidavuDoc::PasteAlbumPages(int page, int insert, const QMimeData* data)
{
    if (m_readOnly) return 0;
    CAlbumPageStore* store = m_pageStore.get();
    const bool own = store->IsOwnClipboardData(data);
    QList<CFrameAllInfo> pasted;
    // Decoded here only to learn how many pages the data holds, for the overlap case below.
    CPageClipboardFormat().Get(pasted, data);
    store->ClearPending();
    int overlap = 0;
    const int result = store->PastePages(page, overlap, data, insert);
    // Result 2 leaves before the document is marked modified, so a waiting cut stays waiting.
    if (result == 2) return 2;
    if (result == 1) {
        SetModifiedFlag(true);
        if (own && cutBelongsHere() && m_clipCut.kind == 1) {
            QList<qint32> onto;
            // With overlap set, two pages pasted at page 4 protect the frames of pages 4 and 5.
            // Without it the list stays empty and every remaining source is emptied.
            if (overlap)
                for (int j = 0; j < pasted.size(); ++j)
                    for (int k = 0; k < m_pageIndex.GetPageFrameCount(page + j); ++k) onto.append(m_pageIndex.GetPageItem(page + j, k));
            completeCut(onto);
        }
        // Comes last, after the cut's sources have been emptied.
        store->FlushPending();
    }
    return result;
}

int CVidavuDoc::PasteAlbumFrames(qint32 frameNo, int insert, const QMimeData* data)
{
    if (m_readOnly) return 0;
    CAlbumPageStore* store = m_pageStore.get();
    const bool own = store->IsOwnClipboardData(data);
    CFrameAllInfo pasted;
    CFrameClipboardFormat().Get(pasted, data);
    store->ClearPending();
    int overlap = 0;
    const int result = store->PasteFrames(frameNo, overlap, data, insert);
    if (result == 2) return 2;
    if (result == 1) {
        SetModifiedFlag(true);
        if (own && cutBelongsHere() && m_clipCut.kind == 2) {
            QList<qint32> onto;
            // Follows the item order from the target: three frames pasted at frame 10 protect it
            // and the next two, or fewer if the items run out.
            if (overlap)
                for (qint32 f = frameNo; f > 0 && onto.size() < pasted.frames.size(); f = store->GetNextItem(f)) onto.append(f);
            completeCut(onto);
        }
        store->FlushPending();
    }
    return result;
}

int CVidavuDoc::PasteFrameText(qint32 frameNo, int textIndex, const QMimeData* data)
{
    if (m_readOnly) return 0;
    CAlbumPageStore* store = m_pageStore.get();
    const bool own = store->IsOwnClipboardData(data);
    const int result = store->PasteTextSlot(frameNo, textIndex, data);
    if (result == 1) {
        SetModifiedFlag(true);
        // completeCut drops the marks, so pasting the same text again is a plain copy.
        if (own && cutBelongsHere() && m_clipCut.kind == 3) completeCut({});
    }
    return result;
}

int CVidavuDoc::PasteFrameTable(qint32 frameNo, int tableNo, const QMimeData* data)
{
    if (m_readOnly) return 0;
    CAlbumPageStore* store = m_pageStore.get();
    const bool own = store->IsOwnClipboardData(data);
    const int result = store->PasteTableSlot(frameNo, tableNo, data);
    if (result == 1) {
        SetModifiedFlag(true);
        // Only a table cut is completed here; a waiting cut of another kind keeps its marks.
        if (own && cutBelongsHere() && m_clipCut.kind == 4) completeCut({});
    }
    return result;
}
