// CAlbumPageStore: pages, frames, texts and tables copied to the album clipboard and pasted
// back, in this album or another one; a frame's photo moved onto another frame.
#include "albumpagestore.h"
#include "regularfile.h"

#include "albumpageindex.h"
#include "argtext.h"
#include "clipboardtransfer.h"
#include "fileutils.h"
#include "layoutcache.h"
#include "layoutinsert.h"
#include "messagebox.h"
#include "picturesource.h"
#include "progressdlg.h"
#include "stringtable.h"
#include "vidavudoc.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QSet>

#include <memory>

namespace {

constexpr qint64 kClipOneMiB = 0x100000;

enum : int {
    IDS_CLIP_DIFFERENT_LAYOUT = 62583,
    IDS_CLIP_PAGE_INSERT_FAILED = 62587,
    IDS_CLIP_FRAME_INSERT_FAILED = 62588,
    IDS_CLIP_PASTE_FAILED = 62600,
};

void registerClipStrings()
{
    if (StringTable::contains(IDS_CLIP_PASTE_FAILED)) return;
    StringTable::add({
        {IDS_CLIP_DIFFERENT_LAYOUT, "貼り付け範囲に異なったレイアウトが存在します。\n異なったレイアウトへの貼り付けは行えません。"},
        {IDS_CLIP_PAGE_INSERT_FAILED, "ページの挿入に失敗しました。"},
        {IDS_CLIP_FRAME_INSERT_FAILED, "フレームの挿入に失敗しました。"},
        {IDS_CLIP_PASTE_FAILED, "クリップボードからの貼り付けに失敗しました。"},
    });
}

// Shows the message; 0, the failing result of every caller.
int clipRefuse(int id, unsigned icon = MB_ICONERROR)
{
    registerClipStrings();
    MessageBoxId(id, MB_OK | icon);
    return 0;
}

// A paste of many frames copies files and makes small images frame by frame: past this many it
// shows how far it is (2,000 frames take more than a minute).
constexpr int kPasteProgressFrames = 20;
CProgressDlg* s_pasteProgress = nullptr;

// What one paste may hold: more would keep the window for minutes (a frame takes some 65 ms).
// Refused before anything changes, with what the user can do instead.
constexpr qsizetype kMaxPastedFrames = 500;
bool pasteTooLarge(qsizetype frames)
{
    if (frames <= kMaxPastedFrames) return false;
    MessageBoxEx(QStringLiteral("一度に貼り付けられるのは%1フレームまでです（クリップボードには%2フレームあります）。\n"
                                "アルバムは変更されていません。%1フレーム以下に分けてコピーし、貼り付けてください。")
                     .arg(rz::argText(kMaxPastedFrames), rz::argText(frames)),
                 MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// The progress of one paste, shown when it has enough frames; the frames step it.
class PasteProgress {
public:
    explicit PasteProgress(qsizetype frames)
    {
        if (frames < kPasteProgressFrames || s_pasteProgress) return;
        m_dialog = std::make_unique<CProgressDlg>();
        m_dialog->SetCancelMode(2);
        m_dialog->Create();
        m_dialog->SetMessage(QStringLiteral("貼り付けています・・・"));
        m_dialog->SetRange(0, int(frames));
        m_dialog->SetStep(1);
        m_dialog->SetPos(0);
        s_pasteProgress = m_dialog.get();
    }
    ~PasteProgress()
    {
        if (!m_dialog) return;
        s_pasteProgress = nullptr;
        m_dialog->DestroyProgress();
    }
    static void step()
    {
        if (s_pasteProgress) s_pasteProgress->StepIt();
    }

private:
    std::unique_ptr<CProgressDlg> m_dialog;
};

// A picture's name in a holder becomes the extension of the slot's own file: one that holds a
// folder part would name a file outside the album.
bool plainPictureName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// The data objects this process filled, with the album each came from. Any process can put the
// album formats on the clipboard (and copy any mark we would write into them), so "own" is
// decided by the object itself, never by its content.
QHash<const QMimeData*, QString>& clipOwnData()
{
    // Never destroyed: the clipboard may let go of its data after this file's statics are gone,
    // at the program's very end, and the data's destroyed() reaches here.
    static auto* objects = new QHash<const QMimeData*, QString>;
    return *objects;
}

const QMimeData* clipDataOrClipboard(const QMimeData* data)
{
    if (data) return data;
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

void clipEmptyClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
}

// A format that is there but cannot be read whole is damaged: said, and never used.
template <class Format, class Holder>
int clipReadHolder(const Format& format, Holder& holder, const QMimeData* data)
{
    if (format.Get(holder, data)) return 1;
    const QMimeData* d = clipDataOrClipboard(data);
    if (d && d->hasFormat(format.MimeType())) clipRefuse(IDS_CLIP_PASTE_FAILED);
    return 0;
}

bool clipHaveRoom(const CFilePath& folder, qint64 needed) { return GetUsableFreeSpace(folder, needed, true) > 0; }

qint64 clipFileSize(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : 0;
}

QString clipOleFileOf(const QString& path)
{
    CFilePath ole(path);
    ole.RenameExtension(QStringLiteral(".ole"));
    return ole.text();
}

bool clipSamePath(const QString& a, const QString& b)
{
    const QFileInfo ia(a), ib(b);
    if (ia.exists() && ib.exists()) return ia.canonicalFilePath() == ib.canonicalFilePath();
    return QDir::cleanPath(ia.absoluteFilePath()) == QDir::cleanPath(ib.absoluteFilePath());
}

// The album whose data it is, named beside the formats so that another running copy can take
// the files the holders name there.
const QString kCopyingAlbumType = QStringLiteral("application/x-rovezeru-album-folder");

// The folder the data names as its copying album, resolved, when that is an album held open by
// a running copy (its lock file held, a master album there); empty otherwise. Only files inside
// it are taken, so a name cannot reach anything but another open album's own files.
QString clipCopyingAlbum(const QMimeData* data)
{
    const QMimeData* d = clipDataOrClipboard(data);
    if (!d || !d->hasFormat(kCopyingAlbumType)) return {};
    const QString folder = QString::fromUtf8(d->data(kCopyingAlbumType));
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir()) return {};
    const QString lock = QDir(folder).filePath(QStringLiteral("album.pck"));
    if (!QFileInfo(lock).isFile() || CanOpenExclusively(CFilePath(lock))) return {};
    if (QDir(folder).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files).isEmpty()) return {};
    return info.canonicalFilePath();
}

template <class Record>
QList<Record> clipOwnedBy(QList<Record> records, qint32 frameNo)
{
    for (Record& r : records) r.frameNo = frameNo;
    return records;
}

}  // namespace

