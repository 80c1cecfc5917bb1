#pragma once
// CFilePath: the one value in which the main program holds a file or folder path, with the path
// operations every subsystem builds on. The separator is "/". "/" is the root of the file
// system and stands where a drive root ("C:\") stood: removing the separator of "/" leaves an
// empty text, adding one to an empty text gives "/" again. A path beginning with "//" is a
// network (UNC) path; "//server" and "//server/share" are its roots. There are no drive
// letters: GetDrive is always empty.
//
// Blanks are the ASCII white-space characters (space, tab, line breaks, vertical tab, form
// feed); an ideographic space belongs to a name and is never trimmed.
//
// The only asymmetry callers rely on: assignment from another CFilePath trims blanks at both
// ends; copy construction and construction or assignment from a QString keep the text as it is.
//
// Plain value, no shared state; the tests that ask the file system see the state of the moment.
#include <QString>

class CFilePath {
public:
    CFilePath() = default;
    CFilePath(const CFilePath& other) : m_text(other.m_text) {}
    CFilePath(const QString& text) : m_text(text) {}  // NOLINT(google-explicit-constructor)
    virtual ~CFilePath();

    CFilePath& operator=(const CFilePath& other);  // trims blanks at both ends
    CFilePath& operator=(const QString& text);     // unchanged

    const QString& text() const { return m_text; }
    operator const QString&() const { return m_text; }  // NOLINT(google-explicit-constructor)
    bool isEmpty() const { return m_text.isEmpty(); }

    // --- Tests (none changes the text) ---
    // "/", or a network root that can be reached (after Canonicalize of a copy). Never true
    // for an empty text.
    bool IsExistingRoot() const;
    bool IsDirectory() const;  // an existing root or an existing folder
    bool IsFile() const;       // an existing entry that is not a folder
    // A path that exists, or a well-formed one whose search fails only for not being there.
    // False for an empty text and for names the file system rejects (too long, NUL, no access).
    bool IsValid() const;
    bool IsRelative() const;  // not beginning with "/" (an empty text is relative)
    bool IsUNC() const;       // beginning with "//"
    // True when the text holds "?" or a character that code page 932 cannot hold: such a path
    // cannot be written into the program's Shift-JIS files and databases.
    bool ContainsQuestionMark() const;
    // True when the text lies in one of the system's own folders or the folders of installed
    // programs ("/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/boot", "/opt",
    // "/proc", "/sys", "/dev"), the folder itself included; compared as prefixes with a
    // separator after the folder, so "/usrdata" is not under "/usr".
    bool IsUnderSystemFolder() const;

    // --- In-place operations (return *this) ---
    CFilePath& AddBackslash();     // trailing blanks and separators off, then exactly one "/"
    CFilePath& RemoveBackslash();  // trailing blanks and separators off ("/" becomes "")
    CFilePath& Append(const CFilePath& component);
    CFilePath& Append(const QString& component);
    CFilePath& operator+=(const CFilePath& component) { return Append(component); }
    CFilePath& operator+=(const QString& component) { return Append(component); }
    CFilePath& RemoveFileSpec();  // drops the last component ("/file" -> "/", "/" -> "")
    CFilePath& StripToFolder();   // keeps the folder part ("a.jpg" -> "")
    CFilePath& RenameFileSpec(const QString& name);
    CFilePath& RenameFileSpec(const CFilePath& name) { return RenameFileSpec(name.m_text); }
    CFilePath& RemoveExtension();
    CFilePath& RenameExtension(const QString& extension);  // ".png", "png" and "..png" alike
    CFilePath& RenameExtension(const CFilePath& extension) { return RenameExtension(extension.m_text); }
    CFilePath& Canonicalize();  // trimmed; "." and ".." resolved in the text (no file access)
    CFilePath& MakeFullPath();  // trimmed, made absolute against the current folder, canonical
    // The root of the canonical path ("/" or "//server/share"); false and no change for an
    // empty or relative text.
    bool StripToRoot();

    // --- New values (the text stays); with full set they work on a MakeFullPath copy ---
    CFilePath GetDrive(bool full = false) const;    // always empty: no drive letters here
    CFilePath GetFolder(bool full = false) const;   // folder part, separator kept only for a root
    CFilePath GetDirPart(bool full = false) const;  // the same (there is no drive part)
    CFilePath GetFileName() const;                  // title + extension (trailing blanks off)
    CFilePath GetFileTitle() const;                 // last component without its extension
    CFilePath GetExtension() const;                 // from the last dot, trailing blanks off

private:
    QString m_text;
};

// Same file-system entry: the full forms are equal, or both name an existing entry and it is
// the same one (so a symbolic link, or another spelling on a case-insensitive volume, matches).
// Names differing only in case are different paths on a case-sensitive volume.
bool IsSamePath(const CFilePath& a, const CFilePath& b);
inline bool IsDifferentPath(const CFilePath& a, const CFilePath& b) { return !IsSamePath(a, b); }
// A copy of a (untrimmed) with b appended by Append.
CFilePath CombinePath(const CFilePath& a, const CFilePath& b);

namespace filepath {
// White space as the path operations trim it.
bool isBlank(QChar c);
QString trimBlanks(const QString& s);
QString trimBlanksLeft(const QString& s);
QString trimBlanksRight(const QString& s);
// True when the last component holds "*" or "?" (a search pattern).
bool hasWildcard(const QString& path);
}  // namespace filepath
