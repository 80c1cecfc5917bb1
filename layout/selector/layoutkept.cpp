// Layout: the layouts kept aside in "User/未送信" when a save could not go to the server, and
// taking one of them back into the library.
#include "layout.h"

#include "database.h"
#include "dberror.h"
#include "layoutquorlan.h"
#include "recordset.h"
#include "tabledef.h"
#include "layoututil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcLayout)

namespace {
const QString kCode = QStringLiteral("レイアウトコード");
const QString kSizeCode = QStringLiteral("サイズコード");
const QString kSizes = QStringLiteral("サイズ");
const QString kFileName = QStringLiteral("ファイル名");

QString keptFolder() { return QDir(LayoutQuorlan().GetUserFolder()).filePath(QStringLiteral("未送信")); }

// The tables of a file whose rows belong to a layout (they hold its code), by name.
QStringList layoutTables(db::Database& file)
{
    QStringList out;
    for (const QString& t : file.tableNames())
        if (file.tableDef(t).fieldIndex(kCode) >= 0) out << t;
    out.sort();
    return out;
}

struct Row {
    QStringList columns;
    QVariantList values;
};

std::vector<Row> rowsOf(db::Database& file, const QString& table, const QString& column, const QVariant& key)
{
    std::vector<Row> rows;
    const db::TableDef def = file.tableDef(table);
    auto rs = file.openRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(table, column), db::RecordsetType::Snapshot, 0, {key});
    for (; !rs->isEOF(); rs->moveNext()) {
        Row r;
        for (const db::FieldInfo& f : def.fields()) {
            r.columns << f.name;
            r.values << rs->value(f.name);
        }
        rows.push_back(r);
    }
    return rows;
}

// The row into table with the columns the table has (def, its definition: a kept copy may be of
// an older form).
void insertRow(db::Database& library, const QString& table, const db::TableDef& def, const Row& row)
{
    QStringList names;
    QVariantList values;
    for (int i = 0; i < row.columns.size(); ++i)
        if (def.fieldIndex(row.columns[i]) >= 0) {
            names << QLatin1Char('[') + row.columns[i] + QLatin1Char(']');
            values << row.values[i];
        }
    library.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                        .arg(table, names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                    values);
}

// What a layout is, row by row, apart from its code: equal texts are the same layout.
QString fingerprint(db::Database& file, qint32 code)
{
    QStringList tables;
    for (const QString& t : layoutTables(file)) {
        QStringList rows;
        for (const Row& r : rowsOf(file, t, kCode, code)) {
            QStringList cells;
            for (int i = 0; i < r.columns.size(); ++i)
                // A column without a value is the same as no such column (a copy of an older form).
                if (r.columns[i] != kCode && !r.values[i].isNull()) cells << r.columns[i] + QLatin1Char('=') + r.values[i].toString();
            rows << cells.join(QChar(0x1f));
        }
        rows.sort();
        tables << t + QLatin1Char(':') + rows.join(QChar(0x1e));
    }
    return tables.join(QChar(0x1d));
}

// The note beside a kept set's library of what the user answered: one key a line.
QString answeredNote(const QString& library) { return library + QStringLiteral(".answered"); }
QString layoutKey(qint32 code) { return QStringLiteral("layout %1").arg(code); }
QSet<QString> answeredIn(const QString& library)
{
    QFile f(answeredNote(library));
    QSet<QString> keys;
    if (!f.open(QIODevice::ReadOnly)) return keys;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) keys.insert(QString::fromUtf8(line.trimmed()));
    return keys;
}
void noteAnswered(const QString& library, const QString& key)
{
    QSet<QString> keys = answeredIn(library);
    if (keys.contains(key)) return;
    keys.insert(key);
    QStringList lines(keys.cbegin(), keys.cend());
    lines.sort();
    QSaveFile f(answeredNote(library));
    if (!f.open(QIODevice::WriteOnly) || f.write(lines.join(QLatin1Char('\n')).toUtf8() + "\n") < 0 || !f.commit())
        qCWarning(lcLayout).noquote() << "cannot note the answer in" << answeredNote(library) << ":" << f.errorString();
}

bool sameFile(const QString& a, const QString& b)
{
    QFile x(a), y(b);
    return x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly) && x.readAll() == y.readAll();
}
}  // namespace

