/*
 * Keeps an embedded object as raw bytes, judges its kind from those bytes and turns it into a
 * picture an album slot can show. Content enters through LoadFromFile or TakeBackChanges, which
 * both clean drawings, refuse what KindOfContent rejects and drop the cached picture.
 * SaveItemFiles then writes the object first and its JPEG after it, and tells the views and photo
 * lists. Open, TakeBackChanges and Close form the editing round trip through a temporary work
 * copy. Drawing goes through RenderPicture, which falls back to a card when no real picture can be
 * made.
 */
#include "oleclientitem.h"
#include "regularfile.h"
#include "largepicture.h"
#include "picturesource.h"
#include "svgreferences.h"

#include "albumpagestore.h"
#include "fileutils.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "stringtable.h"
#include "vidavudoc.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Saving an object's files can raise further change notices; they must not start another save.
bool g_savingItemFiles = false;

// One opener shared by every item. While it is empty, Open goes to QDesktopServices instead.
std::function<bool(const QString&)>& oleItemOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}

const QSize kOleCardSize(480, 360);

// The most an object's picture is decoded at: it is drawn into a slot of a page, and a few bytes
// of PNG can claim tens of megapixels.
constexpr int kObjectPictureSide = 2048;

// A picture object's pixels within that bound, decoded as the picture door decodes a file (a
// PNG or TIFF beyond it a band at a time). Null with *why set when it cannot be read or claims
// too much.
QImage boundedPicture(const QByteArray& content, QString* why)
{
    *why = QStringLiteral("画像を読み込めません");
    // The reason is set before anything is tried, so each plain failure return below already
    // carries it. It also stays set after a successful decode, which is why readers of it check
    // for a null picture first.
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // Judged from the size the header claims and the byte count, before any pixel is decoded.
        if (const QString refusal = PictureSizeRefusal(stored, content.size()); !refusal.isEmpty()) {
            *why = refusal;
            return {};
        }
    }
    // One side over the bound is enough for the banded road: 3000 x 1500 goes through a file, 2048
    // x 2048 is read here. A picture whose size the reader cannot tell in advance is also read
    // here.
    if (!stored.isValid() || (stored.width() <= kObjectPictureSide && stored.height() <= kObjectPictureSide)) {
        reader.setAutoTransform(true);
        return reader.read();
    }
    // Only a file can be decoded in bands: the object's bytes go to a private one.
    QTemporaryDir folder;
    if (!folder.isValid()) return {};
    const QString copy = folder.filePath(QStringLiteral("object"));
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) return {};
    // Closed first so that buffered bytes reach the disk before the file is read again by its
    // path.
    out.close();
    return ReadPictureWithin(copy, kObjectPictureSide, {}, why);
}

// What an object keeps of the content it is given: a drawing its own text only (the references
// to other files it named never reach the album or the desktop's program); empty when a drawing
// cannot be cleaned. Other content as it is.
QByteArray ownContent(const QByteArray& content)
{
    // An empty result becomes KindNone in KindOfContent, so a drawing that cannot be cleaned is
    // turned away by the callers' ordinary kind check.
    return IsDrawingText(content) ? StripSvgExternalReferences(content) : content;
}

