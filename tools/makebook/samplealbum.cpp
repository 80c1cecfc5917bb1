#include "samplealbum.h"
#include "argtext.h"

#include "albumdatabase.h"
#include "albumdatabasecreator.h"
#include "albumsettingsfile.h"
#include "dberror.h"
#include "itemdefinitiontable.h"
#include "photofiling.h"
#include "photonecessaryflags.h"
#include "albumpagestore.h"
#include "daodatabasepool.h"
#include "database.h"
#include "recordset.h"
#include "layoutcache.h"
#include "layoutinsert.h"
#include "programfolder.h"
#include "standardchoice.h"
#include "treenodelookup.h"
#include "vidavudoc.h"
#include "workphotostore.h"
#include "importrun.h"
#include "zave.h"

#include <exiv2/exiv2.hpp>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

namespace {
QString SampleStandardName() { return QStringLiteral("デジタル写真管理情報基準令和5年3月"); }
QString SampleStandardFolder()
{
    return ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/デジタル写真管理情報基準/令和5年3月");
}
const QString kAlbumName = QStringLiteral("Velmora");
const QString kPrefix = QStringLiteral("ALBUM00");
// 工事名称 of the sample work; the launcher's index of the work (its trees' top item) bears it too.
const QString kWorkName = QStringLiteral("令和6年度 サンプル市道改良工事");

// The work-type classification of the sample: 写真-大分類 "工事", 写真区分 "施工状況写真",
// then 工種, 種別 and 細別 of the estimation system's tree. The drawn pictures lie in folders of
// these names, so the folder import files them and fills the five items from the folders.
const char* const kMajorClass = "工事";
const char* const kPhotoKind = "施工状況写真";
struct SampleFolder {
    const char* workType;
    const char* kind;
    const char* detail;
    const char* place;  // 撮影箇所
    QColor colour;
    int week;  // the week of the work the folder's photos were taken in
};
// The import takes the folders in the order of their names (排水構造物工, 舗装工, 道路土工): the
// first one's photos are the oldest, the second one's the newest.
const SampleFolder kFolders[] = {
    {"道路土工", "掘削工", "掘削", "No.1+00～No.3+00", QColor(176, 132, 84), 1},
    {"舗装工", "アスファルト舗装工", "表層", "No.3+00～No.5+00", QColor(96, 96, 104), 2},
    {"排水構造物工", "側溝工", "プレキャストU型側溝", "No.5+00～No.6+00 左側", QColor(72, 128, 176), 0},
};

// What a site engineer fills beyond the folders: title, place and the two photo flags.
struct SamplePhotoValues {
    QString title;
    QString place;
    int representative = 0;  // 代表写真
    int frequent = 0;        // 提出頻度写真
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
    db->SetUserFolder(WritableProgramSubfolder(QStringLiteral("User")));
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
    QList<qint32> frames;
    for (int i = 0; error.isEmpty() && i < photos.size() && i < pages->GetItemCount(); ++i) {
        const qint32 frame = pages->GetItem(i);
        if (!pages->SetXmlLink(frame, 1, QString::number(photos[i].first), 1)) error = QStringLiteral("a photo cannot be linked");
        else pages->SetPictureFile(frame, 1, photos[i].second);
        frames << frame;
    }
    // The frames' texts come from the photos' information through the album's own copy into
    // the rows the layout links to photo items, as the user's "XML情報からテキスト欄へコピー" does.
    if (error.isEmpty()) {
        CDaoDatabasePool pool;
        pool.OpenWorkspace();
        CDaoDatabasePool* before = GetApplicationDatabasePool();
        SetApplicationDatabasePool(&pool);
        {
            CWorkPhotoStore store;
            store.SetStandardFolder(SampleStandardFolder());
            store.SetStandardKey(SampleStandardName());
            store.SetDataFolder(folder);
            if (store.LoadDefinitions() != 0) {
                error = QStringLiteral("the standard's items cannot be loaded: %1").arg(store.LastLoadError());
            } else {
                doc.SetWorkPhotoStore(&store);
                store.confirmCopy = [] { return true; };
                if (store.CopyLinkedItemsToFrames(doc, frames) != 1) error = QStringLiteral("the photos' information cannot be copied into the album");
                doc.SetWorkPhotoStore(nullptr);
            }
        }
        SetApplicationDatabasePool(before);
        pool.CloseAll();  // the photo database is only read here
    }
    // Every photo now has its frame: the photo list marks it as placed in the album.
    if (error.isEmpty()) {
        try {
            db::Database d;
            d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")));
            d.beginTransaction();
            for (int i = 0; i < frames.size(); ++i)
                d.execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1 WHERE PhotoID = ?"), {photos[i].first});
            d.commitTransaction();
        } catch (const db::DbError& e) {
            error = QStringLiteral("the photos' album marks cannot be written: %1").arg(e.message());
        }
    }
    layouts->CloseTables();
    pages->Close(1);
    db->CloseAlbum(error.isEmpty());
    return error;
}

// The photo information a site engineer enters, keyed by the drawn file's name, and the
// necessary-input flags recomputed as the program does after an edit.
QString FillPhotoInformation(const QString& folder, const QHash<QString, SamplePhotoValues>& values)
{
    CItemDefinitionTable defs;
    defs.SetStandardFolder(SampleStandardFolder());
    defs.SetStandardKey(SampleStandardName());
    if (defs.LoadDefinitions() != 0) return QStringLiteral("the standard's items cannot be loaded: %1").arg(defs.LastLoadError());
    defs.LoadPhotoCheckSettings();
    QList<ItemDefinition> necessary;
    defs.CollectNecessaryItems(defs.CountNecessaryItems(), &necessary);
    try {
        db::Database d;
        d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")));
        d.beginTransaction();
        QList<QPair<qint32, QString>> rows;
        {
            auto rs = d.openRecordset(QStringLiteral("SELECT PhotoID, MasterFileName FROM TBL_PHOTO_MAIN"), db::RecordsetType::Snapshot);
            for (; !rs->isEOF(); rs->moveNext()) rows.append({rs->value(0).toInt(), rs->value(1).toString()});
        }
        for (const auto& [id, name] : std::as_const(rows)) {
            const auto it = values.constFind(QFileInfo(name).fileName());
            if (it == values.constEnd()) continue;
            d.execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_4 = ?, ID_5 = ?, ID_1085 = ?, ID_1412 = ? WHERE PhotoID = ?"),
                      {it->title, it->place, QString::number(it->representative), QString::number(it->frequent), id});
        }
        CPhotoNecessaryFlags flags;
        flags.AttachDatabase(&d);
        int rc = flags.ClearNecessaryFlags();
        if (rc == 0) rc = flags.UpdateNecessaryFlags(&necessary, defs.GetPhotoCheckSettings());
        flags.CloseDatabase();
        if (rc != 0) return QStringLiteral("the photos' necessary-input flags cannot be set (%1)").arg(rc);
        d.commitTransaction();
    } catch (const db::DbError& e) {
        return QStringLiteral("the photo information cannot be written: %1").arg(e.message());
    }
    return {};
}