// ---- The clipboard ----

QString CAlbumPageStore::clipAlbumKey() const
{
    // The album folder is the work's; the text suffix tells its albums apart.
    return GetAlbumFolderPath().text() + QLatin1Char('\n') + GetItemPrefixPath().text() + QLatin1Char('\n') + m_textFileSuffix;
}

int CAlbumPageStore::publishClip(QMimeData* filled, bool callersData) const
{
    clipOwnData().insert(filled, clipAlbumKey());
    filled->setData(kCopyingAlbumType, QDir::cleanPath(GetAlbumFolderPath().text()).toUtf8());
    QObject::connect(filled, &QObject::destroyed, [filled] { clipOwnData().remove(filled); });
    if (callersData) return 1;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        delete filled;
        return 0;
    }
    clipboard->setMimeData(filled);
    return 1;
}

bool CAlbumPageStore::IsOwnClipboardData(const QMimeData* data) const
{
    const QMimeData* d = clipDataOrClipboard(data);
    const auto it = clipOwnData().constFind(d);
    return d && it != clipOwnData().constEnd() && it.value() == clipAlbumKey();
}

bool CAlbumPageStore::IsThisWorksClipboardData(const QMimeData* data) const
{
    const QMimeData* d = clipDataOrClipboard(data);
    const auto it = clipOwnData().constFind(d);
    return d && it != clipOwnData().constEnd() && it.value().section(QLatin1Char('\n'), 0, 0) == GetAlbumFolderPath().text();
}

// ---- Holders ----

int CAlbumPageStore::GetFrameInfo(qint32 frameNo, CFrameFrameInfo& info, int cellsFromTable33)
{
    if (!m_frames.SeekFrame(frameNo)) return 0;
    info = CFrameFrameInfo();
    m_frames.ReadRecord(info.frame);
    m_sheets.LoadByFrame(frameNo, info.sheets);
    if (cellsFromTable33) m_cells.LoadByFrame(frameNo, info.cells);
    else ReadAllTableCells(frameNo, info.cells);
    m_texts.LoadByFrame(frameNo, info.texts);
    m_textExs.LoadByFrame(frameNo, info.textExtras);
    m_rows.LoadByFrame(frameNo, info.rows);
    m_pictures.LoadByFrame(frameNo, info.pictures);
    m_pictureExs.LoadByFrame(frameNo, info.pictureExtras);
    QList<CFramePictureEntry> entries;
    if (!GetPictureEntries(frameNo, entries)) return 0;
    info.frame.xmlLinkNo = entries.first().xmlId.trimmed().toInt();
    return 1;
}

