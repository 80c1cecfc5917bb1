/*
 * Rewrites a database file into the current format through a sibling file, so the original is
 * replaced only by the last step. ConvertToCurrentFormat drives it: it clears leftovers, reads the
 * format from the file header, then writes, checks, backs up and swaps. The helpers report failure
 * by throwing db::DbError, which ConvertToCurrentFormat turns into a Failed result, so their order
 * inside its try block is what protects the original. The one piece of shared state is the test
 * fault, read between those steps.
 */
#include "layoutfileconversion.h"
#include "layoututil.h"

#include "database.h"
#include "dberror.h"
#include "recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <filesystem>

namespace layoutfile {
namespace {

// Stays set for later conversions in the process until setConversionFault is called again with
// None.
testing::ConversionFault g_fault = testing::ConversionFault::None;

// Stops a test's conversion the way a crash would: nothing after it runs.
struct SimulatedCrash {};

// The suffix goes on the full path, so the new file lies in the same folder and the final rename
// stays within one volume.
QString newPath(const QString& path) { return path + QStringLiteral(".NEW"); }
QString backupPath(const QString& path) { return path + QStringLiteral(".ORG"); }

// Replaces `to` by `from` in one step (rename over an existing file).
void replaceFile(const QString& from, const QString& to)
{
    // With an error_code the rename does not throw filesystem_error, which ConvertToCurrentFormat
    // does not catch; the failure becomes a DbError instead.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        throw db::DbError(db::ErrDiskIo, QStringLiteral("\"%1\" could not be put in place of \"%2\": %3")
                                             .arg(from, to, QString::fromStdString(ec.message())));
}

void copyFileWhole(const QString& from, const QString& to)
{
    // Written beside the destination and renamed at the end, so a copy that fails halfway leaves
    // an earlier file at the destination intact.
    const QString temp = to + QStringLiteral(".tmp");
    MoveAsideNonFile(temp);
    QFile::remove(temp);
    // Only the regular file at its name: a pipe there is never waited on.
    if (QByteArray bytes; !ReadLibraryFile(from, &bytes) || !WriteLibraryFile(temp, bytes, from)) {
        QFile::remove(temp);
        throw db::DbError(db::ErrDiskIo, QStringLiteral("\"%1\" could not be copied to \"%2\".").arg(from, to));
    }
    replaceFile(temp, to);
}

// Names in the brackets of Jet SQL.
QString bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

QString columnList(const db::TableDef& def)
{
    QStringList names;
    for (const db::FieldInfo& f : def.fields()) names << bracketed(f.name);
    return names.join(QLatin1Char(','));
}

void writeCopy(const QString& oldPath, const QString& target)
{
    db::Database old;
    old.open(oldPath, db::Database::ReadOnly);
    db::Database::create(target);
    db::Database out;
    out.open(target, db::Database::Exclusive);
    out.beginTransaction();
    for (const QString& table : old.tableNames()) {
        const db::TableDef def = old.tableDef(table);
        out.createTable(def);
        if (def.fields().isEmpty()) continue;
        QStringList marks;
        // One mark per field: table T with fields a and b gives INSERT INTO [T] ([a],[b]) VALUES
        // (?,?).
        for (int i = 0; i < def.fields().size(); ++i) marks << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(bracketed(table), columnList(def), marks.join(QLatin1Char(',')));
        const auto rows = old.openRecordset(table, db::RecordsetType::Snapshot);
        for (bool more = rows->recordCount() > 0; more; rows->moveNext(), more = !rows->isEOF()) {
            QVariantList values;
            // Same field order as columnList, so each value meets the mark of its own column.
            for (const db::FieldInfo& f : def.fields()) values << rows->value(f.name);
            out.execute(insert, values);
        }
    }
    out.commitTransaction();
    out.close();
    old.close();
}

// The copy holds every table of the original with as many rows, and the file is sound.
void checkCopy(const QString& oldPath, const QString& copy)
{
    db::Database old, out;
    old.open(oldPath, db::Database::ReadOnly);
    out.open(copy, db::Database::ReadOnly);
    for (const QString& table : old.tableNames()) {
        const QString name = bracketed(table);
        const int want = old.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)).toInt();
        // findTable comes first, so a missing table is reported as incomplete and the count is not
        // run on it.
        if (out.findTable(table).isEmpty() || out.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)).toInt() != want)
            throw db::DbError(db::ErrDamaged, QStringLiteral("The converted copy of table \"%1\" is incomplete.").arg(table));
    }
    if (const QString damage = out.checkIntegrity(); !damage.isEmpty())
        throw db::DbError(db::ErrDamaged, QStringLiteral("The converted copy is damaged: %1").arg(damage));
    if (FileFormat(copy) != kCurrentFormat)
        throw db::DbError(db::ErrUnrecognizedFormat, QStringLiteral("The converted copy is not in the current format."));
}

}  // namespace

