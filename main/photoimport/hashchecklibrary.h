#pragma once
// CHashCheckLibrary: the authenticity check library "JACIC_CheckHash.dll", loaded at run time
// from the program folder (only from there: a library found along a search path could be
// anybody's), with the list of the files checked through it and the result CSV files.
//
// Result codes of the library: 1 passed; 0 picture and shooting date, -1 picture, -2 shooting
// date altered; -301, -303, -304, -305 not applicable; -900 the library or its function is
// missing; any other code an error of the check. UI thread.
#include <QDateTime>
#include <QLibrary>
#include <QList>
#include <QString>

struct HashCheckEntry {
    QString path;     // as the caller gave it
    int result = 0;   // the library's code
    int imported = 0; // 1 once the caller registered the photo
};

class CHashCheckLibrary {
public:
    static constexpr int kMissing = -900;
    static const char* const kFileName;  // "JACIC_CheckHash.dll"

    CHashCheckLibrary();
    virtual ~CHashCheckLibrary();
    CHashCheckLibrary(const CHashCheckLibrary&) = delete;
    CHashCheckLibrary& operator=(const CHashCheckLibrary&) = delete;

    // The library's file: the program folder and the file name.
    static QString LibraryPath();
    bool IsLoaded() const { return m_check != nullptr; }

    // The library's answer for path; -900 when it or its function is missing. Adds no entry.
    int CheckHashValue(const QString& path);
    // CheckHashValue and an entry {path, result, 0} at the end; its index into *outIndex. The
    // library reads readFrom when given (the photo's one opening, OpenedFileName), else path.
    int Check(const QString& path, int* outIndex = nullptr, const QString& readFrom = {});
    void SetImported(int index, int value);
    const QList<HashCheckEntry>& GetEntries() const { return m_entries; }

    static QString GetResultText(int code);
    // Codes shown without the warning colour: passed and not applicable.
    static bool IsPlainResult(int code);
    static bool IsNotApplicable(int code) { return code == -301 || code == -303 || code == -304 || code == -305; }
    // "信憑性確認結果-YYYYMMDD-hhmmss.csv"
    static QString MakeCsvFileName(const QDateTime& time);
    // The import result list (created or truncated); false only when the file cannot be opened.
    bool WriteImportCsv(const QString& path, const QDateTime& time) const;
    // The delivery result list, appended to the file; false only when it cannot be opened.
    bool WriteDeliveryCsv(const QString& path, const QDateTime& time, const QString& workName, const QString& workNumber) const;

private:
    using CheckFunction = int (*)(const char*);
    QLibrary m_module;
    CheckFunction m_check = nullptr;
    QList<HashCheckEntry> m_entries;
};
