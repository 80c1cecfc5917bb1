// Times printing pages of six photos (template layout 4) to a PDF through the view's print job
// (the path of tools/printalbum) against the floor in the same run: a QPdfWriter drawing the
// same photos, decoded scaled to their slots, at the same size; and the peak memory.
//   build/tests/bench_printalbum [--pages 200] [--width 4000 --height 3000] [--dpi 300] [--floor 1] [--cache 1]
// The floor decodes every photo of every page. The print job keeps decoded pictures in the view's
// shared cache, so the same six photos on every page are decoded once: with --cache 0 that cache
// holds nothing and both sides decode alike (the fair comparison).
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
#include <QPdfWriter>
#include <sys/resource.h>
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
    const bench::Options cl(app, {{"pages", "pages of six photos", "n", "200"},
                                  {"dpi", "PDF resolution", "dpi", "300"},
                                  {"floor", "also time the floor (0 or 1)", "n", "1"},
                                  {"width", "photo width", "px", "4000"},
                                  {"height", "photo height", "px", "3000"},
                                  {"cache", "keep decoded pictures between pages (0 or 1)", "n", "1"}});
    const int pages = cl.number("pages");
    const int dpi = cl.number("dpi");
    const QSize photoSize = cl.size("width", "height");

    QTemporaryDir work;
    benchalbum::SixPhotoAlbum sample;
    sample.open(work.path(), photoSize);
    CVidavuDoc& doc = sample.doc;
    CAlbumPageStore* store = doc.GetPageStore();
    CLayoutCache* cache = doc.GetLayoutCache();
    const qint32 six = sample.six;
    const QStringList& photos = sample.photos;
    const int firstPage = doc.GetPageCount() + 1;
    for (int n = 0; n < pages; ++n) {
        if (six <= 0 || !store->InsertItems(store->GetItem(store->GetItemCount() - 1), six, 0, 6, 0, 1, 0)) qFatal("no page of six");
        doc.GetPageIndex()->Paginate(0, 1);
        const int page = doc.GetPageCount();
        for (int k = 0; k < 6; ++k)
            store->SetPictureFile(doc.GetPageIndex()->GetPageItem(page, k), 1, QFileInfo(photos[k]).fileName());
    }
    const int lastPage = doc.GetPageCount();

    if (!cl.number("cache")) CPageOleMap::SetSharedCacheLimit(0);
    CPageOleMap::ClearSharedCache();
    CVidavuView view;
    view.SetDocument(&doc);
    const QString pdfPath = work.path() + "/print.pdf";
    QElapsedTimer t;
    t.start();
    {
        QPdfWriter pdf(pdfPath);
        pdf.setResolution(dpi);
        if (!view.PrintPages(pdf, firstPage, lastPage, false)) qFatal("print failed");
    }
    const double printMs = t.nsecsElapsed() / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long printPeakKb = usage.ru_maxrss;

    double floorMs = 0;
    if (cl.number("floor")) {
        QList<QRect> slotRects;
        QPdfWriter pdf(work.path() + "/floor.pdf");
        pdf.setResolution(dpi);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        int w = 0, h = 0;
        cache->GetPaperSize(six, w, h);
        pdf.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
        QPainter p(&pdf);
        double l = 0, tt = 0, r = 0, b = 0, fl = 0, ft = 0, fr = 0, fb = 0;
        cache->GetPictureSlotRect(six, 1, l, tt, r, b, false);
        for (int f = 1; f <= 6; ++f) {
            cache->GetFrameBounds(six, f, fl, ft, fr, fb, false);
            const QSize o = view.MmToDeviceSize(p, fl, ft);
            slotRects << view.MmToDeviceRect(p, l, tt, r, b).translated(o.width(), o.height());
        }
        t.restart();
        for (int n = 0; n < pages; ++n) {
            if (n) pdf.newPage();
            for (int k = 0; k < 6; ++k) {
                QImageReader rd(photos[k]);
                rd.setScaledSize(rd.size().scaled(slotRects[k].size() + QSize(1, 1), Qt::KeepAspectRatio));
                const QImage image = rd.read();
                if (image.isNull()) qFatal("floor decode failed");
                p.drawImage(QRect(slotRects[k].topLeft(), image.size()), image);
            }
        }
        p.end();
        floorMs = t.nsecsElapsed() / 1e6;
    }
    std::printf("%d pages of six %dx%d photos at %d dpi, decode cache %s: print %.0f ms (%.2f pages/s), QPdfWriter floor %.0f ms "
                "(%.2f pages/s), ratio %.2f (target <= 1.5); peak memory after printing %ld MB\n",
                pages, photoSize.width(), photoSize.height(), dpi, cl.number("cache") ? "on" : "off", printMs,
                pages * 1000.0 / std::max(1.0, printMs), floorMs, floorMs > 0 ? pages * 1000.0 / floorMs : 0.0,
                floorMs > 0 ? printMs / floorMs : 0, printPeakKb / 1024);
    cache->CloseTables();
    store->Close(1);
    doc.GetAlbumDatabase()->CloseAlbum(false);
    ZaVEEnd();
    return 0;
}
