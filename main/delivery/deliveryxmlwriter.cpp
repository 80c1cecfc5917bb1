#include "deliveryxmlwriter.h"
#include "deliveryxmlwriter_p.h"

#include "constructionitemstore.h"
#include "daodatabasepool.h"
#include "workdatabaseread.h"
#include "daorecordsetex.h"
#include "database.h"
#include "deliveryitemtree.h"
#include "deliverystage.h"
#include "fileoperation.h"
#include "regularfile.h"
#include "fileutils.h"
#include "formatcategoryquery.h"
#include "forbiddentextrules.h"
#include "hashchecklibrary.h"
#include "itemdefinitiontable.h"
#include "killpoint.h"
#include "messagebox.h"
#include "photoitemstore.h"
#include "progressdlg.h"
#include "programfolder.h"
#include "registry.h"
#include "treeorderphotocache.h"
#include "xmldocument.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString XmlViewerFolder() { return ProgramFolder() + QStringLiteral("/XMLViewer/ORG"); }

namespace {
const QString kStagePrefix = QStringLiteral(".deliver-");
// Where the earlier set waits, whole, while the new one is put in place; the marker is written
// once every earlier volume is there.
const QString kPreviousFolder = QStringLiteral(".deliver-previous");
const QString kAsideMarker = QStringLiteral(".all-volumes");
const QString kFolderFailed = QStringLiteral("フォルダの作成に失敗しました。");
const QString kCancelQuestion = QStringLiteral("出力処理を中断します\nよろしいですか？");

QString joinPath(const QString& folder, const QString& name)
{
    if (name.isEmpty()) return folder;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder.endsWith(QLatin1Char('/')) ? folder + n : folder + QLatin1Char('/') + n;
}
}  // namespace

CDeliveryXmlWriter::CDeliveryXmlWriter(const DeliveryContext& context) : m_ctx(context)
{
    m_tree = std::make_unique<CDeliveryItemTree>(context.definitions);
    m_tree->BuildConstructionTree();
    m_tree->BuildPhotoTree();
    m_settingsLoaded = LoadDeliverSettings();

    m_drawingItem.ItemID = -1;
    if (context.definitions) {
        ItemDefinition d;
        if (context.definitions->FindItem(1136, CItemDefinitionTable::kPhotoInformation, &d) == 0) m_drawingItem = d;
        if (context.definitions->FindItem(1125, CItemDefinitionTable::kPhotoInformation, &d) == 0) m_mainPictureNameKinds = d.EnableInputCharKind;
        if (context.definitions->FindItem(1127, CItemDefinitionTable::kPhotoInformation, &d) == 0) m_drawingNameKinds = d.EnableInputCharKind;
    }
    if (context.omitCategoryByPhotoKind == 1 && !context.standardDbName.isEmpty()) {
        CFormatCategoryQuery q;
        q.ReadColumnList(joinPath(context.standardFolder, context.standardDbName + QStringLiteral(".MDB")), &m_categoryEnableValues);
    }
}

CDeliveryXmlWriter::~CDeliveryXmlWriter()
{
    if (m_progress) m_progress->DestroyProgress();
    m_scratch.reset();
    // A run that did not put its set in place leaves nothing of it behind.
    RemoveStage();
}

QString CDeliveryXmlWriter::VolumeFolderName(int n)
{
    return QStringLiteral("写真納品物_[") + QString::number(n) + QLatin1Char(']');
}

bool CDeliveryXmlWriter::IsVolumeFolderName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^写真納品物_\\[[0-9]+\\]$"));
    return re.match(name).hasMatch();
}

QString CDeliveryXmlWriter::PhotoXmlFolder(int volume) const
{
    const QString p = m_settings.PicFolderName.section(QLatin1Char('/'), 0, 0);
    return joinPath(joinPath(OutputFolder, VolumeFolderName(volume)), m_settings.PicFolderName.contains(QLatin1Char('/')) ? p : QString());
}

