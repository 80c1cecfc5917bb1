#pragma once
// Small helpers of the photo database layer tests: real database files in the test's folder.
#include "database.h"
#include "tabledef.h"
#include "testenv.h"

#include <QString>

namespace pdbtest {

inline QString path(const QString& name) { return TestEnv::root() + QLatin1Char('/') + name; }

// A database file with table T: ID Long primary key, Name Text(50), Flag Boolean, Num Integer,
// Amount Double, Taken Date, B Byte, Note Memo; rows ID 1..rows with Name "n<ID>", Num = ID,
// everything else Null.
inline void makeSampleFile(const QString& file, int rows)
{
    db::Database::create(file);
    db::Database d;
    d.open(file);
    db::TableDef t(QStringLiteral("T"));
    t.appendField({QStringLiteral("ID"), db::FieldType::Long});
    t.appendField({QStringLiteral("Name"), db::FieldType::Text, 50});
    t.appendField({QStringLiteral("Flag"), db::FieldType::Boolean});
    t.appendField({QStringLiteral("Num"), db::FieldType::Integer});
    t.appendField({QStringLiteral("Amount"), db::FieldType::Double});
    t.appendField({QStringLiteral("Taken"), db::FieldType::Date});
    t.appendField({QStringLiteral("B"), db::FieldType::Byte});
    t.appendField({QStringLiteral("Note"), db::FieldType::Memo});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("ID")}, true, true});
    d.createTable(t);
    for (int i = 1; i <= rows; ++i)
        d.execute(QStringLiteral("INSERT INTO T (ID, Name, Num) VALUES (?, ?, ?)"), {i, QStringLiteral("n%1").arg(i), i});
}

// One value read on a connection of its own (null when the statement finds no row).
inline QVariant readScalar(const QString& file, const QString& sql, const QVariantList& params = {})
{
    db::Database d;
    d.open(file, db::Database::ReadOnly);
    return d.scalar(sql, params);
}

}  // namespace pdbtest
