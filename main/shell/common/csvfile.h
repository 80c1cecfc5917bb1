#pragma once
// A code page 932 text file read line by line, each line split by its own CCsvSplitter, and
// written line by line with CR LF line ends.
//
// Errors never throw: Open returns false, a read or write error makes ReadRecord / WriteLine
// return 0 and is kept in HasError()/ErrorText() until Close. A line holding bytes that are not
// code page 932 (a broken double-byte character) is still read and split: each bad byte becomes
// U+FFFD in its field and LastLineHadBadBytes() tells the caller. Lines of any length are read
// whole. UI thread; one instance per operation.
#include "csvsplitter.h"

#include <QFile>
#include <QString>

class CCsvFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,      // with modeWrite: create, or truncate an existing file
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file and append to it
        typeText = 0x4000,        // accepted for the callers' sake; the file is always text
    };

    CCsvFile() = default;
    virtual ~CCsvFile();
    CCsvFile(const CCsvFile&) = delete;
    CCsvFile& operator=(const CCsvFile&) = delete;

    bool Open(const QString& path, unsigned flags);
    void Close();
    bool IsOpen() const { return m_file.isOpen(); }
    void SetFilePath(const QString& path) { m_path = path; }
    QString GetFilePath() const { return m_path; }

    // Reads the next line (its line end removed) and splits it: 1 for every line read, an empty
    // one included; 0 at the end of the file or on a read error, the fields then keeping the
    // previous line's values.
    virtual int ReadRecord(int quoteFlag = 1);
    QString GetField(int index) const { return m_splitter.GetField(index); }
    int GetFieldCount() const { return m_splitter.GetFieldCount(); }
    CCsvSplitter& Splitter() { return m_splitter; }
    // The text of the last line read, before splitting.
    const QString& LastLine() const { return m_lastLine; }
    bool LastLineHadBadBytes() const { return m_lastLineBad; }

    // Writes nothing for an empty text; otherwise the text and a line end unless it already
    // ends with a line feed. Every line feed is written as CR LF. A character that code page 932
    // cannot hold is written as "?" and makes the call return 0 with ErrorText naming it.
    virtual int WriteLine(const QString& text);

    bool HasError() const { return !m_error.isEmpty(); }
    QString ErrorText() const { return m_error; }

private:
    void setError(const QString& text);

    QFile m_file;
    QString m_path;
    CCsvSplitter m_splitter;
    QString m_lastLine;
    bool m_lastLineBad = false;
    QString m_error;
};
