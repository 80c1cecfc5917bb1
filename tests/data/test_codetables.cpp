// The shipped code tables and the forbidden-string list.
#include "shippeddata.h"
#include "cp932.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

using namespace shipped;

namespace {
QString tree(const QString& file) { return programDir() + QStringLiteral("/XML/Tree/Template/") + file; }

// Check digit of a five-digit local government code (weights 6 to 2, modulus 11).
QChar checkDigit(const QString& code5)
{
    int sum = 0;
    for (int i = 0; i < 5; ++i) sum += code5[i].digitValue() * (6 - i);
    return QChar(u'0' + (11 - sum % 11) % 10);
}
}  // namespace

TEST(ShippedCodeTables, EveryTableHasTheColumnsItsReaderReads)
{
    struct Case {
        const char* file;
        const char* sql;
    };
    const Case cases[] = {
        {"Address.mdb", "SELECT FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute, CorinsCode, TecrisCode, LasdecCode, Lasdec2016Code FROM TBL_ADDRESS_CODE ORDER BY LevelCode, ParentFolderNo, ViewOder"},
        {"Category.mdb", "SELECT FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute, CorinsCode, TecrisCode FROM TBL_CATEGORY_CODE ORDER BY LevelCode, ParentFolderNo, ViewOder"},
        {"OrderFrom.mdb", "SELECT FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute, CorinsCode, TecrisCode, Corins2016Code, CorinsParentCode, TecrisParentCode, Corins2016ParentCode FROM TBL_ORDER_FROM_CODE ORDER BY LevelCode, ParentFolderNo, ViewOder"},
        {"ConstBranch.mdb", "SELECT Code, BranchName FROM TBL_CONST_BRANCH"},
        {"ConstType.mdb", "SELECT Code, TypeName FROM TBL_CONST_TYPE"},
        {"国土交通省新土木工事積算体系.mdb", "SELECT FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute FROM TBL_PHOTO_MNG_TREE_CATEGORY ORDER BY LevelCode, ParentFolderNo, ViewOder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Db db(tree(QString::fromUtf8(c.file)));
        ASSERT_TRUE(db.isOpen()) << db.error().toStdString();
        const auto rows = db.rows(QString::fromUtf8(c.sql));
        EXPECT_TRUE(db.error().isEmpty()) << db.error().toStdString();
        EXPECT_FALSE(rows.isEmpty());
        for (const auto& r : rows) {
            EXPECT_FALSE((r.size() >= 6 ? r[4] : r[1]).toString().isEmpty()) << "a row without a name";
            if (r.size() >= 6) {  // a tree: every parent exists one level up
                const qlonglong level = r[1].toLongLong(), parent = r[2].toLongLong();
                if (level == 1) {
                    EXPECT_EQ(parent, 0);
                } else {
                    const auto up = db.rows(QString::fromUtf8(c.sql).section(QStringLiteral(" ORDER BY"), 0, 0) +
                                                QStringLiteral(" WHERE FolderNo = ? AND LevelCode = ?"),
                                            {parent, level - 1});
                    EXPECT_EQ(up.size(), 1) << "FolderNo " << r[0].toLongLong();
                }
            }
        }
    }
}

TEST(ShippedCodeTables, AddressCodesOfThe47Prefectures)
{
    Db db(tree(QStringLiteral("Address.mdb")));
    const auto prefs = db.rows(QStringLiteral(
        "SELECT FolderNo, Name, CorinsCode, TecrisCode, LasdecCode, Lasdec2016Code FROM TBL_ADDRESS_CODE "
        "WHERE LevelCode = 1 AND ParentFolderNo = 0 ORDER BY ViewOder"));
    ASSERT_EQ(prefs.size(), 47);
    for (int i = 0; i < 47; ++i) {
        const QString two = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(prefs[i][2].toString(), two);
        EXPECT_EQ(prefs[i][3].toString(), two);
        EXPECT_EQ(prefs[i][4].toString(), two + QStringLiteral("000"));
        const QString six = prefs[i][5].toString();
        ASSERT_EQ(six.size(), 6);
        EXPECT_EQ(six[5], checkDigit(six.left(5))) << prefs[i][1].toString().toStdString();
    }
    EXPECT_EQ(prefs[0][1].toString(), QStringLiteral("北海道"));
    EXPECT_EQ(prefs[12][1].toString(), QStringLiteral("東京都"));
    EXPECT_EQ(prefs[12][5].toString(), QStringLiteral("130001"));
    EXPECT_EQ(prefs[46][1].toString(), QStringLiteral("沖縄県"));

    // Municipalities: under their prefecture, codes consistent with it; the two-level lookup by
    // LASDEC code finds 千代田区 under 東京都.
    for (const auto& m : db.rows(QStringLiteral(
             "SELECT M.LasdecCode, M.Lasdec2016Code, P.LasdecCode FROM TBL_ADDRESS_CODE M JOIN TBL_ADDRESS_CODE P "
             "ON M.ParentFolderNo = P.FolderNo WHERE M.LevelCode = 2 AND P.LevelCode = 1"))) {
        EXPECT_EQ(m[0].toString().left(2), m[2].toString().left(2));
        EXPECT_EQ(m[1].toString().left(5), m[0].toString());
        EXPECT_EQ(m[1].toString()[5], checkDigit(m[0].toString()));
    }
    const auto tokyo = db.rows(QStringLiteral("SELECT FolderNo FROM TBL_ADDRESS_CODE WHERE LevelCode = 1 AND ParentFolderNo = 0 AND LasdecCode = \"13000\""));
    ASSERT_EQ(tokyo.size(), 1);
    const auto ward = db.rows(QStringLiteral("SELECT Name FROM TBL_ADDRESS_CODE WHERE LevelCode = 2 AND ParentFolderNo = ? AND LasdecCode = \"13101\""),
                              {tokyo[0][0]});
    ASSERT_EQ(ward.size(), 1);
    EXPECT_EQ(ward[0][0].toString(), QStringLiteral("千代田区"));
}

TEST(ShippedCodeTables, TradesAreTheTwentyNineLicensedTrades)
{
    Db db(tree(QStringLiteral("ConstType.mdb")));
    const auto rows = db.rows(QStringLiteral("SELECT Code, TypeName FROM TBL_CONST_TYPE ORDER BY rowid"));
    ASSERT_EQ(rows.size(), 29);
    QSet<QString> names;
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0].toInt(), i + 1);
        names.insert(rows[i][1].toString());
    }
    EXPECT_EQ(names.size(), 29);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("土木一式工事"));
    EXPECT_EQ(rows[28][1].toString(), QStringLiteral("解体工事"));
}

TEST(ShippedCheckNg, EveryLineIsAForbiddenStringAndItsReplacementInCodePage932)
{
    QFile f(programDir() + QStringLiteral("/Template/CheckNG.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    bool ok = false;
    const QString text = cp932::decode(bytes, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.left(text.size() - 2).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 20);
    QSet<QString> seen;
    QStringList replacements;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(','));
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        EXPECT_FALSE(parts[0].isEmpty());
        EXPECT_FALSE(seen.contains(parts[0])) << line.toStdString();
        seen.insert(parts[0]);
        replacements << parts[1];
    }
    // A replacement must not bring a forbidden string back.
    for (const QString& r : replacements)
        for (const QString& f : seen) EXPECT_FALSE(r.contains(f)) << r.toStdString() << " holds " << f.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("①")));
    EXPECT_TRUE(seen.contains(QStringLiteral("㈱")));
}
