/*
 * Runs a modal photo editor: it shows one picture in a CLead control and lets the user zoom,
 * rotate, cut out a region, change brightness and save. DoModal loads the photo through
 * InitDialog, after which menu actions, buttons and mouse signals lead to the same command
 * methods. Most commands drop the selection, change the control, then refresh layout, enabled
 * states and the zoom text. Mouse positions and picture offsets are in view pixels, while m_sel
 * and m_clicked are in bitmap pixels. Edits stay in memory with m_modified set until CloseWindow
 * offers to overwrite the photo.
 */
#include "photoeditdlg.h"

#include "brightnessdlg.h"
#include "lead.h"
#include "messagebox.h"
#include "photoimageedit.h"
#include "photopicturestrings.h"
#include "picturesave.h"
#include "stringtable.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Commands that exist as both a menu entry and a button have two ids: the ID_ one keys m_actions
// and the IDC_ one keys m_buttons. State changes must reach both.
enum : int {
    IDC_LSIZE = 1272, IDC_FREE = 1271, IDC_FIT = 1180, IDC_CUT = 1172, IDC_ROTATE_RIGHT = 1171,
    IDC_ROTATE_LEFT = 1170, IDC_ZOOM_OUT = 1169, IDC_ZOOM_IN = 1184, IDC_BRIGHTNESS = 1168, IDC_DRAWING = 1183,
    ID_SAVE_DRAWING = 32914, ID_BRIGHTNESS = 32915, ID_ROTATE_LEFT = 32918, ID_ROTATE_RIGHT = 32919, ID_CUT = 32920,
    ID_FIT = 32921, ID_ZOOM_IN = 32922, ID_ZOOM_OUT = 32923, ID_CLOSE = 32924, ID_FREE = 33011, ID_LSIZE = 33012,
};

// These limits equal the first and last entries of kZoomTable. UpdateMenusAndButtons disables
// zooming by them, so table and limits have to change together.
constexpr float kMinZoom = 0.1f;
constexpr float kMaxZoom = 4.0f;

}  // namespace

// Must stay in ascending order, because NextZoomFactor takes the first match when scanning from
// either end.
const float CPhotoEditDlg::kZoomTable[kZoomSteps] = {0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 4.0f};

// Picks the next scale from the table. In fit mode factor is only a placeholder, so the search
// starts from p, the scale really shown: fitted at 0.6, zooming in gives 0.75 and zooming out 0.5.
// The 1e-6 tolerance keeps float noise from making a step look like a value between steps.
float CPhotoEditDlg::NextZoomFactor(float factor, bool fitted, float p, bool in)
{
    if (fitted && std::fabs(factor - p) > 1e-6f) {
        // A fitted scale beyond the table goes to the nearest limit whatever the direction, so
        // zooming out from 0.05 also gives 0.1.
        if (p < kMinZoom) return kMinZoom;
        if (p > kMaxZoom) return kMaxZoom;
        if (in) {
            for (float f : kZoomTable)
                if (f >= p - 1e-6f) return f;
            return kMaxZoom;
        }
        for (int i = kZoomSteps - 1; i >= 0; --i)
            if (kZoomTable[i] <= p + 1e-6f) return kZoomTable[i];
        return kMinZoom;
    }
    // Finds the first step not below factor, stopping at the last entry so the index stays in
    // range. For 1.0 this is index 4, giving 1.25 inwards and 0.75 outwards.
    int i = 0;
    while (i < kZoomSteps - 1 && kZoomTable[i] < factor - 1e-6f) ++i;
    if (std::fabs(kZoomTable[i] - factor) > 1e-6f) {  // between steps: to the neighbour
        return in ? kZoomTable[i] : kZoomTable[std::max(0, i - 1)];
    }
    return in ? kZoomTable[std::min(kZoomSteps - 1, i + 1)] : kZoomTable[std::max(0, i - 1)];
}

