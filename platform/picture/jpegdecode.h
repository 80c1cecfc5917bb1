#pragma once
// A JPEG decoded through libjpeg as Qt's reader decodes it (the same library, scale, DCT,
// upsampling, colour conversion and allocation limit: the same pixels), telling on the way
// whether its entropy-coded data was whole. libjpeg reports a scan that ends before its last
// block (also when an end marker was written after the cut) or data it cannot decode only as a
// warning and fills the rest in grey; Qt's reader keeps that grey as the picture. The walk of the
// markers (jpegwalk.h) cannot tell it without decoding, so the decode a road makes anyway tells it.
//
// No windows, no shared state: any thread.
#include <QImage>
#include <QSize>

class QIODevice;

enum class JpegDecode {
    Decoded,  // whole
    Damaged,  // decoded, but its data ran short or is corrupt: the picture is not what was taken
    Failed,   // no picture (a broken header, no memory within the readers' limit)
};

// Decodes the JPEG that device holds, from its start, in stored orientation. With scaledSize
// valid it is decoded at libjpeg's nearest M/8 scale and then scaled smoothly to exactly that
// size, as QImageReader::setScaledSize does. *image is null unless Decoded.
JpegDecode DecodeJpeg(QIODevice& device, QSize scaledSize, QImage* image);