std::vector<Layout::KeptLayout> Layout::KeptLayouts()
{
    std::vector<KeptLayout> out;
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!library) return out;
    QStringList sets = QDir(keptFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (sets.isEmpty()) return out;
    QSet<QString> held;
    try {
        const QString layouts = library->findTable(QStringLiteral("レイアウト"));
        auto rs = library->openRecordset(QStringLiteral("SELECT [レイアウトコード] FROM [%1] WHERE [レイアウトコード] >= 100").arg(layouts),
                                         db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) held.insert(fingerprint(*library, rs->value(0).toInt()));
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the layout library cannot be read:" << e.message();
        return out;
    }
    std::vector<QString> prints;  // beside `out`
    for (const QString& set : std::as_const(sets)) {
        const QString path = keptFolder() + QLatin1Char('/') + set + QStringLiteral("/Layout2.pho");
        if (!QFileInfo(path).isFile()) continue;
        const QSet<QString> answered = answeredIn(path);
        try {
            db::Database kept;
            kept.open(path, db::Database::ReadOnly);
            const QString layouts = kept.findTable(QStringLiteral("レイアウト"));
            if (layouts.isEmpty()) continue;
            auto rs = kept.openRecordset(QStringLiteral("SELECT [レイアウトコード], [レイアウト名] FROM [%1] WHERE [レイアウトコード] >= 100 ORDER BY [レイアウトコード]").arg(layouts),
                                         db::RecordsetType::Snapshot);
            // The library as it came from the server before the unsent save: a layout it holds as
            // the set does was not changed here (another user may have deleted or changed it since,
            // which is theirs to do). A set without it (kept by an earlier build) cannot tell.
            std::optional<QSet<QString>> before;
            if (const QString origin = path + QStringLiteral(".origin"); QFileInfo(origin).isFile()) try {
                db::Database from;
                from.open(origin, db::Database::ReadOnly);
                before.emplace();
                if (const QString t = from.findTable(QStringLiteral("レイアウト")); !t.isEmpty()) {
                    auto ors = from.openRecordset(QStringLiteral("SELECT [レイアウトコード] FROM [%1] WHERE [レイアウトコード] >= 100").arg(t),
                                                  db::RecordsetType::Snapshot);
                    for (; !ors->isEOF(); ors->moveNext()) {
                        const qint32 code = ors->value(0).toInt();
                        before->insert(QString::number(code) + QChar(0x1c) + fingerprint(from, code));
                    }
                }
            } catch (const db::DbError& e) {
                qCWarning(lcLayout).noquote() << "the library before the kept save" << origin << "cannot be read:" << e.message();
                before.reset();
            }
            for (; !rs->isEOF(); rs->moveNext()) {
                const qint32 code = rs->value(0).toInt();
                if (answered.contains(layoutKey(code))) continue;
                const QString print = fingerprint(kept, code);
                // One the library holds as it is, under any code, has nothing to take back.
                if (held.contains(print)) continue;
                if (before && before->contains(QString::number(code) + QChar(0x1c) + print)) continue;
                KeptLayout k{path, set, code, rs->value(1).toString(), !before.has_value(), {}};
                // The same layout kept by an earlier set too: asked once, from this newer set.
                for (size_t i = 0; i < out.size(); ++i) {
                    if (prints[i] != print) continue;
                    k.same = std::move(out[i].same);
                    k.same.emplace_back(out[i].library, out[i].code);
                    out.erase(out.begin() + qsizetype(i));
                    prints.erase(prints.begin() + qsizetype(i));
                    break;
                }
                out.push_back(std::move(k));
                prints.push_back(print);
            }
        } catch (const db::DbError& e) {
            qCWarning(lcLayout).noquote() << "the kept library" << path << "cannot be read:" << e.message();
        }
    }
    return out;
}

void Layout::AnswerKept(const KeptLayout& kept)
{
    noteAnswered(kept.library, layoutKey(kept.code));
    for (const auto& [library, code] : kept.same) noteAnswered(library, layoutKey(code));
}

