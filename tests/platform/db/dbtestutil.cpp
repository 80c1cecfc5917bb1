/*
 * Lets database tests read and overwrite a file's raw bytes, and build or query a small key/value
 * table T through the engine.
 */
#include "dbtestutil.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace dbtest {

QByteArray readBytes(const QString& file)
{
    QFile f(file);
    // A file that can't be opened gives the same empty result as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // A failure here returns from this helper only; the calling test carries on unless it checks
    // for it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void makeKvFile(const QString& file, int rows, const QString& prefix)
{
    db::Database::create(file);
    db::Database d;
    d.open(file, db::Database::Exclusive);
    db::TableDef t(QStringLiteral("T"));
    t.appendField({QStringLiteral("k"), db::FieldType::Long});
    t.appendField({QStringLiteral("v"), db::FieldType::Text, 20});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("k")}, true, true});
    d.createTable(t);
    db::Transaction tx(d);
    // Keys start at 1: rows 2 with prefix "a" gives 1/"a1" and 2/"a2"; rows 0 leaves T empty.
    for (int k = 1; k <= rows; ++k) d.execute(QStringLiteral("INSERT INTO T (k, v) VALUES (?, ?)"), {k, prefix + QString::number(k)});
    tx.commit();
}

QVariant readV(const QString& file, int k)
{
    db::Database d;
    d.open(file);  // read-write: a hot journal left by a crash is rolled back on opening
    return d.scalar(QStringLiteral("SELECT v FROM T WHERE k = ?"), {k});
}


}  // namespace dbtest
