/*
 * Turns requests for the album and the two libraries into calls on the one component this class
 * owns, and the component's codes into true or false. A folder is set before the call that works
 * in it, because the open, create and prepare calls carry only a database number and a name.
 * Tables and queries are opened into the recordset held by a CLayoutRecordset, whose table number
 * picks the table.
 */
#include "albumdatabase.h"

#include "clsquorlan.h"
#include "database.h"
#include "layoutrecordset.h"

namespace {
// Finding the database or table already open counts as success, so a caller may open again without
// asking first.
bool opened(int code) { return code == QrOk || code == QrAlreadyOpen; }
bool closed(int code) { return code == QrOk || code == QrNotOpen; }
}  // namespace

CAlbumDatabase::CAlbumDatabase() : m_component(std::make_unique<clsQuorlan>()) {}

// Defined here because the header only forward-declares clsQuorlan, and unique_ptr needs the
// complete type to delete it.
CAlbumDatabase::~CAlbumDatabase() = default;

QString CAlbumDatabase::WithoutTrailingSeparators(const QString& folder)
{
    // Stops at one character: "a/b//" becomes "a/b", "//" becomes "/", and an empty text stays
    // empty.
    qsizetype n = folder.size();
    while (n > 1 && (folder[n - 1] == QLatin1Char('/') || folder[n - 1] == QLatin1Char('\\'))) --n;
    return folder.left(n);
}

void CAlbumDatabase::SetUserFolder(const QString& folder) { m_component->SetUserFolder(WithoutTrailingSeparators(folder)); }
void CAlbumDatabase::SetWorkFolder(const QString& folder) { m_component->SetWorkFolder(WithoutTrailingSeparators(folder)); }
void CAlbumDatabase::SetTemplateFolder(const QString& folder)
{
    m_component->SetTemplateFolder(WithoutTrailingSeparators(folder));
}

bool CAlbumDatabase::OpenDatabase(int number, const QString& name, int mode)
{
    QString n = name;
    int m = mode;
    return opened(m_component->OpenDatabase(number, n, m));
}

// The component's flag runs the other way round: keep true is passed as 0, keep false as 1.
bool CAlbumDatabase::CloseDatabase(int number, bool keep) { return closed(m_component->CloseDatabase(number, keep ? 0 : 1)); }

bool CAlbumDatabase::CreateDatabase(int number, const QString& name)
{
    QString n = name;
    return opened(m_component->CreateDatabase(number, n));
}

bool CAlbumDatabase::PrepareAlbum(const QString& workFolder, const QString& name)
{
    SetWorkFolder(workFolder);
    QString n = name;
    return m_component->PrepareDatabase(1, n) == QrOk;
}

bool CAlbumDatabase::OpenAlbum(const QString& workFolder, const QString& name, int mode)
{
    // The preparation's answer is not used; the result is that of the open alone.
    PrepareAlbum(workFolder, name);
    SetWorkFolder(workFolder);
    return OpenDatabase(1, name, mode);
}

bool CAlbumDatabase::CloseAlbum(bool keep) { return CloseDatabase(1, keep); }

bool CAlbumDatabase::CommitAlbum()
{
    const std::shared_ptr<db::Database> album = m_component->database(1);
    if (!album) return false;
    try {
        // When the commit throws, no new transaction is begun and the answer is false.
        if (album->inTransaction()) album->commitTransaction();
        album->beginTransaction();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CAlbumDatabase::CreateAlbum(const QString& workFolder, const QString& name)
{
    SetWorkFolder(workFolder);
    return CreateDatabase(1, name);
}

// The library files are this program's own and carry no attributes that would stop an open, so
// nothing is done to them before it.
bool CAlbumDatabase::OpenUserLibrary(const QString& userFolder, const QString& name, int mode)
{
    SetUserFolder(userFolder);
    return OpenDatabase(0, name, mode);
}

bool CAlbumDatabase::CloseUserLibrary(bool keep) { return CloseDatabase(0, keep); }

bool CAlbumDatabase::OpenTemplateLibrary(const QString& templateFolder, int mode)
{
    SetTemplateFolder(templateFolder);
    return OpenDatabase(3, QString(), mode);
}

bool CAlbumDatabase::CloseTemplateLibrary(bool keep) { return CloseDatabase(3, keep); }

bool CAlbumDatabase::OpenTable(CLayoutRecordset& recordset)
{
    // Dropped before the open, so that a failed open cannot leave the earlier table's rows in the
    // object.
    recordset.m_recordset.reset();
    int value = 0;
    return opened(m_component->OpenTable(recordset.m_tableNo, recordset.m_recordset, value));
}

bool CAlbumDatabase::CloseTable(CLayoutRecordset& recordset) { return m_component->CloseTable(recordset.m_tableNo) == QrOk; }

bool CAlbumDatabase::OpenQuery(CLayoutRecordset& recordset, const QString& sql, const QVariantList& params)
{
    recordset.m_recordset.reset();
    return opened(m_component->OpenQuery(1, sql, recordset.m_recordset, params));
}

bool CAlbumDatabase::CloseQuery(CLayoutRecordset& recordset) { return m_component->CloseQuery(recordset.m_recordset) == QrOk; }
