// The driver of the delivered-set import: choice of PHOTO.XML, disk space, work copies of the
// set's XML files, standard detection and the two section readers.
#include "deliveredsetimporter.h"
#include "regularfile.h"
#include "deliveredsetimporter_p.h"

#include "animatewaitdlg.h"
#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "fileutils.h"
#include "guidelineselectdlg.h"
#include "itemdefinitiontable.h"
#include "killpoint.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "picturesource.h"
#include "progressdlg.h"
#include "standardlisttable.h"
#include "svgpreviewdlg.h"
#include "workphotostore.h"
#include "xmldocument.h"
#include "xmlprolog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

using namespace setimport;

QString DeliveredSetStandard::displayName() const
{
    return publisherName + u' ' + standardName + u' ' + issueYear;
}

struct CDeliveredSetImporter::RunStep {
    std::vector<std::unique_ptr<CDaoSavepoint>> savepoints;
    QSet<QString> filesBefore;  // album folder and "small", relative names
};

CDeliveredSetImporter::CDeliveredSetImporter(CWorkPhotoStore* store, const DeliveredSetSettings& settings, QWidget* parent)
    : m_store(store), m_settings(settings), m_parent(parent), m_findings(std::make_unique<CCheckResultList>())
{
    m_workFolder = QDir::cleanPath(m_settings.albumFolder);
    if (!m_workFolder.endsWith(u'/')) m_workFolder += u'/';
    if (m_settings.rememberedFolder.isEmpty())
        m_settings.rememberedFolder = QDir::homePath();
}

CDeliveredSetImporter::~CDeliveredSetImporter()
{
    DropStagedCopies();
    CloseXml(0);
    CloseXml(1);
    if (m_progress) m_progress->DestroyProgress();
}

int CDeliveredSetImporter::ReadDtdName(const QString& file, QString* name, QString* why)
{
    auto refuse = [why](const QString& text) {
        if (why) *why = text;
        return 0;
    };
    if (!name) return 0;
    XmlProlog prolog;
    const QString shown = QFileInfo(file).fileName();
    const bool read = ReadXmlProlog(file, &prolog);
    // A delivered set declares no entities of its own: an entity can only name outside files or
    // expand without end.
    if (prolog.entity) return refuse(QStringLiteral("%1 がエンティティを宣言しています。エンティティを含む納品データは読込めません。").arg(shown));
    if (!read && prolog.badByteAt >= 0)
        return refuse(QStringLiteral("%1 の %2 バイト目に Shift_JIS の文字として読めないバイトがあります。").arg(shown, QString::number(prolog.badByteAt + 1)));
    if (!read) return refuse(QStringLiteral("%1 の先頭（XML宣言・DOCTYPE宣言）が読込めません。").arg(shown));
    if (!prolog.doctype || prolog.systemId.isEmpty()) return refuse(QStringLiteral("%1 にDTDを指定するDOCTYPE宣言がありません。").arg(shown));
    const QString dtd = prolog.systemId;
    // The name becomes a file copied into and deleted from the album folder: a plain file name
    // only.
    if (dtd.contains(u'/') || dtd.contains(u'\\') || dtd == QLatin1String(".") || dtd == QLatin1String("..") || dtd.contains(u':') ||
        dtd.contains(QChar(0)))
        return refuse(QStringLiteral("%1 のDOCTYPE宣言がDTDをファイル名でなくパス\"%2\"で指定しています。").arg(shown, dtd));
    *name = dtd;
    return 1;
}

