#include "photofileimport.h"
#include "picturesource.h"

#include "authenticitychecker.h"
#include "blackboardlibraries.h"
#include "cameramemolibrary.h"
#include "cp932.h"
#include "electboardreader.h"
#include "filepath.h"
#include "fileutils.h"
#include "importfailurecause.h"
#include "importplacement.h"
#include "messagebox.h"
#include "photoinfoimportconfirmdlg.h"
#include "progressdlg.h"
#include "regularfile.h"
#include "stopquestion.h"
#include "svgpreviewdlg.h"
#include "vidavudoc.h"

#include <QFileInfo>
#include <QThread>

namespace {
const QString kChangesTakenBack = QStringLiteral("\n\n保存されていない変更は取り消されました。取り込んだ写真もアルバムに残っていません。");
}  // namespace

RegistrarSettings RegistrarSettingsOf(CVidavuDoc* doc)
{
    RegistrarSettings s;
    if (!doc) return s;
    s.albumFolder = doc->GetAlbumFolder();
    ViewState state;
    doc->GetViewState(state);
    s.activeTreeMode = state.activePane == 0 ? state.upperTreeMode : state.lowerTreeMode;
    s.dateSource = doc->GetImportDateSource();
    s.japaneseNameSuppression = doc->GetJapaneseNameSuppression();
    s.sortFileUpdate = doc->GetSortFileUpdateFlag();
    s.selectedDate = doc->GetSelectedDateText();
    s.fileStore = doc->GetPhotoFileStore();
    int titleLevel = 0;
    s.photoTitleLinkLevel = doc->GetPhotoTitleLink(&titleLevel) ? titleLevel : 0;
    return s;
}

bool IsBlackboardImportOn(const CVidavuDoc* doc)
{
    return doc && doc->GetBlackboardImport() && FindHashCheckDll() && HasBlackboardReaderDlls();
}

int CheckImportPath(const QString& path, int limit)
{
    if (cp932::byteLength(path) >= limit) return 1;
    if (CFilePath(path).ContainsQuestionMark()) return 2;
    return 0;
}

CPhotoFileImport::CPhotoFileImport(CVidavuDoc* doc, CWorkPhotoStore* store) : m_doc(doc), m_store(store) {}