// Builds a selection of fixed proportions, wider than high in both branches, with one corner at
// anchor and growing towards the mouse. The larger mouse distance decides the size: 100 by 30
// becomes 100 by about 70, and 50 by 100 becomes about 143 by 100. The two ratios are reciprocals
// and must be changed as a pair.
QRectF CPhotoEditDlg::LSizeRect(QPointF anchor, QPointF mouse, const QRectF& bounds)
{
    const double dx = mouse.x() - anchor.x(), dy = mouse.y() - anchor.y();
    double w = std::fabs(dx), h = std::fabs(dy);
    if (w >= h) h = w * 0.7007874;
    else w = h * 1.4269663;
    const bool right = dx >= 0, down = dy >= 0;
    // Room is measured from the anchor to the edge of bounds on the side being dragged to. Where
    // it is too small, both sides shrink by the same factor, which keeps the proportions: 200 by
    // 140 with 100 of width left becomes 100 by 70.
    const double roomW = right ? bounds.right() - anchor.x() : anchor.x() - bounds.left();
    const double roomH = down ? bounds.bottom() - anchor.y() : anchor.y() - bounds.top();
    if (w > roomW && w > 0) {
        // An anchor already past the edge has negative room; the max turns that into a zero-sized
        // result, which OnMouseMove ignores.
        const double s = std::max(0.0, roomW) / w;
        w *= s, h *= s;
    }
    // Checked after the width has been fitted. This step can only shrink further, so the width
    // still fits afterwards.
    if (h > roomH && h > 0) {
        const double s = std::max(0.0, roomH) / h;
        w *= s, h *= s;
    }
    return QRectF(right ? anchor.x() : anchor.x() - w, down ? anchor.y() : anchor.y() - h, w, h);
}

// Builds the window and wires the commands but loads nothing; InitDialog does that. The action and
// button maps must be filled here, since other methods use their entries without a null check.
CPhotoEditDlg::CPhotoEditDlg(const QString& photoPath, bool drawingMode, qint32 photoId, int photoCount, QWidget* parent)
    : QDialog(parent), m_path(photoPath), m_drawingMode(drawingMode), m_photoId(photoId), m_photoCount(photoCount)
{
    RegisterPhotoPictureStrings();
    setWindowTitle(QStringLiteral("写真編集"));
    setSizeGripEnabled(false);

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("編集(&E)"));
    QMenu* view = menuBar->addMenu(QStringLiteral("表示(&V)"));
    auto addAction = [this](QMenu* menu, int id, const char* text, auto slot, bool checkable = false) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setCheckable(checkable);
        // triggered, like clicked on the buttons, is not emitted by setChecked, so code can
        // synchronise the check marks without running the command again.
        connect(a, &QAction::triggered, this, slot);
        m_actions.insert(id, a);
    };
    addAction(file, ID_SAVE_DRAWING, "参考図として保存(&S)", [this] { SaveAsDrawing(); });
    file->addSeparator();
    addAction(file, ID_CLOSE, "閉じる(&C)", [this] { close(); });
    addAction(edit, ID_BRIGHTNESS, "明るさ(&B)...", [this] { AdjustBrightness(); });
    addAction(edit, ID_ROTATE_LEFT, "左90度回転(&L)", [this] { RotateLeft(); });
    addAction(edit, ID_ROTATE_RIGHT, "右90度回転(&R)", [this] { RotateRight(); });
    edit->addSeparator();
    addAction(edit, ID_FREE, "フリー(&F)", [this] { SetSelectionKind(false); }, true);
    addAction(edit, ID_LSIZE, "L版で切り取り(&P)", [this] { SetSelectionKind(true); }, true);
    addAction(edit, ID_CUT, "切り取り(&T)", [this] { Cut(); });
    addAction(view, ID_FIT, "全体表示(&A)", [this] { ToggleFit(); }, true);
    addAction(view, ID_ZOOM_IN, "拡大(&I)", [this] { ZoomIn(); });
    addAction(view, ID_ZOOM_OUT, "縮小(&O)", [this] { ZoomOut(); });

    auto* bar = new QHBoxLayout;
    auto addButton = [this, bar](int id, const char* text, auto slot, bool checkable = false) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setCheckable(checkable);
        // Without this, Enter on a focused button would click it. With it off, the key reaches
        // keyPressEvent, which moves the focus instead.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        m_buttons.insert(id, b);
    };
    addButton(IDC_DRAWING, "参考図", [this] { SaveAsDrawing(); });
    addButton(IDC_BRIGHTNESS, "明るさ", [this] { AdjustBrightness(); });
    addButton(IDC_ZOOM_IN, "拡大", [this] { ZoomIn(); });
    addButton(IDC_ZOOM_OUT, "縮小", [this] { ZoomOut(); });
    addButton(IDC_ROTATE_LEFT, "左回転", [this] { RotateLeft(); });
    addButton(IDC_ROTATE_RIGHT, "右回転", [this] { RotateRight(); });
    addButton(IDC_FREE, "フリー", [this] { SetSelectionKind(false); }, true);
    addButton(IDC_LSIZE, "L版", [this] { SetSelectionKind(true); }, true);
    addButton(IDC_CUT, "CUT", [this] { Cut(); });
    addButton(IDC_FIT, "全体表示", [this] { ToggleFit(); }, true);
    bar->addStretch(1);

    m_frame = new QWidget(this);
    m_frame->setMinimumSize(0, 0);
    m_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // m_image is not in a layout, so it is sized by hand in LayoutImage whenever the filter sees
    // this frame resize.
    m_frame->installEventFilter(this);
    m_image = new CLead(m_frame);
    connect(m_image, &CLead::MouseDown, this, [this](int b, int, float x, float y) { OnMouseDown(b, x, y); });
    connect(m_image, &CLead::MouseMove, this, [this](int b, int, float x, float y) { OnMouseMove(b, x, y); });
    connect(m_image, &CLead::MouseUp, this, [this](int b, int, float x, float y) { OnMouseUp(b, x, y); });
    connect(m_image, &CLead::Wheel, this, [this](int delta, float x, float y) {
        // Kept in m_down too, so a later zoom-out by menu or button is centred on the point where
        // the wheel was last turned.
        m_down = QPointF(x, y);
        ZoomAt(delta < 0, m_down);  // towards the user zooms in
    });

    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(true);
    m_statusLabel = new QLabel(m_status);
    m_status->addWidget(m_statusLabel, 1);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setMenuBar(menuBar);
    auto* barBox = new QWidget(this);
    barBox->setLayout(bar);
    top->addWidget(barBox);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    top->addWidget(separator);
    top->addWidget(m_frame, 1);
    top->addWidget(m_status);
    resize(900, 680);
}

