/*
 * Converts values between QVariant, the form stored in the SQLite file, and the parameters and
 * result columns of statements. On the way in, toStorage or its quicker counterpart setStorage
 * fits a value to its field type or throws, and bindValues hands a whole row to a statement. Texts
 * are encoded into a buffer of the thread which the next bindValues call overwrites, so a
 * statement must be done with its values by then. On the way back, readColumn builds the value for
 * the field type, using dateFromStorage for dates. Null travels as an invalid QVariant and True as
 * -1.
 */
#include "values.h"
#include "argtext.h"

#include "dberror.h"

#include <QDateTime>
#include <QRegularExpression>
#include <memory>
#include <vector>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>

namespace db {

namespace {
// "yyyy-MM-dd hh:mm:ss" into 19 characters; false for a year outside 0..9999.
template <typename Char>
bool formatDate(const QDate& d, const QTime& t, Char* p)
{
    // One conversion from the day number for all three parts.
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    // Checked before anything is written, so after false the caller's buffer is unchanged;
    // setStorage relies on this when it writes over an existing text.
    if (year < 0 || year > 9999) return false;
    auto put = [](Char* at, int value, int digits) {
        // Filled from the last digit backwards, with leading zeros: 7 in two digits puts '7' and
        // then '0' in front of it.
        for (int k = digits - 1; k >= 0; --k, value /= 10) at[k] = Char('0' + value % 10);
    };
    put(p, year, 4);
    p[4] = '-';
    put(p + 5, month, 2);
    p[7] = '-';
    put(p + 8, day, 2);
    p[10] = ' ';
    put(p + 11, t.hour(), 2);
    p[13] = ':';
    put(p + 14, t.minute(), 2);
    p[16] = ':';
    put(p + 17, t.second(), 2);
    return true;
}
}  // namespace

QString dateToStorage(const QDateTime& dt)
{
    // Hand-made: QDateTime::toString with a format, and even snprintf, are slow for bulk writes.
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out(19, Qt::Uninitialized);
    if (formatDate(d, t, reinterpret_cast<char16_t*>(out.data()))) return out;
    // Only for years that do not fit four digits: 12345 gives a text of 20 characters instead of
    // 19.
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buf, n);
}

QDateTime dateFromStorage(const QVariant& stored)
{
    if (stored.isNull()) return {};
    const int tid = stored.typeId();
    if (tid == QMetaType::QDateTime) return stored.toDateTime();
    if (tid == QMetaType::QDate) return QDateTime(stored.toDate(), QTime(0, 0));
    if (tid == QMetaType::Double || tid == QMetaType::LongLong || tid == QMetaType::Int) {
        // Jet day number: days since 1899-12-30, the fraction is the time of day.
        const double d = stored.toDouble();
        const double days = std::floor(d);
        // Rounded to whole seconds. 2.5 is two days after the base date plus 43200 seconds,
        // 1900-01-01 12:00:00. A fraction that rounds up to 86400 seconds carries into the next
        // day through addSecs.
        const qint64 secs = qRound64((d - days) * 86400.0);
        return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0)).addSecs(secs);
    }
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?(?:\\.\\d*)?)?\\s*$"));
    const auto m = re.match(stored.toString());
    if (!m.hasMatch()) return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups missing from the text are empty and convert to 0, so "2024/3/5" means midnight of
    // 2024-03-05. Decimals of a second are matched but dropped.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits only; "2024-02-30" or an hour of 25 is turned away here. Like
    // unreadable text it gives an invalid QDateTime, not an exception.
    if (!d.isValid() || !t.isValid()) return {};
    return QDateTime(d, t);
}

namespace detail {

// QVariant::isNull is true also for an invalid value.
QVariant toStorage(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return qlonglong(v.toBool() ? -1 : 0);
    case QMetaType::QDateTime: return dateToStorage(v.toDateTime());
    case QMetaType::QDate: return dateToStorage(QDateTime(v.toDate(), QTime(0, 0)));
    // A time alone is put on day 0 of the Jet calendar, the same moment that dateFromStorage gives
    // for a number between 0 and 1.
    case QMetaType::QTime: return dateToStorage(QDateTime(QDate(1899, 12, 30), v.toTime()));
    case QMetaType::Float: return double(v.toFloat());
    default: return v;
    }
}

