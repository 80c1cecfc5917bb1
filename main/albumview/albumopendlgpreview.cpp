/*
 * Renders page one of an album for the open dialog. The album file's path leads to a folder and
 * its master database; a private document opens and paginates that album, a view draws the page at
 * zoom 100, and the result is scaled to fit. The program's database pool is swapped before the
 * document exists and swapped back once it is gone. A step that fails leaves the page null.
 */
#include "albumopendlgpreview.h"

#include "daodatabasepool.h"
#include "photosaveasidestore.h"
#include "programfolder.h"
#include "vidavudoc.h"
#include "vidavuview.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {
// The master album database of a folder: the last "*.ZAZOREDOZI" whose title ends in "00" (never
// a kept copy of the save-aside store).
QString MasterDatabase(const QString& folder)
{
    QString master;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files, QDir::Name))
        if (f.completeBaseName().endsWith(QLatin1String("00")) && !CPhotoSaveAsideStore::IsAsideName(f.fileName())) master = f.fileName();
    return master;
}

// While it lives, the program's pooled databases are this preview's own.
struct OwnPool {
    CDaoDatabasePool pool;
    CDaoDatabasePool* previous;
    OwnPool() : previous(GetApplicationDatabasePool())
    {
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
    }
    // An unfinished transaction is rolled back before the databases close, so nothing pending is
    // kept. The earlier pool comes back last, on early returns too.
    ~OwnPool()
    {
        if (pool.IsWorkspaceOpen()) {
            if (pool.IsInTransaction()) pool.RollbackAll();
            pool.CloseAll();
        }
        SetApplicationDatabasePool(previous);
    }
};
}  // namespace

QImage RenderAlbumFirstPage(const QString& albumFile, const QSize& size)
{
    const QFileInfo info(albumFile);
    const QString suffix = info.suffix().toLower();
    if ((suffix != QLatin1String("zaz") && suffix != QLatin1String("pex")) || !info.isFile() || size.isEmpty()) return {};
    // The folder is named after the file without its last suffix: trip.zaz leads to trip beside
    // it.
    const QString folder = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    const QString master = MasterDatabase(folder);
    if (master.isEmpty()) return {};

    // Declared before doc and so destroyed after it: the document never outlives the pool.
    OwnPool pool;
    CVidavuDoc doc;
    CAlbumDatabase* db = doc.GetAlbumDatabase();
    db->SetUserFolder(WritableProgramSubfolder(QStringLiteral("User")));
    db->SetTemplateFolder(ProgramFolder() + QStringLiteral("/Template"));
    if (!db->OpenAlbum(folder, master, 0)) return {};
    doc.SetAlbumFolder(folder);
    // The part before the first dot: TRIP00.ZAZOREDOZI gives TRIP00.
    doc.SetAlbumItemPath(master.section(QLatin1Char('.'), 0, 0));
    QImage page;
    if (doc.GetPageStore()->Open(1) == 1 && doc.GetLayoutCache()->OpenTables() == 1) {
        doc.GetPageIndex()->Paginate(0, 1);
        int w = 0, h = 0;
        // Pages count from 1. An album without pages keeps layout, w and h at 0, so nothing is
        // drawn.
        const qint32 layout = doc.GetPageCount() > 0 ? doc.GetPageIndex()->GetPageLayout(1) : 0;
        if (layout > 0) doc.GetLayoutCache()->GetPaperSize(layout, w, h);
        if (w > 0 && h > 0) {
            CVidavuView view;
            view.SetDocument(&doc);
            view.SetZoom(100);
            // The page's pixel size needs a painter to measure with, but the page image cannot be
            // made before that size is known; a one-pixel image serves for the measuring.
            QImage probe(1, 1, QImage::Format_RGB32);
            QPainter measure(&probe);
            const QSize paper = view.MmToDeviceSize(measure, w, h);
            measure.end();
            if (!paper.isEmpty()) {
                page = QImage(paper, QImage::Format_RGB32);
                page.fill(Qt::white);
                QPainter p(&page);
                view.DrawPageContents(p, 1);
            }
        }
    }
    doc.GetLayoutCache()->CloseTables();
    doc.GetPageStore()->Close(1);
    db->CloseAlbum(false);
    if (page.isNull()) return {};
    return page.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
