#include "fixedpicturefiles.h"
#include "argtext.h"
#include "picturesource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace magnifier {

FixedPictureFiles::FixedPictureFiles() = default;
FixedPictureFiles::~FixedPictureFiles() = default;
FixedPictureFiles::FixedPictureFiles(FixedPictureFiles&&) noexcept = default;
FixedPictureFiles& FixedPictureFiles::operator=(FixedPictureFiles&&) noexcept = default;

QString FixedPictureFiles::folder() const { return QDir::cleanPath(m_user + QStringLiteral("/STPIC")); }

QString FixedPictureFiles::StoredName(int group, int number, const QString& extension)
{
    return QStringLiteral("/STPIC/SPH%1%2.%3")
        .arg(rz::argText(group, 3, 10, QLatin1Char('0')), rz::argText(number, 2, 10, QLatin1Char('0')), extension);
}

QString FixedPictureFiles::resolve(const QString& stored) const
{
    if (m_user.isEmpty() || stored.trimmed().isEmpty()) return {};
    QString name = stored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QDir::cleanPath(m_user + QLatin1Char('/') + name);
    const QString root = folder();
    if (!path.startsWith(root + QLatin1Char('/')) || path.mid(root.size() + 1).contains(QLatin1Char('/'))) return {};
    // A link inside STPIC that leads elsewhere does not count as inside.
    const QFileInfo info(path);
    if (info.isSymLink()) return {};
    return path;
}

bool FixedPictureFiles::keepAside(const QString& path, QString* error)
{
    for (const Entry& e : m_journal)
        if (e.path == path) return true;
    Entry entry{path, {}};
    if (QFileInfo::exists(path)) {
        if (!m_aside) {
            m_aside = std::make_unique<QTemporaryDir>();
            if (!m_aside->isValid()) {
                m_aside.reset();
                if (error) *error = QStringLiteral("作業フォルダを作成できません。");
                return false;
            }
        }
        entry.saved = m_aside->filePath(QString::number(m_journal.size()));
        if (!QFile::copy(path, entry.saved)) {
            if (error) *error = QStringLiteral("%1 を退避できません。").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    m_journal.push_back(entry);
    return true;
}

bool FixedPictureFiles::CopyIn(const QString& source, int group, int number, QString& stored, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!QDir().mkpath(folder())) return fail(QStringLiteral("パスが見つかりません。"));
    const QFileInfo src(source);
    const QString suffix = src.fileName().contains(QLatin1Char('.')) ? src.fileName().section(QLatin1Char('.'), -1) : QString();
    if (suffix.isEmpty()) return fail(QStringLiteral("ファイル名が無効です。"));
    if (!src.isFile()) return fail(QStringLiteral("ファイルが見つかりません。"));
    const QString name = StoredName(group, number, suffix);
    const QString target = resolve(name);
    if (target.isEmpty()) return fail(QStringLiteral("ファイル名が無効です。"));
    if (QFileInfo(target).absoluteFilePath() == src.absoluteFilePath()) {
        stored = name;
        return true;
    }
    if (!keepAside(target, error)) return false;
    // Copy through a temporary name so a failed copy leaves the old file in place.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    // The bytes of a regular file inside its own folder: a link out of it or a pipe copies nothing.
    if (!CopyPictureBytes(source, temp)) {
        QFile::remove(temp);
        return fail(QStringLiteral("%1 をコピーできません。").arg(QDir::toNativeSeparators(source)));
    }
    QFile::setPermissions(temp, QFile::permissions(temp) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return fail(QStringLiteral("%1 を書き込めません。").arg(QDir::toNativeSeparators(target)));
    }
    stored = name;
    return true;
}

void FixedPictureFiles::Remove(const QString& stored)
{
    const QString path = resolve(stored);
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    // Not put aside, not removed: Cancel must be able to bring it back.
    if (!keepAside(path, nullptr)) return;
    QFile::remove(path);
}

bool FixedPictureFiles::Rollback(QString* failed)
{
    bool ok = true;
    for (auto it = m_journal.rbegin(); it != m_journal.rend(); ++it) {
        QFile::remove(it->path);
        if (it->saved.isEmpty()) continue;
        if (!QFile::copy(it->saved, it->path)) {
            ok = false;
            if (failed) *failed = it->path;
        }
    }
    m_journal.clear();
    m_aside.reset();
    return ok;
}

void FixedPictureFiles::Commit()
{
    m_journal.clear();
    m_aside.reset();
}

}  // namespace magnifier
