#include "photoplacingrun.h"

#include "daoresult.h"
#include "database.h"
#include "recordset.h"
#include "workalbumside.h"

namespace {
constexpr qint32 kFigureFileItem = 1136;
const QString kFilesSql = QStringLiteral("SELECT MasterFilePath, MasterFileName, PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?;");
const QString kAttachSql = QStringLiteral("UPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1 WHERE PhotoID = ?;");
}  // namespace

CPhotoPlacingRun::CPhotoPlacingRun(CItemDefinitionTable* table) : m_table(table)
{
    if (!m_table || !m_table->attachPhotoDatabase(&m_flags)) return;
    m_database = m_flags.GetDatabase();
    if (const ItemDefinition* figure = m_table->FindItem(kFigureFileItem, CItemDefinitionTable::kPhotoInformation)) m_figure = *figure;
}

CPhotoPlacingRun::~CPhotoPlacingRun() = default;

int CPhotoPlacingRun::GetPhotoFiles(qint32 photoId, QString* masterPath, QString* masterName, QString* photoFile)
{
    if (!m_database) return DAO_FAILED;
    try {
        if (m_files) m_files->requery({photoId});
        else m_files = m_database->openRecordset(kFilesSql, db::RecordsetType::Snapshot, db::OptReadOnly, {photoId});
        const db::Recordset& rows = *m_files;
        if (rows.recordCount() < 1) return DAO_NO_ROW;
        if (masterPath) *masterPath = rows.value(0).toString();
        if (masterName) *masterName = rows.value(1).toString();
        if (photoFile) *photoFile = rows.value(2).toString();
    } catch (...) {
        m_files.reset();  // opened anew by the next call
        return DAO_FAILED;
    }
    return DAO_OK;
}

int CPhotoPlacingRun::UpdatePictureFlags(qint32 photoId, bool attach)
{
    int rc = DAO_FAILED;
    if (m_database) {
        rc = m_flags.ClearReferencePicFlag(photoId);
        const int set = m_figure ? m_flags.UpdateReferencePicFlags(*m_figure, photoId) : CItemDefinitionTable::kItemNotFound;
        if (rc == DAO_OK) rc = set;
    }
    if (IWorkAlbumSide* side = m_table ? m_table->GetAlbumSide() : nullptr) side->SendToPhotoLists(photoId);
    if (attach && m_database) {
        try {
            if (m_database->execute(kAttachSql, {photoId}) < 1 && rc == DAO_OK) rc = DAO_NO_KEY;
        } catch (...) {
            rc = DAO_FAILED;
        }
    }
    return rc;
}
