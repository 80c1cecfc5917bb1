#include "photoregistrar.h"
#include "regularfile.h"
#include "picturesource.h"
#include "decodebudget.h"
#include "argtext.h"

#include "cp932.h"
#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "drawingtitlehandover.h"
#include "database.h"
#include "drawingrenderer.h"
#include "duplicateimagedlg.h"
#include "filepath.h"
#include "fileutils.h"
#include "imagecomments.h"
#include "inputchecker.h"
#include "killpoint.h"
#include "itemvaluetext.h"
#include "messagebox.h"
#include "photodatabase.h"
#include "phototable.h"
#include "photoitemupdater.h"
#include "pictureinfo.h"
#include "photosaveasidestore.h"
#include "picturesave.h"
#include "svgpreviewdlg.h"
#include "recordset.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "workalbumside.h"
#include "workphotostore.h"
#include "xmldocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>

namespace {
const QString kSmall = QStringLiteral("small");
constexpr qint32 kFigureJapaneseNameItem = 1141;

bool isJpegName(const QString& path)
{
    const QString ext = QFileInfo(path).suffix();
    return ext.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 || ext.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
}

// The folder of a path without a trailing separator.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

void removeQuietly(const QString& path)
{
    if (path.isEmpty()) return;
    QFile f(path);
    if (f.exists()) {
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
        f.remove();
    }
}
}  // namespace

CPhotoRegistrar::CPhotoRegistrar(CWorkPhotoStore* store, const RegistrarSettings& settings) : m_store(store), m_settings(settings)
{
    if (!m_settings.albumFolder.isEmpty() && !m_settings.albumFolder.endsWith(u'/')) m_settings.albumFolder += u'/';
}

CPhotoRegistrar::~CPhotoRegistrar()
{
    // What was read ahead and not used is dropped; after a stop nothing more is awaited (a read
    // that stalls holds nobody): a task still reading owns all it uses.
    m_readAheadStop->Stop();
    if (m_stopped) return;
    for (auto& f : m_prefetched) f.wait();
}

bool CPhotoRegistrar::waitPrepared(const std::shared_future<PreparedSmallImage>& f, PreparedSmallImage* out)
{
    while (f.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (stopRequested && stopRequested()) {
            m_stopped = true;
            StopReadAhead();
            return false;
        }
    }
    *out = f.get();
    return true;
}

bool CPhotoRegistrar::EnsureSmallFolder()
{
    const QString folder = m_settings.albumFolder + kSmall;
    // A small folder linked out while the work was open: no small image is written through it.
    if (const QString linked = LinkedSubfolderWhileOpenNote(folder); !linked.isEmpty()) {
        MessageBoxEx(linked, MB_OK | MB_ICONERROR);
        return false;
    }
    if (QFileInfo(folder).isDir()) return true;
    if (CreateFolderPath(CFilePath(folder)) == 1) return true;
    MessageBoxEx(QStringLiteral("フォルダの作成に失敗しました。"), MB_OK | MB_ICONERROR);
    return false;
}

QString CPhotoRegistrar::storedNameFor(qint32 photoId, const QString& source, int slot) const
{
    const QString prefix = m_store && m_store->GetAlbumSide() ? m_store->GetAlbumSide()->GetAlbumItemPath() : QString();
    const QString ext = QFileInfo(source).suffix();
    return QStringLiteral("%1%2_%3").arg(prefix, QString::number(photoId), QString::number(slot)) + (ext.isEmpty() ? QString() : u'.' + ext);
}

QString CPhotoRegistrar::smallPathOf(const QString& stored) const
{
    return QFileInfo(stored).absolutePath() + u'/' + kSmall + QStringLiteral("/S_") + QFileInfo(stored).completeBaseName() +
           QStringLiteral(".jpg");
}

void CPhotoRegistrar::preUpdate(const QString& path)
{
    if (m_store) m_store->PreUpdatePhotoFiles(path);
    // The store keeps the first state of a file only, so announcing a file twice (also through
    // the album side) is harmless.
    if (m_settings.fileStore) m_settings.fileStore->PreUpdateFile(path);
}

void CPhotoRegistrar::Prefetch(const QStringList& sources)
{
    const int pixels = m_smallMaxPixels, side = m_smallMaxSide;
    const auto prepare = prepareAhead ? prepareAhead : std::function<PreparedSmallImage(const QString&, int, int)>(PrepareSmallImage);
    const std::shared_ptr<const CDecodeStop> stop = m_readAheadStop;
    for (const QString& s : sources)
        if (!m_prefetched.contains(s)) {
            auto task = std::make_shared<std::packaged_task<PreparedSmallImage()>>([s, pixels, side, prepare, stop] {
                // Dropped unread once the run stopped; a decode running ends at its next row.
                if (stop->Stopped()) return PreparedSmallImage();
                CDecodeStopScope scope(stop);
                return prepare(s, pixels, side);
            });
            m_prefetched.insert(s, task->get_future().share());
            ReadAheadPool()->start([task] { (*task)(); });
        }
}

QThreadPool* CPhotoRegistrar::ReadAheadPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // lives to the end of the run, as the global pool does
        p->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
        // Its decodes end before the program tears down what they use (a read stalled on a
        // medium is not waited for past a while).
        OnEndOfBackgroundDecodes([p] { p->waitForDone(30000); });
        return p;
    }();
    return pool;
}

void CPhotoRegistrar::StopReadAhead()
{
    m_readAheadStop->Stop();
    m_readAheadStop = std::make_shared<CDecodeStop>();
    m_prefetched.clear();
}