bool CPhotoFileImport::ImportPhotoFiles(const QStringList& files)
{
    m_importedIds = {-9999};
    m_replacedAny = false;
    m_infoPhotoCount = 0;
    if (!m_doc || !m_store || m_doc->GetAlbumFolder().isEmpty()) return false;  // no album open
    // A work whose folder went while it was open is named; its folder is never made anew empty.
    if (!IsWorkFolderAsOpened(m_doc->GetAlbumFolder())) {
        MessageBoxEx(WithImportFailureCause(QStringLiteral("ファイルの取り込みに失敗しました。"), m_doc->GetAlbumFolder()), MB_OK | MB_ICONERROR);
        return false;
    }

    CProgressDlg progress(QStringLiteral("ファイル取り込み"));
    progress.SetCancelMode(1);
    progress.Create(progressParent);
    progress.SetMessage(QStringLiteral("ファイル取り込み中"));
    progress.SetRange(0, int(files.size()));
    progress.SetPos(0);

    // The authenticity check runs with the blackboard reading, for the whole run.
    std::unique_ptr<CAuthenticityChecker> checker;
    if (IsBlackboardImportOn(m_doc)) checker = std::make_unique<CAuthenticityChecker>();
    const RegistrarSettings settings = RegistrarSettingsOf(m_doc);
    CPhotoRegistrar registrar(m_store, settings);
    registrar.ClearImportedList();
    if (!registrar.EnsureSmallFolder()) return false;
    registrar.SetSmallMaxPixels(160000);
    registrar.SetSmallMaxSide(400);
    // A copy that fails is reported once, with its cause, by the run.
    registrar.SetQuietCopies(true);
    if (configureRegistrar) configureRegistrar(registrar);
    // A failure's message: the cause (the full disk with its folder and the room left, or the
    // file that could not be copied), taken before anything is taken back. When the engine gave
    // up the unsaved changes with it, the run's photos go too, and the message says so.
    // How many of the files came in before it failed is said too: those stay in the work.
    const QString albumFolder = settings.albumFolder;
    int cameIn = 0;
    auto failureText = [&registrar, &albumFolder, &cameIn, &files](const QString& message, bool copyCause = true) {
        QString cause = copyCause ? registrar.LastCopyFailure() : QString();
        if (cause.isEmpty()) cause = ImportFailureCause(albumFolder);
        QString text = cause.isEmpty() ? message : message + u'\n' + cause;
        if (registrar.TakeBackLostPhotos() > 0) text += kChangesTakenBack;
        else
            text += QStringLiteral("\n%1 枚のうち %2 枚を取り込みました。残りは取り込んでいません。")
                        .arg(QString::number(files.size()), QString::number(cameIn));
        return text;
    };
    // The photo information of blackboard photos, and the remembered answer about taking it.
    const bool blackboardOn = IsBlackboardImportOn(m_doc);
    CElectBoardReader board;
    CPhotoInfoImportConfirmDlg confirm(progressParent);
    int infoAnswer = 2;
    bool infoApplyToAll = false;
    // Camera memos are read whatever the blackboard switch says; one library for the run.
    CCameraMemoLibrary memoLibrary;
    QStringList memoNames, memoValues;
    // Small images of the next files are decoded on the other cores while this one copies and
    // writes rows.
    const int ahead = qMax(0, QThread::idealThreadCount() - 1) * 2;

    int done = 0;
    // 中断 ends also a wait for a small image being read ahead: the window's events are handled
    // while the registration waits.
    bool stopAsked = false;
    CImportRunScope run;
    registrar.stopRequested = [&progress, &done, &stopAsked] {
        progress.SetPos(done);
        if (progress.CheckCancelButton() == 1 || ImportStoppedForTheEnd()) stopAsked = true;
        return stopAsked;
    };
    // A file picked by hand is the file its links lead to, resolved once here; a name that is no
    // link is kept as it was picked.
    QStringList paths;
    for (const QString& picked : files) paths << (QFileInfo(picked).isSymLink() ? PickedFilePath(picked) : picked);
    qsizetype i = 0;
    for (; i < files.size(); ++i) {
        if (stopAsked || progress.CheckCancelButton() == 1 || ImportStoppedForTheEnd()) break;
        const QString& picked = files[i];
        const QString& path = paths[i];
        const bool throughLink = QFileInfo(picked).isSymLink();
        if (const int refused = CheckImportPath(path)) {
            // The file is named, in the message and in the run's summary.
            const QString why = refused == 1 ? QStringLiteral("ファイルパスが長すぎる為、取り込めません。")
                                             : QStringLiteral("ファイルパスに環境依存文字が含まれている為、取り込めません。");
            registrar.NoteSkipped(path, why);
            MessageBoxEx(why + QStringLiteral("\n\nファイルパス:") + path);
            break;
        }
        if (ahead > 0) registrar.Prefetch(paths.mid(i, ahead));
        auto next = [&] { progress.SetPos(++done); };
        const QFileInfo info(path);
        // A pipe or a device takes no room either, but is no empty picture: it is no file at all.
        if (info.exists() && !info.isFile()) {
            registrar.NoteSkipped(path, QStringLiteral("画像ファイルではありません"));
            next();
            continue;
        }
        // A link put at the place a pick led to since is refused, as the folder import refuses a
        // link out of its folder: its copy would bring an outside file into the album.
        if (info.isSymLink() && info.isFile() && !IsInsideFolder(path, info.absolutePath())) {
            registrar.NoteSkipped(path, QStringLiteral("選んだフォルダの外にあるファイルへのリンクのため、取り込みません。"));
            next();
            continue;
        }
        if (GetAllocatedSize(CFilePath(path)) == 0) {
            registrar.NoteSkipped(path, info.exists() ? QStringLiteral("空のファイルです") : QStringLiteral("ファイルが見つかりません"));
            next();
            continue;
        }
        if (!info.isReadable()) {
            registrar.NoteSkipped(path, QStringLiteral("ファイルを読み取れません"));
            next();
            continue;
        }
        // One opening for the check, the readers and the copy: a file put under the name meanwhile
        // is neither checked nor copied in place of the one that was.
        QString refusedWhy;
        if (!registrar.HoldSource(path, &refusedWhy)) {
            registrar.NoteSkipped(path, refusedWhy);
            next();
            continue;
        }
        const QString readFrom = registrar.HeldSourceName(path);
        // Only a picture is brought in through a link, judged from the file opened: whatever else
        // a link leads to (a text, a key) stays where it is.
        if (throughLink) {
            auto opened = std::make_unique<QFile>(readFrom);
            CPictureSource judged(opened->open(QIODevice::ReadOnly) ? std::move(opened) : nullptr);
            if (!judged.IsReadable()) {
                registrar.ReleaseSource();
                registrar.NoteSkipped(picked, QStringLiteral("リンク先のファイルは取り込めません（%1）。").arg(judged.Why()));
                next();
                continue;
            }
        }
        int duplicateId = -1;
        const int duplicate = registrar.CheckDuplicate(path, &duplicateId);
        if (checker && (duplicate == 1 || duplicate == 0)) {
            const int answer = checker->CheckFile(path, readFrom);
            if (answer == CAuthenticityChecker::kAbort || answer == CAuthenticityChecker::kError) break;
            if (answer == CAuthenticityChecker::kSkip) {
                next();
                continue;
            }
        }
        if (duplicate == 1) {
            int infoKind = -1;  // 1 blackboard, 0 camera memo
            const bool readInfo = !(infoApplyToAll && infoAnswer == 2);
            if (readInfo && blackboardOn) {
                const int read = board.Read(path, readFrom);
                if (read == -1) {
                    board.Clear();
                    progress.DestroyProgress();
                    MessageBoxEx(QStringLiteral("電子小黒板情報の読込処理でエラーが発生しました。\n\nファイルパス:%1").arg(path), MB_OK | MB_ICONERROR);
                    return false;
                }
                if (read == 1) infoKind = CPhotoInfoImportConfirmDlg::kBlackboard;
            }
            if (readInfo && infoKind < 0 && memoLibrary.ReadCameraMemo(path, memoNames, memoValues, registrar.HeldSource(path))) {
                const int taken = board.FillFromCameraMemo(memoNames, memoValues);
                memoNames.clear();
                memoValues.clear();
                if (taken) infoKind = CPhotoInfoImportConfirmDlg::kCameraMemo;
                else board.Clear();
            }
            if (infoKind >= 0) {
                if (!infoApplyToAll) {
                    confirm.SetPath(path);
                    confirm.SetKind(infoKind);
                    confirm.SetInfo(&board.Info());
                    infoAnswer = confirm.Ask();
                    infoApplyToAll = confirm.GetApplyToAll() != 0;
                }
                if (infoAnswer == 1) {
                    const bool ok = registrar.RegisterPhotoFileWithInfo(path, settings.activeTreeMode, &board.Info());
                    board.Clear();
                    if (!ok && registrar.WasStopped()) break;
                    if (!ok) {
                        MessageBoxEx(failureText(QStringLiteral("ファイルの取り込みに失敗しました。")), MB_OK | MB_ICONERROR);
                        progress.DestroyProgress();
                        return false;
                    }
                    m_infoPhotoCount++;
                    ++cameIn;
                    if (checker) checker->MarkImported(1);
                    next();
                    continue;
                }
                board.Clear();
                if (infoAnswer == 0) {
                    if (i == 0) {
                        progress.DestroyProgress();
                        return true;  // nothing imported: no end stage
                    }
                    break;
                }
            }
            if (!registrar.RegisterPhotoFile(path)) {
                if (!registrar.WasStopped()) MessageBoxEx(failureText(QStringLiteral("ファイルの取り込みに失敗しました。")), MB_OK | MB_ICONERROR);
                break;
            }
            ++cameIn;
            if (checker) checker->MarkImported(1);
        } else if (duplicate == 0) {
            m_replacedAny = true;
            if (registrar.ReplacePhotoFile(path, duplicateId)) ++cameIn;
            m_doc->NotifyPhotoEdited(duplicateId);
            if (checker) checker->MarkImported(1);
        }
        next();
    }
    // What was read ahead for files the run did not reach (a stop, a failure) is not decoded on
    // behind the end of the run.
    registrar.StopReadAhead();
    registrar.ReleaseSource();
    // Stopped for the program's end, the run says what it brought in and which files it did not
    // reach: kept until the close question is answered, told if the program stays.
    const bool stoppedForTheEnd = ImportStoppedForTheEnd() && i < files.size();
    const QStringList notReached = stoppedForTheEnd ? files.mid(i) : QStringList();

    progress.DestroyProgress();
    const auto sayStopped = [&] {
        if (!stoppedForTheEnd) return;
        QStringList lines = notReached.mid(0, 20);
        if (notReached.size() > 20) lines << QStringLiteral("... (%1)").arg(notReached.size());
        MessageBoxEx(QStringLiteral("取り込みを中断しました。\n%1 枚のうち %2 枚を取り込みました。次のファイルは取り込んでいません。\n")
                             .arg(QString::number(files.size()), QString::number(cameIn)) +
                         lines.join(u'\n'),
                     MB_OK | MB_ICONINFORMATION);
    };
    QStringList copied;
    registrar.CopyImportedList(copied);
    CSvgPreviewDlg previews;
    previews.SetFileStore(m_doc->GetPhotoFileStore());
    if (previews.Run(copied) > 0) previews.exec();
    if (checker && m_doc->GetAuthenticityResultScreen()) checker->ShowResults();
    registrar.CopyRegisteredIds(m_importedIds);
    if (m_importedIds.first() != -9999) {
        if (!PlaceImportedPhotos(m_doc, m_importedIds, false, 0)) {
            MessageBoxEx(failureText(QStringLiteral("DBへの登録に失敗しました。"), false), MB_OK | MB_ICONERROR);
            return false;
        }
        // A write whose result nobody looks at (a placement step) may have found the disk full
        // and made the engine give up the unsaved changes, the new rows among them.
        const QString full = DiskFullNote(albumFolder);
        if (registrar.TakeBackLostPhotos() > 0) {
            MessageBoxEx(QStringLiteral("DBへの登録に失敗しました。") + (full.isEmpty() ? QString() : u'\n' + full) + kChangesTakenBack,
                         MB_OK | MB_ICONERROR);
            m_doc->RefreshTreePanes();
            m_doc->RefreshCustomTreePanes(1);
            return false;
        }
        QStringList ids;
        for (qint32 id : m_importedIds) ids << QString::number(id);
        m_doc->PostTextToPhotoLists(2, ids.join(u','));
    }
    m_doc->RefreshTreePanes();
    m_doc->RefreshCustomTreePanes(1);
    if (m_replacedAny && onPhotoReplaced) onPhotoReplaced();
    sayStopped();
    registrar.ShowImportSummary();
    return true;
}