int CAlbumPageStore::SetFrameInfo(qint32 frameNo, const CFrameFrameInfo& info, int useFrameXmlId, bool copyPhotoInfo)
{
    if (!FindItemObject(frameNo) || !m_frames.SeekFrame(frameNo)) return 0;
    SetItemPresent(frameNo, info.frame.present);
    m_sheets.SaveByFrame(frameNo, clipOwnedBy(info.sheets, frameNo));
    WriteAllTableCells(frameNo, clipOwnedBy(info.cells, frameNo), useFrameXmlId);
    m_texts.SaveByFrame(frameNo, clipOwnedBy(info.texts, frameNo));
    m_textExs.SaveByFrame(frameNo, clipOwnedBy(info.textExtras, frameNo));
    m_rows.SaveByFrame(frameNo, clipOwnedBy(info.rows, frameNo));
    m_pictures.SaveByFrame(frameNo, clipOwnedBy(info.pictures, frameNo));
    m_pictureExs.SaveByFrame(frameNo, clipOwnedBy(info.pictureExtras, frameNo));
    QList<CFramePictureEntry> entries;
    if (!GetPictureEntries(frameNo, entries)) return 0;
    // Photo numbers of another work (or of a process that cannot be told apart from one) name
    // unrelated photos of this work: their information is not copied.
    if (copyPhotoInfo && info.frame.xmlLinkNo > 0) {
        const QString source = QString::number(info.frame.xmlLinkNo);
        const QString target = entries.first().xmlId.trimmed();
        if (m_photoStore && target != source) m_photoStore->CopyPhotoInformation(source, target);
        AddPending(5, source);
    }
    return 1;
}

int CAlbumPageStore::GetTextInfo(qint32 frameNo, int textIndex, CFrameTextInfo& info)
{
    if (m_texts.SeekEqual({int(frameNo), textIndex})) m_texts.ReadRecord(info.text);
    if (m_textExs.SeekEqual({int(frameNo), textIndex})) m_textExs.ReadRecord(info.extra);
    info.rows.clear();
    m_rows.LoadByFrameIndex(frameNo, textIndex, info.rows);
    const QString path = GetTextFilePath(frameNo, textIndex).text();
    info.file = QFileInfo(path).isFile() ? path : QString();
    return 1;
}

int CAlbumPageStore::SetTextInfo(qint32 frameNo, int textIndex, const CFrameTextInfo& info)
{
    const int rows = GetTextRowCount(frameNo, textIndex);
    for (int r = 1; r <= rows; ++r) SetTextRow(frameNo, textIndex, r, QString());
    for (const CAlbRowInfo& row : info.rows) SetTextRow(frameNo, textIndex, row.rowNo, row.text);
    const int packed = info.text.rowCount;
    SetTextFlags(frameNo, textIndex, info.extra.topUnderline, (packed % 1000) / 100 == 0 ? 1 : 0, packed / 1000 != 0 ? 1 : 0);
    return 1;
}

// ---- Checks of pasted data ----

bool CAlbumPageStore::pastedFileAcceptable(const QString& path, const QString& transferFolder) const
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile()) return false;
    // Links resolved: a name inside the folder that leads out of it is outside.
    const QString file = info.canonicalFilePath();
    auto inside = [&file](const QString& folder) {
        if (folder.isEmpty()) return false;
        const QString root = QFileInfo(folder).canonicalFilePath();
        return !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
    };
    return inside(GetAlbumFolderPath().text()) || inside(transferFolder);
}

bool CAlbumPageStore::pastedFramesAcceptable(const CFrameAllInfo& holder, const QString& transferFolder) const
{
    if (holder.frames.isEmpty()) return false;
    // A slot the layout does not have would fail the paste after the target's files are gone.
    QSet<qint32> pictureSlots, textSlots;
    for (const CPictureCrdInfo& p : holder.layout.pictureSlots) pictureSlots.insert(p.indexNo);
    for (const CTextCrdInfo& t : holder.layout.textSlots) textSlots.insert(t.indexNo);
    for (const CFrameFrameInfo& f : holder.frames) {
        // Lists that disagree would send a file to the wrong slot or read past a list.
        if (f.textFiles.size() != f.texts.size() || f.pictureFiles.size() != f.pictures.size()) return false;
        for (const CAlbPictureInfo& p : f.pictures)
            if (!pictureSlots.contains(p.indexNo) || !plainPictureName(p.fileName)) return false;
        for (const CAlbTextInfo& t : f.texts)
            if (!textSlots.contains(t.indexNo)) return false;
        // An empty text path: the slot had no file.
        for (const QString& text : f.textFiles)
            if (!text.isEmpty() && !pastedFileAcceptable(text, transferFolder)) return false;
        for (qsizetype j = 0; j < f.pictures.size(); ++j)
            if (!f.pictures.at(j).fileName.isEmpty() && !pastedFileAcceptable(f.pictureFiles.at(j), transferFolder)) return false;
    }
    return true;
}

// ---- Copying ----

