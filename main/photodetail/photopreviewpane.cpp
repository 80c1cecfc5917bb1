/*
 * Shows one photo or reference drawing with its zoom, submit, rotate, brightness and edit
 * controls, and turns edits into undo entries for the screen. Photo id, slot and path are set
 * first; ShowPhoto then picks a way to load by file kind and sets labels and buttons. Raster
 * commands take an undo copy before the change and commit or discard it afterwards. Brightness
 * values stay a display setting until the photo is left, when they are burnt into the pixels.
 * Object and desktop edits end later, so each remembers its own photo, slot and path. m_busy keeps
 * commands from nesting while a dialog runs.
 */
#include "photopreviewpane.h"

#include "decodebudget.h"
#include "regularfile.h"
#include "picturesource.h"

#include "exiflosswarningdlg.h"

#include "keyvaluetext.h"
#include "brightnessdlg.h"
#include "lead.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "oleobjectitem.h"
#include "photoeditdlg.h"
#include "photoimageedit.h"
#include "photopreviewlabels.h"
#include "photonavigator.h"
#include "processwaitdlg.h"
#include "programfolder.h"
#include "workphotostore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QLabel>
#include <QGroupBox>
#include <QImageReader>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kStripHeight = 52;

// "UPD=copy,ORG=name" gives "UPD". A text without "=" gives a null string, which matches none of
// the keys UndoFileEntry compares, so such an entry restores no file.
QString entryKey(const QString& text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : text.left(eq);
}

}  // namespace

CPhotoPreviewPane::CPhotoPreviewPane(CPhotoDetailDlg* screen, QWidget* parent) : QWidget(parent), m_screen(screen)
{
    m_frame = new QWidget(this);
    m_frame->setAutoFillBackground(true);
    m_image = new CLead(m_frame);
    // Why a photo file is not shown, over the placeholder.
    m_failure = new QLabel(m_frame);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setAutoFillBackground(true);
    m_failure->hide();
    m_strip = new QFrame(this);
    m_strip->setFrameShape(QFrame::StyledPanel);
    m_submit = new QCheckBox(QStringLiteral("提出する"), this);
    m_typeLabel = new CImageTypeLabel(this);
    m_pixelLabel = new CPixelCountLabel(this);
    m_group = new QGroupBox(this);
    const struct {
        int id;
        const char* text;
    } buttons[] = {{IDC_BRIGHTNESS, "明るさ"}, {IDC_ZOOM_IN, "＋"},       {IDC_ZOOM_OUT, "－"},
                   {IDC_ROTATE_LEFT, "左90"},  {IDC_ROTATE_RIGHT, "右90"}, {IDC_EDIT, "編集"}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setFixedSize(44, 36);
        // In a dialog an auto-default button can be pressed by Enter, which here could rotate a
        // photo while the user is typing elsewhere. Tab-only focus also keeps a mouse click from
        // taking the focus away from a field.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        m_buttons.insert(b.id, button);
    }
    connect(m_buttons[IDC_ZOOM_IN], &QPushButton::clicked, this, &CPhotoPreviewPane::ZoomIn);
    connect(m_buttons[IDC_ZOOM_OUT], &QPushButton::clicked, this, &CPhotoPreviewPane::ZoomOut);
    // The buttons for 90 degrees left and right pass -9000 and 9000, so Rotate takes its angle in
    // hundredths of a degree.
    connect(m_buttons[IDC_ROTATE_LEFT], &QPushButton::clicked, this, [this] { Rotate(-9000); });
    connect(m_buttons[IDC_ROTATE_RIGHT], &QPushButton::clicked, this, [this] { Rotate(9000); });
    connect(m_buttons[IDC_BRIGHTNESS], &QPushButton::clicked, this, &CPhotoPreviewPane::AdjustBrightness);
    connect(m_buttons[IDC_EDIT], &QPushButton::clicked, this, &CPhotoPreviewPane::EditPhoto);
    // The click is handled after the check box has settled (a posted message in the original).
    connect(m_submit, &QCheckBox::clicked, this, [this] {
        if (!m_busy) QMetaObject::invokeMethod(this, &CPhotoPreviewPane::OnSubmitClicked, Qt::QueuedConnection);
    });
    // A double click follows the edit button's state, so it cannot start an edit that the button
    // itself refuses at that moment.
    connect(m_image, &CLead::DblClick, this, [this] {
        if (m_buttons[IDC_EDIT]->isEnabled()) EditPhoto();
    });
    m_oleTimer = new QTimer(this);
    m_oleTimer->setObjectName(QStringLiteral("oleEditPoll"));
    m_oleTimer->setInterval(100);
    connect(m_oleTimer, &QTimer::timeout, this, &CPhotoPreviewPane::OnOleEditPoll);
    // A program writes a file in several steps, or replaces it: the change is taken once the
    // file has been quiet for a moment.
    m_shellSettle = new QTimer(this);
    m_shellSettle->setObjectName(QStringLiteral("shellEditSettle"));
    m_shellSettle->setSingleShot(true);
    m_shellSettle->setInterval(kShellSettleMs);
    connect(m_shellSettle, &QTimer::timeout, this, &CPhotoPreviewPane::OnShellEditSettled);
    m_shellWatcher = new QFileSystemWatcher(this);
    // Each change restarts the single-shot timer, so a burst of writes closer together than
    // kShellSettleMs ends in one call of OnShellEditSettled.
    connect(m_shellWatcher, &QFileSystemWatcher::fileChanged, this, [this] { m_shellSettle->start(); });
    connect(m_shellWatcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A file saved by replacing it leaves the watch: it is watched again once it is back.
        if (m_shell.active && !m_shellWatcher->files().contains(m_shell.path) && QFileInfo::exists(m_shell.path))
            m_shellWatcher->addPath(m_shell.path);
        m_shellSettle->start();
    });
    m_buttons[IDC_ZOOM_OUT]->setEnabled(false);
    ResetAdjustments();
    // The path is still empty here, so this puts up the placeholder and switches the commands off
    // until a photo is set.
    ShowPhoto();
}

CPhotoPreviewPane::~CPhotoPreviewPane() = default;

// "album/photo.tif" gives "album/small/S_photo.jpg". The folder and the extension are fixed, so
// two files that differ only in extension share one small image.
QString CPhotoPreviewPane::GetSmallImagePath(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/small/S_") + info.completeBaseName() + QStringLiteral(".jpg");
}

int CPhotoPreviewPane::fileKind() const { return PhotoFileKindOf(m_path); }

void CPhotoPreviewPane::GetAdjustments(int* intensity, int* contrast, int* gamma) const
{
    if (intensity) *intensity = m_intensity;
    if (contrast) *contrast = m_contrast;
    if (gamma) *gamma = m_gamma;
}