// Each photo filed under its shooting place in the shooting-location tree, as the detail screen
// files a place the user enters: the place's folder is found or made and the photo put in it.
QString FilePhotoPlaces(const QString& folder, const QHash<QString, SamplePhotoValues>& values)
{
    QList<QPair<qint32, QString>> places;
    try {
        db::Database d;
        d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")), db::Database::ReadOnly);
        auto rs = d.openRecordset(QStringLiteral("SELECT PhotoID, MasterFileName FROM TBL_PHOTO_MAIN"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) {
            const auto it = values.constFind(QFileInfo(rs->value(1).toString()).fileName());
            if (it != values.constEnd() && !it->place.isEmpty()) places.append({rs->value(0).toInt(), it->place});
        }
    } catch (const db::DbError& e) {
        return QStringLiteral("the photos cannot be read: %1").arg(e.message());
    }
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    CDaoDatabasePool* before = GetApplicationDatabasePool();
    SetApplicationDatabasePool(&pool);
    QString error;
    CTreeNodeLookup lookup(1, folder, &pool);
    for (const auto& [id, place] : std::as_const(places)) {
        qint32 point = -1;
        if (!lookup.FindPhotoPoint(place, &point) || point < 0 || SetPhotoPositionFolder(folder, id, point) != 0) {
            error = QStringLiteral("the photo %1 cannot be filed under its place %2").arg(rz::argText(id), place);
            break;
        }
    }
    if (error.isEmpty() && pool.CommitAll() != 0) error = QStringLiteral("the places cannot be saved: %1").arg(pool.LastError());
    SetApplicationDatabasePool(before);
    pool.CloseAll();
    return error;
}

// The work information of the sample work, as the work-information sheet stores it.
QString FillWorkInformation(const QString& folder)
{
    if (CAlbumDatabaseCreator::EnsureConstructionDatabase(folder, SampleStandardFolder(), SampleStandardName()) != 1)
        return QStringLiteral("the work-information database cannot be made");
    struct Value {
        const char* table;
        const char* column;
        QVariant value;
    };
    const Value values[] = {
        {"TBL_CONSTRUCT_MAIN", "ID_1086", QStringLiteral("1")},
        {"TBL_CONSTRUCT_MAIN", "ID_1087", QStringLiteral("1")},
        {"TBL_CONSTRUCT_MAIN", "ID_1088", QStringLiteral("土木202303-01")},
        {"TBL_CONSTRUCT_MAIN", "ID_1089", QStringLiteral("PHOTO")},
        {"TBL_CONSTRUCT_MAIN", "ID_1006", QStringLiteral("2024")},
        {"TBL_CONSTRUCT_MAIN", "ID_1007", QStringLiteral("2024-0417")},
        {"TBL_CONSTRUCT_MAIN", "ID_1009", kWorkName},
        {"TBL_CONSTRUCT_MAIN", "ID_1045", QStringLiteral("道路")},
        {"TBL_CONSTRUCT_MAIN", "ID_1046", QStringLiteral("土木一式工事")},
        {"TBL_CONSTRUCT_MAIN", "ID_1010", QDate(2024, 4, 1)},
        {"TBL_CONSTRUCT_MAIN", "ID_1011", QDate(2024, 12, 20)},
        {"TBL_CONSTRUCT_MAIN", "ID_1051", QStringLiteral("道路改良 L=120m（掘削、アスファルト舗装、側溝設置）")},
        {"TBL_CONSTRUCT_MAIN", "ID_1061", QStringLiteral("01")},
        {"TBL_CONSTRUCT_MAIN", "ID_1036", QStringLiteral("1393900")},
        {"TBL_CONSTRUCT_MAIN", "ID_1037", QStringLiteral("1394000")},
        {"TBL_CONSTRUCT_MAIN", "ID_1038", QStringLiteral("0355400")},
        {"TBL_CONSTRUCT_MAIN", "ID_1039", QStringLiteral("0355300")},
        {"TBL_CONSTRUCT_MAIN", "ID_1012", QStringLiteral("国土交通省")},
        {"TBL_CONSTRUCT_MAIN", "ID_1013", QStringLiteral("地方整備局")},
        {"TBL_CONSTRUCT_MAIN", "ID_1014", QStringLiteral("本局")},
        {"TBL_CONSTRUCT_MAIN", "ID_1015", QStringLiteral("10101001")},
        {"TBL_CONSTRUCT_MAIN", "ID_1040", QStringLiteral("サンプル建設株式会社")},
        {"TBL_CONSTRUCT_KOUSYU", "ID_1047", QStringLiteral("道路改良工事")},
        {"TBL_CONSTRUCT_KOUSYU", "ID_1048", QStringLiteral("道路土工")},
        {"TBL_CONSTRUCT_ADDRESS", "ID_1049", QStringLiteral("11000")},
        {"TBL_CONSTRUCT_ADDRESS", "ID_1050", QStringLiteral("埼玉県")},
    };
    try {
        db::Database d;
        d.open(QDir(folder).filePath(QStringLiteral("Construction.mdb")));
        d.beginTransaction();
        for (const char* table : {"TBL_CONSTRUCT_MAIN", "TBL_CONSTRUCT_KOUSYU", "TBL_CONSTRUCT_ADDRESS"}) {
            auto rs = d.openRecordset(QString::fromLatin1(table), db::RecordsetType::Dynaset);
            if (rs->isEOF()) {
                rs->addNew();
                // The rows of a repeat group are numbered from 1.
                if (qstrcmp(table, "TBL_CONSTRUCT_KOUSYU") == 0) rs->setValue(QStringLiteral("No_101047"), 1);
                if (qstrcmp(table, "TBL_CONSTRUCT_ADDRESS") == 0) rs->setValue(QStringLiteral("No_101049"), 1);
            } else {
                rs->edit();
            }
            for (const Value& v : values)
                if (qstrcmp(v.table, table) == 0) rs->setValue(QString::fromLatin1(v.column), v.value);
            rs->update();
        }
        d.commitTransaction();
    } catch (const db::DbError& e) {
        return QStringLiteral("the work information cannot be written: %1").arg(e.message());
    }
    return {};
}

bool RemoveTree(const QString& path) { return !QFileInfo::exists(path) || QDir(path).removeRecursively(); }
}  // namespace

