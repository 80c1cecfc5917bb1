#pragma once
// A large album for the hand-run benchmarks of the album document: the sample album of makebook
// (real photos, real import, real layout copy) with its first page made on the six-photo
// template through the page store, then repeated with plain SQL into as many pages as asked (the
// same rows the page store writes, each page with its own six photos and photo files; the files
// are hard links of the sample's, the photo rows copies of the sample's rows under new ids).
#include "albumdatabase.h"
#include "albumpagestore.h"
#include "appcontext.h"
#include "layoutcache.h"
#include "layoutinsert.h"
#include "messagebox.h"
#include "programfolder.h"
#include "resourcestrings.h"
#include "samplealbum.h"
#include "vidavudoc.h"
#include "zavelocalbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <sqlite3.h>
#include <tuple>
#include <unistd.h>

namespace largealbum {

inline const QString kPrefix = QStringLiteral("ALBUM00");
constexpr int kTemplateLayout = 4;  // "Ａ４縦 写真６枚": six frames a page
constexpr int kFramesPerPage = 6;

[[noreturn]] inline void fail(const QString& what)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << what << Qt::endl;
    std::exit(1);
}

// The close question answered "discard"; nothing else of the main window.
struct BenchApp : CAppContext {
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 0; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int) override {}
    int AskIndexClose(const QString&, int) override { return -16; }
};

struct Sql {
    sqlite3* db = nullptr;
    explicit Sql(const QString& file)
    {
        if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) fail(QStringLiteral("cannot open ") + file);
    }
    ~Sql() { sqlite3_close(db); }
    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            fail(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(error)));
    }
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            fail(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(db))));
        return st;
    }
    QStringList tables()
    {
        QStringList out;
        sqlite3_stmt* st = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
        while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
};

inline QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    case SQLITE_BLOB: return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default: return QVariant();
    }
}

inline void bind(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull()) sqlite3_bind_null(st, i);
    else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, i, v.toDouble());
    else if (v.typeId() == QMetaType::QString) {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    } else if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    } else sqlite3_bind_int64(st, i, v.toLongLong());
}

struct Rows {
    QStringList columns;
    std::vector<QVariantList> rows;
};

inline Rows readAll(Sql& s, const QString& table)
{
    Rows r;
    sqlite3_stmt* st = s.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    for (int i = 0; i < sqlite3_column_count(st); ++i) r.columns << QString::fromUtf8(sqlite3_column_name(st, i));
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < r.columns.size(); ++i) row << columnValue(st, i);
        r.rows.push_back(row);
    }
    sqlite3_finalize(st);
    return r;
}

