// The album document: carrying out what was decided for the albums of the work (new albums with
// their first layout, copies, deletions) and opening the album that is current afterwards.
#include "vidavudoc.h"
#include "wholefilewrite.h"

#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "waitprogressdlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
// The files of the folder whose names end in the text suffix (".RTF", ".RT001", ...).
QStringList TextFilesOf(const QString& folder, const QString& suffix)
{
    QStringList out;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (fi.fileName().endsWith(suffix, Qt::CaseInsensitive)) out << fi.fileName();
    return out;
}
}  // namespace

int CVidavuDoc::PreUpdateAlbumFile(const QString& name)
{
    return m_fileStore.IsBackupActive() ? m_fileStore.PreUpdateFile(QDir(m_albumFolder).filePath(name)) : 1;
}

int CVidavuDoc::ApplyAlbumSetChanges()
{
    if (m_albumFolder.isEmpty()) return 0;
    CWaitProgressDlg wait;
    wait.SetMessage(QStringLiteral("アルバムの作成処理をおこなっています・・・"));
    wait.SetRange(0, m_albumSet.GetAlbumCount());
    wait.SetStep(1);
    wait.show();
    m_applyWait = &wait;
    ClearOwnClipboard();
    // New albums' first frames and copies look their photos up in the store.
    KeyWorkPhotoStore();
    // The album that opens at the end is made in this step, or one that exists and is switched to.
    bool madeNow = false;
    for (const AlbumSetOperation& op : m_albumSet.pendingOperations())
        madeNow = madeNow || ((op.kind == AlbumSetOperation::Create || op.kind == AlbumSetOperation::Copy) &&
                              op.albumId == m_albumSet.GetCurrentAlbumId());
    CloseAlbumDatabase(1, IDS_ALBUM_CREATE_FAILED, 1);
    CreatePendingAlbums();
    CopyPendingAlbums();
    DeletePendingAlbums();
    m_applyWait = nullptr;
    PreUpdateAlbumFile(CAlbumSet::fileName());
    m_albumSet.Save(m_albumFolder);
    PreUpdateAlbumFile(CurrentAlbumFileName());
    m_pageStore->SetTextFileSuffix(m_albumSet.GetCurrentTextSuffix());
    if (!OpenAlbumDatabase(m_albumFolder, CurrentAlbumFileName(), 0)) {
        // Checked as the opening checks the work's files (every album file was read whole then):
        // a file damaged since is named with its reason, and its readable copy offered.
        const QString current = QDir(m_albumFolder).filePath(CurrentAlbumFileName());
        const int checked = QFileInfo(current).isFile() ? CheckWorkFile(current, QStringLiteral("このアルバム"), m_readOnly != 0) : 1;
        TellIndexesMended();
        if (checked == 0) return 0;
        if (!OpenAlbumDatabase(m_albumFolder, CurrentAlbumFileName(), madeNow ? IDS_ALBUM_CREATE_FAILED : IDS_ALBUM_OPEN_FAILED)) return 0;
    }
    KeyWorkPhotoStore();
    m_pageIndex.Paginate(1, 1);
    return 1;
}

void CVidavuDoc::StepApplyWait()
{
    if (m_applyWait) m_applyWait->StepIt();
}

void CVidavuDoc::CreatePendingAlbums()
{
    qint32 layoutCode = 1;
    for (qint32 id; (id = m_albumSet.TakeOperation(AlbumSetOperation::Create, &layoutCode)) >= 0;) {
        const QString name = m_albumItemPath + CAlbumSet::GetAlbumSuffix(id);
        PreUpdateAlbumFile(name);
        if (!m_albumDatabase.CreateAlbum(m_albumFolder, name)) {
            MessageBoxId(IDS_ALBUM_CREATE_FAILED, MB_OK | MB_ICONERROR);
            continue;
        }
        m_pageStore->SetTextFileSuffix(CAlbumSet::GetTextSuffix(id));
        if (OpenAlbumDatabase(m_albumFolder, name, IDS_ALBUM_CREATE_FAILED)) {
            CreateFirstPage(layoutCode, IDS_ALBUM_CREATE_FAILED);
            CloseAlbumDatabase(1, IDS_ALBUM_CREATE_FAILED, 1);
        }
        StepApplyWait();
    }
}

// A frame of the copy still shows a photo of the work; the copy gets an empty frame of the same
// layout instead, so a photo is not placed twice. Joining: the work photo store's FindPhotoFile.
bool CVidavuDoc::FrameShowsWorkPhoto(qint32 xmlId) const
{
    if (xmlId <= 0) return false;
    return !m_workPhotoStore || !m_workPhotoStore->GetPhotoFileName(QString::number(xmlId)).isEmpty();
}

