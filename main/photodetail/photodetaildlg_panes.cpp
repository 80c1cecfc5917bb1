// Where the photo detail screen meets its four panes: the preview beside the photo column, the
// item pane, the text pane and the row settings pane on the tabs. The screen makes them, tells
// them the photo to show, forwards its menu commands, dispatches their undo codes and flushes
// them at close.
#include "photodetaildlg.h"

#include "phototextpane.h"
#include "phototextrows.h"
#include "photoitempane.h"
#include "photopreviewpane.h"
#include "rowsettingpane.h"
#include "spreadsheetex.h"
#include "textlinkitemreader.h"
#include "vidavudoc.h"
#include "workalbumside.h"
#include "workphotostore.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
void fill(QWidget* page, QWidget* pane)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
}
}  // namespace

void CPhotoDetailDlg::createPanes()
{
    m_previewPane = new CPhotoPreviewPane(this, m_previewHolder);
    fill(m_previewHolder, m_previewPane);
    m_itemPane = new CPhotoItemPane(this, m_tabPages[0]);
    m_itemPane->OnInitDialog();
    fill(m_tabPages[0], m_itemPane);
    m_textPane = new CPhotoTextPane(this, m_tabPages[1]);
    CWorkPhotoStore* store = GetWorkPhotoStore();
    const QString extension = store && store->GetAlbumSide() ? store->GetAlbumSide()->GetTextFileExtension() : QStringLiteral(".RTF");
    if (m_doc && m_doc->GetPageStore()) {
        m_textAlbum = std::make_unique<CAlbumPhotoTextAlbum>(m_doc->GetPageStore(), extension);
        m_textPane->SetAlbum(m_textAlbum.get());
    }
    if (store) m_textPane->SetLinkItemSource([store](QList<TextLinkItem>* items) { return ReadTextLinkItems(*store, items); });
    fill(m_tabPages[1], m_textPane);
    m_rowPane = new CRowSettingPane(this, m_tabPages[2]);
    fill(m_tabPages[2], m_rowPane);
}

void CPhotoDetailDlg::showOnPanes(quint32 photo, int slot, const QString& path, bool submit, bool placed)
{
    if (m_itemPane) m_itemPane->setEnabled(!path.isEmpty());
    if (m_previewPane) {
        m_previewPane->SetPhotoId(photo);
        m_previewPane->SetImageKind(slot);
        m_previewPane->SetPhotoPath(path);
        m_previewPane->SetSubmitFlag(submit ? 1 : 0);
        m_previewPane->ShowPhoto();
    }
    if (m_itemPane) m_itemPane->SetPhoto(qint32(photo), slot);
    if (m_textPane) {
        m_textPane->SetPhotoId(photo);
        if (placed)
            m_textPane->LoadRows();
        else
            m_textPane->SetUpUnlinkedRow();
        m_textPane->ShowCurrentRow();
    }
    // The frame's table tab is there only for a photo whose album frame has a table.
    qint32 frame = 0;
    const bool table = placed && m_doc && m_doc->GetPageStore() && m_doc->GetPageStore()->FindXmlLink(qint32(photo), frame) &&
                       m_doc->GetPageStore()->GetItemTableCount(frame) > 0;
    if (table) {
        ShowTableTab();
        if (m_rowPane) m_rowPane->SetFrame(qint32(photo));
    } else {
        HideTableTab();
    }
}

void CPhotoDetailDlg::clearPanes()
{
    if (m_previewPane && m_previewPane->photoId() != 0) {
        m_previewPane->SetPhotoId(0);
        m_previewPane->SetPhotoPath(QString());
        m_previewPane->ShowPhoto();
    }
    if (m_itemPane && m_itemPane->GetPhotoId() != 0) m_itemPane->SetPhoto(0, 1);
    if (m_textPane) {
        m_textPane->SetPhotoId(0);
        m_textPane->SetUpUnlinkedRow();
    }
}

void CPhotoDetailDlg::closePanes()
{
    if (m_previewPane) {
        m_previewPane->SaveAdjustedPhoto();
        m_previewPane->FlushChanges();
    }
    if (m_itemPane) {
        m_itemPane->CommitAndClose();
        m_itemPane->FlushFiling();
    }
    if (m_textPane) m_textPane->SaveCurrentRow();
    if (m_rowPane && m_tableTabShown) m_rowPane->SaveChanges();
}

