#pragma once
// The base of every table class of the album database and the two layout libraries: one
// object stands for one numbered table (or one query) of the database component, holds the
// recordset that CAlbumDatabase opened for it and reads and writes the current row by column
// name (names match regardless of character width).
//
// Every operation answers TRUE/FALSE and never throws: an unknown column, a Null value, a
// missing or closed recordset or an engine failure gives FALSE. Typed getters leave their target
// unchanged when they answer FALSE (GetString empties it). IsEOF/IsBOF answer -1 (true) when
// there is no recordset or it is closed, so the moves and edits that test them answer FALSE.
// A seek that finds nothing leaves the recordset at its end (EOF).
//
// Writing a row: AddNew or Edit, the setters, Update. The recordset is owned; the table is not
// closed by the destructor (the owner calls Close first). Main thread only.
#include "clsquorlan.h"
#include "layoutcorners.h"
#include "tablecelldata.h"
#include "tfontinfo.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

class CAlbumDatabase;

class CLayoutRecordset {
public:
    explicit CLayoutRecordset(CAlbumDatabase* database);
    virtual ~CLayoutRecordset();
    CLayoutRecordset(const CLayoutRecordset&) = delete;
    CLayoutRecordset& operator=(const CLayoutRecordset&) = delete;

    int tableNo() const { return m_tableNo; }
    CAlbumDatabase* database() const { return m_database; }
    bool hasRecordset() const { return m_recordset != nullptr; }

    bool Open();
    // The table is opened (and its rows read) when it is first used: by a move, a seek, a read
    // or an edit. Close forgets a table that was never used. For the tables of an album that an
    // opening does not read.
    void OpenOnFirstUse();
    bool IsOpenPending() const { return m_openPending; }
    bool Close();
    // A query on the album database; values are bound to the "?" placeholders of the SQL.
    bool OpenQuery(const QString& sql, const QVariantList& params = {});
    bool CloseQuery();

    int IsEOF() const;
    int IsBOF() const;
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool AddNew();
    bool Update();
    bool Edit();
    bool Delete();
    // 1 to 5 leading key values of the table's key (32-bit values as int, 16-bit as short).
    bool SeekEqual(const QVariantList& keys);
    bool SeekNotLess(const QVariantList& keys);

    bool GetValue(const QString& column, QVariant& out) const;
    bool GetLong(const QString& column, qint32& out) const;
    bool GetShort(const QString& column, qint16& out) const;
    bool GetDouble(const QString& column, double& out) const;
    // A Yes/No column that holds true reads as -1.
    bool GetFlag(const QString& column, qint32& out) const;
    bool GetString(const QString& column, QString& out) const;

    bool SetValue(const QString& column, const QVariant& value);
    bool SetLong(const QString& column, qint32 value);
    bool SetShort(const QString& column, qint16 value);
    bool SetDouble(const QString& column, double value);
    // Only the low 8 bits are written (-1 writes 255; on a Yes/No column 256 writes false).
    bool SetByte(const QString& column, qint32 value);
    // A yes/no value: any non-zero flag is written as true (-1), so that a flag whose low byte
    // is 0 (256) does not turn false.
    bool SetFlag(const QString& column, qint32 value);
    bool SetString(const QString& column, const QString& value);
    // Adds one row for each list of values (in the columns' order; the rest as a new row leaves
    // them), as AddNew, the setters and Update would, with the columns looked up once. A row
    // that fails is left out; the number added (0 for an unknown column).
    int AddRows(const QStringList& columns, const QList<QVariantList>& rows);
    // A column looked up once for many rows (-1 when none), its value in the current row, and
    // the current row's place (-1 when none).
    int ColumnIndex(const QString& column) const;
    bool GetValueAt(int column, QVariant& out) const;
    bool GetLongAt(int column, qint32& out) const;
    int CurrentPosition() const;
    // Writes one column of the rows at the given places (as Edit, the setter and Update would
    // for each), planned once. The current row stays.
    bool SetColumnOfRows(int column, const std::vector<int>& positions, const QVariantList& values);

    bool GetCorners(CLayoutCorners& corners) const;
    bool SetCorners(const CLayoutCorners& corners);
    bool GetRect(double& left, double& top, double& right, double& bottom) const;
    bool GetFont(TFontInfo& font) const;
    bool SetFont(const TFontInfo& font);
    bool GetCellData(CTableCellData& cell) const;

    // TRUE only when the column reads and equals the value.
    bool IsLayoutCode(qint32 code) const;
    bool IsFrameNo(qint32 frameNo) const;
    bool IsFrameCode(qint16 frameCode) const;
    bool IsIndexNo(qint32 indexNo) const;
    bool IsIndexNoShort(qint16 indexNo) const;

    // Changes with every write through this recordset and every opening or closing of it: what
    // a caller read from it holds while the number stays.
    quint64 Generation() const { return m_generation; }

protected:
    int m_tableNo = -1;  // set by each table class's constructor

private:
    friend class CAlbumDatabase;
    bool seek(const QString& op, const QVariantList& keys);
    bool usable() const;

    CAlbumDatabase* m_database;  // not owned
    QuorlanRecordset m_recordset;
    mutable bool m_openPending = false;
    mutable quint64 m_generation = 0;
};