int CAlbumPageStore::fillFrameAllInfo(const QList<qint32>& frames, CFrameAllInfo& info, const QString& transferFolder,
                                      const QString& transferPrefix)
{
    if (frames.isEmpty() || !m_layoutCache) return 0;
    const qint32 layout = GetItemLayout(frames.first());
    if (!layout || !m_layoutCache->LoadLayoutAllInfo(layout, info.layout)) return 0;
    const bool transfer = !transferFolder.isEmpty();
    for (qint32 frameNo : frames) {
        CFrameFrameInfo h;
        if (!GetFrameInfo(frameNo, h, transfer ? 1 : 0)) return 0;
        // The source album names a frame's text files as every album does: by the frame's photo
        // (a frame without one by its negated number), never by the frame number alone, which
        // differs wherever the chain is not in frame-number order.
        qint32 owner = 0;
        if (transfer) {
            GetXmlId(frameNo, owner);
            if (owner == 0) owner = -frameNo;
        }
        for (const CAlbTextInfo& t : h.texts) {
            const QString path = transfer ? QDir(transferFolder)
                                                .filePath(transferPrefix + QString::number(owner) + QLatin1Char('_') +
                                                          QString::number(t.indexNo) + m_textFileSuffix)
                                          : GetTextFilePath(frameNo, t.indexNo).text();
            h.textFiles.append(QFileInfo(path).isFile() ? path : QString());
        }
        for (const CAlbPictureInfo& p : h.pictures) {
            QString path;
            if (transfer) {
                if (!p.fileName.isEmpty()) path = QDir(transferFolder).filePath(p.fileName);
            } else if (p.fileName.isEmpty()) {
                path = GetItemFileWithExt(frameNo, p.indexNo, QStringLiteral("JPG")).text();
            } else {
                CFilePath file = GetAlbumFolderPath();
                file.Append(p.fileName);
                path = file.text();
            }
            h.pictureFiles.append(path);
        }
        info.frames.append(h);
    }
    return 1;
}

int CAlbumPageStore::CopyPages(const QList<int>& pages, QMimeData* source)
{
    if (!source) clipEmptyClipboard();
    if (pages.isEmpty() || !m_pageIndex) return 0;
    QList<CFrameAllInfo> list;
    for (int page : pages) {
        QList<qint32> frames;
        const int count = m_pageIndex->GetPageFrameCount(page);
        for (int k = 0; k < count; ++k)
            if (const qint32 f = m_pageIndex->GetPageItem(page, k); f > 0) frames.append(f);
        CFrameAllInfo info;
        if (frames.isEmpty() || !fillFrameAllInfo(frames, info, {}, {})) return 0;
        list.append(info);
    }
    QMimeData* filled = source ? source : new QMimeData;
    if (!CPageClipboardFormat().Put(list, filled)) {
        if (!source) delete filled;
        return 0;
    }
    return publishClip(filled, source != nullptr);
}

int CAlbumPageStore::CopyFrames(const QList<qint32>& frames, QMimeData* source)
{
    if (!source) clipEmptyClipboard();
    CFrameAllInfo info;
    if (!fillFrameAllInfo(frames, info, {}, {})) return 0;
    QMimeData* filled = source ? source : new QMimeData;
    if (!CFrameClipboardFormat().Put(info, filled)) {
        if (!source) delete filled;
        return 0;
    }
    return publishClip(filled, source != nullptr);
}

int CAlbumPageStore::CopyTextSlot(qint32 frameNo, int textIndex, QMimeData* source)
{
    if (!source) clipEmptyClipboard();
    if (!FindItemObject(frameNo)) return 0;
    CFrameTextInfo info;
    GetTextInfo(frameNo, textIndex, info);
    QMimeData* filled = source ? source : new QMimeData;
    if (!CFrameTextClipboardFormat().Put(info, filled)) {
        if (!source) delete filled;
        return 0;
    }
    return publishClip(filled, source != nullptr);
}

int CAlbumPageStore::CopyTableSlot(qint32 frameNo, int tableNo, QMimeData* source)
{
    if (!source) clipEmptyClipboard();
    if (!FindItemObject(frameNo)) return 0;
    CFrameSheetInfo info;
    if (m_sheets.SeekEqual({int(frameNo), qint16(tableNo)})) m_sheets.ReadRecord(info.sheet);
    ReadTableCells(frameNo, tableNo, info.cells);
    QMimeData* filled = source ? source : new QMimeData;
    if (!CFrameSheetClipboardFormat().Put(info, filled)) {
        if (!source) delete filled;
        return 0;
    }
    return publishClip(filled, source != nullptr);
}

