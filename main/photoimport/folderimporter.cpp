#include "folderimporter.h"
#include "picturesource.h"
#include "argtext.h"

#include "authenticitychecker.h"
#include "cp932.h"
#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "databasefilecheck.h"
#include "electboardreader.h"
#include "filepath.h"
#include "fileutils.h"
#include "importfailurecause.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "photofileimport.h"
#include "photoinfoimportconfirmdlg.h"
#include "phototable.h"
#include "progressdlg.h"
#include "stopquestion.h"
#include "svgpreviewdlg.h"
#include "treecategorytable.h"
#include "treecustomtable.h"
#include "treenodelookup.h"
#include "treenoderecords.h"
#include "vidavudoc.h"
#include "waitcursor.h"
#include "zave.h"
#include "workphotostore.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QTreeWidget>

#include <dirent.h>

namespace {
constexpr qint32 kLevelItems[5] = {19, 18, 1, 2, 3};
const char* const kLevelNames[5] = {"写真-大分類", "写真区分", "工種", "種別", "細別"};

// Another program holding a database the import writes, named with what to do.
QString heldNote(const QString& albumFolder) { return ImportHeldNote(albumFolder); }

// A failure's message, with the full disk, the missing folder or the database another program
// holds named when that was the cause.
QString withDiskNote(const QString& message, const QString& albumFolder) { return WithImportFailureCause(message, albumFolder); }
}  // namespace

CFolderImporter::CFolderImporter(CWorkPhotoStore* store, const RegistrarSettings& settings, int photoTitleLinkLevel)
    : m_store(store), m_settings(settings), m_titleLevel(photoTitleLinkLevel), m_registrar(store, settings)
{
    for (int k = 0; k < 5; ++k) {
        const ItemDefinition* def = store ? store->FindItem(kLevelItems[k], CItemDefinitionTable::kPhotoInformation) : nullptr;
        if (!def) continue;
        int count = qAbs(int(def->EnableInputCharCount));
        if (def->EnableInputCharKind & 0x08) count *= 2;
        levelLimit[k] = count;
    }
    m_registrar.SetSmallMaxPixels(160000);
    m_registrar.SetSmallMaxSide(400);
}

CFolderImporter::~CFolderImporter() = default;

bool CFolderImporter::isPhotoFile(const QString& name, bool withSvg)
{
    static const QStringList kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("tif"),
                                      QStringLiteral("tiff"), QStringLiteral("png")};
    const QString ext = QFileInfo(name).suffix().toLower();
    return kinds.contains(ext) || (withSvg && ext == QLatin1String("svg"));
}

bool CFolderImporter::ListFolder(const QString& folder, QStringList* files, QStringList* folders, bool withSvg,
                                 QList<QPair<QString, QString>>* passed) const
{
    if (listFails && listFails(folder)) return false;
    // QDir lists a folder it may not read as an empty one: open it first to tell them apart.
    // Names that are not UTF-8 (a code-page-932 archive unpacked here) cannot be opened by their
    // decoded name: each gets a line saying so instead of vanishing from the walk.
    QList<QPair<QString, QString>> undecodable;
    QSet<QString> undecodableShown;
    if (DIR* d = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* ent = ::readdir(d)) {
            const QByteArray raw(ent->d_name);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = utf8.decode(raw);  // decodes now: the call operator only wraps
            if (!utf8.hasError() && !decoded.isEmpty()) continue;
            bool isCp932 = false;
            QString shown = cp932::decode(raw, &isCp932);
            if (!isCp932) shown = QString::fromLatin1(raw.toPercentEncoding(" !#$&'()+,;=@[]^`{}~"));
            undecodable.append({shown, isCp932 ? QStringLiteral("名前がShift_JISで書かれているため開けません。名前を付け直してください。")
                                             : QStringLiteral("名前に読めない文字があるため開けません。名前を付け直してください。")});
            undecodableShown.insert(QFile::decodeName(raw));
        }
        ::closedir(d);
    } else {
        return false;
    }
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    auto pass = [&](const QString& name, const QString& why) {
        if (passed) passed->append({name, why});
    };
    for (const auto& [name, why] : undecodable) pass(name, why);
    for (const QFileInfo& e : entries) {
        const QString name = e.fileName();
        if (undecodableShown.contains(name)) continue;
        if (e.isFile() && e.isSymLink() && !m_root.isEmpty() && !e.canonicalFilePath().startsWith(m_root + u'/')) {
            pass(name, QStringLiteral("選んだフォルダの外にあるファイルへのリンクのため、取り込みません。"));
            continue;
        }
        if (name.startsWith(u'.')) {
            pass(name, e.isDir() ? QStringLiteral("隠しフォルダのため、取り込みません。") : QStringLiteral("隠しファイルのため、取り込みません。"));
        } else if (e.isDir() && e.isSymLink()) {
            // A link may lead back up the tree: never followed.
            pass(name, QStringLiteral("フォルダへのリンクのため、その先は取り込みません。"));
        } else if (e.isDir()) {
            if (folders) *folders << name;
        } else if (!e.isFile()) {
            pass(name, QStringLiteral("通常のファイルではないため、取り込みません。"));
        } else if (isPhotoFile(name, withSvg)) {
            if (files) *files << name;
        } else {
            const QString ext = e.suffix().toLower();
            if (ext == QLatin1String("svg")) pass(name, QStringLiteral("図面（.svg）はフォルダ取込では取り込みません。"));
            else if (ext.isEmpty()) pass(name, QStringLiteral("拡張子がなく、写真ファイルではないため、取り込みません。"));
            else pass(name, QStringLiteral("写真ファイル（.jpg .jpeg .tif .tiff .bmp .png）ではないため、取り込みません（.") + ext + QStringLiteral("）。"));
        }
    }
    return true;
}

