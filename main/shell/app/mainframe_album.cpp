// The album menu's structural edits that the main frame carries out on the album view's
// selection: layout and page insertion, deletion of contents and of pages; and the album view's
// frame and picture commands while another view is active.
#include "mainframe.h"

#include "albumsortdlg.h"
#include "albumviewstrings.h"
#include "batchcreatesettingdlg.h"
#include "headerfooterdlg.h"
#include "headertableinput.h"
#include "cmdui.h"
#include "commandrouter.h"
#include "commandids.h"
#include "filepath.h"
#include "fileutils.h"
#include "layoutprogram.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "regularfile.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "vidavuapp.h"
#include "waitcursor.h"
#include "zave.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
// The distinct pages of the selection, in selection order.
QList<int> selectedPages(const CVidavuView& view)
{
    QList<int> pages = view.GetSelectionType() == AlbumSelEntry::Page ? view.GetSelectedPages() : view.GetSelectionPages();
    QList<int> distinct;
    for (const int p : pages)
        if (!distinct.contains(p)) distinct.append(p);
    return distinct;
}
}  // namespace

void CMainFrame::registerAlbumCommands()
{
    const auto pageCount = [this] { return m_doc ? m_doc->GetPageCount() : 0; };
    const auto itemOpen = [this] {
        CVidavuView* view = GetAlbumView();
        return !view || view->IsItemOpen();
    };
    const auto selectionType = [this] {
        CVidavuView* view = GetAlbumView();
        return view ? view->GetSelectionType() : 0;
    };
    // 1 MiB usable on the album folder's drive, else the shortage message and no edit.
    const auto roomForEdit = [this] { return GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 1048576, true) > 0; };
    // After a structural edit: the view's own clipboard data goes and the selection is reset.
    const auto afterEdit = [this](bool relayout) {
        if (CVidavuView* view = GetAlbumView()) {
            view->ClearOwnClipboard();
            view->ResetSelection(relayout);
        }
    };

    // The album menu's "編集(&E)": opening it makes the album view the active view.
    onUpdate(ID_LAYOUT_INSERT, [=, this](CCmdUI& ui) {
        ActivateAlbumView();
        if (ui.isSubMenuEntry()) ui.EnableSubMenuEntry(!itemOpen() && pageCount() > 0);
        else ui.Enable(true);
    });
    onCommand(ID_LAYOUT_INSERT, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view || !roomForEdit()) return;
        if (view->GetSelectionType() == 0) {
            MessageBoxId(IDS_AV_NO_PAGE, MB_OK | MB_ICONWARNING, {}, this);
            return;
        }
        const QList<int> pages = selectedPages(*view);
        if (pages.size() >= 2) {
            MessageBoxId(IDS_AV_MANY_PAGES, MB_OK | MB_ICONWARNING, {}, this);
            return;
        }
        if (InsertLayoutPage(*m_doc, pages.first(), 1) > 0) afterEdit(true);
    });

    // The detail screen on the selected table (part 2) or text (part 1) of the first selected frame.
    const auto openDetail = [=, this](int part, int slot) {
        CVidavuView* view = GetAlbumView();
        const qint32 frame = view->GetSelectedFrames().value(0);
        const int page = m_doc->GetPageIndex()->FindPageOfItem(frame);
        CPhotoDetailDlg::RunFromAlbum(m_doc, this, frame, page, part, slot);
        view->ClearOwnClipboard();
        view->viewport()->update();
    };
    onCommand(ID_TABLE_INPUT, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view || !roomForEdit()) return;
        const int slot = view->GetSelectedCellSlot();
        if (slot > 0) openDetail(2, slot);
    });
    onUpdate(ID_TABLE_INPUT, [this](CCmdUI& ui) { ui.Enable(GetAlbumView() && GetAlbumView()->GetSelectedCellSlot() != -1); });
    onCommand(ID_TEXT_EDIT, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view || m_readOnly || !roomForEdit()) return;
        const int slot = view->GetSelectedTextSlot();
        if (slot != -1) openDetail(1, slot);
    });
    onUpdate(ID_TEXT_EDIT, [this](CCmdUI& ui) { ui.Enable(GetAlbumView() && GetAlbumView()->GetSelectedTextSlot() != -1); });

    onCommand(ID_ALBUM_DELETE, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view || m_readOnly) return;
        const int type = view->GetSelectionType();
        if (type == 0) {
            MessageBoxId(IDS_AV_NOTHING_TO_DELETE, MB_OK | MB_ICONWARNING, {}, this);
            return;
        }
        if (MessageBoxId(IDS_AV_DELETE_ASK, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {}, this) != IDYES) return;
        CWaitCursor wait;
        CAlbumPageStore* store = m_doc->GetPageStore();
        const QList<qint32> frames = view->GetSelectedFrames();
        store->ClearPending();
        switch (type) {
        case AlbumSelEntry::Page:
            for (const int page : view->GetSelectedPages()) m_doc->GetPageIndex()->ClearHeaderCells(page);
            [[fallthrough]];
        case AlbumSelEntry::Frame:
            for (const qint32 frame : frames) store->ClearFrame(frame);
            view->ResetSelection(false);
            break;
        case AlbumSelEntry::Picture:
        case AlbumSelEntry::SubPicture: {
            const int slot = view->GetSelectedPictureSlot();
            store->ClearPictureSlot(frames.first(), slot, 1);
            view->RefreshSlotPicture(frames.first(), slot);
            break;
        }
        case AlbumSelEntry::Text:
            store->ClearTextSlot(frames.first(), view->GetSelectedTextSlot());
            view->InvalidateFrameRegion(frames.first(), true);
            break;
        case AlbumSelEntry::Table:
            store->ClearTable(frames.first(), view->GetSelectedCellSlot());
            view->viewport()->update();
            break;
        default:
            break;
        }
        view->ClearOwnClipboard();
        store->FlushPending();
    });
    onUpdate(ID_ALBUM_DELETE, [=](CCmdUI& ui) { ui.Enable(!itemOpen() && pageCount() > 0 && selectionType() != 0); });

    // The album view's frame and picture commands, served here while the album view is not the
    // active view (its own handlers come first when it is): the states from the view's selection,
    // the commands run by the view once it is made active.
    const auto forwardToView = [this](int id) {
        CVidavuView* view = GetAlbumView();
        if (!view) return;
        ActivateAlbumView();
        if (GetActiveView() == view) m_router->execute(id);
    };
    const auto frameCommandUpdate = [=](CCmdUI& ui) { ui.Enable(pageCount() > 0 && !itemOpen() && selectionType() >= AlbumSelEntry::Frame); };
    for (const int id : {int(ID_FRAME_INSERT), int(ID_FRAME_DELETE)}) {
        onCommand(id, [=] { forwardToView(id); });
        onUpdate(id, frameCommandUpdate);
    }
    onCommand(ID_PEEL_FRAMES, [=] { forwardToView(ID_PEEL_FRAMES); });
    onUpdate(ID_PEEL_FRAMES, [=](CCmdUI& ui) { ui.Enable(pageCount() > 0 && selectionType() >= AlbumSelEntry::Frame); });
    onCommand(ID_PARTIAL_ZOOM, [=] { forwardToView(ID_PARTIAL_ZOOM); });
    onUpdate(ID_PARTIAL_ZOOM, [this](CCmdUI& ui) {
        CVidavuView* view = GetAlbumView();
        ui.Enable(view && view->CanPartialZoom());
        ui.SetCheck(IsPartialZoomOn());
    });
    // Printing is the album view's; while another view is active the frame makes the album view
    // active and hands the command on, so the menu and toolbar work without a click into the album.
    const auto printable = [=, this] { return pageCount() > 0 && (m_viewMode == 1 || m_viewMode == 4); };
    onCommand(ID_FILE_PRINT, [=] { forwardToView(ID_FILE_PRINT); });
    onUpdate(ID_FILE_PRINT, [=](CCmdUI& ui) { ui.Enable(!itemOpen() && printable()); });
    onCommand(ID_FILE_PAGE_SETUP, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!view || !printable()) return;
        view->OnPrintSettings();
        view->viewport()->update();
    });
    onUpdate(ID_FILE_PAGE_SETUP, [=](CCmdUI& ui) { ui.Enable(printable()); });
    // Photo information into the linked text rows of the selected frames.
    onCommand(ID_LINK_PHOTO_INFO, [this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view || view->IsItemOpen() || view->GetSelectionType() == 0) return;
        CopyPhotoInfoToAlbum(view->GetSelectedFrames());
        view->viewport()->update();
    });
    onUpdate(ID_LINK_PHOTO_INFO, [=](CCmdUI& ui) { ui.Enable(!itemOpen() && selectionType() != 0); });
    // A structure template chosen through the model-selection control into the selected picture.
    onCommand(ID_STRUCTURE_TEMPLATE, [this] { OnPlaceStructureTemplate(); });
    onUpdate(ID_STRUCTURE_TEMPLATE, [=, this](CCmdUI& ui) {
        CVidavuView* view = GetAlbumView();
        ui.Enable(pageCount() > 0 && view && view->GetSelectedPictureSlot() > 0);
    });

    onCommand(ID_PAGE_INSERT, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view || !roomForEdit()) return;
        if (view->GetSelectionType() == 0) {
            MessageBoxId(IDS_AV_NO_PAGE, MB_OK | MB_ICONWARNING, {}, this);
            return;
        }
        const QList<int> pages = selectedPages(*view);
        if (pages.size() >= 2) {
            MessageBoxId(IDS_AV_MANY_PAGES, MB_OK | MB_ICONWARNING, {}, this);
            return;
        }
        CWaitCursor wait;
        CAlbumPageIndex* index = m_doc->GetPageIndex();
        index->InsertPage(index->GetPageLayout(pages.first()), pages.first(), 1);
        afterEdit(false);
    });
    const auto pageEditUpdate = [=](CCmdUI& ui) { ui.Enable(pageCount() > 0 && !itemOpen() && selectionType() >= AlbumSelEntry::Page); };
    onUpdate(ID_PAGE_INSERT, pageEditUpdate);

    onCommand(ID_PAGE_DELETE, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view) return;
        const int type = view->GetSelectionType();
        if (type == 0) {
            MessageBoxId(IDS_AV_NO_PAGE, MB_OK | MB_ICONWARNING, {}, this);
            return;
        }
        if (MessageBoxId(IDS_AV_DELETE_PAGES_ASK, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {}, this) != IDYES) return;
        CWaitCursor wait;
        CAlbumPageStore* store = m_doc->GetPageStore();
        store->ClearPending();
        if (type == AlbumSelEntry::Page) m_doc->GetPageIndex()->DeleteSelectedPages(view->GetSelectedPages());
        else m_doc->GetPageIndex()->DeletePage(view->GetSelectionPages().first());
        afterEdit(true);
        store->FlushPending();
    });
    onUpdate(ID_PAGE_DELETE, pageEditUpdate);

    // The dialogs of the album menu; the view repaints afterwards whatever they answered.
    onCommand(ID_HEADER_FOOTER, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view || !roomForEdit()) return;
        CHeaderFooterDlg dlg(m_doc, [view] { return view->GetCurrentPage(true); }, this);
        dlg.exec();
        view->ClearOwnClipboard();
        view->viewport()->update();
    });
    onUpdate(ID_HEADER_FOOTER, [=](CCmdUI& ui) { ui.Enable(pageCount() > 0); });

    onCommand(ID_HEADER_TABLE_INPUT, [=, this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view || !roomForEdit()) return;
        CHeaderTableInput::Run(*m_doc, view->GetCurrentPage(true), 1, this);
        view->ClearOwnClipboard();
        view->viewport()->update();
    });
    onUpdate(ID_HEADER_TABLE_INPUT, [=, this](CCmdUI& ui) {
        const bool cells = pageCount() > 0 && m_doc->GetLayoutCache() &&
                           m_doc->GetLayoutCache()->GetHeaderCellCount(m_doc->GetPageIndex()->GetPageLayout(1), 1) > 0;
        ui.Enable(cells);
    });

    onCommand(ID_BATCH_ALBUM, [this] {
        if (!HasOpenWork()) return;
        CVidavuView* view = GetAlbumView();
        SetBatchFlag(1);
        const auto end = [this, view] {
            SetBatchFlag(0);
            if (view) view->viewport()->repaint();
        };
        CBatchCreateSettingDlg dlg(m_doc, this);
        if (dlg.exec() != QDialog::Accepted) return end();
        BatchCreateSettings settings = dlg.settings();
        if (m_doc->IsAlbumCreated()) {
            if (dlg.newAlbumChosen()) {
                if (!m_doc->CreateAlbumForBatch()) return end();
                settings.newAlbum = true;
            } else if (MessageBoxEx(QStringLiteral("現在のアルバムを削除し、再作成を行います。\n処理を実行してもよろしいですか？"),
                                    MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) {
                return end();
            }
        }
        // The placement finds the photos through the work photo store, keyed to the album now open.
        GetWorkPhotoStore();
        const int result = RunBatchAlbumCreation(m_doc, settings, view);
        if (result == 1 && m_viewMode != 1 && m_viewMode != 4 &&
            MessageBoxEx(QStringLiteral("アルバムの作成が完了しました。\nアルバムの画面を表示しますか？"), MB_YESNO | MB_ICONQUESTION, {},
                         this) == IDYES)
            QMetaObject::invokeMethod(this, [this] { SwitchViewMode(4); }, Qt::QueuedConnection);
        if (view) view->ShowPage(1, true, true);
        end();
    });

    onCommand(ID_ALBUM_SORT, [this] {
        CVidavuView* view = GetAlbumView();
        if (!m_doc || !view) return;
        CAlbumSortDlg dlg(m_doc, this);
        dlg.exec();
        view->ResetSelection(false);
    });
    onUpdate(ID_ALBUM_SORT, [=, this](CCmdUI& ui) { ui.Enable(!m_readOnly && !itemOpen() && pageCount() > 0); });
}

