#pragma once
// The main program's one gateway to the database component: owns a clsQuorlan, hands it the
// folders it works in, opens and closes its numbered databases (0 user layout library, 1 the
// album, 3 template library) and opens the numbered tables and the queries of CLayoutRecordset
// objects.
//
// Every operation answers TRUE/FALSE: opening (database, creation, table, query) succeeds on the
// component's code 0 or 5, closing a database on 0 or 6, closing a table or a query and the
// preparation only on 0. The connection shows no message: callers show their own, and
// component()->LastError() says what failed.
//
// Owned by the album document (one per document), or by whoever needs a connection of its own.
// Main thread only.
#include <QString>
#include <QVariantList>
#include <memory>

class clsQuorlan;
class CLayoutRecordset;

class CAlbumDatabase {
public:
    CAlbumDatabase();
    virtual ~CAlbumDatabase();
    CAlbumDatabase(const CAlbumDatabase&) = delete;
    CAlbumDatabase& operator=(const CAlbumDatabase&) = delete;

    clsQuorlan* component() const { return m_component.get(); }

    // Trailing separators are removed before the component sees the folder.
    void SetUserFolder(const QString& folder);
    void SetWorkFolder(const QString& folder);
    void SetTemplateFolder(const QString& folder);

    bool OpenDatabase(int number, const QString& name, int mode);
    // keep TRUE commits the changes made since the open, FALSE discards them.
    bool CloseDatabase(int number, bool keep);
    bool CreateDatabase(int number, const QString& name);

    // The album database `name` in the album folder `workFolder`.
    bool PrepareAlbum(const QString& workFolder, const QString& name);
    bool OpenAlbum(const QString& workFolder, const QString& name, int mode);
    bool CloseAlbum(bool keep);
    // Makes the album database's changes since its open (or its last commit) permanent and
    // begins the next transaction; the database and its tables stay open with their rows. FALSE
    // when it is not open or the commit fails (the engine may have rolled the changes back by
    // itself; closing the tables and opening them again shows what the file holds).
    bool CommitAlbum();
    bool CreateAlbum(const QString& workFolder, const QString& name);

    bool OpenUserLibrary(const QString& userFolder, const QString& name, int mode);
    bool CloseUserLibrary(bool keep);
    bool OpenTemplateLibrary(const QString& templateFolder, int mode);
    bool CloseTemplateLibrary(bool keep);

    // The recordset's table by its table number; the recordset it held before is released.
    bool OpenTable(CLayoutRecordset& recordset);
    // Leaves the recordset reference with the object (released by its next open or its end).
    bool CloseTable(CLayoutRecordset& recordset);
    // A query on the album database; values are bound to the "?" placeholders of the SQL.
    bool OpenQuery(CLayoutRecordset& recordset, const QString& sql, const QVariantList& params = {});
    bool CloseQuery(CLayoutRecordset& recordset);

    // The folder text without its trailing separators ("/" stays "/").
    static QString WithoutTrailingSeparators(const QString& folder);

private:
    std::unique_ptr<clsQuorlan> m_component;
};
