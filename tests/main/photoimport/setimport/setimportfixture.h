#pragma once
// Delivered sets for the import: a small work of a shipped edition written by the delivery
// writer, the import run into an album folder, and the same work read back through a work photo
// store so that the writer can write it again.
#include "deliveryfixture.h"
#include "daodatabasepool.h"
#include "cp932.h"
#include "importsetrun.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace setimporttest {

using namespace deliverytest;

// Three photos: the first with two drawings, classification, reserve rows and flags; the second
// with its own flags; the third with nothing but its picture. Work information with two
// work-type rows.
inline void fillWork(DeliveryWork& w)
{
    w.setPhoto(0, QStringLiteral("19"), QStringLiteral("工事"));
    w.setPhoto(0, QStringLiteral("18"), QStringLiteral("施工状況写真"));
    w.setPhoto(0, QStringLiteral("1"), QStringLiteral("道路土工"));
    w.setPhoto(0, QStringLiteral("2"), QStringLiteral("掘削工"));
    w.setPhoto(0, QStringLiteral("4"), QStringLiteral("掘削状況"));
    w.setPhoto(0, QStringLiteral("5"), QStringLiteral("No.12"));
    w.setPhoto(0, QStringLiteral("6"), QStringLiteral("2024/05/03"));
    w.setPhoto(0, QStringLiteral("1085"), QStringLiteral("1"));
    w.setPhoto(0, QStringLiteral("1412"), QStringLiteral("0"));
    w.setPhoto(0, QStringLiteral("250"), QStringLiteral("予備一"), 1);
    w.setPhoto(0, QStringLiteral("250"), QStringLiteral("予備二"), 2);
    w.addDrawing(0, QStringLiteral("zu1.jpg"));
    w.addDrawing(0, QStringLiteral("zu2.jpg"));
    w.setPhoto(0, QStringLiteral("9"), QStringLiteral("位置図"), 1);
    w.setPhoto(0, QStringLiteral("9"), QStringLiteral("平面図"), 2);
    w.setPhoto(1, QStringLiteral("19"), QStringLiteral("工事"));
    w.setPhoto(1, QStringLiteral("4"), QStringLiteral("完成"));
    w.setPhoto(1, QStringLiteral("6"), QStringLiteral("2024/06/10"));
    w.setPhoto(1, QStringLiteral("1412"), QStringLiteral("1"));
    w.setWork(QStringLiteral("1006"), QStringLiteral("2024"));
    w.setWork(QStringLiteral("1007"), QStringLiteral("R6-001"));
    w.setWork(QStringLiteral("1009"), QStringLiteral("市道改良工事"));
    w.setWork(QStringLiteral("1045"), QStringLiteral("道路"));
    w.setWork(QStringLiteral("1046"), QStringLiteral("土木工事業"));
    w.setWork(QStringLiteral("1047"), QStringLiteral("道路土工"), 1);
    w.setWork(QStringLiteral("1048"), QStringLiteral("掘削"), 1);
    w.setWork(QStringLiteral("1047"), QStringLiteral("舗装工"), 2);
    w.setWork(QStringLiteral("1048"), QStringLiteral("アスファルト"), 2);
    w.setWork(QStringLiteral("1049"), QStringLiteral("13101"), 1);
    w.setWork(QStringLiteral("1050"), QStringLiteral("東京都千代田区"), 1);
    w.setWork(QStringLiteral("1010"), QStringLiteral("2024/04/01"));
    w.setWork(QStringLiteral("1011"), QStringLiteral("2025/03/31"));
    w.setWork(QStringLiteral("1040"), QStringLiteral("株式会社テスト建設"));
}

