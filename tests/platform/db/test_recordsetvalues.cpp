// A query run again with other values bound: the rows follow the values, the recordset stays
// updatable on the right rows.
#include "dbtestutil.h"

using namespace dbtest;
using db::Database;
using db::FieldType;
using db::RecordsetType;

namespace {

QList<int> ids(db::Recordset& rs)
{
    QList<int> out;
    if (rs.recordCount() == 0) return out;
    for (rs.moveFirst(); !rs.isEOF(); rs.moveNext()) out << rs.value(QStringLiteral("k")).toInt();
    return out;
}

}  // namespace

TEST(RecordsetRequery, FollowsTheBoundValues)
{
    const QString file = path(QStringLiteral("requery.mdb"));
    makeKvFile(file, 6, QStringLiteral("v"));
    Database d;
    d.open(file);
    d.execute(QStringLiteral("UPDATE T SET v = 'odd' WHERE k IN (1, 3, 5)"));
    auto rs = d.openRecordset(QStringLiteral("SELECT * FROM T WHERE v = ? ORDER BY k DESC"), RecordsetType::Dynaset, db::OptConsistent,
                              {QStringLiteral("odd")});
    ASSERT_TRUE(rs->isUpdatable());
    EXPECT_EQ(ids(*rs), QList<int>({5, 3, 1}));

    rs->requery({QStringLiteral("v4")});
    EXPECT_EQ(ids(*rs), QList<int>({4}));
    // The row written is the one read for the new value, not one of the earlier rows.
    rs->moveFirst();
    rs->edit();
    rs->setValue(QStringLiteral("v"), QStringLiteral("four"));
    rs->update();
    EXPECT_EQ(readV(file, 4).toString(), QStringLiteral("four"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM T WHERE v = 'odd'")).toInt(), 3);

    rs->requery({QStringLiteral("none")});
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->isEOF());
}

// A query opened again after this connection added a column shows the new column: the statement
// kept from the first opening still had the old column list until its next step.
TEST(RecordsetRequery, AColumnAddedSinceTheLastOpeningIsShown)
{
    const QString file = path(QStringLiteral("addcol.mdb"));
    makeKvFile(file, 3, QStringLiteral("v"));
    Database d;
    d.open(file);
    const QString sql = QStringLiteral("SELECT * FROM T WHERE k = ?");
    auto rs = d.openRecordset(sql, RecordsetType::Dynaset, db::OptConsistent, {2});
    ASSERT_EQ(rs->fieldCount(), 2);
    rs.reset();
    d.addField(QStringLiteral("T"), {QStringLiteral("w"), FieldType::Text, 20});
    d.execute(QStringLiteral("UPDATE T SET w = 'new' WHERE k = 2"));

    rs = d.openRecordset(sql, RecordsetType::Dynaset, db::OptConsistent, {2});
    ASSERT_EQ(rs->fieldCount(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("w")).toString(), QStringLiteral("new"));
    rs->requery({3});
    ASSERT_EQ(rs->fieldCount(), 3);
    EXPECT_TRUE(rs->value(QStringLiteral("w")).isNull());
}
