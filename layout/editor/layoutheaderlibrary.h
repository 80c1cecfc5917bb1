#pragma once
// The header library as the page layout editor uses it: every header of the system part
// (template library tables 68-71, 73, group numbers from 30001) followed by every header of the
// user part (user library tables 42-45, 49, group numbers from 1), each part in key order; and
// the layout's own header copy made from one of them.
//
// Lengths are millimetres. A library header frame is on the paper's printable area; its tables,
// pictures and texts are relative to the frame. The copy holds all of them at their places on
// the paper, which is how the album draws a layout's header. Main thread only.
#include "layoutheadercopy.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace layoutedit {

struct LibraryHeaderRecord {
    double left = 0, top = 0, width = 0, height = 0;
    QString headerName;  // as stored
    qint32 groupNo = 0;
};

struct LibraryRowRecord {
    double rowHeight = 0;
    QString title;     // trimmed, cut at its first NUL
    QString dspTitle;  // as stored
    qint16 share = 0;
    qint32 groupNo = 0, tableNo = 0;
};

struct LibraryTableRecord {
    double left = 0, top = 0, width = 0, height = 0;  // relative to the header frame
    double titleWidth = 0;
    std::vector<LibraryRowRecord> rows;
    bool drawFrame = true;
    QString fontName = QStringLiteral("ＭＳ 明朝");
    qint16 fontSize = 9;
    bool fontBold = false, fontItalic = false;
    qint32 fontColor = 0, align = 0;
    qint16 frameWidth = 1;
    qint32 frameColor = 0;
    qint32 frameStyle = 1;  // the editor's border style (LibraryLineStyleToBorderStyle)
    qint32 groupNo = 0, tableNo = 0;
};

struct LibraryPicRecord {
    QString fileName;  // below "User"
    double left = 0, top = 0, width = 0, height = 0;
    qint16 index = 0;
    qint32 groupNo = 0;
};

struct LibraryTextRecord {
    qint32 groupNo = 0;
    qint32 index = 0;
    QString text;
    QString fontName = QStringLiteral("ＭＳ 明朝");
    qint16 fontSize = 9;
    bool fontBold = false, fontItalic = false;
    qint32 fontColor = 0, align = 0;
    double left = 0, top = 0, width = 0, height = 0;
};

struct HeaderLibrary {
    std::vector<LibraryHeaderRecord> headers;
    std::vector<LibraryTableRecord> tables;
    std::vector<LibraryPicRecord> pictures;
    std::vector<LibraryTextRecord> texts;
};

// The item data of a library header's entry in the header content list, and back.
inline qint32 HeaderContentCode(qint32 groupNo) { return groupNo + 100; }
inline qint32 HeaderGroupOfContent(qint32 contentCode) { return contentCode - 100; }

// The entries the header content list gets after its fixed ones: each header's name with
// HeaderContentCode of its group, system headers first.
struct HeaderContentEntry {
    QString name;
    qint32 code = 0;
};
std::vector<HeaderContentEntry> HeaderContentEntries(const HeaderLibrary& library);

// Reads the system part, then the user part. A part whose tables cannot be opened is left out
// and named in `problems` ("ＤＢ読み込みエラー：" texts); so is a failed read, which keeps what was
// read before it.
HeaderLibrary ReadHeaderLibrary(QStringList* problems = nullptr);

// Header pictures that could not be copied for a layout: the error number of the first
// (75 a copy that cannot be written, 481 a file that is no picture) and a line naming each.
constexpr int kHeaderPictureNotWritten = 75;
constexpr int kHeaderPictureUnreadable = 481;
struct HeaderPictureFailure {
    int error = 0;
    QStringList lines;
    void add(int number, const QString& line);
    bool empty() const { return lines.isEmpty(); }
    // "ヘッダーの表示に失敗しましたErr:" + the number, then the lines.
    QString message() const;
};

// The stored name of layout `code`'s copy of a header picture: "\STPIC\SPL" + the code (at least
// three digits) + the two characters before the first "." of the picture's name + the rest.
QString HeaderPictureCopyName(qint32 code, const QString& stored);

// Copies the header picture stored as `from` to the stored name `to`, byte for byte. A picture
// that is missing or not a plain file of STPIC is copied as the program's stand-in; a file that is
// there but is no picture is not copied. False, with the reason added to `failure`, when nothing
// was copied.
bool CopyHeaderPicture(const QString& userFolder, const QString& from, const QString& to, HeaderPictureFailure* failure);

// The layout's header copy of library group `group`: the frame at its library place plus the
// printer margins, the group's tables with their rows numbered 1.. per table, its free texts and
// its pictures, each moved by the frame's place. Each picture is copied (CopyHeaderPicture) under
// HeaderPictureCopyName(`layoutCode`). Not present when the library has no such group. A picture
// that could not be copied is left out of the copy and named in `failure`.
LayoutHeaderCopy MakeHeaderCopy(const HeaderLibrary& library, qint32 group, double marginLeft, double marginTop,
                                qint32 layoutCode, const QString& userFolder, HeaderPictureFailure* failure = nullptr);

}  // namespace layoutedit