CPhotoEditDlg::~CPhotoEditDlg() = default;

// Each value is checked on its own: one outside its range is ignored and the previous one stays,
// while the others still take effect. Before loading, the values are just stored, and InitDialog
// applies them.
void CPhotoEditDlg::SetAdjustments(int intensity, int contrast, int gamma100)
{
    if (intensity >= -100 && intensity <= 100) m_intensity = intensity;
    if (contrast >= -100 && contrast <= 100) m_contrast = contrast;
    if (gamma100 >= 1 && gamma100 <= 500) m_gamma = gamma100;
    if (m_loaded) ApplyAdjustmentDisplay();
}

// Any of the pointers may be null when the caller does not need that value.
void CPhotoEditDlg::GetAdjustments(int* intensity, int* contrast, int* gamma100) const
{
    if (intensity) *intensity = m_intensity;
    if (contrast) *contrast = m_contrast;
    if (gamma100) *gamma100 = m_gamma;
}

// Reads the file from m_path and resets the view to fit, with no selection and no clicked point.
// It leaves m_modified and the adjustments alone, so callers reapply the latter with
// ApplyAdjustmentDisplay.
bool CPhotoEditDlg::LoadPhoto()
{
    m_image->SetProp9A(CLead::kPaintFit);
    m_loaded = m_image->Load(m_path, 0, 0, 1) == 0;
    // In fit mode m_factor stays at 1.0 and does not describe the scale on screen; ZoomAt asks the
    // control for that.
    m_factor = 1.0f;
    m_fit = true;
    m_hasClicked = false;
    DropSelection();
    LayoutImage();
    UpdateMenusAndButtons();
    ShowZoomText();
    return m_loaded;
}

// A missing file is caught before loading is tried. On failure the user is told and false is
// returned, so DoModal gives Rejected without showing the window.
bool CPhotoEditDlg::InitDialog()
{
    if (!QFileInfo(m_path).isFile() || !LoadPhoto()) {
        MessageBoxEx(StringTable::text(IDS_FRAMEWORK_FILE_NOT_FOUND).arg(m_path), MB_OK | MB_ICONERROR, {}, this);
        return false;
    }
    SetSelectionKind(false);
    ApplyAdjustmentDisplay();
    return true;
}