bool CPhotoRegistrar::CopyPhotoFile(const QString& source, const QString& target)
{
    m_lastCopyFailure.clear();
    m_lastCopiedFrom = {};
    m_sourceRefused = false;
    preUpdate(target);
    db::testing::killPoint(QStringLiteral("import-photo-copy"));
    // Held since it was checked and read: that opening is copied, never the name again.
    QFile* held = m_held && m_heldSource == source ? m_held.get() : nullptr;
    if (!held && !QFileInfo(source).exists() && !QFileInfo(source).isSymLink()) {
        m_sourceRefused = true;
        m_lastCopyFailure = QStringLiteral("写真ファイル\"%1\"がありません。").arg(QDir::toNativeSeparators(source));
        return false;
    }
    const qint64 need = held ? held->size() : GetAllocatedSize(CFilePath(source));
    if (GetUsableFreeSpace(CFilePath(folderOf(target)), need, !m_quietCopies) <= 0) {
        m_lastCopyFailure = DiskFullNote(folderOf(target), need);
        if (m_lastCopyFailure.isEmpty())
            m_lastCopyFailure = StringTable::text(IDS_DISK_SPACE_SHORT) + QStringLiteral("（%1）").arg(QDir::toNativeSeparators(folderOf(target)));
        return false;
    }
    // Written beside the target and swapped in whole: a failed copy (disk full, read error)
    // leaves neither a partial file nor a changed old one.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    // One opening, judged as it was opened: a link or a pipe put under the name since it was
    // looked at is refused, never followed out or waited on.
    QString refused;
    bool ok = false;
    if (held) {
        // A stop asked for during a large file's copy ends the copy there.
        ok = CopyOpenedFile(*held, part, &refused, [this] {
            if (!m_stopped && stopRequested && stopRequested()) m_stopped = true;
            return m_stopped;
        });
        if (ok) m_lastCopiedFrom = IdentityOf(*held);
    } else {
        ok = CopyPictureBytes(source, part, m_sourceFolder, &refused, &m_lastCopiedFrom);
    }
    // Stopped: nothing was written, nothing failed.
    if (!ok && m_stopped) return false;
    if (!ok && !refused.isEmpty() && refused != PictureCopyFailedText()) {
        m_lastCopyFailure = QStringLiteral("写真ファイル\"%1\"を取り込めません（%2）。").arg(QDir::toNativeSeparators(source), refused);
        m_sourceRefused = true;
        return false;
    }
    if (ok) {
        QFile::remove(target);
        ok = QFile::rename(part, target);
    }
    if (!ok) removeQuietly(part);
    if (ok) {
        QFile t(target);
        ok = t.setPermissions(t.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    }
    // A drawing is stored with only its own text, never as it came.
    if (ok) {
        if (const int outside = StripStoredDrawing(target); outside < 0) {
            removeQuietly(target);
            m_lastCopyFailure = QStringLiteral("図面\"%1\"からほかのファイルやアドレスを参照する記述を取り除けませんでした。").arg(QDir::toNativeSeparators(source));
            return false;
        } else if (outside > 0) {
            m_strippedDrawings << QFileInfo(source).fileName();
        }
    }
    if (!ok) {
        const QString folder = folderOf(target);
        m_lastCopyFailure = DiskFullNote(folder, need);
        // A folder that takes no new file is the cause to name, not the picture.
        CFilePath probe(folder);
        probe.AddBackslash();
        if (m_lastCopyFailure.isEmpty() && QFileInfo(folder).isDir() && TestWriteProbe(probe) == 4)
            m_lastCopyFailure = QStringLiteral("フォルダ「%1」に書き込めません。").arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
        if (m_lastCopyFailure.isEmpty())
            m_lastCopyFailure = QStringLiteral("ファイルのコピーに失敗しました。") + QStringLiteral("（%1）").arg(QDir::toNativeSeparators(source));
        if (!m_quietCopies) MessageBoxEx(QStringLiteral("ファイルのコピーに失敗しました。"), MB_OK | MB_ICONERROR);
    }
    return ok;
}

bool CPhotoRegistrar::HoldSource(const QString& source, QString* why)
{
    ReleaseSource();
    QString refused;
    m_held = OpenPictureFile(source, m_sourceFolder, &refused);
    if (!m_held) {
        if (why) *why = refused;
        return false;
    }
    m_heldSource = source;
    return true;
}

QString CPhotoRegistrar::HeldSourceName(const QString& source) const
{
    return m_held && m_heldSource == source ? OpenedFileName(*m_held) : source;
}

void CPhotoRegistrar::ReleaseSource()
{
    m_held.reset();
    m_heldSource.clear();
}

namespace {
// text without any of ch (a pair of surrogates counts as its one character).
QString withoutChar(const QString& text, char32_t ch)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            n = 2;
        }
        if (c != ch) out += text.mid(i, n);
        i += n - 1;
    }
    return out;
}
}  // namespace

QString CPhotoRegistrar::WithoutUndeliverableChars(const QString& text, QStringList* taken)
{
    if (!FirstUndeliverableChar(text)) return text;
    // The delivery's own judgement, here where the text comes in: it would refuse the whole set
    // for one such text only at its end. It replaces the forbidden strings first (①, ...), so
    // only what is left after them is taken out.
    QString judged = text, kept = text;
    CInputChecker().ReplaceForbiddenCharsInPlace(&judged);
    while (const char32_t bad = FirstUndeliverableChar(judged)) {
        const QString rest = withoutChar(judged, bad);
        if (rest == judged) break;
        if (taken) *taken << UndeliverableCharText(bad);
        judged = rest;
        kept = withoutChar(kept, bad);
    }
    return kept;
}