bool oleFileExistsAnyCase(const CFilePath& path)
{
    // Item file names compare without regard to case.
    const QFileInfo info(path.text());
    // The exact name is tried first; the folder is listed only when that fails, as on a file
    // system that tells "a.JPG" from "a.jpg".
    if (info.isFile()) return true;
    const QDir dir = info.dir();
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

CVidavuCntrItem::CVidavuCntrItem(CVidavuDoc* doc, QObject* parent) : QObject(parent), m_doc(doc) {}

CVidavuCntrItem::~CVidavuCntrItem() = default;

void CVidavuCntrItem::SetOpenerForTesting(std::function<bool(const QString&)> opener) { oleItemOpener() = std::move(opener); }

// Goes by leading bytes, not by the file's name, and the first match wins. The program signatures
// are tested before the containers and the drawing text, so content that starts like a program is
// refused whatever follows.
CVidavuCntrItem::Kind CVidavuCntrItem::KindOfContent(const QByteArray& c, QString* suffix)
{
    auto is = [&](Kind kind, const char* extension) {
        if (suffix) *suffix = QString::fromLatin1(extension);
        return kind;
    };
    // Cleared up front so that the returns which bypass the helper, KindNone and KindUnknown,
    // leave no extension from an earlier call.
    if (suffix) suffix->clear();
    if (c.isEmpty()) return KindNone;
    if (c.startsWith("\xFF\xD8\xFF")) return is(KindPicture, "jpg");
    if (c.startsWith("\x89PNG\r\n\x1A\n")) return is(KindPicture, "png");
    if (c.startsWith("GIF87a") || c.startsWith("GIF89a")) return is(KindPicture, "gif");
    // Two letters are a weak signature, so at least 27 bytes are asked for; a short text starting
    // with BM is not taken for a bitmap.
    if (c.startsWith("BM") && c.size() > 26) return is(KindPicture, "bmp");
    // The length is given because these signatures hold a zero byte: as plain literals they would
    // end there, and "MM" alone would match.
    if (c.startsWith(QByteArray("II*\0", 4)) || c.startsWith(QByteArray("MM\0*", 4))) return is(KindPicture, "tif");
    if (c.startsWith("%PDF-")) return is(KindPdf, "pdf");
    // Programs and scripts: a desktop would run them.
    static const QByteArray programs[] = {QByteArray("\x7F" "ELF"), QByteArray("MZ"), QByteArray("#!"),
                                          QByteArray("\xCA\xFE\xBA\xBE"), QByteArray("\xCF\xFA\xED\xFE"),
                                          QByteArray("\xCE\xFA\xED\xFE")};
    for (const QByteArray& p : programs)
        if (c.startsWith(p)) return is(KindRefused, "");
    if (c.startsWith("PK\x03\x04")) {
        // A zip is an office document only when its entries say which; any other archive a
        // desktop would unpack.
        if (c.contains("word/document.xml")) return is(KindOffice, "docx");
        if (c.contains("xl/workbook.xml")) return is(KindOffice, "xlsx");
        if (c.contains("ppt/presentation.xml")) return is(KindOffice, "pptx");
        // OpenDocument packages store the mimetype entry first and uncompressed, so the entry's
        // name and its value stand side by side in the raw bytes and can be searched without
        // unpacking.
        if (c.contains("mimetypeapplication/vnd.oasis.opendocument.text")) return is(KindOffice, "odt");
        if (c.contains("mimetypeapplication/vnd.oasis.opendocument.spreadsheet")) return is(KindOffice, "ods");
        if (c.contains("mimetypeapplication/vnd.oasis.opendocument.presentation")) return is(KindOffice, "odp");
        return is(KindRefused, "");
    }
    if (c.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // Compound files store their stream names in UTF-16 little endian, so "Book" is searched
        // as B, 0, o, 0, o, 0, k, 0. The search for "Workbook" does not cover it, since the b
        // there is lower case.
        auto utf16 = [](const char* s) {
            QByteArray out;
            for (; *s; ++s) out.append(*s).append('\0');
            return out;
        };
        if (c.contains(utf16("WordDocument"))) return is(KindOffice, "doc");
        if (c.contains(utf16("Workbook")) || c.contains(utf16("Book"))) return is(KindOffice, "xls");
        if (c.contains(utf16("PowerPoint Document"))) return is(KindOffice, "ppt");
        return is(KindRefused, "");
    }
    // SVG text told as every other road tells it (blanks, a byte order mark, UTF-16).
    if (IsDrawingText(c)) return is(KindSvg, "svg");
    // Unknown content is still accepted as an object and shown as a card, but its empty suffix
    // keeps Open from handing it out.
    return KindUnknown;
}

// All checks run on local values, and the members change only after the last one; a refusal
// therefore leaves the former object whole. A file that yields no bytes ends as KindNone.
bool CVidavuCntrItem::LoadFromFile(const QString& path)
{
    // A regular file only: a pipe or a device chosen as an object would be waited on for good.
    const std::unique_ptr<QFile> file = OpenPictureFile(path);
    if (!file) return false;
    QString suffix;
    const QByteArray content = ownContent(file->readAll());
    const Kind kind = KindOfContent(content, &suffix);
    if (kind == KindNone || kind == KindRefused) return false;
    m_content = content;
    m_picture = QImage();
    m_kind = kind;
    m_suffix = suffix;
    m_name = QFileInfo(path).fileName();
    // Marks the object as unsaved, so that an unforced SaveItemFiles writes it.
    m_modified = true;
    return true;
}

bool CVidavuCntrItem::OnChangeItemPosition(const QRect& rect)
{
    // A rectangle without width or height is not valid in Qt, so a collapsed one leaves the old
    // position in place.
    if (!rect.isValid()) return false;
    m_position = QRect(rect.left(), rect.top(), rect.width(), rect.height());
    return true;
}

// The size comes from the picture's header or the drawing's declared size, without decoding
// pixels. It may exceed what RenderPicture delivers; DrawFitted and DrawFilled take only the shape
// from it and scale the rendered picture to their own target.
QSize CVidavuCntrItem::GetExtent() const
{
    if (m_kind == KindPicture) {
        QBuffer buffer;
        buffer.setData(m_content);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && !size.isEmpty()) return size;
    } else if (m_kind == KindSvg) {
        const QSvgRenderer renderer(StripSvgExternalReferences(m_content));
        if (renderer.isValid() && !renderer.defaultSize().isEmpty()) return renderer.defaultSize();
    }
    // Equals the size cardPicture draws at, so a card is not distorted when it is fitted into a
    // box.
    return kOleCardSize;
}

