/*
 * Turns album holders into bytes and passes them through a QMimeData object or the system
 * clipboard. Each Put serializes first and calls PutBytes only when the stream is sound, so a
 * failed Put leaves the clipboard alone. Each Get loads a fresh holder from GetBytes and touches
 * the caller's only after that succeeded. The constructors register the MIME type, without which
 * both byte calls refuse.
 */
#include "clipboardtransfer.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

namespace {

// Storing never changes the holder; Serialize is one function for both directions.
template <class T>
bool clipStoreHolder(const T& holder, QByteArray& bytes)
{
    // The buffer writes straight into bytes, so a failed store can leave part of a stream there;
    // the callers then drop it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Store);
    const_cast<T&>(holder).Serialize(ar);
    return ar.ok();
}

template <class T>
bool clipLoadHolder(const QByteArray& bytes, T& holder)
{
    QBuffer buffer;
    // The data must be set before open, because QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Load);
    holder.Serialize(ar);
    return ar.ok();
}

// The page format's list: its count, then each entry.
struct ClipPageList {
    // A reference, so that loading fills the caller's own list; that list must outlive this
    // wrapper.
    QList<CFrameAllInfo>& pages;
    void Serialize(CAlbumArchive& ar) { SerializeArray(ar, pages); }
};

}  // namespace

int CClipboardTransfer::PutBytes(const QByteArray& bytes, QMimeData* source) const
{
    if (m_format.isEmpty()) return 0;
    if (source) {
        // Replaces only this format's data, so other formats the caller has put into the object
        // remain.
        source->setData(m_format, bytes);
        return 1;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return 0;
    auto* data = new QMimeData;
    data->setData(m_format, bytes);
    clipboard->setMimeData(data);
    return 1;
}

bool CClipboardTransfer::GetBytes(QByteArray& bytes, const QMimeData* data) const
{
    if (m_format.isEmpty()) return false;
    if (!data) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) return false;
        data = clipboard->mimeData();
    }
    // data() returns an empty array for a missing format too, so hasFormat is what tells missing
    // from empty.
    if (!data || !data->hasFormat(m_format)) return false;
    bytes = data->data(m_format);
    return true;
}

CPageClipboardFormat::CPageClipboardFormat() { Register(QStringLiteral("application/x-rovezeru-page")); }
QString CPageClipboardFormat::FormatName() const { return QStringLiteral("ペルシモページ形式"); }

int CPageClipboardFormat::Put(const QList<CFrameAllInfo>& pages, QMimeData* source) const
{
    // Layouts are blanked in a copy; the caller's pages stay whole.
    QList<CFrameAllInfo> written = pages;
    for (qsizetype i = 1; i < written.size(); ++i) {
        // Compared with the untouched pages, not the copy. Codes 7, 7, 7, 9 are written as 7, -1,
        // -1, 9; compared with the copy, the third entry would meet -1 and keep its layout.
        const qint32 code = pages[i].layout.layout.layoutCode;
        if (code == -1 || code != pages[i - 1].layout.layout.layoutCode) continue;
        written[i].layout = CLayoutAllInfo();
        // Set after the reset above, which replaces the whole layout including its code.
        written[i].layout.layout.layoutCode = -1;
    }
    QByteArray bytes;
    ClipPageList list{written};
    if (!clipStoreHolder(list, bytes)) return 0;
    return PutBytes(bytes, source);
}

bool CPageClipboardFormat::Get(QList<CFrameAllInfo>& pages, const QMimeData* data) const
{
    QByteArray bytes;
    if (!GetBytes(bytes, data)) return false;
    QList<CFrameAllInfo> loaded;
    ClipPageList list{loaded};
    if (!clipLoadHolder(bytes, list)) return false;
    // Going upwards matters: in 7, -1, -1 the second entry has its layout back before the third
    // copies from it, so a run of any length is filled from its first page.
    for (qsizetype i = 0; i < loaded.size(); ++i) {
        if (loaded[i].layout.layout.layoutCode != -1) continue;
        if (i == 0) return false;  // nothing to take the layout from
        loaded[i].layout = loaded[i - 1].layout;
    }
    // Reached only when every entry has a layout, so a refused list does not disturb the caller's.
    pages = std::move(loaded);
    return true;
}

CFrameClipboardFormat::CFrameClipboardFormat() { Register(QStringLiteral("application/x-rovezeru-frame")); }
QString CFrameClipboardFormat::FormatName() const { return QStringLiteral("ペルシモフレーム形式"); }

int CFrameClipboardFormat::Put(const CFrameAllInfo& frames, QMimeData* source) const
{
    QByteArray bytes;
    if (!clipStoreHolder(frames, bytes)) return 0;
    return PutBytes(bytes, source);
}

bool CFrameClipboardFormat::Get(CFrameAllInfo& frames, const QMimeData* data) const
{
    QByteArray bytes;
    if (!GetBytes(bytes, data)) return false;
    CFrameAllInfo loaded;
    if (!clipLoadHolder(bytes, loaded)) return false;
    frames = std::move(loaded);
    return true;
}

CFrameTextClipboardFormat::CFrameTextClipboardFormat() { Register(QStringLiteral("application/x-rovezeru-frame-text")); }
QString CFrameTextClipboardFormat::FormatName() const { return QStringLiteral("ペルシモフレームテキスト形式"); }

int CFrameTextClipboardFormat::Put(const CFrameTextInfo& text, QMimeData* source) const
{
    QByteArray bytes;
    if (!clipStoreHolder(text, bytes)) return 0;
    return PutBytes(bytes, source);
}

bool CFrameTextClipboardFormat::Get(CFrameTextInfo& text, const QMimeData* data) const
{
    QByteArray bytes;
    if (!GetBytes(bytes, data)) return false;
    CFrameTextInfo loaded;
    if (!clipLoadHolder(bytes, loaded)) return false;
    // The members are taken over one by one because file needs its own way. A member added to
    // CFrameTextInfo must be added here as well, or the caller keeps its old value.
    text.text = loaded.text;
    text.rows = std::move(loaded.rows);
    text.extra = loaded.extra;
    text.file = loaded.file.text();  // a CFilePath assigned from a CFilePath would trim blanks
    return true;
}

CFrameSheetClipboardFormat::CFrameSheetClipboardFormat() { Register(QStringLiteral("application/x-rovezeru-frame-sheet")); }
QString CFrameSheetClipboardFormat::FormatName() const { return QStringLiteral("ペルシモフレーム表形式"); }

int CFrameSheetClipboardFormat::Put(const CFrameSheetInfo& sheet, QMimeData* source) const
{
    QByteArray bytes;
    if (!clipStoreHolder(sheet, bytes)) return 0;
    return PutBytes(bytes, source);
}

bool CFrameSheetClipboardFormat::Get(CFrameSheetInfo& sheet, const QMimeData* data) const
{
    QByteArray bytes;
    if (!GetBytes(bytes, data)) return false;
    CFrameSheetInfo loaded;
    if (!clipLoadHolder(bytes, loaded)) return false;
    // Only these two members are taken from the loaded holder; one added to CFrameSheetInfo needs
    // its own line here.
    sheet.sheet = loaded.sheet;
    sheet.cells = std::move(loaded.cells);
    return true;
}
