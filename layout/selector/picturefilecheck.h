#pragma once
// Whether a picture file can be used whole, judged from the file without decoding it: there, a
// plain file, readable by this user, of a picture format, and not cut short (a JPEG ends with its
// end-of-image marker after its last scan, a PNG with its IEND chunk, a BMP is as long as its
// header says). A picture cut short decodes mostly grey without an error, so it would be copied,
// drawn and printed so without a word. Reads at most the file's ends, or a JPEG with data after
// its end marker once through. Any thread.
#include <QString>

enum class PictureFileState { Whole, Missing, NotAFile, NoPermission, NotAPicture, CutShort };

PictureFileState CheckPictureFile(const QString& path);

// The line that names fixed picture `fileName` in `state` (not Whole): "固定画像「…」は画像として
// 読み込めません。", or the permission or the missing file named.
QString FixedPictureProblem(const QString& fileName, PictureFileState state);

// A line saying why a chosen picture file cannot be read; empty for Whole and where the format
// alone says it ("画像ファイルを読み込めません。" needs nothing more for a file of no picture).
QString PictureFileStateLine(PictureFileState state);
