#pragma once
// The data of the two older photo products that a book's shared folder may still hold, and the
// readers of their files. Kinds (the application finds them at start-up): 1 and 3 the album
// information file "Velmora.pex" with its folder "Velmora", 2 "Quistal.pxm" with "Quistal".
// No windows: every function answers by its result, and only GetOldDataStandardId shows a
// message (for an input-data file that exists but cannot be read). UI thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace OldData {

// The file and the folder of a kind ("Velmora.pex", "Velmora" or "Quistal.pxm", "Quistal");
// empty for any other kind.
QStringList EntryNames(int kind);

// Moves the kind's file and folder from one folder into another (created with its parents),
// each by a rename that never replaces. Every entry that exists in `from` must arrive in `to`
// and be gone from `from`; when one does not, the entries already moved go back and the result
// is 0 with both folders as they were (as far as renames allow). 1 when all that existed moved,
// 0 for another kind or a failed move.
int MoveOldPhotoData(int kind, const QString& from, const QString& to);

// What the input-data file of the old data names: the "ChoiceNo" of the first "RSaveElement"
// (an empty one reads "-1") and the section made from the first "RSaveRoot"'s "InputXML_Path"
// (every "XMLInputTemp\" taken out, the text before the last "\", "\" made "/").
struct InputDataChoice {
    int result = 0;  // 1 both read; 0 a node missing; -1 the file is damaged or unreadable
    QString choice;
    QString section;
    QString errorText;  // why a damaged file could not be read
};
InputDataChoice ReadInputDataChoice(const QString& xmlPath);
QString SectionOfInputPath(const QString& inputXmlPath);
// The standard id that "ConvertStandardID.ini" gives a section and choice ("-1" when absent),
// read as the C library's atoi reads it.
qint32 StandardIdFromTable(const QString& iniPath, const QString& section, const QString& choice);

// The delivery standard the old input data used, from the shared folder's "OldPhotoData": kind 1
// reads "Velmora/InputData.xml" only when "Velmora/phoxml_i.dat" is there, kind 2
// "Quistal/pht.xml". -1 for any other kind and for every missing file, node or attribute; a file
// that exists but cannot be read is also -1, after a message naming it.
qint32 GetOldDataStandardId(int kind, const QString& sharedFolder, const QString& programFolder);

// The mark a takeover leaves in the old-data folder once the data it took is saved with the
// album; true when it was written.
bool MarkImported(const QString& oldFolder);
// What a start finds in the shared folder's "OldPhotoData": -1 data whose import was saved (the
// mark; only its deletion is left), 1 or 2 the kind of old data still waiting to be imported,
// 0 nothing.
int PendingOldDataKind(const QString& sharedFolder);

// One album of an old data folder's index "RURIRA/PHOTIDX.ini".
struct OldAlbumEntry {
    QString folder;  // the album's folder below "RURIRA": one plain name
    QString group;
    QString name;
};
struct OldAlbumIndex {
    bool readable = false;  // the file could be opened
    QList<OldAlbumEntry> entries;  // in file order
    int damagedLines = 0;  // lines left out: too few fields, no usable folder name, bad bytes
};
// The index text: the first two lines skipped, each further line split at every "," and "=":
// folder, group, album name. Lines that name no plain folder (".", "..", separators, control
// characters) or no album name are left out and counted; blank lines are passed over. Code
// page 932.
OldAlbumIndex ParseOldAlbumIndex(const QByteArray& text);
OldAlbumIndex ReadOldAlbumIndex(const QString& path);
// A name that stays one entry inside its folder.
bool IsPlainEntryName(const QString& name);

}  // namespace OldData
