// Values in the form the files hold them: the edit buffer's conversion (written over the value
// set before) against the general one, and dates written through rows edited one after another.
#include "dbtestutil.h"
#include "values.h"

#include <sqlite3.h>


using namespace dbtest;
using db::FieldType;

namespace {

// Leaving out the time gives midnight. The result is in local time; the cases about other zones
// build their QDateTime themselves.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)); }

// One value set on a field of the given type and what must be stored for it. A refused case must
// fail with ErrTypeConversion.
struct StorageCase {
    const char* name;
    FieldType type;
    QVariant value;
    QVariant expected;  // invalid: Null; ignored when refused
    bool refused = false;
};

// Most limits are tried on both sides, such as 255 and 256 for a byte. An empty string stays an
// empty text, while a variant that is itself null becomes Null. Text is trimmed and a fraction in
// it is cut, so " 42 " gives 42 and "2.5" gives 2. Any nonzero number turns a Boolean into -1.
// Expected integers are qlonglong because the test compares the type as well as the value.
const StorageCase kStorageCases[] = {
    {"text", FieldType::Text, QStringLiteral("工種①"), QStringLiteral("工種①")},
    {"empty text", FieldType::Memo, QString(), QString()},
    {"typed null text", FieldType::Text, QVariant(QMetaType::fromType<QString>()), QVariant()},
    {"null", FieldType::Long, QVariant(), QVariant()},
    {"number into text", FieldType::Text, 12, QStringLiteral("12")},
    {"long at its top", FieldType::Long, INT32_MAX, qlonglong(INT32_MAX)},
    {"long at its bottom", FieldType::Long, INT32_MIN, qlonglong(INT32_MIN)},
    {"integer at its bottom", FieldType::Integer, -32768, qlonglong(-32768)},
    {"integer past its top", FieldType::Integer, 32768, {}, true},
    {"byte at its top", FieldType::Byte, 255, qlonglong(255)},
    {"byte below zero", FieldType::Byte, -1, {}, true},
    {"byte past its top", FieldType::Byte, 256, {}, true},
    {"text into long", FieldType::Long, QStringLiteral(" 42 "), qlonglong(42)},
    {"fraction as text into integer", FieldType::Integer, QStringLiteral("2.5"), qlonglong(2)},
    {"text far past any integer", FieldType::Long, QStringLiteral("77777777777777777776"), {}, true},
    {"infinity as text", FieldType::Byte, QStringLiteral("inf"), {}, true},
    {"true", FieldType::Boolean, true, qlonglong(-1)},
    {"false", FieldType::Boolean, false, qlonglong(0)},
    {"number into boolean", FieldType::Boolean, 3, qlonglong(-1)},
    // Unsigned values, as the byte and flag setters pass them.
    {"unsigned byte", FieldType::Byte, 255u, qlonglong(255)},
    {"unsigned past a byte", FieldType::Byte, 256u, {}, true},
    {"unsigned past an integer", FieldType::Integer, 32768u, {}, true},
    {"unsigned past a long", FieldType::Long, 2147483648u, {}, true},
    {"unsigned flag off", FieldType::Boolean, 0u, qlonglong(0)},
    {"unsigned flag on", FieldType::Boolean, 255u, qlonglong(-1)},
    {"date", FieldType::Date, at(2024, 2, 29, 13, 45, 10), QStringLiteral("2024-02-29 13:45:10")},
    {"milliseconds dropped", FieldType::Date, at(2024, 12, 31, 23, 59, 59, 999), QStringLiteral("2024-12-31 23:59:59")},
    {"first year", FieldType::Date, at(1, 1, 1), QStringLiteral("0001-01-01 00:00:00")},
    {"last four-digit year", FieldType::Date, at(9999, 12, 31, 23, 59, 59), QStringLiteral("9999-12-31 23:59:59")},
    {"five-digit year", FieldType::Date, at(10000, 1, 1), QStringLiteral("10000-01-01 00:00:00")},
    {"year before 1", FieldType::Date, at(-1, 6, 15), QStringLiteral("-001-06-15 00:00:00")},
    {"Jet's day zero", FieldType::Date, at(1899, 12, 30), QStringLiteral("1899-12-30 00:00:00")},
    // A date keeps its own clock time, in whatever zone it was given.
    {"UTC", FieldType::Date, QDateTime(QDate(2024, 1, 1), QTime(0, 0, 5), Qt::UTC), QStringLiteral("2024-01-01 00:00:05")},
    {"nine hours east", FieldType::Date, QDateTime(QDate(2023, 7, 7), QTime(21, 0), Qt::OffsetFromUTC, 9 * 3600),
     QStringLiteral("2023-07-07 21:00:00")},
    {"date without time", FieldType::Date, QDate(2024, 3, 1), QStringLiteral("2024-03-01 00:00:00")},
    {"date as text", FieldType::Date, QStringLiteral("2023/1/5 8:05"), QStringLiteral("2023-01-05 08:05:00")},
    {"invalid date", FieldType::Date, QDateTime(), {}, true},
    {"impossible day", FieldType::Date, QStringLiteral("2024/2/30"), {}, true},
};

// The slot as a recordset's edit buffer leaves it: empty, or holding the date set before.
const QVariant kSlotsBefore[] = {QVariant(), QStringLiteral("2000-01-01 00:00:00"), qlonglong(5)};

}  // namespace