void CMainFrame::OnPlaceStructureTemplate()
{
    CVidavuView* view = GetAlbumView();
    C_QzSelectModel* chooser = GetSelectModelControl();
    if (!m_doc || !view || !chooser) return;
    const int slot = view->GetSelectedPictureSlot();
    const qint32 frame = view->GetSelectedFrames().value(0, -1);
    if (slot <= 0 || frame <= 0) return;
    chooser->SetStartFolder(m_doc->GetLastPictureFolder());
    chooser->SelectModel(m_app ? m_app->GetLaunchPath() : QString());
    const QString model = chooser->GetModelPath();
    if (model.isEmpty()) return;
    // Kind 3 names a template of the album folder; any other one of the installation's folder.
    QString base;
    if (chooser->GetModelKind() == 3) base = m_doc->GetAlbumFolder();
    else ZaVEGetRegData(QStringLiteral("Install Pass"), base);
    // A name relative to the template folder stays inside it; an absolute one is a file the user
    // picked himself.
    const QString templates = QDir::cleanPath(QDir(base).filePath(QStringLiteral("構造物雛形")));
    const QString file = QDir::isAbsolutePath(model) ? PickedFilePath(model) : QDir::cleanPath(QDir(templates).filePath(model));
    if (!QDir::isAbsolutePath(model) && !file.startsWith(templates + QLatin1Char('/'))) {
        MessageBoxEx(QStringLiteral("構造物雛形フォルダの外にあるファイルは貼り付けできません。"), MB_OK | MB_ICONEXCLAMATION, {}, this);
        return;
    }
    // The photo of the slot is written through the work photo store, keyed to the album now open.
    GetWorkPhotoStore();
    if (view->PlaceFileInFrame(frame, slot, file, {})) m_doc->SetLastPictureFolder(QFileInfo(file).absolutePath());
    view->RedrawFramePicture(frame, slot);
}

void CMainFrame::InitialUpdateAlbumView()
{
    CVidavuView* view = GetAlbumView();
    if (!view) return;
    // The album's picture options before the view lays its pages out with them.
    if (m_doc) {
        const CVidavuDoc::PictureOptions o = m_doc->GetPictureOptions();
        view->SetPictureOptions(o.centring, o.trim);
        view->SetPartialZoomRatio(o.ratioWidth, o.ratioHeight);
        view->SetRatioFixed(o.ratioFixed != 0);
    }
    view->OnInitialUpdate();
}