QString CFolderImporter::OutcomeWord(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Imported: return QStringLiteral("imported");
    case Outcome::Skipped: return QStringLiteral("skipped");
    case Outcome::Refused: return QStringLiteral("refused");
    }
    return {};
}

void CFolderImporter::passOver(const QString& path, Outcome outcome, const QString& why)
{
    report(path, outcome, why);
    const QString shown = !m_base.isEmpty() && path.startsWith(m_base) ? path.mid(m_base.size()) : path;
    m_passedOver << shown + QStringLiteral(": ") + why;
}

void CFolderImporter::notLookedAt(const QString& folder, const QStringList& names, bool folders)
{
    const QString what = folders ? QStringLiteral("このフォルダ") : QStringLiteral("このファイル");
    const QString why = cancelled ? QStringLiteral("取り込みを中断したため、%1は取り込んでいません。").arg(what)
                                  : QStringLiteral("取り込みが途中で終わったため、%1は取り込んでいません。").arg(what);
    for (const QString& name : names) passOver(folder + u'/' + name, Outcome::Skipped, why);
}

void CFolderImporter::passOverTooDeep(const QString& folder)
{
    passOver(folder, Outcome::Skipped, QStringLiteral("細別より下の階層のフォルダは仕分けできないため、取り込みません。"));
    // Its photos by name, so none goes missing without a line; links are not followed here either.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList photos;
    while (it.hasNext()) {
        it.next();
        if (isPhotoFile(it.fileName(), false)) photos << it.filePath();
    }
    photos.sort();
    for (const QString& p : photos) passOver(p, Outcome::Skipped, QStringLiteral("細別より下の階層のフォルダにあるため、取り込みません。"));
}

QString CFolderImporter::PassedOverText() const
{
    if (m_passedOver.isEmpty()) return {};
    constexpr int kShown = 30;
    QStringList lines = m_passedOver.mid(0, kShown);
    if (m_passedOver.size() > kShown) lines << QStringLiteral("... (%1)").arg(m_passedOver.size());
    return QStringLiteral("取り込まなかったファイル・フォルダがあります。\n") + lines.join(u'\n');
}

bool CFolderImporter::CountTree(const QString& folder, int level, int* photos, int* folders)
{
    if (level < 0 || level > 4 || !QFileInfo(folder).isDir()) return false;
    *photos = 0;
    *folders = 1;
    std::function<bool(const QString&, int)> count = [&](const QString& f, int l) {
        QStringList files, subs;
        // Only the chosen folder must be readable; the walk gives a line for any other.
        if (!ListFolder(f, &files, &subs, true)) return f != folder;
        *photos += int(files.size());
        deepestLevel = qMax(deepestLevel, l);
        if (l < 4) {
            *folders += int(subs.size());
            for (const QString& s : subs)
                if (!count(f + u'/' + s, l + 1)) return false;
        }
        return true;
    };
    return count(folder, level);
}

