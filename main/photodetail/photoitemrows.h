#pragma once
// The photo item editor's rows without a window: which items a photo or a reference drawing
// shows (from the standard's item definitions), the input rules of each row, the choice lists
// of "PhotoGuide.ini" and the built-in ones, the guide texts, and the colour of each row's name
// (necessity and the classification relation of "Check.ini").
//
// One PhotoItemRow is one value of one item; a multi-value item owns consecutive rows with the
// same item id. Plain values, any thread.
#include <QHash>
#include <QList>
#include <QString>

class CItemDefinitionTable;
struct ItemDefinition;
struct PhotoCheckSettings;

struct PhotoItemEntry {
    QString name;
    qint32 itemId = 0;
    int multi = 0;  // photo: MultiInput; drawing: DeliverCategoryMulti == 1 with a second key level
};

struct PhotoItemRow {
    QString name;
    qint32 itemId = 0;
    int necessary = -1;    // -1 when the definition was not found
    int multi = 0;
    QString path = QStringLiteral("-1");  // the stored row's keys joined by "/"; "-1" not stored
    int charKind = 0;      // EnableInputCharKind, low 8 bits
    int maxBytes = 0;      // code page 932 bytes
    int dataType = 0;
    QString value;         // what the cell shows
    QString committed;     // the last accepted value
    QString defaultValue;
    QString loaded;        // the value as loaded from the database
    bool dateCell = false;
};

namespace PhotoItemRows {

enum Kind { kPhoto = 1, kDrawing = 2 };

// Item ids the editor treats specially.
enum : qint32 {
    kMajorClass = 19,
    kPhotoClass = 18,
    kWorkType = 1,
    kKind = 2,
    kSubKind = 3,
    kTitle = 4,
    kLocation = 5,
    kShootingDate = 6,
    kConstructionValues = 7,
    kDescription = 1042,
    kRepresentative = 1085,
    kFrequentSubmission = 1412,
};
// The five classification levels, in tree order.
inline constexpr qint32 kClassItems[5] = {19, 18, 1, 2, 3};
bool IsClassItem(qint32 itemId);
// Items whose values are also folder names.
bool IsFolderNameItem(qint32 itemId);

// Colours (COLORREF 0x00BBGGRR).
enum : quint32 { kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0x000000 };

// The changeable photo items (InformationCategory 1, EnableChange 1) of one kind, in the
// store's order: PhotoInfoCategory 1 photo items, 2 reference-drawing items.
QList<PhotoItemEntry> BuildItemList(const CItemDefinitionTable& definitions, int kind);
// One row per entry, with the rules of its definition (a definition the store cannot find
// leaves name, id, multi flag and "-1" only).
QList<PhotoItemRow> MakeRows(const CItemDefinitionTable& definitions, const QList<PhotoItemEntry>& items);
// Byte limit of a definition: |EnableInputCharCount|, doubled (at most 255) with flag 0x08.
int MaxLengthBytes(const ItemDefinition& definition);
// The grid's character set and case for the character-kind flags.
void CharSetAndCase(int kinds, int* charSet, int* charCase);
// Item 6 becomes a date cell when its kind is exactly 0x20 or its limit is 10 bytes.
bool IsDateCell(const PhotoItemRow& row);

// The built-in choice list of an item (tab separated), empty when it has none.
QString BuiltInChoices(qint32 itemId);
// "PhotoGuide.ini" of the standard's folder: every section but "Construction" is an item id;
// its lines' values joined by tabs form the item's choices.
QHash<qint32, QString> ReadChoiceLists(const QString& standardFolder);
// The choice list of an item: the file's first, else the built-in one.
QString ChoicesOf(const QHash<qint32, QString>& fileChoices, qint32 itemId);
// The guide text of an item (section "Construction"); " " when there is none.
QString GuideText(const QString& standardFolder, qint32 itemId);

// The first row of item itemId, or -1; the number of rows of the item starting at first.
int FirstRowOf(const QList<PhotoItemRow>& rows, qint32 itemId);
int RowCountOf(const QList<PhotoItemRow>& rows, int first);
// Gives every multi-value item empty rows until it has at least three.
void EnsureMinimumRows(QList<PhotoItemRow>* rows);
// A new empty value row after row (a copy of its rules).
void InsertValueRowAfter(QList<PhotoItemRow>* rows, int row);

// The colour of every row's name: the necessity of its item, and for the classification items
// the relation settings of "Check.ini" when the standard has them (settings may be null).
QList<quint32> Colours(const QList<PhotoItemRow>& rows, const PhotoCheckSettings* settings, const QList<quint32>& current);

// A value of blanks only (half-width and full-width) counts as empty.
bool IsBlank(const QString& value);

}  // namespace PhotoItemRows
