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
