// A thousand photos placed into album frames in one batch run, then their photo information
// copied into the frames' linked text rows (title, two reserve values, a construction value),
// against the floor of the same work: the frame, picture, link, text and text-row rows of a
// thousand frames written with plain SQLite statements into a copy of the album database, in one
// transaction, and the same text files written beside their names, renamed and synced once for
// the run. Prints the times and the ratios.
#include "layoutcache.h"
#include "placementfixture.h"
#include "registry.h"
#include "rowxmllink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace placement;

namespace {

// RZ_BENCH_PHOTOS sets another count (for profiling).
const int kPhotos = qEnvironmentVariableIsSet("RZ_BENCH_PHOTOS") ? qEnvironmentVariableIntValue("RZ_BENCH_PHOTOS") : 1000;

class BenchPlace : public SampleAlbumDoc {};

// The process's processor time in ms, in user space: on a loaded machine the file system's
// share (creating, renaming, syncing) swings from run to run, the program's own work does not.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3;
}
// The same in the kernel: what the file system calls cost beside the waiting for the disk.
double systemMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
}

// RZ_BENCH_PERF_CTL names the control fifo of "perf record --control=fifo:... -D -1": the
// profile then covers the timed part only, not the making of the album and its photos.
void perfControl(const char* command)
{
    const QByteArray fifo = qgetenv("RZ_BENCH_PERF_CTL");
    if (fifo.isEmpty()) return;
    if (std::FILE* f = std::fopen(fifo.constData(), "w")) {
        std::fputs(command, f);
        std::fputs("\n", f);
        std::fclose(f);
    }
}