namespace {
[[noreturn]] void conversionError(const QString& field, const QVariant& v)
{
    throw DbError(ErrTypeConversion, QStringLiteral("Data type conversion error: the value \"%1\" does not fit the field \"%2\".")
                                         .arg(v.toString(), field));
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Brings any value to an integer within lo..hi or throws. The branches only find n and whether it
// could be read; the common check at the end applies the field's limits, which the Int, LongLong
// and Bool branches have not looked at.
qlonglong integerOf(const QVariant& v, const QString& field, qlonglong lo, qlonglong hi)
{
    bool ok = false;
    qlonglong n = 0;
    if (v.typeId() == QMetaType::Int) {
        n = *static_cast<const int*>(v.constData());
        ok = true;
    } else if (v.typeId() == QMetaType::LongLong) {
        n = *static_cast<const qlonglong*>(v.constData());
        ok = true;
    } else if (v.typeId() == QMetaType::Bool) {
        // Has to come before the isNumeric branch, which also accepts Bool but would make True 1
        // instead of -1. As -1 lies below the range of a Byte field, True is refused there.
        n = v.toBool() ? -1 : 0;
        ok = true;
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // Jet rounds half to even when a fraction goes into an integer field.
        const double r = std::nearbyint(d);
        // The limits are tested on the rounded value: for a Byte field 255.4 becomes 255 and fits,
        // 255.5 becomes 256 and is refused. 2.5 gives 2 and 3.5 gives 4.
        ok = std::isfinite(d) && r >= double(lo) && r <= double(hi);
        n = qlonglong(r);
    } else if (isNumeric(v)) {
        n = v.toLongLong(&ok);
    } else {
        // Whole numbers are read as integers first, which keeps all their digits; "2.5" fails that
        // and goes through double. An empty text fails both and is refused rather than stored as
        // 0.
        const QString s = v.toString().trimmed();
        n = s.toLongLong(&ok);
        if (!ok) {
            // Checked before the conversion: a number past the range of qlonglong ("1e30",
            // "inf") has no integer to convert to.
            const double d = s.toDouble(&ok);
            const double r = std::nearbyint(d);
            ok = ok && std::isfinite(d) && r >= double(lo) && r <= double(hi);
            if (ok) n = qlonglong(r);
        }
    }
    if (!ok || n < lo || n > hi) conversionError(field, v);
    return n;
}

double doubleOf(const QVariant& v, const QString& field)
{
    bool ok = false;
    const double d = v.typeId() == QMetaType::Bool ? (v.toBool() ? -1.0 : 0.0) : (isNumeric(v) ? v.toDouble(&ok) : v.toString().trimmed().toDouble(&ok));
    if (v.typeId() == QMetaType::Bool) return d;
    if (!ok || !std::isfinite(d)) conversionError(field, v);
    return d;
}
}  // namespace

QVariant toStorage(const QVariant& v, FieldType type, const QString& field)
{
    // Null is accepted for every field type, so the conversions below never see one.
    if (v.isNull()) return {};
    // Texts into text fields, the usual case, as they are.
    if ((type == FieldType::Text || type == FieldType::Memo) && v.typeId() == QMetaType::QString) return v;
    switch (type) {
    case FieldType::Boolean: {
        if (v.typeId() == QMetaType::Bool) return qlonglong(v.toBool() ? -1 : 0);
        // Any number other than 0 counts as True and is stored as -1, so a stored flag has just
        // two values. Numeric texts follow the same rule further down: "2" gives -1, "0" gives 0,
        // "abc" throws.
        if (isNumeric(v)) return qlonglong(v.toDouble() != 0.0 ? -1 : 0);
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
            return qlonglong(-1);
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            return qlonglong(0);
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok) conversionError(field, v);
        return qlonglong(d != 0.0 ? -1 : 0);
    }
    case FieldType::Byte: return integerOf(v, field, 0, 255);
    case FieldType::Integer: return integerOf(v, field, -32768, 32767);
    case FieldType::Long: return integerOf(v, field, INT32_MIN, INT32_MAX);
    // Four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, and is stored as
    // 1.2346.
    case FieldType::Currency: return std::round(doubleOf(v, field) * 10000.0) / 10000.0;
    // Passing through float drops the digits a Single cannot hold, so the stored double is exactly
    // the value readColumn turns back into a float.
    case FieldType::Single: return double(float(doubleOf(v, field)));
    case FieldType::Double: return doubleOf(v, field);
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime* dt = static_cast<const QDateTime*>(v.constData());
            if (!dt->isValid()) conversionError(field, v);
            return dateToStorage(*dt);
        }
        // Texts are parsed and written again in the one storage format, "2024/3/5" becoming
        // "2024-03-05 00:00:00". Stored dates with four-digit years therefore sort and compare as
        // text in date order.
        const QDateTime dt = dateFromStorage(v.typeId() == QMetaType::QString ? QVariant(v.toString()) : v);
        if (!dt.isValid()) conversionError(field, v);
        return dateToStorage(dt);
    }
    case FieldType::Binary:
    case FieldType::LongBinary:
        // Byte arrays go in unchanged; anything else is stored as the UTF-8 bytes of its text
        // form.
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
    case FieldType::Text:
    case FieldType::Memo:
        // In a text field a flag becomes the word, not the -1 that a Boolean field or an untyped
        // value gets.
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) return toStorage(v).toString();
        return v.toString();
    }
    // For a type number outside the enum, such as the 0 of a column without a declared type: the
    // value is converted by its own type alone.
    return toStorage(v);
}

