#pragma once
// A JPEG decoded through libjpeg as Qt's reader decodes it (the same library, scale, DCT,
// upsampling, colour conversion and allocation limit: the same pixels), telling on the way
// whether its entropy-coded data was whole. libjpeg reports a scan that ends before its last
// block (also when an end marker was written after the cut) or data it cannot decode only as a
// warning and fills the rest in grey; Qt's reader keeps that grey as the picture. The walk of the
// markers (jpegwalk.h) cannot tell it without decoding, so the decode a road makes anyway tells it.
//
// No windows; the one state shared is the decode budget (decodebudget.h): any thread.
#include "decodebudget.h"

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

enum class JpegDecode {
    Decoded,  // whole
    Damaged,  // decoded, but its data ran short or is corrupt: the picture is not what was taken
    Failed,   // no picture (a broken header)
    TooLarge, // refused by its declared size, before a decode takes that size (JpegTooLargeText)
    NoRoom,   // refused for the room the memory limit leaves now (CDecodeBudget::RefusalText)
};

// The most a decode holds of a picture gathered whole before its rows come out (a progressive
// picture, or one whose components come in scans of their own, at any output scale): the whole
// of the process's decode budget (decodebudget.h), 704 MiB on a machine of 3 GB or more, a
// 120-megapixel progressive photo's in full colour (4:4:4), 240 in 4:2:0. The rows themselves are
// bounded by the readers' allocation limit. A decode takes its share of the budget for both, and
// waits for other large decodes to give theirs back.
inline const qint64 kMaxJpegBufferedBytes = CDecodeBudget::Process().Total();

// Decodes the JPEG that device holds, from its start, in stored orientation. With scaledSize
// valid it is decoded at libjpeg's nearest M/8 scale and then scaled smoothly to exactly that
// size, as QImageReader::setScaledSize does. *image is null unless Decoded. The image is held
// within the readers' allocation limit, or within maxImageBytes when that is given (a photo
// edited at its own size, see picturefile.h).
JpegDecode DecodeJpeg(QIODevice& device, QSize scaledSize, QImage* image, qint64 maxImageBytes = 0);

// How the JPEG device holds decodes (at libjpeg's smallest scale, keeping nothing): the judgement
// the walk of the markers cannot make, of a scan cut with an end marker written after it, or of a
// file that ends inside its last scan. The device's position is kept.
JpegDecode JudgeJpegDecode(QIODevice& device);

// Why the JPEG device holds is not to be decoded at all, told from its header alone (a decode of
// it would hold more than kMaxJpegBufferedBytes); empty when it may be. The position is kept.
QString JpegDecodeRefusal(QIODevice& device);
// What such a picture is called in messages and summaries.
QString JpegTooLargeText(QSize declared);