namespace {
// A file's name as it is, for a summary line: what cannot be seen (control and format characters)
// written as its code, every other character as it stands.
QString shownFileName(const QString& name)
{
    QString out;
    for (const char32_t c : name.toUcs4()) {
        const bool unseen = c < 0x20 || QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format;
        out += unseen ? QStringLiteral("(U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')) + u')'
                      : QString::fromUcs4(&c, 1);
    }
    return out;
}
}  // namespace

QString CPhotoRegistrar::TitleFromFileName(const QString& source)
{
    m_lastTitleCleaning.clear();
    if (m_settings.japaneseNameSuppression) return {};
    QStringList taken;
    const QString title = WithoutUndeliverableChars(QFileInfo(source).fileName(), &taken);
    if (!taken.isEmpty()) {
        m_lastTitleCleaning = taken.join(QStringLiteral("、"));
        // The file as it is named, not the title made of it (which names no file).
        m_cleanedTitles << shownFileName(QFileInfo(source).fileName()) + QStringLiteral(": ") + m_lastTitleCleaning;
    }
    return title;
}

bool CPhotoRegistrar::writeSmall(const QString& stored, const PreparedSmallImage& prepared, bool keepForDiscard)
{
    const QString small = smallPathOf(stored);
    // Never written through a small folder that is a link (to another work's, or anywhere).
    if (!LinkedSubfolderNote(QFileInfo(small).absolutePath()).isEmpty()) return false;
    // The small image alone: it has no small image or companion of its own to announce.
    if (keepForDiscard && m_store) m_store->PreUpdateFile(small);
    if (keepForDiscard && m_settings.fileStore) m_settings.fileStore->PreUpdateFile(small);
    // A photo refused for want of room gets the icon marked as such: the photo list makes its
    // small image again once there is room.
    QByteArray bytes = !prepared.bytes.isEmpty() ? prepared.bytes : prepared.awaitingRoom ? AwaitingRoomSmallImage() : IconSmallImage(stored);
    const QString part = small + QStringLiteral(".part");
    // Made as a file of its folder: the group that shares the work writes it as its maker does.
    const std::unique_ptr<QFile> f = CreateRegularFile(part);
    bool ok = f && f->write(bytes) == bytes.size();
    if (f) f->close();
    ok = ok && f->error() == QFileDevice::NoError;
    if (ok) {
        QFile::remove(small);
        ok = QFile::rename(part, small);
    }
    if (!ok) removeQuietly(part);
    return ok;
}

void CPhotoRegistrar::drawDrawing(const QString& stored, PreparedSmallImage* prepared)
{
    // Only the drawing format's own lower-case extension: ".FKZ" files get the icon.
    if (prepared->picture || QFileInfo(stored).suffix() != QLatin1String("fkz")) return;
    prepared->bytes = DrawingSmallImage(stored);
    if (!prepared->bytes.isEmpty()) prepared->why.clear();
}

bool CPhotoRegistrar::MakeSmallImage(const QString& stored) { return makeSmall(stored, true); }

bool CPhotoRegistrar::RepairSmallImage(const QString& stored) { return makeSmall(stored, false); }

bool CPhotoRegistrar::makeSmall(const QString& stored, bool keepForDiscard)
{
    PreparedSmallImage prepared = PrepareSmallImage(stored, m_smallMaxPixels, m_smallMaxSide);
    m_pixelCount = prepared.picture ? prepared.pixelCount : 0;
    drawDrawing(stored, &prepared);
    noteUnread(QFileInfo(stored).fileName(), prepared);
    noteKind(QFileInfo(stored).fileName(), prepared);
    return writeSmall(stored, prepared, keepForDiscard);
}

bool CPhotoRegistrar::stampSelectedDate(const QString& source, const QString& target)
{
    if (!m_settings.sortFileUpdate) return true;
    const QString date = m_settings.selectedDate == QLatin1String("65535/255/254") ? QString() : m_settings.selectedDate;
    if (date.isEmpty()) return true;
    const QStringList f = QString(date).replace(u'/', u',').split(u',');
    if (f.size() < 3) return false;
    const QDate day(f[0].toInt(), f[1].toInt(), f[2].toInt());
    if (!day.isValid()) return false;
    QFileInfo si(source);
    QDateTime when = si.birthTime().isValid() ? si.birthTime() : si.lastModified();
    when.setDate(day);
    QFile t(target);
    if (!t.open(QIODevice::ReadWrite)) return false;
    return t.setFileTime(when, QFileDevice::FileModificationTime) && t.setFileTime(when, QFileDevice::FileAccessTime);
}

int CPhotoRegistrar::ApplyFileTimes(const QStringList& names, const QString& date)
{
    const QStringList f = QString(date).replace(u'/', u',').split(u',');
    if (f.size() < 3) return 0;
    const QDate day(f[0].trimmed().toInt(), f[1].trimmed().toInt(), f[2].trimmed().toInt());
    if (!day.isValid()) return 0;
    int set = 0;
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        const QString path = m_settings.albumFolder + name;
        const QFileInfo info(path);
        if (!info.isFile()) continue;
        // The time of day of the last write: a creation time cannot be set here, so it would not
        // survive the next change of day.
        QDateTime when = info.lastModified();
        when.setDate(day);
        // Setting times needs the file open, not writable: a read-only photo keeps its mode.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        if (file.setFileTime(when, QFileDevice::FileModificationTime) && file.setFileTime(when, QFileDevice::FileAccessTime)) ++set;
    }
    return set;
}