QString CDeliveredSetImporter::NormaliseSetFolder(const QString& text, bool trailingSeparator)
{
    QString folder = text;
    folder.replace(u'\\', u'/');
    if (!folder.contains(QLatin1String("PHOTO")) && folder.contains(u'.')) {
        folder.insert(folder.indexOf(u'.'), QLatin1String("PHOTO"));
        folder.remove(u'.');
    }
    if (trailingSeparator && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

int CDeliveredSetImporter::LocateInsideRoot(const QString& root, const QString& relative, QString* path)
{
    switch (ResolveInFolder(root, relative, path)) {
    case FolderPlace::Inside: return Done;
    case FolderPlace::Outside: return Refused;
    default: path->clear(); return NoFile;
    }
}

QString CDeliveredSetImporter::ExtensionOf(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || fileName.indexOf(u'/', dot) >= 0) return {};
    return fileName.mid(dot);
}

int CDeliveredSetImporter::Run(int argument)
{
    m_argument = argument;
    const int result = RunSteps();
    DeleteWorkCopies();
    if (result == Error) {
        // The cause the run met, else a full disk when that is what the failed step found.
        const QString cause = m_refusal.isEmpty() ? DiskFullNote(m_workFolder) : m_refusal;
        MessageBoxEx(QString::fromUtf8(kRunError) + (cause.isEmpty() ? QString() : QStringLiteral("\r\n") + cause), MB_OK | MB_ICONWARNING, {}, m_parent);
    }
    return result;
}

int CDeliveredSetImporter::RunSteps()
{
    const int selected = SelectDeliveredSet();
    if (selected == Error) return Error;
    if (selected != Done) return selected == Cancelled ? Done : selected;
    if (m_photoXmlPath.isEmpty() || m_setRoot.isEmpty() || m_photoDtdName.isEmpty() || m_photoXmlTime.isEmpty() || m_photoXmlSize <= 0)
        return Done;

    if (showProgress) {
        m_wait = std::make_unique<CAnimateWaitDlg>(m_parent);
        m_wait->SetCaption(QStringLiteral("納品データチェック"));
        m_wait->SetMessage(QStringLiteral("選択納品データのチェック処理中..."));
        m_wait->show();
    }
    // Closed on every way out of the check.
    struct CloseWait {
        std::unique_ptr<CAnimateWaitDlg>& wait;
        ~CloseWait() { wait.reset(); }
    } closeWait{m_wait};
    if (!PrepareRunFolder()) return Error;
    if (CopyToWork(m_photoXmlPath, &m_photoXmlCopy) != 1) return Error;
    db::testing::killPoint(QStringLiteral("setimport-xml-copied"));
    if (m_settings.standardDatabaseUsable) {
        m_flags |= 1;
        QString path, dtd;
        if (FindConstructionXml(&path, &dtd) != 1) return Error;
        if (!path.isEmpty() && !dtd.isEmpty()) {
            m_flags |= 2;
            m_constructionXmlPath = path;
            m_constructionDtdName = dtd;
            if (CopyToWork(path, &m_constructionXmlCopy) != 1) return Error;
            if (!ConstructionXmlReadsWhole()) {
                // Cut short or damaged, it says nothing sure of the set's standard: the standard is
                // found from PHOTO.XML alone, and the construction information is not read.
                m_flags &= ~3u;
                m_constructionXmlPath.clear();
                m_constructionDtdName.clear();
                QFile::remove(m_constructionXmlCopy);
                m_constructionXmlCopy.clear();
            }
        }
    }
    const int detected = DetectStandard();
    m_wait.reset();
    if (detected != 1) return Error;
    if (m_standard.photoDtdPath.isEmpty()) return Done;
    // The chosen DTDs beside the copies, under the names the DOCTYPE lines give.
    auto copyDtd = [this](const QString& from, const QString& name) {
        const QString to = m_runFolder + name;
        // Never in place of a file of the work.
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) return false;
        if (!QFile::copy(from, to)) return false;
        TakeWorkFolderModeAndGroup(to);
        m_workDtdCopies << to;
        return true;
    };
    if (!copyDtd(m_standard.photoDtdPath, m_photoDtdName)) return Error;
    if ((m_flags & 2) && !m_standard.constructionDtdPath.isEmpty() && !copyDtd(m_standard.constructionDtdPath, m_constructionDtdName))
        return Error;

    MessageBoxEx(QStringLiteral("%1 %2 %3版を使用して、選択納品データの読込みを開始します。")
                     .arg(m_standard.publisherName, m_standard.standardName, m_standard.issueYear),
                 MB_OK | MB_ICONINFORMATION, {}, m_parent);
    if (showProgress) {
        m_progress = std::make_unique<CProgressDlg>(QStringLiteral("納品データ読込み処理中"));
        m_progress->Create(m_parent);
        m_progress->SetMessage(QStringLiteral("納品データ読込み開始処理中..."));
    }
    int result = Done;
    bool photosRead = false;
    BeginRunStep();
    if (LoadDeliveryRecords() != 1) {
        result = Error;
    } else {
        m_photoCount = CountPhotoRecords();
        if (m_photoCount > 0) {
            if (m_progress) {
                m_progress->SetRange(0, m_photoCount + ((m_flags & 1) ? 1 : 0));
                m_progress->SetStep(1);
            }
            int construction = Done;
            if (m_flags & 1) construction = ReadSection(0);
            if (construction != Done && construction != Cancelled) {
                result = Error;
            } else {
                // A stop asked for during the construction information ends the run there too.
                const int photos = construction == Cancelled ? Cancelled : ReadSection(1);
                if (photos == Done || photos == Cancelled) {
                    // A cancel keeps what was read, without the completion message.
                    photosRead = true;
                    result = Done;
                    db::testing::killPoint(QStringLiteral("setimport-before-keep"));
                    EndRunStep(true);
                    if (photos == Done)
                        MessageBoxEx(QStringLiteral("納品データの読込みが完了しました。"), MB_OK | MB_ICONINFORMATION, {}, m_parent);
                } else {
                    result = photos == NoRoom ? NoRoom : Error;
                }
            }
        } else {
            EndRunStep(true);
        }
    }
    if (m_step) EndRunStep(false);
    if (m_progress) {
        m_progress->DestroyProgress();
        m_progress.reset();
    }
    // Drawings (SVG) get their previews in place of the icon stand-ins: with windows the dialog
    // works through them, without (tools) they are made here.
    if (photosRead && !m_importedFiles.isEmpty()) {
        if (showProgress) {
            CSvgPreviewDlg previews(m_parent);
            previews.SetFileStore(m_settings.registrar.fileStore);
            if (previews.Run(m_importedFiles) > 0) previews.exec();
        } else {
            MakeSvgPreviews(m_importedFiles, m_settings.registrar.fileStore);
        }
    }
    if (photosRead && onPhotosChanged) onPhotosChanged();
    if (result == Done && m_findings->GetCount() > 0 && showFindings) showFindings(*m_findings);
    if (result == NoRoom) result = Error;
    return result;
}