// Writes the work's set into out; the volume folders in order.
inline QStringList writeSet(DeliveryWork& w, const QString& out, qint64 splitBytes = -1)
{
    ScriptedMessages messages;
    CDeliveryXmlWriter writer(w.context());
    writer.OutputFolder = out;
    if (splitBytes >= 0) {
        writer.SplitOutput = 1;
        writer.SplitSize = splitBytes;
    }
    EXPECT_EQ(writer.Run(), DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
    QStringList volumes;
    for (int n = 1; n <= writer.GetVolumeCount(); ++n) volumes << out + u'/' + CDeliveryXmlWriter::VolumeFolderName(n);
    return volumes;
}

// A work's set of the edition, written once for a test: the volumes.
inline QStringList smallSet(const QString& edition, const QString& name, int photos = 3, qint64 splitBytes = -1)
{
    DeliveryWork w(edition, photos);
    fillWork(w);
    return writeSet(w, TestEnv::makeFolder(name), splitBytes);
}

inline ImportSetRunResult importSet(const QString& album, const QStringList& volumes, const QString& edition, QString* log = nullptr)
{
    ImportSetRunOptions o;
    o.albumFolder = album;
    o.setFolders = volumes;
    o.edition = edition;
    QString text;
    QTextStream out(&text);
    const ImportSetRunResult r = RunSetImport(o, out);
    out.flush();
    if (log) *log = text;
    return r;
}

// An album folder opened as the program opens it: the pool and a work photo store of the edition.
struct OpenedWork {
    QString edition;
    QString folder;
    std::unique_ptr<CDaoDatabasePool> pool;
    std::unique_ptr<CWorkPhotoStore> store;
    CHeadlessAlbumSide side;
    OpenedWork(const QString& ed, const QString& albumFolder) : edition(ed), folder(albumFolder)
    {
        if (!folder.endsWith(u'/')) folder += u'/';
        pool = std::make_unique<CDaoDatabasePool>();
        EXPECT_EQ(pool->OpenWorkspace(), 0);
        SetApplicationDatabasePool(pool.get());
        store = std::make_unique<CWorkPhotoStore>();
        store->SetStandardFolder(TestEnv::shippedStandardFolder(edition));
        store->SetStandardKey(kStandardName + edition);
        EXPECT_EQ(store->LoadDefinitions(), 0);
        store->SetDataFolder(folder);
        store->SetAlbumSide(&side);
    }
    ~OpenedWork()
    {
        store.reset();
        SetApplicationDatabasePool(nullptr);
        pool.reset();
    }
    DeliveryContext context()
    {
        DeliveryContext c;
        c.definitions = store.get();
        c.albumFolder = folder;
        c.standardId = edition == QStringLiteral("平成28年3月") ? 1 : 2;
        c.standardXmlFolder = standardXmlFolder(edition);
        c.standardFolder = TestEnv::shippedStandardFolder(edition);
        c.standardDbName = kStandardName + edition;
        c.dateSeparator = QStringLiteral("-");
        return c;
    }
    QVariant scalar(const QString& file, const QString& sql) { return pool->GetDatabase(folder + file)->scalar(sql, {}); }
    int photoCount() { return scalar(QStringLiteral("Photo.mdb"), QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(); }
};

// file name -> SHA-1 of every file below the folders (pictures and drawings by their set names).
inline QMap<QString, QByteArray> hashesBelow(const QStringList& folders, const QString& sub)
{
    QMap<QString, QByteArray> out;
    for (const QString& f : folders)
        for (const QString& rel : filesBelow(f + u'/' + sub))
            out.insert(rel, QCryptographicHash::hash(readAll(f + u'/' + sub + u'/' + rel), QCryptographicHash::Sha1).toHex());
    return out;
}

// A set's XML text with the media numbers of a split set made equal.
inline QString withoutMedia(const QByteArray& bytes)
{
    QString text = cp932::decode(bytes);
    static const QRegularExpression media(QStringLiteral("<(メディア[^>]*)>\\d+<"));
    return text.replace(media, QStringLiteral("<\\1>n<"));
}

// The photo elements of a set's PHOTO.XML by their Japanese file name, with the numbers the
// writer hands out (serial, file names, media) made equal, and the files they name by hash
// ("IMG_1" the picture, "IMG_1#2" its second drawing). The set's order and numbering aside, two
// sets with equal results hold the same photos with the same information and files.
struct SetPhotos {
    QMap<QString, QString> elements;
    QMap<QString, QByteArray> files;
    QString head;  // the text before the first photo element
};

inline QString textOf(const QString& block, const QString& element)
{
    const QRegularExpression re(u'<' + element + QStringLiteral(">([^<]*)</"));
    const QRegularExpressionMatch m = re.match(block);
    return m.hasMatch() ? m.captured(1) : QString();
}

inline SetPhotos setPhotos(const QStringList& volumes)
{
    SetPhotos out;
    const QString text = cp932::decode(readAll(volumes.value(0) + QStringLiteral("/PHOTO/PHOTO.XML")));
    const QStringList parts = text.split(QStringLiteral("<写真情報>"));
    out.head = withoutMedia(cp932::encode(parts.value(0)));
    auto fileHash = [&](const QString& sub, const QString& name) {
        for (const QString& v : volumes) {
            const QString path = v + QStringLiteral("/PHOTO/") + sub + u'/' + name;
            if (QFileInfo::exists(path)) return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1).toHex();
        }
        return QByteArray("missing");
    };
    for (int i = 1; i < parts.size(); ++i) {
        QString block = parts[i];
        const QString name = textOf(block, QStringLiteral("写真ファイル日本語名"));
        out.files.insert(name, fileHash(QStringLiteral("PIC"), textOf(block, QStringLiteral("写真ファイル名"))));
        static const QRegularExpression drawing(QStringLiteral("<参考図ファイル名>([^<]*)</"));
        int k = 0;
        for (auto it = drawing.globalMatch(block); it.hasNext();)
            out.files.insert(name + u'#' + QString::number(++k), fileHash(QStringLiteral("DRA"), it.next().captured(1)));
        for (const QString& numbered : {QStringLiteral("シリアル番号"), QStringLiteral("写真ファイル名"), QStringLiteral("参考図ファイル名"), QStringLiteral("メディア番号")})
            block.replace(QRegularExpression(u'<' + numbered + QStringLiteral(">[^<]*</")), u'<' + numbered + QStringLiteral(">n</"));
        out.elements.insert(name, block);
    }
    return out;
}

// The album folder's files (databases and their journals left out) with their hashes.
inline QMap<QString, QByteArray> albumFiles(const QString& album)
{
    QMap<QString, QByteArray> out;
    for (const QString& rel : filesBelow(album)) {
        // The databases, their journals, the record of the journals and the pool's workspace file
        // are compared by their rows.
        if (rel.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) || rel.contains(QLatin1String(".mdb-")) || rel.contains(u'$') ||
            rel.startsWith(QLatin1String(".rzws")) || rel == QLatin1String(".rzjournals") ||
            rel.endsWith(QLatin1String(".ZAZOREDOZI")))
            continue;
        out.insert(rel, QCryptographicHash::hash(readAll(album + u'/' + rel), QCryptographicHash::Sha1).toHex());
    }
    return out;
}