void CPhotoRegistrar::removeNewFiles(const NewPhotoFiles& photo)
{
    removeQuietly(photo.target);
    removeQuietly(photo.small);
}

bool CPhotoRegistrar::addRowWithFiles(const QString& source, bool stampDate, NewPhotoFiles* photo, const FailStep& fail)
{
    // Taken before the row so that a failure also gives back the PhotoID.
    bool havePrepared = false;
    if (auto it = m_prefetched.find(source); it != m_prefetched.end()) {
        const std::shared_future<PreparedSmallImage> ahead = *it;
        m_prefetched.erase(it);
        if (!waitPrepared(ahead, &photo->prepared)) return fail(QStringLiteral("取り込みを中断しました。"), {});
        havePrepared = true;
    }
    photo->photoId = failed(kStepRow) ? -1 : m_store->AddNewPhoto(QString());
    if (photo->photoId <= 0) return fail(QStringLiteral("写真を登録できませんでした（写真情報を追加できません）。"), {});
    photo->idText = QString::number(photo->photoId);
    photo->stored = storedNameFor(photo->photoId, source);
    photo->target = m_settings.albumFolder + photo->stored;

    if (failed(kStepCopy)) return fail(QStringLiteral("写真ファイルのコピーに失敗しました。"), QStringLiteral("ファイルのコピーに失敗しました。"));
    if (!CopyPhotoFile(source, photo->target)) {
        photo->target.clear();  // nothing of ours was written
        if (m_stopped) return fail(QStringLiteral("取り込みを中断しました。"), {});
        return fail(m_sourceRefused ? m_lastCopyFailure : QStringLiteral("写真ファイルのコピーに失敗しました。"), {});
    }
    if (stampDate && (failed(kStepDateStamp) || !stampSelectedDate(source, photo->target)))
        return fail(QStringLiteral("撮影日仕分け時のファイルの取り込みに失敗しました。"), QStringLiteral("撮影日仕分け時のファイルの取り込みに失敗しました。"));

    photo->small = smallPathOf(photo->target);
    m_pixelCount = 0;
    // Prepared ahead from another file than the one copied (put under the name since): the copy's own.
    if (!havePrepared || photo->prepared.source != m_lastCopiedFrom)
        photo->prepared = PrepareSmallImage(photo->target, m_smallMaxPixels, m_smallMaxSide);
    drawDrawing(photo->target, &photo->prepared);
    if (photo->prepared.picture) m_pixelCount = photo->prepared.pixelCount;
    if (failed(kStepSmall) || !writeSmall(photo->target, photo->prepared))
        return fail(QStringLiteral("縮小版写真（SMALLファイル）を作成できませんでした。"), QStringLiteral("SMALLファイル作成時のファイルの取り込みに失敗しました。"));
    return true;
}

bool CPhotoRegistrar::RegisterPhotoFile(const QString& source)
{
    m_lastFailure.clear();
    if (!m_store) return false;
    CDaoDatabase* database = GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName);
    if (!database) {
        m_lastFailure = QStringLiteral("写真データベース（Photo.mdb）を開けません。");
        return false;
    }
    CDaoSavepoint savepoint(database);
    NewPhotoFiles photo;
    auto fail = [&](const QString& why, const QString& message) {
        savepoint.Rollback();
        // The row is gone, so are its files: the PhotoID will be given again.
        removeNewFiles(photo);
        // Looked at after the files went: what is left is what the user has to work with.
        const QString full = DiskFullNote(m_settings.albumFolder, QFileInfo(source).size());
        m_lastFailure = full.isEmpty() ? why : why + full;
        if (!message.isEmpty()) MessageBoxEx(full.isEmpty() ? message : message + u'\n' + full, MB_OK | MB_ICONERROR);
        return false;
    };
    const bool dateTree = m_settings.activeTreeMode == 2;
    if (!addRowWithFiles(source, dateTree, &photo, fail)) return false;
    const int photoId = photo.photoId;
    const QString& idText = photo.idText;
    const QString& stored = photo.stored;
    const QString& target = photo.target;
    const PreparedSmallImage& prepared = photo.prepared;

    const QString title = TitleFromFileName(source);
    if (failed(kStepFiles) ||
        m_store->SetPhotoFiles(idText, folderOf(source), QFileInfo(source).fileName(), stored, title, GetPixelCount()) != 0)
        return fail(QStringLiteral("写真のファイル情報を書き込めませんでした。"), {});
    // From the copy, which keeps the source's time: the name may lead elsewhere by now.
    if (!dateTree && (failed(kStepDate) || !SetShootingDateItem(target, idText)))
        return fail(QStringLiteral("撮影日を書き込めませんでした。"), {});
    if (failed(kStepFlags) || !SetDefaultFlagItems(idText)) return fail(QStringLiteral("写真の既定の項目を書き込めませんでした。"), {});
    if (failed(kStepVisible) || m_store->MovePhotoToFolderEnd(idText, -1, -1) != 0)
        return fail(QStringLiteral("写真を仕分けできませんでした。"), {});
    if (savepoint.Release() != 0) return fail(QStringLiteral("写真情報を確定できませんでした。"), {});

    noteUnread(QFileInfo(source).fileName(), prepared);

    noteKind(QFileInfo(source).fileName(), prepared);
    m_importedFiles << target;
    m_runPhotos.append({photoId, target, photo.small});
    if (m_registeredIds.size() == 1 && m_registeredIds.first() == -9999) m_registeredIds.first() = photoId;
    else m_registeredIds << photoId;
    return true;
}