// The plain floor: every row a placed and linked frame has, written with prepared statements.
double plainSqliteMs(const QString& databaseFile, int layout, const QList<qint32>& ids, const QStringList& files)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(databaseFile).constData(), &db) != SQLITE_OK) return -1;
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return s;
    };
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* frame = prepare("INSERT INTO \"アルバムフレーム\" (\"フレーム№\", \"レイアウトコード\", \"左右タイプ\", \"フレームコード\", \"前ポインタ\", \"次ポインタ\", \"有無フラグ\") VALUES (?, ?, 0, 1, ?, ?, 1)");
    sqlite3_stmt* link = prepare("UPDATE \"アルバムフレーム\" SET \"次ポインタ\" = ? WHERE \"フレーム№\" = ?");
    sqlite3_stmt* picture = prepare("INSERT INTO \"アルバム画像\" (\"フレーム№\", \"インデックス№\", \"ファイル名\", \"縮尺縦\", \"縮尺横\", \"回転角度\") VALUES (?, 1, ?, 100, 100, 0)");
    sqlite3_stmt* xml = prepare("INSERT INTO \"XML\" (\"フレーム№\", \"インデックス№\", \"XMLID\") VALUES (?, 1, ?)");
    sqlite3_stmt* text = prepare("INSERT INTO \"アルバムテキスト\" (\"フレーム№\", \"インデックス№\", \"行数\") VALUES (?, 1, 8)");
    sqlite3_stmt* row = prepare("INSERT INTO \"アルバム行\" (\"フレーム№\", \"インデックス№\", \"行№\", \"文字列\") VALUES (?, 1, ?, ?)");
    const QByteArray values[8] = {"基礎工状況", "予備A", "予備B", "予備B", "", "", "", "幅            500         498"};
    int base = 100000;
    for (int i = 0; i < ids.size(); ++i) {
        const int f = base + i;
        sqlite3_bind_int(frame, 1, f);
        sqlite3_bind_int(frame, 2, layout);
        sqlite3_bind_int(frame, 3, i == 0 ? -1 : f - 1);
        sqlite3_bind_int(frame, 4, -1);
        sqlite3_step(frame);
        sqlite3_reset(frame);
        if (i > 0) {
            sqlite3_bind_int(link, 1, f);
            sqlite3_bind_int(link, 2, f - 1);
            sqlite3_step(link);
            sqlite3_reset(link);
        }
        const QByteArray file = files[i].toUtf8();
        sqlite3_bind_int(picture, 1, f);
        sqlite3_bind_text(picture, 2, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_step(picture);
        sqlite3_reset(picture);
        const QByteArray id = QByteArray::number(ids[i]);
        sqlite3_bind_int(xml, 1, f);
        sqlite3_bind_text(xml, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_step(xml);
        sqlite3_reset(xml);
        sqlite3_bind_int(text, 1, f);
        sqlite3_step(text);
        sqlite3_reset(text);
        for (int r = 0; r < 8; ++r) {
            sqlite3_bind_int(row, 1, f);
            sqlite3_bind_int(row, 2, r + 1);
            sqlite3_bind_text(row, 3, values[r].constData(), int(values[r].size()), SQLITE_TRANSIENT);
            sqlite3_step(row);
            sqlite3_reset(row);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    for (sqlite3_stmt* s : {frame, link, picture, xml, text, row}) sqlite3_finalize(s);
    sqlite3_close(db);
    return ms;
}

}  // namespace

TEST_F(BenchPlace, AThousandPhotosPlacedWithTheirInformation)
{
    // A copy of the album database as saved, for the plain floor.
    const QString copy = TestEnv::makeFolder(QStringLiteral("plain")) + QStringLiteral("album.sqlite");
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath(doc->GetAlbumItemPath() + QStringLiteral(".ZAZOREDOZI")), copy));

    CLayoutCache* cache = doc->GetLayoutCache();
    const qint32 layout = pages->GetItemLayout(pages->GetItem(0));
    QList<CRowXmlLink> rows;
    ASSERT_TRUE(cache->GetXmlLinkedRows(layout, rows));
    const qint16 links[] = {4, 250, 250, 251, 0, 0, 0, 7};
    for (int i = 0; i < rows.size() && i < 8; ++i) rows[i].xmlLink = links[i];
    ASSERT_TRUE(cache->SetRowXmlLink(layout, rows));

    QList<qint32> ids;
    QStringList files;
    CItemValueText* v = store.ItemValues();
    for (int i = 0; i < kPhotos; ++i) {
        const qint32 id = store.AddNewPhoto(QString());
        const QString idText = QString::number(id);
        const QString name = doc->GetAlbumItemPath() + idText + QStringLiteral("_1.JPG");
        store.SetPhotoFiles(idText, folder, name, name, name, 0);
        v->SetPhotoItemValue(idText, QStringLiteral("4"), QStringLiteral("基礎工状況"), 0, 0);
        v->SetPhotoItemValue(idText, QStringLiteral("250"), QStringLiteral("予備A"), 0, 1);
        v->SetPhotoItemValue(idText, QStringLiteral("250"), QStringLiteral("予備B"), 0, 2);
        v->SetPhotoItemValue(idText, QStringLiteral("7"), QStringLiteral("幅 設計値 500 実測値 498"), 0, 0);
        ids << id;
        files << name;
    }
    const QString app = AppProfileName(), section = QStringLiteral("XmlToAlbum");
    for (const char* key : {"InPhoto", "WithTitle", "LeaveData", "SekoKanri"}) SaveProfileSetting(app, section, QString::fromLatin1(key), QStringLiteral("0"));
    store.confirmCopy = [] { return true; };
    const qint32 last = pages->GetItem(pages->GetItemCount() - 1);

    // What the making of the album wrote goes to the disk first, untimed: the run's one sync
    // should not pay for it (nor the floor's for the run's files).
    ::sync();
    perfControl("enable");
    const double cpuStart = cpuMs(), systemStart = systemMs();
    QElapsedTimer timer;
    timer.start();
    doc->PlacePhotoIds(ids, last, 1);
    const double placedMs = timer.nsecsElapsed() / 1e6;
    const double placedCpu = cpuMs() - cpuStart;
    QList<qint32> frames;
    for (qint32 id : std::as_const(ids)) {
        qint32 frame = 0;
        pages->FindXmlLink(id, frame);
        frames << frame;
    }
    const double copyCpuStart = cpuMs();
    timer.restart();
    store.CopyLinkedItemsToFrames(*doc, frames);
    const double copiedMs = timer.nsecsElapsed() / 1e6;
    perfControl("disable");
    const double oursCpu = placedCpu + cpuMs() - copyCpuStart;
    const double oursSystem = systemMs() - systemStart;
    EXPECT_EQ(frames.count(0), 0);
    EXPECT_EQ(rowsOf(frames.last(), 1).value(0), QStringLiteral("基礎工状況"));

    ::sync();
    const double plainCpuStart = cpuMs(), plainSystemStart = systemMs();
    const double plainMs = plainSqliteMs(copy, layout, ids, files);
    const double plainCpu = cpuMs() - plainCpuStart, plainSystem = systemMs() - plainSystemStart;
    ASSERT_GT(plainMs, 0);
    const double ours = placedMs + copiedMs;
    std::printf("placement of %d photos: %.1f ms (placing %.1f ms, information copy %.1f ms); plain SQLite rows: %.1f ms; ratio %.2f\n",
                kPhotos, ours, placedMs, copiedMs, plainMs, ours / plainMs);

    // The floor of the text files, which the plain rows do not pay: the same bytes written as the
    // program must write them (each beside its name, then renamed over it) by a plain loop, in
    // the same folder under other names, and the run's one sync of the file system at the end.
    QList<QPair<QString, QByteArray>> texts;
    for (qint32 frame : std::as_const(frames)) {
        for (int i = 0, n = pages->GetItemTextCount(frame); i < n; ++i) {
            QFile f(pages->GetTextFilePath(frame, cache->GetTextSlotIndexAt(layout, i)).text());
            if (f.open(QIODevice::ReadOnly)) texts.append({QFileInfo(f.fileName()).absolutePath() + QStringLiteral("/plain-") + QFileInfo(f.fileName()).fileName(), f.readAll()});
        }
    }
    ::sync();
    const double filesCpuStart = cpuMs(), filesSystemStart = systemMs();
    timer.restart();
    for (const auto& [path, bytes] : std::as_const(texts)) {
        const QByteArray target = QFile::encodeName(path), part = target + ".part";
        const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        if (fd >= 0) ::close(fd);
        if (!written || ::rename(part.constData(), target.constData()) != 0) ADD_FAILURE() << path.toStdString();
    }
    if (!texts.isEmpty()) {
        const int dir = ::open(QFile::encodeName(QFileInfo(texts.first().first).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::syncfs(dir) != 0) ADD_FAILURE() << "sync";
        if (dir >= 0) ::close(dir);
    }
    const double filesMs = timer.nsecsElapsed() / 1e6;
    const double filesCpu = cpuMs() - filesCpuStart, filesSystem = systemMs() - filesSystemStart;
    for (const auto& t : std::as_const(texts)) QFile::remove(t.first);
    const double floorMs = plainMs + filesMs;
    std::printf("plain loop writing the same %d text files beside, renamed, one sync: %.1f ms; floor (plain rows + those files): %.1f ms; ratio %.2f (target 3)\n",
                int(texts.size()), filesMs, floorMs, ours / floorMs);
    std::printf("processor time in user space: placement %.1f ms, floor %.1f ms; ratio %.2f\n", oursCpu,
                plainCpu + filesCpu, oursCpu / (plainCpu + filesCpu));
    std::printf("processor time in the kernel: placement %.1f ms, floor %.1f ms\n", oursSystem, plainSystem + filesSystem);
}
