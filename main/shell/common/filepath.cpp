#include "filepath.h"

#include "cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace filepath {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f';
}

QString trimBlanksLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlank(s.at(i))) ++i;
    return s.mid(i);
}

QString trimBlanksRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && isBlank(s.at(n - 1))) --n;
    return s.left(n);
}

QString trimBlanks(const QString& s) { return trimBlanksRight(trimBlanksLeft(s)); }

bool hasWildcard(const QString& path)
{
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return last.contains(QLatin1Char('*')) || last.contains(QLatin1Char('?'));
}

}  // namespace filepath

using namespace filepath;

namespace {

const QChar kSep = QLatin1Char('/');

// The parts of a path as the run time's splitter gives them (there is no drive part here).
struct Split {
    QString dir;    // up to and including the last separator
    QString title;  // last component up to its last dot
    QString ext;    // from the last dot of the last component
};

Split splitPath(const QString& text)
{
    Split s;
    const qsizetype slash = text.lastIndexOf(kSep);
    s.dir = text.left(slash + 1);
    const QString name = text.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        s.title = name;
    } else {
        s.title = name.left(dot);
        s.ext = name.mid(dot);
    }
    return s;
}

QString canonicalText(const QString& raw)
{
    const QString t = trimBlanks(raw);
    if (t.isEmpty()) return t;
    QString prefix;
    if (t.startsWith(QLatin1String("//"))) prefix = QStringLiteral("//");
    else if (t.startsWith(kSep)) prefix = QStringLiteral("/");
    const QStringList parts = t.mid(prefix.size()).split(kSep, Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& p : parts) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..")) {
            if (!out.isEmpty() && out.last() != QLatin1String("..")) out.removeLast();
            else if (prefix.isEmpty()) out.append(p);  // a relative path keeps what it cannot resolve
            continue;
        }
        out.append(p);
    }
    QString result = prefix + out.join(kSep);
    const bool lastWasDots = !parts.isEmpty() && (parts.last() == QLatin1String(".") || parts.last() == QLatin1String(".."));
    if (t.endsWith(kSep) && !out.isEmpty() && !lastWasDots) result += kSep;
    if (result.isEmpty()) result = QStringLiteral(".");
    return result;
}

// "/" and the network roots "//", "//server", "//server/share" (a separator may follow).
bool isRootText(const QString& canonical)
{
    if (canonical == QLatin1String("/")) return true;
    if (!canonical.startsWith(QLatin1String("//"))) return false;
    return canonical.mid(2).split(kSep, Qt::SkipEmptyParts).size() <= 2;
}

QString rootOf(const QString& canonical)
{
    if (canonical.startsWith(QLatin1String("//"))) {
        const QStringList parts = canonical.mid(2).split(kSep, Qt::SkipEmptyParts);
        return QStringLiteral("//") + parts.mid(0, 2).join(kSep);
    }
    if (canonical.startsWith(kSep)) return QStringLiteral("/");
    return {};
}

bool statPath(const QString& path, struct stat* st, int* err)
{
    if (path.contains(QChar(u'\0'))) {
        *err = EINVAL;
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), st) == 0) return true;
    *err = errno;
    return false;
}

}  // namespace

CFilePath::~CFilePath() = default;

CFilePath& CFilePath::operator=(const CFilePath& other)
{
    if (this != &other) m_text = trimBlanks(other.m_text);
    return *this;
}

CFilePath& CFilePath::operator=(const QString& text)
{
    m_text = text;
    return *this;
}

bool CFilePath::IsExistingRoot() const
{
    if (m_text.isEmpty()) return false;
    const QString c = canonicalText(m_text);
    if (!isRootText(c)) return false;
    // "/" is always there; a network root only when it can be reached as a folder.
    return c == QLatin1String("/") || QFileInfo(c).isDir();
}

bool CFilePath::IsDirectory() const
{
    if (IsExistingRoot()) return true;
    if (m_text.isEmpty() || m_text.contains(QChar(u'\0'))) return false;
    return QFileInfo(m_text).isDir();
}

bool CFilePath::IsFile() const
{
    if (IsDirectory()) return false;
    if (m_text.isEmpty() || m_text.contains(QChar(u'\0'))) return false;
    return QFileInfo::exists(m_text);
}

bool CFilePath::IsValid() const
{
    if (m_text.isEmpty()) return false;
    if (IsDirectory() || IsFile()) return true;
    struct stat st;
    int err = 0;
    if (statPath(m_text, &st, &err)) return true;
    // Not there, or a part of it is not a folder: well formed. Anything else (a name too long,
    // a loop of links, no access) is not a usable path.
    return err == ENOENT || err == ENOTDIR;
}

bool CFilePath::IsRelative() const { return !m_text.startsWith(kSep); }

