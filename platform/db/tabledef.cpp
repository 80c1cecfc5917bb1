/*
 * Keeps a table's fields and indexes as lists without duplicate names, and translates between DAO
 * field types and the type names declared to SQLite. The two translations belong together: each
 * name declaredType writes must be read back by fieldTypeFromDeclared as the same type, since the
 * declared name is where a database keeps the DAO type. Names are compared through NameKey
 * wherever they are looked up.
 */
#include "tabledef.h"

#include "cp932.h"

#include <QRegularExpression>

namespace db {

bool TableDef::appendField(const FieldInfo& field)
{
    // A duplicate leaves the list as it was. The new field goes to the end, so positions handed
    // out by fieldIndex stay valid.
    if (fieldIndex(field.name) >= 0) return false;
    m_fields.append(field);
    return true;
}

bool TableDef::appendIndex(const IndexInfo& index)
{
    if (indexIndex(index.name) >= 0) return false;
    m_indexes.append(index);
    return true;
}

int TableDef::fieldIndex(const QString& name) const
{
    const QString key = NameKey(name);
    for (int i = 0; i < m_fields.size(); ++i)
        if (NameKey(m_fields[i].name) == key) return i;
    return -1;
}

int TableDef::indexIndex(const QString& name) const
{
    const QString key = NameKey(name);
    for (int i = 0; i < m_indexes.size(); ++i)
        if (NameKey(m_indexes[i].name) == key) return i;
    return -1;
}

// Only Binary and Text carry a size. A Text of 50 gives VARCHAR(50); 0, a negative size or one
// above 255 gives VARCHAR(255). Binary has no upper limit.
QString declaredType(FieldType type, int size)
{
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Byte: return QStringLiteral("BYTE");
    case FieldType::Integer: return QStringLiteral("SMALLINT");
    // SQLite makes a primary key column an alias of the rowid only when its type is spelt INTEGER,
    // so this name cannot be exchanged for another integer name.
    case FieldType::Long: return QStringLiteral("INTEGER");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    case FieldType::Single: return QStringLiteral("FLOAT");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATETIME");
    case FieldType::Binary: return QStringLiteral("VARBINARY(%1)").arg(size > 0 ? size : 255);
    case FieldType::Text: return QStringLiteral("VARCHAR(%1)").arg(size > 0 && size <= 255 ? size : 255);
    case FieldType::LongBinary: return QStringLiteral("BLOB");
    case FieldType::Memo: return QStringLiteral("LONGTEXT");
    }
    // Reached only by a number outside the enum.
    return QStringLiteral("LONGTEXT");
}

FieldType fieldTypeFromDeclared(const QString& declared, int* size)
{
    // Group 1 is the type name, inner blanks included ("DOUBLE PRECISION"), group 2 the first
    // number in brackets. "VARCHAR(50)" gives VARCHAR and 50; "DECIMAL(10,2)" gives DECIMAL and
    // 10, the 2 being matched but not kept.
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_ 0-9]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?\\s*$"));
    const auto m = re.match(declared);
    // A declaration the pattern does not match is compared as a whole, in upper case.
    const QString base = m.hasMatch() ? m.captured(1).toUpper() : declared.toUpper();
    const int n = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    auto out = [&](FieldType t, int s) {
        if (size) *size = s;
        return t;
    };
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BIT") || base == QLatin1String("YESNO") ||
        base == QLatin1String("LOGICAL") || base == QLatin1String("LOGICAL1"))
        return out(FieldType::Boolean, 1);
    if (base == QLatin1String("BYTE") || base == QLatin1String("TINYINT") || base == QLatin1String("INTEGER1"))
        return out(FieldType::Byte, 1);
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("SHORT") || base == QLatin1String("INTEGER2"))
        return out(FieldType::Integer, 2);
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("LONG") ||
        base == QLatin1String("INTEGER4") || base == QLatin1String("COUNTER") || base == QLatin1String("AUTOINCREMENT") ||
        base == QLatin1String("BIGINT"))
        return out(FieldType::Long, 4);
    if (base == QLatin1String("CURRENCY") || base == QLatin1String("MONEY")) return out(FieldType::Currency, 8);
    // FLOAT means Single here because declaredType writes it for Single; Double has its own name,
    // DOUBLE.
    if (base == QLatin1String("FLOAT") || base == QLatin1String("SINGLE") || base == QLatin1String("REAL") ||
        base == QLatin1String("FLOAT4") || base == QLatin1String("IEEESINGLE"))
        return out(FieldType::Single, 4);
    if (base == QLatin1String("DOUBLE") || base == QLatin1String("FLOAT8") || base == QLatin1String("NUMBER") ||
        base == QLatin1String("NUMERIC") || base == QLatin1String("IEEEDOUBLE") || base == QLatin1String("DECIMAL") ||
        base == QLatin1String("DOUBLE PRECISION"))
        return out(FieldType::Double, 8);
    if (base == QLatin1String("DATETIME") || base == QLatin1String("DATE") || base == QLatin1String("TIME") ||
        base == QLatin1String("TIMESTAMP"))
        return out(FieldType::Date, 8);
    // The size is the declared one, or 255 for a bare TEXT or VARCHAR.
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR") || base == QLatin1String("TEXT") ||
        base == QLatin1String("NVARCHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("STRING") ||
        base == QLatin1String("ALPHANUMERIC") || base == QLatin1String("CHARACTER"))
        return out(FieldType::Text, n > 0 ? n : 255);
    if (base == QLatin1String("LONGTEXT") || base == QLatin1String("MEMO") || base == QLatin1String("NOTE") ||
        base == QLatin1String("LONGCHAR") || base == QLatin1String("CLOB"))
        return out(FieldType::Memo, 0);
    if (base == QLatin1String("VARBINARY") || base == QLatin1String("BINARY"))
        return out(FieldType::Binary, n > 0 ? n : 255);
    if (base == QLatin1String("BLOB") || base == QLatin1String("LONGBINARY") || base == QLatin1String("IMAGE") ||
        base == QLatin1String("OLEOBJECT") || base == QLatin1String("GENERAL"))
        return out(FieldType::LongBinary, 0);
    // Memo sets no length, so a column of unknown type is still readable as text.
    return out(FieldType::Memo, 0);
}

}  // namespace db