bool CFolderImporter::AdjustFolderName(QString& name, int level)
{
    if (level < 0 || level > 4 || name.isEmpty()) return false;
    // The forbidden strings of the user's and the shipped list; a list that cannot be read
    // changes nothing here and the name goes on with the other corrections.
    QString out = name;
    const bool listed = CInputChecker().ReplaceForbiddenCharsInPlace(&out) != 0;
    if (!listed) out = name;
    // The folder becomes a folder on disk again on delivery: no file-name characters.
    CInputChecker::ReplaceFileNameChars(&out);
    // Control characters and the like would stop the delivery at its end.
    out = CPhotoRegistrar::WithoutUndeliverableChars(out);
    if (out != name) namesReplaced = true;
    if (levelLimit[level] > 0 && cp932::byteLength(out) > levelLimit[level]) {
        out = cp932::cutToBytes(out, levelLimit[level]);
        namesTruncated = true;
    }
    name = out;
    return listed;
}

bool CFolderImporter::BuildItemMap(int level, const CategoryFolderValues& record, QMap<qint32, QString>* map) const
{
    if (level < 0 || level > 4 || !map) return false;
    map->clear();
    for (int k = 0; k <= level; ++k) {
        map->insert(kLevelItems[k], record.levelValues[size_t(k)]);
        if (m_titleLevel >= 1 && m_titleLevel <= 3 && kLevelItems[k] == m_titleLevel) map->insert(4, record.levelValues[size_t(k)]);
    }
    return true;
}

