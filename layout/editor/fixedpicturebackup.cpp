#include "fixedpicturebackup.h"
#include "picturestates.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace layoutedit {
namespace {
QFileInfoList filesOf(const QString& folder) { return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

void removeFiles(const QString& folder)
{
    for (const QFileInfo& f : filesOf(folder)) QFile::remove(f.absoluteFilePath());
}

// Copies one file through a temporary name beside the target, so the target is replaced only by
// a complete copy. The copy keeps the file's time: a picture put back is the one that was there,
// not one changed here (only pictures changed here go to the server).
bool copyChecked(const QFileInfo& source, const QString& target)
{
    const QString temp = target + QStringLiteral(".copying");
    QFile::remove(temp);
    if (!QFile::copy(source.absoluteFilePath(), temp) || QFileInfo(temp).size() != source.size()) {
        QFile::remove(temp);
        return false;
    }
    {
        QFile copy(temp);
        if (!copy.open(QIODevice::ReadWrite) || !copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime)) {
            copy.close();
            QFile::remove(temp);
            return false;
        }
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(temp);
        return false;
    }
    return QFile::rename(temp, target);
}
}  // namespace

bool ShellFileOperation(const QString& from, const QString& to, QString* failed)
{
    if (!QDir().mkpath(to)) {
        if (failed) *failed = to;
        return false;
    }
    for (const QFileInfo& f : filesOf(from)) {
        if (!copyChecked(f, to + QLatin1Char('/') + f.fileName())) {
            if (failed) *failed = f.fileName();
            return false;
        }
    }
    return true;
}

FixedPictureBackup::FixedPictureBackup(const QString& userFolder)
    : m_folder(userFolder + QStringLiteral("/STPIC")), m_backup(userFolder + QStringLiteral("/STPIC_BACK")),
      m_madeNote(userFolder + QStringLiteral("/STPIC_MADE"))
{
}

void FixedPictureBackup::noteMade() const
{
    if (m_made.isEmpty()) {
        QFile::remove(m_madeNote);
        return;
    }
    // In the note form of the library's pictures (a name may hold any character a file name can).
    PictureStates names;
    for (const QString& name : m_made) names.insert(name, QStringLiteral("made"));
    const QByteArray text = PictureStatesText(names);
    CWholeFileSave f(m_madeNote);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        qWarning().noquote() << "cannot note the pictures the editor made:" << f.errorString();
}

bool FixedPictureBackup::HoldsFile(const QString& folder) { return !filesOf(folder).isEmpty(); }

namespace {
QString fileNameOf(QString name) { return QFileInfo(name.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName(); }
}  // namespace

bool FixedPictureBackup::Take(QString* /*failed*/)
{
    m_taken = false;
    m_before.clear(), m_kept.clear(), m_made.clear();
    QDir().mkpath(m_folder);
    // A backup left by a run that ended without quitting belongs to no picture set of now.
    removeFiles(m_backup);
    QFile::remove(m_madeNote);
    for (const QFileInfo& f : filesOf(m_folder)) m_before.insert(f.fileName());
    m_taken = true;
    return true;
}

bool FixedPictureBackup::Keep(const QString& name, QString* failed)
{
    const QString file = fileNameOf(name);
    if (!m_taken || file.isEmpty() || !m_before.contains(file) || m_kept.contains(file)) return true;
    const QFileInfo source(m_folder + QLatin1Char('/') + file);
    if (!source.isFile()) return true;  // gone already: nothing of it to keep
    if (!QDir().mkpath(m_backup) || !copyChecked(source, m_backup + QLatin1Char('/') + file)) {
        if (failed) *failed = file;
        return false;
    }
    m_kept.insert(file);
    return true;
}

void FixedPictureBackup::Made(const QString& name)
{
    const QString file = fileNameOf(name);
    if (!m_taken || file.isEmpty() || m_before.contains(file) || m_made.contains(file)) return;
    m_made.insert(file);
    noteMade();
}

bool FixedPictureBackup::Restore(QString* failed)
{
    if (!m_taken) return true;
    // Put every kept picture back first; only then drop the copies made since.
    for (const QString& file : std::as_const(m_kept)) {
        if (!copyChecked(QFileInfo(m_backup + QLatin1Char('/') + file), m_folder + QLatin1Char('/') + file)) {
            if (failed) *failed = file;
            return false;
        }
    }
    for (const QString& file : std::as_const(m_made)) QFile::remove(m_folder + QLatin1Char('/') + file);
    Discard();
    return true;
}

void FixedPictureBackup::Discard()
{
    removeFiles(m_backup);
    QFile::remove(m_madeNote);
    m_taken = false;
    m_before.clear(), m_kept.clear(), m_made.clear();
}

bool GetPrnMargin(qint32& top, qint32& bottom, qint32& left, qint32& right)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return false;
    QPrinter printer(info);
    // The smallest margins of the printer's page are its unprintable offsets.
    const QMarginsF m = printer.pageLayout().minimumMargins();
    const double perMm = printer.pageLayout().units() == QPageLayout::Millimeter ? 1.0
                         : printer.pageLayout().units() == QPageLayout::Inch     ? 25.4
                                                                                 : 25.4 / 72.0;
    auto whole = [perMm](double v) { return qint32(std::nearbyint(v * perMm)); };
    top = bottom = whole(m.top());
    left = right = whole(m.left());
    return true;
}

}  // namespace layoutedit
