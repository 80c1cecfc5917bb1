// Times the data check of a work of many photos (the work information, then every photo) against
// two floors measured in the same run: reading every row of the photos' item tables with plain
// SQLite prepared statements, and the fair floor that does the check's work the plain way: the
// same rows read (the work's tables too) and the same findings written as plain quoted rows into
// a temporary file. The sides alternate (RZ_BENCH_RUNS times each, 3 by default); the medians of
// the wall and CPU times and both ratios are printed with the machine's load, so that a ratio
// that grows with the load shows whether the check waits or computes.
//   build/tests/bench_checks          (RZ_BENCH_COUNT=n for another number of photos)
// With RZ_BENCH_CAMERA=1 every photo has a file of its own, a camera-size JPEG with its EXIF date
// (RZ_BENCH_WIDTH x RZ_BENCH_HEIGHT, 4000 x 3000 by default), and the fair floor reads each file
// once, as a plain read.
#include "benchruns.h"
#include "camerapicture.h"
#include "checkresultlist.h"
#include "deliveryfixture.h"
#include "photoinfochecker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <algorithm>
#include <ctime>
#include <sqlite3.h>
#include <exiv2/exiv2.hpp>
#include <fcntl.h>
#include <unistd.h>

using namespace deliverytest;

namespace {

const QString kEdition = QStringLiteral("令和5年3月");

void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << error << " in " << sql.toStdString();
        sqlite3_free(error);
    }
}

QStringList columnsOf(sqlite3* db, const QString& table)
{
    QStringList columns;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table.toStdString() + ")").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return columns;
}

// Every photo table's rows of photo `first` copied for the photo ids first + 1 .. first + extra.
void multiply(const QString& photoDb, qint32 first, int extra, const QStringList& tables)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(photoDb.toUtf8().constData(), &db), SQLITE_OK);
    exec(db, QStringLiteral("BEGIN"));
    for (const QString& t : tables) {
        QStringList columns = columnsOf(db, t);
        QStringList select;
        for (const QString& c : columns) select << (c == QStringLiteral("PhotoID") ? QStringLiteral("p.PhotoID + n.k") : QStringLiteral("p.[") + c + u']');
        for (QString& c : columns) c = u'[' + c + u']';
        exec(db, QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                                "INSERT INTO [%2] (%3) SELECT %4 FROM [%2] p, n WHERE p.PhotoID = %5")
                     .arg(QString::number(extra), t, columns.join(u','), select.join(u','), QString::number(first)));
    }
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The floor: every row of the photo tables of each photo read column by column.
double floorSeconds(const QString& photoDb, const QList<qint32>& ids, const QStringList& tables, qint64* values)
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(photoDb.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QList<sqlite3_stmt*> statements;
    for (const QString& table : tables) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM [" + table.toStdString() + "] WHERE PhotoID = ?").c_str(), -1, &st, nullptr);
        statements << st;
    }
    for (const qint32 id : ids)
        for (sqlite3_stmt* st : statements) {
            sqlite3_bind_int(st, 1, id);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    if (sqlite3_column_text(st, c)) ++*values;
            sqlite3_reset(st);
        }
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    sqlite3_close(db);
    return t.elapsed() / 1000.0;
}

// One finding as a plain quoted record (inner quotes doubled), UTF-8.
QByteArray plainRecord(const CheckResultRow& r)
{
    QString line;
    for (const QString* f : {&r.Severity, &r.Place, &r.PhotoTitle, &r.Item, &r.Content, &r.PhotoId, &r.PhotoFile}) {
        if (!line.isEmpty()) line += u',';
        line += u'"' + QString(*f).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    line += u'\n';
    return line.toUtf8();
}

// Every row of the given tables of a database read column by column with plain SQLite.
void readTables(const QString& file, const QStringList& tables, qint64* values)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const QString& table : tables) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM [" + table.toStdString() + "]").c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                if (sqlite3_column_text(st, c)) ++*values;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// The whole file read once into a buffer of its size.
qint64 plainRead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    QByteArray bytes(qsizetype(::lseek(fd, 0, SEEK_END)), Qt::Uninitialized);
    const qint64 got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    ::close(fd);
    return got;
}