int CAlbumPageStore::CopyFramesForTransfer(const QList<qint32>& frames, const QString& folder, const QString& prefix,
                                           QMimeData* source)
{
    if (!source) clipEmptyClipboard();
    if (folder.isEmpty()) return 0;
    CFrameAllInfo info;
    if (!fillFrameAllInfo(frames, info, folder, prefix)) return 0;
    // Owned by nobody: the pasting album always takes the layout in.
    if (source) return CFrameClipboardFormat().Put(info, source);
    auto* filled = new QMimeData;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !CFrameClipboardFormat().Put(info, filled)) {
        delete filled;
        return 0;
    }
    clipboard->setMimeData(filled);
    return 1;
}

// ---- Pasting ----

int CAlbumPageStore::resolvePastedLayout(CFrameAllInfo& holder, bool own, int transfer, int& asked)
{
    if (own && !transfer) return holder.layout.layout.layoutCode;
    if (!m_layoutCache || !m_document) return clipRefuse(IDS_CLIP_PASTE_FAILED);
    CLayoutInserter inserter(*m_document);
    const int code = inserter.InsertFromHolder(holder.layout, asked);
    if (code == 2) return 2;
    if (code <= 0) {
        // The header and paper refusals have said so already.
        const auto failure = inserter.LastFailure();
        if (failure != CLayoutInserter::HeaderDiffers && failure != CLayoutInserter::PaperDiffers) clipRefuse(IDS_CLIP_PASTE_FAILED);
        return 0;
    }
    holder.layout.layout.layoutCode = code;
    for (CFrameFrameInfo& f : holder.frames) f.frame.layoutCode = code;
    return code;
}

int CAlbumPageStore::PastePages(int firstPage, int& overlap, const QMimeData* data, int insert)
{
    overlap = 0;
    QList<CFrameAllInfo> pages;
    if (!clipReadHolder(CPageClipboardFormat(), pages, data) || pages.isEmpty() || !m_pageIndex) return 0;
    // Everything is checked before anything changes.
    qsizetype frames = 0;
    const QString copying = clipCopyingAlbum(data);
    for (const CFrameAllInfo& page : pages) {
        if (!pastedFramesAcceptable(page, copying)) return clipRefuse(IDS_CLIP_PASTE_FAILED);
        frames += page.frames.size();
    }
    if (pasteTooLarge(frames)) return 0;
    const PasteProgress progress(frames);
    const bool own = IsOwnClipboardData(data);
    const bool thisWork = IsThisWorksClipboardData(data);
    const int count = int(pages.size());
    int asked = 0;
    qint32 previous = -1;
    for (int j = 0; j < count; ++j) {
        const int target = firstPage + j;
        if (!clipHaveRoom(GetAlbumFolderPath(), kClipOneMiB)) return 0;
        CFrameAllInfo& page = pages[j];
        qint32 code = page.layout.layout.layoutCode;
        if (code <= 1) {
            code = previous;
            for (CFrameFrameInfo& f : page.frames) f.frame.layoutCode = code;
        } else {
            const int resolved = resolvePastedLayout(page, own, 0, asked);
            if (resolved == 2) return 2;
            if (resolved <= 0) return 0;
            code = resolved;
        }
        previous = code;
        if (insert) {
            if (!m_pageIndex->InsertPage(code, target, 1)) return clipRefuse(IDS_CLIP_PAGE_INSERT_FAILED);
        } else if (target > m_pageIndex->GetPageCount()) {
            if (!m_pageIndex->InsertPage(code, target - 1, 0)) return clipRefuse(IDS_CLIP_PAGE_INSERT_FAILED);
        } else if (m_pageIndex->GetPageLayout(target) != code) {
            return clipRefuse(IDS_CLIP_DIFFERENT_LAYOUT, 0);
        }
    }

    // Pages copied from the pasted range itself go from the far end first, so that no source is
    // overwritten before it is read.
    bool backwards = false;
    if (own) {
        for (const CFrameAllInfo& page : pages) {
            const int at = m_pageIndex->FindPageOfItem(page.frames.first().frame.frameNo);
            if (at >= firstPage && at <= firstPage + count - 1) overlap = 1;
        }
        const int first = m_pageIndex->FindPageOfItem(pages.first().frames.first().frame.frameNo);
        backwards = overlap && first > 0 && first < firstPage;
    }
    int result = 0;
    for (int k = 0; k < count; ++k) {
        const int j = backwards ? count - 1 - k : k;
        int ignored = 0;
        result = pasteFramesAt(m_pageIndex->GetPageItem(firstPage + j, 0), pages.at(j).frames, ignored, 0, own, thisWork);
        if (result != 1) break;
    }
    if (overlap && m_dropPage)
        for (int j = 0; j < count; ++j) m_dropPage(firstPage + j);
    return result == 1 ? 1 : 0;
}