bool CDeliveryXmlWriter::LoadDeliverSettings()
{
    m_settings = DeliverSettings();
    m_settings.StandardID = m_ctx.standardId;
    // The catalogue is only read and lies in the program folder: a read-only connection of its
    // own, never the work's pool (which would copy and compact it there).
    CDaoDatabase catalogue;
    try {
        catalogue.open(ProgramFolder() + QStringLiteral("/XML/Tree/Template/StandardList.mdb"), db::Database::ReadOnly);
    } catch (...) {
        return false;
    }
    CDaoRecordsetEx rs;
    rs.SetDatabase(&catalogue);
    if (rs.Open(dbOpenSnapshot, QStringLiteral("SELECT * FROM TBL_STANDARD_ID_DELIVER WHERE StandardID=") + QString::number(m_ctx.standardId),
                dbReadOnly) != 0 || rs.GetRecordCount() < 1)
        return false;
    rs.GetFieldString(QStringLiteral("ConstructionXMLFileName"), &m_settings.ConstructionXMLFileName);
    rs.GetFieldString(QStringLiteral("ConstructionDTDFileName"), &m_settings.ConstructionDTDFileName);
    rs.GetFieldString(QStringLiteral("QuistalFileName"), &m_settings.QuistalFileName);
    rs.GetFieldString(QStringLiteral("PhotoDTDFileName"), &m_settings.PhotoDTDFileName);
    rs.GetFieldString(QStringLiteral("MainPicTopcChar"), &m_settings.MainPicTopcChar);
    rs.GetFieldShort(QStringLiteral("MainPicEnableFileType"), &m_settings.MainPicEnableFileType);
    rs.GetFieldString(QStringLiteral("PicFolderName"), &m_settings.PicFolderName);
    rs.GetFieldString(QStringLiteral("ReferencePicTopcChar"), &m_settings.ReferencePicTopcChar);
    rs.GetFieldShort(QStringLiteral("ReferencePicEnableFileType"), &m_settings.ReferencePicEnableFileType);
    rs.GetFieldString(QStringLiteral("ReferencePicFolderName"), &m_settings.ReferencePicFolderName);
    rs.Close();
    return true;
}

void CDeliveryXmlWriter::Fail(const QString& message)
{
    if (!m_failed) MessageBoxEx(message, MB_OK | MB_ICONERROR);
    m_failed = true;
}

void CDeliveryXmlWriter::FailWriting(const QString& message, qint64 needed)
{
    const QString full = DiskFullNote(OutputFolder, needed);
    Fail(full.isEmpty() ? message : message + QLatin1Char('\n') + full);
}

void CDeliveryXmlWriter::ReportProblem(const QString& message)
{
    MessageBoxEx(message, MB_OK | MB_ICONWARNING);
    m_problems = true;
}

bool CDeliveryXmlWriter::EnsureFolder(const QString& path)
{
    if (QFileInfo(path).isDir() || CreateFolderPath(CFilePath(path)) == 1) return true;
    FailWriting(kFolderFailed + QLatin1Char('\n') + path);
    return false;
}

bool CDeliveryXmlWriter::PrepareStage()
{
    if (OutputFolder.isEmpty()) {
        Fail(kFolderFailed);
        return false;
    }
    m_madeOutputFolder = !QFileInfo(OutputFolder).isDir();
    if (!EnsureFolder(OutputFolder)) return false;
    // A run killed while it put its set in place left the earlier set aside: it comes back first
    // (or goes, when the new set had been placed whole).
    QString why;
    if (!RecoverEarlierSet(OutputFolder, &why)) {
        Fail(QStringLiteral("以前の納品物を元に戻せませんでした。\n") + why);
        return false;
    }
    // What killed runs left of their hidden folders goes next, here and wherever they were made.
    RemoveStaleStages(OutputFolder);
    CDeliveryStage::RemoveAbandonedNoted();
    if (!m_stageFolder.Make(OutputFolder)) {
        FailWriting(kFolderFailed + QLatin1Char('\n') + OutputFolder);
        return false;
    }
    m_stage = m_stageFolder.Path();
    // Pictures are converted and named beside the volumes, on the same disk, and then moved in
    // by a rename.
    m_scratch = std::make_unique<QTemporaryDir>(joinPath(m_stage, QStringLiteral("PHOTOXXXXXX")));
    if (!m_scratch->isValid()) {
        Fail(kFolderFailed + QLatin1Char('\n') + m_stage);
        return false;
    }
    return true;
}

bool CDeliveryXmlWriter::SyncStage()
{
    // The files were written without a flush each: the whole set reaches the disk in one sync of
    // its file system before any of it takes an earlier set's place.
    const int fd = ::open(QFile::encodeName(m_stage).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + OutputFolder);
    return synced;
}

void CDeliveryXmlWriter::RemoveStage()
{
    m_stageFolder.Remove();
    m_stage.clear();
}

bool CDeliveryXmlWriter::CreateVolumeFolders(int n)
{
    const QString v = joinPath(m_stage, VolumeFolderName(n));
    if (!EnsureFolder(v)) return false;
    m_currentVolumeFolder = v;
    m_currentVolumeFiles = 0;
    const QString photo = joinPath(v, m_settings.PicFolderName);
    if (!EnsureFolder(photo)) return false;
    m_currentPhotoFolder = photo;
    const QString drawing = joinPath(v, m_settings.ReferencePicFolderName);
    if (!EnsureFolder(drawing)) return false;
    m_currentDrawingFolder = drawing;
    return true;
}