inline void insertAll(Sql& s, const QString& table, const Rows& r)
{
    QStringList marks;
    for (int i = 0; i < r.columns.size(); ++i) marks << QStringLiteral("?");
    sqlite3_stmt* st = s.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(u',')));
    for (const QVariantList& row : r.rows) {
        for (int i = 0; i < row.size(); ++i) bind(st, i + 1, row[i]);
        if (sqlite3_step(st) != SQLITE_DONE) fail(QStringLiteral("insert into %1: %2").arg(table, QString::fromUtf8(sqlite3_errmsg(s.db))));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

inline QString photoFileName(qint64 id) { return kPrefix + QString::number(id) + QStringLiteral("_1.JPG"); }
inline QString smallFileName(qint64 id) { return QStringLiteral("S_") + kPrefix + QString::number(id) + QStringLiteral("_1.jpg"); }

// The sample's first page again on the six-photo template, made by the page store: the album's
// own frames go, the template comes into the album, and its first page is linked to photos 1-6.
inline void MakeTemplatePage(const QString& folder)
{
    {
        Sql album(QDir(folder).filePath(kPrefix + QStringLiteral(".ZAZOREDOZI")));
        for (const char* t : {"アルバムフレーム", "アルバム画像", "アルバム行", "アルバムテキスト", "XML"})
            album.exec(QStringLiteral("DELETE FROM \"%1\"").arg(QString::fromUtf8(t)));
    }
    CVidavuDoc doc;
    CAlbumDatabase* db = doc.GetAlbumDatabase();
    db->SetUserFolder(ProgramFolder() + QStringLiteral("/User"));
    db->SetTemplateFolder(ProgramFolder() + QStringLiteral("/Template"));
    if (!db->OpenAlbum(folder, kPrefix + QStringLiteral(".ZAZOREDOZI"), 0)) fail(QStringLiteral("the sample album does not open"));
    doc.SetAlbumFolder(folder);
    doc.SetAlbumItemPath(kPrefix);
    CAlbumPageStore* pages = doc.GetPageStore();
    CLayoutCache* layouts = doc.GetLayoutCache();
    if (pages->Open(1) != 1 || layouts->OpenTables() != 1) fail(QStringLiteral("the album's tables do not open"));
    const qint32 old = 101;
    layouts->RemoveLayoutRows(old);
    int asked = 0;
    const qint32 code = CLayoutInserter(doc).InsertFromLibrary(kTemplateLayout, asked);
    if (code < 101) fail(QStringLiteral("the six-photo template does not come into the album"));
    if (!pages->AddFirstItem(code, 0) || pages->GetItemCount() != kFramesPerPage) fail(QStringLiteral("the first page is not made"));
    for (int i = 0; i < kFramesPerPage; ++i) {
        const qint32 frame = pages->GetItem(i);
        if (!pages->SetXmlLink(frame, 1, QString::number(i + 1), 1) || !pages->SetPictureFile(frame, 1, photoFileName(i + 1)))
            fail(QStringLiteral("a photo is not linked"));
        pages->SetTextRow(frame, 1, 1, QStringLiteral("状況写真 %1").arg(i + 1));
    }
    layouts->CloseTables();
    pages->Close(1);
    db->CloseAlbum(true);
}

// The template page repeated into `pages` pages, each with its own six photos and files.
inline void RepeatPages(const QString& folder, int pages)
{
    const int copies = pages;
    // Photos: the six rows again under new ids, chained folder by folder in id order.
    {
        Sql photo(QDir(folder).filePath(QStringLiteral("Photo.mdb")));
        photo.exec(QStringLiteral("BEGIN"));
        Rows base = readAll(photo, QStringLiteral("TBL_PHOTO_MAIN"));
        if (base.rows.size() != size_t(kFramesPerPage)) fail(QStringLiteral("the sample has not six photos"));
        const int idCol = int(base.columns.indexOf(QStringLiteral("PhotoID")));
        const int fileCol = int(base.columns.indexOf(QStringLiteral("PhotoFileName")));
        const int thumbCol = int(base.columns.indexOf(QStringLiteral("ThumbnailFileName")));
        Rows more;
        more.columns = base.columns;
        for (int k = 1; k < copies; ++k) {
            for (QVariantList row : base.rows) {
                const qint64 id = row[idCol].toLongLong() + qint64(k) * kFramesPerPage;
                row[idCol] = id;
                row[fileCol] = photoFileName(id);
                row[thumbCol] = smallFileName(id);
                more.rows.push_back(row);
                const qint64 from = row[idCol].toLongLong() - qint64(k) * kFramesPerPage;
                if (::link(QFile::encodeName(QDir(folder).filePath(photoFileName(from))).constData(),
                           QFile::encodeName(QDir(folder).filePath(photoFileName(id))).constData()) != 0 ||
                    ::link(QFile::encodeName(QDir(folder).filePath(QStringLiteral("small/") + smallFileName(from))).constData(),
                           QFile::encodeName(QDir(folder).filePath(QStringLiteral("small/") + smallFileName(id))).constData()) != 0)
                    fail(QStringLiteral("cannot link the files of photo %1").arg(id));
            }
        }
        insertAll(photo, QStringLiteral("TBL_PHOTO_MAIN"), more);
        for (const auto& [folderCol, prevCol, nextCol] :
             {std::tuple{"FolderIDAssort", "PrePhotoID", "NextPhotoID"}, std::tuple{"FolderIDCustom", "PrePhotoIDCustom", "NextPhotoIDCustom"}}) {
            QMap<qint64, QList<qint64>> chains;
            sqlite3_stmt* st = photo.prepare(QStringLiteral("SELECT PhotoID, %1 FROM TBL_PHOTO_MAIN ORDER BY PhotoID").arg(QLatin1String(folderCol)));
            while (sqlite3_step(st) == SQLITE_ROW) chains[sqlite3_column_int64(st, 1)].append(sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
            sqlite3_stmt* up = photo.prepare(
                QStringLiteral("UPDATE TBL_PHOTO_MAIN SET %1 = ?, %2 = ? WHERE PhotoID = ?").arg(QLatin1String(prevCol), QLatin1String(nextCol)));
            for (const QList<qint64>& chain : chains) {
                for (int i = 0; i < chain.size(); ++i) {
                    sqlite3_bind_int64(up, 1, i > 0 ? chain[i - 1] : -1);
                    sqlite3_bind_int64(up, 2, i + 1 < chain.size() ? chain[i + 1] : -1);
                    sqlite3_bind_int64(up, 3, chain[i]);
                    sqlite3_step(up);
                    sqlite3_reset(up);
                }
            }
            sqlite3_finalize(up);
        }
        photo.exec(QStringLiteral("COMMIT"));
    }
    // Album rows: every row of a frame again under the frame's number in its copy, the chain
    // running from page to page, pictures and links naming the copy's photo.
    Sql album(QDir(folder).filePath(kPrefix + QStringLiteral(".ZAZOREDOZI")));
    album.exec(QStringLiteral("BEGIN"));
    Rows frames = readAll(album, QStringLiteral("アルバムフレーム"));
    QHash<qint64, qint64> next;
    qint64 first = 0, maxFrame = 0;
    for (const QVariantList& r : frames.rows) {
        next.insert(r[0].toLongLong(), r[5].toLongLong());
        if (r[4].toLongLong() == -1) first = r[0].toLongLong();
        maxFrame = std::max(maxFrame, r[0].toLongLong());
    }
    QList<qint64> chain;
    for (qint64 f = first; f > 0 && chain.size() < kFramesPerPage; f = next.value(f, -1)) chain << f;
    if (chain.size() != kFramesPerPage) fail(QStringLiteral("the template page is not six frames long"));
    auto frameOf = [&](qint64 f, int k) { return f + qint64(k) * maxFrame; };
    for (const char* t : {"アルバムフレーム", "アルバム画像", "アルバム行", "アルバムテキスト", "XML"}) {
        const QString table = QString::fromUtf8(t);
        Rows base = readAll(album, table);
        album.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
        const int frameCol = int(base.columns.indexOf(QStringLiteral("フレーム№")));
        const int prevCol = int(base.columns.indexOf(QStringLiteral("前ポインタ")));
        const int nextCol = int(base.columns.indexOf(QStringLiteral("次ポインタ")));
        const int fileCol = int(base.columns.indexOf(QStringLiteral("ファイル名")));
        const int xmlCol = int(base.columns.indexOf(QStringLiteral("XMLID")));
        Rows all;
        all.columns = base.columns;
        all.rows.reserve(base.rows.size() * size_t(copies));
        for (int k = 0; k < copies; ++k) {
            for (QVariantList row : base.rows) {
                const qint64 f = row[frameCol].toLongLong();
                row[frameCol] = frameOf(f, k);
                if (prevCol >= 0) {
                    const int at = int(chain.indexOf(f));
                    row[prevCol] = at > 0 ? frameOf(chain[at - 1], k) : k > 0 ? frameOf(chain.last(), k - 1) : -1;
                    row[nextCol] = at + 1 < chain.size() ? frameOf(chain[at + 1], k) : k + 1 < copies ? frameOf(chain.first(), k + 1) : -1;
                }
                if (fileCol >= 0 && !row[fileCol].toString().isEmpty()) {
                    const qint64 id = row[fileCol].toString().mid(kPrefix.size()).section(u'_', 0, 0).toLongLong();
                    row[fileCol] = photoFileName(id + qint64(k) * kFramesPerPage);
                }
                if (xmlCol >= 0) row[xmlCol] = QString::number(row[xmlCol].toLongLong() + qint64(k) * kFramesPerPage);
                all.rows.push_back(row);
            }
        }
        insertAll(album, table, all);
    }
    album.exec(QStringLiteral("COMMIT"));
}

struct Album {
    QString info, folder, launchPath;
};

inline Album MakeAlbum(const QString& root, const QString& book, int pages)
{
    ZaVELocalBookRequest request;
    request.serverRoot = root + QStringLiteral("/server");
    request.bookName = book;
    const ZaVELocalBookResult made = ZaVEMakeLocalBook(request);
    if (!made.ok) fail(made.error);
    QString log;
    QTextStream logStream(&log);
    const SampleAlbumResult sample = MakeSampleAlbum(made.launchPath, kFramesPerPage, logStream);
    if (!sample.ok || sample.photos != kFramesPerPage) fail(QStringLiteral("the sample album: ") + sample.error + log);
    Album a{sample.infoFile, sample.infoFile.chopped(4), made.launchPath};
    MakeTemplatePage(a.folder);
    RepeatPages(a.folder, pages);
    // The copies that the sample's making left behind are not part of the album's state.
    QDir(a.folder + QStringLiteral("/Backup")).removeRecursively();
    return a;
}

inline void SeedProgramFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir()) QDir().mkpath(dst);
        else if (!(it.fileInfo().isExecutable() && it.fileInfo().suffix().isEmpty())) QFile::copy(src, dst);
    }
}

// The program's folders under the scratch root (settings, server, a seeded program folder), its
// strings, and messages answered with their defaults and kept in `shown`.
inline void PrepareProgram(const QString& root, const QString& shippedProgram, QStringList* shown)
{
    qputenv("RZ_SETTINGS_ROOT", QFile::encodeName(root + QStringLiteral("/settings")));
    qputenv("RZ_SERVER_ROOT", QFile::encodeName(root + QStringLiteral("/server")));
    SeedProgramFolder(shippedProgram, root + QStringLiteral("/program"));
    SetProgramFolder(root + QStringLiteral("/program"));
    RegisterMainProgramStrings();
    MessageBoxScript::set([shown](const ShownMessage& m) {
        *shown << m.text;
        return MessageBoxScript::defaultAnswer(m);
    });
}

}  // namespace largealbum