void CVidavuDoc::CopyPendingAlbums()
{
    qint32 sourceId = 0;
    for (qint32 id; (id = m_albumSet.TakeOperation(AlbumSetOperation::Copy, &sourceId)) >= 0;) {
        const QString source = m_albumItemPath + CAlbumSet::GetAlbumSuffix(sourceId);
        const QString target = m_albumItemPath + CAlbumSet::GetAlbumSuffix(id);
        const QDir dir(m_albumFolder);
        PreUpdateAlbumFile(target);
        CopyWholeFile(dir.filePath(source), dir.filePath(target));
        const QString fromSuffix = CAlbumSet::GetTextSuffix(sourceId);
        const QString toSuffix = CAlbumSet::GetTextSuffix(id);
        for (const QString& text : TextFilesOf(m_albumFolder, fromSuffix)) {
            const QString copy = text.left(text.size() - fromSuffix.size()) + toSuffix;
            PreUpdateAlbumFile(copy);
            CopyWholeFile(dir.filePath(text), dir.filePath(copy));
        }
        m_pageStore->SetTextFileSuffix(toSuffix);
        if (!OpenAlbumDatabase(m_albumFolder, target, IDS_ALBUM_CREATE_FAILED)) {
            StepApplyWait();
            continue;
        }
        m_pageIndex.Paginate(1, 1);
        const QList<qint32> withPhotos = m_pageStore->FramesShowing([this](qint32 xmlId) { return FrameShowsWorkPhoto(xmlId); });
        for (qint32 frame : withPhotos) m_pageStore->ReplaceItemLayout(frame, m_pageStore->GetItemLayout(frame));
        CloseAlbumDatabase(1, IDS_ALBUM_CREATE_FAILED, 1);
        StepApplyWait();
    }
}

int CVidavuDoc::EmptyPhotoFramesOfOtherAlbums(const QList<qint32>& photoIds)
{
    if (m_albumFolder.isEmpty() || photoIds.isEmpty() || m_albumSet.GetAlbumCount() < 2) return 0;
    const qint32 current = m_albumSet.GetCurrentAlbumId();
    const QDir dir(m_albumFolder);
    QList<qint32> others;
    for (const CAlbumSetEntry& entry : m_albumSet.entries())
        if (entry.id != current && QFileInfo(dir.filePath(m_albumItemPath + CAlbumSet::GetAlbumSuffix(entry.id))).isFile()) others << entry.id;
    if (others.isEmpty()) return 0;
    // Only one album database is open at a time, as when switching albums.
    PreUpdateAlbumFile(CurrentAlbumFileName());
    CloseAlbumDatabase(1, IDS_ALBUM_OPEN_FAILED, 1);
    const QSet<qint32> gone(photoIds.begin(), photoIds.end());
    int emptied = 0;
    for (const qint32 id : std::as_const(others)) {
        const QString name = m_albumItemPath + CAlbumSet::GetAlbumSuffix(id);
        PreUpdateAlbumFile(name);
        m_pageStore->SetTextFileSuffix(CAlbumSet::GetTextSuffix(id));
        if (!OpenAlbumDatabase(m_albumFolder, name, IDS_ALBUM_OPEN_FAILED)) continue;
        m_pageIndex.Paginate(1, 1);
        const QList<qint32> frames = m_pageStore->FramesShowing([&gone](qint32 xmlId) { return gone.contains(xmlId); });
        for (const qint32 frame : std::as_const(frames)) m_pageStore->ReplaceItemLayout(frame, m_pageStore->GetItemLayout(frame));
        emptied += int(frames.size());
        CloseAlbumDatabase(1, IDS_ALBUM_OPEN_FAILED, 1);
    }
    m_pageStore->SetTextFileSuffix(m_albumSet.GetCurrentTextSuffix());
    if (OpenAlbumDatabase(m_albumFolder, CurrentAlbumFileName(), IDS_ALBUM_OPEN_FAILED)) m_pageIndex.Paginate(1, 1);
    if (emptied && !m_readOnly) SetModifiedFlag(true);
    return emptied;
}

void CVidavuDoc::DeletePendingAlbums()
{
    for (qint32 id; (id = m_albumSet.TakeOperation(AlbumSetOperation::Delete)) >= 0;) {
        const QDir dir(m_albumFolder);
        const QString name = m_albumItemPath + CAlbumSet::GetAlbumSuffix(id);
        PreUpdateAlbumFile(name);
        QFile::remove(dir.filePath(name));
        for (const QString& text : TextFilesOf(m_albumFolder, CAlbumSet::GetTextSuffix(id))) {
            PreUpdateAlbumFile(text);
            QFile::remove(dir.filePath(text));
        }
        StepApplyWait();
    }
}

// Century, month, day and hour take one character each (a digit, else "A" for 10 ... "Z" for
// 35); the prefix always ends in "00", which the opening looks for in a master album's name.
QString CVidavuDoc::MakeAlbumFilePrefix(const QDateTime& when)
{
    auto one = [](int v) { return v <= 9 ? QChar(u'0' + v) : QChar(u'A' + (v - 10)); };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QDate d = when.date();
    const QTime t = when.time();
    return QString(one(d.year() / 100)) + two(d.year() % 100) + one(d.month()) + one(d.day()) + one(t.hour()) + two(t.minute()) +
           two(t.second()) + QStringLiteral("00");
}