// Both conversions are held to the table and to each other, so a change to the rules of one has to
// be made in the other too.
TEST(StorageForm, EditBufferConvertsAsTheGeneralConversion)
{
    for (const StorageCase& c : kStorageCases) {
        const QString field = QStringLiteral("F");
        // 0 stands for no error, the same value the checks below expect from errorOf when a
        // conversion succeeds.
        int generalError = 0;
        QVariant general;
        try {
            general = db::detail::toStorage(c.value, c.type, field);
        } catch (const db::DbError& e) {
            generalError = e.number();
        }
        EXPECT_EQ(generalError, c.refused ? db::ErrTypeConversion : 0) << c.name;
        if (!c.refused) {
            // The type is compared separately because QVariant treats an int and a qlonglong of
            // equal value as equal; a wrong storage type would otherwise pass.
            EXPECT_EQ(general.typeId(), c.expected.typeId()) << c.name;
            EXPECT_EQ(general, c.expected) << c.name;
        }
        // Every case runs over an empty slot, a date text and a number, since writing over an old
        // value may take another path than filling an empty slot.
        for (const QVariant& before : kSlotsBefore) {
            QVariant slot = before;
            const int error = errorOf([&] { db::detail::setStorage(slot, c.value, c.type, field); });
            EXPECT_EQ(error, generalError) << c.name;
            if (c.refused) {
                // The value must be checked before the slot is touched: a failed setValue may not
                // cost the row the value set earlier.
                EXPECT_EQ(slot, before) << c.name << ": a refused value leaves the slot as it was";
                continue;
            }
            EXPECT_EQ(slot.isValid(), c.expected.isValid()) << c.name;
            EXPECT_EQ(slot.typeId(), c.expected.typeId()) << c.name;
            EXPECT_EQ(slot, c.expected) << c.name << " over " << before.toString().toStdString();
        }
    }
}

// Qt strings and variants share their data until one of them is changed. Writing a new date into
// the old text in place is therefore only allowed when nobody else holds that text.
TEST(StorageForm, DateTextHeldElsewhereIsNotWrittenOver)
{
    QVariant slot;
    db::detail::setStorage(slot, at(2020, 5, 6, 7, 8, 9), FieldType::Date, QStringLiteral("F"));
    // Two kinds of holder are tried: a copy of the whole variant here, and the string taken out of
    // it on the next line. Both must still show the 2020 date after the slot is set again.
    const QVariant copy = slot;
    const QString text = slot.toString();
    db::detail::setStorage(slot, at(2021, 1, 2, 3, 4, 5), FieldType::Date, QStringLiteral("F"));
    EXPECT_EQ(copy.toString(), QStringLiteral("2020-05-06 07:08:09"));
    EXPECT_EQ(text, QStringLiteral("2020-05-06 07:08:09"));
    EXPECT_EQ(slot.toString(), QStringLiteral("2021-01-02 03:04:05"));
}