bool CDeliveryXmlWriter::LoadTemplate(CXmlDocument* doc, const QString& path)
{
    if (doc->Load(path) == 0) return true;
    Fail(QStringLiteral("テンプレートファイルを読み込めませんでした。\n") + doc->LastErrorText());
    return false;
}

DeliveryRunResult CDeliveryXmlWriter::Run()
{
    const DeliveryRunResult result = RunSteps();
    // Its statements belong to the pooled database, which may close after the run.
    m_photoItems.reset();
    if (m_progress) {
        m_progress->DestroyProgress();
        m_progress.reset();
    }
    // A set that was not put in place leaves nothing behind.
    m_scratch.reset();
    RemoveStage();
    // The set's folder this run made goes with a set that was not put in place (when empty).
    if (m_madeOutputFolder && (result == DeliveryRunResult::Failed || result == DeliveryRunResult::Cancelled))
        QDir().rmdir(OutputFolder);
    m_madeOutputFolder = false;
    return result;
}

DeliveryRunResult CDeliveryXmlWriter::RunSteps()
{
    m_failed = m_problems = m_cancelled = false;
    if (ReplaceForbiddenText == 1) m_forbidden = std::make_unique<CForbiddenTextRules>();
    m_authenticityCsvFolder.clear();
    m_hashCheck.reset();
    if (WriteAuthenticityCsv == 1) {
        m_hashCheck = std::make_unique<CHashCheckLibrary>();
        m_runTime = QDateTime::currentDateTime();
    }
    // Without the standard's row the set would hold no XML at all.
    if (!m_settingsLoaded) {
        Fail(QStringLiteral("納品基準の出力設定を読み込めませんでした。"));
        return DeliveryRunResult::Failed;
    }
    if (!PrepareStage() || !CreateVolumeFolders(m_volumeCount)) return DeliveryRunResult::Failed;

    const bool oneXml = m_settings.ConstructionXMLFileName == m_settings.QuistalFileName;
    std::unique_ptr<CXmlDocument> photo;
    if (!m_settings.QuistalFileName.isEmpty()) {
        photo = std::make_unique<CXmlDocument>();
        if (!LoadTemplate(photo.get(), joinPath(joinPath(m_ctx.standardXmlFolder, QStringLiteral("PHOTO")), m_settings.QuistalFileName)))
            return DeliveryRunResult::Failed;
        if (!WritePhotos(photo.get())) return DeliveryRunResult::Failed;
        // A stopped photo list is part of the work: it never takes the place of the earlier set.
        if (m_cancelled) return DeliveryRunResult::Cancelled;
    }
    std::unique_ptr<CXmlDocument> construction;
    CXmlDocument* c = nullptr;
    if (!oneXml) {
        if (!m_settings.ConstructionXMLFileName.isEmpty()) {
            construction = std::make_unique<CXmlDocument>();
            if (!LoadTemplate(construction.get(), joinPath(m_ctx.standardXmlFolder, m_settings.ConstructionXMLFileName)))
                return DeliveryRunResult::Failed;
            c = construction.get();
            if (!WriteConstructionData(c, QStringLiteral("/constdata"))) return DeliveryRunResult::Failed;
        }
    } else if (photo) {
        c = photo.get();
        if (!WriteConstructionData(c, QStringLiteral("/photodata"))) return DeliveryRunResult::Failed;
    }
    if (m_failed) return DeliveryRunResult::Failed;
    if (c && !m_mediaTotalPath.isEmpty()) SetNodeText(c, m_mediaTotalPath, QString::number(m_volumeCount));
    if (!SaveVolumes(c, photo.get())) return DeliveryRunResult::Failed;
    // Written once, beside the pictures it lists, before the set is put in place.
    if (m_hashCheck && !m_authenticityCsvFolder.isEmpty()
        && !m_hashCheck->WriteDeliveryCsv(joinPath(m_authenticityCsvFolder, CHashCheckLibrary::MakeCsvFileName(m_runTime)), m_runTime,
                                          m_csvConstructionName, m_csvConstructionNumber))
    {
        const QString full = DiskFullNote(OutputFolder);
        ReportProblem(QStringLiteral("信憑性チェック結果のCSV出力に失敗しました。") + (full.isEmpty() ? QString() : QLatin1Char('\n') + full));
    }
    m_scratch.reset();
    if (!SyncStage() || !PlaceOutput()) return DeliveryRunResult::Failed;
    return m_problems ? DeliveryRunResult::CompletedWithProblems : DeliveryRunResult::Completed;
}