std::optional<qint32> Layout::TakeBackKept(const KeptLayout& kept, QString* why)
{
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!library || !lockHeld()) return std::nullopt;
    const QString userFolder = LayoutQuorlan().GetUserFolder();
    const QString keptPictures = QFileInfo(kept.library).absolutePath() + QStringLiteral("/STPIC");
    QStringList copied;  // picture files made here, taken away again on failure
    try {
        db::Database from;
        from.open(kept.library, db::Database::ReadOnly);
        // The layout keeps its code unless the library uses it: then a free one, and both stay.
        qint32 code = kept.code;
        const QString layouts = library->findTable(QStringLiteral("レイアウト"));
        if (library->scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [レイアウトコード] = ?").arg(layouts), {code}).toInt() > 0)
            code = std::max(100, library->scalar(QStringLiteral("SELECT MAX([レイアウトコード]) FROM [%1]").arg(layouts)).toInt() + 1);
        // The paper size it names: the library's own when the same, else the kept one's row under a free code.
        QMap<int, int> sizeCodes;
        const QString sizes = library->findTable(kSizes), keptSizes = from.findTable(kSizes);
        for (const Row& r : rowsOf(from, from.findTable(QStringLiteral("レイアウト")), kCode, kept.code)) {
            const int size = r.values.value(r.columns.indexOf(kSizeCode)).toInt();
            if (sizeCodes.contains(size) || sizes.isEmpty() || keptSizes.isEmpty()) continue;
            const std::vector<Row> keptRows = rowsOf(from, keptSizes, kSizeCode, size);
            if (keptRows.empty()) {
                sizeCodes[size] = size;
                continue;
            }
            const std::vector<Row> ours = rowsOf(*library, sizes, kSizeCode, size);
            if (!ours.empty() && ours.front().values == keptRows.front().values) {
                sizeCodes[size] = size;
                continue;
            }
            const int target = ours.empty() ? size : library->scalar(QStringLiteral("SELECT MAX([サイズコード]) FROM [%1]").arg(sizes)).toInt() + 1;
            Row row = keptRows.front();
            row.values[row.columns.indexOf(kSizeCode)] = target;
            insertRow(*library, sizes, library->tableDef(sizes), row);
            sizeCodes[size] = target;
        }
        for (const QString& table : layoutTables(from)) {
            const QString ours = library->findTable(table);
            if (ours.isEmpty()) continue;
            const db::TableDef def = library->tableDef(ours);
            for (Row row : rowsOf(from, table, kCode, kept.code)) {
                row.values[row.columns.indexOf(kCode)] = code;
                if (const int s = row.columns.indexOf(kSizeCode); s >= 0 && sizeCodes.contains(row.values[s].toInt()))
                    row.values[s] = sizeCodes.value(row.values[s].toInt());
                // A header picture comes with its file; a file of that name holding another picture stays.
                if (const int f = row.columns.indexOf(kFileName); f >= 0 && !row.values[f].toString().isEmpty()) {
                    QString rel = row.values[f].toString();
                    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
                    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
                    const QString name = QFileInfo(rel).fileName();
                    const QString source = keptPictures + QLatin1Char('/') + name;
                    if (rel.startsWith(QStringLiteral("STPIC/"), Qt::CaseInsensitive) && QFileInfo(source).isFile()) {
                        QString target = userFolder + QStringLiteral("/STPIC/") + name;
                        for (int n = 2; QFileInfo::exists(target) && !sameFile(source, target); ++n)
                            target = userFolder + QStringLiteral("/STPIC/") + QFileInfo(name).completeBaseName() +
                                     QStringLiteral("_%1.").arg(n) + QFileInfo(name).suffix();
                        if (!QFileInfo::exists(target)) {
                            QDir().mkpath(QFileInfo(target).absolutePath());
                            if (!QFile::copy(source, target)) throw db::DbError(db::ErrDiskIo, QStringLiteral("cannot copy %1").arg(source));
                            copied << target;
                        }
                        row.values[f] = QStringLiteral("\\STPIC\\") + QFileInfo(target).fileName();
                    }
                }
                insertRow(*library, ours, def, row);
            }
        }
        m_saveFlg = true;
        bool committed = false;
        KeepSaved(&committed);
        // The recordsets hold the rows they read: they read the library again.
        clsQuorlan& q = LayoutQuorlan();
        std::array<int, 9> results{};
        for (const auto& t : layoutdb::kOpenOrder) q.CloseTable(t.table);
        openTables(0, results);
        // Rows in the library keep their pictures: a send that failed was said as at any save (kept
        // here, sent at the next start).
        if (!committed) {
            for (const QString& f : std::as_const(copied)) QFile::remove(f);
            if (why) *why = QStringLiteral("レイアウトDBに保存できませんでした。");
            return std::nullopt;
        }
        // In the library now (sent or to be sent): never offered again, whatever becomes of it.
        AnswerKept(kept);
        return code;
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "cannot take back" << kept.library << kept.code << ":" << e.message();
        for (const QString& f : std::as_const(copied)) QFile::remove(f);
        try {
            if (library->inTransaction()) library->rollbackTransaction();
            library->beginTransaction();
        } catch (const db::DbError&) {
        }
        if (why) *why = DbErrorText(e);
        return std::nullopt;
    }
}
