#pragma once
// Bringing a layout database file of an older file format up to the current one.
//
// The file format is the engine's format number of the file (4 today; older engines wrote 1 to
// 3). A file in an older format is rewritten table by table (definitions, indexes, rows) into
// a new file, which is checked (every table, every row, the file's integrity) before anything
// is replaced:
//   1. the new file is written as <file>.NEW and checked;
//   2. the original is copied to <file>.ORG (an earlier .ORG is replaced: it is the backup of
//      the newest conversion);
//   3. <file>.NEW takes the file's name in one step.
// So the file under its own name is at every moment either the original or the complete
// converted copy. A conversion that was interrupted leaves at most a stale .NEW, which the next
// conversion of that file removes before it starts (RecoverLayoutConversion); when the file
// itself is missing then, the .ORG copy is put back.
#include <QString>

namespace layoutfile {

inline constexpr int kCurrentFormat = 4;

// The format number of the file; 0 when the file does not exist, -1 when it is no database
// file of the engine.
int FileFormat(const QString& path);

struct ConversionResult {
    enum Status { Missing, Current, Converted, Failed } status = Missing;
    int errorNumber = 0;       // the engine's error number when Failed
    QString description;       // what failed, for the message
};

ConversionResult ConvertToCurrentFormat(const QString& path);

// Repairs what an interrupted conversion left; true when the file was put back from .ORG.
bool RecoverLayoutConversion(const QString& path);

namespace testing {
// Test seam: makes the conversion stop at a step, as a crash or a failed disk would.
enum class ConversionFault { None, FailBeforeCheck, CrashAfterNewWritten, CrashAfterBackup };
void setConversionFault(ConversionFault fault);
}  // namespace testing

}  // namespace layoutfile