// The fair floor: the work's tables and every photo's rows read as floorSeconds reads them, each
// photo's own file read once (when it has one), and after each photo its findings (as the check
// found them) written as plain records.
double fairFloorSeconds(const QString& folder, const QList<qint32>& ids, const QStringList& photoTables, const QStringList& workTables,
                        const QHash<QString, QList<CheckResultRow>>& findings, qint64* values, const QStringList& photoFiles = {})
{
    QElapsedTimer t;
    t.start();
    QTemporaryFile out;
    if (!out.open()) return 0;
    readTables(folder + QStringLiteral("Construction.mdb"), workTables, values);
    for (const CheckResultRow& r : findings.value(QString())) out.write(plainRecord(r));
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder + QStringLiteral("Photo.mdb")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QList<sqlite3_stmt*> statements;
    for (const QString& table : photoTables) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM [" + table.toStdString() + "] WHERE PhotoID = ?").c_str(), -1, &st, nullptr);
        statements << st;
    }
    for (int i = 0; i < ids.size(); ++i) {
        const qint32 id = ids[i];
        if (i < photoFiles.size()) *values += plainRead(photoFiles[i]) > 0;
        for (sqlite3_stmt* st : statements) {
            sqlite3_bind_int(st, 1, id);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    if (sqlite3_column_text(st, c)) ++*values;
            sqlite3_reset(st);
        }
        for (const CheckResultRow& r : findings.value(QString::number(id))) out.write(plainRecord(r));
    }
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    sqlite3_close(db);
    out.flush();
    return t.elapsed() / 1000.0;
}

}  // namespace

