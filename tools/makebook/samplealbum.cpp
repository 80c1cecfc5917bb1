#include "samplealbum.h"

#include "albumdatabase.h"
#include "albumpagestore.h"
#include "database.h"
#include "recordset.h"
#include "layoutcache.h"
#include "layoutinsert.h"
#include "programfolder.h"
#include "vidavudoc.h"
#include "importrun.h"
#include "zave.h"

#include <exiv2/exiv2.hpp>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

namespace {
const QString kAlbumName = QStringLiteral("Velmora");
const QString kPrefix = QStringLiteral("ALBUM00");

struct SampleFolder {
    const char* name;
    QColor colour;
};
const SampleFolder kFolders[] = {
    {"土工", QColor(176, 132, 84)},
    {"舗装工", QColor(96, 96, 104)},
    {"排水構造物工", QColor(72, 128, 176)},
};

// A drawn site photo: sky, ground in the folder's colour, a sign with the title.
bool DrawPhoto(const QString& path, const QString& title, const QColor& ground, int n)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 640, 240, QColor(150 + n % 5 * 15, 190, 230));
    p.fillRect(0, 240, 640, 240, ground);
    p.setBrush(QColor(30, 90, 40));
    p.drawRect(40 + n % 7 * 60, 300, 160, 110);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(28);
    p.setFont(f);
    p.drawText(QRect(40 + n % 7 * 60, 300, 160, 110), Qt::AlignCenter | Qt::TextWordWrap, title);
    p.end();
    QImageWriter w(path, "jpeg");
    w.setQuality(85);
    return w.write(image);
}

bool TagPhoto(const QString& path, const QDateTime& when, const QString& title)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        const std::string stamp = when.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
        exif["Exif.Image.Make"] = "SAMPLECAM";
        exif["Exif.Image.DateTime"] = stamp;
        exif["Exif.Photo.DateTimeOriginal"] = stamp;
        exif["Exif.Image.ImageDescription"] = title.toStdString();
        image->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The first template of the layout library (three photos with their texts on a portrait A4
// page), copied into the album; then one frame per photo of the work, each linked to its photo.
QString MakeSamplePages(const QString& folder)
{
    QList<QPair<qint32, QString>> photos;
    try {
        db::Database d;
        d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")));
        auto rs = d.openRecordset(QStringLiteral("SELECT PhotoID, PhotoFileName FROM TBL_PHOTO_MAIN ORDER BY PhotoID"));
        for (; !rs->isEOF(); rs->moveNext()) photos.append({rs->value(0).toInt(), rs->value(1).toString()});
    } catch (const std::exception&) {
        return QStringLiteral("the photo database cannot be read");
    }
    if (photos.isEmpty()) return {};
    CVidavuDoc doc;
    CAlbumDatabase* db = doc.GetAlbumDatabase();
    db->SetUserFolder(ProgramFolder() + QStringLiteral("/User"));
    db->SetTemplateFolder(ProgramFolder() + QStringLiteral("/Template"));
    if (!db->OpenAlbum(folder, kPrefix + QStringLiteral(".ZAZOREDOZI"), 0)) return QStringLiteral("the album database cannot be opened");
    doc.SetAlbumFolder(folder);
    doc.SetAlbumItemPath(kPrefix);
    CAlbumPageStore* pages = doc.GetPageStore();
    CLayoutCache* layouts = doc.GetLayoutCache();
    QString error;
    if (pages->Open(1) != 1 || layouts->OpenTables() != 1) error = QStringLiteral("the album's tables cannot be opened");
    qint32 code = 0;
    if (error.isEmpty()) {
        int asked = 0;
        code = CLayoutInserter(doc).InsertFromLibrary(1, asked);
        if (code < 101) error = QStringLiteral("the first template cannot be copied into the album");
    }
    if (error.isEmpty() && !pages->AddFirstItem(code, 0)) error = QStringLiteral("the first page cannot be made");
    // The first page comes filled with the layout's frames; the rest follow behind it.
    while (error.isEmpty() && pages->GetItemCount() < photos.size())
        if (!pages->InsertItems(pages->GetItem(pages->GetItemCount() - 1), code, 0, 1, 0, 0, 0))
            error = QStringLiteral("a page cannot be made");
    if (error.isEmpty()) doc.GetPageIndex()->Paginate(0, 1);
    for (int i = 0; error.isEmpty() && i < photos.size() && i < pages->GetItemCount(); ++i) {
        const qint32 frame = pages->GetItem(i);
        if (!pages->SetXmlLink(frame, 1, QString::number(photos[i].first), 1)) error = QStringLiteral("a photo cannot be linked");
        else pages->SetPictureFile(frame, 1, photos[i].second);
    }
    layouts->CloseTables();
    pages->Close(1);
    db->CloseAlbum(error.isEmpty());
    return error;
}

bool RemoveTree(const QString& path) { return !QFileInfo::exists(path) || QDir(path).removeRecursively(); }
}  // namespace