bool CDeliveryXmlWriter::SaveVolumes(CXmlDocument* construction, CXmlDocument* photo)
{
    const bool oneXml = m_settings.ConstructionXMLFileName == m_settings.QuistalFileName;
    const QString p = m_settings.PicFolderName.contains(QLatin1Char('/')) ? m_settings.PicFolderName.section(QLatin1Char('/'), 0, 0)
                                                                          : QString();
    const QString photoTemplates = joinPath(m_ctx.standardXmlFolder, QStringLiteral("PHOTO"));
    bool viewerReported = false;  // one message for the run, not one a volume
    for (int n = 1; n <= m_volumeCount; ++n) {
        const QString v = joinPath(m_stage, VolumeFolderName(n));
        if (construction && !m_mediaNumberPath.isEmpty()) SetNodeText(construction, m_mediaNumberPath, QString::number(n));
        if (!oneXml) {
            if (construction && construction->Save(joinPath(v, m_settings.ConstructionXMLFileName)) != 1) {
                FailWriting(QStringLiteral("XMLファイルを保存できませんでした。\n") + joinPath(v, m_settings.ConstructionXMLFileName) + QLatin1Char('\n')
                            + construction->LastErrorText());
                return false;
            }
            if (!m_settings.ConstructionDTDFileName.isEmpty()
                && !CopyFileReplacing(joinPath(m_ctx.standardXmlFolder, m_settings.ConstructionDTDFileName), joinPath(v, m_settings.ConstructionDTDFileName))) {
                FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + joinPath(v, m_settings.ConstructionDTDFileName));
                return false;
            }
        }
        const QString pv = joinPath(v, p);
        if (!EnsureFolder(pv)) return false;
        if (photo && photo->Save(joinPath(pv, m_settings.QuistalFileName)) != 1) {
            FailWriting(QStringLiteral("XMLファイルを保存できませんでした。\n") + joinPath(pv, m_settings.QuistalFileName) + QLatin1Char('\n')
                        + photo->LastErrorText());
            return false;
        }
        if (!m_settings.PhotoDTDFileName.isEmpty()
            && !CopyFileReplacing(joinPath(photoTemplates, m_settings.PhotoDTDFileName), joinPath(pv, m_settings.PhotoDTDFileName))) {
            FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + joinPath(pv, m_settings.PhotoDTDFileName));
            return false;
        }
        // What the standard's DTD refuses is no delivery set.
        QStringList written;
        if (!oneXml && construction) written << joinPath(v, m_settings.ConstructionXMLFileName);
        if (photo) written << joinPath(pv, m_settings.QuistalFileName);
        for (const QString& file : std::as_const(written)) {
            // Read back as a strict reader does (libxml2's own Shift_JIS), not with our decoder.
            CXmlDocument check;
            if (check.LoadStrict(file) != 0) {
                Fail(QStringLiteral("作成したXMLファイルがDTDに適合しません。\n") + check.LastErrorText());
                return false;
            }
        }
        if (CopyViewer == 1) {
            const QString viewer = XmlViewerFolder();
            CFileOperation op;
            if ((!QFileInfo(viewer).isDir() || op.CopyTree(CFilePath(viewer), CFilePath(joinPath(v, QStringLiteral("XMLViewer")))) != 1)
                && !viewerReported) {
                viewerReported = true;
                ReportProblem(QStringLiteral("XMLビューアをコピーできませんでした。\n") + viewer);
            }
        }
        db::testing::killPoint(QStringLiteral("deliver-save"));
    }
    return true;
}

int CDeliveryXmlWriter::VolumeNumber(const QString& name)
{
    if (!IsVolumeFolderName(name)) return 0;
    const qsizetype open = name.indexOf(QLatin1Char('['));
    return name.mid(open + 1, name.size() - open - 2).toInt();
}

QStringList CDeliveryXmlWriter::VolumeFolders(const QString& folder)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (IsVolumeFolderName(name)) names << name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return VolumeNumber(a) < VolumeNumber(b); });
    return names;
}

