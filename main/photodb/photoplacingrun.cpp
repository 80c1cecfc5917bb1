/*
 * Prepares the statements of a placing run once and replays them with each photo's id. The
 * constructor attaches m_flags to the photo database and composes two row updates that differ only
 * in the album flag. GetPhotoFiles requeries one kept snapshot, while UpdatePictureFlags runs the
 * fitting update and then notifies the album side.
 */
#include "photoplacingrun.h"

#include "daoresult.h"
#include "database.h"
#include "recordset.h"
#include "workalbumside.h"

namespace {
const QString kFilesSql = QStringLiteral("SELECT MasterFilePath, MasterFileName, PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?;");
}  // namespace

CPhotoPlacingRun::CPhotoPlacingRun(CItemDefinitionTable* table) : m_table(table)
{
    // A null table or a failed attach leaves m_database null, and both operations then answer
    // DAO_FAILED.
    if (!m_table || !m_table->attachPhotoDatabase(&m_flags)) return;
    m_database = m_flags.GetDatabase();
    const ItemDefinition* figure = m_table->FindItem(CItemDefinitionTable::kFigureFileItem, CItemDefinitionTable::kPhotoInformation);
    // A slot's flags in one row update: the reference flag as the figure item now stands (0
    // without one), and the album flag with attach. Each was a statement of its own, three
    // writes of the same wide row a placed photo.
    QString reference;
    m_figureRc = figure ? CPhotoNecessaryFlags::ReferencePicCondition(*figure, &reference) : CItemDefinitionTable::kItemNotFound;
    // The constant keeps the update valid SQL when there is no condition, while m_figureRc still
    // carries the reason.
    if (reference.isEmpty()) reference = QStringLiteral("0");
    // With a "?" in the condition the id is bound twice, there and in WHERE; with the constant 0
    // only WHERE takes it.
    m_flagsParameters = reference.contains(u'?') ? 2 : 1;
    const QString update = QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ExistReferencePic = ") + reference;
    m_flagsSql = update + QStringLiteral(" WHERE PhotoID = ?;");
    m_flagsAttachSql = update + QStringLiteral(", AlubmAttached = 1 WHERE PhotoID = ?;");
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
        try {
            const QVariantList ids = m_flagsParameters == 2 ? QVariantList{photoId, photoId} : QVariantList{photoId};
            const int changed = m_database->execute(attach ? m_flagsAttachSql : m_flagsSql, ids);
            // The row count matters only with attach; otherwise the code fixed by the constructor
            // is returned, although the update has run.
            rc = attach && changed < 1 ? DAO_NO_KEY : m_figureRc;
        } catch (...) {
            rc = DAO_FAILED;
        }
    }
    // The notice goes out even when the update failed or no database is open.
    if (IWorkAlbumSide* side = m_table ? m_table->GetAlbumSide() : nullptr) side->SendToPhotoLists(photoId);
    return rc;
}
