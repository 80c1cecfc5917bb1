// The longest stall of the GUI thread while a page grid moves through a long album of six-photo
// pages (template layout 4), from the top to the bottom one row of pages a step, as a wheel
// notch would move it, under the platform the program runs on (offscreen for a benchmark).
// Every frame names its own JPEG file (hard links of six real photos), so nothing is decoded
// twice from the shared cache. Each step is timed (the next-row command with its paint), and so
// is every event the application delivers in between (paints, decoded pictures arriving);
// the stall is the longest of them, reported with the median step. The pictures are decoded in
// the background: with --pace 1 each step waits (in the event loop) until the shown pages have
// them, so that every page is decoded as when the view waited for them; --pace 0 steps on at once.
//   build/tests/bench_scroll [--pages 3000] [--columns 4 --rows 2] [--width 640 --height 480]
//                            [--view-width 1280 --view-height 900] [--pace 1]
#include "benchoptions.h"
#include "pageolemap.h"
#include "sixphotoalbum.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "zave.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using benchalbum::median;

namespace {

// Times every event the GUI thread delivers.
class TimedApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override
    {
        if (!timing) return QApplication::notify(receiver, e);
        QElapsedTimer t;
        t.start();
        const bool r = QApplication::notify(receiver, e);
        const double ms = t.nsecsElapsed() / 1e6;
        if (ms > longestEvent) longestEvent = ms, longestType = int(e->type());
        ++events;
        return r;
    }
    bool timing = false;
    double longestEvent = 0;
    int longestType = 0;  // its QEvent type
    qint64 events = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    TimedApp app(argc, argv);
    const bench::Options cl(app, {{"pages", "pages of six photos", "n", "3000"},
                                  {"columns", "pages a row", "n", "4"},
                                  {"rows", "rows of pages", "n", "2"},
                                  {"width", "photo width", "px", "640"},
                                  {"height", "photo height", "px", "480"},
                                  {"view-width", "view width", "px", "1280"},
                                  {"view-height", "view height", "px", "900"},
                                  {"pace", "wait for each step's pictures (0 or 1)", "n", "1"}});
    const int pages = cl.number("pages");
    const int columns = cl.number("columns"), rows = cl.number("rows");
    const QSize photoSize = cl.size("width", "height");
    const bool pace = cl.number("pace") != 0;

    QTemporaryDir work;
    benchalbum::SixPhotoAlbum sample;
    sample.open(work.path(), photoSize);
    CVidavuDoc& doc = sample.doc;
    CAlbumPageStore* store = doc.GetPageStore();
    QElapsedTimer made;
    made.start();
    // Behind the sample album's own two pages, pages of six up to the count asked.
    const int before = doc.GetPageCount();
    if (pages <= before || !store->InsertItems(store->GetItem(store->GetItemCount() - 1), sample.six, 0, 6 * (pages - before), 0, 1, 0))
        qFatal("no pages of six");
    doc.GetPageIndex()->Paginate(0, 1);
    int n = 0;
    for (int page = before + 1; page <= doc.GetPageCount(); ++page) {
        for (int k = 0; k < 6; ++k, ++n) {
            const QString name = QStringLiteral("scroll_%1.jpg").arg(n);
            const QString path = QDir(sample.folder).filePath(name);
            if (::link(QFile::encodeName(sample.photos[k]).constData(), QFile::encodeName(path).constData()) != 0) qFatal("no link");
            store->SetPictureFile(doc.GetPageIndex()->GetPageItem(page, k), 1, name);
        }
    }
    const double makeMs = made.nsecsElapsed() / 1e6;
    const int count = doc.GetPageCount();

    CPageOleMap::ClearSharedCache();
    doc.SetAlbumViewKind(1);
    CVidavuView view;
    view.SetDocument(&doc);
    view.resize(cl.size("view-width", "view-height"));
    view.show();
    view.SetPageGrid(columns, rows);
    view.ShowPage(1, true, true);
    view.viewport()->repaint();
    QCoreApplication::processEvents();

    QList<double> steps;
    QElapsedTimer total;
    total.start();
    app.timing = true;
    while (view.GetTopPage() + view.PagesPerScreen() - 1 < count) {
        const int top = view.GetTopPage();
        QElapsedTimer t;
        t.start();
        view.runCommand(32843);  // "次段へ": one row of pages on
        view.viewport()->repaint();
        steps << t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        if (pace && view.PicturesPending() > 0) {
            QEventLoop wait;
            QObject::connect(&view, &CVidavuView::picturesArrived, &wait, [&] {
                if (view.PicturesPending() == 0) wait.quit();
            });
            if (view.PicturesPending() > 0) wait.exec();
        }
        if (view.GetTopPage() == top) break;
    }
    app.timing = false;
    const double totalMs = total.nsecsElapsed() / 1e6;
    const double longestStep = steps.isEmpty() ? 0 : *std::max_element(steps.begin(), steps.end());

    std::printf("%d pages of six %dx%d JPEGs (album made in %.0f ms), grid %dx%d in %dx%d at zoom %d, %d cores, pace %d: "
                "%lld steps in %.0f ms; longest step %.1f ms, longest event %.1f ms (type %d, of %lld events), median step %.2f ms\n",
                count, photoSize.width(), photoSize.height(), makeMs, columns, rows, view.width(), view.height(), view.GetZoom(),
                QThread::idealThreadCount(), int(pace), qlonglong(steps.size()), totalMs, longestStep, app.longestEvent, app.longestType, qlonglong(app.events),
                median(steps));
    view.hide();
    doc.GetLayoutCache()->CloseTables();
    store->Close(1);
    doc.GetAlbumDatabase()->CloseAlbum(false);
    ZaVEEnd();
    return 0;
}