namespace {
// The value's type id without QVariant's out-of-line metaType() call (several per value add up
// in bulk writes).
int typeOf(const QVariant& v) { return v.data_ptr().typeId(); }
}  // namespace

// Leaves in slot what toStorage would return for the same arguments. A shortcut that does not
// apply must fall through to the last line and never refuse a value itself, because toStorage
// there decides and throws the error naming the field.
void setStorage(QVariant& slot, const QVariant& v, FieldType type, const QString& field)
{
    // The usual values go into their usual fields without a QVariant made and dropped for each;
    // anything else (Nulls, conversions, refusals) through toStorage.
    if (!v.data_ptr().is_null) {
        const int t = typeOf(v);
        switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (t == QMetaType::QString) return slot.setValue(*static_cast<const QString*>(v.constData()));
            break;
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
            if (t == QMetaType::Int) {
                const int n = *static_cast<const int*>(v.constData());
                const int lo = type == FieldType::Byte ? 0 : (type == FieldType::Integer ? -32768 : INT32_MIN);
                const int hi = type == FieldType::Byte ? 255 : (type == FieldType::Integer ? 32767 : INT32_MAX);
                // A number out of range, such as 300 for a Byte, leaves the switch without
                // touching slot and is refused by toStorage.
                if (n >= lo && n <= hi) return slot.setValue(qlonglong(n));
            } else if (t == QMetaType::UInt) {
                // A byte as its setter passes it.
                const uint n = *static_cast<const uint*>(v.constData());
                const uint hi = type == FieldType::Byte ? 255 : (type == FieldType::Integer ? 32767 : uint(INT32_MAX));
                if (n <= hi) return slot.setValue(qlonglong(n));
            }
            break;
        case FieldType::Boolean:
            if (t == QMetaType::Bool) return slot.setValue(qlonglong(*static_cast<const bool*>(v.constData()) ? -1 : 0));
            // A flag as its setter passes it (its low byte).
            if (t == QMetaType::UInt) return slot.setValue(qlonglong(*static_cast<const uint*>(v.constData()) != 0 ? -1 : 0));
            break;
        case FieldType::Date:
            if (t == QMetaType::QDateTime) {
                const QDateTime* dt = static_cast<const QDateTime*>(v.constData());
                if (!dt->isValid()) break;
                const QDate d = dt->date();
                const QTime tm = dt->time();
                // The text of the last date set here is written over when nobody else holds it.
                if (typeOf(slot) == QMetaType::QString && slot.isDetached()) {
                    // Both levels of sharing are tested, the variant and the text inside it:
                    // writing into a text that another copy still holds would change that copy
                    // too.
                    QString* s = static_cast<QString*>(const_cast<void*>(slot.constData()));
                    if (s->size() == 19 && s->isDetached() && formatDate(d, tm, reinterpret_cast<char16_t*>(s->data()))) return;
                }
                QString text(19, Qt::Uninitialized);
                if (formatDate(d, tm, reinterpret_cast<char16_t*>(text.data()))) return slot.setValue(std::move(text));
            }
            break;
        default:
            break;
        }
    }
    slot = toStorage(v, type, field);
}