// The name is relative to the album folder, the form the screen's undo and backup calls are given.
// Without a screen or an album folder only the bare file name is left.
QString CPhotoPreviewPane::FileName() const
{
    const QString folder = m_screen ? m_screen->GetAlbumFolder() : QString();
    return folder.isEmpty() ? QFileInfo(m_path).fileName() : QDir(folder).relativeFilePath(m_path);
}

// ---------------------------------------------------------------------------------------------
// Showing

void CPhotoPreviewPane::SetPhotoId(quint32 photo)
{
    if (photo == m_photoId) return;
    // The burn-in writes to m_path and refreshes m_photoId, so it has to run while both still name
    // the photo being left. Callers therefore set the id and the slot before SetPhotoPath; the
    // other way round the old adjustments would go into the new file.
    if (!CPhotoImageEdit::IsNeutral(m_intensity, m_contrast, m_gamma)) BurnInAdjustments();
    m_zoomStep = 0;
    ResetAdjustments();
    ApplyAdjustmentDisplay();
    m_photoId = photo;
}

void CPhotoPreviewPane::SetImageKind(int slot)
{
    if (slot == m_slot) return;
    // Same order as in SetPhotoId: the old slot's picture is finished before m_slot moves on,
    // since the path still belongs to that slot.
    if (!CPhotoImageEdit::IsNeutral(m_intensity, m_contrast, m_gamma)) BurnInAdjustments();
    m_zoomStep = 0;
    ResetAdjustments();
    ApplyAdjustmentDisplay();
    m_slot = slot;
}

void CPhotoPreviewPane::SetPhotoPath(const QString& path) { m_path = path; }

void CPhotoPreviewPane::SetSubmitFlag(int flag) { m_submit->setChecked(flag != 0); }

int CPhotoPreviewPane::GetSubmitFlag() const { return m_submit->isChecked() ? 1 : 0; }

// Gives the view the whole frame and fits the picture again, which drops any zoom factor. Callers
// that want a zoom set the factor after this call.
void CPhotoPreviewPane::ResetImagePosition()
{
    m_image->setGeometry(QRect(QPoint(0, 0), m_frame->size()));
    FitPicture();
}

void CPhotoPreviewPane::FitPicture()
{
    // Fitted once, then held at that factor: the view's own fit would move the picture back to
    // its corner on every resize, undoing the centring.
    m_image->SetProp9A(CLead::kPaintFit);
    // Writing back the value just read turns the computed fit into an explicit factor, which the
    // zoom mode set on the next line then keeps.
    m_image->SetProp9B(m_image->GetProp9B());
    m_image->SetProp9A(CLead::kPaintZoom);
}

void CPhotoPreviewPane::CenterImage()
{
    // The picture's middle shows: centred where it is smaller than the view, scrolled to its
    // middle where it is larger.
    const float W = m_image->GetProp3C(), H = m_image->GetProp3D();
    // A 500 wide picture in an 800 wide view starts at 150; a 1200 wide one starts at -200, so 200
    // are cut off at each side. floor keeps the offset whole when the difference is odd.
    m_image->SetDstLeft(std::floor((W - m_image->GetDstWidth()) / 2));
    m_image->SetDstTop(std::floor((H - m_image->GetDstHeight()) / 2));
    m_image->ForceRepaint();
}

// Three ways to fill the view: a drawing is rendered at the view's present size, a raster photo is
// read itself, and other kinds show the small image kept beside them. Zoom and position are left
// to the caller.
void CPhotoPreviewPane::LoadFile()
{
    const int kind = fileKind();
    if (kind == kFileKindDrawing) {
        C_Pictrel picture;
        // The picture takes the view's size, raised to at least 1 x 1 so that a view not yet laid
        // out still gives a target to draw on.
        picture.resize(m_image->size().expandedTo(QSize(1, 1)));
        picture.Invoke60030006();
        C_Drevkin drawer;
        drawer.SetTarget(picture.GetPictureBox());
        drawer.SetFileName(m_path);
        drawer.SetProp02(false);
        drawer.SetProp03(true);
        drawer.Draw();
        m_image->Invoke155(picture.GetPicture());
    } else if (kind != kFileKindRaster) {
        m_image->Load(GetSmallImagePath(m_path), 24, 0, 1);
    } else {
        m_image->Load(m_path, 24, 0, 1);
    }
}

void CPhotoPreviewPane::ShowPhoto()
{
    // Painting is held back until the end, so the steps between the old picture and the fitted,
    // centred new one are not drawn.
    setUpdatesEnabled(false);
    ResetImagePosition();
    bool shown = false;
    QString failure;
    if (!m_path.isEmpty()) {
        m_image->SetProp11F(false);
        LoadFile();
        shown = m_image->GetProp01() != 0;
        // The reason is read right after the load, because loading the placeholder below uses the
        // same view. Only raster photos report one; for other kinds merely the small image is
        // absent.
        if (!shown && fileKind() == kFileKindRaster) failure = m_image->LoadFailure();
        FitPicture();
        CenterImage();
        m_image->SetProp11F(true);
    }
    // The labels have to be set before the placeholder is loaded, or they would give the size and
    // type of NOIMAGE.JPG instead of the photo's.
    UpdateLabels();
    m_failure->setVisible(!shown && !failure.isEmpty());
    if (!shown) {
        // No file, or one that cannot be read: the placeholder, and no picture command.
        const QString placeholder = QDir(ProgramFolder()).filePath(QStringLiteral("NOIMAGE.JPG"));
        if (QFileInfo::exists(placeholder) && m_image->Load(placeholder, 24, 0, 1) == 0) {
            FitPicture();
            CenterImage();
        } else {
            m_image->SetProp01(0);
        }
        if (!failure.isEmpty()) {
            m_failure->setText(QStringLiteral("この写真は表示できません: ") + failure);
            // Leaves roughly the middle third of the frame: at a height of 400 the box is 384
            // high, then loses 133 at the top and 133 at the bottom, which leaves 118.
            m_failure->setGeometry(QRect(QPoint(8, 8), m_frame->size() - QSize(16, 16)).adjusted(0, m_frame->height() / 3, 0, -m_frame->height() / 3));
            m_failure->raise();
        }
        // A file of another kind without its small image can still be edited.
        UpdateButtons(!m_path.isEmpty() && fileKind() != kFileKindRaster);
        if (!m_path.isEmpty()) m_submit->setEnabled(m_slot == 1);
    } else {
        UpdateButtons(true);
    }
    ApplyAdjustmentDisplay();
    setUpdatesEnabled(true);
    update();
}