int CPhotoEditDlg::DoModal()
{
    if (!InitDialog()) return QDialog::Rejected;
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

// An unknown id yields null here and in action().
QPushButton* CPhotoEditDlg::button(int id) const { return m_buttons.value(id); }
QAction* CPhotoEditDlg::action(int id) const { return m_actions.value(id); }

// Intensity and contrast are scaled by ten, so 25 is passed as 250 and the range of -100 to 100
// becomes -1000 to 1000, well within qint16. Gamma goes through unscaled.
void CPhotoEditDlg::ApplyAdjustmentDisplay()
{
    m_image->SetPropAE(qint16(m_intensity * 10));
    m_image->SetPropAC(qint16(m_contrast * 10));
    m_image->SetPropAD(qint16(m_gamma));
}

// Brings menu entries and buttons in line with the current state. ZoomAt relies on the result, as
// it refuses to run while its button is disabled, so this must follow each change of m_factor or
// m_fit.
void CPhotoEditDlg::UpdateMenusAndButtons()
{
    const bool on = m_loaded;
    for (int id : {ID_SAVE_DRAWING, ID_BRIGHTNESS, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ROTATE_LEFT, ID_ROTATE_RIGHT, ID_CUT, ID_FIT})
        m_actions[id]->setEnabled(on);
    for (int id : {IDC_DRAWING, IDC_BRIGHTNESS, IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_ROTATE_LEFT, IDC_ROTATE_RIGHT, IDC_CUT, IDC_FIT})
        m_buttons[id]->setEnabled(on);
    if (!on) return;
    // Saving as a drawing needs a handler to receive the file, and is not offered when the dialog
    // is itself in drawing mode.
    const bool drawing = !m_drawingMode && m_drawingHandler != nullptr;
    m_actions[ID_SAVE_DRAWING]->setEnabled(drawing);
    m_buttons[IDC_DRAWING]->setEnabled(drawing);
    // Fit mode allows both directions, since m_factor is then a placeholder and cannot be compared
    // with the limits.
    const bool in = m_fit || m_factor < kMaxZoom - 1e-6f;
    const bool out = m_fit || m_factor > kMinZoom + 1e-6f;
    m_actions[ID_ZOOM_IN]->setEnabled(in);
    m_buttons[IDC_ZOOM_IN]->setEnabled(in);
    m_actions[ID_ZOOM_OUT]->setEnabled(out);
    m_buttons[IDC_ZOOM_OUT]->setEnabled(out);
    if (!in || !out) m_image->setFocus();
    m_actions[ID_CUT]->setEnabled(m_selected);
    m_buttons[IDC_CUT]->setEnabled(m_selected);
    // Clicking a checkable item has already flipped its own mark, but not that of its counterpart;
    // setting both from m_fit makes them agree.
    m_actions[ID_FIT]->setChecked(m_fit);
    m_buttons[IDC_FIT]->setChecked(m_fit);
}

// Also ends a drag in progress: with m_dragging cleared, further mouse moves are ignored until the
// left button is pressed again. The empty rectangle replaces the band set by OnMouseMove.
void CPhotoEditDlg::DropSelection()
{
    m_selected = false;
    m_dragging = false;
    m_sel = QRectF();
    m_image->Invoke1AE(0, 0, 0, 0);
    m_actions[ID_CUT]->setEnabled(false);
    m_buttons[IDC_CUT]->setEnabled(false);
}

QString CPhotoEditDlg::statusText() const { return m_statusLabel->text(); }

void CPhotoEditDlg::ShowZoomText()
{
    const float bw = m_image->GetBitmapWidth();
    // Rounds up, so 333 of 1000 pixels shows as 34. The small subtraction stops float noise from
    // turning an exact 50 into 51. Without a bitmap the text shows 0.
    const int percent = bw > 0 && m_image->GetDstWidth() > 0 ? int(std::ceil(m_image->GetDstWidth() / bw * 100.0f - 1e-4f)) : 0;
    m_statusLabel->setText(QString::asprintf("倍率 %d %c", percent, '%'));
}

// Works on each axis separately, so a picture can be centred across while it is still scrolled
// vertically. Rounding down keeps offsets on whole pixels: 301 in a view of 800 starts at 249.
void CPhotoEditDlg::CentreSmaller()
{
    const float W = m_image->GetProp3C(), H = m_image->GetProp3D();
    const float w = m_image->GetDstWidth(), h = m_image->GetDstHeight();
    if (w <= W) m_image->SetDstLeft(std::floor((W - w) / 2));
    if (h <= H) m_image->SetDstTop(std::floor((H - h) / 2));
}

// Fits the control to the frame and corrects the picture's offset. Call it after anything that
// changes the size of the frame or the picture.
void CPhotoEditDlg::LayoutImage()
{
    m_image->setGeometry(QRect(QPoint(0, 0), m_frame->size()));
    if (m_fit) {
        m_image->SetProp9A(CLead::kPaintFit);
        CentreSmaller();
    } else {
        const float W = m_image->GetProp3C(), H = m_image->GetProp3D();
        const float w = m_image->GetDstWidth(), h = m_image->GetDstHeight();
        // The offset may run from W - w to 0, so no gap opens at either edge: 1200 in a view of
        // 800 allows -400 to 0. The w > W test also keeps the bounds in the order std::clamp
        // requires.
        if (w > W) m_image->SetDstLeft(std::clamp(m_image->GetDstLeft(), W - w, 0.0f));
        if (h > H) m_image->SetDstTop(std::clamp(m_image->GetDstTop(), H - h, 0.0f));
        CentreSmaller();
    }
    m_image->ForceRepaint();
}

bool CPhotoEditDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame && event->type() == QEvent::Resize) {
        if (!isMinimized()) LayoutImage();
        ShowZoomText();
    }
    return QDialog::eventFilter(watched, event);
}