// Copies a set (its volume folders) under a new folder: the copies' volume folders.
inline QStringList copySet(const QStringList& volumes, const QString& name)
{
    QStringList out;
    const QString root = TestEnv::makeFolder(name);
    for (const QString& v : volumes) {
        const QString to = root + QFileInfo(v).fileName();
        for (const QString& rel : filesBelow(v)) {
            QDir().mkpath(QFileInfo(to + u'/' + rel).absolutePath());
            QFile::copy(v + u'/' + rel, to + u'/' + rel);
        }
        out << to;
    }
    return out;
}

// Rewrites a set's XML file as text (code page 932 both ways).
inline void editXml(const QString& path, const std::function<void(QString&)>& edit)
{
    QString text = cp932::decode(readAll(path));
    edit(text);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cp932::encode(text));
}

// Rewrites a set's PHOTO.XML as text.
inline void photoXml(const QString& volume, const std::function<void(QString&)>& edit)
{
    editXml(volume + QStringLiteral("/PHOTO/PHOTO.XML"), edit);
}

// What a work holds: every table's row count in its databases, and its files by hash.
inline QStringList workState(const QString& album, const QString& edition)
{
    QStringList out;
    OpenedWork w(edition, album);
    for (const QString& file : {QStringLiteral("Photo.mdb"), QStringLiteral("Construction.mdb"), QStringLiteral("TreeFrm.mdb"),
                                QStringLiteral("CustomTree.mdb"), QStringLiteral("PhotoPoint.mdb")}) {
        CDaoDatabase* d = w.pool->GetDatabase(w.folder + file);
        if (!d) {
            out << file + QStringLiteral(" missing");
            continue;
        }
        auto rs = d->openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), db::RecordsetType::Snapshot);
        QStringList tables;
        for (; !rs->isEOF(); rs->moveNext()) tables << rs->value(0).toString();
        for (const QString& t : tables)
            out << file + u' ' + t + u' ' + d->scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(t), {}).toString();
    }
    // The opening's safety copies, on their way off the calling thread, in their places.
    WaitForSafetyCopies();
    const QMap<QString, QByteArray> files = albumFiles(album);
    // The lock file counts by being there: a killed holder's note of itself in it is no part of
    // the work (the next holder writes its own).
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        out << it.key() + u' ' + (it.key() == QStringLiteral("album.pck") ? QStringLiteral("lock") : QString::fromLatin1(it.value()));
    return out;
}

}  // namespace setimporttest