void CPhotoPreviewPane::UpdateLabels()
{
    const int kind = fileKind();
    if (kind == kFileKindRaster && m_image->GetProp01() != 0) {
        m_pixelLabel->SetPixelSize(int(m_image->GetProp28()), int(m_image->GetProp29()));
        m_typeLabel->SetFormatCode(m_image->GetProp2B());
        return;
    }
    m_pixelLabel->Clear();
    // The type word follows the kind and not the real extension: a ".jpg" with an ".ole" companion
    // has to read as an object, so a made-up path with the right extension is passed. The names
    // "x.ole" and "x.fkz" are not opened.
    if (kind == kFileKindNone) m_typeLabel->SetPath(QString());
    else if (kind == kFileKindOle) m_typeLabel->SetPath(QStringLiteral("x.ole"));
    else if (kind == kFileKindDrawing) m_typeLabel->SetPath(QStringLiteral("x.fkz"));
    else m_typeLabel->SetPath(m_path);
}

void CPhotoPreviewPane::DisableAll()
{
    for (QPushButton* b : std::as_const(m_buttons)) b->setEnabled(false);
    m_submit->setEnabled(false);
}

// Starts from everything disabled and switches on what the kind allows, so a kind not named here,
// such as a drawing, keeps just the submit box. That box belongs to slot 1, the photo itself.
void CPhotoPreviewPane::UpdateButtons(bool active)
{
    DisableAll();
    if (!active) return;
    const int kind = fileKind();
    if (kind == kFileKindRaster) {
        for (int id : {IDC_BRIGHTNESS, IDC_ROTATE_LEFT, IDC_ROTATE_RIGHT, IDC_EDIT}) m_buttons[id]->setEnabled(true);
        // The zoom buttons also depend on the step: zooming out stops at step 0 and zooming in at
        // step 4, the last entry of kPreviewZoomTable.
        m_buttons[IDC_ZOOM_OUT]->setEnabled(m_zoomStep != 0);
        m_buttons[IDC_ZOOM_IN]->setEnabled(m_zoomStep != 4);
    } else if (kind == kFileKindOle || kind == kFileKindOther) {
        m_buttons[IDC_EDIT]->setEnabled(true);
    }
    m_submit->setEnabled(m_slot == 1);
}

void CPhotoPreviewPane::OnIdleUpdate()
{
    if (!m_busy) UpdateButtons(!m_path.isEmpty() && (m_image->GetProp01() != 0 || fileKind() != kFileKindRaster));
}

// An id that has no button gives a null pointer from value() and is ignored. Going through click()
// runs the same connected handler as the mouse does.
void CPhotoPreviewPane::RunCommandIfEnabled(int id)
{
    QPushButton* b = m_buttons.value(id);
    if (b && b->isEnabled()) b->click();
}

void CPhotoPreviewPane::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutControls();
}

void CPhotoPreviewPane::LayoutControls()
{
    const int top = std::max(0, height() - kStripHeight);
    m_strip->setGeometry(0, top, width(), kStripHeight);
    m_typeLabel->setGeometry(12, top + 8, 120, 18);
    m_pixelLabel->setGeometry(m_typeLabel->geometry().right() + 1, top + 8, 100, 18);
    m_submit->setGeometry(12, m_typeLabel->geometry().bottom() + 3, 120, 20);
    // Each of the six buttons takes 45, its width of 44 plus a gap of 1; the 12 more leave a
    // margin inside the group frame.
    m_group->setGeometry(m_pixelLabel->geometry().right() + 1, top, 6 * 45 + 12, kStripHeight);
    int x = m_pixelLabel->geometry().right() + 1 + 4 + 4;
    for (int id : {IDC_BRIGHTNESS, IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_ROTATE_LEFT, IDC_ROTATE_RIGHT, IDC_EDIT}) {
        m_buttons[id]->move(x, top + 8);
        x += m_buttons[IDC_BRIGHTNESS]->width() + 1;
    }
    m_frame->setGeometry(0, 0, width(), top);
    // At step 0 the picture is fitted to the new size. At a higher step only the view's rectangle
    // changes, so a resize does not lose the user's zoom.
    if (m_zoomStep == 0) ResetImagePosition();
    else m_image->setGeometry(QRect(QPoint(0, 0), m_frame->size()));
    // A drawing was rendered at the view's old size, so it is rendered anew for the new one
    // instead of being stretched.
    if (fileKind() == kFileKindDrawing && !m_path.isEmpty()) {
        LoadFile();
        FitPicture();
    }
    CenterImage();
}

// ---------------------------------------------------------------------------------------------
// Zoom and submit

void CPhotoPreviewPane::RecordZoomChange()
{
    if (m_screen)
        m_screen->AddUndoEntry({kUndoZoom, qint64(m_photoId), quint32(m_slot), QStringLiteral("ZOOM=%1").arg(m_zoomStep)});
}

// The fit is made first and the zoom is a share of it, so repeated steps do not multiply up. With
// a fit value of 40, step 2 (150 per cent) gives 60 and step 3 gives 80, whichever step was shown
// before.
void CPhotoPreviewPane::ApplyZoom()
{
    ResetImagePosition();
    if (m_zoomStep > 0) {
        const float fit = m_image->GetProp9B();
        m_image->SetProp9B(fit * kPreviewZoomTable[m_zoomStep] * 0.01f);
        m_image->SetProp9A(CLead::kPaintZoom);
    } else {
        LoadFile();
        FitPicture();
    }
    CenterImage();
}

void CPhotoPreviewPane::ZoomIn()
{
    // The step is tested as well as the button, because the method can be called without it; past
    // 4 the step would index beyond the zoom table.
    if (m_busy || m_zoomStep >= 4) return;
    m_busy = 1;
    RecordZoomChange();
    ++m_zoomStep;
    ApplyZoom();
    m_buttons[IDC_ZOOM_OUT]->setEnabled(true);
    m_buttons[IDC_ZOOM_IN]->setEnabled(m_zoomStep != 4);
    m_busy = 0;
}

void CPhotoPreviewPane::ZoomOut()
{
    if (m_busy || m_zoomStep <= 0) return;
    m_busy = 1;
    RecordZoomChange();
    --m_zoomStep;
    ApplyZoom();
    m_buttons[IDC_ZOOM_IN]->setEnabled(true);
    m_buttons[IDC_ZOOM_OUT]->setEnabled(m_zoomStep != 0);
    m_busy = 0;
}

bool CPhotoPreviewPane::UndoZoomEntry(const PhotoUndoEntry& e)
{
    // A zoom entry counts only for the photo and slot on show. For any other it returns false and
    // changes nothing, since the pane holds a single zoom step.
    if (e.kind != kUndoZoom || quint32(e.number) != m_photoId || int(e.value) != m_slot) return false;
    // The stored text is clamped to 0..4 before it is used as a table index; text that is not a
    // number becomes 0.
    m_zoomStep = std::clamp(KeyValueValues(e.text).value(0).toInt(), 0, 4);
    ApplyZoom();
    m_buttons[IDC_ZOOM_IN]->setEnabled(m_zoomStep != 4);
    m_buttons[IDC_ZOOM_OUT]->setEnabled(m_zoomStep != 0);
    return true;
}

