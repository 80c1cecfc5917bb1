// Times the delivered-set import (tools/importset's code) and the XML data link at two sizes of
// work, to show whether the cost of a photo grows with the work: the time per photo at each size,
// their ratio, and each against its floor measured in the same run (the same picture files
// copied and their small images made, the same markers, the same XML parsed by libxml2 and one
// row a value written into plain SQLite; --floor copies leaves out the small images and the
// markers). The sets are written here, with classification values, from one small JPEG linked
// under every photo's file name: the pictures are not what is timed.
//   build/tests/bench_importscale [--small 1000] [--large 20000] [--runs 1] [--workdir /tmp/x]
//   [--only set|link] [--floor copies]
#include "albumdatabasecreator.h"
#include "benchoptions.h"
#include "benchruns.h"
#include "cp932.h"
#include "daodatabasepool.h"
#include "filepath.h"
#include "importsetrun.h"
#include "messagebox.h"
#include "programfolder.h"
#include "importrun.h"
#include "workphotostore.h"
#include "xmldatalinkimporter.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>

namespace {

const QString kEdition = QStringLiteral("令和5年3月");
// Built from kEdition, so kEdition must stay defined above it: constants of one file are
// initialised in the order they are written.
const QString kStandard = QStringLiteral("デジタル写真管理情報基準") + kEdition;

// A function and not a constant, because main may call SetProgramFolder first; a constant at this
// level would be worked out before main runs.
QString standardFolder() { return ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/デジタル写真管理情報基準/") + kEdition; }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile creates a file but no folders, so the parents are made here. A write that falls short
    // of the full size counts as failure, like a failed open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every name is a hard link of one small JPEG: n files without n times the bytes.
bool linkPictures(const QString& picture, const QStringList& paths)
{
    // A hard link needs both names on one file system, which holds here because the picture and
    // the sets all lie under the scratch folder. The first failure, such as a name already taken,
    // ends the loop and leaves the earlier links in place. The file system's limit on links to one
    // file also bounds how many photos a set can have.
    for (const QString& p : paths) {
        QDir().mkpath(QFileInfo(p).absolutePath());
        if (::link(QFile::encodeName(picture).constData(), QFile::encodeName(p).constData()) != 0) return false;
    }
    return true;
}

// Indexed by i % 5, and kKinds by i % 3. As 5 and 3 share no factor, all 15 pairs occur before the
// sequence repeats: photo 1 gets 舗装工 with 路体盛土工, and photo 16 gets the same pair again. A change
// in the length of either array needs the matching remainder changed in both writers.
const char* const kWorkTypes[] = {"道路土工", "舗装工", "擁壁工", "排水構造物工", "防護柵工"};
const char* const kKinds[] = {"掘削工", "路体盛土工", "法面整形工"};

// A delivered set of n photos, one medium: <root>/PHOTO/PHOTO.XML with the shipped DTD beside it.
QString writeSet(const QString& root, int n, const QString& picture)
{
    // The declaration says Shift_JIS, so the text must go through cp932::encode when it is
    // written; bytes in another encoding would contradict the header the parsers read.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">\r\n"
                                 "<photodata DTD_version=\"05\">\r\n<基礎情報>\r\n<写真フォルダ名>PHOTO/PIC</写真フォルダ名>\r\n"
                                 "<参考図フォルダ名>PHOTO/DRA</参考図フォルダ名>\r\n<適用要領基準>土木202303-01</適用要領基準>\r\n</基礎情報>\r\n");
    QStringList files;
    for (int i = 1; i <= n; ++i) {
        // Padded to seven digits: photo 1 is P0000001.JPG and photo 20000 is P0020000.JPG. The
        // same name goes into the XML and onto the linked file, which ties each entry to its
        // picture.
        const QString file = QStringLiteral("P%1.JPG").arg(i, 7, 10, QLatin1Char('0'));
        files << root + QStringLiteral("/PHOTO/PIC/") + file;
        // Each photo has 13 elements that hold only text, so the floor writes 13 rows for it, or
        // 260,000 rows for 20,000 photos. All six arguments go into one arg call, which fills
        // every place in a single pass. The day is 1 + i % 28, from 01 to 28, so the date is valid
        // whatever the month: photo 27 gets 28 and photo 28 gets 01.
        xml += QStringLiteral("<写真情報>\r\n<写真ファイル情報>\r\n<シリアル番号>%1</シリアル番号>\r\n<写真ファイル名>%2</写真ファイル名>\r\n"
                              "<写真ファイル日本語名>IMG_%1.JPG</写真ファイル日本語名>\r\n<メディア番号>1</メディア番号>\r\n</写真ファイル情報>\r\n"
                              "<撮影工種区分>\r\n<写真-大分類>工事</写真-大分類>\r\n<写真区分>施工状況写真</写真区分>\r\n<工種>%3</工種>\r\n"
                              "<種別>%4</種別>\r\n<写真タイトル>施工状況 %1</写真タイトル>\r\n</撮影工種区分>\r\n<撮影情報>\r\n"
                              "<撮影箇所>No.%5</撮影箇所>\r\n<撮影年月日>2024-06-%6</撮影年月日>\r\n</撮影情報>\r\n<代表写真>0</代表写真>\r\n"
                              "<提出頻度写真>0</提出頻度写真>\r\n</写真情報>\r\n")
                   .arg(QString::number(i), file, QString::fromUtf8(kWorkTypes[i % 5]), QString::fromUtf8(kKinds[i % 3]),
                        QString::number(i % 40), QStringLiteral("%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    }
    xml += QStringLiteral("</photodata>\r\n");
    const QString photo = root + QStringLiteral("/PHOTO/");
    QFile::copy(ProgramFolder() + QStringLiteral("/XML/MakerFolder/国/国土交通省/デジタル写真管理情報基準/") + kEdition + QStringLiteral("/PHOTO/PHOTO05.DTD"),
                photo + QStringLiteral("PHOTO05.DTD"));
    // The XML goes first and the pictures are linked only if that worked. The empty string
    // returned on failure is what main tests before it ends with exit code 1.
    if (!writeFile(photo + QStringLiteral("PHOTO.XML"), cp932::encode(xml)) || !linkPictures(picture, files)) return {};
    return root;
}

QString esc(const QString& s) { return s.toHtmlEscaped(); }

// An XML data set of n photos: <root>/Quistal with its database stand-in, pht.xml and pictures.
QString writeLinkSource(const QString& root, int n, const QString& picture)
{
    const QString data = root + QStringLiteral("/Quistal/");
    QString files;
    QStringList paths;
    // Text is escaped here, so callers pass it plain; escaping it before the call would do it
    // twice. Both values go into one arg call, so a percent sign in the text is not taken for a
    // place to fill.
    auto item = [](int cat, const QString& text) { return QStringLiteral("<RItem CatID=\"%1\">%2</RItem>").arg(QString::number(cat), esc(text)); };
    for (int i = 1; i <= n; ++i) {
        // The XML names the picture with a backslash and the disk path uses a slash: PIC\p1.jpg in
        // the file list is PIC/p1.jpg on disk. The two lines must keep the same name pattern.
        const QString file = QStringLiteral("PIC\\p%1.jpg").arg(i);
        paths << data + QStringLiteral("PIC/p%1.jpg").arg(i);
        // For the same i the values match those of writeSet, except that the date is written with
        // slashes, so both imports carry comparable classifications. Each photo has seven items
        // and therefore gives seven rows in the floor.
        files += QStringLiteral("<RFile FileID=\"F%1\" FilePath=\"%2\">").arg(QString::number(i), esc(file)) + item(19, QStringLiteral("工事")) +
                 item(18, QStringLiteral("施工状況写真")) + item(1, QString::fromUtf8(kWorkTypes[i % 5])) + item(2, QString::fromUtf8(kKinds[i % 3])) +
                 item(4, QStringLiteral("施工状況 %1").arg(i)) + item(5, QStringLiteral("No.%1").arg(i % 40)) +
                 item(6, QStringLiteral("2024/06/%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))) + QStringLiteral("</RFile>");
    }
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<RSaveElement ChoiceNo=\"1\">"
                                       "<RSaveRoot RootName=\"INDEX_C\" InputXML_Path=\"XMLInputTemp\\A\\x.xml\"><RHead>%1</RHead></RSaveRoot>"
                                       "<RSaveRoot RootName=\"PHOTO\">%2</RSaveRoot></RSaveElement>\r\n")
                            .arg(item(1009, QStringLiteral("市道改良工事")), files);
    // The length 16 is given because the SQLite header string ends in a zero byte that belongs to
    // it: 15 characters and the zero. Without the length QByteArray would stop before that zero.
    // The file holds nothing beyond this header.
    if (!writeFile(data + QStringLiteral("VivedIvu.mdb"), QByteArray("SQLite format 3\0", 16)) || !writeFile(data + QStringLiteral("pht.xml"), cp932::encode(xml)) ||
        !linkPictures(picture, paths))
        return {};
    return root;
}

void collect(xmlNodePtr node, const char* name, QList<xmlNodePtr>* out)
{
    // Searches depth first and does not look inside a match, so a match nested in another is not
    // listed. The start node's own name is not tested. The depth varies: photo elements lie
    // directly below the root in PHOTO.XML, but below an RSaveRoot in pht.xml.
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcmp(c->name, reinterpret_cast<const xmlChar*>(name)) == 0) out->append(c);
        else collect(c, name, out);
    }
}

// The text of every element below node that holds no element.
void leaves(xmlNodePtr node, QList<QPair<QByteArray, QByteArray>>* out)
{
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        bool leaf = true;
        // Only element children count, so text and line breaks between tags do not stop an element
        // from being a leaf. An empty element is a leaf too and gives a row with an empty value.
        for (xmlNodePtr g = c->children; g; g = g->next)
            if (g->type == XML_ELEMENT_NODE) leaf = false;
        if (leaf) {
            // libxml2 hands over an allocated copy that the caller must free. The QByteArray takes
            // its own copy of the bytes first, so the pair stays valid after xmlFree.
            xmlChar* text = xmlNodeGetContent(c);
            out->append({QByteArray(reinterpret_cast<const char*>(c->name)), QByteArray(reinterpret_cast<const char*>(text))});
            xmlFree(text);
        } else {
            leaves(c, out);
        }
    }
}

// The floor: the same files, rows and syncs the plain way. Each picture copied (QFile::copy syncs
// as the import's copies do), its small image decoded, scaled and written (the import makes them
// on other threads; here one after another), an empty marker written beside the work for each of
// the two new files and removed after the commit (the album's store marks every file added since
// its last save, and its save clears them), the XML parsed by libxml2, one row a value written,
// one commit.
double floorSeconds(const QString& pictures, const QString& xmlPath, const char* photoElement, const QString& target, bool filesOnly)
{
    QElapsedTimer t;
    t.start();
    // The marker folder stands beside the target and not in it: for /floor it is /floor$BA$.
    // main's settle removes it by the same suffix, so the two must change together.
    const QString small = target + QStringLiteral("/small"), markers = target + QStringLiteral("$BA$");
    QDir().mkpath(small);
    QDir().mkpath(markers);
    QStringList marked;
    // Only markers that could be opened are remembered for removal. The file is closed when m goes
    // out of scope, so no handles pile up over thousands of photos.
    auto mark = [&](const QString& name) {
        QFile m(markers + u'/' + name);
        if (m.open(QIODevice::WriteOnly)) marked << m.fileName();
    };
    for (QDirIterator it(pictures, QDir::Files); it.hasNext();) {
        const QString f = it.next();
        const QString name = QFileInfo(f).fileName(), smallName = QStringLiteral("S_") + QFileInfo(f).completeBaseName() + QStringLiteral(".jpg");
        if (!filesOnly) mark(name);
        // QFile::copy does not overwrite, so the target must be empty at the start; a leftover
        // file would make the copy fail at once and the floor look faster than it is.
        QFile::copy(f, target + u'/' + name);
        if (filesOnly) continue;
        mark(smallName);
        QImage picture(f);
        if (picture.isNull()) continue;
        // Within 400 pixels a side and 160,000 in all, as the import's small images; never larger.
        QSize fit = picture.size();
        // A picture of 4000 x 3000 becomes 400 x 300. The 160 x 120 picture that main draws is
        // under the limit, so it keeps its size and is only decoded and encoded again.
        if (fit.width() > 400 || fit.height() > 400) fit.scale(400, 400, Qt::KeepAspectRatio);
        if (qint64(fit.width()) * fit.height() > 160000) fit *= std::sqrt(160000.0 / (qint64(fit.width()) * fit.height()));
        (fit == picture.size() ? picture : picture.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation)).save(small + u'/' + smallName, "JPG");
    }
    QFile xml(xmlPath);
    xml.open(QIODevice::ReadOnly);
    const QByteArray bytes = xml.readAll();
    // The tree holds UTF-8 whatever encoding the file declares, so names can be compared with the
    // plain literals passed as photoElement. The file name given here is only a label for the
    // parser, and NONET bars network access.
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "x.xml", nullptr, XML_PARSE_NONET);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(target + QStringLiteral("/rows.db")).constData(), &db);
    // BEGIN puts all rows into one transaction. Without it SQLite would commit, and sync, after
    // each INSERT, and the floor would measure the disk's syncs instead of the rows.
    sqlite3_exec(db, "CREATE TABLE photo(id INTEGER, item TEXT, value TEXT); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO photo VALUES(?, ?, ?)", -1, &insert, nullptr);
    QList<xmlNodePtr> photos;
    // If the XML cannot be parsed the list stays empty and no rows are written, yet a time is
    // still returned.
    if (doc) collect(xmlDocGetRootElement(doc), photoElement, &photos);
    int id = 0;
    for (xmlNodePtr c : std::as_const(photos)) {
        ++id;
        QList<QPair<QByteArray, QByteArray>> values;
        leaves(c, &values);
        for (const auto& v : values) {
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_text(insert, 2, v.first.constData(), int(v.first.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, v.second.constData(), int(v.second.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before new values can be bound. The
            // reset keeps the old bindings, which does no harm as all three are bound again for
            // each row.
            sqlite3_reset(insert);
        }
    }
    // The statement has to be finalized before the close: sqlite3_close refuses to close a
    // connection that still has one open.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (const QString& m : std::as_const(marked)) QFile::remove(m);
    if (doc) xmlFreeDoc(doc);
    return t.elapsed() / 1000.0;
}

double setImportSeconds(const QString& set, const QString& album, int* photos, QString* error)
{
    ImportSetRunOptions o;
    o.albumFolder = album;
    o.setFolders = {set};
    o.edition = kEdition;
    // Messages are collected in a string, so the speed of the terminal does not enter the time.
    QString messages;
    QTextStream stream(&messages);
    QElapsedTimer t;
    t.start();
    const ImportSetRunResult r = RunSetImport(o, stream);
    // The clock is read before the results are handed over. The error is left empty on success,
    // and main takes an empty error as the sign of a good run.
    const double s = t.nsecsElapsed() / 1e9;
    *photos = r.photos;
    *error = r.ok ? QString() : r.error;
    return s;
}

// The link into a new album of the standard, saved as the program saves.
double linkSeconds(const QString& source, const QString& book, int* photos, QString* error)
{
    const QString album = book + QStringLiteral("/Velmora/");
    QDir().mkpath(album + QStringLiteral("small"));
    // The album and its databases are made before the clock starts, so their cost is not in the
    // result. Each creator must answer 1 here. On failure 0 seconds are returned with an error
    // set, and the photo count stays as the caller initialised it.
    if (CAlbumDatabaseCreator::EnsurePhotoDatabase(album, standardFolder(), kStandard) != 1 || CAlbumDatabaseCreator::EnsureTreeDatabases(album) != 1 ||
        CAlbumDatabaseCreator::EnsureConstructionDatabase(album, standardFolder(), kStandard) != 1) {
        *error = QStringLiteral("cannot make the album");
        return 0;
    }
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    // Set before the store is created and withdrawn only after the store has gone, the same order
    // the test fixture keeps.
    SetApplicationDatabasePool(&pool);
    double s = 0;
    {
        // This inner block ends the importer and the store before the pool is closed. The side is
        // declared before the store, so it is destroyed after it and the store's pointer to it
        // never dangles.
        CHeadlessAlbumSide side;
        CWorkPhotoStore store;
        store.SetStandardFolder(standardFolder());
        store.SetStandardKey(kStandard);
        store.LoadDefinitions();
        store.SetDataFolder(album);
        store.SetAlbumSide(&side);
        // The scripted answers cover the import and the save, and are cleared right after so that
        // they do not reach beyond this run.
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        QElapsedTimer t;
        t.start();
        CXmlDataLinkImporter importer(nullptr, &store);
        // Replaced by a function that does nothing, so the findings open no window that would wait
        // for someone during the timing.
        importer.showFindings = [](CCheckResultList&) {};
        const int r = importer.Run(CFilePath(source), CFilePath(book), 0);
        // The save lies inside the timed part, as the floor's COMMIT does. A run counts as good
        // only when Run gives 1 and CommitAll gives 0.
        const int saved = pool.CommitAll();
        s = t.nsecsElapsed() / 1e9;
        MessageBoxScript::clear();
        *photos = int(importer.LinkedPhotoIds().size());
        *error = r == 1 && saved == 0 ? QString() : QStringLiteral("link %1, save %2").arg(r).arg(saved);
        store.SetAlbumSide(nullptr);
    }
    // The pool is a local object, so the application's pointer to it has to be cleared before this
    // function returns.
    SetApplicationDatabasePool(nullptr);
    pool.CloseAll();
    return s;
}

// Seconds for a whole work of one size, each the median over the runs; report divides them by the
// number of photos.
struct Figures {
    double ours = 0, floor = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform in the QApplication constructor, so the variable must be set before
    // it. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Options cl(app, {{"small", "Photos of the small work.", "n", "1000"},
                                  {"large", "Photos of the large work.", "n", "20000"},
                                  {"runs", "Runs of each side at each size.", "n", "1"},
                                  {"only", "set or link: time one of the two.", "which"},
                                  {"floor", "copies: a floor of the copies, the XML and the rows only (no small images, no markers).", "kind"},
                                  {"workdir", "Scratch folder.", "dir"}});
    QTextStream out(stdout);
    // A program folder given in the environment wins over the one built in. This must come before
    // standardFolder or ProgramFolder is first used.
    if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QStringLiteral(RZ_BENCH_PROGRAM_DIR));
    QTemporaryDir scratch(cl.scratchPattern(QStringLiteral("importscale")));
    const QString root = scratch.path();
    const QString picture = root + QStringLiteral("/picture.jpg");
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(120, 140, 160));
    image.save(picture, "JPG");
    // At least one run is needed: the code below takes the last entry and the median of each list.
    const int runs = qMax(1, cl.number("runs"));
    // The order matters, as report takes the first entry as the small work and the second as the
    // large. Both must be above zero because times are divided by them.
    const QList<int> sizes{cl.number("small"), cl.number("large")};
    const QString only = cl.text("only");
    const bool copiesOnly = cl.text("floor") == QLatin1String("copies");
    bool ok = true;

    // Besides each folder its marker folder beside it is removed; a folder that does not exist is
    // no problem. The sync writes out what is still pending, so that one side's leftover disk work
    // is not charged to the next.
    auto settle = [&](const QStringList& folders) {
        for (const QString& f : folders) {
            QDir(f).removeRecursively();
            QDir(f + QStringLiteral("$BA$")).removeRecursively();
        }
        ::sync();
    };
    auto report = [&](const char* what, const QList<Figures>& figures) {
        // Seconds per photo at each size. If 1,000 photos take 2 s and 20,000 take 60 s, that is 2
        // ms and 3 ms a photo, a ratio of 1.5. The ratio is only printed against the target and
        // does not change the exit code.
        const double small = figures[0].ours / sizes[0], large = figures[1].ours / sizes[1];
        for (int k = 0; k < 2; ++k)
            out << QStringLiteral("%1 %2 photos: %3 s, %4 ms a photo; floor %5 s, %6 ms a photo; %7 x the floor\n")
                       .arg(QString::fromLatin1(what), QString::number(sizes[k]), QString::number(figures[k].ours, 'f', 2),
                            QString::number(figures[k].ours * 1000 / sizes[k], 'f', 3), QString::number(figures[k].floor, 'f', 2),
                            QString::number(figures[k].floor * 1000 / sizes[k], 'f', 3), QString::number(figures[k].ours / figures[k].floor, 'f', 2));
        out << QStringLiteral("%1: a photo at %2 costs %3 x a photo at %4 (target 1.5); load %5\n")
                   .arg(QString::fromLatin1(what), QString::number(sizes[1]), QString::number(large / small, 'f', 2), QString::number(sizes[0]),
                        QString::fromLatin1(bench::loadAverage()));
        out.flush();
    };

    if (only.isEmpty() || only == QLatin1String("set")) {
        QList<Figures> figures;
        for (int n : sizes) {
            // Written once for each size, outside the timed calls, and read by every run at that
            // size.
            const QString set = writeSet(root + QStringLiteral("/set%1").arg(n), n, picture);
            if (set.isEmpty()) return 1;
            const QString work = root + QStringLiteral("/work"), floorFolder = root + QStringLiteral("/floor");
            QList<double> ours, floors;
            for (int k = 0; k < runs; ++k) {
                int photos = 0;
                QString error;
                // Both sides must add one time in each turn, since the line printed below reads
                // the last entry of both lists.
                bench::runInTurn(k, [&] { settle({work, floorFolder}); },
                                 [&] { ours << setImportSeconds(set, work, &photos, &error); },
                                 [&] {
                                     floors << floorSeconds(set + QStringLiteral("/PHOTO/PIC"), set + QStringLiteral("/PHOTO/PHOTO.XML"), "写真情報", floorFolder, copiesOnly);
                                 });
                out << QStringLiteral("set import of %1: run %2: %3 s (%4 photos%5), floor %6 s; load %7\n")
                           .arg(QString::number(n), QString::number(k + 1), QString::number(ours.last(), 'f', 2), QString::number(photos),
                                error.isEmpty() ? QString() : QStringLiteral(", ") + error, QString::number(floors.last(), 'f', 2),
                                QString::fromLatin1(bench::loadAverage()));
                out.flush();
                // The count must match as well, because an import that skipped photos would seem
                // fast. A bad run does not stop the others, but it makes the exit code 1.
                ok = ok && error.isEmpty() && photos == n;
            }
            // The set goes too before the next size is written. This removes only its links;
            // picture.jpg keeps its own name in the scratch folder and serves the next set.
            settle({work, floorFolder, set});
            figures << Figures{bench::median(ours), bench::median(floors)};
        }
        report("set import", figures);
    }
    if (only.isEmpty() || only == QLatin1String("link")) {
        QList<Figures> figures;
        for (int n : sizes) {
            const QString source = writeLinkSource(root + QStringLiteral("/link%1").arg(n), n, picture);
            if (source.isEmpty()) return 1;
            const QString book = root + QStringLiteral("/book"), floorFolder = root + QStringLiteral("/floor");
            QList<double> ours, floors;
            for (int k = 0; k < runs; ++k) {
                int photos = 0;
                QString error;
                bench::runInTurn(k, [&] { settle({book, floorFolder}); },
                                 [&] { ours << linkSeconds(source, book, &photos, &error); },
                                 [&] {
                                     // The same floor as for the set, pointed at this source's
                                     // pictures and XML, with RFile as the element that stands for
                                     // one photo.
                                     floors << floorSeconds(source + QStringLiteral("/Quistal/PIC"), source + QStringLiteral("/Quistal/pht.xml"), "RFile", floorFolder, copiesOnly);
                                 });
                out << QStringLiteral("data link of %1: run %2: %3 s (%4 photos%5), floor %6 s; load %7\n")
                           .arg(QString::number(n), QString::number(k + 1), QString::number(ours.last(), 'f', 2), QString::number(photos),
                                error.isEmpty() ? QString() : QStringLiteral(", ") + error, QString::number(floors.last(), 'f', 2),
                                QString::fromLatin1(bench::loadAverage()));
                out.flush();
                ok = ok && error.isEmpty() && photos == n;
            }
            settle({book, floorFolder, source});
            figures << Figures{bench::median(ours), bench::median(floors)};
        }
        report("data link", figures);
    }
    // Speed plays no part in the result: 1 means that a run reported an error or a wrong number of
    // photos.
    return ok ? 0 : 1;
}
