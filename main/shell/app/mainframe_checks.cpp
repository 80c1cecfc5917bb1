// The data check's detail screens and the two bulk settings of the tools menu.
#include "mainframe.h"

#include "cmdui.h"
#include "commandids.h"
#include "datacheckresultdlg.h"
#include "exifdatebulksetter.h"
#include "photodetaildlg.h"
#include "representativephotobulkdlg.h"
#include "vidavudoc.h"
#include "workphotostore.h"

void CMainFrame::registerCheckCommands()
{
    // A row of the data check result list opens the photo detail screen or the work information.
    CDataCheckResultDlg::PhotoDetailRunner() = [this](qint32 photoId, QWidget* parent) {
        if (m_doc) CPhotoDetailDlg::RunSinglePhoto(m_doc, parent, quint32(photoId));
    };
    CDataCheckResultDlg::WorkInfoRunner() = [this](QWidget*, const QString& itemName) {
        m_workInfoItem = itemName;
        runCommand(ID_WORK_INFO);
        m_workInfoItem.clear();
    };

    onCommand(ID_EXIF_BULK, [this] {
        if (!HasOpenWork()) return;
        CExifDateBulkSetter setter(m_doc, GetWorkPhotoStore(), this);
        setter.Run();
    });
    onCommand(ID_REPRESENTATIVE_BULK, [this] {
        if (HasOpenWork()) RunRepresentativePhotoSetting(GetWorkPhotoStore(), m_doc->GetAlbumFolder(), this);
    });
    for (const int id : {ID_EXIF_BULK, ID_REPRESENTATIVE_BULK}) onUpdate(id, [](CCmdUI& ui) { ui.Enable(true); });
}
