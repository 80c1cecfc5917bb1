#pragma once
// One row of TBL_FORMAT_CATEGORY in a delivery standard's item database: the definition of one
// work-information (InformationCategory 0) or photo-information (1) item. A value-initialised
// record is the "cleared" record the readers expect: a Null column leaves 0 or an empty text.
#include "halfwidthnumber.h"

#include <QString>
#include <QtGlobal>

struct ItemDefinition {
    qint32 ItemID = 0;
    QString ItemName;
    qint16 InformationCategory = 0;
    qint16 ConstructionInfoCategory = 0;
    qint16 PhotoInfoCategory = 0;
    QString DBTableName;
    qint16 DataType = 0;  // Jet column type: 1, 2, 3, 4, 7, 8, 10, 12
    QString DefaultValue;
    qint16 EnableChange = 0;
    quint8 EnableInputCharKind = 0;
    qint16 EnableInputCharCount = 0;  // only the absolute value counts
    qint16 Necessary = 0;
    qint16 NecessaryCondCheckFunc = 0;
    QString NecessaryCondEnableChar;
    qint16 MultiInput = 0;
    qint16 Level = 0;  // number of key columns, 0 to 9
    qint32 SubIndexItem[9] = {};  // SubIndex1Item .. SubIndex9Item
    qint32 DeliverCategoryLevel = 0;
    qint32 DeliverCategoryID = 0;
    QString DeliverCategoryName;
    qint32 DeliverCategoryParentID = 0;
    qint32 DeliverCategoryExistChild = 0;
    qint32 DeliverCategoryMulti = 0;
    qint32 DeliverCategoryRepetCount = 0;

    // "ID_<ItemID>", the item's value column.
    QString valueColumn() const { return QStringLiteral("ID_%1").arg(ItemID); }
    // "No_<SubIndex k Item>", key column k (1 .. Level) of the item's table.
    QString keyColumn(int k) const { return QStringLiteral("No_%1").arg(SubIndexItem[k - 1]); }
    // What its fields take of an input method's full-width commit: a number or date column, or a
    // text whose characters may only be digits, a signed decimal or a date, as the ASCII it is
    // stored as; a text of half-width letters and signs (a code) every full-width ASCII form as
    // ASCII; a text that may hold full-width characters as typed.
    rz::HalfWidthForm halfWidthForm() const
    {
        const unsigned kinds = EnableInputCharKind & 0xFF;
        if (DataType == 8 || (kinds & 0x20)) return rz::HalfWidthForm::Date;
        if (DataType == 3 || DataType == 4 || (kinds & 0x10) || kinds == 0x01) return rz::HalfWidthForm::Number;
        if (kinds != 0 && (kinds & ~0x07u) == 0) return rz::HalfWidthForm::Code;
        return rz::HalfWidthForm::AsTyped;
    }
};
