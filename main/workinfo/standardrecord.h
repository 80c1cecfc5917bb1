#pragma once
// One delivery standard as the catalogue ("StandardList.mdb") lists it. Value-initialised is the
// cleared record the reader expects: a Null column leaves 0 or an empty text. It holds no
// folders or file names; the folders follow from the names.
#include <QString>
#include <QtGlobal>

struct StandardRecord {
    qint32 StandardID = 0;
    QString StandardName;
    QString IssueYear;
    qint16 PublishClassifiedID = 0;
    QString PublisherClassifiedName;
    qint32 PublisherID = 0;
    QString PublisherName;
    qint16 Classified = 0;
    qint16 MakeFormat = 0;  // 0 delivered with the program, else made by the user
    QString DateDataFormat;
    qint16 ConstructionInfoDispTab = 0;  // flags of the work-information pages
    qint16 ReferenceDataKind = 0;
    qint32 Order = 0;
};
