// Developers' tool of the build: makes the layout databases the program folder ships.
//   makelayoutdb user <file> [<sizes.txt>]
//       the user layout library ("User/Layout2.pho"): a missing file is created with every table
//       of the catalogue; an existing one (a library a developer has worked with) is never
//       replaced: only tables and columns it lacks are added, and the paper sizes of sizes.txt
//       whose code it lacks.
//   makelayoutdb template <file> [<templates.txt> <sizes.txt>]
//       the template library ("Template/Template.PHO"). With its sources it is made anew from
//       them (it is shipped data, read only in the programs) and put in place whole; without
//       them it is treated like the user library.
// The text formats are described at the head of data/layouts/templates.txt and sizes.txt. A
// source with a mistake (an unknown line, a size no template may use, a frame off its paper)
// fails the build with the line named.
#include "database.h"
#include "argtext.h"
#include "dberror.h"
#include "quorlancatalogue.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Each run takes one of two paths chosen in main. With template sources, readSizes and then
// readTemplates parse and check the text files completely in memory, and only then does
// makeTemplates write the result through writeTemplate and writeSystemHeaders into a temporary
// database that is renamed over the target. Otherwise makeOrUpdate opens the library itself and
// adds to it. The parsed structs carry the data between the two halves, so the writers rely on the
// checks the readers made. A mistake in a source travels as a SourceError and a database failure
// as a db::DbError; main turns both into exit code 1.
struct SourceError {
    QString text;
};

// Paper measurements are in millimetres. The orientation is a flag of its own and is not derived
// from height and width, nor compared with them.
struct Size {
    int code = 0;
    bool portrait = true;
    double height = 0, width = 0, top = 0, bottom = 0, left = 0, right = 0;
    QString name;
};
// Edges in millimetres, y growing downwards. What they are measured from depends on the owner:
// frames and headers from the paper's corner, slots and text boxes from the corner of their frame.
struct Rect {
    double left = 0, top = 0, right = 0, bottom = 0;
};
// Used for both photo slots and text boxes. A photo slot keeps rows at 0 and links empty; a text
// box has either no links at all or exactly one per row.
struct Slot {
    int index = 0, rows = 0;
    Rect r;
    QList<int> links;  // the photo item each row is filled from (0 none), one per row
};
// Holds both "literal" and "field" lines. A literal fills text and keeps the default edit value; a
// field leaves text empty and puts its keyword in edit. The member order matters, because
// readTemplates fills the struct by position.
struct Literal {
    int index = 0, align = 0, fontSize = 0;
    Rect r;
    QString text;
    QString edit = QStringLiteral("ユーザー指定");  // a page field's keyword ("n/m", "n", ...)
};
struct HeaderCell {
    double height = 0;
    int shared = 0;  // 0 each page's own, 1 shared by the pages, 2 by the album
    QString title;
};
struct HeaderTable {
    Rect r;
    double titleWidth = 0;
    int fontSize = 0;
    QList<HeaderCell> cells;
};
// Code and lrType together are the key, so one code may appear once per page type. Pictures and
// texts are held once here although they apply to all the frames; writeTemplate repeats them per
// frame.
struct Template {
    int code = 0, lrType = 1, group = 1, size = 0;
    QString name;
    QList<Rect> frames;
    QList<Slot> pictures, texts;
    QList<Literal> literals;
    QList<std::pair<double, double>> punches;
    QList<HeaderTable> headerTables;
    bool hasHeader = false;
    Rect header;
    QString headerName;
};

