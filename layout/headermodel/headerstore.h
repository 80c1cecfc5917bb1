#pragma once
// The header library in the layout databases the program's database component holds open: user
// headers (tables 42-45, 49 of the user library, group numbers 1 to 30000) and the headers that
// come with the program (68-71, 73 of the template library, 30001 and above, never changed
// here). A header is its header row plus the element rows of its group; a save or a delete
// changes all of them together, under a savepoint, so a failure leaves the header as it was.
//
// Lengths are millimetres (HeaderDocument). Failures are codes with a text; messages are the
// caller's. Main thread only.
#include "headerdocument.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace headermodel {

constexpr qint32 kFirstSystemGroup = 30001;
inline bool IsSystemGroup(qint32 group) { return group >= kFirstSystemGroup; }

// The table number of a role in the set of a group: header 42/68, tables 43/69, rows 44/70,
// pictures 45/71, texts 49/73.
enum class HeaderRole { Header, Tables, Rows, Pictures, Texts };
int HeaderTableNumber(HeaderRole role, qint32 group);

struct HeaderListEntry {
    QString name;
    qint32 group = 0;
};
// System headers from 30001, then user headers from 1, each in key order. A table that cannot
// be read is named in `problems` and contributes nothing.
std::vector<HeaderListEntry> ReadHeaderList(QStringList* problems = nullptr);

// Width and height (portrait, millimetres) of a paper-size code; nullopt when the paper-size
// table has no such row or cannot be read.
struct PaperMm {
    double width = 0, height = 0;
};
// The five papers the header editor offers (5 A3, 6 A4, 7 A5, 8 B4, 9 B5) have their standard
// sizes when the paper-size table lacks their row (the shipped library numbers its own sizes
// differently); any other missing code has no size.
std::optional<PaperMm> PaperSizeMm(qint32 sizeCode);
std::optional<PaperMm> StandardPaperMm(qint32 sizeCode);

// The printable area a header of that paper and direction is drawn on, in millimetres: the
// paper (swapped for a landscape direction) less the printer's offsets on both sides.
PaperMm PrintableArea(const PaperMm& portrait, qint16 direction, double marginLeftMm, double marginTopMm);

// Loads the header of `group`. With `copyAs` > 0 the header is a model for a new header of that
// group number: each picture file is copied to the new group's name (ModelPictureName) and the
// copy is named in the result. Refused or missing picture files leave the picture without
// backup path and are named in `problems`. nullopt when there is no header row of that group
// (or the header table cannot be read, also named in `problems`).
std::optional<HeaderDocument> LoadHeader(qint32 group, const QString& userFolder, qint32 copyAs = 0,
                                         QStringList* problems = nullptr);

// A length stored in the library: the Single the editor holds, written as the decimal text of
// at most seven significant digits and read back (12.3 is stored as 12.3, not 12.300000190...).
double StoredMm(double value);

// The highest group number of the user header table (0 when none or unreadable).
qint32 HighestUserGroup();
// The counter a new header's number is taken from: never below a stored group number.
inline qint32 ReconcileGroupCounter(qint32 counter, qint32 highestStored)
{
    return counter > highestStored ? counter : highestStored;
}
// The registry value "グループNo" (not a whole number: 0), reconciled with the user table.
qint32 ReadGroupCounter();
void WriteGroupCounter(qint32 counter);

// Whether another user header than `group` bears `name`, compared as typed (case counts).
bool HeaderNameClash(const QString& name, qint32 group);

enum class SaveCode { Saved, GroupsExhausted, TableMissing, WriteFailed };
struct SaveOutcome {
    SaveCode code = SaveCode::WriteFailed;
    qint32 group = -1;    // the stored group number (Saved)
    qint32 counter = 0;   // the group counter afterwards
    QString error;        // the failing table or the engine's text
};
// Writes `doc` as the user header `group` (a new number counter + 1 when group is below 1 or a
// system number; GroupsExhausted once that would reach the system range). The header row and
// its element rows are replaced together; table, row and free text numbers are renumbered from
// 1. `fault`, a test seam, is called with the table name before each row is written and may
// throw db::DbError.
SaveOutcome SaveHeader(const HeaderDocument& doc, const QString& name, qint32 group, qint32 counter,
                       const std::function<void(const QString&)>& fault = {});

enum class DeleteCode { Deleted, SystemHeader, NotFound, WriteFailed };
// Deletes the user header `group`: its header row and element rows together, then its picture
// files (refused names are left alone). The shipped system headers are refused. `problems`
// names picture files that could not be deleted.
DeleteCode DeleteHeader(qint32 group, const QString& userFolder, QStringList* problems = nullptr);

}  // namespace headermodel