// Rows edited one after another through each kind of updatable recordset (rows held or read
// again, writes logged in a workspace transaction or not): each row keeps the date, number and
// text set on it, in the file and as the recordset reads it.
TEST(StorageForm, RowsEditedOneAfterAnotherKeepTheirOwnValues)
{
    struct Kind {
        const char* name;
        bool workspace;
        const char* source;
        db::RecordsetType type;
    };
    const Kind kinds[] = {
        {"dynaset", false, "SELECT * FROM T ORDER BY k", db::RecordsetType::Dynaset},
        {"dynaset in a workspace transaction", true, "SELECT * FROM T ORDER BY k", db::RecordsetType::Dynaset},
        {"table in key order", false, "T", db::RecordsetType::Table},
    };
    int n = 0;
    for (const Kind& kind : kinds) {
        // Each kind gets its own file, so no kind can pass on rows written by the one before.
        const QString file = path(QStringLiteral("dates%1.mdb").arg(++n));
        db::Database::create(file);
        {
            db::Database d;
            d.open(file);
            db::TableDef t(QStringLiteral("T"));
            t.appendField({QStringLiteral("k"), FieldType::Long});
            t.appendField({QStringLiteral("Shot"), FieldType::Date});
            t.appendField({QStringLiteral("Flag"), FieldType::Boolean});
            t.appendField({QStringLiteral("Name"), FieldType::Text, 20});
            t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("k")}, true, true});
            d.createTable(t);
            // Only the key is filled in; the other fields stay Null until the edits below, so the
            // values found later can only come from those edits.
            for (int k = 1; k <= 3; ++k) d.execute(QStringLiteral("INSERT INTO T (k) VALUES (?)"), {k});
        }
        // Both the day and the minute follow k, so row 2 holds 2024-04-02 09:02:00 and a date that
        // slipped into a neighbouring row shows at once.
        auto shotOf = [](int k) { return at(2024, 4, k, 9, k, 0); };
        QVariantList seen;
        {
            // The workspace is declared before the database and the recordset, so it is destroyed
            // after them.
            db::Workspace ws;
            // A workspace hands out a database that is already open; one made directly has to be
            // opened on the next line.
            std::shared_ptr<db::Database> d = kind.workspace ? ws.openDatabase(file) : std::make_shared<db::Database>();
            if (!kind.workspace) d->open(file);
            if (kind.workspace) ws.begin();
            auto rs = d->openRecordset(QString::fromLatin1(kind.source), kind.type);
            // The key order makes the counter k below agree with the k stored in each row, as
            // ORDER BY does for the dynasets.
            if (kind.type == db::RecordsetType::Table) rs->setIndex(QStringLiteral("PrimaryKey"));
            // There is no moveFirst, so the recordset must already stand on its first row. If it
            // did not, rows would be skipped and the comparison with the expected list would fail.
            for (int k = 1; !rs->isEOF(); rs->moveNext(), ++k) {
                rs->edit();
                rs->setValue(QStringLiteral("Shot"), shotOf(k));
                rs->setValue(QStringLiteral("Flag"), k % 2 == 1);
                rs->setValue(QStringLiteral("Name"), QStringLiteral("写真%1").arg(k));
                // What the buffer holds reads as what was set, before and after the write.
                EXPECT_EQ(rs->value(QStringLiteral("Shot")).toDateTime(), shotOf(k)) << kind.name;
                rs->update();
            }
            // This second pass goes through the same recordset, for the workspace kind before the
            // commit, so it must show the writes of the open transaction.
            for (rs->moveFirst(); !rs->isEOF(); rs->moveNext()) seen << rs->value(QStringLiteral("Shot")) << rs->value(QStringLiteral("Flag"));
            // The commit has to come before the file is read below, because another connection
            // sees only committed rows.
            if (kind.workspace) ws.commit();
        }
        const QVariantList expected = {shotOf(1), true, shotOf(2), false, shotOf(3), true};
        EXPECT_EQ(seen, expected) << kind.name;
        // As another program reads the file.
        sqlite3* h = nullptr;
        // A plain SQLite handle goes around the library's own conversion and shows the stored form
        // itself: dates as text and true as -1.
        ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT k, typeof(Shot), Shot, Flag, Name FROM T ORDER BY k", -1, &st, nullptr), SQLITE_OK);
        QStringList fileRows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cols;
            for (int c = 0; c < 5; ++c) cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            fileRows << cols.join(QLatin1Char('|'));
        }
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has an open statement.
        sqlite3_finalize(st);
        sqlite3_close(h);
        EXPECT_EQ(fileRows, QStringList({QStringLiteral("1|text|2024-04-01 09:01:00|-1|写真1"), QStringLiteral("2|text|2024-04-02 09:02:00|0|写真2"),
                                          QStringLiteral("3|text|2024-04-03 09:03:00|-1|写真3")}))
            << kind.name;
    }
}