// Null only without content: a picture or drawing that cannot be read falls through to the card,
// so the slot still gets something to show.
QImage CVidavuCntrItem::RenderPicture() const
{
    if (m_content.isEmpty()) return {};
    if (m_kind == KindPicture) {
        // The decoded pixels are kept for later calls, so whoever replaces m_content must also
        // reset m_picture, or the old picture would go on being shown.
        if (m_picture.isNull()) m_picture = boundedPicture(m_content, &m_pictureWhy);
        const QImage& image = m_picture;
        if (!image.isNull()) {
            QImage out(image.size(), QImage::Format_RGB32);
            // The result has no alpha channel, as JPEG has none; painting over white turns
            // transparent parts white.
            out.fill(Qt::white);
            QPainter p(&out);
            p.drawImage(0, 0, image);
            return out;
        }
    } else if (m_kind == KindSvg) {
        QSvgRenderer renderer(StripSvgExternalReferences(m_content));
        if (renderer.isValid()) {
            // Drawn within bounds: a few bytes can declare any size.
            QImage out(BoundedDrawingSize(GetExtent()), QImage::Format_RGB32);
            out.fill(Qt::white);
            QPainter p(&out);
            renderer.render(&p);
            return out;
        }
    }
    return cardPicture();
}

// A document glyph, the kind and the object's name: what a slot shows of an object that is no
// picture.
QImage CVidavuCntrItem::cardPicture() const
{
    // The coordinates below are fixed for a card of 480 x 360 and have to change together with
    // kOleCardSize.
    QImage out(kOleCardSize, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 3));
    p.setBrush(QColor(235, 240, 248));
    const QPolygon page({QPoint(180, 40), QPoint(275, 40), QPoint(300, 65), QPoint(300, 200), QPoint(180, 200)});
    p.drawPolygon(page);
    p.drawLine(275, 40, 275, 65);
    p.drawLine(275, 65, 300, 65);
    QFont font = p.font();
    font.setPixelSize(28);
    font.setBold(true);
    p.setFont(font);
    const QString kind = m_kind == KindPdf ? QStringLiteral("PDF") : m_kind == KindOffice ? m_suffix.toUpper() : QStringLiteral("?");
    p.drawText(QRect(180, 90, 120, 80), Qt::AlignCenter, kind);
    font.setPixelSize(22);
    font.setBold(false);
    p.setFont(font);
    // Cut in the middle, so a long name keeps both its beginning and its extension within 440
    // pixels.
    const QString name = QFontMetrics(font).elidedText(m_name.isEmpty() ? kind : m_name, Qt::ElideMiddle, 440);
    p.drawText(QRect(20, 210, 440, 50), Qt::AlignCenter, name);
    // A picture that cannot be read says why.
    if (m_kind == KindPicture && !m_pictureWhy.isEmpty()) {
        font.setPixelSize(18);
        p.setFont(font);
        p.drawText(QRect(20, 260, 440, 90), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_pictureWhy);
    }
    return out;
}

