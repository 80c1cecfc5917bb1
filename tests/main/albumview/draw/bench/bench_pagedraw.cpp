// Times drawing one A4 page of six photos (template layout 4) at screen size, its picture cache
// built cold each time, against the floor measured in the same run: decoding the same six photos
// with QImageReader scaled to their slots and drawing them with QPainter.
//   build/tests/bench_pagedraw [--runs 10] [--width 4000 --height 3000] [--zoom 100]
#include "benchoptions.h"
#include "pageolemap.h"
#include "sixphotoalbum.h"
#include "layoutinsert.h"
#include "programfolder.h"
#include "samplealbum.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using benchalbum::cameraPicture;
using benchalbum::median;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bench::Options cl(app, {{"runs", "timed runs", "n", "10"},
                                  {"width", "photo width", "px", "4000"},
                                  {"height", "photo height", "px", "3000"},
                                  {"zoom", "screen zoom", "percent", "100"}});
    const int runs = cl.number("runs");
    const QSize photoSize = cl.size("width", "height");
    const int zoom = cl.number("zoom");

    QTemporaryDir work;
    benchalbum::SixPhotoAlbum sample;
    sample.open(work.path(), photoSize);
    CVidavuDoc& doc = sample.doc;
    CAlbumPageStore* store = doc.GetPageStore();
    CLayoutCache* cache = doc.GetLayoutCache();
    const qint32 six = sample.six;
    const QStringList& photos = sample.photos;
    // The layout code is tested first, so a failed layout insertion ends the run before the store
    // is asked for frames of it.
    if (six <= 0 || !store->InsertItems(store->GetItem(store->GetItemCount() - 1), six, 0, 6, 0, 1, 0)) qFatal("no page of six");
    doc.GetPageIndex()->Paginate(0, 1);
    // The new frames stand behind the last item, so after pagination the page count is also the
    // number of the page of six.
    const int page = doc.GetPageCount();
    for (int k = 0; k < 6; ++k)
        store->SetPictureFile(doc.GetPageIndex()->GetPageItem(page, k), 1, QFileInfo(photos[k]).fileName());

    doc.SetAlbumViewKind(1);
    CVidavuView view;
    view.SetDocument(&doc);
    view.SetZoom(zoom);
    int w = 0, h = 0;
    cache->GetPaperSize(six, w, h);
    // The paper's pixel size is needed before the canvas can be made, so a one-pixel image of the
    // same format lends its painter for the conversion.
    QImage probe(QSize(1, 1), QImage::Format_RGB32);
    QSize paper;
    {
        QPainter p(&probe);
        paper = view.MmToDeviceSize(p, w, h);
    }
    QImage canvas(paper, QImage::Format_RGB32);
    // The slots on the page, for the floor.
    QList<QRect> slotRects;
    {
        QPainter p(&canvas);
        double l = 0, t = 0, r = 0, b = 0, fl = 0, ft = 0, fr = 0, fb = 0;
        cache->GetPictureSlotRect(six, 1, l, t, r, b, false);
        // The slot rectangle is relative to its frame. Converting the frame's left and top and
        // shifting by them gives the place on the page; the six frames share slot 1.
        for (int f = 1; f <= 6; ++f) {
            cache->GetFrameBounds(six, f, fl, ft, fr, fb, false);
            const QSize o = view.MmToDeviceSize(p, fl, ft);
            slotRects << view.MmToDeviceRect(p, l, t, r, b).translated(o.width(), o.height());
        }
    }

    QList<double> drawTimes, floorTimes, cacheTimes;
    // The loop makes one pass more than asked: with --runs 10 it makes 11 and keeps 10 samples.
    for (int run = 0; run <= runs; ++run) {
        // Emptied before the timer starts, so that clearing is not counted but the decoding it
        // forces is.
        CPageOleMap::ClearSharedCache();
        QElapsedTimer t;
        t.start();
        canvas.fill(Qt::white);
        double cacheMs = 0;
        {
            QPainter p(&canvas);
            // The view holds picture caches of its own besides the shared one; without dropping
            // both, later passes would not start cold.
            view.ClearPictureCaches();
            view.UpdatePictureCaches(p, page, page, true);
            // Read from the running timer without a restart, so this time is a part of drawMs and
            // also holds the canvas fill.
            cacheMs = t.nsecsElapsed() / 1e6;
            view.DrawPageContents(p, page);
        }
        // Taken after the painter's block has closed, so that ending the painter is counted, as it
        // is for the floor.
        const double drawMs = t.nsecsElapsed() / 1e6;
        t.restart();
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            for (int k = 0; k < 6; ++k) {
                QImageReader r(photos[k]);
                // Set before read() so that the decoder can scale while it decodes. A 4000x3000
                // photo for a 400x400 slot is fitted into 401x401 and comes out 401x300.
                r.setScaledSize(r.size().scaled(slotRects[k].size() + QSize(1, 1), Qt::KeepAspectRatio));
                const QImage image = r.read();
                if (image.isNull()) qFatal("floor decode failed");
                // The target has the image's own size, so QPainter does not scale a second time.
                p.drawImage(QRect(slotRects[k].topLeft(), image.size()), image);
            }
        }
        const double floorMs = t.nsecsElapsed() / 1e6;
        if (run > 0) {  // the first run warms the file cache and the fonts
            drawTimes << drawMs;
            cacheTimes << cacheMs;
            floorTimes << floorMs;
        }
    }
    // The median is the element at half the count of the sorted list: of ten samples the sixth
    // smallest, not a mean of the middle two.
    const double d = median(drawTimes), f = median(floorTimes);
    std::printf("page of six %dx%d photos at zoom %d (%dx%d px): draw %.1f ms (pictures decoded %.1f ms), floor %.1f ms, "
                "ratio %.2f (target <= 1.5)\n",
                photoSize.width(), photoSize.height(), zoom, canvas.width(), canvas.height(), d, median(cacheTimes), f,
                f > 0 ? d / f : 0);
    // Closed in the reverse of the order in which open() opened them: layout tables, page store,
    // album database.
    cache->CloseTables();
    store->Close(1);
    doc.GetAlbumDatabase()->CloseAlbum(false);
    ZaVEEnd();
    return 0;
}
