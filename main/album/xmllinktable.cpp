/*
 * Moves one picture-slot link between the current row and a CXmlLinkInfo by column name; reading
 * and writing name the same three columns, so a column changed in one must change in the other.
 */
#include "xmllinktable.h"

CXmlLinkTable::CXmlLinkTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CXmlLinkTable::~CXmlLinkTable() = default;

int CXmlLinkTable::ReadRecord(CXmlLinkInfo& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetLong(QStringLiteral("インデックス№"), record.indexNo);
    GetString(QStringLiteral("XMLID"), record.xmlId);
    return 1;
}

int CXmlLinkTable::WriteRecord(const CXmlLinkInfo& record)
{
    SetLong(QStringLiteral("フレーム№"), record.frameNo);
    SetLong(QStringLiteral("インデックス№"), record.indexNo);
    SetString(QStringLiteral("XMLID"), record.xmlId);
    return 1;
}