bool CFolderImporter::Import(const QString& chosen, CategoryFolderValues record, bool showProgress)
{
    cancelled = namesReplaced = namesTruncated = false;
    firstFolder = -9999;
    deepestLevel = 0;
    infoApplyToAll = false;
    infoAnswer = 2;
    m_passedOver.clear();
    QString folder = QDir::cleanPath(chosen);
    if (const int refused = CheckImportPath(folder, 256)) {
        MessageBoxEx(refused == 1 ? QStringLiteral("フォルダパスが長すぎる為、取り込めません。")
                                  : QStringLiteral("フォルダパスに環境依存文字が含まれている為、取り込めません。"));
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        MessageBoxEx(QStringLiteral("指定フォルダが存在しません。"));
        return false;
    }
    // Links are followed only while they stay inside the chosen folder.
    m_root = QFileInfo(folder).canonicalFilePath();
    m_registrar.SetSourceFolder(m_root);
    QString name = QFileInfo(folder).fileName();
    int level = 0;
    while (level < 5 && !record.levelValues[size_t(level)].isEmpty()) ++level;
    if (level == 5) return false;

    // The wait cursor stands over the counting pass, the one stretch without a window; the walk
    // has its progress window (an application-wide wait cursor would also stand over the
    // questions of the walk).
    const bool windows = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    int photos = 0, folders = 0;
    {
        CWaitCursor wait;
        if (!CountTree(folder, level, &photos, &folders)) {
            MessageBoxEx(QStringLiteral("写真ファイル名の取得に失敗しました。"), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    const QString question = QStringLiteral("フォルダ「%1」を「%2」として、\n%3 階層分のフォルダと写真を取り込みます。\nよろしいですか？\n\nフォルダ数 : %4        写真枚数 : %5")
                                 .arg(name, QString::fromUtf8(kLevelNames[level]), QString::number(deepestLevel - level + 1),
                                      QString::number(folders), QString::number(photos));
    if (MessageBoxEx(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    // A work whose folder went while it was open is named; its folder is never made anew empty.
    if (!IsWorkFolderAsOpened(m_settings.albumFolder)) {
        MessageBoxEx(withDiskNote(QStringLiteral("フォルダの取り込みに失敗しました。"), m_settings.albumFolder), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!m_registrar.EnsureSmallFolder()) return false;
    AdjustFolderName(name, level);
    record.levelValues[size_t(level)] = name;

    std::unique_ptr<CProgressDlg> progress;
    if (showProgress) {
        progress = std::make_unique<CProgressDlg>(QStringLiteral("フォルダ取り込み"));
        progress->SetCancelMode(1);
        progress->setWindowFlag(Qt::WindowStaysOnTopHint);  // top-most, as the walk may take long
        progress->Create(progressParent);
        progress->SetMessage(QStringLiteral("フォルダ取り込み中"));
        progress->SetRange(0, folders + photos);
        progress->SetStep(1);
    }
    m_registrar.ClearImportedList();
    if (checker) checker->ResetTime();
    m_base = QFileInfo(folder).path() + u'/';
    m_startLevel = level;
    // The databases the walk writes are opened first: a file opened inside the savepoint would be
    // attached by playing the changes again.
    for (const QString& path : ImportWrittenDatabases(m_settings.albumFolder))
        GetPooledFolderDatabase(QFileInfo(path).path(), QFileInfo(path).fileName());
    m_untilKept = std::make_unique<CDaoSavepoint>(GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName));
    // 中断 ends also a wait for a small image being read ahead.
    bool stopAsked = false;
    CImportRunScope run;
    if (progress) m_registrar.stopRequested = StopOnQuestion(progress.get(), QStringLiteral("中断しますか？"), nullptr, &stopAsked);
    const bool ok = ImportFolder(folder, level, &record, progress.get());
    // What was read ahead for files the walk did not reach (a stop, a failure) is not decoded on
    // behind the end of the walk.
    m_registrar.StopReadAhead();
    m_registrar.ReleaseSource();
    // A walk that failed before it kept anything leaves nothing: no folder made for it stays.
    dropFolder();
    if (m_untilKept) ok ? m_untilKept->Release() : m_untilKept->Rollback();
    m_untilKept.reset();
    m_registrar.stopRequested = nullptr;
    m_startLevel = -1;
    if (progress) progress->DestroyProgress();
    // The end stage runs after a failure too: the drawings' previews, the result list, then the
    // panes, and the closing message last.
    if (windows) {
        QStringList copied;
        m_registrar.CopyImportedList(copied);
        CSvgPreviewDlg previews;
        previews.SetFileStore(m_settings.fileStore);
        if (previews.Run(copied) > 0) previews.exec();
    }
    if (checker && blackboardOn && showCheckResults) checker->ShowResults();
    if (onRunEnd) onRunEnd();
    if (ok) {
        SelectFirstImportedFolder();
    }
    // Stopped for the program's end, the closing word is kept until the close question has been
    // answered: told if the program stays.
    if (ok) {
        QString text = cancelled ? QStringLiteral("フォルダの取り込みを中断しました。\n") : QStringLiteral("フォルダの取り込みが完了しました。\n");
        if (namesReplaced) text += QStringLiteral("\n一部のフォルダ名の禁則文字を置換しました。");
        if (namesTruncated) text += QStringLiteral("\n一部のフォルダ名の有効文字数以降の文字を削除しました。");
        MessageBoxEx(text, MB_OK | MB_ICONINFORMATION);
    }
    // The registrar's summary: the files imported that are no pictures (shown as an icon), the
    // texts it replaced or cut.
    m_registrar.ShowImportSummary();
    // What the walk left out, and why: also after a failure, when it names the files never seen.
    if (!m_passedOver.isEmpty()) MessageBoxEx(PassedOverText(), MB_OK | MB_ICONINFORMATION);
    return ok;
}

void CFolderImporter::keep()
{
    if (m_folderUntilKept) m_folderUntilKept->Release();
    m_folderUntilKept.reset();
    if (m_untilKept) m_untilKept->Release();
    m_untilKept.reset();
}

void CFolderImporter::keepFolder()
{
    if (m_folderUntilKept) m_folderUntilKept->Release();
    m_folderUntilKept.reset();
}

void CFolderImporter::dropFolder()
{
    if (m_folderUntilKept) m_folderUntilKept->Rollback();
    m_folderUntilKept.reset();
}

bool CFolderImporter::SelectFirstImportedFolder()
{
    if (firstFolder < 0 || !tree) return false;
    QTreeWidgetItem* caret = tree->currentItem();
    if (!caret) return false;
    for (int i = 0; i < caret->childCount(); ++i) {
        QTreeWidgetItem* child = caret->child(i);
        if (child->data(0, Qt::UserRole).toInt() == firstFolder) {
            tree->setCurrentItem(child);
            return true;
        }
    }
    return false;
}

int CFolderImporter::askBlackboard(const QString& path, const QString& readFrom, const CategoryFolderValues& record)
{
    if (!m_board) m_board = std::make_unique<CElectBoardReader>();
    const int read = m_board->Read(path, readFrom);
    if (read == -1) {
        m_board->Clear();
        MessageBoxEx(QStringLiteral("電子小黒板情報の読込処理でエラーが発生しました。\n\nファイルパス:%1").arg(path), MB_OK | MB_ICONERROR);
        report(path, Outcome::Refused, QStringLiteral("電子小黒板情報を読み込めないため、取り込めませんでした。"));
        return -1;
    }
    if (read != 1) return 2;
    if (!infoApplyToAll) {
        if (!m_confirm) m_confirm = std::make_unique<CPhotoInfoImportConfirmDlg>();
        m_confirm->SetPath(path);
        m_confirm->SetInfo(&m_board->Info());
        m_confirm->SetGreyClassification(1);  // the folder's classification replaces the blackboard's
        infoAnswer = m_confirm->Ask();
        infoApplyToAll = m_confirm->GetApplyToAll() != 0;
    }
    if (infoAnswer == 1) {
        m_board->OverrideClassification(record);
        return 1;
    }
    m_board->Clear();
    return infoAnswer == 0 ? 0 : 2;
}

bool CFolderImporter::ImportFolder(const QString& folder, int level, CategoryFolderValues* record, CProgressDlg* progress)
{
    if (level < 0 || level > 4) return false;
    QStringList files, subs;
    QList<QPair<QString, QString>> passed;
    if (!ListFolder(folder, &files, &subs, false, &passed)) {
        // A subfolder the walk cannot read is passed over with its line; the chosen one ends it.
        if (m_startLevel >= 0 && level > m_startLevel) {
            passOver(folder, Outcome::Skipped, QStringLiteral("フォルダを読み込めないため、取り込みません。"));
            return true;
        }
        MessageBoxEx(QStringLiteral("写真ファイル名の取得に失敗しました。"), MB_OK | MB_ICONERROR);
        return false;
    }
    QString names[5];
    for (int k = 0; k <= level; ++k) names[k] = record->levelValues[size_t(k)];
    qint32 nodes[5] = {-1, -1, -1, -1, -1};
    // The folder made here goes again when the walk fails before one of its photos is kept.
    if (m_startLevel >= 0)
        m_folderUntilKept = std::make_unique<CDaoSavepoint>(GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName));
    CTreeNodeLookup lookup(1, m_settings.albumFolder);
    if (lookup.FindCategoryNode(names, nodes) != 1) {
        dropFolder();
        MessageBoxEx(withDiskNote(QStringLiteral("仕分けフォルダの作成に失敗しました。"), m_settings.albumFolder), MB_OK | MB_ICONERROR);
        notLookedAt(folder, files, false);
        notLookedAt(folder, subs, true);
        return false;
    }
    const qint32 folderNode = nodes[level];
    if (firstFolder == -9999) firstFolder = folderNode;
    m_registrar.ResetRegisteredIds();
    for (const auto& [name, why] : passed) passOver(folder + u'/' + name, Outcome::Skipped, why);
    // From here every early return names what it leaves unseen.
    qsizetype at = 0;
    auto endEarly = [&](bool result) {
        if (!result) dropFolder();
        notLookedAt(folder, files.mid(at + 1), false);
        notLookedAt(folder, subs, true);
        return result;
    };

    for (qsizetype i = 0; i < files.size(); ++i) {
        at = i;
        const bool pressed = progress && progress->CheckCancelButton();
        if (ImportStoppedForTheEnd() || (pressed && MessageBoxEx(QStringLiteral("中断しますか？"), MB_YESNO | MB_ICONQUESTION) == IDYES)) {
            cancelled = true;
            at = i - 1;  // this file was not looked at either
            break;
        }
        const QString path = folder + u'/' + files[i];
        // A name the album cannot keep refuses that file alone; the summary names it.
        if (const int refused = CheckImportPath(path)) {
            passOver(path, Outcome::Refused,
                     refused == 1 ? QStringLiteral("ファイルパスが長すぎる為、取り込めません。")
                                  : QStringLiteral("ファイルパスに環境依存文字が含まれている為、取り込めません。"));
            if (progress) progress->StepIt();
            continue;
        }
        if (prefetch > 0) {
            QStringList next;
            for (qsizetype k = i; k < qMin(files.size(), i + prefetch); ++k) next << folder + u'/' + files[k];
            m_registrar.Prefetch(next);
        }
        if (progress) progress->StepIt();
        // Put in the file's place since the folder was listed: a pipe has no size to look at.
        if (!IsRegularPictureFile(path)) {
            passOver(path, Outcome::Skipped, QStringLiteral("通常のファイルではないため、取り込みません。"));
            continue;
        }
        if (!QFileInfo(path).isReadable()) {
            passOver(path, Outcome::Skipped, QStringLiteral("ファイルを読み込めないため、取り込みません。"));
            continue;
        }
        if (GetAllocatedSize(CFilePath(path)) == 0) {
            passOver(path, Outcome::Skipped, QStringLiteral("空のファイル（0 バイト）のため、取り込みません。"));
            continue;
        }
        // One opening for the check, the blackboard and the copy: a file put under the name
        // meanwhile is neither checked nor copied in place of the one that was.
        QString refusedWhy;
        if (!m_registrar.HoldSource(path, &refusedWhy)) {
            passOver(path, Outcome::Skipped, QStringLiteral("取り込みません（%1）。").arg(refusedWhy));
            continue;
        }
        const QString readFrom = m_registrar.HeldSourceName(path);
        int duplicateId = -1;
        const int duplicate = m_registrar.CheckDuplicate(path, &duplicateId);
        if (checker && (duplicate == 1 || duplicate == 0)) {
            const int answer = checker->CheckFile(path, readFrom);
            if (answer == CAuthenticityChecker::kError) {
                passOver(path, Outcome::Refused, QStringLiteral("信憑性チェックでエラーが発生したため、取り込めませんでした。"));
                return endEarly(false);
            }
            if (answer == CAuthenticityChecker::kAbort) {
                cancelled = true;
                passOver(path, Outcome::Skipped, QStringLiteral("取り込みを中断したため、このファイルは取り込んでいません。"));
                break;
            }
            if (answer == CAuthenticityChecker::kSkip) {
                passOver(path, Outcome::Skipped, QStringLiteral("信憑性チェックの結果により、取り込みませんでした。"));
                continue;
            }
        }
        int take = 2;  // the blackboard information: 1 taken, 2 not
        if (duplicate == 1 && blackboardOn && !(infoApplyToAll && infoAnswer == 2)) {
            take = askBlackboard(path, readFrom, *record);
            if (take == -1) return endEarly(false);
            if (take == 0) {
                cancelled = true;
                passOver(path, Outcome::Skipped, QStringLiteral("取り込みを中断したため、このファイルは取り込んでいません。"));
                break;
            }
        }
        bool ok = true;
        bool imported = false;
        if (duplicate == 1 && take == 1) {
            ok = m_registrar.RegisterPhotoFileWithInfo(path, 0, &m_board->Info());
            m_board->Clear();
            if (!ok && m_registrar.WasStopped()) {
                cancelled = true;
                passOver(path, Outcome::Skipped, QStringLiteral("取り込みを中断したため、このファイルは取り込んでいません。"));
                break;
            }
            if (ok && checker) checker->MarkImported(1);
            imported = ok;
            if (ok) report(path, Outcome::Imported, QStringLiteral("電子小黒板情報とともに取り込みました。") + titleNote());
            else passOver(path, Outcome::Refused, m_registrar.LastFailure());
        } else if (duplicate == 0) {
            // A failed replacement (reported by the registrar) ends the walk like a failed
            // registration.
            ok = m_registrar.ReplacePhotoFile(path, duplicateId);
            imported = ok;
            if (ok) report(path, Outcome::Imported, QStringLiteral("写真 %1 を置き換えました。").arg(duplicateId));
            else passOver(path, Outcome::Refused, QStringLiteral("写真 %1 を置き換えられませんでした。").arg(duplicateId));
            if (ok && checker) checker->MarkImported(1);
        } else if (duplicate == 1) {
            const qsizetype before = m_registrar.UnreadablePictures().size();
            const qsizetype roomBefore = m_registrar.AwaitingRoomPictures().size();
            ok = m_registrar.RegisterPhotoFile(path);
            imported = ok;
            if (!ok && m_registrar.WasStopped()) {
                cancelled = true;
                passOver(path, Outcome::Skipped, QStringLiteral("取り込みを中断したため、このファイルは取り込んでいません。"));
                break;
            }
            QList<qint32> ids;
            m_registrar.CopyRegisteredIds(ids);
            if (ok && checker) checker->MarkImported(1);
            if (!ok) passOver(path, Outcome::Refused, m_registrar.LastFailure());
            else if (m_registrar.AwaitingRoomPictures().size() > roomBefore)
                report(path, Outcome::Imported,
                       QStringLiteral("写真 %1 として取り込みました（メモリの上限に空きが足りないため、縮小画像は仮のアイコンです。空きができしだい写真から作り直します）。")
                           .arg(rz::argText(ids.last())) + titleNote());
            else if (m_registrar.UnreadablePictures().size() > before)
                report(path, Outcome::Imported,
                       QStringLiteral("写真 %1 として取り込みました（画像として読めません：%2）。")
                           .arg(rz::argText(ids.last()), rz::argText(m_registrar.UnreadablePictures().last())) + titleNote());
            else report(path, Outcome::Imported, QStringLiteral("写真 %1 として取り込みました。").arg(ids.last()) + titleNote());
            // A file put in its place since it was looked at (a link out, a pipe) is that file's
            // matter alone: the walk goes on.
            if (!ok && m_registrar.LastCopyRefusedSource()) continue;
        } else {
            passOver(path, Outcome::Skipped,
                     duplicate == -1 ? QStringLiteral("重複写真の確認ができなかったため、取り込みませんでした。")
                                     : QStringLiteral("写真 %1 と重複するため、取り込みませんでした。").arg(duplicateId));
        }
        if (imported) keep();
        if (!ok) {
            // A photo row that could not be written: the registrar names no file of the work.
            if (const QString held = heldNote(m_settings.albumFolder); !held.isEmpty()) MessageBoxEx(held, MB_OK | MB_ICONERROR);
            return endEarly(false);
        }
    }
    if (cancelled) notLookedAt(folder, files.mid(at + 1), false);
    keepFolder();

    // This folder's new photos into its classification folder.
    QList<qint32> ids;
    m_registrar.CopyRegisteredIds(ids);
    if (ids.first() != -9999) {
        CPhotoFolderQuery photos;
        CDaoDatabase* database = GetPooledFolderDatabase(m_settings.albumFolder, CPhotoTable::kFileName);
        if (database) {
            photos.AttachDatabase(database);
            photos.SetPhotoTitleLink(m_titleLevel);
            record->folder = folderNode;
            if (photos.MovePhotosToFolderEnd(ids, folderNode) != 0 || photos.AssignCategoryFolder(record, &ids) != 0) {
                MessageBoxEx(withDiskNote(QStringLiteral("写真情報の更新に失敗しました。"), m_settings.albumFolder), MB_OK | MB_ICONERROR);
                notLookedAt(folder, subs, true);
                return false;
            }
            QMap<qint32, QString> map;
            CustomNodePath path;
            if (!BuildItemMap(level, *record, &map) || lookup.FindCustomNode(map, &path) != 1) {
                MessageBoxEx(withDiskNote(QStringLiteral("仕分けフォルダの作成に失敗しました。"), m_settings.albumFolder), MB_OK | MB_ICONERROR);
                notLookedAt(folder, subs, true);
                return false;
            }
            if (photos.MovePhotosToCustomFolderEnd(ids, path.levels[size_t(qBound(0, path.deepestLevel, 9))].folderNo, 0) != 0) {
                MessageBoxEx(withDiskNote(QStringLiteral("写真情報の更新に失敗しました。"), m_settings.albumFolder), MB_OK | MB_ICONERROR);
                notLookedAt(folder, subs, true);
                return false;
            }
        }
    }
    if (onFolderDone) {
        keep();  // a save ends every savepoint
        onFolderDone();
    }
    if (progress) progress->StepIt();
    if (cancelled) {
        notLookedAt(folder, subs, true);
        return true;
    }

    if (level < 4) {
        for (qsizetype k = 0; k < subs.size(); ++k) {
            QString sub = subs[k];
            const QString path = folder + u'/' + sub;
            // A folder name the album cannot keep refuses that folder (and what it holds) alone.
            if (const int refused = CheckImportPath(path, 256)) {
                passOver(path, Outcome::Refused,
                         refused == 1 ? QStringLiteral("フォルダパスが長すぎる為、取り込めません。")
                                      : QStringLiteral("フォルダパスに環境依存文字が含まれている為、取り込めません。"));
                continue;
            }
            AdjustFolderName(sub, level + 1);
            record->levelValues[size_t(level + 1)] = sub;
            const bool ok = ImportFolder(path, level + 1, record, progress);
            if (!ok || cancelled) {
                notLookedAt(folder, subs.mid(k + 1), true);
                return ok;
            }
        }
        record->levelValues[size_t(level + 1)].clear();
    } else {
        for (const QString& sub : subs) passOverTooDeep(folder + u'/' + sub);
    }
    return true;
}

void RunFolderImportCommand(CVidavuDoc* doc, CWorkPhotoStore* store, bool treeRootSelected, QWidget* parent)
{
    if (!doc || !store) return;
    const CategoryFolderValues record = doc->GetSelectedCategoryPath();
    if (!record.levelValues[4].isEmpty()) return;
    QString blocked;
    if (record.folder == -2) blocked = QStringLiteral("ゴミ箱");
    else if (record.folder == -1 && !treeRootSelected) blocked = QStringLiteral("未仕分け");
    if (!blocked.isEmpty()) {
        // The root as the trees show it: the launcher's name for it, else "新規作成".
        QString root;
        if (ZaVEGetRegData(QStringLiteral("NewIndexName"), root) != 1 || root.isEmpty()) root = QStringLiteral("新規作成");
        MessageBoxEx(QStringLiteral("%1を選択した状態で、フォルダを取り込む事はできません。\n\n「写真-大分類」としてフォルダを取り込む場合は、\n工種仕分け一覧の一番上の項目(%2)を選択して下さい。")
                         .arg(blocked, root.left(512)));
        return;
    }
    const QString chosen = QFileDialog::getExistingDirectory(parent, QStringLiteral("取り込むフォルダを指定して下さい。"),
                                                             DialogStartFolder(doc->GetLastTakePath()));
    if (chosen.isEmpty()) return;
    int titleLevel = 0;
    if (!doc->GetPhotoTitleLink(&titleLevel)) titleLevel = 0;
    CFolderImporter importer(store, RegistrarSettingsOf(doc), titleLevel);
    importer.prefetch = qMax(0, QThread::idealThreadCount() - 1) * 2;
    std::unique_ptr<CAuthenticityChecker> checker;
    if (IsBlackboardImportOn(doc)) checker = std::make_unique<CAuthenticityChecker>();
    importer.checker = checker.get();
    importer.blackboardOn = IsBlackboardImportOn(doc);
    importer.showCheckResults = doc->GetAuthenticityResultScreen() != 0;
    importer.onRunEnd = [doc] {
        // The classification tree takes the new folders at once (not only new counts), so the
        // first imported folder can be chosen and the user sees what came in.
        doc->NotifyCategoryFiling(0, {}, 0);
        doc->RefreshTreePanes();
        doc->RefreshCustomTreePanes(1);
    };
    // The tree view of the active pane holds its tree control.
    if (QObject* view = doc->GetTreeViewWindow(doc->GetActivePaneIndex())) {
        importer.tree = qobject_cast<QTreeWidget*>(view);
        if (!importer.tree) importer.tree = view->findChild<QTreeWidget*>();
    }
    importer.progressParent = parent;
    importer.Import(chosen, record, true);
    doc->SetLastTakePath(chosen);
}
