// The text pane's photo information link (写真情報連携): the frame's linked text rows take the
// photo's item values through the work photo store, with one undo group for the rows' files.
#include "phototextpane.h"

#include "albumpagestore.h"
#include "layoutcache.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "rowspan.h"
#include "rtftext.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QDir>
#include <QMap>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <map>
#include <memory>
#include <utility>

namespace {

// The frame's text boxes as the pane keeps them: each box's row file edited in memory, then
// saved and split into the frame's lines.
class PaneFrameTarget : public IFrameTextTarget {
public:
    PaneFrameTarget(CPhotoTextAlbum* album, std::function<QList<FrameRowLink>(qint32)> runs, std::function<QString(int)> file)
        : m_album(album), m_runs(std::move(runs)), m_file(std::move(file))
    {
    }
    qint32 FramePhotoId(qint32 frame) override { return qint32(m_album->XmlIdOfFrame(frame)); }
    QList<FrameRowLink> FrameRowLinks(qint32 frame) override { return m_runs ? m_runs(frame) : QList<FrameRowLink>{}; }
    void SetTextRow(qint32, int textBox, int row, const QString& text) override
    {
        if (row < 1 || m_file(textBox).isEmpty()) return;
        QTextDocument* doc = document(textBox);
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        while (doc->blockCount() < row) c.insertBlock();
        const QTextBlock block = doc->findBlockByNumber(row - 1);
        c.setPosition(block.position());
        c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat f = c.charFormat();
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        c.insertText(text, f);
    }
    // Saves every changed box and writes its lines into the frame: the boxes written. *failed
    // is set when a box's file could not be saved (the others are written all the same).
    QList<int> Flush(qint32 frame, CPhotoSaveAsideStore* fileStore, bool* failed)
    {
        QList<int> written;
        *failed = false;
        for (auto& [box, doc] : m_docs) {
            const QString path = m_file(box);
            if (fileStore) fileStore->PreUpdateFile(path);
            if (!CRtfText::SaveFile(path, *doc)) {
                *failed = true;
                continue;
            }
            written << box;
            const QStringList lines = FrameLinesOf(SplitTextParagraphs(*doc), m_album->TextAreaLineCount(frame, box));
            for (int j = 0; j < lines.size(); ++j) m_album->SetTextRow(frame, box, j + 1, lines[j]);
        }
        return written;
    }

private:
    QTextDocument* document(int box)
    {
        auto& doc = m_docs[box];
        if (!doc) {
            doc = std::make_unique<QTextDocument>();
            // A missing or damaged file starts empty, as the pane shows it.
            if (!CRtfText::LoadFile(m_file(box), doc.get())) doc->clear();
        }
        return doc.get();
    }

    CPhotoTextAlbum* m_album;
    std::function<QList<FrameRowLink>(qint32)> m_runs;
    std::function<QString(int)> m_file;
    std::map<int, std::unique_ptr<QTextDocument>> m_docs;
};

}  // namespace

QList<FrameRowLink> CPhotoTextPane::FrameRowLinksOf(qint32 frame) const
{
    if (m_rowLinks) return m_rowLinks(frame);
    CVidavuDoc* doc = m_screen ? m_screen->GetDocument() : nullptr;
    CLayoutCache* cache = doc ? doc->GetLayoutCache() : nullptr;
    CAlbumPageStore* pages = doc ? doc->GetPageStore() : nullptr;
    QList<FrameRowLink> out;
    QList<CRowSpan> spans;
    if (!cache || !pages || cache->GetRowRecords(pages->GetItemLayout(frame), spans) == 0) return out;
    for (const CRowSpan& s : std::as_const(spans)) out.append({s.textIndex, s.firstRow, int(s.lastRow), s.label});
    return out;
}

void CPhotoTextPane::LinkPhotoInformation()
{
    if (!m_linkEnabled || !m_album || !m_screen || m_photoId == 0) return;
    const qint32 frame = m_album->FindFrame(m_photoId);
    if (!frame) return;
    // The shown row that cannot be written was named: the link writes nothing either.
    if (m_row >= 0 && m_row < m_rows.size() && !SaveRowWithoutUndo()) return;

    const QList<FrameRowLink> runs = FrameRowLinksOf(frame);
    QList<int> boxes;
    for (const FrameRowLink& r : runs)
        if (r.textBox >= 1 && r.textBox <= m_rows.size() && !boxes.contains(r.textBox)) boxes << r.textBox;
    // The rows' files are copied before anything is written; the undo group takes the rows
    // that were written, so a save that fails part way can still be taken back.
    QMap<int, std::pair<PhotoUndoEntry, QString>> copies;
    for (int box : std::as_const(boxes)) {
        PhotoUndoEntry entry;
        QString copy;
        if (BackupRowForUndo(box - 1, &entry, &copy)) copies.insert(box, {entry, copy});
    }

    CWorkPhotoStore* store = m_screen->GetWorkPhotoStore();
    PaneFrameTarget target(m_album, [&runs](qint32) { return runs; }, [this](int box) { return rowFilePath(box); });
    QList<int> written;
    if (store && store->CopyPhotoInfoToFrame(frame, &target) != 0) {
        CVidavuDoc* doc = m_screen->GetDocument();
        bool failed = false;
        written = target.Flush(frame, doc ? doc->GetPhotoFileStore() : nullptr, &failed);
        if (failed) ShowRowSaveFailure();
    }
    if (!written.isEmpty()) m_screen->BeginUndoGroup(m_photoId, m_row + 1, QString());
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        if (written.contains(it.key())) m_screen->AddUndoEntry(it.value().first);
        else m_screen->DeleteUndoFile(it.value().second, false);
    }
    if (written.isEmpty()) return;
    // Rows the link wrote hold its text now, not one an earlier save could not write.
    if (QHash<QString, UnwrittenText>* unwritten = UnwrittenTexts())
        for (int box : std::as_const(written)) unwritten->remove(rowFilePath(box));
    m_screen->EndUndoGroup(m_photoId, m_row + 1, QString());
    LoadRowText();
    m_edit->moveCursor(QTextCursor::Start);
    m_edit->document()->setModified(false);
    for (const PhotoTextRow& r : std::as_const(m_rows)) MakeTextDrawFile(AlbumFolder(), r.file);
}
