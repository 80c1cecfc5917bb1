#pragma once
// A camera-sized JPEG written a row at a time (no picture of its size in memory): a gradient down
// the picture and across it, so that a turn and the brightness show in its pixels.
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

inline void writeLargeJpeg(const QString& path, int width, int height)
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
