// The database engine's storage form: a value made from the input (a text taken as UTF-16, a
// text taken as UTF-8, an integer, a boolean, a date from its parts) converted for every field
// type by the recordset's edit buffer (written over an earlier value) and by the general
// conversion, which must agree; a text bound into SQLite from the edit buffer is held as its
// UTF-8, or is refused when it holds half of a surrogate pair.
#include "dberror.h"
#include "fuzzsupport.h"
#include "values.h"

#include <QDateTime>
#include <sqlite3.h>

namespace {

bool hasUnpairedSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        else if (c.isSurrogate()) return true;
    }
    return false;
}

template <typename T>
T take(const uint8_t*& data, size_t& size)
{
    T v{};
    const size_t n = std::min(size, sizeof v);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

QVariant valueOf(const uint8_t* data, size_t size)
{
    if (size == 0) return {};
    const uint8_t kind = take<uint8_t>(data, size);
    switch (kind % 6) {
    case 0: return fuzz::utf16(data, size);
    case 1: return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    case 2: return take<int>(data, size);
    case 3: return bool(take<uint8_t>(data, size) & 1);
    case 4: {
        const int year = take<int16_t>(data, size);
        const int month = take<uint8_t>(data, size) % 14;
        const int day = take<uint8_t>(data, size) % 33;
        const int hour = take<uint8_t>(data, size) % 25;
        const int minute = take<uint8_t>(data, size) % 61;
        const int second = take<uint8_t>(data, size) % 61;
        const int ms = take<uint16_t>(data, size) % 1001;
        const uint8_t zone = take<uint8_t>(data, size) % 3;
        const QDate d(year, month, day);
        const QTime t(hour, minute, second, ms);
        if (zone == 1) return QDateTime(d, t, Qt::UTC);
        if (zone == 2) return QDateTime(d, t, Qt::OffsetFromUTC, 9 * 3600);
        return QDateTime(d, t);
    }
    default: return QVariant(QMetaType::fromType<QString>());  // a typed Null
    }
}

// One statement on a database in memory that hands back what was bound.
sqlite3_stmt* echo()
{
    static sqlite3_stmt* st = [] {
        sqlite3* h = nullptr;
        sqlite3_open(":memory:", &h);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, "SELECT ?1", -1, &s, nullptr);
        return s;
    }();
    return st;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QVariant v = valueOf(data, size);
    const QString field = QStringLiteral("F");
    using db::FieldType;
    for (FieldType type : {FieldType::Boolean, FieldType::Byte, FieldType::Integer, FieldType::Long, FieldType::Currency, FieldType::Single,
                           FieldType::Double, FieldType::Date, FieldType::Text, FieldType::Memo, FieldType::Binary}) {
        QVariant general;
        int generalError = 0;
        try {
            general = db::detail::toStorage(v, type, field);
        } catch (const db::DbError& e) {
            generalError = e.number();
        }
        FUZZ_CHECK(generalError == 0 || generalError == db::ErrTypeConversion);
        // An empty slot, and one holding a date text of its own that may be written over.
        for (const QVariant& before : {QVariant(), QVariant(QString::fromLatin1("2000-01-01 00:00:00"))}) {
            QVariant slot = before;
            int error = 0;
            try {
                db::detail::setStorage(slot, v, type, field);
            } catch (const db::DbError& e) {
                error = e.number();
            }
            FUZZ_CHECK(error == generalError);
            if (error) {
                FUZZ_CHECK(slot == before);
                continue;
            }
            FUZZ_CHECK(slot.isValid() == general.isValid());
            FUZZ_CHECK(slot.typeId() == general.typeId());
            FUZZ_CHECK(slot == general);
            if (type != FieldType::Text || slot.typeId() != QMetaType::QString) continue;
            // The text as the edit buffer binds it.
            const QString text = slot.toString();
            const QVariant* refs[] = {&slot};
            sqlite3_stmt* st = echo();
            try {
                db::detail::bindValues(st, refs, 1);
            } catch (const db::DbError& e) {
                FUZZ_CHECK(e.number() == db::ErrTypeConversion);
                FUZZ_CHECK(hasUnpairedSurrogate(text));
                continue;
            }
            FUZZ_CHECK(!hasUnpairedSurrogate(text));
            FUZZ_CHECK(sqlite3_step(st) == SQLITE_ROW);
            // Compared as the UTF-8 SQLite holds: its own UTF-16 reading turns U+FFFE and U+FFFF
            // into U+FFFD.
            const QByteArray back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
            FUZZ_CHECK(back == text.toUtf8());
            sqlite3_reset(st);
        }
    }
    return 0;
}
