/*
 * Creates small item databases on disk for tests and fills them row by row. Constructing an ItemDb
 * makes the file and its tables, leaving out columns or whole tables on request; add() then
 * inserts rows from maps keyed by column name, such as those item() returns. One column list
 * drives both the table layout and the default rows, so a column added there reaches both. The
 * object keeps its connection open for further rows until close() is called.
 */
#pragma once
// Item databases of a delivery standard built in a test: TBL_FORMAT_CATEGORY with the columns of
// ItemDefinition (some may be left out to show an incomplete database) and
// TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE. Values not given are Null.
#include "database.h"
#include "tabledef.h"
#include "testenv.h"

#include <QDir>
#include <QStringList>
#include <QVariantMap>

namespace itemdb {

// The list is built on the first call and kept for the whole run, so the returned reference stays
// valid and callers may loop over it directly.
inline const QList<db::FieldInfo>& categoryColumns()
{
    using T = db::FieldType;
    static const QList<db::FieldInfo> cols = [] {
        QList<db::FieldInfo> c = {
            {QStringLiteral("ItemID"), T::Long}, {QStringLiteral("ItemName"), T::Text},
            {QStringLiteral("InformationCategory"), T::Integer}, {QStringLiteral("ConstructionInfoCategory"), T::Integer},
            {QStringLiteral("PhotoInfoCategory"), T::Integer}, {QStringLiteral("DBTableName"), T::Text},
            {QStringLiteral("DataType"), T::Integer}, {QStringLiteral("DefaultValue"), T::Text},
            {QStringLiteral("EnableChange"), T::Integer}, {QStringLiteral("EnableInputCharKind"), T::Byte},
            {QStringLiteral("EnableInputCharCount"), T::Integer}, {QStringLiteral("Necessary"), T::Integer},
            {QStringLiteral("NecessaryCondCheckFunc"), T::Integer}, {QStringLiteral("NecessaryCondEnableChar"), T::Text},
            {QStringLiteral("MultiInput"), T::Integer}, {QStringLiteral("Level"), T::Integer}};
        // Gives SubIndex1Item to SubIndex9Item; the numbering starts at 1.
        for (int k = 1; k <= 9; ++k) c.append({QStringLiteral("SubIndex%1Item").arg(k), T::Long});
        c.append({QStringLiteral("DeliverCategoryLevel"), T::Long});
        c.append({QStringLiteral("DeliverCategoryID"), T::Long});
        c.append({QStringLiteral("DeliverCategoryName"), T::Text});
        c.append({QStringLiteral("DeliverCategoryParentID"), T::Long});
        c.append({QStringLiteral("DeliverCategoryExistChild"), T::Long});
        c.append({QStringLiteral("DeliverCategoryMulti"), T::Long});
        c.append({QStringLiteral("DeliverCategoryRepetCount"), T::Long});
        return c;
    }();
    return cols;
}

// A standard folder <root>/<folder> holding "<key>.MDB".
class ItemDb {
public:
    // The folder is taken relative to the test root. A test that switches a table off must not
    // call the matching add function, since there would be no table to insert into.
    ItemDb(const QString& folder, const QString& key, const QStringList& omitColumns = {}, bool withCategoryTable = true,
           bool withKubunTable = true)
        : m_folder(TestEnv::root() + QLatin1Char('/') + folder), m_key(key), m_omit(omitColumns)
    {
        // The folder has to exist before the file is created in it; mkpath also makes missing
        // parents and accepts a folder that is already there.
        QDir().mkpath(m_folder);
        db::Database::create(path());
        m_db.open(path());
        if (withCategoryTable) {
            db::TableDef t(QStringLiteral("TBL_FORMAT_CATEGORY"));
            // Names are compared exactly, including case, so a misspelt name in omitColumns leaves
            // its column in the table.
            for (const db::FieldInfo& f : categoryColumns())
                if (!omitColumns.contains(f.name)) t.appendField(f);
            m_db.createTable(t);
        }
        if (withKubunTable) {
            db::TableDef k(QStringLiteral("TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE"));
            k.appendField({QStringLiteral("EnableValue"), db::FieldType::Text});
            m_db.createTable(k);
        }
    }
    QString folder() const { return m_folder; }
    QString key() const { return m_key; }
    QString path() const { return m_folder + QLatin1Char('/') + m_key + QStringLiteral(".MDB"); }

    // One item row; the named columns take the values (those left out of the table are
    // skipped), the rest Null.
    void add(const QVariantMap& values)
    {
        // The three lists grow together, which keeps each value at the place of its column. A map
        // with ItemID 5 and Level 1 becomes "(ItemID,Level) VALUES (?,?)" with 5 and 1 bound.
        QStringList cols, marks;
        QVariantList binds;
        for (auto it = values.begin(); it != values.end(); ++it) {
            // Lets a full row from item() go into a table built without some columns; without the
            // skip the statement would name a column that does not exist.
            if (m_omit.contains(it.key())) continue;
            cols << it.key();
            marks << QStringLiteral("?");
            binds << it.value();
        }
        // Column names go into the statement text as they are, only the values are bound, so keys
        // must be real column names. At least one must remain after the skipping, or the column
        // list is empty.
        m_db.execute(QStringLiteral("INSERT INTO TBL_FORMAT_CATEGORY (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')),
                     binds);
    }
    void addKubun(const QVariant& value)
    {
        m_db.execute(QStringLiteral("INSERT INTO TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE (EnableValue) VALUES (?)"), {value});
    }
    // Add all rows first: the add functions work on this connection.
    void close() { m_db.close(); }

private:
    QString m_folder, m_key;
    QStringList m_omit;
    db::Database m_db;
};

// A complete row: every column set (texts non-empty), so that only what a test nulls is Null.
inline QVariantMap item(int id, int category, const QString& name, int photoGroup = 1, int enableChange = 1,
                        int necessary = 1)
{
    QVariantMap m;
    // Defaults are "x" for texts and 0 for all other types. The assignments below replace some of
    // them, and a test can overwrite further keys in the returned map.
    for (const db::FieldInfo& f : categoryColumns())
        m[f.name] = f.type == db::FieldType::Text ? QVariant(QStringLiteral("x")) : QVariant(0);
    m[QStringLiteral("ItemID")] = id;
    m[QStringLiteral("ItemName")] = name;
    m[QStringLiteral("InformationCategory")] = category;
    // The group lands in one of two columns, chosen by category: category 1 with group 3 gives
    // PhotoInfoCategory 3 and ConstructionInfoCategory 0, category 0 the reverse. With another
    // category both stay 0 and the group is dropped.
    m[QStringLiteral("PhotoInfoCategory")] = category == 1 ? photoGroup : 0;
    m[QStringLiteral("ConstructionInfoCategory")] = category == 0 ? photoGroup : 0;
    m[QStringLiteral("EnableChange")] = enableChange;
    m[QStringLiteral("Necessary")] = necessary;
    // Every category other than 1 gets the construction table, not just category 0.
    m[QStringLiteral("DBTableName")] = category == 1 ? QStringLiteral("TBL_PHOTO_MAIN") : QStringLiteral("TBL_CONSTRUCT_MAIN");
    m[QStringLiteral("DataType")] = 10;
    m[QStringLiteral("DeliverCategoryRepetCount")] = 3;
    return m;
}

}  // namespace itemdb
