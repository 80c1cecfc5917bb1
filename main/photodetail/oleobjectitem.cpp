/*
 * Carries an embedded object from its stored file to a temporary work file, lets the desktop's
 * program edit that, and carries the result back. Load must succeed first: a non-empty work file
 * path is the sign of a loaded object, and the later steps test it before doing anything. Opening
 * starts the program, a hash taken at load tells whether the work file has changed since, and
 * saving back renews that hash.
 */
#include "oleobjectitem.h"
#include "regularfile.h"
#include "picturesource.h"
#include "svgreferences.h"

#include "processwaitdlg.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Document and picture types; anything else is never opened on the desktop.
const QStringList& documentSuffixes()
{
    static const QStringList known = {"jpg", "jpeg", "png", "bmp", "gif", "tif", "tiff", "svg", "pdf", "wmf", "emf",
                                      "txt", "csv", "rtf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "odg"};
    return known;
}

// Empty when the file cannot be opened; a real SHA-256 is 32 bytes, so the two never compare
// equal.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

}  // namespace

COleObjectItem::COleObjectItem(QObject* parent) : QObject(parent) {}

COleObjectItem::~COleObjectItem()
{
    // The user may still work in the program; the item only lets go of it.
    if (m_program) m_program->ReleaseHandles();
}

// Judged by content alone, the file name plays no part. The type's preferred suffix must be in the
// list above, otherwise the result is empty and Load refuses the object.
QString COleObjectItem::SuffixForContent(const QByteArray& content)
{
    if (content.isEmpty()) return {};
    const QMimeType type = QMimeDatabase().mimeTypeForData(content);
    const QString suffix = type.preferredSuffix().toLower();
    return documentSuffixes().contains(suffix) ? suffix : QString();
}

bool COleObjectItem::Load(const QString& oleFile)
{
    m_oleFile = oleFile;
    // Cleared before anything can fail and set again only once the work file is complete, so a
    // failed Load leaves the item empty instead of on the previous object.
    m_workFile.clear();
    m_suffix.clear();
    // A regular file of the album only, never waited on; a drawing keeps its own text only, so
    // the desktop's program is never handed the references to other files it named.
    const std::unique_ptr<QFile> in = OpenPictureFile(oleFile);
    if (!in) return false;
    QByteArray content = in->readAll();
    if (IsDrawingText(content)) content = StripSvgExternalReferences(content);
    // Typed after the stripping, on the very bytes that are written out; a drawing stripped to
    // nothing is refused here.
    m_suffix = SuffixForContent(content);
    if (m_suffix.isEmpty()) return false;
    // Replacing the folder object deletes the previous temporary folder with its work file.
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) return false;
    // Only the last extension is replaced: "plan.v2.ole" holding a PNG becomes "plan.v2.png".
    const QString work = QDir(m_folder->path()).filePath(QFileInfo(oleFile).completeBaseName() + u'.' + m_suffix);
    QFile out(work);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) return false;
    out.close();
    m_workFile = work;
    // Hashed from disk after the close, so that IsChanged later compares like with like.
    m_loadedHash = hashOf(work);
    return true;
}

bool COleObjectItem::DoVerb(int verb)
{
    if (verb != 0 || m_workFile.isEmpty()) return false;
    m_opened = StartProgram(m_workFile);
    return m_opened;
}

bool COleObjectItem::StartProgram(const QString& file)
{
    m_program = std::make_unique<CProcessWaitDlg>();
    return m_program->Start(QStringLiteral("xdg-open"), {file}, QFileInfo(file).absolutePath());
}

bool COleObjectItem::IsProgramRunning() const { return m_program && m_program->IsProgramShowing(); }

int COleObjectItem::GetItemState() const
{
    if (m_workFile.isEmpty()) return kStateEmpty;
    return m_opened && IsProgramRunning() ? kStateOpen : kStateLoaded;
}

bool COleObjectItem::IsChanged() const { return !m_workFile.isEmpty() && hashOf(m_workFile) != m_loadedHash; }

int COleObjectItem::SaveBack()
{
    const std::unique_ptr<QFile> in = m_workFile.isEmpty() ? nullptr : OpenPictureFile(m_workFile);
    if (!in) return 0;
    // What the program saved is kept as any drawing is: its own text only.
    QByteArray content = in->readAll();
    if (IsDrawingText(content)) {
        content = StripSvgExternalReferences(content);
        // An emptied drawing must not replace the stored object.
        if (content.isEmpty()) return 0;
    }
    CWholeFileSave out(m_oleFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) return 0;
    // Taken from the work file and not from the stripped content, since IsChanged hashes the work
    // file.
    m_loadedHash = hashOf(m_workFile);
    return 1;
}

bool COleObjectItem::IsPicture() const
{
    return !m_workFile.isEmpty() && CPictureSource(m_workFile).IsReadable();
}

QImage COleObjectItem::RenderPicture(QSize maxSize) const
{
    if (m_workFile.isEmpty() || !maxSize.isValid()) return {};
    CPictureSource source(m_workFile);
    if (source.IsReadable()) {
        QImageReader& reader = source.Reader();
        reader.setAutoTransform(true);
        QSize size = reader.size();
        if (!size.isValid()) size = maxSize;
        // Only reduces: 800 x 400 within 400 x 400 becomes 400 x 200, a smaller picture keeps its
        // size. A format that reports no size is read at maxSize.
        if (size.width() > maxSize.width() || size.height() > maxSize.height()) size = size.scaled(maxSize, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
        QImage picture = reader.read();
        if (!picture.isNull()) {
            // Transparent parts (SVG) on white, as a page shows them.
            QImage out(picture.size(), QImage::Format_RGB32);
            out.fill(Qt::white);
            QPainter p(&out);
            p.drawImage(0, 0, picture);
            return out;
        }
    }
    // Reached when the object is no picture or its reading failed.
    QImage card(maxSize, QImage::Format_RGB32);
    card.fill(Qt::white);
    QPainter p(&card);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, card.width() - 1, card.height() - 1);
    p.drawText(card.rect(), Qt::AlignCenter | Qt::TextWordWrap, QFileInfo(m_oleFile).completeBaseName() + u'.' + m_suffix);
    return card;
}

#include "moc_oleobjectitem.cpp"