TEST(BenchChecks, DataCheckAgainstPlainSqlite)
{
    const int count = qEnvironmentVariableIsSet("RZ_BENCH_COUNT") ? qEnvironmentVariableIntValue("RZ_BENCH_COUNT") : 10000;
    DeliveryWork w(kEdition, 1);
    // One photo as a camera photo usually stands: title, classification, two reserve rows, one
    // drawing with its title; a finding or two (a forbidden string, no 細別).
    w.setPhoto(0, QStringLiteral("19"), QStringLiteral("工事"));
    w.setPhoto(0, QStringLiteral("18"), QStringLiteral("施工状況写真"));
    w.setPhoto(0, QStringLiteral("1"), QStringLiteral("道路土工"));
    w.setPhoto(0, QStringLiteral("2"), QStringLiteral("掘削工"));
    w.setPhoto(0, QStringLiteral("4"), QStringLiteral("掘削状況①"));
    w.setPhoto(0, QStringLiteral("250"), QStringLiteral("予備一"), 1);
    w.setPhoto(0, QStringLiteral("250"), QStringLiteral("予備二"), 2);
    w.addDrawing(0, QStringLiteral("zu1.jpg"));
    w.setPhoto(0, QStringLiteral("9"), QStringLiteral("位置図"), 1);
    ASSERT_EQ(w.pool->CommitAll(), 0);
    PhotoCheckContext c;
    c.definitions = w.store.get();
    c.albumFolder = w.folder;
    c.standardId = w.standardId();
    c.standardFolder = TestEnv::shippedStandardFolder(kEdition);
    c.standardDbName = kStandardName + kEdition;
    c.dateSeparator = QStringLiteral("-");
    const QStringList tables = CPhotoInfoChecker(c).Tree().PhotoTableNames();
    const QStringList workTables = CPhotoInfoChecker(c).Tree().ConstructionTableNames();
    const qint32 first = w.photoIds[0];
    const QString photoDb = w.folder + QStringLiteral("Photo.mdb");

    // The work's photos: the first one and its copies, put in while the pool lets the file go.
    QList<qint32> ids;
    for (int i = 0; i < count; ++i) ids << first + i;
    CDaoDatabasePool* pool = w.pool.get();
    pool->CloseAll();
    multiply(photoDb, first, count - 1, tables);
    QStringList photoFiles;
    if (qEnvironmentVariableIntValue("RZ_BENCH_CAMERA") == 1) {
        const QSize size(qEnvironmentVariableIsSet("RZ_BENCH_WIDTH") ? qEnvironmentVariableIntValue("RZ_BENCH_WIDTH") : 4000,
                         qEnvironmentVariableIsSet("RZ_BENCH_HEIGHT") ? qEnvironmentVariableIntValue("RZ_BENCH_HEIGHT") : 3000);
        qint64 bytesEach = 0;
        photoFiles = writeCameraPictures(w.folder + QStringLiteral("cam"), count, size, [](const QString& path, int i) {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            image->exifData()["Exif.Photo.DateTimeOriginal"] = QStringLiteral("2024:06:%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')).toStdString();
            image->writeMetadata();
        }, &bytesEach);
        // The files lie in the album folder itself, as imported photos do.
        for (int i = 0; i < count; ++i) {
            const QString name = QFileInfo(photoFiles[i]).fileName();
            if (!QFile::rename(photoFiles[i], w.folder + name)) qFatal("picture not moved");
            photoFiles[i] = w.folder + name;
        }
        sqlite3* db = nullptr;
        sqlite3_open(photoDb.toUtf8().constData(), &db);
        // With the pixel count the import records of a photo it decoded whole, as an imported photo has.
        exec(db, QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = printf('IMG_%04d.JPG', PhotoID - %1), MasterFileNumberOfPixels = %3 "
                                "WHERE PhotoID BETWEEN %1 AND %2")
                     .arg(first).arg(first + count - 1).arg(qint64(size.width()) * size.height()));
        sqlite3_close(db);
        printf("camera pictures: %d of %d x %d, %lld bytes each\n", count, size.width(), size.height(), qlonglong(bytesEach));
    }
    // The pool opens the file again at its next use.

    // The check of the rows alone, and the whole check with each photo file's EXIF date read.
    auto runCheck = [&](int shootingDate, CCheckResultList* list) {
        QElapsedTimer t;
        t.start();
        CPhotoInfoChecker checker(c);
        checker.CheckShootingDate = shootingDate;
        checker.CheckWorkInfo(list);
        for (const qint32 id : ids) checker.CheckPhotoInfo(id, list);
        return t.elapsed() / 1000.0;
    };
    // The findings the fair floor writes: those of the check itself, by photo.
    QHash<QString, QList<CheckResultRow>> findings;
    {
        CCheckResultList found;
        runCheck(0, &found);
        for (int r = found.MoveFirst(); r > 0; r = found.MoveNext()) findings[found.CurrentRow().PhotoId] << found.CurrentRow();
    }
    const int runs = qMax(1, qEnvironmentVariableIsSet("RZ_BENCH_RUNS") ? qEnvironmentVariableIntValue("RZ_BENCH_RUNS") : 3);
    qint64 values = 0;
    QList<double> floors, floorCpus, checks, checkCpus, fairs, fairCpus;
    CCheckResultList list;
    for (int k = 0; k < runs; ++k) {
        auto floorSide = [&] {
            values = 0;
            const double cpu = cpuSeconds();
            floors << floorSeconds(photoDb, ids, tables, &values);
            floorCpus << cpuSeconds() - cpu;
        };
        auto fairSide = [&] {
            qint64 fairValues = 0;
            const double cpu = cpuSeconds();
            fairs << fairFloorSeconds(w.folder, ids, tables, workTables, findings, &fairValues, photoFiles);
            fairCpus << cpuSeconds() - cpu;
        };
        auto checkSide = [&] {
            CCheckResultList rowsOnly;
            const double cpu = cpuSeconds();
            checks << runCheck(0, &rowsOnly);
            checkCpus << cpuSeconds() - cpu;
        };
        // The side run first alternates.
        if (k % 2) {
            checkSide();
            fairSide();
            floorSide();
        } else {
            floorSide();
            fairSide();
            checkSide();
        }
        printf("run %d: check %.2f s (CPU %.2f s), fair floor %.2f s (CPU %.2f s), plain SQLite read %.2f s (CPU %.2f s); load %s\n", k + 1,
               checks.last(), checkCpus.last(), fairs.last(), fairCpus.last(), floors.last(), floorCpus.last(), bench::loadAverage().constData());
    }
    const double withExif = runCheck(1, &list);
    const double check = bench::median(checks), floor = bench::median(floors), checkCpu = bench::median(checkCpus), floorCpu = bench::median(floorCpus);
    const double fair = bench::median(fairs), fairCpu = bench::median(fairCpus);
    printf("photos %d, item tables %lld, values read %lld, findings %d\n", count, qlonglong(tables.size()), values, list.GetCount());
    printf("data check %.2f s; fair floor (rows read, findings written) %.2f s, ratio %.2f (CPU %.2f s against %.2f s, ratio %.2f); "
           "plain SQLite read %.2f s, ratio %.2f (CPU against %.2f s, ratio %.2f); medians of %d, load %s; "
           "with the EXIF dates of the files %.2f s\n",
           check, fair, fair > 0 ? check / fair : 0.0, checkCpu, fairCpu, fairCpu > 0 ? checkCpu / fairCpu : 0.0, floor,
           floor > 0 ? check / floor : 0.0, floorCpu, floorCpu > 0 ? checkCpu / floorCpu : 0.0, runs, bench::loadAverage().constData(), withExif);
    EXPECT_GE(list.GetCount(), count);  // every photo has its findings
}