int CAlbumPageStore::PasteFrames(qint32 target, int& overlap, const QMimeData* data, int insert)
{
    overlap = 0;
    CFrameAllInfo holder;
    if (!clipReadHolder(CFrameClipboardFormat(), holder, data)) return 0;
    if (!pastedFramesAcceptable(holder, clipCopyingAlbum(data))) return clipRefuse(IDS_CLIP_PASTE_FAILED);
    if (pasteTooLarge(holder.frames.size())) return 0;
    if (!FindItemObject(target) || !clipHaveRoom(GetAlbumFolderPath(), kClipOneMiB)) return 0;
    const bool own = IsOwnClipboardData(data);
    const bool thisWork = IsThisWorksClipboardData(data);
    int asked = 0;
    const int code = resolvePastedLayout(holder, own, 0, asked);
    if (code == 2) return 2;
    if (code <= 0) return 0;
    const PasteProgress progress(holder.frames.size());
    const int result = pasteFramesAt(target, holder.frames, overlap, insert, own, thisWork);
    if (overlap && m_dropFrame) {
        qint32 f = target;
        for (qsizetype i = 0; i < holder.frames.size() && f > 0; ++i, f = GetNextItem(f)) m_dropFrame(f);
    }
    return result == 1 ? 1 : 0;
}

int CAlbumPageStore::pasteFramesAt(qint32 target, const QList<CFrameFrameInfo>& frames, int& overlap, int insert, bool own, bool thisWork)
{
    overlap = 0;
    const CFrameItem* anchor = FindItemObject(target);
    if (frames.isEmpty() || !anchor) return 0;
    const qint32 layout = frames.first().frame.layoutCode;
    const int n = int(frames.size());
    qint32 start = target;
    if (insert) {
        const qint32 before = anchor->frame.prevFrame;
        if (!InsertItems(target, layout, 1, n, 1, 1, 1)) return clipRefuse(IDS_CLIP_FRAME_INSERT_FAILED);
        start = before == -1 ? GetItem(0) : GetNextItem(before);
    }

    // The targets, every one checked before the first is written.
    QList<qint32> targets;
    qint32 t = start;
    while (targets.size() < n) {
        if (t <= 0) {
            if (!clipHaveRoom(GetAlbumFolderPath(), kClipOneMiB)) return 0;
            const qint32 last = targets.last();
            if (!InsertItems(last, GetItemLayout(last), 0, n - int(targets.size()), 1, 1, 1)) return clipRefuse(IDS_CLIP_FRAME_INSERT_FAILED);
            for (qint32 f = GetNextItem(last); f > 0 && targets.size() < n; f = GetNextItem(f)) targets.append(f);
            if (targets.size() < n) return clipRefuse(IDS_CLIP_FRAME_INSERT_FAILED);
            break;
        }
        if (!insert && GetItemLayout(t) != layout) return clipRefuse(IDS_CLIP_DIFFERENT_LAYOUT, 0);
        targets.append(t);
        t = GetNextItem(t);
    }

    // Frames copied from the targets themselves go from the far end first when they came from
    // before them, so that no source is overwritten before it is read.
    bool backwards = false;
    if (own) {
        for (const CFrameFrameInfo& f : frames)
            if (targets.contains(f.frame.frameNo)) overlap = 1;
        const int from = IndexOfItem(frames.first().frame.frameNo);
        backwards = from >= 0 && from < IndexOfItem(targets.first());
    }
    int result = 1;
    for (int k = 0; k < n; ++k) {
        const int i = backwards ? n - 1 - k : k;
        result = pasteFrame(targets.at(i), frames.at(i), 0, 0, own, thisWork);
        if (!result) return clipRefuse(IDS_CLIP_PASTE_FAILED);
    }
    return result;
}

int CAlbumPageStore::pasteFrame(qint32 target, const CFrameFrameInfo& holder, int useFrameXmlId, int keepSelf, bool own, bool thisWork)
{
    PasteProgress::step();
    if (own && holder.frame.frameNo == target && !keepSelf) return 1;
    if (!DeleteFrameFiles(target)) return 0;
    if (!SetFrameInfo(target, holder, useFrameXmlId, thisWork)) return 0;
    for (const CAlbPictureInfo& p : holder.pictures) {
        const QString extension = CFilePath(p.fileName).GetExtension().text();
        const QString name = extension.isEmpty() ? QString() : GetItemFilePath(target, p.indexNo, 0).text() + extension;
        if (!SetPictureFile(target, p.indexNo, name)) return 0;
    }
    if (!pasteTextFiles(target, holder) || !pastePictureFiles(target, holder)) return 0;
    if (!useFrameXmlId && thisWork && m_photoStore && holder.frame.xmlLinkNo > 0) {
        // The source photo's reference pictures beyond the frame's slots go with it.
        const QString source = QString::number(holder.frame.xmlLinkNo);
        QString photo;
        GetXmlIdText(target, photo);
        const int last = m_photoStore->CountReferenceFigures(source) + 1;
        if (photo.toInt() > 0 && photo != source)
            for (int n = int(holder.pictures.size()) + 1; n <= last; ++n) m_photoStore->CopyPictureToSlot(source, n, photo, n);
    }
    return 1;
}