int FileFormat(const QString& path)
{
    QFile f(path);
    if (!f.exists()) return 0;
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray head = f.read(100);
    // The literal's explicit \0 counts, so all 16 bytes of the signature are compared. An empty or
    // truncated file ends here as -1.
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return -1;
    // The schema format number: a 4-byte big-endian integer at offset 44.
    const int format = int(qFromBigEndian<quint32>(head.constData() + 44));
    // Bytes 00 00 00 03 give 3; 0 or 5 gives -1, as does a value too large for int, which turns
    // negative.
    return format >= 1 && format <= kCurrentFormat ? format : -1;
}

bool RecoverLayoutConversion(const QString& path)
{
    // Must be read before the loop below deletes the .NEW file, the only sign that a conversion
    // was under way.
    const bool interrupted = QFileInfo(newPath(path)).isFile() && !QFileInfo(newPath(path)).isSymLink();
    for (const QString& f : {newPath(path), backupPath(path) + QStringLiteral(".tmp")}) {
        MoveAsideNonFile(f);
        QFile::remove(f);
    }
    // Without a .NEW file a missing database stays missing, even if an old .ORG exists, so a file
    // deleted on purpose does not come back.
    if (interrupted && !QFileInfo::exists(path) && QFileInfo::exists(backupPath(path))) {
        try {
            copyFileWhole(backupPath(path), path);
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    }
    return false;
}

ConversionResult ConvertToCurrentFormat(const QString& path)
{
    // Runs before the format is read, so a file put back from .ORG is converted in this same call.
    RecoverLayoutConversion(path);
    ConversionResult result;
    const int format = FileFormat(path);
    if (format == 0) return result;
    if (format == kCurrentFormat) {
        result.status = ConversionResult::Current;
        return result;
    }
    const QString target = newPath(path);
    try {
        if (format < 0)
            throw db::DbError(db::ErrUnrecognizedFormat, QStringLiteral("\"%1\" is not a layout database.").arg(path));
        writeCopy(path, target);
        if (g_fault == testing::ConversionFault::FailBeforeCheck)
            throw db::DbError(db::ErrDiskFull, QStringLiteral("The disk is full."));
        // Checked before the backup step, so a bad copy does not cost the .ORG of an earlier
        // conversion.
        checkCopy(path, target);
        if (g_fault == testing::ConversionFault::CrashAfterNewWritten) throw SimulatedCrash{};
        // The backup must be complete before the swap below, which overwrites the original.
        copyFileWhole(path, backupPath(path));
        if (g_fault == testing::ConversionFault::CrashAfterBackup) throw SimulatedCrash{};
        replaceFile(target, path);
    } catch (const db::DbError& e) {
        // The swap is the last step that can throw, so the file at path is still the original
        // here.
        QFile::remove(target);
        result.status = ConversionResult::Failed;
        result.errorNumber = e.number();
        result.description = DbErrorDescription(e);
        return result;
    } catch (const SimulatedCrash&) {
        // Unlike a DbError, this leaves the .NEW file in place, as a real crash would, for the
        // next recovery to find; errorNumber stays 0.
        result.status = ConversionResult::Failed;
        result.description = QStringLiteral("interrupted");
        return result;
    }
    result.status = ConversionResult::Converted;
    return result;
}

void testing::setConversionFault(ConversionFault fault) { g_fault = fault; }

}  // namespace layoutfile
