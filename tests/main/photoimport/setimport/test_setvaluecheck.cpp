// The check of one delivered value against its item: character kinds, forbidden strings and the
// length of text items (characters, or bytes when half- and full-width characters are both
// allowed; a negative length is a fixed one), as a table of value, item, result, value after and
// the findings it adds.
#include "cp932.h"
#include "deliveredsetimporter.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// One row of the table. kinds is a bit mask: in the rows below 0x01 lets digits through, 0x02
// letters and 0x08 full-width characters. result is 1 for a value that is kept, even when it was
// cut or replaced, and 3 for one that is refused and left unchanged.
struct ValueCase {
    const char* name;
    QString value;
    unsigned kinds;
    int count;
    int dataType;
    int result;
    QString after;
    QStringList messages;
};

// The casts narrow to the field widths of ItemDefinition; count must stay signed, since -4 means
// exactly four characters. ItemName comes back in brackets as the Item of each finding.
ItemDefinition itemOf(const ValueCase& c)
{
    ItemDefinition d;
    d.ItemID = 4;
    d.ItemName = QStringLiteral("写真タイトル");
    d.InformationCategory = 1;
    d.DataType = qint16(c.dataType);
    d.EnableInputCharKind = quint8(c.kinds);
    d.EnableInputCharCount = qint16(c.count);
    return d;
}

const QString kCut = QStringLiteral("項目の文字列長が上限を超えていた為、適切な長さへ変更しました。");

TEST(SetValueCheck, KindsForbiddenStringsAndLengths)
{
    // The program folder has to be seeded before the user's file is put into it, and both have to
    // be there before an importer checks a value.
    TestEnv::seedProgramFolder();
    // The user's own forbidden string beside the shipped ones.
    QDir().mkpath(TestEnv::programFolder() + QStringLiteral("/User"));
    QFile user(TestEnv::programFolder() + QStringLiteral("/User/CheckNG.csv"));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    // Each line is a forbidden string and its replacement, encoded as CP932.
    user.write(cp932::encode(QStringLiteral("禁止,許可\r\n")));
    user.close();
    // Ten full-width characters take 20 bytes, which is what a count of 10 allows when both widths
    // are permitted. With a "1" in front they take 21; cutting inside the last character is not
    // allowed, so nine remain and the value ends at 19 bytes.
    const QString zenkaku10 = QString(10, QChar(0x3042));
    const ValueCase cases[] = {
        {"fixed length cut", QStringLiteral("12345"), 0x01, -4, 10, 1, QStringLiteral("1234"), {kCut}},
        {"fixed length short is kept", QStringLiteral("123"), 0x01, -4, 10, 1, QStringLiteral("123"),
         {QStringLiteral("項目の文字列長が4文字固定ではありません。")}},
        {"fixed length exact", QStringLiteral("1234"), 0x01, -4, 10, 1, QStringLiteral("1234"), {}},
        {"bytes: ten full-width fit", zenkaku10, 0x09, 10, 10, 1, zenkaku10, {}},
        {"bytes: eleven full-width are cut to ten", zenkaku10 + QChar(0x3044), 0x09, 10, 10, 1, zenkaku10, {kCut}},
        {"bytes: a full-width character is never split", QStringLiteral("1") + zenkaku10, 0x09, 10, 10, 1,
         QStringLiteral("1") + QString(9, QChar(0x3042)), {kCut}},
        {"bytes: twenty half-width fit", QString(20, u'7'), 0x09, 10, 12, 1, QString(20, u'7'), {}},
        {"no length keeps nothing", QStringLiteral("abc"), 0x02, 0, 10, 1, QString(), {kCut}},
        {"characters outside the kinds", QStringLiteral("abc"), 0x01, 10, 10, 3, QStringLiteral("abc"),
         {QStringLiteral("項目に設定されているデータの表現が適切ではありません。")}},
        {"refused before forbidden strings", QStringLiteral("禁止a"), 0x08, 10, 10, 3, QStringLiteral("禁止a"),
         {QStringLiteral("項目に設定されているデータの表現が適切ではありません。")}},
        {"forbidden string replaced, then cut", QStringLiteral("禁止禁止禁止"), 0x0F, 4, 10, 1, QStringLiteral("許可許可"),
         {QStringLiteral("項目のデータに禁則文字が入力されていた為、置換しました。"), kCut}},
        {"numbers get no length rule", QStringLiteral("1234567"), 0x01, 2, 4, 1, QStringLiteral("1234567"), {}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new importer for each row keeps the findings of one case out of the next.
        DeliveredSetSettings settings;
        CDeliveredSetImporter importer(nullptr, settings);
        // CheckItemValue changes the value in place, so it gets a copy of the table's.
        QString value = c.value;
        EXPECT_EQ(importer.CheckItemValue(QStringLiteral("7"), QStringLiteral("P0000001.JPG"), &value, itemOf(c)), c.result);
        EXPECT_EQ(value, c.after);
        QStringList messages;
        CCheckResultList& rows = importer.Findings();
        // MoveFirst and MoveNext return a positive number while there is a current row, so a case
        // without findings skips the loop.
        for (int n = rows.MoveFirst(); n > 0; n = rows.MoveNext()) {
            const CheckResultRow& r = rows.CurrentRow();
            EXPECT_EQ(r.Place, QStringLiteral("写真情報"));
            EXPECT_EQ(r.PhotoTitle, QStringLiteral("P0000001.JPG"));
            EXPECT_EQ(r.Item, QStringLiteral("[写真タイトル]"));
            EXPECT_EQ(r.PhotoId, QStringLiteral("7"));
            messages << r.Content;
        }
        // Comparing whole lists also catches surplus findings and a wrong order, such as the cut
        // being reported before the replacement.
        EXPECT_EQ(messages, c.messages);
    }
}

}  // namespace