// The lines of a source: blank lines and "#" comments left out; each with its line number.
QList<std::pair<int, QStringList>> readLines(const QString& path)
{
    // The count includes blank and comment lines, so an error names the line an editor shows. The
    // text is cut at the first "#" wherever it stands, so a name cannot contain one. Runs of
    // blanks count as one separator, and since empty lines are dropped, callers may take first()
    // without a test.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw SourceError{QStringLiteral("%1: cannot be read").arg(path)};
    QList<std::pair<int, QStringList>> out;
    int n = 0;
    QTextStream in(&f);
    while (!in.atEnd()) {
        ++n;
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (!line.isEmpty()) out.append({n, line.split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }
    return out;
}

// The whole field must parse, with "." as the decimal point whatever the locale. Callers that need
// an integer cast the result, which drops a fraction: "3.7" becomes 3.
double number(const QString& path, int line, const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) throw SourceError{QStringLiteral("%1:%2: \"%3\" is no number").arg(path, QString::number(line), text)};
    return v;
}

// The fields from `from` on joined again (names with blanks).
QString rest(const QStringList& f, int from) { return f.mid(from).join(QLatin1Char(' ')); }

// The map gives readTemplates its lookup by code, and the order in which makeOrUpdate adds missing
// sizes is ascending by code, not the order of the source.
std::map<int, Size> readSizes(const QString& path)
{
    std::map<int, Size> sizes;
    for (const auto& [line, f] : readLines(path)) {
        // Ten fields are the keyword, eight values and at least one word of name. The name comes
        // last because it may contain blanks; rest() joins it again with single ones.
        if (f.first() != QLatin1String("size") || f.size() < 10)
            throw SourceError{QStringLiteral("%1:%2: expected: size <code> <縦|横> <height> <width> <top> <bottom> <left> <right> <name>")
                                  .arg(path, QString::number(line))};
        Size s;
        s.code = int(number(path, line, f[1]));
        s.portrait = f[2] == QStringLiteral("縦");
        if (!s.portrait && f[2] != QStringLiteral("横")) throw SourceError{QStringLiteral("%1:%2: 縦 or 横").arg(path, QString::number(line))};
        s.height = number(path, line, f[3]);
        s.width = number(path, line, f[4]);
        s.top = number(path, line, f[5]);
        s.bottom = number(path, line, f[6]);
        s.left = number(path, line, f[7]);
        s.right = number(path, line, f[8]);
        s.name = rest(f, 9);
        // emplace leaves the first entry in place and reports false for a code already present, so
        // a repeated code stops the build instead of silently losing one of the two sizes.
        if (!sizes.emplace(s.code, s).second) throw SourceError{QStringLiteral("%1:%2: size %3 twice").arg(path, QString::number(line), QString::number(s.code))};
    }
    return sizes;
}

// Parsing is stateful: a "layout" line opens a template and the lines after it belong to that one
// until the next "layout". Likewise "headertable" needs an earlier "header", and "headercell" goes
// to the latest table. Checks that need only the current line and what came before are made at
// once; the fit of slots in frames waits until everything is read.
QList<Template> readTemplates(const QString& path, const std::map<int, Size>& sizes)
{
    QList<Template> out;
    // Always throws, so the code after a failed check can rely on the condition it tested.
    auto fail = [&](int line, const QString& why) { throw SourceError{QStringLiteral("%1:%2: %3").arg(path, QString::number(line), why)}; };
    // Reads four fields from index at, in the order left, top, right, bottom. The strict
    // comparison also rejects zero width and height, which keeps the division by a slot's height
    // in writeTemplate defined.
    auto rect = [&](int line, const QStringList& f, int at) {
        Rect r{number(path, line, f[at]), number(path, line, f[at + 1]), number(path, line, f[at + 2]), number(path, line, f[at + 3])};
        if (r.right <= r.left || r.bottom <= r.top) fail(line, QStringLiteral("a rectangle needs left < right and top < bottom"));
        return r;
    };
    for (const auto& [line, f] : readLines(path)) {
        const QString& kind = f.first();
        if (kind == QLatin1String("layout")) {
            if (f.size() < 6) fail(line, QStringLiteral("expected: layout <code> <page type> <group> <size> <name>"));
            Template t;
            t.code = int(number(path, line, f[1]));
            t.lrType = int(number(path, line, f[2]));
            t.group = int(number(path, line, f[3]));
            t.size = int(number(path, line, f[4]));
            t.name = rest(f, 5);
            if (t.code < 1 || t.code > 99) fail(line, QStringLiteral("template codes are 1 to 99"));
            // This guarantees that the later sizes.at() calls, here and in makeTemplates, find
            // their entry.
            if (!sizes.count(t.size)) fail(line, QStringLiteral("size %1 is not in the sizes").arg(t.size));
            for (const Template& o : out)
                if (o.code == t.code && o.lrType == t.lrType) fail(line, QStringLiteral("layout %1 twice").arg(t.code));
            out.append(t);
            continue;
        }
        if (out.isEmpty()) fail(line, QStringLiteral("\"%1\" before the first layout").arg(kind));
        // The reference is taken anew for each line, because appending the next layout may move
        // the list's elements.
        Template& t = out.last();
        const Size& paper = sizes.at(t.size);
        // The field count is part of the condition in this chain, so a known keyword with the
        // wrong number of fields drops through to the last branch and is reported there.
        if (kind == QLatin1String("frame") && f.size() == 5) {
            const Rect r = rect(line, f, 1);
            if (r.left < 0 || r.top < 0 || r.right > paper.width || r.bottom > paper.height)
                fail(line, QStringLiteral("the frame is off its %1 x %2 mm paper").arg(rz::argText(paper.width), rz::argText(paper.height)));
            t.frames.append(r);
        } else if (kind == QLatin1String("picture") && f.size() == 6) {
            t.pictures.append({int(number(path, line, f[1])), 0, rect(line, f, 2)});
        } else if (kind == QLatin1String("text") && (f.size() == 7 || f.size() == 8)) {
            Slot box{int(number(path, line, f[1])), int(number(path, line, f[2])), rect(line, f, 3), {}};
            // The eighth field is one comma-separated word without blanks, with 0 for a row that
            // has no link. A box of 3 rows takes "4,0,7"; "4,7" is refused. When the field is left
            // out, links stays empty and writeTemplate stores 0 for each row.
            if (f.size() == 8) {
                for (const QString& item : f[7].split(QLatin1Char(','))) box.links.append(int(number(path, line, item)));
                if (box.links.size() != box.rows) fail(line, QStringLiteral("%1 rows but %2 row links").arg(QString::number(box.rows), QString::number(box.links.size())));
            }
            t.texts.append(box);
        } else if (kind == QLatin1String("literal") && f.size() >= 9) {
            t.literals.append({int(number(path, line, f[1])), int(number(path, line, f[2])), int(number(path, line, f[3])),
                               rect(line, f, 4), rest(f, 8)});
        } else if (kind == QLatin1String("field") && f.size() == 9) {
            // The keyword is matched exactly and must be a single word, as the line has to have
            // exactly nine fields.
            static const QStringList kFields = {QStringLiteral("（なし）"), QStringLiteral("n/m"), QStringLiteral("n"),
                                                QStringLiteral("日付"), QStringLiteral("会社名"), QStringLiteral("工事名")};
            if (!kFields.contains(f[8])) fail(line, QStringLiteral("\"%1\" is no page field").arg(f[8]));
            t.literals.append({int(number(path, line, f[1])), int(number(path, line, f[2])), int(number(path, line, f[3])),
                               rect(line, f, 4), QString(), f[8]});
        } else if (kind == QLatin1String("punch") && f.size() == 3) {
            t.punches.append({number(path, line, f[1]), number(path, line, f[2])});
        } else if (kind == QLatin1String("header") && f.size() >= 5) {
            const Rect r = rect(line, f, 1);
            if (t.hasHeader) fail(line, QStringLiteral("a second header"));
            if (r.left < 0 || r.top < 0 || r.right > paper.width || r.bottom > paper.height)
                fail(line, QStringLiteral("the header is off its paper"));
            t.hasHeader = true;
            t.header = r;
            t.headerName = rest(f, 5);
        } else if (kind == QLatin1String("headertable") && f.size() == 7) {
            const Rect r = rect(line, f, 1);
            if (!t.hasHeader) fail(line, QStringLiteral("a header table before its header"));
            // The table is compared with the header's edges directly, so both are measured from
            // the paper's corner. A header from 10 to 190 across accepts a table from 10 to 130,
            // but not one from 0 to 120.
            if (r.left < t.header.left || r.top < t.header.top || r.right > t.header.right || r.bottom > t.header.bottom)
                fail(line, QStringLiteral("the header table is outside its header"));
            t.headerTables.append({r, number(path, line, f[5]), int(number(path, line, f[6])), {}});
        } else if (kind == QLatin1String("headercell") && f.size() >= 4) {
            if (t.headerTables.isEmpty()) fail(line, QStringLiteral("a header cell before its header table"));
            const int shared = int(number(path, line, f[2]));
            if (shared < 0 || shared > 2) fail(line, QStringLiteral("the share is 0, 1 or 2"));
            HeaderTable& table = t.headerTables.last();
            table.cells.append({number(path, line, f[1]), shared, rest(f, 3)});
            // The heights are summed again after each cell, so the error names the line that
            // overflows. In a table 20 mm high, cells of 8 and 12 fit and a third of 1 fails. A
            // sum below the table's height is accepted. The 1e-9 absorbs rounding when decimal
            // heights are added.
            double height = 0;
            for (const HeaderCell& c : std::as_const(table.cells)) height += c.height;
            if (height > table.r.bottom - table.r.top + 1e-9) fail(line, QStringLiteral("the header cells are taller than their table"));
        } else {
            fail(line, QStringLiteral("\"%1\" is no line of a template (or has the wrong number of fields)").arg(f.join(QLatin1Char(' '))));
        }
    }
    // Slots and boxes lie inside every frame of their layout.
    for (const Template& t : out) {
        // Checked after the last line because a frame may be written below the slots it holds. The
        // line numbers are gone by now, so the message names the layout code.
        if (t.frames.isEmpty()) throw SourceError{QStringLiteral("%1: layout %2 has no frame").arg(path, QString::number(t.code))};
        for (const Rect& fr : t.frames) {
            QList<Rect> inner;
            for (const Slot& s : t.pictures) inner << s.r;
            for (const Slot& s : t.texts) inner << s.r;
            // Slot coordinates start at the frame's own corner, so the limits are the frame's
            // width and height. A frame from 20 to 190 across and 30 to 110 down allows a right
            // edge up to 170 and a bottom edge up to 80. With frames of different sizes, a slot
            // has to fit each of them.
            for (const Rect& r : inner)
                if (r.left < 0 || r.top < 0 || r.right > fr.right - fr.left + 1e-9 || r.bottom > fr.bottom - fr.top + 1e-9)
                    throw SourceError{QStringLiteral("%1: layout %2: a slot or text box is outside its frame").arg(path, QString::number(t.code))};
        }
    }
    return out;
}

// Expands the four edges to the eight values the tables store: {10, 8, 190, 48} becomes 10, 8, 10,
// 48, 190, 8, 190, 48.
QVariantList corners(const Rect& r)
{
    // upper left, lower left, upper right, lower right: the catalogue's column order
    return {r.left, r.top, r.left, r.bottom, r.right, r.top, r.right, r.bottom};
}
// Must stay in step with corners(): the names are spliced into the INSERT statements and the
// values bound by position, so a changed order would store wrong coordinates without an error.
const QString kCorners = QStringLiteral("[左上Ｘ座標],[左上Ｙ座標],[左下Ｘ座標],[左下Ｙ座標],[右上Ｘ座標],[右上Ｙ座標],[右下Ｘ座標],[右下Ｙ座標]");

// Portrait is stored as -1 and landscape as 0. The row is inserted without looking for an existing
// code; makeOrUpdate makes that test first.
void insertSize(db::Database& file, const Size& s)
{
    file.execute(QStringLiteral("INSERT INTO [サイズ] ([サイズコード],[サイズ名],[向き],[縦サイズ],[横サイズ],[上余白],[下余白],[左余白],[右余白]) "
                                "VALUES (?,?,?,?,?,?,?,?,?)"),
                 {s.code, s.name, s.portrait ? -1 : 0, s.height, s.width, s.top, s.bottom, s.left, s.right});
}

// Writes the layout row and everything below it, inside the transaction its caller holds. Frames,
// slots, boxes and their rows are stored per frame, so 2 frames with 3 pictures give 6 [画像] rows.
// Fixed texts, the header and punch holes are stored once per layout.
void writeTemplate(db::Database& file, const Template& t, const Size& paper)
{
    // These two values begin the rows of all the tables written here, so the column lists have to
    // begin with the same two columns.
    const QVariantList key{t.code, t.lrType};
    file.execute(QStringLiteral("INSERT INTO [レイアウト] ([レイアウトコード],[左右タイプ],[グループコード],[サイズコード],[レイアウト名],[フレーム数],"
                                "[センターＸ座標],[センターＹ座標]) VALUES (?,?,?,?,?,?,?,?)"),
                 key + QVariantList{t.group, t.size, t.name, int(t.frames.size()), paper.width / 2, paper.height / 2});
    // Makes n placeholders. The count is the table's own columns plus eight for the corners, for
    // example 3 + 8 = 11 for [フレーム]; adding a column means changing the names, the count and the
    // values together.
    auto ph = [](int n) { return QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')); };
    // Stored numbers start at 1, as do those of header tables, cells and punch holes further down,
    // while the lists count from 0.
    for (int i = 0; i < t.frames.size(); ++i) {
        const QVariantList frame = key + QVariantList{i + 1};
        file.execute(QStringLiteral("INSERT INTO [フレーム] ([レイアウトコード],[左右タイプ],[フレームコード],%1) VALUES (%2)").arg(kCorners, ph(11)),
                     frame + corners(t.frames[i]));
        for (const Slot& p : t.pictures)
            file.execute(QStringLiteral("INSERT INTO [画像] ([レイアウトコード],[左右タイプ],[フレームコード],[インデックス№],%1) VALUES (%2)")
                             .arg(kCorners, ph(12)),
                         frame + QVariantList{p.index} + corners(p.r));
        // Each slot's own proportions, not fixed: a reference copy that fixes them keeps the slot.
        for (const Slot& p : t.pictures)
            file.execute(QStringLiteral("INSERT INTO [画像比率] ([レイアウトコード],[左右タイプ],[フレームコード],[インデックス№],[比率指定],[横比率]) "
                                        "VALUES (?,?,?,?,?,?)"),
                         frame + QVariantList{p.index, 0, (p.r.right - p.r.left) / (p.r.bottom - p.r.top)});
        for (const Slot& x : t.texts) {
            file.execute(QStringLiteral("INSERT INTO [テキスト] ([レイアウトコード],[左右タイプ],[フレームコード],[インデックス№],[行数],%1) VALUES (%2)")
                             .arg(kCorners, ph(13)),
                         frame + QVariantList{x.index, x.rows} + corners(x.r));
            // Underline positions are measured from the text box's own corner, not from the frame.
            // Row r ends at h * r / rows, so a box 24 mm high with 3 rows gets lines at 8, 16 and
            // 24, the last on its lower edge. The lines run the full width, from 0 to w.
            const double w = x.r.right - x.r.left, h = x.r.bottom - x.r.top;
            for (int r = 1; r <= x.rows; ++r)
                file.execute(QStringLiteral("INSERT INTO [行] ([レイアウトコード],[左右タイプ],[フレームコード],[インデックス№],[行№],[下線開始Ｘ座標],"
                                            "[下線開始Ｙ座標],[下線終了Ｘ座標],[下線終了Ｙ座標],[ＸＭＬ連携]) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                             frame + QVariantList{x.index, r, 0.0, h * r / x.rows, w, h * r / x.rows, x.links.value(r - 1, 0)});
        }
    }
    // A template's fixed texts are the user's own texts, stored as the layout program stores them
    // (the album draws a header or footer line by its edit text's keyword).
    for (const Literal& l : t.literals)
        file.execute(QStringLiteral("INSERT INTO [固定文字列] ([レイアウトコード],[左右タイプ],[インデックス№],[文字列],[編集文字列],[フォント名],"
                                    "[フォントサイズ],[フォントBold],[フォントItalic],[フォントカラー],[配置タイプ],%1) VALUES (%2)")
                         .arg(kCorners, ph(19)),
                     key + QVariantList{l.index, l.text, l.edit, QStringLiteral("ＭＳ 明朝"), l.fontSize, 0, 0, 0, l.align} + corners(l.r));
    if (t.hasHeader)
        file.execute(QStringLiteral("INSERT INTO [ヘッダー] ([レイアウトコード],[左右タイプ],[ヘッダー№],[ヘッダー名],%1) VALUES (%2)").arg(kCorners, ph(12)),
                     key + QVariantList{1, t.headerName} + corners(t.header));
    // The parser allows one header per layout, so its number is always 1, and the tables and cells
    // refer to it by that number.
    for (int n = 0; n < t.headerTables.size(); ++n) {
        const HeaderTable& h = t.headerTables[n];
        file.execute(QStringLiteral("INSERT INTO [ヘッダー表] ([レイアウトコード],[左右タイプ],[ヘッダー№],[表№],[タイトル幅],[行数],[枠線有無],"
                                    "[フォント名],[フォントサイズ],[フォントBold],[フォントItalic],[フォントカラー],[配置タイプ],%1,"
                                    "[枠線太さ],[枠線線色],[枠線線種]) VALUES (%2)")
                         .arg(kCorners, ph(24)),
                     key + QVariantList{1, n + 1, h.titleWidth, int(h.cells.size()), -1, QStringLiteral("ＭＳ 明朝"), h.fontSize, 0, 0, 0, 0} +
                         corners(h.r) + QVariantList{1, 0, 1});  // thin black solid lines (stored style 0 is none)
        // The title is stored twice, as the title and as the displayed title. The cell number
        // follows the order of the source lines, and the number of cells was already stored as the
        // table's row count.
        for (int c = 0; c < h.cells.size(); ++c)
            file.execute(QStringLiteral("INSERT INTO [ヘッダーセル] ([レイアウトコード],[左右タイプ],[ヘッダー№],[表№],[セル№],[タイトル],[表示タイトル],"
                                        "[行高さ],[共有指定]) VALUES (?,?,?,?,?,?,?,?,?)"),
                         key + QVariantList{1, n + 1, c + 1, h.cells[c].title, h.cells[c].title, h.cells[c].height, h.cells[c].shared});
    }
    for (int i = 0; i < t.punches.size(); ++i)
        file.execute(QStringLiteral("INSERT INTO [パンチ] ([レイアウトコード],[左右タイプ],[パンチ№],[パンチＸ座標],[パンチＹ座標]) VALUES (?,?,?,?,?)"),
                     key + QVariantList{i + 1, t.punches[i].first, t.punches[i].second});
}

// Brings an existing library up to the catalogue, or creates it; then adds the sizes it lacks.
int makeOrUpdate(const QString& path, int database, const std::map<int, Size>* sizes)
{
    // A newly created file takes the same path as an existing one from here on. The result is the
    // number reported by bringUpToDate plus the sizes inserted, and 0 means nothing was added.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) quorlan::QuorlanCatalogue::createFile(path, database);
    db::Database file;
    file.open(path, db::Database::Exclusive);
    // Catalogue changes and new sizes share one transaction and are committed together at the end.
    // The catalogue must come first, since the size query needs its table and columns to exist.
    db::Transaction t(file);
    int added = quorlan::QuorlanCatalogue::bringUpToDate(file, database);
    // A size is recognised by its code alone. A row that has the code stays as it is even when the
    // source gives other measurements. With a null pointer no sizes are added.
    if (sizes)
        for (const auto& [code, s] : *sizes)
            if (file.scalar(QStringLiteral("SELECT COUNT(*) FROM [サイズ] WHERE [サイズコード] = ?"), {code}).toInt() == 0) {
                insertSize(file, s);
                ++added;
            }
    t.commit();
    return added;
}

// The page headers that come with the program (group numbers from 30001): a title table and a
// company line each, millimetres as the header library stores them.
void writeSystemHeaders(db::Database& file)
{
    // Unlike the header tables of a template, table and company are measured from the header's own
    // corner. The first frame is 180 x 40 mm (10 to 190, 8 to 48), and its company line ends at
    // 180, 40, exactly the lower right corner. Direction is 0 for the 縦 header and 1 for the 横
    // one, whereas insertSize writes -1 and 0.
    struct Shipped {
        int group, size, direction;
        const char* name;
        Rect frame, table;
        double titleWidth;
        QStringList titles;
        Rect company;
    };
    const Shipped headers[] = {
        {30001, 6, 0, "工事名表題（Ａ４縦）", {10, 8, 190, 48}, {0, 0, 120, 30}, 25,
         {QStringLiteral("工事名"), QStringLiteral("工種"), QStringLiteral("撮影箇所")}, {125, 32, 180, 40}},
        {30002, 6, 1, "工事名表題（Ａ４横）", {10, 8, 267, 38}, {0, 0, 170, 20}, 30,
         {QStringLiteral("工事名"), QStringLiteral("施工者")}, {180, 22, 257, 30}},
    };
    for (const Shipped& h : headers) {
        const QVariantList frame = corners(h.frame);
        file.execute(QStringLiteral("INSERT INTO [ヘッダーライブラリ] ([グループ№],[ヘッダー名],") + kCorners +
                         QStringLiteral(",[サイズコード],[向き]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                     QVariantList{h.group, QString::fromUtf8(h.name)} + frame + QVariantList{h.size, h.direction});
        // The titles share the table's height evenly: 30 mm with 3 titles and 20 mm with 2 both
        // give rows of 10 mm. A header without titles would divide by zero.
        const double rowHeight = (h.table.bottom - h.table.top) / h.titles.size();
        file.execute(QStringLiteral("INSERT INTO [ヘッダーライブラリ表] ([グループ№],[表№],") + kCorners +
                         QStringLiteral(",[タイトル幅],[行数],[枠線有無],[枠線太さ],[枠線線色],[枠線線種],[フォント名],[フォントサイズ],"
                                        "[フォントBold],[フォントItalic],[フォントカラー],[配置タイプ]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     QVariantList{h.group, 1} + corners(h.table) +
                         QVariantList{h.titleWidth, int(h.titles.size()), -1, 1, 0, 0, QStringLiteral("ＭＳ 明朝"), 10, 0, 0, 0, 0});
        for (int r = 0; r < h.titles.size(); ++r)
            file.execute(QStringLiteral("INSERT INTO [ヘッダーライブラリセル] ([グループ№],[表№],[セル№],[タイトル],[表示タイトル],[行高さ],[共有指定]) "
                                        "VALUES (?,?,?,?,?,?,?)"),
                         {h.group, 1, r + 1, h.titles[r], h.titles[r], rowHeight, 0});
        // The corner columns come last in this statement, whereas in the other two header inserts
        // they stand in the middle; the order of the bound values follows each list.
        file.execute(QStringLiteral("INSERT INTO [ヘッダーライブラリ固定文字列] ([グループ№],[インデックス№],[文字列],[フォント名],[フォントサイズ],"
                                    "[フォントBold],[フォントItalic],[フォントカラー],[配置タイプ],") +
                         kCorners + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     QVariantList{h.group, 1, QStringLiteral("株式会社　施工会社"), QStringLiteral("ＭＳ 明朝"), 11, 0, 0, 0, 0} +
                         corners(h.company));
    }
}

// The target is not touched until a complete database exists beside it, so an error while building
// leaves the previous library in place. Sizes only supply the paper measurements for the layout
// centres; no size rows are inserted here.
void makeTemplates(const QString& path, const QList<Template>& templates, const std::map<int, Size>& sizes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The temporary file lies in the target's folder, so the final step is a rename within one
    // directory. A leftover from a stopped run is removed first, so that the creation starts
    // without it.
    const QString temp = path + QStringLiteral(".building");
    QFile::remove(temp);
    try {
        quorlan::QuorlanCatalogue::createFile(temp, quorlan::TemplateLibrary);
        // Declared inside the try block, so the database object is destroyed before the handler
        // removes the file. On success it is closed explicitly, because the rename comes after.
        db::Database file;
        file.open(temp, db::Database::Exclusive);
        db::Transaction t(file);
        for (const Template& tp : templates) writeTemplate(file, tp, sizes.at(tp.size));
        writeSystemHeaders(file);
        t.commit();
        file.close();
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    std::error_code ec;
    // This rename replaces an existing target, which QFile::rename refuses to do. The UTF-16
    // conversion keeps Japanese characters in the path intact. The error_code form does not throw
    // a filesystem_error, which main does not catch; the failure is passed on as a DbError
    // instead.
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()), std::filesystem::path(path.toStdU16String()), ec);
    if (ec) {
        QFile::remove(temp);
        throw db::DbError(db::ErrDiskIo, QStringLiteral("cannot be put in place: %1").arg(QString::fromStdString(ec.message())));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // value() gives an empty string when the argument is missing, so a call without arguments
    // reaches the usage text. The plain indexing below is covered by the size tests.
    const QString kind = args.value(1);
    const bool user = kind == QLatin1String("user") && (args.size() == 3 || args.size() == 4);
    // The two sources go together: the template form with just one of them is refused with the
    // usage text and exit code 2.
    const bool templ = kind == QLatin1String("template") && (args.size() == 3 || args.size() == 5);
    if (!user && !templ) {
        std::fprintf(stderr, "usage: makelayoutdb user <file> [<sizes.txt>]\n"
                             "       makelayoutdb template <file> [<templates.txt> <sizes.txt>]\n");
        return 2;
    }
    const QString path = args[2];
    try {
        if (templ && args.size() == 5) {
            // The sizes are read first although they come last on the command line, because
            // readTemplates checks each layout's paper against them. Both sources are read before
            // the target is touched.
            const auto sizes = readSizes(args[4]);
            makeTemplates(path, readTemplates(args[3], sizes), sizes);
            return 0;
        }
        std::map<int, Size> sizes;
        if (user && args.size() == 4) sizes = readSizes(args[3]);
        // A source that holds no sizes counts the same as none given. The template form reaches
        // this line only without sources, so its map is empty.
        const int added = makeOrUpdate(path, user ? quorlan::UserLibrary : quorlan::TemplateLibrary, sizes.empty() ? nullptr : &sizes);
        if (added) std::printf("%s: %d tables, columns or sizes added\n", qPrintable(path), added);
    } catch (const SourceError& e) {
        std::fprintf(stderr, "makelayoutdb: %s\n", qPrintable(e.text));
        return 1;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "makelayoutdb: %s: %s\n", qPrintable(path), qPrintable(e.message()));
        return 1;
    }
    return 0;
}