namespace {
// Binds one value. With stable = true the value outlives the statement's run, so texts and bytes
// are bound in place; otherwise SQLite copies them.
// Bytes for the texts of one bindValues call, bound in place: blocks that never move while the
// call fills them, reused by the next call.
struct Arena {
    // The vectors may grow while a row is bound, but they hold only pointers, so bytes already
    // given to SQLite stay where they are. sizes runs parallel to blocks; block and used mark the
    // next free byte.
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<size_t> sizes;
    size_t block = 0, used = 0;
    void reset()
    {
        block = 0;
        used = 0;
    }
    char* take(size_t n)
    {
        // With no block allocated yet, block equals blocks.size() and the request goes to
        // takeNext.
        if (block < blocks.size() && used + n <= sizes[block]) {
            char* p = blocks[block].get() + used;
            used += n;
            return p;
        }
        return takeNext(n);
    }
    char* takeNext(size_t n)
    {
        // Moves past blocks with too little room left; their remaining bytes stay unused until the
        // next reset.
        while (block < blocks.size() && used + n > sizes[block]) {
            ++block;
            used = 0;
        }
        if (block == blocks.size()) {
            // A block has at least 65536 bytes, more when one text needs it: 30000 UTF-16 units
            // ask for 90001 bytes and get a block of that size.
            const size_t size = std::max<size_t>(n, 64 * 1024);
            blocks.emplace_back(new char[size]);
            sizes.push_back(size);
            used = 0;
        }
        char* p = blocks[block].get() + used;
        used += n;
        return p;
    }
    // Valid only for the most recent take, as it just moves the end of the current block back.
    void giveBack(size_t n) { used -= n; }
};

// UTF-8 of a text into out (room for 3 bytes per UTF-16 unit); nullptr when the text holds half
// of a surrogate pair. Hand-made: the general encoder's set-up costs more than a short text.
char* toUtf8(const QString& s, char* out)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* const end = p + s.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            // Each half carries ten bits. D83D DE00 gives 0x3D << 10 = 0xF400, plus 0x200 and
            // 0x10000, which is U+1F600. Its four bytes come from two units, so three bytes per
            // unit remain enough room.
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            return nullptr;
        }
    }
    return out;
}