void CPhotoPreviewPane::OnSubmitClicked()
{
    if (m_busy) return;
    m_busy = 1;
    DisableAll();
    const int flag = GetSubmitFlag();
    if (!m_screen || m_screen->IsMainImageMode()) {
        m_submitChanged = 1;
        MarkChanged();
        if (m_screen) m_screen->SetSubmitFlag(m_photoId, flag, true);
    }
    m_busy = 0;
    UpdateButtons(!m_path.isEmpty() && m_image->GetProp01() != 0);
}

bool CPhotoPreviewPane::UndoSubmitEntry(const PhotoUndoEntry& e)
{
    if (e.kind != kUndoSubmit) return false;
    const int flag = KeyValueValues(e.text).value(0).toInt() ? 1 : 0;
    const quint32 photo = quint32(e.number);
    // setChecked does not emit clicked, so putting the box back does not run OnSubmitClicked and
    // mark a new change.
    if (photo == m_photoId) m_submit->setChecked(flag != 0);
    // The flag is filed under the entry's photo, which need not be the one on show, so
    // FlushChanges reports the restored value for the right photo.
    m_submitChangedSet.insert(photo, flag);
    if (m_screen) m_screen->SetSubmitFlag(photo, flag, false);
    return true;
}

void CPhotoPreviewPane::MarkChanged()
{
    // Only changes to the photo itself are collected for the screen's list; the slots from 2 up
    // are reference drawings.
    if (m_slot != 1) return;
    if (m_imageChanged) m_imageChangedSet.insert(m_photoId, 1);
    // The set keeps each photo's own flag, which is what its list is told at close.
    if (m_submitChanged) m_submitChangedSet.insert(m_photoId, GetSubmitFlag());
    m_imageChanged = m_submitChanged = 0;
}

// Tells the screen about the collected photos and then forgets them, so a second call reports
// nothing twice. Without a screen the sets are simply emptied.
void CPhotoPreviewPane::FlushChanges()
{
    if (m_screen) {
        for (auto it = m_imageChangedSet.cbegin(); it != m_imageChangedSet.cend(); ++it) {
            m_screen->NotifyPhotoEdited(it.key());
            const auto s = m_submitChangedSet.find(it.key());
            if (s != m_submitChangedSet.end()) {
                m_screen->NotifySubmitMark(it.key(), s.value());
                // A flag told together with its photo's edit is taken out of the set, so the loop
                // below reports only photos whose submit mark alone has changed.
                m_submitChangedSet.erase(s);
            }
        }
        for (auto it = m_submitChangedSet.cbegin(); it != m_submitChangedSet.cend(); ++it)
            m_screen->NotifySubmitMark(it.key(), it.value());
    }
    m_imageChangedSet.clear();
    m_submitChangedSet.clear();
}

// ---------------------------------------------------------------------------------------------
// Adjustments and file entries

void CPhotoPreviewPane::ResetAdjustments()
{
    // 0, 0 and 100 are the neutral values: gamma counts in hundredths, so 100 means no change, and
    // a reset to 0 would not be neutral.
    m_intensity = 0;
    m_contrast = 0;
    m_gamma = 100;
}

void CPhotoPreviewPane::ApplyAdjustmentDisplay()
{
    // The view takes intensity and contrast at ten times the pane's scale, so 25 here is 250
    // there, while gamma goes over as it is. At the limit of 100 the result is 1000, well inside a
    // qint16.
    m_image->SetPropAE(qint16(m_intensity * 10));
    m_image->SetPropAC(qint16(m_contrast * 10));
    m_image->SetPropAD(qint16(m_gamma));
}

void CPhotoPreviewPane::RebuildSmallImage()
{
    // The adjustments are passed along because the file does not hold them yet. After a burn-in
    // they are neutral again, so the small image does not get them twice.
    if (m_screen) m_screen->MakeSmallImage(FileName(), m_intensity * 10, m_contrast * 10, m_gamma);
}

void CPhotoPreviewPane::KeepCopyBeforeChange()
{
    // Clears the last failure first, so that ReportSaveFailure later gives the reason of this
    // change and not of an earlier one.
    ClearLastWriteFailure();
    if (!m_screen || m_path.isEmpty()) return;
    const QString name = FileName();
    m_screen->PreUpdateFile(name, true);
    // For a name without a folder path() is ".", which gives "./a.ole"; cleanPath turns that into
    // "a.ole" before it is handed on.
    const QString companion = QFileInfo(name).path() + u'/' + QFileInfo(name).completeBaseName() + QStringLiteral(".ole");
    if (QFileInfo::exists(QDir(m_screen->GetAlbumFolder()).filePath(companion))) m_screen->PreUpdateFile(QDir::cleanPath(companion));
}

// Returns true when the command must stop, after telling the user why. Saving from a picture shown
// reduced would write the smaller pixels over the full photo, so a picture reduced for lack of
// memory is first read again whole, and one that stays reduced is refused.
bool CPhotoPreviewPane::RefuseReducedPicture()
{
    if (m_image->ReducedForRoom()) {
        // Shown reduced for the room the memory limit had when it was read: read whole now if
        // there is room for it.
        if (m_image->Load(m_path, 24, 0, 1) == 0 && !m_image->ReducedFrom().isValid()) {
            FitPicture();
            return false;
        }
        if (m_image->ReducedForRoom() || m_image->GetProp01() == 0) {
            // The second read may have left the view empty, so the normal display with its
            // placeholder is put back before the message appears.
            if (m_image->GetProp01() == 0) ShowPhoto();
            MessageBoxEx(CDecodeBudget::RefusalText(), MB_OK | MB_ICONINFORMATION, {}, this);
            return true;
        }
    }
    const QSize photo = m_image->ReducedFrom();
    if (!photo.isValid()) return false;
    MessageBoxEx(QStringLiteral("この写真は大きすぎるため（%1 × %2 画素）、画面では縮小して表示しています。回転・明るさ・編集はできません。")
                     .arg(QString::number(photo.width()), QString::number(photo.height())),
                 MB_OK | MB_ICONINFORMATION, {}, this);
    return true;
}

void CPhotoPreviewPane::ReportSaveFailure()
{
    QString text = QStringLiteral("画像ファイルを保存できませんでした。");
    if (const QString why = LastWriteFailure(); !why.isEmpty()) text += u'\n' + why;
    MessageBoxEx(text + QStringLiteral("\n写真は変更されていません。"), MB_OK | MB_ICONERROR, {}, this);
}