int CPhotoRegistrar::TakeBackLostPhotos()
{
    if (m_runPhotos.isEmpty()) return 0;
    CDaoDatabase* database = GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName);
    if (!database) return 0;
    QList<RunPhoto> lost, kept;
    try {
        const auto stands = [database](qint32 id) {
            return database->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toInt() > 0;
        };
        // A given-up transaction takes every row made before it: while the first photo's row
        // stands, so do the later ones.
        if (stands(m_runPhotos.first().id)) return 0;
        for (const RunPhoto& p : std::as_const(m_runPhotos)) (stands(p.id) ? kept : lost) << p;
    } catch (...) {
        return 0;  // which rows stand is not known: every file stays
    }
    for (const RunPhoto& p : std::as_const(lost)) {
        removeQuietly(p.target);
        removeQuietly(p.small);
        m_importedFiles.removeAll(p.target);
        m_registeredIds.removeAll(p.id);
    }
    if (m_registeredIds.isEmpty()) m_registeredIds = {-9999};
    m_runPhotos = kept;
    return int(lost.size());
}

namespace {
// A stored shooting date and time "YYYY:MM:DD hh:mm:ss" of a real day.
bool exifDateTimeOf(const QString& text, ExifDateTime* out)
{
    if (text.size() != 19) return false;
    ExifDateTime t;
    bool ok[6];
    t.year = text.mid(0, 4).toInt(&ok[0]);
    t.month = text.mid(5, 2).toInt(&ok[1]);
    t.day = text.mid(8, 2).toInt(&ok[2]);
    t.hour = text.mid(11, 2).toInt(&ok[3]);
    t.minute = text.mid(14, 2).toInt(&ok[4]);
    t.second = text.mid(17, 2).toInt(&ok[5]);
    for (bool b : ok)
        if (!b) return false;
    // "0000:00:00 00:00:00" and the like are what cameras write without a clock: no date.
    if (!QDate(t.year, t.month, t.day).isValid() || t.year < 1 || !QTime(t.hour, t.minute, t.second).isValid()) return false;
    if (out) *out = t;
    return true;
}
}  // namespace

bool CPhotoRegistrar::ReadExifDateTime(const QString& path, ExifDateTime* out)
{
    return isJpegName(path) && exifDateTimeOf(ReadShootingDateText(path), out);
}

bool CPhotoRegistrar::ReadExifShootingDate(const QString& path, QDate* out)
{
    if (!isJpegName(path)) return false;
    QString text = ReadShootingDateText(path);
    if (text.size() <= 9) return false;
    while (!text.isEmpty() && (text[0] == u' ' || text[0] == u'\t')) text.remove(0, 1);
    text = text.left(10);
    const QDate d(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!d.isValid() || d.year() < 1) return false;
    if (out) *out = d;
    return true;
}

bool CPhotoRegistrar::SetShootingDateItem(const QString& source, const QString& photoIdText)
{
    QString text;
    auto fromFileTime = [&]() {
        const QDateTime t = QFileInfo(source).lastModified();
        if (!t.isValid()) return false;
        const QDate d = t.toLocalTime().date();
        text = QStringLiteral("%1/%2/%3").arg(rz::argText(d.year()), rz::argText(d.month()), rz::argText(d.day()));
        return true;
    };
    switch (m_settings.dateSource) {
    case 1: {
        QDate d;
        if (ReadExifShootingDate(source, &d)) text = QStringLiteral("%1/%2/%3").arg(rz::argText(d.year()), rz::argText(d.month()), rz::argText(d.day()));
        else if (!fromFileTime()) return false;
        break;
    }
    case 0:
        if (!fromFileTime()) return false;
        break;
    default:
        break;
    }
    if (text.isEmpty()) return true;  // nothing to write on a new row
    return m_store->ItemValues()->SetPhotoItemValue(photoIdText, QStringLiteral("6"), text, 0, 1) == 0;
}

bool CPhotoRegistrar::SetDefaultFlagItems(const QString& photoIdText)
{
    bool ok = true;
    const std::pair<qint32, const char*> flags[] = {{1085, "0"}, {1412, "1"}};
    for (const auto& [item, value] : flags) {
        const ItemDefinition* def = m_store->FindItem(item, CItemDefinitionTable::kPhotoInformation);
        // Required (0) or required where it applies (11): the standard asks a value of every photo.
        if (def && (def->Necessary == 0 || def->Necessary == 11))
            ok = m_store->ItemValues()->SetPhotoItemValue(photoIdText, QString::number(item), QString::fromLatin1(value), 0, 1) == 0 && ok;
    }
    return ok;
}

void CPhotoRegistrar::TrimBlanks(QString& text)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); };
    qsizetype b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    text = text.mid(b, e - b);
}

void CPhotoRegistrar::ShortenItemText(QString& value, int maxBytes)
{
    if (cp932::byteLength(value) <= maxBytes) return;
    value = cp932::cutToBytes(value, maxBytes);
    textShortened = 1;
}

namespace {
// Same length and same bytes, read a block at a time.
bool sameFileContent(QFile& fa, const QString& b)
{
    // Opened as pictures are: a pipe put under the name is not waited on.
    const std::unique_ptr<QFile> fb = OpenPictureFile(b);
    if (!fb || fa.size() != fb->size() || !fa.seek(0)) return false;
    constexpr qint64 kBlock = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kBlock);
        if (x.isEmpty() || x != fb->read(kBlock)) return false;
    }
    return true;
}
}  // namespace

