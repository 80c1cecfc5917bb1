#pragma once
// CElectBoardReader: the blackboard reader library bound at run time, with the one record it
// fills. One reader lives for a whole import run; its record is refilled for each photo (Read or
// FillFromCameraMemo) and given back with Clear after the photo.
//
// The library is loaded from the program folder by its full path (never through the library
// search path, so no other copy of that name can stand in for it).
#include "electboardinfo.h"
#include "photofolderquery.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

// A text field of the record as a string: code page 932 up to the first zero byte, never past
// the field's end.
QString BoardText(const char* field, size_t size);
template <size_t N>
QString BoardText(const char (&field)[N])
{
    return BoardText(field, N);
}
// Copies a text into a field as code page 932 with its terminating zero, cut to size-1 bytes
// without splitting a character.
void SetBoardText(char* field, size_t size, const QString& text);

class CElectBoardReader {
public:
    CElectBoardReader();
    virtual ~CElectBoardReader();
    CElectBoardReader(const CElectBoardReader&) = delete;
    CElectBoardReader& operator=(const CElectBoardReader&) = delete;

    // The library's file in the program folder.
    static QString LibraryPath();

    bool IsBound() const { return m_bound; }
    // 1 information read into the record; -1 library not bound or reading error; 0 no
    // information, and always 0 for files whose extension is not ".jpg"/".jpeg" (any case).
    // The library reads readFrom when given (a name for the photo's one opening, which the import
    // then copies), else path; the extension is path's.
    int Read(const QString& path, const QString& readFrom = {});
    // Gives back what the last read allocated.
    void Clear();
    // The record from a camera memo's names and values; 1 when at least one field was set.
    int FillFromCameraMemo(const QStringList& names, const QStringList& values);
    // The five classification fields become the folder's texts (present only when not empty).
    void OverrideClassification(const CategoryFolderValues& folder);

    ElectBoardInfo& Info() { return m_info; }
    const ElectBoardInfo& Info() const { return m_info; }

private:
    QLibrary m_module;
    ReadElectBoardInfoFn m_read = nullptr;
    ReleaseElectBoardInfoFn m_release = nullptr;
    bool m_bound = false;
    ElectBoardInfo m_info{};
};