void CPhotoEditDlg::resizeEvent(QResizeEvent* e) { QDialog::resizeEvent(e); }

// Switches between fit and 100 percent. The clicked point is forgotten, so the next zoom-in uses
// m_down.
void CPhotoEditDlg::ToggleFit()
{
    if (!m_loaded) return;
    DropSelection();
    m_fit = !m_fit;
    m_factor = 1.0f;
    m_hasClicked = false;
    if (m_fit) {
        m_image->SetProp9A(CLead::kPaintFit);
    } else {
        m_image->SetProp9A(CLead::kPaintNormal);
        m_image->SetDstWidth(m_image->GetBitmapWidth());
        m_image->SetDstHeight(m_image->GetBitmapHeight());
        // Centres the picture at full size: a width of 2000 in a view of 800 gives -600.
        m_image->SetDstLeft(-(m_image->GetBitmapWidth() - m_image->GetProp3C()) / 2);
        m_image->SetDstTop(-(m_image->GetBitmapHeight() - m_image->GetProp3D()) / 2);
    }
    LayoutImage();
    UpdateMenusAndButtons();
    ShowZoomText();
}

void CPhotoEditDlg::ZoomIn()
{
    // Converts the last clicked bitmap point to where it now lies in the view: 300 at factor 2
    // with an offset of -100 gives 500. In fit mode m_factor is no real scale, so m_down is used.
    const QPointF p = m_hasClicked && !m_fit
                          ? QPointF(m_clicked.x() * m_factor + m_image->GetDstLeft(), m_clicked.y() * m_factor + m_image->GetDstTop())
                          : m_down;
    ZoomAt(true, p);
}

void CPhotoEditDlg::ZoomOut() { ZoomAt(false, m_down); }

// Moves one step through the zoom table and always leaves fit mode when it succeeds. Wheel,
// clicks, menu and buttons all come through here, so the enabled state of the button limits each
// of them.
void CPhotoEditDlg::ZoomAt(bool in, QPointF point)
{
    if (!m_loaded || !m_buttons[in ? IDC_ZOOM_IN : IDC_ZOOM_OUT]->isEnabled()) return;
    m_image->ForceRepaint();
    DropSelection();
    // The control reports its scale in percent. This, the old factor and the old offset must be
    // read before the paint mode and size change below.
    const float p = m_image->GetProp9B() * 0.01f;
    const bool wasFit = m_fit;
    const float oldFactor = m_image->GetBitmapWidth() > 0 ? m_image->GetDstWidth() / m_image->GetBitmapWidth() : m_factor;
    const QPointF oldOffset(m_image->GetDstLeft(), m_image->GetDstTop());
    const float next = NextZoomFactor(m_factor, m_fit, p, in);
    const double w = std::floor(m_image->GetBitmapWidth() * next), h = std::floor(m_image->GetBitmapHeight() * next);
    // A tiny picture could shrink to nothing: 5 pixels at 0.1 round down to 0. Leaving here keeps
    // the old scale and mode, though the selection is already gone.
    if (w < 1 || h < 1) return;
    m_factor = next;
    m_fit = false;
    m_image->SetProp9A(CLead::kPaintNormal);
    m_image->SetDstWidth(float(w));
    m_image->SetDstHeight(float(h));
    const double W = m_image->GetProp3C(), H = m_image->GetProp3D();
    // The point is held in place only if the picture overflows the view on both axes. Zooming in
    // from fit centres the picture instead.
    const bool usePoint = w > W && h > H && !(in && wasFit) && oldFactor > 0;
    auto place = [&](double size, double view, double at, double old) {
        if (size <= view) return std::floor((view - size) / 2);
        if (!usePoint) return -std::floor((size - view) / 2);
        // Keeps the bitmap spot under the pointer where it is. With at 400, old -100 and a step
        // from 1.0 to 1.25, the spot lies at 500, moves to 625, and the offset becomes -225. The
        // clamp then prevents gaps at the edges.
        double off = -((at - old) / oldFactor * next - at);
        if (!in) off = std::max(off, old);
        return std::clamp(off, view - size, 0.0);
    };
    m_image->SetDstLeft(float(place(w, W, point.x(), oldOffset.x())));
    m_image->SetDstTop(float(place(h, H, point.y(), oldOffset.y())));
    m_image->ForceRepaint();
    UpdateMenusAndButtons();
    ShowZoomText();
}

