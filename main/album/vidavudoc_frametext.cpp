// CVidavuDoc: the album view's writes of frame texts: a text edited in place stored, and two
// text slots exchanged by a drag.
#include "vidavudoc.h"

#include "filechangejournal.h"
#include "frameplacement.h"
#include "frametextinfo.h"
#include "itemdefinitiontable.h"
#include "photosaveasidestore.h"
#include "textitemeditdlg.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

// Writes a frame's text to its file and then brings the records that depend on it into line: the
// text rows in the page store and the file name kept with the linked photo. A store takes its text
// from an edited document, while a swap moves the files already on disk between two slots. In
// both, the files go first and a failure there returns 0 before any row or photo record is
// touched. The modified flag is set last, so it marks only completed changes.
int CVidavuDoc::StoreFrameText(qint32 frameNo, int textIndex, const QTextDocument& text)
{
    CAlbumPageStore* store = m_pageStore.get();
    if (m_readOnly || !store || store->IndexOfItem(frameNo) < 0) return 0;
    const QString path = store->GetTextFilePath(frameNo, textIndex).text();
    if (path.isEmpty()) return 0;
    CTextItemEditDlg engine;
    engine.SetFilePath(path);
    engine.SetText(text);
    if (engine.SaveText(GetPhotoFileStore()) != 1) return 0;
    if (IFramePictureServices* services = PictureServices()) {
        services->RebuildTextRows(*this, frameNo, textIndex);
    } else {
        // Without the photo side the rows take the paragraphs as they are.
        QStringList lines;
        // One paragraph per row; value() gives an empty string past the end, so with 2 paragraphs
        // and 3 rows the third row is cleared.
        for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) lines << b.text();
        for (int r = 1, rows = store->GetTextRowCount(frameNo, textIndex); r <= rows; ++r) store->SetTextRow(frameNo, textIndex, r, lines.value(r - 1));
    }
    qint32 xmlId = 0;
    store->GetXmlId(frameNo, xmlId);
    if (m_workPhotoStore && xmlId > 0) m_workPhotoStore->WritePhotoMngText(xmlId, textIndex, QFileInfo(path).fileName());
    SetModifiedFlag(true);
    return 1;
}

// The paths stay with their slots and only the files change places, so one side may be empty: the
// swap is then a plain move.
int CVidavuDoc::SwapFrameTexts(qint32 frameA, int textA, qint32 frameB, int textB)
{
    CAlbumPageStore* store = m_pageStore.get();
    if (m_readOnly || !store || (frameA == frameB && textA == textB) || store->IndexOfItem(frameA) < 0 || store->IndexOfItem(frameB) < 0)
        return 0;
    CFrameTextInfo a, b;
    store->GetTextInfo(frameA, textA, a);
    store->GetTextInfo(frameB, textB, b);
    const QString pathA = store->GetTextFilePath(frameA, textA).text(), pathB = store->GetTextFilePath(frameB, textB).text();
    const bool hasA = QFileInfo(pathA).isFile(), hasB = QFileInfo(pathB).isFile();
    if (!hasA && !hasB) return 0;

    CPhotoSaveAsideStore* kept = GetPhotoFileStore();
    // Both files are kept aside before the first rename, so a refusal here leaves nothing to undo.
    for (const QString& p : {pathA, pathB})
        if (kept && QFileInfo(p).isFile() && !kept->PreUpdateFile(p)) return 0;
    // Every rename is taken back when a later one fails: both slots keep their own texts then.
    CFileChangeJournal journal;
    bool ok = true;
    if (hasA && hasB) {
        const QFileInfo fa(pathA);
        const QString parked = fa.dir().filePath(QLatin1Char('$') + fa.fileName());
        // Three renames through the parked name, as neither file may overwrite the other: a.rtf to
        // $a.rtf, b.rtf to a.rtf, $a.rtf to b.rtf. A leftover parked file is cleared first.
        ok = journal.Remove(parked) && journal.Rename(pathA, parked) && journal.Rename(pathB, pathA) && journal.Rename(parked, pathB);
    } else if (hasA) {
        ok = journal.Rename(pathA, pathB);
    } else {
        ok = journal.Rename(pathB, pathA);
    }
    if (!ok) {
        journal.Undo();
        return 0;
    }
    journal.Commit();

    store->SetTextInfo(frameA, textA, b);
    store->SetTextInfo(frameB, textB, a);
    IFramePictureServices* services = PictureServices();
    const auto follow = [&](qint32 frame, int index, const QString& path) {
        // Looked up afresh, since hasA and hasB describe the state before the renames: after a
        // move from A to B, A's photo text entry is deleted and B's written.
        const bool present = QFileInfo(path).isFile();
        if (services && present) services->RebuildTextRows(*this, frame, index);
        qint32 xmlId = 0;
        store->GetXmlId(frame, xmlId);
        if (!m_workPhotoStore || xmlId <= 0) return;
        if (present) m_workPhotoStore->WritePhotoMngText(xmlId, index, QFileInfo(path).fileName());
        else m_workPhotoStore->DeletePhotoMngText(xmlId, index);
    };
    follow(frameA, textA, pathA);
    follow(frameB, textB, pathB);
    SetModifiedFlag(true);
    return 1;
}
