/*
 * Loads the header library, from which a layout can take a page header, and turns one of its
 * headers into a layout's own copy. ReadHeaderLibrary reads a system part and a user part into one
 * HeaderLibrary, with rows nested in their tables and elements tied to headers by group number.
 * MakeHeaderCopy then picks one group, shifts its positions from the header frame to the paper and
 * copies its picture files under names made from the layout code. CopyHeaderPicture does the file
 * work, and what goes wrong there is collected in a HeaderPictureFailure that the caller may pass.
 * The database is only read here; files are written below the user folder.
 */
#include "layoutheaderlibrary.h"
#include "layoututil.h"
#include "picturesource.h"

#include "database.h"
#include "dberror.h"
#include "headerpictures.h"
#include "layouteditmodel.h"
#include "layoutquorlan.h"
#include "layouttableio.h"
#include "quorlancatalogue.h"
#include "recordset.h"
#include "notfoundpicture.h"
#include "picturefilecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace layoutedit {
namespace {

// The five table numbers of one library part, and the group number from which its rows are read.
// Both constants below are filled by position, so the member order counts.
struct Part {
    int header, tables, rows, pictures, texts;
    qint32 startGroup;
};
constexpr Part kSystemPart{68, 69, 70, 71, 73, 30001};
constexpr Part kUserPart{42, 43, 44, 45, 49, 1};

// Cutting before trimming also removes blanks that stood in front of the NUL.
QString libTrimAtNull(QString s)
{
    const int nul = s.indexOf(QChar(0));
    if (nul >= 0) s.truncate(nul);
    return s.trimmed();
}

struct LibCorners {
    double left, top, width, height;
};
// The tables store corners, while library records hold a size: left 10 and right 110 become left
// 10, width 100. MakeHeaderCopy adds the size back to get the right and bottom edges.
LibCorners libCorners(const QuorlanRecordset& rs)
{
    const double l = rs->value(col("左上Ｘ座標")).toDouble(), t = rs->value(col("左上Ｙ座標")).toDouble();
    return {l, t, rs->value(col("右下Ｘ座標")).toDouble() - l, rs->value(col("右下Ｙ座標")).toDouble() - t};
}

// Every row of a library table from the part's first group to the table's end, in key order.
void libForEachFrom(int table, qint32 startGroup, const std::function<void(const QuorlanRecordset&)>& visit)
{
    const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(table);
    const std::shared_ptr<db::Database> database = schema ? LayoutQuorlan().database(schema->database) : nullptr;
    // A missing catalogue entry, database or table ends in the same exception, which
    // ReadHeaderLibrary catches per part.
    if (!database || database->findTable(schema->name).isEmpty())
        throw db::DbError(db::ErrTableNotFound, QStringLiteral("テーブルのオープンに失敗しました"));
    // The key order is relied on later: rows are appended to their table in the order they arrive,
    // and MakeHeaderCopy numbers them by that position. Names come from the catalogue, and the
    // group is bound as a parameter.
    const QString sql = QStringLiteral("SELECT * FROM [") + schema->name + QStringLiteral("] WHERE [グループ№]>=? ORDER BY [") +
                        schema->key.join(QStringLiteral("],[")) + QLatin1Char(']');
    const QuorlanRecordset rs(database->openRecordset(sql, db::RecordsetType::Snapshot, 0, {startGroup}).release());
    for (; !rs->isEOF(); rs->moveNext()) visit(rs);
}

void libReadPart(const Part& part, HeaderLibrary& lib)
{
    // Headers and tables are gathered locally and join lib at the end. If one of the five reads
    // throws, no header of this part is added, so HeaderContentEntries does not offer one that is
    // only half read.
    std::vector<LibraryHeaderRecord> headers;
    libForEachFrom(part.header, part.startGroup, [&](const QuorlanRecordset& rs) {
        LibraryHeaderRecord h;
        const LibCorners c = libCorners(rs);
        h.left = c.left, h.top = c.top, h.width = c.width, h.height = c.height;
        h.headerName = columnOr(rs, col("ヘッダー名"), QString()).toString();
        h.groupNo = rs->value(col("グループ№")).toInt();
        headers.push_back(h);
    });
    // The element tables are read once and matched to their headers by group.
    std::vector<LibraryTableRecord> tables;
    libForEachFrom(part.tables, part.startGroup, [&](const QuorlanRecordset& rs) {
        LibraryTableRecord t;
        t.groupNo = rs->value(col("グループ№")).toInt();
        t.tableNo = rs->value(col("表№")).toInt();
        const LibCorners c = libCorners(rs);
        t.left = c.left, t.top = c.top, t.width = c.width, t.height = c.height;
        t.titleWidth = rs->value(col("タイトル幅")).toDouble();
        // Without a stored flag the frame is drawn, as -1 counts as set.
        t.drawFrame = columnOr(rs, col("枠線有無"), -1).toInt() != 0;
        // The fallback is the record's own default font name, so an absent value leaves the field
        // unchanged.
        t.fontName = columnOr(rs, col("フォント名"), t.fontName).toString();
        t.fontSize = qint16(columnOr(rs, col("フォントサイズ"), 9).toInt());
        t.fontBold = columnOr(rs, col("フォントBold"), 0).toInt() != 0;
        t.fontItalic = columnOr(rs, col("フォントItalic"), 0).toInt() != 0;
        t.fontColor = columnOr(rs, col("フォントカラー"), 0).toInt();
        t.align = columnOr(rs, col("配置タイプ"), 0).toInt();
        t.frameWidth = qint16(columnOr(rs, col("枠線太さ"), 1).toInt());
        t.frameColor = columnOr(rs, col("枠線線色"), 0).toInt();
        // From here on the style is a border style; MakeHeaderCopy takes it over without
        // converting again.
        t.frameStyle = LibraryLineStyleToBorderStyle(rs->value(col("枠線線種")));
        tables.push_back(t);
    });
    libForEachFrom(part.rows, part.startGroup, [&](const QuorlanRecordset& rs) {
        LibraryRowRecord r;
        r.groupNo = rs->value(col("グループ№")).toInt();
        r.tableNo = rs->value(col("表№")).toInt();
        r.rowHeight = rs->value(col("行高さ")).toDouble();
        r.title = libTrimAtNull(columnOr(rs, col("タイトル"), QString()).toString());
        r.dspTitle = columnOr(rs, col("表示タイトル"), QString()).toString();
        r.share = qint16(columnOr(rs, col("共有指定"), 0).toInt());
        // Table numbers are matched together with the group, since the list holds tables of many
        // headers. The tables must have been read before the rows, and a row whose table is not
        // found is dropped.
        for (LibraryTableRecord& t : tables)
            if (t.groupNo == r.groupNo && t.tableNo == r.tableNo) {
                t.rows.push_back(r);
                break;
            }
    });
    // The row heights decide: a table with rows of 5 and 7 mm and a stored height of 15 gets 12,
    // and a table without rows gets 0. This has to run after all rows are attached.
    for (LibraryTableRecord& t : tables) {
        double sum = 0;
        for (const LibraryRowRecord& r : t.rows) sum += r.rowHeight;
        // Comparing as float ignores rounding in the last digits of a double. Heights 0.1 and 0.2
        // add up to slightly more than 0.3 as double but equal it as float, so the stored 0.3
        // stays.
        if (float(sum) != float(t.height)) t.height = sum;
    }
    libForEachFrom(part.pictures, part.startGroup, [&](const QuorlanRecordset& rs) {
        LibraryPicRecord p;
        p.groupNo = rs->value(col("グループ№")).toInt();
        p.index = qint16(rs->value(col("インデックス№")).toInt());
        p.fileName = libTrimAtNull(columnOr(rs, col("ファイル名"), QString()).toString());
        const LibCorners c = libCorners(rs);
        p.left = c.left, p.top = c.top, p.width = c.width, p.height = c.height;
        lib.pictures.push_back(p);
    });
    libForEachFrom(part.texts, part.startGroup, [&](const QuorlanRecordset& rs) {
        LibraryTextRecord t;
        t.groupNo = rs->value(col("グループ№")).toInt();
        t.index = rs->value(col("インデックス№")).toInt();
        t.text = columnOr(rs, col("文字列"), QString()).toString();
        t.fontName = columnOr(rs, col("フォント名"), t.fontName).toString();
        t.fontSize = qint16(columnOr(rs, col("フォントサイズ"), 9).toInt());
        t.fontBold = columnOr(rs, col("フォントBold"), 0).toInt() != 0;
        t.fontItalic = columnOr(rs, col("フォントItalic"), 0).toInt() != 0;
        t.fontColor = columnOr(rs, col("フォントカラー"), 0).toInt();
        t.align = columnOr(rs, col("配置タイプ"), 0).toInt();
        const LibCorners c = libCorners(rs);
        t.left = c.left, t.top = c.top, t.width = c.width, t.height = c.height;
        lib.texts.push_back(t);
    });
    // Inserting at the end keeps what an earlier part already put into lib.
    lib.headers.insert(lib.headers.end(), headers.begin(), headers.end());
    lib.tables.insert(lib.tables.end(), tables.begin(), tables.end());
}

QString pathOf(const QString& userFolder, const QString& stored)
{
    // Stored names occur with and without a leading separator. Both "\STPIC\a.bmp" and
    // "STPIC\a.bmp" become "STPIC/a.bmp" below the user folder.
    QString rel = stored.trimmed();
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return userFolder + QLatin1Char('/') + rel;
}

}  // namespace