// Angles count 36000 to a full turn. If the control fails, the user is told and the angle, clicked
// point and m_modified stay as they were.
void CPhotoEditDlg::Rotate(long angle)
{
    if (!m_loaded) return;
    DropSelection();
    // Read before the turn, because the clicked point below is mapped using the old dimensions.
    const float bw = m_image->GetBitmapWidth(), bh = m_image->GetBitmapHeight();
    if (m_image->Invoke141(angle, 1, 0) != 0) {
        MessageBoxEx(m_image->ChangeFailure(), MB_OK | MB_ICONINFORMATION, {}, this);
        return;
    }
    // Adding a full turn before the second remainder keeps the result from 0 to 35999: -9000 from
    // 0 gives 27000.
    m_angle = int(((m_angle + angle) % 36000 + 36000) % 36000);
    if (m_hasClicked) {
        const QPointF c = m_clicked;
        // Valid for quarter turns only. In a 400 by 300 bitmap the point (100, 50) moves to (250,
        // 100) for a positive angle and to (50, 300) for a negative one.
        m_clicked = angle > 0 ? QPointF(bh - c.y(), c.x()) : QPointF(c.y(), bw - c.x());
    }
    if (!m_fit) {
        m_image->SetProp9A(CLead::kPaintNormal);
        m_image->SetDstWidth(std::floor(m_image->GetBitmapWidth() * m_factor) + 1);
        m_image->SetDstHeight(std::floor(m_image->GetBitmapHeight() * m_factor) + 1);
    }
    LayoutImage();
    m_modified = 1;
    UpdateMenusAndButtons();
    ShowZoomText();
}

// Makes the two kinds exclusive by hand, which also restores the mark when the user clicks the one
// already chosen. An existing selection keeps its shape.
void CPhotoEditDlg::SetSelectionKind(bool lsize)
{
    m_lsize = lsize;
    m_buttons[IDC_LSIZE]->setChecked(lsize);
    m_buttons[IDC_FREE]->setChecked(!lsize);
    m_actions[ID_LSIZE]->setChecked(lsize);
    m_actions[ID_FREE]->setChecked(!lsize);
}

// The result is relative to the picture's corner but still in screen pixels; dividing by the scale
// is left to the caller.
QPointF CPhotoEditDlg::ToPicture(float x, float y) const
{
    return QPointF(x - m_image->GetDstLeft(), y - m_image->GetDstTop());
}

bool CPhotoEditDlg::InsidePicture(QPointF p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() <= m_image->GetDstWidth() && p.y() <= m_image->GetDstHeight();
}

// m_anchor keeps the start of the drag, while m_down is the zoom point, which the wheel and clicks
// also move. Pressing another button cancels a drag.
void CPhotoEditDlg::OnMouseDown(int button, float x, float y)
{
    if (!m_loaded) return;
    m_down = m_anchor = QPointF(x, y);
    m_dragging = button == Qt::LeftButton;
}

