// Lines and texts drawn onto the photo of a picture slot by the outside drawing program: the
// program gets the photo file, changes it in place, and the album shows the changed photo.
#include "vidavuview.h"

#include "albumviewstrings.h"
#include "cmdui.h"
#include "exiflosswarningdlg.h"
#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "photoregistrar.h"
#include "photosaveasidestore.h"
#include "processwaitdlg.h"
#include "programfolder.h"
#include "stringtable.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qint64 kDrawRoom = 1048576;
}  // namespace

QString CVidavuView::DrawingProgramPath() { return QDir(ProgramFolder()).filePath(QStringLiteral("Lintrop.exe")); }

bool CVidavuView::CanDrawOnPhoto() const
{
    if (!m_doc || objectOpen()) return false;
    const int slot = GetSelectedPictureSlot();
    const QList<qint32> frames = GetSelectedFrames();
    if (slot <= 0 || frames.isEmpty()) return false;
    CAlbumPageStore* store = m_doc->GetPageStore();
    QString file;
    store->GetPictureFile(frames.first(), slot, file);
    if (file.trimmed().isEmpty()) return false;
    // An embedded object's slot shows a picture of the object: the object is not drawn on.
    if (QFileInfo(store->GetItemFileWithExt(frames.first(), slot, QStringLiteral(".ole")).text()).isFile()) return false;
    const QString extension = QLatin1Char('.') + QFileInfo(file.trimmed()).suffix().toLower();
    for (const char* allowed : {".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".png"})
        if (extension == QLatin1String(allowed)) return true;
    return false;
}

bool CVidavuView::DrawOnPhoto(int mode)
{
    if (!m_doc || readOnly()) return false;
    if (CExifLossWarningDlg::ConfirmFor(m_doc, this) != IDOK) return false;
    if (GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), kDrawRoom, true) <= 0) return false;
    const int slot = GetSelectedPictureSlot();
    const QList<qint32> frames = GetSelectedFrames();
    if (slot <= 0 || frames.isEmpty()) return false;
    const qint32 item = frames.first();
    CAlbumPageStore* store = m_doc->GetPageStore();
    QString file;
    store->GetPictureFile(item, slot, file);
    if (file.trimmed().isEmpty()) return false;
    const QString photo = QDir(m_doc->GetAlbumFolder()).filePath(file.trimmed());
    const QString small = CAlbumPageStore::GetThumbnailPath(CFilePath(photo)).text();
    // Kept before the program may change them, so that discarding the album brings them back.
    if (CPhotoSaveAsideStore* kept = m_doc->GetPhotoFileStore()) {
        kept->PreUpdateFile(photo);
        if (QFileInfo(small).isFile()) kept->PreUpdateFile(small);
    }
    // The photo's path is an argument of its own, so blanks and commas in it stay whole.
    const QStringList arguments{photo, mode == 0 ? QStringLiteral(",0") : QStringLiteral(",1")};
    CProcessWaitDlg wait(this);
    if (!wait.Start(DrawingProgramPath(), arguments)) {
        if (!StringTable::contains(IDS_AV_DRAW_FAILED)) RegisterAlbumViewStrings();
        MessageBoxId(IDS_AV_DRAW_FAILED, MB_OK, {}, this);
        return false;
    }
    wait.Wait();
    CWaitCursor cursor;
    ClearOwnClipboard();
    RefreshSlotPicture(item, slot);
    RegistrarSettings settings;
    settings.albumFolder = m_doc->GetAlbumFolder();
    settings.fileStore = m_doc->GetPhotoFileStore();
    CPhotoRegistrar(nullptr, settings).MakeSmallImage(photo);
    QString xmlId;
    store->GetXmlIdText(item, xmlId);
    m_doc->SetModifiedFlag(true);
    m_doc->NotifyPhotosChanged(5, xmlId);
    return true;
}

void CVidavuView::registerDrawOnPhotoCommands()
{
    onCommand(32781, [this] { DrawOnPhoto(0); });
    onCommand(32782, [this] { DrawOnPhoto(1); });
    const auto update = [this](CCmdUI& ui) { ui.Enable(CanDrawOnPhoto()); };
    onUpdate(32781, update);
    onUpdate(32782, update);
}
