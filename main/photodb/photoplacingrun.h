#pragma once
// CPhotoPlacingRun: the photo-database side of a run of placements (photos placed into album
// frames one after another). The single forms of CItemDefinitionTable reach the pool's database
// anew for every call and build their statements with the photo's id in the text; a run looks the
// database up once and runs each of its statements, prepared once, again with the id bound. The
// rows and notices are those of the single forms.
//
// A run lives inside the operation that opened it (the pool's database stays open meanwhile);
// every write stays in the pool's work-long transaction like any other. Without a photo database
// the run is closed and its operations answer as the single forms do without one. UI thread.
#include "itemdefinitiontable.h"
#include "photonecessaryflags.h"

#include <QString>
#include <memory>

namespace db {
class Recordset;
}

class CPhotoPlacingRun {
public:
    explicit CPhotoPlacingRun(CItemDefinitionTable* table);
    ~CPhotoPlacingRun();
    CPhotoPlacingRun(const CPhotoPlacingRun&) = delete;
    CPhotoPlacingRun& operator=(const CPhotoPlacingRun&) = delete;

    bool IsOpen() const { return m_database != nullptr; }
    CItemDefinitionTable* Table() const { return m_table; }

    // CItemDefinitionTable::GetPhotoFiles without the title and the pixel count: 0, DAO_NO_ROW
    // (outputs untouched), DAO_FAILED without a database or when the read fails.
    int GetPhotoFiles(qint32 photoId, QString* masterPath, QString* masterName, QString* photoFile);
    // What a slot's new file name asks of the photo: RefreshReferencePicFlag (the photo lists
    // hear of it), then, with attach, SetAlbumAttached (1). 0 or the first failing step's code.
    int UpdatePictureFlags(qint32 photoId, bool attach);

private:
    CItemDefinitionTable* m_table;
    CPhotoNecessaryFlags m_flags;  // attached to the pool's database for the run
    CDaoDatabase* m_database = nullptr;
    QString m_flagsSql, m_flagsAttachSql;    // UpdatePictureFlags's row update, without and with attach
    int m_flagsParameters = 1;               // how many times the statement takes the photo's id
    int m_figureRc = 0;                      // what the reference flag's step answers as the figure item stands
    // The files query, opened by the first GetPhotoFiles and run again with each photo's id.
    std::unique_ptr<db::Recordset> m_files;
};