int CPhotoRegistrar::FindDuplicatePhoto(const QString& path)
{
    ExifDateTime mine;
    // The file held for the import is the one judged, not whatever the name leads to by now.
    std::unique_ptr<QFile> own;
    QFile* file = HeldSource(path);
    if (!file) file = (own = OpenPictureFile(path)).get();
    // Without a shooting time the only sign of the same picture left is the same file: without
    // this comparison every repeat import would add such photos again.
    const bool dated = file && isJpegName(path) && exifDateTimeOf(ShootingDateTextOf(MetadataBytesOf(*file)), &mine);
    CDaoDatabase* database = GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName);
    if (!database) return -1;
    const QString name = QFileInfo(path).fileName();
    int found = -1;
    try {
        auto rs = database->openRecordset(
            QStringLiteral("SELECT PhotoID, PhotoFileName, MasterFileName FROM TBL_PHOTO_MAIN WHERE MasterFileName = ?"),
            db::RecordsetType::Snapshot, 0, {name});
        for (; !rs->isEOF(); rs->moveNext()) {
            if (rs->value(2).toString() != name) continue;  // exact, case and width included
            const QString stored = m_settings.albumFolder + rs->value(1).toString();
            ExifDateTime theirs;
            const bool theirsDated = ReadExifDateTime(stored, &theirs);
            if (dated ? (theirsDated && theirs == mine) : (!theirsDated && file && sameFileContent(*file, stored))) found = rs->value(0).toInt();
        }
    } catch (...) {
        return -1;
    }
    return found;
}

int CPhotoRegistrar::askDuplicate_(const QString& path, int id)
{
    CDaoDatabase* database = GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName);
    if (!database) return -1;
    DuplicateQuestion q;
    q.importPath = path;
    try {
        auto rs = database->openRecordset(QStringLiteral("SELECT PhotoFileName, ID_19, ID_18, ID_1, ID_2, ID_3 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"),
                                          db::RecordsetType::Snapshot, 0, {id});
        if (rs->isEOF()) return -1;
        q.existingPath = m_settings.albumFolder + rs->value(0).toString();
        for (int k = 1; k <= 5; ++k) q.classification << rs->value(k).toString();
    } catch (...) {
        return -1;
    }
    int later = 0;
    const int answer = askDuplicate ? askDuplicate(q, &later) : CDuplicateImageDlg::Ask(q, &later);
    if (answer < 0 || answer > 2) return -1;
    if (later) m_duplicateAnswer = answer;
    return answer;
}

int CPhotoRegistrar::CheckDuplicate(const QString& path, int* duplicateId)
{
    if (duplicateId) *duplicateId = -1;
    if (m_duplicateAnswer == 1) return 1;
    const int id = FindDuplicatePhoto(path);
    if (id < 0) return 1;
    if (duplicateId) *duplicateId = id;
    return m_duplicateAnswer != -1 ? m_duplicateAnswer : askDuplicate_(path, id);
}

bool CPhotoRegistrar::ReplacePhotoFile(const QString& source, int photoId)
{
    if (!m_store) return false;
    CDaoDatabase* database = GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName);
    if (!database) return false;
    PhotoRow row;
    {
        CPhotoDataBase photos;
        photos.AttachDatabase(database);
        if (photos.ReadPhotoById(photoId, &row, nullptr) != 0 || row.PhotoFileName.isEmpty()) return false;
    }
    const QString target = m_settings.albumFolder + row.PhotoFileName;
    if (QFileInfo(target).absoluteFilePath().compare(QFileInfo(source).absoluteFilePath(), Qt::CaseInsensitive) == 0) return false;
    const qint64 need = GetAllocatedSize(CFilePath(source)) + 1048576;
    if (GetUsableFreeSpace(CFilePath(m_settings.albumFolder), need, true) <= 0) return false;
    if (!CopyPhotoFile(source, target)) return false;
    MakeSmallImage(target);
    // Only the source columns follow the new file: the photo's names, items and places stay.
    CPhotoDataBase photos;
    photos.AttachDatabase(database);
    if (photos.OpenByPhotoId(dbOpenDynaset, dbConsistent, photoId) != 0) return false;
    row.MasterFileName = QFileInfo(source).fileName();
    row.MasterFilePath = folderOf(source);
    row.MasterFileNumberOfPixels = GetPixelCount();
    const int rc = photos.GetRecordCount() > 0 ? photos.WritePhotoRow(row) : 54;
    photos.CloseRecordset(0);
    return rc == 0;
}

int CPhotoRegistrar::writeFigure(const QString& idText, int n, const QString& folder, const QString& masterName,
                                 const QString& stored, const QString& japaneseName)
{
    PictureInfo info;
    info.PhotoID = idText;
    info.Slot = n;
    m_store->ReadPictureInfo(&info);  // the figure's title stays as it is
    info.MasterPath = folder;
    info.MasterName = masterName;
    info.File = stored;
    info.ExtraText.clear();
    info.PixelCount = stored.isEmpty() ? 0 : GetPixelCount();
    const int rc = m_store->WritePictureInfo(info);
    // The figure's Japanese file name; a standard without the item has none.
    if (rc == 0 && m_store->FindItem(kFigureJapaneseNameItem, CItemDefinitionTable::kPhotoInformation))
        m_store->ItemValues()->SetPhotoItemValue(idText, QString::number(kFigureJapaneseNameItem), japaneseName, 0, n - 1);
    return rc;
}

