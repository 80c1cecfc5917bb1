// A header picture of 8000x6000 pixels against one of 640x480, in the three places a user meets it:
// a click on the header editor's paper (the paper painted again), the header chooser's preview of
// the header, and the header's choice in the page layout editor (the layout's copy of the picture
// made and drawn on its paper), after the chooser showed it, on its first sight and on its first
// sight in a later run.
// BM_LargeAgainstSmall gives the figures to quote: each place with both pictures in turn, with
// their ratio, the CPU time each took (*_cpu_ms) and the machine's load.
#include "headerpaper.h"
#include "headerpreview.h"
#include "layout.h"
#include "layoutheaderlibrary.h"
#include "layoutquorlan.h"
#include "messagebox.h"
#include "notfoundpicture.h"
#include "picturebounds.h"
#include "picturememory.h"
#include "programfolder.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

using namespace layoutedit;

namespace {

struct Folder {
    QTemporaryDir dir;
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
        // A photograph-like picture: a gradient with detail, saved as a camera saves it.
        for (const auto& [name, size] : {std::pair{"SPH00101.jpg", QSize(640, 480)}, std::pair{"SPH00201.jpg", QSize(8000, 6000)}}) {
            QImage image(size, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient g(0, 0, size.width(), size.height());
            g.setColorAt(0, QColor(20, 120, 40));
            g.setColorAt(1, QColor(200, 220, 90));
            p.fillRect(image.rect(), g);
            p.setPen(Qt::white);
            for (int x = 0; x < size.width(); x += 37) p.drawLine(x, 0, size.width() - x, size.height());
            p.end();
            image.save(user() + QStringLiteral("/STPIC/") + QLatin1String(name), "JPEG", 90);
        }
    }
};
std::unique_ptr<Folder> g_folder;
Folder& folder()
{
    if (!g_folder) g_folder = std::make_unique<Folder>();
    return *g_folder;
}

// Group 1 holds the small picture, group 2 the large one.
QString pictureOf(int group) { return QStringLiteral("\\STPIC\\SPH00") + QString::number(group) + QStringLiteral("01.jpg"); }

headermodel::HeaderDocument documentOf(int group)
{
    headermodel::HeaderDocument d;
    d.frame = {5, 5, 180, 25};
    headermodel::HeaderPicture pic;
    pic.fileName = pictureOf(group);
    pic.rect = {130, 8, 40, 20};
    pic.index = 1;
    d.pictures.push_back(pic);
    return d;
}

using Clock = std::chrono::steady_clock;
// The process's CPU time (user and system, every thread): unlike the time taken, it does not grow
// with the machine's load.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
struct Start {
    Clock::time_point wall = Clock::now();
    double cpu = cpuMs();
};
double g_lastCpuMs = 0;  // the CPU time of the last place timed
double msSince(const Start& t)
{
    g_lastCpuMs = cpuMs() - t.cpu;
    return std::chrono::duration<double, std::milli>(Clock::now() - t.wall).count();
}

// A click on the header editor's paper: pressed and released, the paper painted again.
double paperClick(HeaderPaper& paper)
{
    const Start t;
    const QPointF at(60, 60);
    QMouseEvent press(QEvent::MouseButtonPress, at, paper.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&paper, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, paper.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&paper, &release);
    benchmark::DoNotOptimize(paper.grab());
    return msSince(t);
}

// The chooser's preview of the header, shown and painted.
double chooserPreview(HeaderPreview& preview, int group)
{
    const Start t;
    preview.showHeader(documentOf(group), 10, 10, folder().user());
    benchmark::DoNotOptimize(preview.grab());
    return msSince(t);
}

// The header chosen in the layout editor: the layout's copy made (its picture copied), then the
// copy's picture as the layout paper draws it. `firstSight`: the picture never shown before (its
// file given a new time), so it is read once. `laterRun`: the picture shown in an earlier run
// (nothing kept in memory), so its small copy on disk is read.
double layoutChoice(int group, bool firstSight, bool laterRun = false)
{
    if (laterRun) ForgetScreenPictures();
    if (firstSight) {
        static int tick = 0;
        QFile file(folder().user() + QStringLiteral("/STPIC/SPH00") + QString::number(group) + QStringLiteral("01.jpg"));
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime().addSecs(++tick), QFileDevice::FileModificationTime);
    }
    HeaderLibrary lib;
    lib.headers.push_back({5, 5, 180, 25, QStringLiteral("見出し"), group});
    LibraryPicRecord pic;
    pic.fileName = pictureOf(group);
    pic.left = 125, pic.top = 3, pic.width = 40, pic.height = 20, pic.index = 1, pic.groupNo = group;
    lib.pictures.push_back(pic);
    const Start t;
    HeaderPictureFailure failure;
    const LayoutHeaderCopy copy = MakeHeaderCopy(lib, group, 20, 17, 150, folder().user(), &failure);
    if (copy.pictures.size() != 1) throw std::runtime_error("the picture was not copied");
    QString rel = copy.pictures[0].fileName;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    benchmark::DoNotOptimize(ScreenPicture(folder().user() + rel, folder().user()));
    return msSince(t);
}

void BM_LargeAgainstSmall(benchmark::State& state)
{
    Folder& f = folder();
    HeaderPaper paper;
    paper.setUserFolder(f.user());
    paper.setScale(4);
    paper.resize(800, 160);
    HeaderPreview preview;
    preview.resize(210, 297);
    headermodel::HeaderDocument docs[2] = {documentOf(1), documentOf(2)};
    std::map<std::string, std::vector<double>> ms;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round)
            for (const int group : {1, 2}) {
                const std::string size = group == 1 ? "small" : "large";
                paper.setDocument(&docs[group - 1]);
                auto took = [&](const std::string& place, double wall) {
                    ms[place + "_" + size].push_back(wall);
                    ms[place + "_cpu_" + size].push_back(g_lastCpuMs);
                };
                took("click", paperClick(paper));
                took("preview", chooserPreview(preview, group));
                took("choice", layoutChoice(group, false));
                took("firstchoice", layoutChoice(group, true));
                took("laterrunchoice", layoutChoice(group, false, true));
            }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    for (const char* place : {"click", "preview", "choice", "firstchoice", "laterrunchoice"}) {
        const double small = median(ms[std::string(place) + "_small"]), large = median(ms[std::string(place) + "_large"]);
        state.counters[std::string(place) + "_small_ms"] = small;
        state.counters[std::string(place) + "_large_ms"] = large;
        state.counters[std::string(place) + "_ratio"] = small > 0 ? large / small : 0;
        state.counters[std::string(place) + "_small_cpu_ms"] = median(ms[std::string(place) + "_cpu_small"]);
        state.counters[std::string(place) + "_large_cpu_ms"] = median(ms[std::string(place) + "_cpu_large"]);
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0) state.counters["load1"] = load[0];
}
BENCHMARK(BM_LargeAgainstSmall)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv)
{
    // Memory and picture limits as the layout program sets them at its start: left to the
    // allocator's own thresholds, a freed large picture gives its heap back and the next small
    // picture's decode faults in fresh pages.
    TunePictureMemory();
    AllowLargePictures();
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