namespace {
// The output folders whose set is being put in place, one file each in the settings root, so
// that the program's next start can finish what a killed run left (RecoverInterruptedOutputs).
QString placingJournalFolder() { return SettingsRoot() + QStringLiteral("/delivery-placing"); }

QString placingJournalFile(const QString& outputFolder)
{
    const QByteArray key = QFileInfo(outputFolder).absoluteFilePath().toUtf8();
    return placingJournalFolder() + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

void notePlacing(const QString& outputFolder)
{
    if (!QDir().mkpath(placingJournalFolder())) return;
    QSaveFile f(placingJournalFile(outputFolder));
    if (!f.open(QIODevice::WriteOnly)) return;
    const QByteArray path = QFileInfo(outputFolder).absoluteFilePath().toUtf8();
    if (f.write(path) == path.size()) f.commit();
}

const QString kPlacingLockSuffix = QStringLiteral(".lock");

void forgetPlacing(const QString& outputFolder)
{
    QFile::remove(placingJournalFile(outputFolder));
    QFile::remove(placingJournalFile(outputFolder) + kPlacingLockSuffix);
}

// Held by a run for as long as it places a set into its output folder (taken before its note is
// written): a start meanwhile finds the note of a run that is still going, not one a kill left,
// and leaves its folders alone. The system drops the lock of a killed run.
class PlacingLock {
public:
    explicit PlacingLock(const QString& outputFolder)
    {
        if (!QDir().mkpath(placingJournalFolder())) return;
        m_fd = ::open(QFile::encodeName(placingJournalFile(outputFolder) + kLockSuffix).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~PlacingLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    PlacingLock(const PlacingLock&) = delete;
    PlacingLock& operator=(const PlacingLock&) = delete;
    // Whether a run holds the lock of the note at this path now.
    static bool Held(const QString& note)
    {
        const int fd = ::open(QFile::encodeName(note + kLockSuffix).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }
    static inline const QString& kLockSuffix = kPlacingLockSuffix;

private:
    int m_fd = -1;
};

// Takes a folder out of the output as one rename, under a stage name that every later run (and
// the next start) removes: a kill while its files go leaves no part of it under a name that
// means a set or an earlier set. What it held is then removed.
bool dropFolder(const QString& outputFolder, const QString& path, const QString& killPoint)
{
    if (!QFileInfo::exists(path)) return true;
    QString waste;
    for (int i = 0; waste.isEmpty() || QFileInfo::exists(waste); ++i)
        waste = joinPath(outputFolder, kStagePrefix + QStringLiteral("dropped-%1-%2").arg(QString::number(QCoreApplication::applicationPid()), QString::number(i)));
    if (!MoveFileEntry(path, waste)) return false;
    if (!killPoint.isEmpty()) {
        // The marker goes first, then one volume after another (what a kill meets midway).
        QFile::remove(joinPath(waste, kAsideMarker));
        for (const QString& name : QDir(waste).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir(joinPath(waste, name)).removeRecursively();
            db::testing::killPoint(killPoint);
        }
    }
    QDir(waste).removeRecursively();
    return true;
}

// Moves the volumes of from into to, the last one first and volume 1 last, so that no set
// that lacks volumes shows a volume 1.
bool moveVolumes(const QString& from, const QString& to, QString* why)
{
    QStringList names = CDeliveryXmlWriter::VolumeFolders(from);
    std::reverse(names.begin(), names.end());
    for (const QString& name : std::as_const(names))
        if (!MoveFileEntry(joinPath(from, name), joinPath(to, name))) {
            if (why) *why = joinPath(to, name);
            return false;
        }
    return true;
}
}  // namespace

bool CDeliveryXmlWriter::RecoverEarlierSet(const QString& outputFolder, QString* why)
{
    // The earlier set is moved into kPreviousFolder volume 1 first, and the marker written once
    // every earlier volume is there; the new set is then put in place volume 1 last, and the
    // marked folder dropped as one rename. So:
    // - marker and volume 1 in view: the new set stood whole; the earlier one is waste;
    // - marker without volume 1: the new set was not placed whole; it goes, the earlier comes back;
    // - no marker and volume 1 in view: nothing had gone aside yet (volume 1 goes first), or a
    //   drop by an older run stopped midway: the set in view is whole, the folder is waste;
    // - no marker and no volume 1: the earlier set was being moved aside; its volumes go back.
    const QDir out(outputFolder);
    const QString previous = out.filePath(kPreviousFolder);
    if (!QFileInfo(previous).isDir()) return true;
    const bool allAside = QFileInfo::exists(joinPath(previous, kAsideMarker));
    const QStringList visible = VolumeFolders(outputFolder);
    if (visible.contains(VolumeFolderName(1))) {
        if (!dropFolder(outputFolder, previous, {})) {
            if (why) *why = previous;
            return false;
        }
        return true;
    }
    if (allAside) {
        for (const QString& name : visible)
            if (!dropFolder(outputFolder, out.filePath(name), {})) {
                if (why) *why = out.filePath(name);
                return false;
            }
        // From here on the folder holds earlier volumes on their way back.
        if (!QFile::remove(joinPath(previous, kAsideMarker))) {
            if (why) *why = previous;
            return false;
        }
    }
    if (!moveVolumes(previous, outputFolder, why)) return false;
    if (!dropFolder(outputFolder, previous, {})) {
        if (why) *why = previous;
        return false;
    }
    return true;
}

void CDeliveryXmlWriter::RecoverInterruptedOutputs()
{
    const QDir journal(placingJournalFolder());
    for (const QString& name : journal.entryList(QDir::Files)) {
        if (name.endsWith(PlacingLock::kLockSuffix)) {
            // A lock whose note is gone belongs to no run (one that is going holds its note).
            if (!QFileInfo::exists(journal.filePath(name.chopped(PlacingLock::kLockSuffix.size()))) &&
                !PlacingLock::Held(journal.filePath(name.chopped(PlacingLock::kLockSuffix.size()))))
                QFile::remove(journal.filePath(name));
            continue;
        }
        // A run that is placing now (the deliver tool, another copy of the program): its folders
        // are its own.
        if (PlacingLock::Held(journal.filePath(name))) continue;
        QFile f(journal.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString folder = QString::fromUtf8(f.readAll());
        f.close();
        // A folder out of reach now (a disk not attached) waits for a later start.
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            if (folder.isEmpty()) QFile::remove(journal.filePath(name));
            continue;
        }
        if (!RecoverEarlierSet(folder, nullptr)) continue;
        RemoveStaleStages(folder);
        QFile::remove(journal.filePath(name));
        QFile::remove(journal.filePath(name) + PlacingLock::kLockSuffix);
    }
    // Killed before placing, a run left only its hidden folder, wherever it was.
    CDeliveryStage::RemoveAbandonedNoted();
}

void CDeliveryXmlWriter::RemoveStaleStages(const QString& outputFolder)
{
    CDeliveryStage::RemoveAbandonedIn(outputFolder);
    // An earlier set dropped by a killed run (dropFolder): a folder of that name, not a link.
    static const QRegularExpression dropped(QStringLiteral("^\\.deliver-dropped-[0-9]+-[0-9]+$"));
    const QDir out(outputFolder);
    for (const QFileInfo& entry : out.entryInfoList({kStagePrefix + QStringLiteral("dropped-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (dropped.match(entry.fileName()).hasMatch() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
}

QString CDeliveryXmlWriter::ReplaceVolumes(const QString& outputFolder, const std::function<QString(int)>& newVolume, int count,
                                           const QString& killPrefix)
{
    const QDir out(outputFolder);
    // Built in a stage its writer alone opens: the set takes what the output folder gives.
    for (int n = 1; n <= count; ++n) TakeFolderModeAndGroupBeneath(newVolume(n), outputFolder);
    const QStringList old = VolumeFolders(outputFolder);
    const QString aside = out.filePath(kPreviousFolder);
    const PlacingLock placing(outputFolder);
    notePlacing(outputFolder);
    auto failed = [&](const QString& message) {
        if (RecoverEarlierSet(outputFolder, nullptr)) forgetPlacing(outputFolder);
        return message;
    };
    // The folder and its marker also stand when there is no earlier set: a new set that a kill
    // left without volume 1 is then taken away as well.
    if (!QDir().mkpath(aside)) {
        forgetPlacing(outputFolder);
        return kFolderFailed + QLatin1Char('\n') + aside;
    }
    // Volume 1 first: a set that is partly aside shows no volume 1.
    for (const QString& name : old) {
        if (!MoveFileEntry(out.filePath(name), joinPath(aside, name)))
            return failed(QStringLiteral("以前の納品物を置き換えられませんでした。\n") + out.filePath(name));
        db::testing::killPoint(killPrefix + QStringLiteral("-aside"));
    }
    QFile marker(joinPath(aside, kAsideMarker));
    if (!marker.open(QIODevice::WriteOnly)) return failed(QStringLiteral("以前の納品物を置き換えられませんでした。\n") + aside);
    marker.close();
    // The last volume first and volume 1 last: a set without volume 1 does not look whole.
    for (int n = count; n >= 1; --n) {
        if (!MoveFileEntry(newVolume(n), out.filePath(VolumeFolderName(n))))
            return failed(QStringLiteral("納品物を出力先に置けませんでした。\n") + out.filePath(VolumeFolderName(n)));
        db::testing::killPoint(killPrefix + QStringLiteral("-place"));
    }
    // The new set is whole: the earlier one goes, as one rename and then its files.
    dropFolder(outputFolder, aside, killPrefix + QStringLiteral("-drop"));
    forgetPlacing(outputFolder);
    return {};
}

bool CDeliveryXmlWriter::PlaceOutput()
{
    const QString why = ReplaceVolumes(OutputFolder, [this](int n) { return joinPath(m_stage, VolumeFolderName(n)); }, m_volumeCount,
                                       QStringLiteral("deliver"));
    if (!why.isEmpty()) {
        Fail(why);
        return false;
    }
    RemoveStage();
    return true;
}

bool CDeliveryXmlWriter::WriteConstructionData(CXmlDocument* doc, const QString& rootPath)
{
    m_textPhotoLabel.clear();
    m_textPhotoId = 0;
    // Work information that cannot be read is no empty work information: the run stops.
    const QString file = joinPath(m_ctx.albumFolder, QStringLiteral("Construction.mdb"));
    const CWorkDatabaseRead reading(m_ctx.albumFolder, QStringLiteral("Construction.mdb"));
    CDaoDatabase* db = reading.get();
    if (!db) {
        Fail(QStringLiteral("工事情報を読み込めませんでした。\n") + file);
        return false;
    }
    CConstructionItemStore store;
    if (store.AttachDatabase(db) != 0 || store.OpenFilledItems(m_tree->ConstructionTableNames()) != 0) {
        store.CloseAll(0);
        Fail(QStringLiteral("工事情報を読み込めませんでした。\n") + file);
        return false;
    }
    NodeSource src;
    src.recordset = [&store](const QString& t) { return store.GetItemRecordset(t); };
    for (const auto& root : m_tree->ConstructionRoots()) WriteItemNode(doc, src, *root, rootPath, 1, nullptr, 0);
    store.CloseAll(0);
    return true;
}

bool CDeliveryXmlWriter::CollectPhotoList(QList<qint32>* ids, QList<bool>* leftOut)
{
    auto fromCache = [&](int (CTreeOrderPhotoCache::*build)(), bool location) {
        CTreeOrderPhotoCache cache;
        cache.SetDataFolder(m_ctx.albumFolder);
        if ((cache.*build)() != 0) return false;
        for (const PhotoEntry& e : cache.CachedPhotos()) {
            ids->append(e.PhotoID);
            leftOut->append(location ? e.LocationFolder == -2 : e.Folder == -2);
        }
        return true;
    };
    switch (CreationOrder) {
    case 1: return fromCache(&CTreeOrderPhotoCache::CachePhotosInCategoryOrder, false);
    case 5: return fromCache(&CTreeOrderPhotoCache::CachePhotosInCustomOrder, false);
    case 2: return fromCache(&CTreeOrderPhotoCache::CachePhotosInLocationOrder, true);
    case 3: {
        if (!m_ctx.definitions) return false;
        PhotoSortRequest request;
        request.ItemIDs = {6};
        request.Flags = {0};
        if (m_ctx.definitions->OpenPhotosSorted(&request) != 0) return false;
        for (int i = 0;; ++i) {
            QString id, file;
            int delivered = 0;
            qint32 assort = 0, date = 0, position = 0;
            if (m_ctx.definitions->GetPhotoAt(i, &id, &file, &delivered, &assort, &date, &position) != 0) break;
            if (file.isEmpty()) continue;
            ids->append(id.toInt());
            leftOut->append(date == -2);
        }
        m_ctx.definitions->ClosePhotoList();
        return true;
    }
    case 4:
        if (m_ctx.albumOrderPhotoIds)
            for (qint32 id : m_ctx.albumOrderPhotoIds()) {
                ids->append(id);
                leftOut->append(false);
            }
        return true;
    default:
        return false;
    }
}

bool CDeliveryXmlWriter::WritePhotos(CXmlDocument* doc)
{
    const DeliveryItemNode* root = nullptr;
    for (const auto& n : m_tree->PhotoRoots())
        if (n->Definition.ItemID == 12600) root = n.get();
    if (!root) return true;
    m_photoPath = QStringLiteral("/photodata/") + root->Definition.DeliverCategoryName;
    // The photo element is multiplied from one template element: a second one would stay in the
    // file as the template has it.
    if (CountNodes(doc, m_photoPath) != 1) {
        Fail(QStringLiteral("テンプレートの写真の要素（") + root->Definition.DeliverCategoryName + QStringLiteral("）が1つではありません。"));
        return false;
    }
    QList<qint32> ids;
    QList<bool> leftOut;
    // A list that cannot be read is not a work without photos.
    if (!CollectPhotoList(&ids, &leftOut)) {
        Fail(QStringLiteral("写真の一覧を読み込めませんでした。"));
        return false;
    }
    if (ids.isEmpty()) return true;
    m_listPhotoCount = int(ids.size());
    if (leftOut.count(false) == 0) return true;
    // Each photo is written into a copy of the template's element at the first place, where the
    // paths find it at once, and then copied after the photos written before it; the template's
    // element is removed at the end. The paths never count along the photos already written, so
    // the run stays linear in the number of photos.
    const QString name = root->Definition.DeliverCategoryName;
    m_photoFinishTarget = CountNodes(doc, m_photoPath + QStringLiteral("[1]/following-sibling::*[not(self::") + name + QStringLiteral(")]")) > 0
        ? m_photoPath + QStringLiteral("[last()]/following-sibling::*[1]")
        : QString();
    if (m_ctx.showProgress) {
        m_progress = std::make_unique<CProgressDlg>(QStringLiteral("しばらくお待ちください・・"));
        m_progress->Create(m_ctx.progressOwner);
        m_progress->SetRange(0, m_listPhotoCount);
        m_progress->SetStep(1);
    }
    bool first = true;
    bool ok = true;
    for (int i = 0; i < m_listPhotoCount; ++i) {
        if (m_progress && m_progress->CheckCancelButton() == 1
            && MessageBoxEx(kCancelQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            m_cancelled = true;
            break;
        }
        if (m_progress)
            m_progress->SetMessage(QStringLiteral("データ作成中 ・・・ (") + QString::number(i + 1) + QLatin1Char('/')
                                   + QString::number(m_listPhotoCount) + QLatin1Char(')'));
        if (!leftOut[i]) {
            const int r = WritePhotoNode(doc, ids[i], *root, first);
            if (r == 0) {
                ok = false;
                break;
            }
            if (r == 1) first = false;
            db::testing::killPoint(QStringLiteral("deliver-photo"));
        }
        if (m_progress) m_progress->StepIt();
    }
    // The template's element itself is no photo.
    RemoveNodes(doc, m_photoPath + QStringLiteral("[1]"));
    if (m_progress) {
        m_progress->DestroyProgress();
        m_progress.reset();
    }
    return ok && !m_failed;
}

// 1 written, 2 left out, 0 the list stops (abort or a failure).
int CDeliveryXmlWriter::WritePhotoNode(CXmlDocument* doc, qint32 photoId, const DeliveryItemNode& root, bool first)
{
    for (qint32& s : m_switches) s = 0;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* db = pool ? pool->GetDatabase(joinPath(m_ctx.albumFolder, QStringLiteral("Photo.mdb"))) : nullptr;
    // One store for the run: each table's definition is read once and its query run again with
    // the next photo's id (the photo database does not change while the set is written).
    if (!m_photoItems) {
        m_photoItems = std::make_unique<CPhotoItemStore>();
        m_photoItems->KeepTableDefinitions(1);
    }
    CPhotoItemStore& store = *m_photoItems;
    store.CloseAll(0);
    const bool attached = db && (store.GetDatabase() == db || store.AttachDatabase(db) == 0);
    if (!attached || store.LoadPhotoItems(photoId, m_tree->PhotoTableNames()) != 0) {
        Fail(QStringLiteral("写真情報を読み込めませんでした。"));
        return 0;
    }
    const QString own = m_photoPath + QStringLiteral("[1]");
    if (!CopyNodeBefore(doc, own, own)) {
        Fail(QStringLiteral("写真の要素を作成できませんでした。"));
        return 0;
    }
    NodeSource src;
    src.photo = true;
    src.photoId = photoId;
    src.recordset = [&store](const QString& t) { return store.GetItemRecordset(t); };
    const int r = CopyPhotoFiles(src, photoId);
    if (r == 2) {
        // Abort: the run stops and nothing is put in place.
        m_failed = true;
        store.CloseAll(0);
        return 0;
    }
    if (r == 3) {
        RemoveNodes(doc, own);
        store.CloseAll(0);
        return m_failed ? 0 : 2;
    }
    if (first)
        for (const auto& n : m_tree->PhotoRoots())
            if (n.get() != &root) WriteItemNode(doc, src, *n, QStringLiteral("/photodata"), 1, nullptr, 0);
    // The photo's elements go into its own occurrence of the photo element.
    for (const auto& c : root.Children) WriteItemNode(doc, src, *c, own, 1, nullptr, 0);
    store.CloseAll(0);
    if (!CopyNodeBefore(doc, own, m_photoFinishTarget) || !RemoveNodes(doc, own)) {
        Fail(QStringLiteral("写真の要素を作成できませんでした。"));
        return 0;
    }
    return m_failed ? 0 : 1;
}