int CDeliveredSetImporter::BrowsePhotoXml(QString* path)
{
    if (browse) return browse(path);
    QFileDialog dlg(m_parent, QStringLiteral("外部納品データ読込み"), m_settings.rememberedFolder,
                    QStringLiteral("納品データ( PHOTO.XML ) (PHOTO.XML)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setDefaultSuffix(QStringLiteral("XML"));
    dlg.selectFile(QStringLiteral("PHOTO.XML"));
    if (dlg.exec() != QDialog::Accepted) return 2;
    const QStringList files = dlg.selectedFiles();
    *path = files.value(0);
    return 1;
}

int CDeliveredSetImporter::SelectDeliveredSet()
{
    QString path;
    for (;;) {
        const int answer = BrowsePhotoXml(&path);
        if (answer != 1) return answer == 2 ? Cancelled : Nothing;
        const QFileInfo info(path);
        const bool named = info.fileName().compare(QLatin1String("PHOTO.XML"), Qt::CaseInsensitive) == 0;
        if (info.isFile() && named) {
            m_settings.rememberedFolder = info.absolutePath();
            break;
        }
        // A PHOTO.XML that is there but no file to read is named as what it is.
        QString why;
        if (named && info.isSymLink() && !info.exists()) why = QStringLiteral("リンク先のないリンクです");
        else if (named && info.exists() && !info.isDir()) why = QStringLiteral("通常のファイルではありません");
        MessageBoxEx(why.isEmpty() ? QStringLiteral("納品データファイルが選択されていません。")
                                   : QStringLiteral("選択された %1 は%2。納品データファイルを選択して下さい。").arg(info.fileName(), why),
                     MB_OK | MB_ICONINFORMATION, {}, m_parent);
    }
    path = QFileInfo(path).absoluteFilePath();
    const int at = path.indexOf(QLatin1String("/PHOTO/"));
    const QString root = at < 0 ? QString() : path.left(at + 1);
    if (root.isEmpty()) return Nothing;
    const int space = CheckDiskSpace(root);
    if (space != Done) return space;
    if (!WithinXmlBound(path)) return Error;
    QString dtd;
    if (ReadDtdName(path, &dtd, &m_refusal) != 1) return Error;
    m_photoXmlSize = QFileInfo(path).size();
    m_photoXmlTime = QFileInfo(path).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (m_photoXmlSize <= 0) return Nothing;
    m_photoXmlPath = path;
    m_setRoot = root;
    m_photoDtdName = dtd;
    return Done;
}

int CDeliveredSetImporter::CheckDiskSpace(const QString& root)
{
    if (root.isEmpty()) return Nothing;
    const qint64 needed = QDir::cleanPath(root) == QLatin1String("/") ? GetUsedDiskSpace(root) : GetAllocatedSize(CFilePath(root));
    if (needed <= 0) return Error;
    const qint64 left = GetUsableFreeSpace(CFilePath(m_settings.albumFolder), needed, false);
    if (left == -1) return Error;
    if (left < 0) {
        const int answer = MessageBoxEx(QStringLiteral("ハードディスクの空き容量が不足している為、選択した納品データを全て読込む事が出来ません。\r\n"
                                                       "可能な範囲で納品データの読込み処理を続行しますか？"),
                                        MB_YESNO | MB_ICONWARNING, {}, m_parent);
        return answer == IDYES ? Done : Cancelled;
    }
    return Done;
}

bool CDeliveredSetImporter::WithinXmlBound(const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    if (size <= kMaxSetXmlBytes) return true;
    m_refusal = QStringLiteral("%1 の大きさ（%2 MB）が読込める上限（%3 MB）を超えています。")
                    .arg(QFileInfo(path).fileName(), QString::number((size + (1 << 20) - 1) >> 20), QString::number(kMaxSetXmlBytes >> 20));
    return false;
}

int CDeliveredSetImporter::FindConstructionXml(QString* path, QString* dtdName)
{
    path->clear();
    dtdName->clear();
    // A whole delivery medium keeps its construction index at its top; other deliverables'
    // XML files (BORING/, DRAWINGF/) may sort before it.
    for (const QString& f : QDir(m_setRoot).entryList(QDir::Files | QDir::System)) {
        if (f.compare(QLatin1String("INDEX_C.XML"), Qt::CaseInsensitive) != 0) continue;
        QString inside, dtd;
        const int located = LocateInsideRoot(m_setRoot, f, &inside);
        // A pipe or a device under the index's name is never opened, and never passed over
        // without a word: the construction information would silently stay unread.
        if (located == NoFile) {
            m_refusal = QStringLiteral("%1 が通常のファイルではありません。工事情報を読込めません。").arg(f);
            return 0;
        }
        // A link out of the set or to nothing is no more readable than a pipe: said, not passed over.
        if (located == Refused) {
            const bool dangling = !QFileInfo::exists(m_setRoot + f);
            m_refusal = (dangling ? QStringLiteral("%1 がリンク先のないリンクです。工事情報を読込めません。")
                                  : QStringLiteral("%1 が納品データの外を指しています。工事情報を読込めません。"))
                            .arg(f);
            return 0;
        }
        if (located != Done) break;
        if (!WithinXmlBound(inside)) return 0;
        // Empty, or no XML at its head: it says as little of the set as a cut one, and is taken
        // as one (a finding; the standard comes from PHOTO.XML). An entity or a DTD given by a
        // path is still refused.
        XmlProlog prolog;
        const bool read = ReadXmlProlog(inside, &prolog);
        if (!prolog.entity && (!read || !prolog.doctype || prolog.systemId.isEmpty())) {
            NoteConstructionXmlUnread(f);
            return 1;
        }
        if (ReadDtdName(inside, &dtd, &m_refusal) != 1) return 0;
        *path = inside;
        *dtdName = dtd;
        return 1;
    }
    QStringList files;
    QDirIterator it(m_setRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& f : files) {
        if (QFileInfo(f).absoluteFilePath() == m_photoXmlPath) continue;
        if (f.right(3).compare(QLatin1String("XML"), Qt::CaseInsensitive) != 0) continue;
        // A link that leads out of the set is not the set's file.
        QString inside;
        if (LocateInsideRoot(m_setRoot, QDir(m_setRoot).relativeFilePath(f), &inside) != Done) continue;
        QString dtd;
        if (!WithinXmlBound(f)) return 0;
        if (ReadDtdName(f, &dtd, &m_refusal) != 1) return 0;
        *path = f;
        *dtdName = dtd;
        return 1;
    }
    return 1;
}

bool CDeliveredSetImporter::ConstructionXmlReadsWhole()
{
    CXmlDocument probe;
    if (probe.CheckWellFormed(m_constructionXmlCopy) == 0) return true;
    NoteConstructionXmlUnread(QFileInfo(m_constructionXmlPath).fileName());
    return false;
}

void CDeliveredSetImporter::NoteConstructionXmlUnread(const QString& name)
{
    m_findings->AddRow({QString(), QStringLiteral("工事情報"), QString(), u'[' + name + u']',
                        QStringLiteral("%1 が途中で切れているか壊れているため、XML文書として読込めません。工事情報は読込まず、要領・基準は PHOTO.XML から判別しました。")
                            .arg(name),
                        {}, {}});
}

int CDeliveredSetImporter::CopyToWork(const QString& source, QString* copy)
{
    if (source.isEmpty()) return 0;
    const QString target = m_runFolder + QFileInfo(source).fileName();
    if (m_runFolder.isEmpty() || QFileInfo::exists(target) || QFileInfo(target).isSymLink()) return 0;
    // Opened once inside the set: a link or a pipe put in its place since it was looked at is
    // refused, never followed out or waited on.
    QString why;
    if (!CopyPictureBytes(source, target, m_setRoot, &why)) {
        QFile::remove(target);
        m_refusal = why != PictureCopyFailedText()
                        ? QStringLiteral("%1 を読込めません（%2）。").arg(QFileInfo(source).fileName(), why)
                        : DiskFullNote(m_workFolder, QFileInfo(source).size());
        return 0;
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    *copy = target;
    return 1;
}

bool CDeliveredSetImporter::PrepareRunFolder()
{
    // Left by a run that was killed (in this work or in the one it was copied from): of no use
    // to anyone, and never in the way of this run.
    const QString own = m_workFolder + QStringLiteral(".setimport");
    const QFileInfo there(own);
    if (there.isSymLink() || (there.exists() && !there.isDir())) QFile::remove(own);
    else if (there.isDir()) QDir(own).removeRecursively();
    // Inside the album's backup folder when there is one, as the photo copies made ahead:
    // whatever ends the run (a save, a discard, a kill and the next opening) empties it.
    CPhotoSaveAsideStore* files = m_settings.registrar.fileStore;
    const QString backup = files && files->IsBackupActive() ? files->GetBackupFolder().text() : QString();
    if (!backup.isEmpty() && QFileInfo(backup).isDir()) {
        m_runFolder = QDir::cleanPath(backup) + u'/';
        return true;
    }
    if (!MakeWorkFolder(own)) {
        const QString full = DiskFullNote(m_workFolder);
        m_refusal = full.isEmpty() ? QStringLiteral("作業用フォルダ\"%1\"を作成できません。").arg(QDir::toNativeSeparators(own)) : full;
        return false;
    }
    m_runFolder = own + u'/';
    return true;
}

void CDeliveredSetImporter::DeleteWorkCopies()
{
    CloseXml(0);
    CloseXml(1);
    for (QString* copy : {&m_constructionXmlCopy, &m_photoXmlCopy}) {
        if (!copy->isEmpty() && QFileInfo::exists(*copy)) QFile::remove(*copy);
        copy->clear();
    }
    for (const QString& dtd : std::as_const(m_workDtdCopies))
        if (QFileInfo::exists(dtd)) QFile::remove(dtd);
    m_workDtdCopies.clear();
    // The run's own folder; a backup folder stays, the store ends it.
    if (m_runFolder == m_workFolder + QStringLiteral(".setimport/")) QDir(m_runFolder).removeRecursively();
    m_runFolder.clear();
}

// ---- Standard detection -------------------------------------------------------------------------

QString CDeliveredSetImporter::XmlLoadCause(const QString& fileName, const QString& readerText)
{
    // The XML reader's own words are English: the cause is said in Japanese first.
    if (readerText.contains(QLatin1String("Excessive depth"), Qt::CaseInsensitive))
        return QStringLiteral("%1 の要素の入れ子が深すぎるため読込めません。").arg(fileName);
    return QStringLiteral("%1 をXML文書として読込めません。\r\n").arg(fileName) + readerText;
}

int CDeliveredSetImporter::CheckAgainstDtd(int section, const QString& dtdPath)
{
    const QString copy = section == 1 ? m_photoXmlCopy : m_constructionXmlCopy;
    const QString name = section == 1 ? m_photoDtdName : m_constructionDtdName;
    if (copy.isEmpty() || dtdPath.isEmpty() || name.isEmpty()) return 0;
    const QString beside = m_runFolder + name;
    if (m_runFolder.isEmpty() || QFileInfo::exists(beside) || QFileInfo(beside).isSymLink()) return 0;
    if (!QFile::copy(dtdPath, beside)) return 0;
    TakeWorkFolderModeAndGroup(beside);
    CXmlDocument doc;
    const int loaded = doc.Load(copy);
    // Why it did not load, with the set's own file name in place of the work copy's path.
    if (loaded != 0) m_loadError = XmlLoadCause(QFileInfo(copy).fileName(), doc.LastErrorText().replace(copy, QFileInfo(copy).fileName()));
    // The standard the set says it follows.
    if (loaded == 0 && section == 1 && doc.SelectNodes(QStringLiteral("/photodata/基礎情報/適用要領基準")) == 1 && doc.NextNode() == 0) {
        QString named;
        if (doc.GetNodeText(260, &named) == 0) m_setGuideline = named.trimmed();
    }
    doc.Close();
    QFile::remove(beside);
    return loaded == 0 ? 1 : 0;
}

QList<DeliveredSetStandard> CDeliveredSetImporter::FindCandidates(const QString& photoDtdName, int* result)
{
    QList<DeliveredSetStandard> out;
    *result = 0;
    if (photoDtdName.isEmpty() || !QFileInfo(m_settings.xmlFolder).isDir()) return out;
    QStringList files;
    QDirIterator it(m_settings.xmlFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (QFileInfo(f).fileName() == photoDtdName) files << f;
    }
    files.sort();
    if (files.isEmpty()) return out;
    CStandardListTable catalogue;
    QString catalogueFolder = m_settings.treeTemplateFolder;
    if (!catalogueFolder.endsWith(u'/')) catalogueFolder += u'/';
    if (catalogue.SetFolder(catalogueFolder) != 0) return out;
    *result = 1;
    for (const QString& p : std::as_const(files)) {
        const int at = p.lastIndexOf(QLatin1String("/PHOTO/"));
        if (at < 0) continue;
        const QStringList parts = p.left(at).split(u'/');
        if (parts.size() < 4) continue;
        DeliveredSetStandard c;
        c.issueYear = parts.at(parts.size() - 1);
        c.standardName = parts.at(parts.size() - 2);
        c.publisherName = parts.at(parts.size() - 3);
        c.publisherClass = parts.at(parts.size() - 4);
        QString dateFormat, constructionXml, photoXml;
        const int found = catalogue.FindDeliverFileNames(c.publisherClass, c.publisherName, c.standardName, c.issueYear, &dateFormat,
                                                         &constructionXml, &photoXml);
        if (found != 0 && found != 69) {
            *result = 0;
            break;
        }
        c.dateSeparator = dateFormat.left(7);
        c.hasConstructionXml = constructionXml.isEmpty() ? 0 : 1;
        if (m_settings.standardDatabaseUsable) {
            if ((m_flags & 2) && !constructionXml.isEmpty()) {
                // The construction DTD lies in the standard's folder, named as the set's own DOCTYPE says.
                const QString dtd = p.left(at + 1) + m_constructionDtdName;
                if (QFileInfo::exists(dtd)) {
                    if (CheckAgainstDtd(0, dtd) != 1) continue;
                    c.constructionDtdPath = dtd;
                }
            }
        } else if (!constructionXml.isEmpty()) {
            continue;
        }
        if (CheckAgainstDtd(1, p) != 1) continue;
        // The item database: the parallel tree of "MakerDB" / "UserDB".
        QString folder = p.left(at);
        const QString rel = QDir(m_settings.xmlFolder).relativeFilePath(folder);
        QStringList relParts = rel.split(u'/');
        if (!relParts.isEmpty()) {
            if (relParts.first() == QLatin1String("MakerFolder")) relParts.first() = QStringLiteral("MakerDB");
            else if (relParts.first() == QLatin1String("UserFolder")) relParts.first() = QStringLiteral("UserDB");
        }
        c.databasePath = m_settings.xmlFolder + u'/' + relParts.join(u'/') + u'/' + c.standardName + c.issueYear + QStringLiteral(".MDB");
        if (!QFileInfo(c.databasePath).isFile()) continue;
        c.photoDtdPath = p;
        CItemDefinitionTable definitions;
        definitions.SetStandardFolder(QFileInfo(c.databasePath).absolutePath());
        definitions.SetStandardKey(QFileInfo(c.databasePath).completeBaseName());
        if (definitions.LoadDefinitions() == 0)
            if (const ItemDefinition* d = definitions.FindItem(1094, 1)) c.guideline = d->DefaultValue.trimmed();
        out << c;
    }
    // A set that names its standard is offered the standards of that name only (any standard
    // whose DTD accepts it when none has that name).
    if (!m_setGuideline.isEmpty()) {
        QList<DeliveredSetStandard> named;
        for (const DeliveredSetStandard& c : std::as_const(out))
            if (c.guideline == m_setGuideline) named << c;
        if (!named.isEmpty()) out = named;
    }
    return out;
}

int CDeliveredSetImporter::DetectStandard()
{
    int result = 0;
    const QList<DeliveredSetStandard> candidates = FindCandidates(m_photoDtdName, &result);
    // The check is over: its wait window must not stay behind the choice or the refusal.
    m_wait.reset();
    if (candidates.isEmpty()) {
        // A set that no DTD accepts says why the last one refused it (cut short, not valid).
        MessageBoxEx(QStringLiteral("選択納品データ読込みに使用する要領・基準が判別できません。\r\n納品データ読込み処理を中断します。") +
                         (m_loadError.isEmpty() ? QString() : QStringLiteral("\r\n") + m_loadError),
                     MB_OK | MB_ICONWARNING, {}, m_parent);
        return result;
    }
    int chosen = -1;
    for (;;) {
        if (chooseStandard) {
            chosen = chooseStandard(candidates);
        } else {
            CGuidelineSelectDlg dlg(m_parent);
            for (const DeliveredSetStandard& c : candidates) {
                GuidelineCandidate g;
                g.classifiedName = c.publisherClass;
                g.publisherName = c.publisherName;
                g.issueYear = c.issueYear;
                g.standardName = c.standardName;
                dlg.AddCandidate(g);
            }
            chosen = -1;
            if (dlg.DoModal() == IDOK) {
                GuidelineCandidate g;
                if (dlg.GetSelectedCandidate(&g) == 1)
                    for (int i = 0; i < candidates.size(); ++i)
                        if (candidates[i].issueYear == g.issueYear && candidates[i].standardName == g.standardName &&
                            candidates[i].publisherName == g.publisherName && candidates[i].publisherClass == g.classifiedName) {
                            chosen = i;
                            break;
                        }
                if (chosen < 0) continue;
            }
        }
        if (chosen >= 0 && chosen < candidates.size()) break;
        if (MessageBoxEx(QString::fromUtf8(kStopQuestion), MB_YESNO | MB_ICONQUESTION, {}, m_parent) == IDYES) return result;
    }
    m_standard = candidates.at(chosen);
    if (m_standard.constructionDtdPath.isEmpty()) m_flags &= ~2u;
    if (m_standard.hasConstructionXml != 1) m_flags &= ~1u;
    return result;
}

// ---- Sections -----------------------------------------------------------------------------------

bool CDeliveredSetImporter::OpenXml(int section)
{
    if (section != 0 && section != 1) return false;
    const QString path = section == 1 ? m_photoXmlCopy : ((m_flags & 2) ? m_constructionXmlCopy : m_photoXmlCopy);
    if (path.isEmpty() || m_docs[section]) return false;
    auto doc = std::make_unique<CXmlDocument>();
    if (doc->Load(path) != 0) return false;
    m_docs[section] = std::move(doc);
    m_rootCounts[section].clear();
    return true;
}

int CDeliveredSetImporter::FirstMediumInUse(int i, int number, const QString& mediumPath)
{
    DeliveryItemRecord r;
    QString name, source;
    if (m_records[1] && m_records[1]->Lookup(kPhotoFileName, &r) && ReadNodeText(1, PhotoPath(r.ElementPath, i), &name) == 1 &&
        !name.isEmpty() && LocateInsideRoot(m_setRoot, m_photoFolder + name, &source) == Done)
        return number;
    // Its file is not on the chosen medium: of a split set, the medium that holds it is asked for.
    const int others = CountNodes(1, mediumPath + QStringLiteral("[normalize-space(.) != '%1']").arg(QString::number(number)));
    return others > 0 ? 0 : number;
}

QString CDeliveredSetImporter::StopCause(int findingsBefore)
{
    // The reader stops at the first refusal, right after the finding that names it: the last
    // finding of the section, when it belongs to the photo it stopped at (one not brought in).
    const int last = m_findings->GetCount();
    if (last <= findingsBefore || m_findings->MoveTo(last) != last) return DiskFullNote(m_workFolder);
    const CheckResultRow row = m_findings->CurrentRow();
    if (!row.PhotoId.isEmpty() && m_importedIds.contains(row.PhotoId.toInt())) return DiskFullNote(m_workFolder);
    const QString file = row.PhotoFile.isEmpty() ? row.PhotoTitle : row.PhotoFile;
    return (file.isEmpty() ? QString() : file + QStringLiteral("：")) + (row.Item.isEmpty() ? QString() : row.Item + u' ') + row.Content;
}

QString CDeliveredSetImporter::BoundPhotoPath(int which, const QString& xpath)
{
    // "/<root>/<photo>[i]/rest" reads as "$photo/rest", $photo bound to the i-th photo element:
    // a position step walks the photos before it for every read, a cost that grows with the set.
    if (which != 1 || !m_docs[1] || !m_records[1] || !xpath.startsWith(u'/')) return xpath;
    const qsizetype rootEnd = xpath.indexOf(u'/', 1);
    if (rootEnd < 0 || xpath.mid(1, rootEnd - 1).contains(u'[')) return xpath;
    if (m_photoElementName.isEmpty()) {
        DeliveryItemRecord photo;
        if (!m_records[1]->Lookup(kPhotoElement, &photo) || photo.ElementName.isEmpty()) return xpath;
        m_photoElementName = photo.ElementName;
    }
    const QString head = m_photoElementName + u'[';
    if (QStringView(xpath).mid(rootEnd + 1, head.size()) != head) return xpath;
    const qsizetype from = rootEnd + 1 + head.size();
    const qsizetype close = xpath.indexOf(u']', from);
    if (close < 0 || (close + 1 < xpath.size() && xpath[close + 1] != u'/')) return xpath;
    bool ok = false;
    const int i = xpath.mid(from, close - from).toInt(&ok);
    if (!ok || i < 1) return xpath;
    if (m_boundPhoto != i) {
        if (m_boundPhoto == 0 && m_docs[1]->KeepNodes(QStringLiteral("photos"), QStringLiteral("/*/") + m_photoElementName) < 0) return xpath;
        // A position past the last photo selects nothing, as the position step does.
        if (!m_docs[1]->BindNode(QStringLiteral("photo"), QStringLiteral("photos"), i)) {
            m_boundPhoto = -1;
            return QStringLiteral("/*[false()]") + xpath.mid(close + 1);
        }
        m_boundPhoto = i;
    }
    return QStringLiteral("$photo") + xpath.mid(close + 1);
}

void CDeliveredSetImporter::CloseXml(int section)
{
    if (section != 0 && section != 1) return;
    if (section == 1) m_boundPhoto = 0;
    m_rootCounts[section].clear();
    if (m_docs[section]) m_docs[section]->Close();
    m_docs[section].reset();
}

int CDeliveredSetImporter::ReadSection(int section)
{
    if (section != 0 && section != 1) return Nothing;
    if (!OpenXml(section)) return Error;
    const int findingsBefore = m_findings->GetCount();
    const int result = section == 0 ? ReadConstructionInformation() : ReadPhotoInformation();
    if (result == Error) {
        if (m_refusal.isEmpty()) m_refusal = StopCause(findingsBefore);
        MessageBoxEx((section == 0 ? QStringLiteral("工事管理データ読込み処理中にエラーが発生しました。")
                                   : QStringLiteral("写真データ読込み処理中にエラーが発生しました。")) +
                         (m_refusal.isEmpty() ? QString() : QStringLiteral("\r\n") + m_refusal),
                     MB_OK | MB_ICONERROR, {}, m_parent);
    }
    CloseXml(section);
    return result;
}

// ---- The run as one step ------------------------------------------------------------------------

void CDeliveredSetImporter::BeginRunStep()
{
    m_step = std::make_unique<RunStep>();
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) {
        for (const char* name : {"Photo.mdb", "Construction.mdb", "TreeFrm.mdb", "CustomTree.mdb", "PhotoPoint.mdb"}) {
            const QString file = m_workFolder + QString::fromLatin1(name);
            if (!QFileInfo::exists(file)) continue;
            if (CDaoDatabase* database = pool->GetDatabase(file)) m_step->savepoints.push_back(std::make_unique<CDaoSavepoint>(database));
        }
    }
    for (const QString& sub : {QString(), QStringLiteral("small/")}) {
        const QDir dir(m_workFolder + sub);
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden)) m_step->filesBefore.insert(sub + f);
    }
}

void CDeliveredSetImporter::EndRunStep(bool keep)
{
    if (!m_step) return;
    if (keep) {
        for (auto& s : m_step->savepoints) s->Release();
    } else {
        // Newest first, as they were taken.
        for (auto it = m_step->savepoints.rbegin(); it != m_step->savepoints.rend(); ++it) (*it)->Rollback();
        const QSet<QString> keepAlways(m_workDtdCopies.begin(), m_workDtdCopies.end());
        for (const QString& sub : {QString(), QStringLiteral("small/")}) {
            const QDir dir(m_workFolder + sub);
            for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden)) {
                const QString rel = sub + f;
                if (m_step->filesBefore.contains(rel)) continue;
                const QString full = m_workFolder + rel;
                // The databases and their journals, and the run's own copies, are not photo files.
                if (f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) || f.contains(QLatin1String(".mdb-")) ||
                    full == m_photoXmlCopy || full == m_constructionXmlCopy || keepAlways.contains(full))
                    continue;
                QFile::remove(full);
            }
        }
        m_importedFiles.clear();
        m_importedIds.clear();
        m_importedPhotos = 0;
    }
    m_step.reset();
}
