// A 400-pixel small image from a 12-megapixel camera JPEG through the picture layer, against a
// bare QImageReader decode of the same file at 1/8 scale, timed side by side in one run. The
// counters "ratio" (wall clock) and "cpu_ratio" (the thread's CPU time) are the layer's time over
// the bare decode's (the aim: at most 1.3).
#include "picturefile.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <chrono>
#include <ctime>

namespace {

QString cameraJpeg()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        // 4000 x 3000 with texture, so that the file and its decode cost what a photo costs.
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator rng(12345);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int n = int(rng.bounded(48));
                line[x] = qRgb((x / 16 + n) & 0xFF, (y / 12 + n) & 0xFF, ((x + y) / 24 + n) & 0xFF);
            }
        }
        const QString p = dir.path() + "/DSC00001.JPG";
        QImageWriter w(p, "jpeg");
        w.setQuality(92);
        w.write(image);
        auto meta = Exiv2::ImageFactory::open(p.toStdString());
        meta->readMetadata();
        meta->exifData()["Exif.Image.Make"] = std::string("Camera");
        meta->exifData()["Exif.Image.Orientation"] = uint16_t(1);
        meta->exifData()["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:07 10:11:12");
        meta->writeMetadata();
        return p;
    }();
    return path;
}

using Clock = std::chrono::steady_clock;

// The thread's own CPU time: on a machine shared with other work the wall clock mostly measures
// the others.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_SmallImageAgainstBareDecode(benchmark::State& state)
{
    const QString path = cameraJpeg();
    double layer = 0, bare = 0, layerCpu = 0, bareCpu = 0;
    for (auto _ : state) {
        const double c0 = threadSeconds();
        auto t0 = Clock::now();
        QImageReader reader(path);
        reader.setScaledSize(QSize(500, 375));
        QImage plain = reader.read();
        auto t1 = Clock::now();
        const double c1 = threadSeconds();
        QImage small;
        LoadPictureForScreen(path, small, QSize(400, 400), false, true, true);
        auto t2 = Clock::now();
        const double c2 = threadSeconds();
        bareCpu += c1 - c0;
        layerCpu += c2 - c1;
        benchmark::DoNotOptimize(plain);
        benchmark::DoNotOptimize(small);
        if (plain.size() != QSize(500, 375) || small.size() != QSize(400, 300)) state.SkipWithError("unexpected sizes");
        bare += std::chrono::duration<double>(t1 - t0).count();
        layer += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["bare_ms"] = bare * 1000.0 / double(state.iterations());
    state.counters["layer_ms"] = layer * 1000.0 / double(state.iterations());
    state.counters["ratio"] = layer / bare;
    state.counters["bare_cpu_ms"] = bareCpu * 1000.0 / double(state.iterations());
    state.counters["layer_cpu_ms"] = layerCpu * 1000.0 / double(state.iterations());
    state.counters["cpu_ratio"] = layerCpu / bareCpu;
}
BENCHMARK(BM_SmallImageAgainstBareDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