void CPhotoEditDlg::OnMouseMove(int buttons, float x, float y)
{
    if (!m_loaded || !(buttons & Qt::LeftButton) || !m_dragging) return;
    // A drag that began outside the picture never makes a band.
    if (!InsidePicture(ToPicture(float(m_down.x()), float(m_down.y())))) return;
    const QRectF picture(m_image->GetDstLeft(), m_image->GetDstTop(), m_image->GetDstWidth(), m_image->GetDstHeight());
    QRectF band;
    if (m_lsize) {
        band = LSizeRect(m_anchor, QPointF(x, y), picture);
    } else {
        band = QRectF(m_anchor, QPointF(x, y)).normalized().intersected(picture);
    }
    // An empty band leaves the previous m_sel and its outline in place.
    if (band.width() <= 0 || band.height() <= 0) return;
    // Converts the band to bitmap pixels for Cut: with 2000 pixels shown across 500, a band
    // starting 100 from the picture's edge starts at 400 in the bitmap.
    const double sx = m_image->GetBitmapWidth() / m_image->GetDstWidth();
    const double sy = m_image->GetBitmapHeight() / m_image->GetDstHeight();
    m_sel = QRectF((band.left() - picture.left()) * sx, (band.top() - picture.top()) * sy, band.width() * sx, band.height() * sy);
    m_image->ForceRepaint();
    m_image->Invoke1AE(float(band.left()), float(band.top()), float(band.width()), float(band.height()));
}

// A left drag completes a selection and a left click zooms in; a right click zooms out. If a
// selection exists, a click on the picture merely removes it.
void CPhotoEditDlg::OnMouseUp(int button, float x, float y)
{
    if (!m_loaded) return;
    // Movement is needed on both axes, so a purely horizontal or vertical drag is treated as a
    // click.
    const bool dragged = std::fabs(x - m_anchor.x()) > 0 && std::fabs(y - m_anchor.y()) > 0;
    const QPointF at = ToPicture(x, y);
    const bool inside = InsidePicture(at);
    const bool wasDragging = m_dragging;
    m_dragging = false;
    if (button == Qt::LeftButton) {
        if (inside && dragged && wasDragging && m_sel.isValid()) {
            m_selected = true;
            m_actions[ID_CUT]->setEnabled(true);
            m_buttons[IDC_CUT]->setEnabled(true);
            return;
        }
        if (!dragged && inside) {
            if (m_selected) return DropSelection();
            // Uses the scale actually on screen rather than m_factor, as the click may come in fit
            // mode.
            const double f = m_image->GetDstWidth() / std::max(1.0f, m_image->GetBitmapWidth());
            m_clicked = QPointF(at.x() / f, at.y() / f);
            m_hasClicked = true;
            m_down = QPointF(x, y);
            return ZoomAt(true, m_down);
        }
        // Reached, for example, when a drag ends outside the picture, which discards the
        // selection.
        DropSelection();
        return;
    }
    if (button == Qt::RightButton && !dragged) {
        if (m_selected) return DropSelection();
        m_down = QPointF(x, y);
        ZoomAt(false, m_down);
    }
}

// Replaces the picture with the selected region. Answering no only removes the selection.
void CPhotoEditDlg::Cut()
{
    if (!m_loaded || !m_selected) return;
    const QRectF sel = m_sel;
    if (MessageBoxId(IDS_EDIT_CUT_CONFIRM, MB_YESNO | MB_ICONQUESTION, {}, this) == IDYES) {
        m_image->Invoke18D(sel.left(), sel.top(), sel.width(), sel.height(), 1);
        m_image->SetProp6A(m_image->GetProp01());
        if (m_image->GetProp6A() == 0) {
            // No room for the region's copy: the picture stays whole.
            m_image->Invoke185();
            MessageBoxEx(m_image->ChangeFailure(), MB_OK | MB_ICONINFORMATION, {}, this);
            // Returning here leaves the selection and m_modified unchanged, so the user can try
            // again.
            return;
        }
        m_image->SetProp01(m_image->GetProp6A());
        m_image->SetProp6A(0);
        m_image->Invoke185();
        // The clicked point was measured in the bitmap that has just been replaced.
        m_hasClicked = false;
        if (m_fit) {
            m_image->SetProp9A(CLead::kPaintFit);
        } else {
            // Keeps the user's scale for the smaller picture, given in percent: a factor of 0.5 is
            // passed as 50.
            m_image->SetProp9B(m_factor * 100.0f);
            m_image->SetProp9A(CLead::kPaintZoom);
        }
        m_down = QPointF();
        m_cut = true;
        m_modified = 1;
    }
    DropSelection();
    LayoutImage();
    UpdateMenusAndButtons();
    ShowZoomText();
}