void CPhotoRegistrar::handOverFigureTitle(int photoId, int n)
{
    // The document's link of figure titles to the photo title.
    if (!m_store || !m_store->GetAlbumSide() || !m_store->GetAlbumSide()->GetDrawingTitleLink()) return;
    CDrawingTitleHandOver hand(m_store, m_store->ItemValues());
    hand.SetDataFolder(m_store->GetDataFolder());
    hand.SetPhotoItemIdByNo(photoId, n);
}

int CPhotoRegistrar::AddReferenceFigure(const QString& source, int photoId, const QString& title)
{
    if (!m_store) return -1;
    const QString idText = QString::number(photoId);
    const int b = m_store->AddReferenceFigure(idText, QString());
    if (b < 0) return -1;
    const int n = b + 1;
    const QString stored = storedNameFor(photoId, source, n);
    const QString target = m_settings.albumFolder + stored;
    if (IsDifferentPath(CFilePath(source), CFilePath(target)) && !CopyPhotoFile(source, target)) return b;
    MakeSmallImage(target);
    const QString file = QFileInfo(source).fileName();
    const QString japanese = m_settings.japaneseNameSuppression ? QString() : (title.isEmpty() ? QFileInfo(source).completeBaseName() : title);
    const int rc = writeFigure(idText, n, folderOf(source), title.isEmpty() ? file : title, stored, japanese);
    handOverFigureTitle(photoId, n);
    return rc != 0 ? -1 : b;
}

int CPhotoRegistrar::ReplaceReferenceFigure(const QString& source, int photoId, int n, const QString& title)
{
    if (!m_store || n < 2) return -1;
    const QString idText = QString::number(photoId);
    const QString oldName = m_store->GetPictureFileName(photoId, n);
    const QString stored = storedNameFor(photoId, source, n);
    const QString target = m_settings.albumFolder + stored;
    // The new file first: a failed copy keeps the old figure and its file.
    if (!CopyPhotoFile(source, target)) return n;
    auto dropOld = [&](const QString& path) {
        if (path.isEmpty() || !IsDifferentPath(CFilePath(path), CFilePath(target)) || !QFileInfo(path).isFile()) return;
        preUpdate(path);
        removeQuietly(path);
    };
    if (!oldName.isEmpty()) {
        const QString old = m_settings.albumFolder + oldName;
        dropOld(old);
        // The companion of the old file: an embedded object shown by the old picture.
        dropOld(QFileInfo(old).absolutePath() + u'/' + QFileInfo(old).completeBaseName() + QStringLiteral(".ole"));
    }
    MakeSmallImage(target);
    const QString japanese = title.isEmpty() ? QFileInfo(source).completeBaseName() : title;
    const int rc = writeFigure(idText, n, folderOf(source), title.isEmpty() ? QFileInfo(source).fileName() : title, stored, japanese);
    handOverFigureTitle(photoId, n);
    return rc != 0 ? -1 : n;
}

int CPhotoRegistrar::InsertReferenceFigure(const QString& source, int photoId, int position, const QString& title)
{
    int c = AddReferenceFigure(source, photoId, title);
    if (c < 0) return -1;
    position = qMax(position, 2);  // figure 1 is the photo itself
    int result = 1;
    // Figure c + 1 (the new one) changes places with the one before it until it stands at position.
    for (; c >= position; --c) {
        result = m_store->RenamePhotoFiles(CFilePath(), CFilePath(), photoId, photoId, c, c + 1, 0, 1);
        if (result != 1) break;
    }
    return result;
}

bool CPhotoRegistrar::recordFigureFile(const QString& stored, const QString& source, const PictureFileId& copiedFrom)
{
    const QString smallFolder = QFileInfo(smallPathOf(stored)).absolutePath();
    if (!QFileInfo(smallFolder).isDir() && CreateFolderPath(CFilePath(smallFolder)) != 1) return false;
    // A small image prepared ahead from the source (an exact copy) saves decoding it again.
    PreparedSmallImage prepared;
    bool haveAhead = false;
    if (auto it = m_prefetched.find(source); !source.isEmpty() && it != m_prefetched.end()) {
        const std::shared_future<PreparedSmallImage> ahead = *it;
        m_prefetched.erase(it);
        if (!waitPrepared(ahead, &prepared)) return false;
        haveAhead = prepared.source == copiedFrom;
    }
    if (haveAhead) {
        m_pixelCount = prepared.picture ? prepared.pixelCount : 0;
        drawDrawing(stored, &prepared);
        noteUnread(QFileInfo(stored).fileName(), prepared);
        noteKind(QFileInfo(stored).fileName(), prepared);
        // A small image that could not be written is no figure: its row would name a missing file.
        if (failed(kStepSmall) || !writeSmall(stored, prepared)) return false;
    } else if (failed(kStepSmall) || !MakeSmallImage(stored)) {
        return false;
    }
    m_importedFiles << stored;
    return true;
}

bool CPhotoRegistrar::RegisterFigureFile(const QString& source, const QString& stored, const QString& photoIdText, int n, bool sourceKnown,
                                         const QString& title)
{
    if (!m_store) return false;
    if (source.isEmpty()) return writeFigure(photoIdText, n, QString(), QString(), QString(), QString()) == 0;
    if (!recordFigureFile(stored)) return false;
    QString folder, name, japanese;
    if (sourceKnown) {
        folder = folderOf(source);
        name = QFileInfo(source).fileName();
        japanese = m_settings.japaneseNameSuppression ? QString() : (title.isEmpty() ? QFileInfo(source).completeBaseName() : title);
    } else {
        PictureInfo recorded;
        recorded.PhotoID = photoIdText;
        recorded.Slot = n;
        m_store->ReadPictureInfo(&recorded);
        folder = recorded.MasterPath;
        name = recorded.MasterName;
    }
    const bool ok = writeFigure(photoIdText, n, folder, name, QFileInfo(stored).fileName(), japanese) == 0;
    SetDefaultFlagItems(photoIdText);
    if (sourceKnown && m_store->GetAlbumSide() && m_store->GetAlbumSide()->GetDrawingTitleLink()) {
        const qint32 photoId = photoIdText.toInt();
        handOverFigureTitle(photoId, n);
        int incomplete = 0;
        m_store->RecheckPhotoNecessaryFlag(photoId, &incomplete);
        if (m_store->GetAlbumSide()) m_store->GetAlbumSide()->NotifyTreePanes(photoId, 1);
    }
    return ok;
}