// Turns the display adjustments into pixels and saves over the file. Without a readable raster
// photo it returns at once and leaves the values as they are; SetPhotoId and SetImageKind reset
// them afterwards in any case.
void CPhotoPreviewPane::BurnInAdjustments()
{
    if (m_path.isEmpty() || fileKind() != kFileKindRaster || m_image->GetProp01() == 0) return;
    KeepCopyBeforeChange();
    if (!CPhotoImageEdit::BurnIn(*m_image, m_intensity, m_contrast, m_gamma)) NoteWriteFailure(m_path, m_image->ChangeFailure());
    // The save is tried only if the change itself went through, so a failed burn-in leaves the
    // file untouched.
    const bool saved = m_image->ChangeFailure().isEmpty() && CPhotoImageEdit::SaveOver(*m_image, m_path) == 1;
    // The reset comes before the small image is rebuilt; otherwise the adjustments would be
    // applied once more on top of the burnt-in pixels.
    ResetAdjustments();
    ApplyAdjustmentDisplay();
    // On failure the file keeps its pixels and the small image is made from it again.
    if (!saved) ReportSaveFailure();
    RebuildSmallImage();
    if (m_screen) m_screen->RefreshImage(m_photoId, m_screen->IsMainImageMode());
}

// Brings the three kinds of unfinished work to an end: a watched desktop edit, an open object and
// adjustments not yet burnt in. The first two come first because taking them back may show the
// photo again.
void CPhotoPreviewPane::SaveAdjustedPhoto()
{
    EndShellEdit();
    // An object still open in its program: what it holds now is taken back; the program runs on.
    if (m_ole.item) {
        m_oleTimer->stop();
        FinishOleEdit();
    }
    if (!CPhotoImageEdit::IsNeutral(m_intensity, m_contrast, m_gamma)) BurnInAdjustments();
}

// Call this before the file or the values change: it copies the file to the undo folder and notes
// the present zoom and adjustments. The entry is not on the undo list until CommitEntry; when no
// copy can be made it stays invalid, and committing or discarding it does nothing.
bool CPhotoPreviewPane::BuildFileEntry(PendingEntry* pending)
{
    *pending = PendingEntry{};
    if (!m_screen) return false;
    const int code = m_screen->IsReferenceDrawingMode() ? kUndoFileDrawing : kUndoFileMain;
    return BuildFileEntryFor(pending, code, m_photoId, m_slot, FileName(), m_zoomStep, m_intensity, m_contrast, m_gamma);
}

bool CPhotoPreviewPane::BuildFileEntryFor(PendingEntry* pending, int code, quint32 photo, int slot, const QString& name, int zoom,
                                          int intensity, int contrast, int gamma)
{
    *pending = PendingEntry{};
    if (!m_screen) return false;
    const QString copy = m_screen->MakeUndoCopyName(name);
    if (copy.isEmpty() || !m_screen->BackupToUndo(name, copy, false)) return false;
    pending->valid = true;
    pending->copy = copy;
    pending->file = name;
    pending->entry.kind = code;
    pending->entry.number = photo;
    pending->entry.value = quint32(slot);
    // UndoFileEntry reads these values by position: 0 copy, 1 file, 2 zoom, 3 to 5 adjustments, so
    // the order must stay. The names go into one arg() call, which replaces in a single pass, so a
    // "%3" inside a file name is left alone.
    pending->entry.text = QStringLiteral("UPD=%1,ORG=%2,ZOOM=%3,INTENSITY=%4,CONTRAST=%5,GAMMA=%6")
                              .arg(copy, name, QString::number(zoom), QString::number(intensity),
                                   QString::number(contrast), QString::number(gamma));
    return true;
}

void CPhotoPreviewPane::CommitEntry(PendingEntry* pending)
{
    if (pending->valid && m_screen) m_screen->AddUndoEntry(pending->entry);
    // Clearing the mark means that a later commit or discard of the same entry neither adds it
    // twice nor deletes a copy the undo list now needs.
    pending->valid = false;
}

void CPhotoPreviewPane::DiscardEntry(PendingEntry* pending)
{
    if (!pending->valid) return;
    if (pending->entry.kind == kUndoFileDrawing) return;  // drawing edits keep their copy
    if (m_screen) m_screen->DeleteUndoFile(pending->copy, false);
    pending->valid = false;
}

void CPhotoPreviewPane::CommitIfChanged(PendingEntry* pending, bool withSmall)
{
    if (!pending->valid || pending->entry.kind == kUndoFileDrawing) return;
    // The file is compared with its undo copy: if they are the same the copy is thrown away, so
    // opening a program and saving nothing leaves no empty undo step.
    if (m_screen && m_screen->IsFileUnchanged(pending->copy, pending->file, withSmall)) DiscardEntry(pending);
    else CommitEntry(pending);
}

