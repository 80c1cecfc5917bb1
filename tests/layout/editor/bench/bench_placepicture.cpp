// Placing a new picture with the header editor's picture tool, the way a user does it: the tool
// chosen, the area dragged on the paper, the picture read and copied into the picture folder and
// the paper drawn again. A 12000x9000 PNG and an 8000x6000 JPEG against a 640x480 PNG, each
// time a picture never seen (its file given a new time, nothing of it kept in memory or on disk).
// BM_PlacingANewPicture gives the figures to quote: the median time until the window answers
// again, its ratio to the small one, the time until the picture is drawn and the machine's load.
#include "frmhlayoutmake.h"
#include "headerpaper.h"
#include "layout.h"
#include "layoutquorlan.h"
#include "messagebox.h"
#include "notfoundpicture.h"
#include "programfolder.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A photograph-like picture: a gradient with detail.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(20, 120, 40));
    g.setColorAt(1, QColor(200, 220, 90));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    for (int x = 0; x < size.width(); x += 37) p.drawLine(x, 0, size.width() - x, size.height());
    return image;
}

struct Folder {
    QTemporaryDir dir, pictures;
    Layout layout;
    QString user() const { return dir.filePath(QStringLiteral("User")); }

    Folder()
    {
        const QString from = QStringLiteral(LAYOUT_PROGRAM_DIR);
        for (const char* sub : {"User/STPIC", "Template"}) QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
        QFile::copy(from + QStringLiteral("/User/Layout2.pho"), dir.filePath(QStringLiteral("User/Layout2.pho")));
        QFile::copy(from + QStringLiteral("/Template/Template.PHO"), dir.filePath(QStringLiteral("Template/Template.PHO")));
        QFile::copy(from + QStringLiteral("/NotFound.bmp"), dir.filePath(QStringLiteral("NotFound.bmp")));
        SetProgramFolder(dir.path());
        SetLayoutQuorlanFolders(dir.path());
        if (!layout.OpenLayoutDB()) throw std::runtime_error("the layout libraries do not open");
        photo({640, 480}).save(pictures.filePath(QStringLiteral("small.png")), "PNG");
        photo({12000, 9000}).save(pictures.filePath(QStringLiteral("large.png")), "PNG");
        photo({8000, 6000}).save(pictures.filePath(QStringLiteral("camera.jpg")), "JPEG", 90);
    }
};

// One folder for the run: the layout libraries stay open on the first one they opened, so each
// repetition of the benchmark places its pictures in the same folder.
std::unique_ptr<Folder> g_folder;
Folder& folder()
{
    if (!g_folder) g_folder = std::make_unique<Folder>();
    return *g_folder;
}

using Clock = std::chrono::steady_clock;

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, {});
    QCoreApplication::sendEvent(w, &e);
}

struct Placing {
    double placed = 0;  // until the window answers again, the picture placed
    double drawn = 0;   // until the picture is drawn (a large one is read in the background)
};

// One placement of `file`; the picture is taken away again afterwards.
Placing place(Folder& f, frmHLayoutMake& e, const QString& file)
{
    static int tick = 0;
    ForgetScreenPictures();
    QDir(f.user() + QStringLiteral("/STPIC_VIEW")).removeRecursively();
    {
        QFile source(file);
        if (source.open(QIODevice::ReadWrite))
            source.setFileTime(QDateTime::currentDateTime().addSecs(++tick), QFileDevice::FileModificationTime);
    }
    frmHLayoutMake::s_pictureChooser = [file](QWidget*) { return file; };
    const double s = e.paper()->scale();
    const headermodel::MmRect frame = e.document().frame;
    const QPoint from(int((frame.left + 5) * s), int((frame.top + 5) * s)), to(int((frame.left + 45) * s), int((frame.top + 25) * s));
    const auto t = Clock::now();
    e.chooseTool(11);
    sendMouse(e.paper(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(e.paper(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(e.paper(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    benchmark::DoNotOptimize(e.paper()->grab());
    Placing ms;
    ms.placed = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    if (e.picturesBeingRead() > 0) {
        QEventLoop loop;
        QObject::connect(&e, &frmHLayoutMake::pictureRead, &loop, &QEventLoop::quit);
        loop.exec();
    }
    benchmark::DoNotOptimize(e.paper()->grab());
    ms.drawn = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    if (e.document().pictures.size() != 1) throw std::runtime_error("the picture was not placed");
    e.document().pictures.clear();
    for (const QString& n : QDir(f.user() + QStringLiteral("/STPIC")).entryList(QDir::Files))
        QFile::remove(f.user() + QStringLiteral("/STPIC/") + n);
    return ms;
}

void BM_PlacingANewPicture(benchmark::State& state)
{
    Folder& f = folder();
    frmHLayoutMake e(&f.layout, f.user());
    e.Set_Index = 0;
    e.Set_EndIndex = 0;
    e.subHLayoutForm_Set();
    e.show();
    std::map<std::string, std::vector<double>> ms;
    for (auto _ : state)
        for (int round = 0; round < 3; ++round)
            for (const char* name : {"small.png", "large.png", "camera.jpg"}) {
                const Placing p = place(f, e, f.pictures.filePath(QString::fromLatin1(name)));
                ms[name].push_back(p.placed);
                ms[std::string("drawn_") + name].push_back(p.drawn);
            }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    const double small = median(ms["small.png"]);
    state.counters["small_png_640x480_ms"] = small;
    state.counters["large_png_12000x9000_ms"] = median(ms["large.png"]);
    state.counters["camera_jpeg_8000x6000_ms"] = median(ms["camera.jpg"]);
    state.counters["large_png_ratio"] = small > 0 ? median(ms["large.png"]) / small : 0;
    state.counters["camera_jpeg_ratio"] = small > 0 ? median(ms["camera.jpg"]) / small : 0;
    state.counters["drawn_small_png_ms"] = median(ms["drawn_small.png"]);
    state.counters["drawn_large_png_ms"] = median(ms["drawn_large.png"]);
    state.counters["drawn_camera_jpeg_ms"] = median(ms["drawn_camera.jpg"]);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0) state.counters["load1"] = load[0];
}
BENCHMARK(BM_PlacingANewPicture)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_folder.reset();
    ResetLayoutQuorlan();
    return 0;
}