bool CPhotoRegistrar::RegisterImportedFigureFile(const QString& source, const QString& stored, const QString& photoIdText, int n,
                                                 const QString& title, const PictureFileId& copiedFrom)
{
    if (!m_store) return false;
    if (source.isEmpty()) return writeFigure(photoIdText, n, QString(), QString(), QString(), QString()) == 0;
    if (!recordFigureFile(stored, source, copiedFrom)) return false;
    const QString japanese = title.isEmpty() ? QFileInfo(source).completeBaseName() : title;
    return writeFigure(photoIdText, n, folderOf(source), QFileInfo(source).fileName(), QFileInfo(stored).fileName(), japanese) == 0;
}

bool CPhotoRegistrar::RenderOleFileToJpeg(const QString& source, const QString& target)
{
    const QFileInfo in(source);
    if (!in.isFile()) return false;
    const QString out = target.isEmpty() ? in.absolutePath() + u'/' + in.completeBaseName() + QStringLiteral(".jpg") : target;
    QImage image;
    {
        CPictureSource picture(source);
        // A drawing is read only through the stripper: it could name other files.
        if (picture.IsReadable() && picture.IsDrawing()) image = RenderSvgPreview(source, QSize(400, 300));
        else if (picture.IsReadable() && !picture.Reader().read(&image)) image = QImage();
    }
    if (image.isNull()) image = PlaceholderPicture(source, QSize(320, 240));
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    CWholeFileSave file(out);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(JpegQualityFromFactor(2));
    if (!writer.write(flat)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString CPhotoRegistrar::AwaitingRoomText()
{
    return QStringLiteral("メモリの上限に空きが足りなかった為、仮のアイコンを縮小画像としたファイルがあります。空きができしだい写真から作り直します。");
}

QString CPhotoRegistrar::ImportSummaryText() const
{
    QStringList parts;
    if (forbiddenReplaced) parts << QStringLiteral("禁則文字が使用されていた為、自動置換を行ったファイルがあります。");
    if (infoPartial) parts << QStringLiteral("写真情報の全てを正常に取得できず、正常に取得できた情報のみで設定が行われたファイルがあります。");
    if (textShortened) parts << QStringLiteral("有効文字数をオーバーした為、有効文字数以下が削除されたファイルがあります。");
    if (!m_unreadable.isEmpty()) {
        QStringList lines = m_unreadable.mid(0, 20);
        if (m_unreadable.size() > 20) lines << QStringLiteral("... (%1)").arg(m_unreadable.size());
        parts << QStringLiteral("画像として読み込めなかった為、アイコンを縮小画像としたファイルがあります。\n") + lines.join(u'\n');
    }
    if (!m_awaitingRoom.isEmpty()) {
        QStringList lines = m_awaitingRoom.mid(0, 20);
        if (m_awaitingRoom.size() > 20) lines << QStringLiteral("... (%1)").arg(m_awaitingRoom.size());
        parts << AwaitingRoomText() + QLatin1Char('\n') + lines.join(u'\n');
    }
    if (!m_kindNotes.isEmpty()) {
        QStringList lines = m_kindNotes.mid(0, 20);
        if (m_kindNotes.size() > 20) lines << QStringLiteral("... (%1)").arg(m_kindNotes.size());
        parts << QStringLiteral("名前の拡張子と内容の種類が違うファイルがあります。内容の種類で取り込みました。\n") + lines.join(u'\n');
    }
    if (!m_strippedDrawings.isEmpty()) {
        QStringList lines = m_strippedDrawings.mid(0, 20);
        if (m_strippedDrawings.size() > 20) lines << QStringLiteral("... (%1)").arg(m_strippedDrawings.size());
        parts << QStringLiteral("図面からほかのファイルやアドレスを参照する記述を取り除いて取り込みました。\n") + lines.join(u'\n');
    }
    if (!m_cleanedTitles.isEmpty()) {
        QStringList lines = m_cleanedTitles.mid(0, 20);
        if (m_cleanedTitles.size() > 20) lines << QStringLiteral("... (%1)").arg(m_cleanedTitles.size());
        parts << QStringLiteral("ファイル名に納品データに出力できない文字が含まれていた為、その文字を取り除いて写真タイトルとしたファイルがあります。\n") +
                     lines.join(u'\n');
    }
    if (!m_skipped.isEmpty()) {
        QStringList lines = m_skipped.mid(0, 20);
        if (m_skipped.size() > 20) lines << QStringLiteral("... (%1)").arg(m_skipped.size());
        parts << QStringLiteral("取り込まなかったファイルがあります。\n") + lines.join(u'\n');
    }
    return parts.join(QStringLiteral("\n\n"));
}

void CPhotoRegistrar::ShowImportSummary()
{
    const QString text = ImportSummaryText();
    if (!text.isEmpty()) MessageBoxEx(text, MB_OK | MB_ICONINFORMATION);
}
