#pragma once
// The converter's working state of one side (photos in "Photo.mdb", or the work in
// "Construction.mdb"): the old item tables read whole, grouped by photo, and the new tables'
// rows of the group being converted, written when the group is done.
#include "standardconverter.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

struct CStandardConverter::Table {
    QString name;  // as the database spells it
    QStringList columns;
    QList<int> types;
    QStringList defaults;  // Jet default literals; empty: none
    QHash<QString, int> index;  // lower-case name -> column
    // Old tables: the rows of each photo (0: the work), ordered by PhotoID and the key columns.
    QHash<qint32, QList<QVariantList>> byGroup;
    // New tables: the rows of the group being converted, and which of their columns were set (a
    // column never set takes the table's default).
    QList<QVariantList> current;
    QList<QBitArray> set;
    // The group's first row is in the file already (a photo's main row, copied whole before the
    // value rules): what the rules set there is written as an update.
    bool firstRowWritten = false;

    int col(const QString& name) const { return index.value(name.toLower(), -1); }
    int addRow()
    {
        current.append(QVariantList(columns.size()));
        set.append(QBitArray(int(columns.size())));
        return int(current.size()) - 1;
    }
    void setValue(int row, int column, const QVariant& v)
    {
        current[row][column] = v;
        set[row].setBit(column);
    }
};

// What one old item needs of its tables, worked out once per run instead of once per photo.
struct CStandardConverter::ItemPlan {
    const Def* newDef = nullptr;
    const Table* oldTable = nullptr;
    Table* newTable = nullptr;
    int oldValueCol = -1;
    int newValueCol = -1;
    int newPhotoCol = -1;
    QList<int> oldKeyCols;  // -1 where the old table lacks the key column
    QList<int> newKeyCols;
};

struct CStandardConverter::Side {
    bool work = false;
    qint16 category = 1;  // InformationCategory of the side's items
    db::Database* oldDb = nullptr;
    db::Database* newDb = nullptr;
    QString oldSchema;  // the work's file as attached to the new file's connection
    QHash<QString, Table> old;    // by lower-case table name
    QHash<QString, Table> fresh;  // by lower-case table name
    Table oldMain;                // the old main table's columns
    // Values kept aside during the group, and the rows of the old table of values not converted
    // by group (ordered by ItemID).
    QList<PhotoNotConvertRecord> kept;
    QHash<qint32, QList<PhotoNotConvertRecord>> earlier;
    QString notConvertTable;
    int keptTotal = 0;
    QHash<const Def*, ItemPlan> plans;
    // Old items whose values were copied for all photos at once (nothing for the rules to do).
    QSet<const Def*> carried;
    QHash<QString, QString> inserts;  // table and its set columns -> the INSERT statement
};
