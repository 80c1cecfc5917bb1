/*
 * Selects the album table number; row handling comes from the base.
 */
#include "punchtable.h"

CPunchTable::CPunchTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CPunchTable::~CPunchTable() = default;