void CPhotoDetailDlg::idlePanes()
{
    const int tab = m_tabs->currentIndex();
    if (m_textPane && tab == 1) m_textPane->OnIdleUpdate();
    if (m_previewPane) {
        m_previewPane->OnIdleUpdate();
        for (int id : {1153, 1160, 1158, 1154, 1156, 1162}) {
            QPushButton* b = m_previewPane->button(id);
            if (QAction* a = m_actions.value(id)) a->setEnabled(b && b->isEnabled());
        }
    }
    const bool onText = tab == 1;
    for (int id : {32883, 32884, 32911, 32937, 32905, 33004, 32904, 33016, 33017, 33024}) m_actions.value(id)->setEnabled(onText);
    const bool linked = m_textPane && m_textPane->IsLinkEnabled();
    m_actions.value(33018)->setEnabled(onText && linked);
    m_actions.value(32909)->setEnabled(linked);
    if (QCheckBox* centring = m_textPane ? m_textPane->checkBox(1198) : nullptr) m_actions.value(33024)->setChecked(onText && centring->isChecked());
    m_actions.value(33059)->setEnabled(tab == 0 && m_itemPane && m_itemPane->CanCopy());
    m_actions.value(33060)->setEnabled(tab == 0 && m_itemPane && m_itemPane->CanPaste());
}

void CPhotoDetailDlg::forwardCommand(int id)
{
    switch (id) {
    case 1153:
    case 1154:
    case 1156:
    case 1158:
    case 1160:
    case 1162:
        if (m_previewPane) m_previewPane->RunCommandIfEnabled(id);
        return;
    case 33059:
        if (m_itemPane) m_itemPane->CopyItems();
        return;
    case 33060:
        if (m_itemPane) m_itemPane->PasteItems();
        return;
    case 32909:
        if (m_textPane) m_textPane->OpenLinkCopySettings();
        return;
    default: break;
    }
    if (!m_textPane) return;
    switch (id) {
    case 32883: m_textPane->Cut(); break;
    case 32884: m_textPane->Copy(); break;
    case 32911: m_textPane->Paste(); break;
    case 32904:
        if (m_tabs->currentIndex() == 1) m_textPane->ChooseFont();
        break;
    case 32905:
        if (m_tabs->currentIndex() == 1) m_textPane->ChooseColour();
        break;
    case 32937:
        if (m_tabs->currentIndex() == 1) m_textPane->ChooseWord();
        break;
    case 33004:
        if (m_tabs->currentIndex() == 1) m_textPane->LinkPhotoInformation();
        break;
    case 33016: m_textPane->ResetFontSettings(); break;
    case 33017: m_textPane->SaveFormatAsDefault(); break;
    case 33018: m_textPane->EditLineSettings(); break;
    case 33024:
        if (m_tabs->currentIndex() == 1)
            if (QCheckBox* centring = m_textPane->checkBox(1198)) m_textPane->SetCentred(!centring->isChecked());
        break;
    default: break;
    }
}

bool CPhotoDetailDlg::undoPaneEntry(const PhotoUndoEntry& e)
{
    switch (e.kind) {
    // Requests of the screen's own drawing operations (never in the log).
    case -9:
        if (m_itemPane) m_itemPane->RecordDrawingValues();
        return true;
    case -12:
        if (m_itemPane) m_itemPane->Reload();
        return true;
    // Codes the panes undo.
    case 0:
    case 1: return m_previewPane && m_previewPane->UndoFileEntry(e);
    case 2:
    case 3: return m_itemPane && m_itemPane->UndoItemValues(e) != 0;
    case 4: return m_textPane && m_textPane->UndoRowEntry(e);
    case 5: return m_rowPane && m_rowPane->UndoEntry(e) != 0;
    case 6: return m_previewPane && m_previewPane->UndoSubmitEntry(e);
    case 8: return m_itemPane && m_itemPane->IsType8Entry(e) != 0;
    case 14: return m_previewPane && m_previewPane->UndoZoomEntry(e);
    case 15: return m_itemPane && m_itemPane->UndoValueRow(e) != 0;
    case 19: return m_textPane && m_textPane->UndoLineFlagsEntry(e);
    default: return false;
    }
}

bool CPhotoDetailDlg::isItemPaneEditing() const { return m_itemPane && m_itemPane->grid() && m_itemPane->grid()->IsEditing(); }

int CPhotoDetailDlg::GetTextRowNumber() const { return m_textPane ? m_textPane->GetRowNumber() : 0; }

void CPhotoDetailDlg::reloadTextPane()
{
    if (!m_textPane) return;
    const int row = m_textPane->GetRowNumber();
    if (m_sourceKind == kSourceAlbum) {
        m_textPane->LoadRows();
    } else {
        const int linked = m_textPane->IsLinkEnabled();
        m_textPane->SetUpUnlinkedRow();
        if (linked == 1) m_textPane->SetLinkEnabled(1);
    }
    m_textPane->SelectRow(row);
    m_textPane->ShowCurrentRow();
    if (m_sourceKind == kSourceAlbum) ReloadDrawingStrip();
}

void CPhotoDetailDlg::showInitialPart()
{
    if (m_initialPart == 1 && m_textPane) {
        m_textPane->SelectRow(qMax(1, m_partIndex));
        m_textPane->ShowCurrentRow();
    } else if (m_initialPart == 2 && m_rowPane) {
        m_rowPane->SelectTable(m_partIndex);
    }
}