SampleAlbumResult MakeSampleAlbum(const QString& launchPath, int photoCount, QTextStream& log)
{
    SampleAlbumResult r;
    QString shared;
    if (ZaVESetMenuRegPath(launchPath) != ZAVE_OK || ZaVEOpenSharedFolder(shared) != ZAVE_OK || shared.isEmpty()) {
        const QString fault = ZaVEServerFault();
        r.error = fault.isEmpty() ? QStringLiteral("the book's shared folder cannot be opened") : fault;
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
        // A run stopped between the two writes of an older tool left the value unset.
        QString param;
        if (ZaVEGetRegData(QStringLiteral("AppLaunchParam"), param) != 1 || param.isEmpty())
            ZaVESetRegData(QStringLiteral("AppLaunchParam"), kPrefix);
        // A book made by an older tool has no index name: its trees' top item said "新規作成".
        QString index;
        if (ZaVEGetRegData(QStringLiteral("NewIndexName"), index) != 1 || index.isEmpty())
            ZaVESetRegData(QStringLiteral("NewIndexName"), kWorkName);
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
    const QString root = QDir(pictures.path()).filePath(QString::fromUtf8(kMajorClass));
    const QDateTime start(QDate(2024, 4, 8), QTime(9, 0));
    const int perFolder = qMax(1, (photoCount + 2) / 3);
    QHash<QString, SamplePhotoValues> values;
    int made = 0;
    for (int fi = 0; fi < 3 && made < photoCount; ++fi) {
        const SampleFolder& f = kFolders[fi];
        const QString sub = QDir(root).filePath(QString::fromUtf8(kPhotoKind) + u'/' + QString::fromUtf8(f.workType) + u'/' +
                                                QString::fromUtf8(f.kind) + u'/' + QString::fromUtf8(f.detail));
        QDir().mkpath(sub);
        for (int i = 0; i < perFolder && made < photoCount; ++i, ++made) {
            const QString title = QString::fromUtf8(f.detail) + QStringLiteral(" 施工状況 ") + QString::number(i + 1);
            const QString name = QStringLiteral("IMG_%1.JPG").arg(made + 1, 4, 10, QLatin1Char('0'));
            const QString path = QDir(sub).filePath(name);
            const QDateTime when = start.addDays(f.week * 7 + i / 4).addSecs(i % 4 * 1800);
            if (!DrawPhoto(path, title, f.colour, made) || !TagPhoto(path, when, title)) {
                r.error = QStringLiteral("cannot draw the photo %1").arg(path);
                return r;
            }
            // The first photo of each work type stands for it; every fourth is one the orderer
            // asks for at its frequency.
            values.insert(name, {title, QString::fromUtf8(f.place), i == 0 ? 1 : 0, i % 4 == 0 ? 1 : 0});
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
    for (const QString& step : {FillPhotoInformation(folder, values), FilePhotoPlaces(folder, values), FillWorkInformation(folder),
                                MakeSamplePages(folder)}) {
        if (!step.isEmpty()) {
            r.error = step;
            return r;
        }
    }
    // The steps after the import's save wrote the photos' information, their places, the work's
    // information and the album marks, none of them as a save: the copies of the last save are
    // taken anew of every database, as a save takes them, so that the copy the program offers for
    // a damaged file holds the sample as it was left, never the state before those steps.
    QStringList databases;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name)) databases << QDir(folder).filePath(name);
    if (BackupPooledDatabaseFiles(databases, QStringLiteral("SV_"), QStringLiteral("Backup")) != databases.size()) {
        r.error = QStringLiteral("cannot take the copies of the sample's last save in %1").arg(folder);
        return r;
    }
    // The information file last: it says the album is whole. It names the shipped edition as
    // the work's standard, the album as made and the work-type set as chosen (its photos are
    // filed by the standard's work types already), so that the program asks for none of them.
    AlbumSettings settings;
    settings.standardId = ShippedStandardId();
    if (settings.standardId <= 0) {
        r.error = QStringLiteral("the standard catalogue of %1 lacks the shipped edition").arg(ProgramFolder());
        return r;
    }
    settings.albumCreated = 1;
    settings.viewKind = 3;
    settings.workTypeSetChosen = 1;
    // The launcher opens the album of the launch parameter. It is written before the file that
    // says the album is whole: a stop between the two leaves a half-made album that the next run
    // makes again, never a whole one the launcher does not know.
    if (ZaVESetRegData(QStringLiteral("AppLaunchParam"), kPrefix) != ZAVE_OK) {
        r.error = QStringLiteral("cannot store the launch value of the album");
        return r;
    }
    // The trees' top item names the work, as 工事情報's OK names it.
    if (ZaVESetRegData(QStringLiteral("NewIndexName"), kWorkName) != ZAVE_OK) {
        r.error = QStringLiteral("cannot store the index name of the work");
        return r;
    }
    if (CAlbumSettingsFile::WriteFile(r.infoFile, settings) != CAlbumSettingsFile::Ok) {
        r.error = QStringLiteral("cannot write %1").arg(r.infoFile);
        return r;
    }
    r.ok = true;
    return r;
}