// Puts back what the entry describes, by its key: UPD and DEL copy the kept file back, INS removes
// the file that was added. Zoom and adjustments are restored only if the entry's file is the one
// on show. Entries of other kinds return false, so the caller can offer them elsewhere.
bool CPhotoPreviewPane::UndoFileEntry(const PhotoUndoEntry& e)
{
    if (e.kind != kUndoFileMain && e.kind != kUndoFileDrawing) return false;
    ResetAdjustments();
    const QString key = entryKey(e.text);
    const QStringList values = KeyValueValues(e.text);
    if (m_screen) {
        // A deleted drawing's copy carries its small image.
        const bool withSmall = key == QLatin1String("DEL") &&
                               QFileInfo::exists(QDir(m_screen->UndoPaths().UndoFolder()).filePath(CPhotoEditPaths::SmallImageName(values.value(0))));
        if (key == QLatin1String("UPD") || key == QLatin1String("DEL")) m_screen->RestoreFromUndo(values.value(0), values.value(1), withSmall);
        else if (key == QLatin1String("INS")) {
            // The inserted file's small image was made with it and goes with it.
            const bool smallMade = QFileInfo::exists(QDir(m_screen->UndoPaths().SmallFolder()).filePath(CPhotoEditPaths::SmallImageName(values.value(0))));
            m_screen->DeleteAlbumFile(values.value(0), smallMade);
        }
    }
    // A watched file put back by undo: that is no save of its program, and the program's next
    // save is taken back to this state.
    if (m_shell.active && values.value(1).compare(m_shell.name, Qt::CaseInsensitive) == 0) {
        // The restore itself has started the watcher's timer. Without this stop the pane would
        // take the restored file for a new save of the program. The pending copy is then replaced
        // by one of the restored state.
        m_shellSettle->stop();
        DiscardEntry(&m_shell.pending);
        BuildFileEntryFor(&m_shell.pending, m_shell.pending.entry.kind, m_shell.photo, m_shell.slot, m_shell.name, 0, 0, 0, 100);
    }
    m_imageChanged = 1;
    MarkChanged();
    if (values.size() > 1 && values[1].compare(FileName(), Qt::CaseInsensitive) == 0) {
        // ShowPhoto runs before the zoom is applied, because it fits the picture and would undo
        // the zoom.
        ShowPhoto();
        if (values.size() > 2) {
            m_zoomStep = std::clamp(values[2].toInt(), 0, 4);
            ApplyZoom();
            m_buttons[IDC_ZOOM_IN]->setEnabled(m_zoomStep != 4);
            m_buttons[IDC_ZOOM_OUT]->setEnabled(m_zoomStep != 0);
        }
        if (values.size() > 5) {
            // Values from the text are held in range; gamma starts at 1, so text that is not a
            // number gives 1 and not 0.
            m_intensity = std::clamp(values[3].toInt(), -100, 100);
            m_contrast = std::clamp(values[4].toInt(), -100, 100);
            m_gamma = std::clamp(values[5].toInt(), 1, 500);
        }
        ApplyAdjustmentDisplay();
    }
    // An object's ".ole" file has no small image of its own: its picture's entry remakes it.
    if (m_screen && values.size() > 1 && !values[1].endsWith(QLatin1String(".ole"), Qt::CaseInsensitive))
        m_screen->MakeSmallImage(values[1], m_intensity * 10, m_contrast * 10, m_gamma);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands that change the file

void CPhotoPreviewPane::Rotate(long angle)
{
    if (m_busy || fileKind() != kFileKindRaster || m_image->GetProp01() == 0) return;
    // Both questions come before m_busy is set and before any copy is made, so a refusal leaves
    // nothing to clean up.
    if (RefuseReducedPicture() || !ConfirmPhotoChange()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = 1;
    DisableAll();
    KeepCopyBeforeChange();
    PendingEntry pending;
    BuildFileEntry(&pending);
    ResetImagePosition();
    // Sets the zoom before turning, from the fit of the unturned picture, so the turned picture
    // keeps the scale the user was looking at. At step 0 it is fitted again below, since width and
    // height have changed places.
    if (m_zoomStep != 0) {
        const float fit = m_image->GetProp9B();
        m_image->SetProp9B(fit * kPreviewZoomTable[m_zoomStep] * 0.01f);
        m_image->SetProp9A(CLead::kPaintZoom);
    }
    if (m_image->Invoke141(angle, 1, 0xFFFFFF) != 0) {
        // No room for the turned picture beside the one shown: nothing changed.
        DiscardEntry(&pending);
        m_zoomStep = 0;
        FitPicture();
        CenterImage();
        m_busy = 0;
        UpdateButtons(true);
        QApplication::restoreOverrideCursor();
        MessageBoxEx(m_image->ChangeFailure() + QStringLiteral("\n写真は変更されていません。"), MB_OK | MB_ICONINFORMATION, {}, this);
        return;
    }
    if (m_zoomStep == 0) FitPicture();
    CenterImage();
    if (CPhotoImageEdit::SaveOver(*m_image, m_path) == 1) {
        // The entry is committed only once the turned picture is in the file. On failure it is
        // discarded and ShowPhoto reads the unturned file back, so view and file agree again.
        CommitEntry(&pending);
        RebuildSmallImage();
        if (m_screen) m_screen->RefreshImage(m_photoId, m_screen->IsMainImageMode());
        if (!m_screen || m_screen->IsMainImageMode()) {
            m_imageChanged = 1;
            MarkChanged();
        }
    } else {
        DiscardEntry(&pending);
        m_zoomStep = 0;
        ShowPhoto();
        // The wait cursor is taken off for the message and put on again after it. Override cursors
        // stack, so without the second set the restore at the end would have no partner.
        QApplication::restoreOverrideCursor();
        ReportSaveFailure();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    m_image->ForceRepaint();
    m_busy = 0;
    UpdateButtons(true);
    QApplication::restoreOverrideCursor();
}

// A command that rewrites the photo file asks first (the album's warning preference decides).
bool CPhotoPreviewPane::ConfirmPhotoChange()
{
    return CExifLossWarningDlg::ConfirmFor(m_screen ? m_screen->GetDocument() : nullptr, this) == IDOK;
}

int CPhotoPreviewPane::RunBrightnessDialog(CBrightnessDlg& dlg) { return dlg.exec(); }
int CPhotoPreviewPane::RunEditDialog(CPhotoEditDlg& dlg) { return dlg.DoModal(); }

void CPhotoPreviewPane::AdjustBrightness()
{
    if (m_busy || fileKind() != kFileKindRaster || m_image->GetProp01() == 0) return;
    if (RefuseReducedPicture() || !ConfirmPhotoChange()) return;
    m_busy = 1;
    DisableAll();
    KeepCopyBeforeChange();
    PendingEntry pending;
    // Taken before the dialog, so the entry holds the old values: going from intensity 0 to 20
    // records INTENSITY=0, and undo returns to that.
    BuildFileEntry(&pending);
    CPreviewBrightnessDlg dlg(m_image->Picture(), this);
    dlg.SetValues(m_intensity, m_contrast, m_gamma);
    if (RunBrightnessDialog(dlg) == QDialog::Accepted) {
        dlg.GetValues(&m_intensity, &m_contrast, &m_gamma);
        ApplyAdjustmentDisplay();
        // The file is rewritten when the adjustments are burnt in; the copy taken now is what
        // undo brings back, with the values before the dialog.
        RebuildSmallImage();
        if (m_screen) m_screen->RefreshImage(m_photoId, m_screen->IsMainImageMode());
        if (!m_screen || m_screen->IsMainImageMode()) {
            m_imageChanged = 1;
            MarkChanged();
        }
        CommitEntry(&pending);
    } else {
        DiscardEntry(&pending);
    }
    m_image->ForceRepaint();
    m_busy = 0;
    UpdateButtons(true);
}

// Slot numbers are one above row numbers, because slot 1 is the photo itself. With three rows of
// which row 2 has no file, the picture goes to slot 3; with none free it is appended at slot 5,
// that is rows + 2.
int CPhotoPreviewPane::AddDrawingFromEditor(const QString& file)
{
    if (!m_screen) return 0;
    // The first drawing row without a file takes the picture; with none it is appended.
    CWorkPhotoStore* store = m_screen->GetWorkPhotoStore();
    const int rows = store ? store->CountReferenceFigures(QString::number(m_photoId)) : 0;
    int slot = rows + 2;
    bool fillsRow = false;
    for (int r = 1; r <= rows && !fillsRow; ++r) {
        if (store->GetPictureFileName(qint32(m_photoId), r + 1).isEmpty()) {
            slot = r + 1;
            fillsRow = true;
        }
    }
    // The id is kept in a local, so the undo group is closed on the same photo it was opened for
    // even if the screen shows another one meanwhile.
    const quint32 photo = m_photoId;
    m_screen->BeginUndoGroup(photo, slot, QString());
    const int result = fillsRow ? m_screen->ReplaceDrawing(photo, slot, file, QString()) : m_screen->AddDrawing(photo, slot, file, QString());
    m_screen->EndUndoGroup(photo, slot, QString());
    return result;
}

// The wait is for xdg-open, which can end as soon as it has handed the file over. True therefore
// means that a program was found, not that the editing is done; the later saves reach the pane
// through the watcher.
bool CPhotoPreviewPane::RunExternalEditor(const QString& file)
{
    // Only picture kinds the system knows go to the desktop: an imported program or script
    // would run if it were "opened".
    if (!IsDesktopEditableExtension(QFileInfo(file).suffix())) return false;
    CProcessWaitDlg wait(this);
    if (!wait.Start(QStringLiteral("xdg-open"), {file}, QFileInfo(file).absolutePath())) return false;
    wait.Wait();
    return wait.exitCode() == 0;
}

// Chooses the way of editing by file kind: raster photos in the edit window, which blocks until it
// closes, objects in their own program watched by a timer, and other files through the desktop. In
// the last two cases the method returns while the edit is still going on.
void CPhotoPreviewPane::EditPhoto()
{
    if (m_busy) return;
    const int kind = fileKind();
    if (kind != kFileKindRaster && kind != kFileKindOle && kind != kFileKindOther) return;
    if (kind == kFileKindRaster && (RefuseReducedPicture() || !ConfirmPhotoChange())) return;
    m_busy = 1;
    DisableAll();
    KeepCopyBeforeChange();
    PendingEntry pending;
    if (kind == kFileKindRaster) {
        BuildFileEntry(&pending);
        // "参考図として保存" in the window makes the screen show the new drawing: what the window
        // writes over is still the picture it was opened on.
        const quint32 photo = m_photoId;
        const int slot = m_slot;
        const QString name = FileName();
        const bool mainImage = !m_screen || m_screen->IsMainImageMode();
        CPhotoNavigator* drawings = m_screen ? m_screen->GetDrawingNavigator() : nullptr;
        const int count = std::max(1, drawings ? drawings->GetCount() : 1);
        CPhotoEditDlg dlg(m_path, pending.entry.kind == kUndoFileDrawing, qint32(m_photoId), count, this);
        dlg.SetAdjustments(m_intensity, m_contrast, m_gamma);
        if (m_screen) dlg.SetDrawingHandler([this](const QString& file) { return AddDrawingFromEditor(file); });
        if (RunEditDialog(dlg) == QDialog::Accepted) {
            // The window is opened with the current adjustments, so once it is accepted they are
            // reset; if they stayed, the next photo change would burn them in again. After a
            // cancel they remain in force.
            CommitEntry(&pending);
            ResetAdjustments();
            ApplyAdjustmentDisplay();
            if (mainImage && slot == 1) m_imageChangedSet.insert(photo, 1);
            if (m_screen) {
                m_screen->MakeSmallImage(name, 0, 0, 100);
                m_screen->RefreshImage(photo, mainImage);
            }
        } else {
            DiscardEntry(&pending);
        }
        // Reads the file again whether the window was accepted or not, and from m_path as it is
        // now, since saving a drawing may have switched the slot.
        ResetImagePosition();
        LoadFile();
        FitPicture();
        m_zoomStep = 0;
        CenterImage();
        UpdateLabels();
    } else if (kind == kFileKindOle) {
        OpenOleItem();
    } else {
        // There is one record for a desktop edit, so an earlier one is closed first, which also
        // takes its last save before its watch is removed.
        EndShellEdit();
        BuildFileEntry(&pending);
        if (RunExternalEditor(m_path)) {
            // The program runs on its own: its saves are taken as they come (TakeShellEdit).
            m_shell.active = true;
            m_shell.pending = pending;
            m_shell.photo = m_photoId;
            m_shell.slot = m_slot;
            m_shell.mainImage = !m_screen || m_screen->IsMainImageMode();
            m_shell.path = m_path;
            m_shell.name = FileName();
            WatchShellEdit();
        } else {
            MessageBoxEx(QStringLiteral("このファイル形式を編集するアプリケーションが存在しません"), MB_OK | MB_ICONERROR, {}, this);
            DiscardEntry(&pending);
        }
    }
    m_image->ForceRepaint();
    m_busy = 0;
    UpdateButtons(!m_path.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Embedded objects

std::unique_ptr<COleObjectItem> CPhotoPreviewPane::CreateOleItem() { return std::make_unique<COleObjectItem>(); }

void CPhotoPreviewPane::OpenOleItem()
{
    // One object at a time: an earlier one still open is taken back first.
    if (m_ole.item) {
        m_oleTimer->stop();
        FinishOleEdit();
    }
    const QFileInfo info(m_path);
    const QString oleFile = info.suffix().compare(QLatin1String("ole"), Qt::CaseInsensitive) == 0
                                ? m_path
                                : info.path() + u'/' + info.completeBaseName() + QStringLiteral(".ole");
    std::unique_ptr<COleObjectItem> item = CreateOleItem();
    // Verb 0 is an OLE object's primary action, usually opening it for editing. The new item goes
    // into m_ole only after the load and the start have succeeded, so a failure leaves no edit for
    // the timer to follow.
    if (!QFileInfo::exists(oleFile) || !item->Load(oleFile) || !item->DoVerb(0)) {
        MessageBoxEx(QStringLiteral("OLEオブジェクトの読み込みに失敗しました。"), MB_OK | MB_ICONERROR, {}, this);
        return;
    }
    KeepCopyBeforeChange();
    m_ole.item = std::move(item);
    // Photo, slot, path and undo kind are noted now because the user may move to another photo
    // before the object's program is closed.
    m_ole.photo = m_photoId;
    m_ole.slot = m_slot;
    m_ole.path = m_path;
    m_ole.code = m_screen && m_screen->IsReferenceDrawingMode() ? kUndoFileDrawing : kUndoFileMain;
    m_oleTimer->start(100);
}

// Polls while the object is open and finishes the edit once it is not. The timer is stopped first,
// so a message box inside FinishOleEdit cannot let a second tick in.
void CPhotoPreviewPane::OnOleEditPoll()
{
    if (!m_ole.item) {
        m_oleTimer->stop();
        return;
    }
    if (m_ole.item->GetItemState() == COleObjectItem::kStateOpen) return;
    m_oleTimer->stop();
    FinishOleEdit();
}

void CPhotoPreviewPane::FinishOleEdit()
{
    // The record is moved out and emptied at the start, so a call made while this one is still
    // running finds no item and returns.
    OleEdit e = std::move(m_ole);
    m_ole = OleEdit{};
    if (!e.item) return;
    const QString folder = m_screen ? m_screen->GetAlbumFolder() : QFileInfo(e.path).absolutePath();
    const QString oleName = QDir(folder).relativeFilePath(e.item->oleFile());
    // True when a picture such as "a.jpg" was opened through its companion "a.ole": then two files
    // belong to the edit. False when the ".ole" file itself is the one shown.
    const bool ownPicture = e.path != e.item->oleFile();
    const QString pictureName = ownPicture ? QDir(folder).relativeFilePath(e.path) : QString();
    if (e.item->IsChanged()) {
        // The object and its picture as they were, as one step of undo.
        if (m_screen) {
            m_screen->BeginUndoGroup(e.photo, e.slot, QString());
            // Both copies have to be made before SaveBack and the picture's rewrite below, or undo
            // would bring back the new content. An empty picture name, for an object without its
            // own picture, is skipped.
            for (const QString& name : {oleName, pictureName}) {
                if (name.isEmpty() || !QFileInfo::exists(QDir(folder).filePath(name))) continue;
                const QString copy = m_screen->MakeUndoCopyName(name);
                if (copy.isEmpty() || !m_screen->BackupToUndo(name, copy, false)) continue;
                m_screen->AddUndoEntry({e.code, qint64(e.photo), quint32(e.slot),
                                        QStringLiteral("UPD=%1,ORG=%2,ZOOM=0,INTENSITY=0,CONTRAST=0,GAMMA=100").arg(copy, name)});
            }
            m_screen->EndUndoGroup(e.photo, e.slot, QString());
            m_screen->PreUpdateFile(oleName);
        }
        if (!e.item->SaveBack()) ReportSaveFailure();
        // The picture is taken again from the object when the object is a picture itself; the
        // picture of another kind of object stays as it was.
        static const QStringList writable = {"jpg", "jpeg", "png", "bmp", "tif", "tiff"};
        if (ownPicture && e.item->IsPicture() && writable.contains(QFileInfo(e.path).suffix().toLower())) {
            CPictureSource current(e.path);
            // The new rendering takes the pixel size of the present picture, so its dimensions
            // stay the same; 1600 x 1200 serves only when that size cannot be read.
            const QSize size = current.IsReadable() && current.Reader().size().isValid() ? current.Reader().size() : QSize(1600, 1200);
            const QImage picture = e.item->RenderPicture(size);
            if (m_screen) m_screen->PreUpdateFile(pictureName, true);
            CWholeFileSave out(e.path);
            const QByteArray format = QFileInfo(e.path).suffix().toLower().toLatin1();
            // The tests run in order and stop at the first failure, so commit is reached only when
            // the whole picture was encoded.
            if (picture.isNull() || !out.open(QIODevice::WriteOnly) || !picture.save(&out, format.constData(), 90) || !out.commit())
                ReportSaveFailure();
        }
    }
    // The small image is made again in any case, from the picture or from the object.
    if (m_screen) {
        if (ownPicture) {
            // If no small image can be made from the picture file, the screen is asked to render
            // one.
            if (!m_screen->MakeSmallImage(pictureName, 0, 0, 100)) m_screen->RenderToSmallImage(e.slot, pictureName);
        } else {
            const QString small = GetSmallImagePath(e.path);
            m_screen->PreUpdateFile(QFileInfo(small).fileName());
            MakeWorkFolder(QFileInfo(small).absolutePath());
            CWholeFileSave out(small);
            const QImage picture = e.item->RenderPicture(QSize(400, 300));
            if (!picture.isNull() && out.open(QIODevice::WriteOnly) && picture.save(&out, "JPEG", 90)) out.commit();
        }
        m_screen->RefreshImage(e.photo, e.code == kUndoFileMain);
    }
    if (e.slot == 1) m_imageChangedSet.insert(e.photo, 1);
    // The view is refreshed only if the edited file is still on show; otherwise ShowPhoto would
    // needlessly reload another photo.
    if (e.photo == m_photoId && e.slot == m_slot && e.path == m_path) ShowPhoto();
}

// ---------------------------------------------------------------------------------------------
// Files edited by the desktop's programs

void CPhotoPreviewPane::WatchShellEdit()
{
    // The file's watch sees writes in place. The folder's watch is needed for programs that write
    // a new file and rename it over the old one, after which the file's own watch is gone.
    m_shellWatcher->addPath(m_shell.path);
    m_shellWatcher->addPath(QFileInfo(m_shell.path).absolutePath());
}

void CPhotoPreviewPane::OnShellEditSettled()
{
    // Not inside another command of the pane or the screen: it is taken when that has ended.
    if (m_busy || (m_screen && m_screen->IsBusy())) {
        m_shellSettle->start();
        return;
    }
    TakeShellEdit();
}

// Turns one save of the desktop program into one undo step. The copy in m_shell.pending is the
// state before that save: it is compared with the file, committed, and then replaced by a copy of
// the new state. Two saves A and B thus give two steps, and undoing B returns to A.
void CPhotoPreviewPane::TakeShellEdit()
{
    if (!m_shell.active || !m_screen || !m_shell.pending.valid) return;
    // Half way through a replace, or nothing of this file changed: wait for the next change.
    if (!QFileInfo::exists(m_shell.path) || m_screen->IsFileUnchanged(m_shell.pending.copy, m_shell.name, false)) return;
    if (QFileInfo(m_shell.path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0)
        m_screen->RenderToSmallImage(m_shell.slot, m_shell.name);
    CommitIfChanged(&m_shell.pending, false);
    if (m_shell.mainImage && m_shell.slot == 1) m_imageChangedSet.insert(m_shell.photo, 1);
    m_screen->RefreshImage(m_shell.photo, m_shell.mainImage);
    // m_busy is set when EditPhoto gets here through EndShellEdit; showing the photo would then
    // switch its buttons back on in the middle of the command.
    if (m_shell.photo == m_photoId && m_shell.slot == m_slot && m_shell.path == m_path && !m_busy) ShowPhoto();
    // The next save of the program is a step of its own, taken back to what this one wrote.
    const int code = m_shell.pending.entry.kind;
    BuildFileEntryFor(&m_shell.pending, code, m_shell.photo, m_shell.slot, m_shell.name, 0, 0, 0, 100);
    emit shellEditTaken();
}

// Order matters: the timer is stopped, a save not yet taken is taken while the record is still
// active, and only then are the watches and the record cleared. The desktop program may run on,
// but its later saves are no longer noticed here.
void CPhotoPreviewPane::EndShellEdit()
{
    if (!m_shell.active) return;
    m_shellSettle->stop();
    TakeShellEdit();
    // removePaths warns when it is given an empty list, which can happen here because a replaced
    // or deleted file drops out of the watch by itself.
    if (!m_shellWatcher->files().isEmpty()) m_shellWatcher->removePaths(m_shellWatcher->files());
    if (!m_shellWatcher->directories().isEmpty()) m_shellWatcher->removePaths(m_shellWatcher->directories());
    ShellEdit e = std::move(m_shell);
    m_shell = ShellEdit{};
    // What is left is the copy made for a next save that will not be taken.
    DiscardEntry(&e.pending);
}

#include "moc_photopreviewpane.cpp"
