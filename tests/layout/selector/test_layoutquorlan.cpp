// The layout program's run over its shared database component, on the shipped libraries:
// open both databases and the eighteen layout tables, write a layout, read it back by leading
// keys, add a column through the table definition, close keeping the changes.
#include "layoutquorlan.h"
#include "recordset.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {
struct Run : ::testing::Test {
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(TestEnv::programFolder());
    }
    void TearDown() override { ResetLayoutQuorlan(); }
};
}  // namespace

TEST_F(Run, OpensWritesSeeksAndKeepsTheUserLayouts)
{
    clsQuorlan& q = LayoutQuorlan();
    EXPECT_EQ(&q, &LayoutQuorlan()) << "one instance for every window";
    QString path;
    int flag = 0;
    ASSERT_EQ(q.OpenDatabase(0, path, flag), 0) << qPrintable(q.LastError());
    ASSERT_EQ(q.OpenDatabase(3, path, flag), 0) << qPrintable(q.LastError());
    QuorlanRecordset tables[9], templates[9];
    for (int t = 0; t <= 8; ++t) {
        int error = 0;
        ASSERT_EQ(q.OpenTable(t, tables[t], error), 0) << t;
        ASSERT_EQ(q.OpenTable(t + 52, templates[t], error), 0) << t;
    }

    // Picture pictures of layout 100 (table 7), written in the layout program's half-width spelling.
    QuorlanRecordset& pictures = tables[7];
    for (const auto& [frame, index] : {std::pair{2, 1}, {1, 2}, {1, 1}}) {
        pictures->addNew();
        pictures->setValue(QStringLiteral("レイアウトコード"), 100);
        pictures->setValue(QStringLiteral("左右タイプ"), 1);
        pictures->setValue(QStringLiteral("フレームコード"), frame);
        pictures->setValue(QStringLiteral("インデックス№"), index);
        pictures->setValue(QStringLiteral("左上X座標"), frame * 10 + index);
        pictures->update();
    }
    ASSERT_EQ(q.SeekFirst(7, pictures, {100, 1, 1}), 0);
    QList<double> read;
    do {
        if (pictures->value(QStringLiteral("フレームコード")).toInt() != 1) break;
        read << pictures->value(QStringLiteral("左上Ｘ座標")).toDouble();
    } while (q.MoveRecord(7, 1, pictures) == 0);
    EXPECT_EQ(read, (QList<double>{11, 12}));
    EXPECT_EQ(q.SeekRow(7, pictures, {101}), 1);
    EXPECT_EQ(q.MoveRecord(55, 3, templates[3]), 0) << "the template library ships its layouts";

    for (int t = 0; t <= 8; ++t) {
        q.CloseTable(t);
        q.CloseTable(t + 52);
    }
    EXPECT_EQ(q.CloseDatabase(3, 0), 0);
    EXPECT_EQ(q.CloseDatabase(0, 0), 0);

    // Reopened to change a table definition: a column appended to the definition is a column.
    flag = -1;
    ASSERT_EQ(q.OpenDatabase(0, path, flag), 0);
    QuorlanTableDef def;
    int error = 0;
    q.GetTableDef(8, def, error);
    ASSERT_EQ(error, 0);
    db::FieldInfo field;
    field.name = QStringLiteral("新しい列");
    field.type = db::FieldType::Integer;
    ASSERT_TRUE(def.AppendField(field)) << qPrintable(def.lastError());
    EXPECT_EQ(q.CloseDatabase(0, 0), 0);

    flag = 0;
    ASSERT_EQ(q.OpenDatabase(0, path, flag), 0);
    QuorlanRecordset rows, again;
    ASSERT_EQ(q.OpenTable(8, rows, error), 0);
    EXPECT_GE(rows->fieldIndex(QStringLiteral("新しい列")), 0);
    ASSERT_EQ(q.OpenTable(7, again, error), 0);
    EXPECT_EQ(again->recordCount(), 3) << "the kept layout is in the file";
}
