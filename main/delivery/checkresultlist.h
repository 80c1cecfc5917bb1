#pragma once
// CCheckResultList: the findings of a data check (the photo information checker, the import
// checks) as rows of six texts, handed out again one row at a time.
//
// Rows are not kept in memory: each row is written at once as one quoted CSV record (every text
// in double quotes, an inner quote doubled, code page 932 bytes, ended by a line feed) into a
// temporary file, at most kRowsPerFile rows a file; only the current row is held. The temporary
// files have unique names with the prefix "dcr" in the system's temporary folder and go away
// with the list.
//
// A text may hold commas, quotes and line feeds: a record ends at the first line feed outside
// quotes, and records of any length are read back whole.
//
// Use: AddRow every row first, then read (MoveFirst / MoveTo, then MoveNext), SaveAs, and
// ReplaceRows. Reading and appending share one file position; nobody appends after reading.
// User-interface thread.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QFile;
class QTemporaryFile;

struct CheckResultRow {
    QString Severity;    // "警告" / "注意" from the checker; empty from the import checks
    QString Place;       // "工事情報" or "写真情報"
    QString PhotoTitle;
    QString Item;        // "[name] value"
    QString Content;     // the finding's message
    QString PhotoId;     // decimal PhotoID; empty for work-information rows
    QString PhotoFile;   // the photo's file name, so that rows of equal titles can be told apart:
                         // kept in the list and shown in the title's tip, not saved (SaveAs)
};

class CCheckResultList {
public:
    static constexpr int kRowsPerFile = 10000;

    CCheckResultList();
    virtual ~CCheckResultList();
    CCheckResultList(const CCheckResultList&) = delete;
    CCheckResultList& operator=(const CCheckResultList&) = delete;

    // The new row count; -1 when the row cannot be stored (no temporary file, a write error),
    // in which case the row is not counted.
    int AddRow(CheckResultRow row);
    int GetCount() const { return m_rowCount; }
    int GetCurrentRowNumber() const { return m_currentRow; }

    // Row 1 current: 1, or -1 when there is none or it cannot be read.
    int MoveFirst();
    // The next row current: its number, or -1.
    int MoveNext();
    // Row n current: n, or -1 when n is not a row or it cannot be read.
    int MoveTo(int n);

    // The current row's texts; 1. A null text is ignored.
    int GetSeverity(QString* text) const;
    int GetPlace(QString* text) const;
    int GetPhotoTitle(QString* text) const;
    int GetItem(QString* text) const;
    int GetContent(QString* text) const;
    int GetPhotoId(QString* text) const;
    const CheckResultRow& CurrentRow() const { return m_current; }

    // Every row into a new text file as six quoted texts, Severity to PhotoId (the readers of a
    // saved list take six; the photo's file stays in the list), line feeds written as CR LF, no
    // header; code page 932, or UTF-8 with a byte order mark when a row holds a character code
    // page 932 lacks: the rows written; -2 when the file cannot be written; -1 when a row cannot
    // be read (an empty list included). The file is written apart and put in place only when whole.
    int SaveAs(const QString& path);

    // Every row whose PhotoId equals key replaced by all rows of other, gathered where the first
    // matching row stood. A key matching no row changes nothing. 1; 0 or -1 on a failure, the
    // list then keeping its rows.
    int ReplaceRows(const QString& key, CCheckResultList& other);

    // The stored record of a row: its fields quoted, in UTF-8, so that every text stays as it
    // is (SaveAs writes code page 932 where every row fits it).
    static QByteArray FormatLine(const CheckResultRow& row);
    // Splits one stored record; false when a quoted field is malformed (the fields read before
    // it are set, the rest keep their values).
    static bool ParseLine(const QByteArray& line, CheckResultRow* row);

    // The temporary files in use (tests).
    QStringList TempFilePaths() const;

private:
    struct Slot {
        std::unique_ptr<QTemporaryFile> file;
        int rows = 0;
        qint64 end = 0;  // bytes written: asking the file flushes and stats it
    };

    static std::unique_ptr<QTemporaryFile> OpenTempFile();
    static QString QuoteField(const QString& text);
    // The first count texts of the row as one quoted record, in UTF-8.
    static QByteArray formatFields(const CheckResultRow& row, int count);
    // The next record of the file from its current position, line feed included; empty at the
    // end or on a read error.
    static QByteArray ReadRecord(QFile* file);
    int AppendLine(const QByteArray& line);
    bool ReadRow(int slot, bool rewind, int skip);
    // Writes every record of other into file: the number written, 0 for an empty list, -1 when
    // a row cannot be read.
    static int CopyRowsTo(QFile* file, CCheckResultList& other);
    bool Rebuild(QFile* work);

    std::vector<Slot> m_slots;
    int m_currentSlot = 0;
    int m_rowCount = 0;
    int m_currentRow = 0;
    CheckResultRow m_current;
    QByteArray m_line;  // the current row's record
};