int CAlbumPageStore::pasteTextFiles(qint32 target, const CFrameFrameInfo& holder)
{
    qint64 needed = kClipOneMiB;
    for (const QString& source : holder.textFiles) needed += clipFileSize(source);
    if (!clipHaveRoom(GetAlbumFolderPath(), needed)) return 0;
    qint32 photo = 0;
    GetXmlId(target, photo);
    for (qsizetype j = 0; j < holder.texts.size(); ++j) {
        const QString source = holder.textFiles.value(j);
        const int index = holder.texts.at(j).indexNo;
        const CFilePath destination = GetTextFilePath(target, index);
        // A file named but gone since the check leaves the destination alone.
        if (!source.isEmpty() && !QFileInfo(source).isFile()) return 0;
        if (!CopyOrDeleteItemFile(CFilePath(source), destination, 0, 0)) return 0;
        if (photo <= 0 || !m_photoStore) continue;
        if (QFileInfo(destination.text()).isFile()) m_photoStore->WritePhotoMngText(photo, index, destination.GetFileName().text());
        else m_photoStore->DeletePhotoMngText(photo, index);
    }
    return 1;
}

int CAlbumPageStore::pastePictureFiles(qint32 target, const CFrameFrameInfo& holder)
{
    qint64 needed = kClipOneMiB;
    for (qsizetype j = 0; j < holder.pictures.size(); ++j) {
        if (holder.pictures.at(j).fileName.isEmpty()) continue;
        const QString source = holder.pictureFiles.value(j);
        needed += clipFileSize(source) + clipFileSize(clipOleFileOf(source));
    }
    if (!clipHaveRoom(GetAlbumFolderPath(), needed)) return 0;
    qint32 photo = 0;
    GetXmlId(target, photo);
    for (qsizetype j = 0; j < holder.pictures.size(); ++j) {
        const CAlbPictureInfo& p = holder.pictures.at(j);
        if (p.fileName.isEmpty()) continue;
        const QString source = holder.pictureFiles.value(j);
        if (!QFileInfo(source).isFile()) return 0;
        const CFilePath destination = GetItemFileWithExt(target, p.indexNo, CFilePath(p.fileName).GetExtension().text());
        if (!CopyOrDeleteItemFile(CFilePath(source), destination, target, p.indexNo)) return 0;
        if (QFileInfo(destination.text()).isFile()) {
            refreshSlotPicture(target, p.indexNo);
            // The photo's row names the copy: the source's file may go with a cut.
            if (m_photoStore && photo > 0) {
                PictureInfo info{QString::number(photo), p.indexNo};
                if (m_photoStore->ReadPictureInfo(&info) == 0) {
                    info.File = destination.GetFileName().text();
                    m_photoStore->WritePictureInfo(info);
                }
            }
        }
        const QString ole = clipOleFileOf(source);
        if (QFileInfo(ole).isFile() && !CopyOrDeleteItemFile(CFilePath(ole), CFilePath(clipOleFileOf(destination.text())), target, p.indexNo))
            return 0;
        const CFilePath thumbnail = GetThumbnailPath(CFilePath(source));
        if (QFileInfo(thumbnail.text()).isFile()) {
            const CFilePath small = GetThumbnailPath(destination);
            MakeWorkFolder(small.GetFolder().text());
            // A small image that is a link out of its folder is not taken: the slot goes without
            // one, as after a lost small image, and is given a new one from its picture.
            const bool own = IsInsideFolder(thumbnail.text(), QFileInfo(thumbnail.text()).absolutePath());
            if (!CopyOrDeleteItemFile(own ? thumbnail : CFilePath(), small, 0, 0)) return 0;
        }
    }
    return 1;
}

int CAlbumPageStore::PasteTextSlot(qint32 frameNo, int textIndex, const QMimeData* data)
{
    CFrameTextInfo holder;
    if (!clipReadHolder(CFrameTextClipboardFormat(), holder, data)) return 0;
    const QString source = holder.file.text();
    if (!source.isEmpty() && !pastedFileAcceptable(source, clipCopyingAlbum(data))) return clipRefuse(IDS_CLIP_PASTE_FAILED);
    if (!FindItemObject(frameNo) || !clipHaveRoom(GetAlbumFolderPath(), clipFileSize(source) + kClipOneMiB)) return 0;
    const CFilePath destination = GetTextFilePath(frameNo, textIndex);
    if (!source.isEmpty() && clipSamePath(source, destination.text())) return 0;
    SetTextInfo(frameNo, textIndex, holder);
    return CopyOrDeleteItemFile(CFilePath(source), destination, 0, 0) ? 1 : 0;
}