bool CFilePath::IsUNC() const { return m_text.startsWith(QLatin1String("//")); }

bool CFilePath::ContainsQuestionMark() const
{
    return m_text.contains(QLatin1Char('?')) || cp932::hasNonCp932(m_text);
}

bool CFilePath::IsUnderSystemFolder() const
{
    static const char* const kFolders[] = {"/usr/", "/etc/", "/bin/", "/sbin/", "/lib/", "/lib32/", "/lib64/",
                                           "/boot/", "/opt/", "/proc/", "/sys/", "/dev/"};
    const QString subject = m_text + kSep;
    for (const char* f : kFolders)
        if (subject.startsWith(QLatin1String(f))) return true;
    return false;
}

CFilePath& CFilePath::AddBackslash()
{
    RemoveBackslash();
    m_text += kSep;
    return *this;
}

CFilePath& CFilePath::RemoveBackslash()
{
    QString t = trimBlanksRight(m_text);
    while (t.endsWith(kSep)) t.chop(1);
    m_text = t;
    return *this;
}

CFilePath& CFilePath::Append(const CFilePath& component)
{
    if (&component == this) return *this;
    return Append(component.m_text);
}

CFilePath& CFilePath::Append(const QString& component)
{
    const QString c = trimBlanks(component);
    if (c.isEmpty()) return *this;
    if (c.startsWith(kSep)) RemoveBackslash();
    else AddBackslash();
    m_text += c;
    return *this;
}

CFilePath& CFilePath::RemoveFileSpec()
{
    RemoveBackslash();
    if (m_text.isEmpty()) return *this;
    const qsizetype slash = m_text.lastIndexOf(kSep);
    if (slash < 0) m_text.clear();
    else if (slash == 0) m_text = QStringLiteral("/");  // the root's separator stays, as after a drive
    else m_text.truncate(slash);
    return *this;
}

CFilePath& CFilePath::StripToFolder()
{
    m_text = trimBlanksRight(splitPath(m_text).dir);
    if (!IsExistingRoot()) RemoveBackslash();
    return *this;
}

CFilePath& CFilePath::RenameFileSpec(const QString& name)
{
    StripToFolder();
    AddBackslash();
    m_text += name;
    return *this;
}

CFilePath& CFilePath::RemoveExtension()
{
    const Split s = splitPath(m_text);
    m_text = s.dir + trimBlanksRight(s.title);
    return *this;
}

CFilePath& CFilePath::RenameExtension(const QString& extension)
{
    RemoveExtension();
    QString e = trimBlanks(extension);
    qsizetype i = 0;
    while (i < e.size() && e.at(i) == QLatin1Char('.')) ++i;
    m_text += QLatin1Char('.') + e.mid(i);
    return *this;
}

CFilePath& CFilePath::Canonicalize()
{
    m_text = canonicalText(m_text);
    return *this;
}

CFilePath& CFilePath::MakeFullPath()
{
    const QString t = trimBlanks(m_text);
    if (t.isEmpty()) {
        m_text = t;
        return *this;
    }
    m_text = canonicalText(t.startsWith(kSep) ? t : QDir::currentPath() + kSep + t);
    return *this;
}

bool CFilePath::StripToRoot()
{
    if (m_text.isEmpty()) return false;
    const QString root = rootOf(canonicalText(m_text));
    if (root.isEmpty()) return false;
    *this = CFilePath(root);
    return true;
}

CFilePath CFilePath::GetDrive(bool) const { return CFilePath(); }

CFilePath CFilePath::GetFolder(bool full) const
{
    CFilePath src(*this);
    if (full) src.MakeFullPath();
    CFilePath folder(splitPath(src.m_text).dir);
    if (!folder.IsExistingRoot()) folder.RemoveBackslash();
    return folder;
}

CFilePath CFilePath::GetDirPart(bool full) const { return GetFolder(full); }

CFilePath CFilePath::GetFileName() const
{
    const Split s = splitPath(m_text);
    return CFilePath(s.title + trimBlanksRight(s.ext));
}

CFilePath CFilePath::GetFileTitle() const { return CFilePath(splitPath(m_text).title); }

CFilePath CFilePath::GetExtension() const { return CFilePath(trimBlanksRight(splitPath(m_text).ext)); }

bool IsSamePath(const CFilePath& a, const CFilePath& b)
{
    CFilePath fa(a), fb(b);
    fa.MakeFullPath();
    fb.MakeFullPath();
    if (fa.text() == fb.text()) return true;
    struct stat sa, sb;
    int err = 0;
    if (!statPath(fa.text(), &sa, &err) || !statPath(fb.text(), &sb, &err)) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

CFilePath CombinePath(const CFilePath& a, const CFilePath& b)
{
    CFilePath r(a);
    r.Append(b);
    return r;
}