// i counts from 1, as SQLite numbers parameters. Values made by a conversion in here are
// temporaries, so they are bound again with stable = false and without the arena, which makes
// SQLite copy them.
void bindOne(sqlite3_stmt* stmt, int i, const QVariant& v, bool stable, Arena* arena = nullptr)
{
    const auto how = stable ? SQLITE_STATIC : SQLITE_TRANSIENT;
    int rc = SQLITE_OK;
    // A null pointer held by a QVariant (isNull too) is bound as Null by toStorage below.
    if (v.data_ptr().is_null) {
        rc = sqlite3_bind_null(stmt, i);
    } else {
        switch (typeOf(v)) {
        case QMetaType::Bool: rc = sqlite3_bind_int(stmt, i, v.toBool() ? -1 : 0); break;
        case QMetaType::Int: rc = sqlite3_bind_int(stmt, i, *static_cast<const int*>(v.constData())); break;
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
        case QMetaType::SChar: case QMetaType::UChar:
            rc = sqlite3_bind_int(stmt, i, v.toInt());
            break;
        case QMetaType::LongLong: rc = sqlite3_bind_int64(stmt, i, *static_cast<const qlonglong*>(v.constData())); break;
        case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
            rc = sqlite3_bind_int64(stmt, i, v.toLongLong());
            break;
        case QMetaType::Double: case QMetaType::Float: rc = sqlite3_bind_double(stmt, i, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray* b = static_cast<const QByteArray*>(v.constData());
            // SQLite takes a null pointer as Null, so a byte array without data is bound through
            // "" to stay an empty value.
            rc = sqlite3_bind_blob64(stmt, i, b->isNull() ? "" : b->constData(), sqlite3_uint64(b->size()), how);
            break;
        }
        case QMetaType::QString: {
            const QString* s = static_cast<const QString*>(v.constData());
            if (arena) {
                // UTF-8 into the caller's buffer (sized beforehand, so it does not move): SQLite
                // stores UTF-8 and would otherwise convert and copy each text itself.
                const size_t room = size_t(s->size()) * 3 + 1;
                char* begin = arena->take(room);
                char* end = toUtf8(*s, begin);
                // Room was taken for the longest possible encoding and the rest goes back: "abc"
                // takes 10 bytes, uses 3 and returns 7. A refused text returns everything before
                // the throw.
                arena->giveBack(end ? room - size_t(end - begin) : room);
                if (!end)
                    throw DbError(ErrTypeConversion, QStringLiteral("Data type conversion error: the text \"%1\" holds half of a "
                                                                    "surrogate pair (a broken character) and cannot be stored.")
                                                         .arg(s->left(40)));
                rc = sqlite3_bind_text(stmt, i, begin, int(end - begin), SQLITE_STATIC);
                break;
            }
            rc = sqlite3_bind_text16(stmt, i, s->isNull() ? static_cast<const void*>(u"") : static_cast<const void*>(s->utf16()), int(s->size() * 2), how);
            break;
        }
        case QMetaType::QDateTime:
            if (arena) {
                const QDateTime* dt = static_cast<const QDateTime*>(v.constData());
                char* p = arena->take(19);
                if (!formatDate(dt->date(), dt->time(), p)) {
                    // A year that needs more or fewer than 19 characters goes through
                    // dateToStorage instead, whose text SQLite copies.
                    arena->giveBack(19);
                    return bindOne(stmt, i, toStorage(v), false);
                }
                rc = sqlite3_bind_text(stmt, i, p, 19, SQLITE_STATIC);
                break;
            }
            [[fallthrough]];
        default: {
            const QVariant st = toStorage(v);
            // This is what ends the recursion: it goes on only when toStorage gave another type,
            // as QDate does by becoming a text. A type it leaves alone is bound as its text form.
            if (st.typeId() != v.typeId()) return bindOne(stmt, i, st, false);
            const QString s = v.toString();
            rc = sqlite3_bind_text16(stmt, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) throw DbError::fromCode(rc, QString::fromUtf8(sqlite3_errstr(rc)), QString::fromUtf8(sqlite3_sql(stmt)));
}
}  // namespace

// SQLite copies texts and bytes here, so v may be gone before the statement runs.
void bindValue(sqlite3_stmt* stmt, int i, const QVariant& v) { bindOne(stmt, i, v, false); }

namespace {
void checkParameterCount(sqlite3_stmt* stmt, int given, int wanted)
{
    // Checked before anything is bound, because SQLite would not complain itself: it runs a
    // parameter without a value as Null.
    if (given < wanted)
        throw DbError(ErrTooFewParameters, QStringLiteral("Too few parameters. Expected %1, got %2. [%3]")
                                               .arg(rz::argText(wanted), rz::argText(given), rz::argText(QString::fromUtf8(sqlite3_sql(stmt)))));
    if (given > wanted)
        throw DbError(ErrInvalidArgument, QStringLiteral("Too many parameters. Expected %1, got %2. [%3]")
                                              .arg(rz::argText(wanted), rz::argText(given), rz::argText(QString::fromUtf8(sqlite3_sql(stmt)))));
}

// One buffer for every text of the row: bytes are bound in place, without a copy per value.
Arena& rowArena()
{
    // One arena per thread, so threads do not disturb each other. Within a thread, the reset hands
    // the bytes of the previous bindValues call to this one; the statement bound then must no
    // longer need them.
    thread_local Arena arena;
    arena.reset();
    return arena;
}
}  // namespace

// Byte arrays are bound in place, so values must stay alive and unchanged until the statement has
// run or is bound again.
void bindValues(sqlite3_stmt* stmt, const QVariantList& values)
{
    const int wanted = sqlite3_bind_parameter_count(stmt);
    checkParameterCount(stmt, int(values.size()), wanted);
    Arena& arena = rowArena();
    for (int i = 0; i < wanted; ++i) bindOne(stmt, i + 1, values[i], true, &arena);
}

void bindValues(sqlite3_stmt* stmt, const QVariant* const* values, int count)
{
    // A parameter used several times under one number, such as ?1, counts once.
    const int wanted = sqlite3_bind_parameter_count(stmt);
    checkParameterCount(stmt, count, wanted);
    Arena& arena = rowArena();
    for (int i = 0; i < wanted; ++i) {
        // Values in storage form (setStorage) take the short way: their Null is an invalid
        // QVariant, integers are qlonglong.
        const QVariant& v = *values[i];
        int rc = SQLITE_OK;
        if (v.data_ptr().is_null) rc = sqlite3_bind_null(stmt, i + 1);
        else if (typeOf(v) == QMetaType::LongLong) rc = sqlite3_bind_int64(stmt, i + 1, *static_cast<const qlonglong*>(v.constData()));
        else bindOne(stmt, i + 1, v, true, &arena);
        if (rc != SQLITE_OK) throw DbError::fromCode(rc, QString::fromUtf8(sqlite3_errstr(rc)), QString::fromUtf8(sqlite3_sql(stmt)));
    }
}

// type is a FieldType number, or 0 to go by what SQLite has stored. With rawDates a date comes
// back as its stored text or number, which saves parsing it.
QVariant readColumn(sqlite3_stmt* stmt, int c, int type, bool rawDates)
{
    // Asked before the value is read, since reading it as text may convert it inside SQLite and
    // the type is then no longer reliable.
    const int st = sqlite3_column_type(stmt, c);
    if (st == SQLITE_NULL) return {};
    auto text = [&] {
        // SQLite counts bytes, QString counts 16-bit units, hence the half.
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt, c)), sqlite3_column_bytes16(stmt, c) / 2);
    };
    switch (type) {
    case int(FieldType::Boolean): return sqlite3_column_int64(stmt, c) != 0;
    case int(FieldType::Byte):
    case int(FieldType::Integer):
    case int(FieldType::Long):
        // SQLite keeps a text it cannot convert even in a numeric column. It is returned as it is,
        // where reading it as a number would give 0.
        if (st == SQLITE_TEXT) return text();
        return int(sqlite3_column_int64(stmt, c));
    case int(FieldType::Currency):
    case int(FieldType::Double):
        if (st == SQLITE_TEXT) return text();
        return sqlite3_column_double(stmt, c);
    case int(FieldType::Single):
        if (st == SQLITE_TEXT) return text();
        return float(sqlite3_column_double(stmt, c));
    case int(FieldType::Date): {
        QVariant raw;
        if (st == SQLITE_TEXT) raw = text();
        else if (st == SQLITE_INTEGER) raw = qlonglong(sqlite3_column_int64(stmt, c));
        else raw = sqlite3_column_double(stmt, c);
        if (rawDates) return raw;
        const QDateTime dt = dateFromStorage(raw);
        // A stored date that cannot be parsed is passed on as found, so the caller still sees its
        // content.
        return dt.isValid() ? QVariant(dt) : raw;
    }
    case int(FieldType::Text):
    case int(FieldType::Memo):
        // Bytes in a text field are not decoded; they come back as a QByteArray from the end of
        // the function.
        if (st == SQLITE_BLOB) break;
        return text();
    case int(FieldType::Binary):
    case int(FieldType::LongBinary):
        break;
    default:
        switch (st) {
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_column_int64(stmt, c);
            // Integers come back as int where they fit, as those of a Long field do; 3000000000
            // comes back as a qlonglong.
            if (n >= INT32_MIN && n <= INT32_MAX) return int(n);
            return qlonglong(n);
        }
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, c);
        case SQLITE_TEXT: return text();
        default: break;
        }
    }
    // Text or a number found in a binary field comes back as the UTF-8 of its text, so the caller
    // gets a QByteArray either way.
    if (st != SQLITE_BLOB) return text().toUtf8();
    // Copied, because SQLite's pointer is good only until the statement moves on.
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c));
}

}  // namespace detail
}  // namespace db