int CAlbumPageStore::PasteTableSlot(qint32 frameNo, int tableNo, const QMimeData* data)
{
    if (!clipHaveRoom(GetAlbumFolderPath(), kClipOneMiB)) return 0;
    CFrameSheetInfo holder;
    if (!clipReadHolder(CFrameSheetClipboardFormat(), holder, data) || !FindItemObject(frameNo)) return 0;
    // Frame numbers name frames of the copying album only.
    if (IsOwnClipboardData(data) && holder.sheet.frameNo == frameNo && holder.sheet.tableNo == tableNo) return 0;
    ClearTable(frameNo, tableNo);
    WriteTableCells(frameNo, tableNo, holder.cells, 0);
    return 1;
}

int CAlbumPageStore::PasteTransferFrames(qint32 target, int& overlap, int insert, const QMimeData* data, int keepSelf,
                                         const QString& sourceFolder)
{
    overlap = 0;
    CFrameAllInfo holder;
    if (!clipReadHolder(CFrameClipboardFormat(), holder, data)) return 0;
    if (!pastedFramesAcceptable(holder, sourceFolder)) return clipRefuse(IDS_CLIP_PASTE_FAILED);
    if (!FindItemObject(target) || !clipHaveRoom(GetAlbumFolderPath(), kClipOneMiB)) return 0;
    int asked = 0;
    const int code = resolvePastedLayout(holder, false, 1, asked);
    if (code == 2) return 2;
    if (code <= 0) return 0;
    const int n = int(holder.frames.size());
    const PasteProgress progress(n);
    qint32 t = target;
    if (insert) {
        if (!InsertItems(target, code, 0, n, 1, 0, 1)) return clipRefuse(IDS_CLIP_FRAME_INSERT_FAILED);
        t = GetNextItem(target);
    }
    // The copying album's photo numbers are its own: they name no photo of this work.
    for (int i = 0; i < n; ++i, t = GetNextItem(t))
        if (t <= 0 || !pasteFrame(t, holder.frames.at(i), 1, keepSelf, false, false)) return clipRefuse(IDS_CLIP_PASTE_FAILED);
    return 1;
}

// ---- Moving a photo ----

bool CAlbumPageStore::IsPhotoEmpty(qint32 xmlId)
{
    if (xmlId <= 0 || !m_photoStore) return false;
    if (m_photoStore->GetPhotoFiles(QString::number(xmlId), nullptr, nullptr, nullptr, nullptr, nullptr) != 0) return false;
    // Every file of the photo is named "<prefix><PhotoID>_<n>.<ext>": pictures and text files.
    const QString stem = GetItemPrefixPath().text() + QString::number(xmlId) + QLatin1Char('_');
    // Compared as text: a prefix may hold wildcard characters.
    for (const QString& name : QDir(GetAlbumFolderPath().text()).entryList(QDir::Files)) {
        if (name.startsWith(stem, Qt::CaseInsensitive) && name.mid(stem.size()).contains(QLatin1Char('.'))) return false;
    }
    return !HasTableText(xmlId);
}

bool CAlbumPageStore::IsFrameEmpty(qint32 frameNo)
{
    qint32 xmlId = 0;
    GetXmlId(frameNo, xmlId);
    if (xmlId > 0) return IsPhotoEmpty(xmlId);
    // A frame linked to no photo holds nothing unless a picture was placed into it.
    QString picture;
    GetPictureFile(frameNo, 1, picture);
    return picture.isEmpty();
}

int CAlbumPageStore::MoveFramePhoto(qint32 source, qint32& target)
{
    if ((!m_placePhoto && !m_document) || !FindItemObject(source) || !FindItemObject(target) || source == target) return 0;
    qint32 photo = 0;
    GetXmlId(source, photo);
    if (photo <= 0) return 0;

    // A target whose photo holds something keeps it: the photo goes into a new frame before it.
    qint32 into = target;
    if (!IsFrameEmpty(target)) {
        if (!InsertItems(target, GetItemLayout(target), 1, 1, 1, 1, 0)) return 0;
        into = GetPrevItem(target);
    }
    QString former;
    GetXmlIdText(into, former);
    // The cells of a frame's tables are its photo's rows: they move with the photo itself.
    const int placed = m_placePhoto ? m_placePhoto(into, photo) : m_document->PlacePhotoInFrame(into, photo, former);
    if (!placed) return 0;
    if (m_photoStore && former.toInt() > 0 && former.toInt() != photo) m_photoStore->DeletePhoto(former);
    // The source holds the photo no more. Still linked, its deletion would take the photo's files
    // (now the target's) and, without a picture, the photo itself; and its link rows would
    // answer for the photo after the frame is gone.
    SetFrameXmlId(source, QStringLiteral("0"));
    DeleteItem(source, 0, 1);
    Reload();
    paginate(1, 0);
    target = into;
    return 1;
}