// Cancelling changes nothing. Accepting marks the photo as modified even if the values are the
// same as before.
void CPhotoEditDlg::AdjustBrightness()
{
    if (!m_loaded) return;
    m_image->ForceRepaint();
    DropSelection();
    CBrightnessDlg dlg(m_image->Picture(), this);
    dlg.SetValues(m_intensity, m_contrast, m_gamma);
    if (RunBrightnessDialog(dlg) != QDialog::Accepted) return;
    dlg.GetValues(&m_intensity, &m_contrast, &m_gamma);
    ApplyAdjustmentDisplay();
    m_modified = 1;
}

int CPhotoEditDlg::RunBrightnessDialog(CBrightnessDlg& dlg) { return dlg.exec(); }

// Returns 0 on failure, which CloseWindow uses to keep the window open.
int CPhotoEditDlg::SaveImage(const QString& path)
{
    // A copy takes the adjustments, so the window keeps showing what it showed if the save fails.
    CLead copy;
    copy.SetPicture(m_image->Picture(), m_image->GetProp2B(), m_image->GetProp2A());
    if (!CPhotoImageEdit::BurnIn(copy, m_intensity, m_contrast, m_gamma)) {
        MessageBoxEx(copy.ChangeFailure(), MB_OK | MB_ICONINFORMATION, {}, this);
        return 0;
    }
    // A picture that reports no format is written as JPEG.
    const int format = m_image->GetProp2B() ? m_image->GetProp2B() : kPictureFormatJpeg;
    return CPhotoImageEdit::SaveAs(copy, m_path, path, format, m_image->GetProp2A());
}

// Writes the edited picture to a temporary file beside the photo, passes its path to the handler,
// then reloads the photo from disk, so rotations and cuts not yet saved to it are dropped from
// view.
void CPhotoEditDlg::SaveAsDrawing()
{
    if (!m_loaded || !m_drawingHandler || m_drawingMode) return;
    m_image->ForceRepaint();
    DropSelection();
    if (MessageBoxId(IDS_EDIT_SAVE_DRAWING_CONFIRM, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) return;
    const QString sub = QFileInfo(m_path).absolutePath() + QStringLiteral("/SubFile.jpg");
    CLead copy;
    copy.SetPicture(m_image->Picture(), kPictureFormatJpeg, 24);
    if (!CPhotoImageEdit::BurnIn(copy, m_intensity, m_contrast, m_gamma) || !CPhotoImageEdit::SaveAs(copy, m_path, sub, kPictureFormatJpeg, 24)) {
        MessageBoxEx(QStringLiteral("参考図の保存に失敗しました。"), MB_OK | MB_ICONERROR, {}, this);
        QFile::remove(sub);
        return;
    }
    ++m_photoCount;
    // The file is deleted as soon as the handler returns, so the handler must have finished with
    // it by then.
    m_drawingHandler(sub);
    QFile::remove(sub);
    LoadPhoto();
    // The reload does not apply the adjustments, whose values are still held, so they are set on
    // the display again.
    ApplyAdjustmentDisplay();
    m_cut = false;
    m_modified = 0;
}

// Returns false only if overwriting failed; the window then stays open with the edits intact.
// Accepted means the photo was overwritten, while declining or having no changes ends with
// Rejected.
bool CPhotoEditDlg::CloseWindow()
{
    m_image->ForceRepaint();
    DropSelection();
    if (m_loaded && m_modified) {
        if (MessageBoxId(IDS_EDIT_OVERWRITE_CONFIRM, MB_YESNO | MB_ICONQUESTION, {}, this) == IDYES) {
            if (!SaveImage(m_path)) {
                MessageBoxEx(QStringLiteral("写真の上書き保存に失敗しました。写真は変更されていません。"), MB_OK | MB_ICONERROR, {}, this);
                return false;
            }
            done(QDialog::Accepted);
            return true;
        }
    }
    done(QDialog::Rejected);
    return true;
}

void CPhotoEditDlg::closeEvent(QCloseEvent* e)
{
    // Once the dialog has been accepted and hidden, a further close event passes without asking
    // about saving again.
    if (result() == QDialog::Accepted && !isVisible()) return e->accept();
    if (CloseWindow()) e->accept();
    else e->ignore();
}

void CPhotoEditDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Goes through closeEvent and so offers to save; QDialog's own Escape handling would
        // reject the dialog without asking.
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

#include "moc_photoeditdlg.cpp"
