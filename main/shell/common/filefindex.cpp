#include "filefindex.h"

#include "filepath.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

bool sameChar(QChar a, QChar b, CFileFindEx::Case c)
{
    if (a == b) return true;
    return c == CFileFindEx::Case::Insensitive && a.toCaseFolded() == b.toCaseFolded();
}

bool globMatch(const QString& name, const QString& pat, CFileFindEx::Case c)
{
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat.at(p) == QLatin1Char('?') || (pat.at(p) != QLatin1Char('*') && sameChar(pat.at(p), name.at(n), c)))) {
            ++n;
            ++p;
        } else if (p < pat.size() && pat.at(p) == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat.at(p) == QLatin1Char('*')) ++p;
    return p == pat.size();
}

// Each component of a name the file system takes holds at most 255 bytes and no NUL.
bool isUsableName(const QString& path)
{
    if (path.contains(QChar(u'\0'))) return false;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (QFile::encodeName(part).size() > 255) return false;
    return true;
}

}  // namespace

CFileFindEx::~CFileFindEx() = default;

bool CFileFindEx::MatchesPattern(const QString& name, const QString& pattern, Case matchCase)
{
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) return true;
    if (globMatch(name, pattern, matchCase)) return true;
    // A trailing ".*" also matches the end of a name that has no further dot.
    if (pattern.endsWith(QLatin1String(".*")) && globMatch(name, pattern.left(pattern.size() - 2), matchCase)) return true;
    return false;
}

void CFileFindEx::Close()
{
    m_root.clear();
    m_entries.clear();
    m_next = 0;
}

bool CFileFindEx::FindFile(const QString& patternIn, Case matchCase)
{
    Close();
    m_error = NoError;
    const QString pattern = patternIn.isEmpty() ? QStringLiteral("*.*") : patternIn;
    if (!isUsableName(pattern)) {
        m_error = InvalidName;
        return false;
    }
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString name = pattern.mid(slash + 1);
    CFilePath folder(slash < 0 ? QDir::currentPath() : (slash == 0 ? QStringLiteral("/") : pattern.left(slash)));
    folder.MakeFullPath();
    m_root = folder.text();

    struct stat st;
    const QByteArray nativeFolder = QFile::encodeName(m_root);
    if (::stat(nativeFolder.constData(), &st) != 0) {
        m_error = (errno == EACCES) ? AccessDenied : (errno == ENAMETOOLONG ? InvalidName : PathNotFound);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        m_error = PathNotFound;
        return false;
    }
    if (name.isEmpty()) {
        m_error = FileNotFound;
        return false;
    }

    auto entryOf = [](const QFileInfo& fi) {
        Entry e;
        e.name = fi.fileName();
        e.link = fi.isSymLink();
        e.dir = fi.isDir();
        e.readOnly = !fi.permission(QFileDevice::WriteOwner);  // the owner bit alone: no access() calls
        e.size = e.dir ? 0 : fi.size();
        e.modified = fi.lastModified().toUTC();
        return e;
    };

    if (!filepath::hasWildcard(name)) {
        const QFileInfo fi(m_root + (m_root.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name);
        if (!fi.exists() && !fi.isSymLink()) {
            m_error = FileNotFound;
            return false;
        }
        m_entries.push_back(entryOf(fi));
        return true;
    }

    QDir dir(m_root);
    if (!dir.isReadable()) {
        m_error = AccessDenied;
        return false;
    }
    for (const char* d : {".", ".."}) {
        if (MatchesPattern(QLatin1String(d), name, matchCase)) {
            Entry e;
            e.name = QLatin1String(d);
            e.dots = true;
            e.dir = true;
            m_entries.push_back(e);
        }
    }
    // The names first, and a status only for those that match: an album folder holds tens of
    // thousands of photos and small images, and most searches ask for a few database files.
    QStringList matches;
    if (DIR* d = ::opendir(nativeFolder.constData())) {
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            const QString entry = QFile::decodeName(e->d_name);
            if (MatchesPattern(entry, name, matchCase)) matches << entry;
        }
        ::closedir(d);
    }
    std::sort(matches.begin(), matches.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    const QString prefix = m_root.endsWith(QLatin1Char('/')) ? m_root : m_root + QLatin1Char('/');
    for (const QString& entry : std::as_const(matches)) {
        const QFileInfo fi(prefix + entry);
        if (fi.exists() || fi.isSymLink()) m_entries.push_back(entryOf(fi));
    }
    if (m_entries.empty()) {
        m_error = FileNotFound;
        return false;
    }
    return true;
}

bool CFileFindEx::FindNextFile()
{
    if (m_next < qsizetype(m_entries.size())) ++m_next;
    return m_next < qsizetype(m_entries.size());
}

const CFileFindEx::Entry* CFileFindEx::current() const
{
    if (m_next <= 0 || m_next > qsizetype(m_entries.size())) return nullptr;
    return &m_entries[size_t(m_next - 1)];
}

QString CFileFindEx::GetFileName() const
{
    const Entry* e = current();
    return e ? e->name : QString();
}

QString CFileFindEx::GetFilePath() const
{
    const Entry* e = current();
    if (!e) return {};
    if (m_root.endsWith(QLatin1Char('/'))) return m_root + e->name;
    return m_root + QLatin1Char('/') + e->name;
}

QString CFileFindEx::GetFileTitle() const
{
    const QString n = GetFileName();
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? n : n.left(dot);
}

qint64 CFileFindEx::GetLength() const
{
    const Entry* e = current();
    return e ? e->size : 0;
}

bool CFileFindEx::IsDirectory() const
{
    const Entry* e = current();
    return e && e->dir;
}

bool CFileFindEx::IsSymLink() const
{
    const Entry* e = current();
    return e && e->link;
}

bool CFileFindEx::IsDots() const
{
    const Entry* e = current();
    return e && e->dots;
}

bool CFileFindEx::IsReadOnly() const
{
    const Entry* e = current();
    return e && e->readOnly;
}

bool CFileFindEx::IsHidden() const
{
    const Entry* e = current();
    return e && !e->dots && e->name.startsWith(QLatin1Char('.'));
}

QDateTime CFileFindEx::GetLastWriteTime() const
{
    const Entry* e = current();
    return e ? e->modified : QDateTime();
}
