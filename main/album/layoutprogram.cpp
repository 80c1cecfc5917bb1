#include "layoutprogram.h"

#include "csvfile.h"
#include "albumpageindex.h"
#include "layoutcache.h"
#include "layoutinsert.h"
#include "messagebox.h"
#include "processwaitdlg.h"
#include "programfolder.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
LayoutProgramHost& host()
{
    static LayoutProgramHost h;
    return h;
}

bool& heldBack()
{
    static bool held = false;
    return held;
}

// The C library's decimal conversion: blanks skipped, a sign, the digits up to the first other
// character; 0 when there are none.
int leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) negative = text[i++] == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128 && value < (qint64(1) << 32); ++i)
        value = value * 10 + (text[i].unicode() - '0');
    return int(negative ? -value : value);
}
}  // namespace

void SetLayoutProgramHost(LayoutProgramHost h) { host() = std::move(h); }

bool LayoutChoiceHeldBack() { return heldBack(); }

QString LayoutSelectResultPath() { return UserDataFilePath(QStringLiteral("LayoutSelect.ini")); }

int RunLayoutSelection(CVidavuDoc& doc, int& layoutCode, int ordinary, int refFigureCount)
{
    const LayoutProgramHost& h = host();
    if (!h.anotherCopyBusy || !h.launchPath) return 0;
    // Both copies would share the program folder's result file: the choice waits for the other
    // copy's, and the user is told so.
    heldBack() = h.anotherCopyBusy();
    if (heldBack()) {
        MessageBoxEx(QStringLiteral("別のウィンドウでレイアウトの選択画面が開いているため、ここではレイアウトを選べません。\r\n"
                                    "そちらのレイアウトの選択を終えてから、もう一度操作してください。"),
                     MB_OK | MB_ICONINFORMATION, {}, h.owner ? h.owner() : nullptr);
        return 0;
    }
    doc.SetBusy(true);
    int result = 0;
    const QString resultFile = LayoutSelectResultPath();
    // Only an answer of this run counts: a file that cannot be cleared could be an old one.
    if (!QFileInfo::exists(resultFile) || QFile::remove(resultFile)) {
        const QString argument = (ordinary ? QStringLiteral("0,0") : QStringLiteral("2,") + QString::number(refFigureCount)) +
                                 QLatin1Char(',') + h.launchPath();
        CProcessWaitDlg wait(h.owner ? h.owner() : nullptr);
        // The chooser answers only this program: it ends when this one does.
        wait.SetLeashed(true);
        if (wait.Start(QDir(ProgramFolder()).filePath(QStringLiteral("Plexor")), {argument})) {
            wait.Wait();
            wait.ReleaseHandles();
            CCsvFile file;
            file.Splitter().SetSeparators(QStringLiteral(","));
            if (file.Open(resultFile, CCsvFile::modeRead | CCsvFile::typeText)) {
                file.ReadRecord();
                layoutCode = leadingNumber(file.GetField(0));
                file.Close();
                result = 1;
            }
        }
    }
    doc.SetBusy(false);
    if (h.activateAlbumView) h.activateAlbumView();
    return result;
}

QString LayoutInsertFailureCause(int failure, qint32 libraryCode)
{
    const QString library = libraryCode <= 100 ? QDir(ProgramFolder()).filePath(QStringLiteral("Template/Template.PHO"))
                                               : QDir(WritableProgramSubfolder(QStringLiteral("User"))).filePath(QStringLiteral("Layout2.pho"));
    switch (failure) {
    case CLayoutInserter::LibraryNotOpened:
        return QStringLiteral("レイアウトDB「%1」を開けませんでした。他のプログラムが使用中か、ファイルが壊れています。").arg(QDir::toNativeSeparators(library));
    case CLayoutInserter::LayoutNotInLibrary:
        return QStringLiteral("選択されたレイアウト（コード %1）がレイアウトDB「%2」にありません。").arg(QString::number(libraryCode), QDir::toNativeSeparators(library));
    case CLayoutInserter::WriteFailed:
    case CLayoutInserter::PictureCopyFailed:
        return QStringLiteral("アルバムに書き込めませんでした。");
    default: return {};
    }
}

int ChooseLayoutIntoAlbum(CVidavuDoc& doc, int& asked)
{
    int libraryCode = 0;
    if (!RunLayoutSelection(doc, libraryCode, 1, 0)) return 0;
    if (!doc.GetLayoutCache()) return -1;
    CLayoutInserter inserter(doc);
    const int code = inserter.InsertFromLibrary(libraryCode, asked);
    if (code != -1) return code;
    // A layout was chosen and nothing came: the user is told why (the checks against the album
    // said so themselves).
    const QString why = LayoutInsertFailureCause(inserter.LastFailure(), libraryCode);
    if (why.isEmpty()) return code;
    MessageBoxEx(QStringLiteral("レイアウトを挿入できませんでした。\r\n") + why, MB_OK | MB_ICONWARNING, {}, nullptr);
    return code;
}

int InsertLayoutPage(CVidavuDoc& doc, int page, int before)
{
    int asked = 0;
    const int code = ChooseLayoutIntoAlbum(doc, asked);
    // 2 is the answer "declined", not an album code.
    if (code < 101) return 0;
    CWaitCursor wait;
    CAlbumPageIndex* pages = doc.GetPageIndex();
    if (!pages->InsertPage(code, page, before)) return 0;
    return before ? page : page + 1;
}