bool CVidavuCntrItem::RenderToFile(const QString& path) const
{
    const QImage picture = RenderPicture();
    if (picture.isNull()) return false;
    CWholeFileSave file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    // Encoding can fail after part of the file is written; cancelling keeps that part from
    // replacing an existing picture.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB888))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CVidavuCntrItem::writeObject(const QString& path) const
{
    CWholeFileSave file(path);
    // A short write counts as a failure, since a truncated object could not be opened again.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_content) != m_content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int CVidavuCntrItem::RenderToFramePicture(qint32 frameNo, int slot)
{
    CAlbumPageStore* store = m_doc ? m_doc->GetPageStore() : nullptr;
    if (!store || frameNo <= 0 || slot < 1) return 0;
    const CFilePath path = store->GetItemFileWithExt(frameNo, slot, QStringLiteral(".JPG"));
    // The old picture must be kept aside before RenderToFile replaces it; if that is refused,
    // nothing is written. The slot's record follows last, so it changes only once the new file is
    // in place.
    if (CPhotoSaveAsideStore* keep = m_doc->GetPhotoFileStore(); keep && !keep->PreUpdateFile(path.text())) return 0;
    if (!RenderToFile(path.text())) return 0;
    store->SetPictureFile(frameNo, slot, path.GetFileName().text());
    return 1;
}

bool CVidavuCntrItem::SaveToFile(const QString& path)
{
    if (!writeObject(path)) {
        // The text is registered if the table lacks it, because the message box is asked for by
        // number only.
        if (!StringTable::contains(IDS_OLE_SAVE_FAILED)) StringTable::add(IDS_OLE_SAVE_FAILED, QStringLiteral("OLEオブジェクトの保存に失敗しました。"));
        MessageBoxId(IDS_OLE_SAVE_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    CFilePath picture(path);
    picture.RenameExtension(QStringLiteral(".JPG"));
    // The result is left out of the return value: the object itself is already saved at this
    // point.
    RenderToFile(picture.text());
    return true;
}

void CVidavuCntrItem::SaveItemFiles(bool force)
{
    if (g_savingItemFiles) return;
    g_savingItemFiles = true;
    CAlbumPageStore* store = m_doc ? m_doc->GetPageStore() : nullptr;
    // The free-space check stands last because it may show a message; an unchanged item or one
    // without a slot stops before it. 0x100000 is 1,048,576 bytes.
    if ((m_modified || force) && store && !m_content.isEmpty() && m_frameNo > 0 && m_slot >= 1 &&
        GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 0x100000, true) > 0) {
        const CFilePath ole = store->GetItemFileWithExt(m_frameNo, m_slot, QStringLiteral(".ole"));
        // Has to be asked before RenderToFramePicture creates the file, or a new picture would be
        // reported as a changed one.
        const bool pictureExisted = oleFileExistsAnyCase(store->GetItemFileWithExt(m_frameNo, m_slot, QStringLiteral(".jpg")));
        CPhotoSaveAsideStore* keep = m_doc->GetPhotoFileStore();
        if ((keep && !keep->PreUpdateFile(ole.text())) || !writeObject(ole.text())) {
            if (!StringTable::contains(IDS_OLE_SAVE_FAILED)) StringTable::add(IDS_OLE_SAVE_FAILED, QStringLiteral("OLEオブジェクトの保存に失敗しました。"));
            MessageBoxId(IDS_OLE_SAVE_FAILED, MB_OK | MB_ICONERROR);
        } else {
            // Cleared only once the ".ole" file is written; after a failure the object stays
            // modified and the next unforced save tries again.
            m_modified = false;
            RenderToFramePicture(m_frameNo, m_slot);
            emit slotPictureChanged(m_frameNo, m_slot);
            QString xmlId;
            store->GetXmlIdText(m_frameNo, xmlId);
            m_doc->NotifyPhotosChanged(pictureExisted ? 1 : 2, xmlId + QLatin1Char(','));
        }
    }
    // Each path after the guard is set must arrive here. An early return in between would block
    // saving for all items until the program ends.
    g_savingItemFiles = false;
}

void CVidavuCntrItem::OnChange(int notice, int)
{
    if (notice == NoticeChanged || notice == NoticeAspect) SaveItemFiles(true);
    else if (notice == NoticeSaved || notice == NoticeClosed) SaveItemFiles(false);
    emit viewsChanged();
}

// Compares the two shapes to find which side limits. An object of 400 x 300 in a box of 200 x 200
// is wider, so it takes the full width and 200 * 300 / 400 = 150 in height, moved down by 25 when
// centred. An empty object or box gives the box back unchanged.
QRect CVidavuCntrItem::FittedRect(const QSize& object, const QRect& box, bool centre)
{
    const int w = object.width(), h = object.height(), W = box.width(), H = box.height();
    QRect r = box;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return r;
    if (double(w) / h > double(W) / H) {
        const int drawn = int(double(W) * h / w);
        if (drawn < H) r = QRect(box.left(), box.top() + (centre ? (H - drawn) / 2 : 0), W, drawn);
    } else {
        const int drawn = int(double(H) * w / h);
        if (drawn < W) r = QRect(box.left() + (centre ? (W - drawn) / 2 : 0), box.top(), drawn, H);
    }
    return r;
}

// The opposite choice to FittedRect: the side that would fall short is made to fill. An object of
// 400 x 300 over a box of 200 x 200 is scaled to 266 x 200, and the part starts at x = (266 - 200)
// / 2 = 33. Sides below 1 count as 1, which avoids dividing by zero.
QRect CVidavuCntrItem::FilledPart(const QSize& object, const QSize& box, QSize* drawn)
{
    const int w = qMax(1, object.width()), h = qMax(1, object.height()), W = box.width(), H = box.height();
    QSize size;
    QRect part;
    if (double(w) / h > double(W) / H) {
        size = QSize(int(double(w) * H / h), H);
        part = QRect((size.width() - W) / 2, 0, W, H);
    } else {
        size = QSize(W, int(double(h) * W / w));
        part = QRect(0, (size.height() - H) / 2, W, H);
    }
    if (drawn) *drawn = size;
    return part;
}

int CVidavuCntrItem::DrawFitted(QPainter& painter, const QRect& box, bool centre) const
{
    const QRect target = FittedRect(GetExtent(), box, centre);
    painter.fillRect(target, Qt::white);
    painter.drawImage(target, RenderPicture().scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return 1;
}

int CVidavuCntrItem::DrawFilled(QPainter& painter, const QRect& box) const
{
    QSize drawn;
    const QRect part = FilledPart(GetExtent(), box.size(), &drawn);
    const QImage scaled = RenderPicture().scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The part is in the scaled picture's pixels and as large as the box, so it is copied without
    // further scaling.
    painter.drawImage(box.topLeft(), scaled, part);
    return 1;
}

bool CVidavuCntrItem::Open()
{
    if (m_content.isEmpty() || m_suffix.isEmpty() ||
        (m_kind != KindPicture && m_kind != KindSvg && m_kind != KindPdf && m_kind != KindOffice))
        return false;
    // Assigning a new folder deletes the previous one with its work copy, so changes made there
    // have to be taken back before opening again.
    m_workFolder = std::make_unique<QTemporaryDir>();
    if (!m_workFolder->isValid()) return false;
    m_workFile = m_workFolder->filePath(QStringLiteral("object.") + m_suffix);
    // The copy is complete on disk before a program is pointed at it. The desktop call does not
    // wait for that program to finish, so the changes are collected later by TakeBackChanges or
    // Close.
    const bool taken = writeObject(m_workFile) &&
                       (oleItemOpener() ? oleItemOpener()(m_workFile) : QDesktopServices::openUrl(QUrl::fromLocalFile(m_workFile)));
    // Not open when no program took it: the album's commands must not wait for a close.
    if (!taken) m_workFile.clear();
    return taken;
}

bool CVidavuCntrItem::Close()
{
    // Must come first: it reads the work copy through m_workFile, and resetting the folder deletes
    // that copy.
    const bool changed = TakeBackChanges();
    m_workFile.clear();
    m_workFolder.reset();
    return changed;
}

// Can be called repeatedly while the object is open, since the work file stays and each call
// compares it with the content last taken.
bool CVidavuCntrItem::TakeBackChanges()
{
    if (m_workFile.isEmpty()) return false;
    // Whatever the program left there, never waited on.
    const std::unique_ptr<QFile> file = OpenPictureFile(m_workFile);
    if (!file) return false;
    QString suffix;
    const QByteArray content = ownContent(file->readAll());
    // Compared after cleaning, because m_content holds the cleaned form; references stripped from
    // a drawing do not count as a change by themselves.
    if (content == m_content) return false;
    const Kind kind = KindOfContent(content, &suffix);
    // The program may have saved it as anything; only what could be taken in comes back.
    if (kind == KindNone || kind == KindRefused) return false;
    m_content = content;
    m_picture = QImage();
    m_kind = kind;
    m_suffix = suffix;
    m_modified = true;
    // Unforced is enough, as the object was just marked modified. The answer is true even if this
    // save fails; the new content then stays in memory, still marked.
    SaveItemFiles(false);
    return true;
}

#include "moc_oleclientitem.cpp"