void HeaderPictureFailure::add(int number, const QString& line)
{
    // The first error number is kept while the lines of later failures are still appended, so the
    // message shows one number and a line for each problem.
    if (error == 0) error = number;
    lines << line;
}

QString HeaderPictureFailure::message() const
{
    return QStringLiteral("ヘッダーの表示に失敗しました") + QStringLiteral("Err:") + QString::number(error) + QStringLiteral("\r\n") +
           lines.join(QStringLiteral("\r\n"));
}

// "SPL" + code (at least three digits) + the two characters before the first "." + the rest.
QString HeaderPictureCopyName(qint32 code, const QString& stored)
{
    // Backslashes are turned round first so that QFileInfo can split off the folder on any
    // platform.
    const QString file = QFileInfo(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const int dot = file.indexOf(QLatin1Char('.'));
    // For code 7 and "\STPIC\logo12.bmp" the first dot is at 6, the tail is "12.bmp" and the
    // result "\STPIC\SPL00712.bmp". With fewer than two characters before the dot, qMax starts the
    // tail at the beginning; a name without a dot gives its last two characters and no suffix.
    const QString tail = dot >= 0 ? file.mid(qMax(0, dot - 2)) : file.right(2);
    return QStringLiteral("\\STPIC\\SPL") + QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')) + tail;
}

bool CopyHeaderPicture(const QString& userFolder, const QString& from, const QString& to, HeaderPictureFailure* failure)
{
    const QString name = QFileInfo(QString(to).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const QString target = pathOf(userFolder, to);
    const QString source = IsFixedPictureName(from) ? pathOf(userFolder, from) : QString();
    // It returns false so that a failing step can report and leave in one expression, as in "copy
    // || notWritten()".
    auto notWritten = [&] {
        if (failure) failure->add(kHeaderPictureNotWritten, QStringLiteral("固定画像「") + name + QStringLiteral("」を書き込めません。"));
        return false;
    };
    // The target name is checked before mkpath, so a rejected name creates no folder.
    if (!IsFixedPictureName(to) || !QDir().mkpath(QFileInfo(target).absolutePath())) return notWritten();
    if (!source.isEmpty() && QFileInfo(source).isFile()) {
        // A file that is there but holds no whole picture (none at all, cut short, not readable
        // by this user, not a picture by its content) is no missing picture: it is named, not
        // copied nor replaced by the stand-in.
        if (const PictureFileState state = CheckPictureFile(source);
            state != PictureFileState::Whole || !CPictureSource(source).IsReadable()) {
            if (failure) failure->add(kHeaderPictureUnreadable, FixedPictureProblem(QFileInfo(source).fileName(), state));
            return false;
        }
        // When both names lead to the same file there is nothing to copy, and the check keeps a
        // file from being copied onto itself.
        if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return true;
        return headermodel::CopyPictureFile(source, target) || notWritten();
    }
    // The stand-in of a missing picture.
    QFile::remove(target + QStringLiteral(".part"));
    // The picture is written under a temporary name first, so a failed save leaves an existing
    // target untouched. The format is passed explicitly because the name ends in ".part", which
    // tells Qt nothing about it. QFile::rename does not overwrite, so the old target must go
    // first; remove also returns false when there was no file, hence the exists test.
    if (!NotFoundPicture(userFolder).save(target + QStringLiteral(".part"), QFileInfo(target).suffix().toLatin1().constData()) ||
        !(QFile::remove(target) || !QFileInfo::exists(target)) || !QFile::rename(target + QStringLiteral(".part"), target)) {
        QFile::remove(target + QStringLiteral(".part"));
        return notWritten();
    }
    return true;
}

std::vector<HeaderContentEntry> HeaderContentEntries(const HeaderLibrary& library)
{
    std::vector<HeaderContentEntry> out;
    // Entries keep the library's order, so system headers come before user headers.
    for (const LibraryHeaderRecord& h : library.headers) out.push_back({h.headerName, HeaderContentCode(h.groupNo)});
    return out;
}

HeaderLibrary ReadHeaderLibrary(QStringList* problems)
{
    HeaderLibrary lib;
    // Each part has its own try block: when one cannot be read, its error text goes to problems,
    // if given, and the other part is still loaded.
    for (const Part& part : {kSystemPart, kUserPart}) {
        try {
            libReadPart(part, lib);
        } catch (const db::DbError& e) {
            if (problems) *problems << QStringLiteral("ＤＢ読み込みエラー：\r\n") + DbErrorText(e);
        }
    }
    return lib;
}

LayoutHeaderCopy MakeHeaderCopy(const HeaderLibrary& library, qint32 group, double marginLeft, double marginTop,
                                qint32 layoutCode, const QString& userFolder, HeaderPictureFailure* failure)
{
    LayoutHeaderCopy h;
    const LibraryHeaderRecord* frame = nullptr;
    for (const LibraryHeaderRecord& r : library.headers)
        if (r.groupNo == group) {
            frame = &r;
            break;
        }
    // An unknown group gives a copy that is not present, and no file is touched.
    if (!frame) return h;
    h.present = true;
    h.name = frame->headerName;
    // The frame is stored relative to the margins. With a left margin of 10, a frame left of 5 and
    // a width of 100, the copy runs from 15 to 115.
    h.left = frame->left + marginLeft, h.top = frame->top + marginTop;
    h.right = h.left + frame->width, h.bottom = h.top + frame->height;
    // The library keeps elements relative to the header frame; the copy holds paper positions,
    // as the album draws them.
    const double ox = h.left, oy = h.top;
    // With the frame at 15, a table with left 2 and width 50 lands at 17 to 67. Its bottom edge
    // follows from the row heights, because libReadPart made the table height agree with their
    // sum.
    for (const LibraryTableRecord& t : library.tables) {
        if (t.groupNo != group) continue;
        LayoutHeaderTableRecord c;
        c.tableNo = qint16(t.tableNo);
        c.titleWidth = t.titleWidth;
        c.rows = qint16(t.rows.size());
        c.drawFrame = t.drawFrame;
        c.fontName = t.fontName;
        c.fontSize = t.fontSize;
        c.bold = t.fontBold, c.italic = t.fontItalic;
        c.color = t.fontColor, c.align = t.align;
        c.left = ox + t.left, c.top = oy + t.top, c.right = c.left + t.width, c.bottom = c.top + t.height;
        c.lineWidth = t.frameWidth, c.lineColor = t.frameColor, c.lineStyle = t.frameStyle;
        h.tables.push_back(c);
        // Rows are numbered: the copy's row key holds the cell number.
        qint16 cell = 0;
        // The count starts again at 1 for each table and is raised before use, so three rows
        // become cells 1, 2 and 3.
        for (const LibraryRowRecord& r : t.rows)
            h.rows.push_back({c.tableNo, ++cell, r.title, r.dspTitle, r.rowHeight, r.share});
    }
    for (const LibraryTextRecord& t : library.texts) {
        if (t.groupNo != group) continue;
        LayoutHeaderTextRecord c;
        c.index = qint16(t.index);
        c.text = t.text;
        // A text without a font name or with size 0 gets a usable font here; tables keep what the
        // library gave them.
        c.fontName = t.fontName.isEmpty() ? QStringLiteral("ＭＳ 明朝") : t.fontName;
        c.fontSize = t.fontSize == 0 ? 9 : t.fontSize;
        c.bold = t.fontBold, c.italic = t.fontItalic;
        c.color = t.fontColor, c.align = t.align;
        c.left = ox + t.left, c.top = oy + t.top, c.right = c.left + t.width, c.bottom = c.top + t.height;
        h.texts.push_back(c);
    }
    for (const LibraryPicRecord& p : library.pictures) {
        if (p.groupNo != group) continue;
        LayoutHeaderPicRecord c;
        c.index = p.index;
        // The copy names its own file, not the library's, so the layout does not depend on the
        // library picture afterwards.
        c.fileName = HeaderPictureCopyName(layoutCode, p.fileName);
        c.left = ox + p.left, c.top = oy + p.top, c.right = c.left + p.width, c.bottom = c.top + p.height;
        // The file is written before the record is added. A picture that could not be copied gets
        // no record, so the copy does not name a file that failed, and the loop goes on with the
        // next one.
        if (!CopyHeaderPicture(userFolder, p.fileName, c.fileName, failure)) continue;
        h.pictures.push_back(c);
    }
    return h;
}

}  // namespace layoutedit
