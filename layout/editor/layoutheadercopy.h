#pragma once
// A layout's own copy of a page header: the header frame (table 35, template twin 61), its tables
// with their rows (36, 37; 62, 63), its fixed pictures (38; 64) and its free texts (50; 74). The
// fixed pictures are files in "User/STPIC" named in ファイル名 relative to "User". Lengths are
// millimetres as stored.
//
// Read and write throw db::DbError when the component refuses a table or a row. Main thread only.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace layoutedit {

// Line styles: the header library keeps a table's 枠線線種 as a pen style (0 solid, 1 dashed,
// 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 none), the layout's header copy as the border style
// the editor draws with (0 none, 1 solid, 2 dashed, 3 dotted, 4 dash-dot, 5 dash-dot-dot).
// An empty library value counts as 0; any other value is kept as it is.
int LibraryLineStyleToBorderStyle(const QVariant& stored);

struct LayoutHeaderTableRecord {
    qint16 tableNo = 0;
    double titleWidth = 0;
    qint16 rows = 0;
    bool drawFrame = true;
    QString fontName;
    qint16 fontSize = 9;
    bool bold = false, italic = false;
    qint32 color = 0, align = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    qint16 lineWidth = 1;
    qint32 lineColor = 0, lineStyle = 0;  // lineStyle: a border style
};

struct LayoutHeaderRowRecord {
    qint16 tableNo = 0, cellNo = 0;
    QString title, dspTitle;
    double height = 0;
    qint16 share = 0;
};

struct LayoutHeaderPicRecord {
    qint16 index = 0;
    QString fileName;  // below "User", "\STPIC\..." or "STPIC\..."
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct LayoutHeaderTextRecord {
    qint16 index = 0;
    QString text, fontName;
    qint16 fontSize = 9;
    bool bold = false, italic = false;
    qint32 color = 0, align = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct LayoutHeaderCopy {
    bool present = false;
    QString name;  // ヘッダー名, trimmed at the first NUL
    double left = 0, top = 0, right = 0, bottom = 0;
    std::vector<LayoutHeaderTableRecord> tables;
    std::vector<LayoutHeaderRowRecord> rows;
    std::vector<LayoutHeaderPicRecord> pictures;
    std::vector<LayoutHeaderTextRecord> texts;
};

// Header number 1 of a layout (template tables for codes below 100). A picture whose name leaves
// "User/STPIC" is left out and named in `refused`.
LayoutHeaderCopy ReadLayoutHeader(qint32 code, qint16 lrType, QStringList* refused = nullptr);

// Whether a header picture row of another layout than `exceptCode` (user or template) names the
// file of stored name `stored`; true also when the libraries cannot be asked. Layouts copied by
// older versions may share one file: it stays while another layout names it.
bool HeaderPictureNamedElsewhere(const QString& stored, qint32 exceptCode);

// Adds the copy's rows under user layout `code`, header number 1; a copy that is not present
// leaves one header row without a name or an area.
void WriteLayoutHeader(qint32 code, qint16 lrType, const LayoutHeaderCopy& copy);

}  // namespace layoutedit
