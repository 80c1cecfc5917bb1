#pragma once
// A camera-sized JPEG written a row at a time (no picture of its size in memory): a gradient down
// the picture and across it, so that a turn and the brightness show in its pixels. progressive444:
// a progressive one in full colour resolution, whose decode at any scale gathers 6 bytes a pixel
// of coefficients before its first row.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace largejpeg_detail {
// Where the test command's run keeps the picture of these measures for its other entries ("" when
// it keeps none): a 64 MP progressive picture takes two seconds to encode, and several entries
// draw the same one.
inline QString runCopyOf(int width, int height, bool progressive444)
{
    const QString root = qEnvironmentVariable("RZ_TEST_SAMPLE_CACHE");
    if (root.isEmpty() || !QFileInfo(root).isDir()) return QString();
    return root + QStringLiteral("/gradient-%1x%2-%3.jpg").arg(width).arg(height).arg(progressive444 ? "p444" : "base");
}

// The run's copy into path, when the run has one.
inline bool takeRunCopy(const QString& path, const QString& runCopy)
{
    if (runCopy.isEmpty() || !QFileInfo(runCopy).isFile()) return false;
    QFile::remove(path);
    return QFile::copy(runCopy, path);
}

// Offers a picture drawn to the run's other entries: whole or not at all.
inline void offerToRun(const QString& path, const QString& runCopy)
{
    if (runCopy.isEmpty() || QFileInfo::exists(runCopy)) return;
    const QString part = runCopy + QStringLiteral(".part-%1").arg(::getpid());
    if (QFile::copy(path, part) && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(runCopy).constData()) == 0) return;
    QFile::remove(part);
}

inline void encode(const QString& path, int width, int height, bool progressive444)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_TRUE(f);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 60, TRUE);
    if (progressive444) {
        for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = JSAMPLE(60 + 100 * y / height);
            row[size_t(x) * 3 + 1] = JSAMPLE(60 + 100 * x / width);
            row[size_t(x) * 3 + 2] = 90;
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}
}  // namespace largejpeg_detail

inline void writeLargeJpeg(const QString& path, int width, int height, bool progressive444 = false)
{
    using namespace largejpeg_detail;
    const QString runCopy = runCopyOf(width, height, progressive444);
    if (takeRunCopy(path, runCopy)) return;
    ASSERT_NO_FATAL_FAILURE(encode(path, width, height, progressive444));
    offerToRun(path, runCopy);
}

// The same written by a process of its own: a progressive picture's encoder holds its whole
// coefficients, and the peak of this process would stand in the peak the kernel gives for any
// program it starts after (the memory high-water mark is carried across exec).
inline void writeLargeJpegApart(const QString& path, int width, int height, bool progressive444 = false)
{
    // A copy holds no picture in memory.
    if (largejpeg_detail::takeRunCopy(path, largejpeg_detail::runCopyOf(width, height, progressive444))) return;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeLargeJpeg(path, width, height, progressive444);
        ::_exit(QFile::exists(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A small progressive JPEG whose frame declares side x side (a few hundred kilobytes can be a
// valid picture of that size): a decode at any scale gathers 3 bytes a pixel of coefficients
// (4:2:0) before a row comes out, 1.2 GB for 20000. Padded with a comment so that the file is
// not too small for what it claims.
inline QByteArray progressiveJpegDeclaring(int side)
{
    QByteArray bytes;
    {
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "jpeg");
        w.setProgressiveScanWrite(true);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(qRgb(40, 120, 200));
        EXPECT_TRUE(w.write(image));
    }
    const qsizetype sof = bytes.indexOf("\xFF\xC2");
    EXPECT_GT(sof, 0);
    bytes[sof + 5] = char(side >> 8);
    bytes[sof + 6] = char(side & 0xFF);
    bytes[sof + 7] = char(side >> 8);
    bytes[sof + 8] = char(side & 0xFF);
    QByteArray comment("\xFF\xFE\xFF\xFF", 4);
    comment += QByteArray(0xFFFF - 2, 'c');
    return bytes.left(2) + comment + bytes.mid(2);
}