SampleAlbumResult MakeSampleAlbum(const QString& launchPath, int photoCount, QTextStream& log)
{
    SampleAlbumResult r;
    QString shared;
    if (ZaVESetMenuRegPath(launchPath) != ZAVE_OK || ZaVEOpenSharedFolder(shared) != ZAVE_OK || shared.isEmpty()) {
        r.error = QStringLiteral("the book's shared folder cannot be opened");
        return r;
    }
    struct Close {
        ~Close()
        {
            ZaVECloseSharedFolder();
            ZaVEEnd();
        }
    } close;
    const QString folder = QDir(shared).filePath(kAlbumName);
    r.infoFile = folder + QStringLiteral(".pex");
    if (QFileInfo(r.infoFile).isFile()) {
        r.ok = r.existed = true;
        return r;
    }
    // A half-made album of a stopped run goes first.
    if (!RemoveTree(folder) || !RemoveTree(folder + QStringLiteral("$BA$")) || !QDir().mkpath(folder)) {
        r.error = QStringLiteral("cannot make the album folder %1").arg(folder);
        return r;
    }
    {
        CAlbumDatabase album;
        if (!album.CreateAlbum(folder, kPrefix + QStringLiteral(".ZAZOREDOZI"))) {
            r.error = QStringLiteral("cannot make the album database in %1").arg(folder);
            return r;
        }
    }

    for (const QString& lock : {QStringLiteral("album.pck"), QStringLiteral("album.chk")}) {
        QFile f(QDir(folder).filePath(lock));
        if (!f.open(QIODevice::WriteOnly)) {
            r.error = QStringLiteral("cannot make %1 in %2").arg(lock, folder);
            return r;
        }
    }
    QTemporaryDir pictures;
    if (!pictures.isValid()) {
        r.error = QStringLiteral("no temporary folder for the photos");
        return r;
    }
    const QString root = QDir(pictures.path()).filePath(QStringLiteral("サンプル工事"));
    const QDateTime start(QDate(2024, 4, 8), QTime(9, 0));
    const int perFolder = qMax(1, (photoCount + 2) / 3);
    int made = 0;
    for (int fi = 0; fi < 3 && made < photoCount; ++fi) {
        const QString sub = QDir(root).filePath(QString::fromUtf8(kFolders[fi].name));
        QDir().mkpath(sub);
        for (int i = 0; i < perFolder && made < photoCount; ++i, ++made) {
            const QString title = QString::fromUtf8(kFolders[fi].name) + QStringLiteral(" 状況 ") + QString::number(i + 1);
            const QString path = QDir(sub).filePath(QStringLiteral("IMG_%1.JPG").arg(made + 1, 4, 10, QLatin1Char('0')));
            const QDateTime when = start.addDays(fi * 7 + i / 4).addSecs(i % 4 * 1800);
            if (!DrawPhoto(path, title, kFolders[fi].colour, made) || !TagPhoto(path, when, title)) {
                r.error = QStringLiteral("cannot draw the photo %1").arg(path);
                return r;
            }
        }
    }

    ImportRunOptions o;
    o.albumFolder = folder;
    o.pictureFolder = root;
    o.prefix = kPrefix;
    o.prefetch = 0;
    o.saveEveryFolder = false;
    o.quiet = true;
    const ImportRunResult imported = RunFolderImport(o, log);
    if (!imported.ok) {
        r.error = imported.error;
        return r;
    }
    r.photos = imported.imported;
    const QString pagesError = MakeSamplePages(folder);
    if (!pagesError.isEmpty()) {
        r.error = pagesError;
        return r;
    }
    // The information file last: it says the album is whole. An empty settings file opens with
    // every setting at its default.
    QFile info(r.infoFile);
    if (!info.open(QIODevice::WriteOnly)) {
        r.error = QStringLiteral("cannot write %1").arg(r.infoFile);
        return r;
    }
    info.close();
    // The launcher opens the album of the launch parameter.
    ZaVESetRegData(QStringLiteral("AppLaunchParam"), kPrefix);
    r.ok = true;
    return r;
}
