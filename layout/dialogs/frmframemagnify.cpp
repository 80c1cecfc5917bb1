// The frame magnifier's window: menus, toolbar, the work area with the picture box, OK and
// ｷｬﾝｾﾙ, the zoom that fits the frame into the window, and the edit commands.
#include "frmframemagnify.h"
#include "picturesource.h"

#include "fonttext.h"
#include "frmcreatecoord.h"
#include "frmframemagnify_picture.h"
#include "frmlayoutpicdata.h"
#include "frmsheetedit.h"
#include "frmtextline.h"
#include "layoututil.h"
#include "messagebox.h"
#include "modalrun.h"
#include "programfolder.h"
#include "windowkeysfirst.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

using namespace magnifier;

namespace {
// The most a fixed picture is decoded at: it is drawn into a box of the magnified frame.
constexpr int kFixedPictureSide = 2048;
constexpr double magTwipsPerPixel = 15;
const QString magKPlacementApp = QStringLiteral("Plexor-FrameMagnify");

frmFrameMagnify::FontDialogRunner& magFontRunner()
{
    static frmFrameMagnify::FontDialogRunner r;
    return r;
}
frmFrameMagnify::ColorPaletteRunner& magPaletteRunner()
{
    static frmFrameMagnify::ColorPaletteRunner r;
    return r;
}
frmFrameMagnify::ImageDialogRunner& magImageRunner()
{
    static frmFrameMagnify::ImageDialogRunner r;
    return r;
}

int magPx(double twips) { return int(std::lround(twips / magTwipsPerPixel)); }

// Small drawn images of the six tools.
QIcon magToolIcon(int tool)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    switch (tool) {
    case ToolMove: {
        const QPointF arrow[] = {{5, 3}, {5, 19}, {9, 15}, {13, 22}, {16, 20}, {12, 13}, {18, 13}};
        p.setBrush(Qt::white);
        p.setPen(Qt::black);
        p.drawPolygon(arrow, 7);
        break;
    }
    case ToolPicture: p.setPen(QPen(Qt::blue, 2)), p.setBrush(QColor(0, 255, 255)), p.drawRect(4, 6, 16, 12); break;
    case ToolText: p.setPen(QPen(Qt::red, 2)), p.setBrush(QBrush(Qt::black, Qt::HorPattern)), p.drawRect(3, 7, 18, 10); break;
    case ToolLiteral: {
        QFont f = p.font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::red);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case ToolFixedPic:
        p.setPen(QPen(Qt::blue, 2)), p.setBrush(QColor(255, 240, 200)), p.drawRect(4, 5, 16, 14);
        p.setPen(Qt::darkGreen), p.drawLine(6, 17, 11, 10), p.drawLine(11, 10, 18, 17);
        break;
    case ToolSheet:
        p.setPen(QPen(Qt::darkGreen, 2)), p.drawRect(3, 4, 18, 16), p.drawLine(9, 4, 9, 20), p.drawLine(3, 9, 21, 9), p.drawLine(3, 14, 21, 14);
        break;
    default: break;
    }
    return QIcon(pm);
}
}  // namespace

void frmFrameMagnify::SetFontDialogRunner(FontDialogRunner runner) { magFontRunner() = std::move(runner); }
void frmFrameMagnify::SetColorPaletteRunner(ColorPaletteRunner runner) { magPaletteRunner() = std::move(runner); }
void frmFrameMagnify::SetImageDialogRunner(ImageDialogRunner runner) { magImageRunner() = std::move(runner); }

frmFrameMagnify::frmFrameMagnify(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFrameMagnify"));
    setWindowTitle(QStringLiteral("フレーム拡大"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowContextHelpButtonHint);
    const QString icon = ProgramFolder() + QStringLiteral("/Photo.ico");
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    m_model.files.setUserFolder(WritableProgramSubfolder(QStringLiteral("User")));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    buildMenus();
    m_client = new QWidget(this);
    v->addWidget(m_client, 1);

    m_tlbLayout = new QToolBar(m_client);
    m_tlbLayout->setObjectName(QStringLiteral("tlbLayout"));
    m_tlbLayout->setOrientation(Qt::Vertical);
    m_tlbLayout->setIconSize(QSize(24, 24));
    for (const char* name : {"tlbAicon", "tlbSetPic", "tlbSetText", "tlbInputText", "tlbSetFixPic", "tlbSetSheet"})
        m_tlbLayout->addAction(m_actions[QString::fromLatin1(name)]);

    m_fraFrame = new QFrame(m_client);
    m_fraFrame->setObjectName(QStringLiteral("fraFrame"));
    m_fraFrame->setFrameShape(QFrame::StyledPanel);
    m_fraBack = new QFrame(m_fraFrame);
    m_fraBack->setObjectName(QStringLiteral("fraBack"));
    m_fraBack->setAutoFillBackground(true);
    QPalette black = m_fraBack->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_fraBack->setPalette(black);
    m_picPicture = new MagnifierPicture(this, m_fraFrame);
    m_txtLiteral = new QLineEdit(m_picPicture);
    m_txtLiteral->setObjectName(QStringLiteral("txtLiteral"));
    m_txtLiteral->setFrame(false);
    // A right click in the box opens the 編集 pop-up (picPicture_MouseUp), not the box's menu.
    m_txtLiteral->setContextMenuPolicy(Qt::NoContextMenu);
    m_txtLiteral->hide();
    m_txtLiteral->installEventFilter(m_picPicture);
    connect(m_txtLiteral, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_model.SelKind == KindLiteral && m_model.SelIndex >= 1 && m_model.SelIndex <= LiteralCnt())
            m_model.Literals[size_t(m_model.SelIndex)].sString = text;
    });

    m_cmdOK = new QPushButton(QStringLiteral("OK"), m_client);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), m_client);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdOK->setAutoDefault(false);
    m_cmdCancel->setAutoDefault(false);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmFrameMagnify::ok);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmFrameMagnify::cancel);

    resize(magPx(3645) + 200, magPx(2430) + 150);
    // ｺﾋﾟｰ, 削除 and 元に戻す act on the element even while its text box has the focus.
    WindowKeysFirst::install(this);
    InitForm();
}

frmFrameMagnify::~frmFrameMagnify()
{
    // Closed without OK or ｷｬﾝｾﾙ (the caller unloads it): the picture files go back as well.
    if (!m_finished) m_model.files.Rollback();
    m_model.ClearHandleRegions();
    SaveWindowPlacement(this, magKPlacementApp);
}

QWidget* frmFrameMagnify::picture() const { return m_picPicture; }

QAction* frmFrameMagnify::action(const QString& name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void frmFrameMagnify::buildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    auto make = [this](QMenu* menu, const QString& name, const QString& text, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        m_actions[name] = a;
        if (menu) menu->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ（&F）"));
    file->setObjectName(QStringLiteral("mnuFile"));
    make(file, QStringLiteral("mnuF_Quit"), QStringLiteral("終了（&X）"), [this] { ok(); });

    m_mnuEdit = bar->addMenu(QStringLiteral("編集(&E)"));
    m_mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    make(m_mnuEdit, QStringLiteral("mnuE_Undo"), QStringLiteral("元に戻す(&U)"), [this] { mnuE_Undo_Click(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_mnuEdit->addSeparator();
    make(m_mnuEdit, QStringLiteral("mnuE_Copy"), QStringLiteral("ｺﾋﾟｰ(&C)"), [this] { mnuE_Copy_Click(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    make(m_mnuEdit, QStringLiteral("mnuE_Past"), QStringLiteral("貼り付け(&P)"), [this] { mnuE_Past_Click(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    make(m_mnuEdit, QStringLiteral("mnuE_Del"), QStringLiteral("削除(&D)"), [this] { mnuE_Del_Click(); })->setShortcut(QKeySequence(Qt::Key_Delete));
    m_mnuEdit->addSeparator();
    struct Tool {
        int mode;
        const char *menu, *caption, *button, *tip;
    };
    const Tool tools[] = {
        {ToolMove, "mnuE_Move", "移動／変形(&M)", "tlbAicon", "移動／変形"},
        {ToolPicture, "mnuE_Pic", "図(&P)", "tlbSetPic", "写真（図）"},
        {ToolText, "mnuE_Text", "文字枠(&O)", "tlbSetText", "文字入力枠"},
        {ToolLiteral, "mnuE_Free", "自由文字(&I)", "tlbInputText", "自由文字（文字入力）"},
        {ToolFixedPic, "mnuE_Picture", "固定画像", "tlbSetFixPic", "固定画像"},
        {ToolSheet, "mnuE_Sheet", "表", "tlbSetSheet", "表入力"},
    };
    for (const Tool& t : tools) {
        const int mode = t.mode;
        make(m_mnuEdit, QString::fromLatin1(t.menu), QString::fromUtf8(t.caption), [this, mode] { SetToolMode(mode); })->setCheckable(true);
        QAction* b = make(nullptr, QString::fromLatin1(t.button), QString::fromUtf8(t.tip), [this, mode] { SetToolMode(mode); });
        b->setCheckable(true);
        b->setToolTip(QString::fromUtf8(t.tip));
        b->setIcon(magToolIcon(mode));
        b->setData(QString::number(mode));  // the button's tag
    }
    m_mnuEdit->addSeparator();
    make(m_mnuEdit, QStringLiteral("mnuE_Font"), QStringLiteral("ﾌｫﾝﾄ（&F）"), [this] { mnuE_Font_Click(); });
    make(m_mnuEdit, QStringLiteral("mnuE_Color"), QStringLiteral("色（&L）"), [this] { mnuE_Color_Click(); });
    make(m_mnuEdit, QStringLiteral("mnuE_SheetEdit"), QStringLiteral("表設定(&S)"), [this] { mnuE_SheetEdit_Click(); });
    make(m_mnuEdit, QStringLiteral("mnuE_TextEdit"), QStringLiteral("行数設定"), [this] { mnuE_TextEdit_Click(); });
    make(m_mnuEdit, QStringLiteral("mnuE_Edit_PicInfo"), QStringLiteral("図情報編集(&E)"), [this] { mnuE_Edit_PicInfo_Click(); });

    QMenu* view = bar->addMenu(QStringLiteral("表示(&V)"));
    view->setObjectName(QStringLiteral("mnuView"));
    make(view, QStringLiteral("mnuV_DrawGrid"), QStringLiteral("ｸﾞﾘｯﾄﾞの表示を行う(&G)"), [this] { mnuV_DrawGrid_Click(); })->setCheckable(true);
    make(view, QStringLiteral("mnuV_CreateCoord"), QStringLiteral("座標値丸め設定"), [this] { mnuV_CreateCoord_Click(); });
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(false);
    m_actions[QStringLiteral("mnuE_Past")]->setEnabled(false);
}

void frmFrameMagnify::InitForm()
{
    m_model.Status = 2;
    m_firstActivate = true;
    m_model.Pictures.assign(1, {});
    m_model.Texts.assign(1, {});
    m_model.Literals.assign(1, {});
    m_model.FixedPics.assign(1, {});
    m_model.Sheets.assign(1, {});
    m_model.UndoStack.assign(1, {});
    m_model.ClearHandleRegions();
    LimitTextLength(m_txtLiteral, 50);
    SetToolMode(ToolMove);
    UpdateEditMenus(0, 0, false);
}

void frmFrameMagnify::setEditMode(int mode)
{
    m_model.setEditMode(mode);
    const bool layout = mode == 0, header = mode == 1;
    for (const char* name : {"tlbSetPic", "tlbSetText", "mnuE_Pic", "mnuE_Text"})
        if (layout || header) m_actions[QString::fromLatin1(name)]->setVisible(layout);
    for (const char* name : {"tlbSetFixPic", "mnuE_Picture"})
        if (layout || header) m_actions[QString::fromLatin1(name)]->setVisible(header);
    if (header) {
        m_actions[QStringLiteral("mnuE_TextEdit")]->setVisible(false);
        m_actions[QStringLiteral("mnuE_Edit_PicInfo")]->setVisible(false);
    }
    m_actions[QStringLiteral("mnuV_DrawGrid")]->setEnabled(m_model.GridMode != 0);
}

void frmFrameMagnify::FrameInfo(MagnifyRect frame, int enNewValue)
{
    m_model.FrameInfo(frame, enNewValue);
    if (isVisible()) Form_Resize();
}

void frmFrameMagnify::SetToolMode(int mode)
{
    m_model.ToolMode = mode;
    const char* menus[] = {"mnuE_Move", "mnuE_Pic", "mnuE_Text", "mnuE_Free", "mnuE_Picture", "mnuE_Sheet"};
    const char* buttons[] = {"tlbAicon", "tlbSetPic", "tlbSetText", "tlbInputText", "tlbSetFixPic", "tlbSetSheet"};
    for (int i = 0; i < 6; ++i) {
        m_actions[QString::fromLatin1(menus[i])]->setChecked(i + 1 == mode);
        m_actions[QString::fromLatin1(buttons[i])]->setChecked(i + 1 == mode);
    }
}

void frmFrameMagnify::SyncToolButtons()
{
    const char* menus[] = {"mnuE_Pic", "mnuE_Text", "mnuE_Free", "mnuE_Picture", "mnuE_Sheet"};
    const char* buttons[] = {"tlbSetPic", "tlbSetText", "tlbInputText", "tlbSetFixPic", "tlbSetSheet"};
    for (int tool = ToolPicture; tool <= ToolSheet; ++tool) {
        const bool room = m_model.toolEnabled(tool);
        m_actions[QString::fromLatin1(menus[tool - 2])]->setEnabled(room);
        m_actions[QString::fromLatin1(buttons[tool - 2])]->setEnabled(room);
    }
    if (m_model.ToolMode >= ToolPicture && m_model.ToolMode <= ToolSheet && !m_model.toolEnabled(m_model.ToolMode)) SetToolMode(ToolMove);
}

void frmFrameMagnify::UpdateEditMenus(int kind, int index, bool refreshNow)
{
    m_model.select(kind, index);
    const bool any = index > 0 && kind != 0;
    m_actions[QStringLiteral("mnuE_Copy")]->setEnabled(any);
    m_actions[QStringLiteral("mnuE_Del")]->setEnabled(any);
    m_actions[QStringLiteral("mnuE_Font")]->setEnabled(kind == KindLiteral && index > 0);
    m_actions[QStringLiteral("mnuE_Color")]->setEnabled(kind == KindLiteral && index > 0);
    m_actions[QStringLiteral("mnuE_SheetEdit")]->setEnabled(kind == KindSheet && index > 0);
    m_actions[QStringLiteral("mnuE_TextEdit")]->setEnabled(kind == KindText && index > 0);
    m_actions[QStringLiteral("mnuE_Edit_PicInfo")]->setEnabled(kind == KindPicture && index > 0);
    if (kind == KindLiteral && index > 0 && index <= LiteralCnt()) {
        ShowLiteralEditor(index);
        m_txtLiteral->show();
        m_txtLiteral->setFocus();
        SelectAllText(m_txtLiteral);
    } else {
        m_txtLiteral->hide();
    }
    if (refreshNow) refresh();
}

void frmFrameMagnify::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_firstActivate) return;
    CenterForm(this);
    RestoreWindowPlacement(this, magKPlacementApp, 2);
    loadFixedPictures();
    SyncToolButtons();
    m_firstActivate = false;
    Form_Resize();
}

void frmFrameMagnify::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmFrameMagnify::Form_Resize()
{
    if (isMinimized() || !m_client) return;
    // The smallest client area the window keeps.
    const int minW = magPx(3660), minH = magPx(2460);
    if (m_client->width() < minW || m_client->height() < minH) {
        if (!isMaximized())
            resize(width() + std::max(0, minW - m_client->width()), height() + std::max(0, minH - m_client->height()));
    }
    const int cw = m_client->width(), ch = m_client->height();
    const QSize button(magPx(1095), magPx(375));
    m_cmdCancel->setGeometry(cw - magPx(60) - button.width(), ch - magPx(30) - button.height(), button.width(), button.height());
    m_cmdOK->setGeometry(m_cmdCancel->x() - magPx(30) - button.width(), m_cmdCancel->y(), button.width(), button.height());
    m_tlbLayout->setGeometry(0, 0, magPx(450), ch);
    const int fl = magPx(510), ft = magPx(60);
    m_fraFrame->setGeometry(fl, ft, std::max(1, cw - magPx(60) - fl), std::max(1, m_cmdCancel->y() - magPx(60) - ft));

    const double fw = m_fraFrame->width() * magTwipsPerPixel, fh = m_fraFrame->height() * magTwipsPerPixel;
    const FrameFit fit = FitFrame(fw, fh, m_model.FrameRect, m_model.Zoom);
    m_model.Zoom = fit.zoom;
    const double left = fit.left, top = fit.top, pw = fit.width, ph = fit.height;
    m_picPicture->setGeometry(magPx(left), magPx(top), std::max(1, magPx(pw)), std::max(1, magPx(ph)));
    m_fraBack->setGeometry(m_picPicture->x() + magPx(30), m_picPicture->y() + magPx(30), m_picPicture->width() + magPx(30),
                           m_picPicture->height() + magPx(30));
    m_fraBack->lower();
    m_picPicture->raise();
    refresh();
}

void frmFrameMagnify::ok()
{
    m_model.Status = 1;
    m_finished = true;
    m_model.files.Commit();
    hide();
}

void frmFrameMagnify::cancel()
{
    m_model.Status = 2;
    m_finished = true;
    QString failed;
    if (!m_model.files.Rollback(&failed))
        MessageBoxEx(QStringLiteral("固定画像を元に戻せませんでした。\n") + QDir::toNativeSeparators(failed), MB_ICONWARNING, windowTitle(), this);
    hide();
}

void frmFrameMagnify::closeEvent(QCloseEvent* event)
{
    if (!m_finished) cancel();
    QDialog::closeEvent(event);
}

void frmFrameMagnify::RemovePicture(int iIndex)
{
    if (iIndex < 1 || iIndex > PictureCnt()) return;
    m_model.select(KindPicture, iIndex);
    m_model.Delete();
    UpdateEditMenus(m_model.SelKind, m_model.SelIndex, true);
}

void frmFrameMagnify::RemoveText(int iIndex)
{
    if (iIndex < 1 || iIndex > TextCnt()) return;
    m_model.select(KindText, iIndex);
    m_model.Delete();
    UpdateEditMenus(m_model.SelKind, m_model.SelIndex, true);
}

void frmFrameMagnify::loadFixedPictures()
{
    m_fixedImages.clear();
    for (int i = 1; i <= FixedPicCnt(); ++i) {
        // A missing or unreadable file leaves an empty image.
        const QString path = m_model.files.resolve(m_model.FixedPics[size_t(i)].sPath);
        QImage image;
        // Within a bound: a header picture of a few hundred KB may hold 16384 x 16384 pixels.
        if (!path.isEmpty()) image = ReadPictureWithin(path, kFixedPictureSide);
        m_fixedImages[i] = image;
    }
}

// --- edit commands

void frmFrameMagnify::mnuE_Undo_Click()
{
    QString error;
    const auto sel = m_model.DoUndo(&error);
    if (!error.isEmpty()) MessageBoxEx(error, MB_ICONWARNING, windowTitle(), this);
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(m_model.undoDepth() > 0);
    if (sel) {
        loadFixedPictures();
        SyncToolButtons();
        UpdateEditMenus(sel->first, sel->second, true);
    }
    SetToolMode(ToolMove);
}

void frmFrameMagnify::mnuE_Copy_Click()
{
    if (!m_model.Copy()) return;
    m_actions[QStringLiteral("mnuE_Past")]->setEnabled(true);
}

void frmFrameMagnify::mnuE_Past_Click()
{
    QString error;
    if (!m_model.Paste(&error)) {
        if (!error.isEmpty()) MessageBoxEx(error, MB_ICONWARNING, windowTitle(), this);
        return;
    }
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(true);
    loadFixedPictures();
    SyncToolButtons();
    refresh();
}

void frmFrameMagnify::mnuE_Del_Click()
{
    if (m_model.SelKind == 0 || m_model.SelIndex < 1) return;
    if (MessageBoxEx(QStringLiteral("削除します。"), MB_YESNO | MB_ICONQUESTION, windowTitle(), this) != IDYES) return;
    const int kind = m_model.SelKind;
    const int next = m_model.Delete();
    if (kind == KindLiteral) m_txtLiteral->hide();
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(true);
    loadFixedPictures();
    refresh();
    UpdateEditMenus(kind, next, true);
    SyncToolButtons();
}

void frmFrameMagnify::mnuE_Font_Click()
{
    if (m_model.SelKind != KindLiteral || m_model.SelIndex < 1 || m_model.SelIndex > LiteralCnt()) return;
    const TextFontRecord& f = m_model.Literals[size_t(m_model.SelIndex)].Font;
    FontChoice font{f.FontName, f.Height / 24, f.Bold, f.Italic, f.StrikeOut, f.Underline};
    bool chosen = false;
    if (magFontRunner()) {
        chosen = magFontRunner()(font, this);
    } else {
        // The dialog starts from the free text's face (or the face that stands in for it here).
        QFont start = LayoutFont(font.name, 12, 0, font.bold, font.italic);
        start.setPointSizeF(std::max(1.0f, font.points));
        start.setStrikeOut(font.strikeOut), start.setUnderline(font.underline);
        QFontDialog dialog(start, this);
        dialog.setWindowTitle(QStringLiteral("フォント属性の変更"));
        const QString shown = dialog.currentFont().family();
        layoutdialogs::RunModal(dialog);
        chosen = dialog.result() == QDialog::Accepted;
        if (chosen) {
            const QFont c = dialog.currentFont();
            // The face is kept unless another one was picked: a size change leaves ＭＳ ゴシック.
            const QString name = c.family() == shown ? font.name : c.family();
            font = {name, c.pointSizeF() > 0 ? float(c.pointSizeF()) : font.points, c.bold(), c.italic(), c.strikeOut(), c.underline()};
        }
    }
    if (!chosen) return;
    m_model.ApplyLiteralFont(font.name, font.points, font.bold, font.italic, font.strikeOut, font.underline);
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(true);
    ShowLiteralEditor(m_model.SelIndex);
    refresh();
}

void frmFrameMagnify::mnuE_Color_Click()
{
    if (m_model.SelKind != KindLiteral || m_model.SelIndex < 1 || m_model.SelIndex > LiteralCnt()) return;
    const MagnifyLiteralRecord& t = m_model.Literals[size_t(m_model.SelIndex)];
    const QPoint at = m_picPicture->mapToGlobal(toPixels(float((t.fLeft + t.fWidth) * m_model.k()), float((t.fTop + t.fHeight) * m_model.k())));
    std::optional<qint32> colour;
    if (magPaletteRunner()) {
        colour = magPaletteRunner()(at, this);
    } else {
        QColorDialog dialog(this);
        dialog.move(at);
        if (dialog.exec() == QDialog::Accepted) {
            const QColor c = dialog.selectedColor();
            colour = qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
        }
    }
    // A palette closed without a choice changes nothing and records nothing.
    if (!colour) return;
    m_model.ApplyLiteralColor(*colour);
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(true);
    ShowLiteralEditor(m_model.SelIndex);
    refresh();
}

void frmFrameMagnify::mnuE_SheetEdit_Click()
{
    if (m_model.SelKind != KindSheet || m_model.SelIndex < 1 || m_model.SelIndex > SheetCnt()) return;
    const MagnifySheetRecord& t = m_model.Sheets[size_t(m_model.SelIndex)];
    const MagnifierModel::SheetSettings s = m_model.SheetSettingsOf(m_model.SelIndex);
    frmSheetEdit dialog(this);
    dialog.setSheetWidth(t.fWidth);
    dialog.setSheetHeight(t.fHeight);
    dialog.setSheetWidth_Max(m_model.FrameRect.width - t.fLeft);
    dialog.setSheetHeight_Max(m_model.FrameRect.height - t.fTop);
    dialog.setTitleWidth(t.fTitleWidth);
    dialog.setDrawFrame(t.bDrawFrame);
    dialog.setFrameColor(t.colFrameColor);
    dialog.setFrameStyle(qint16(t.iDrawStyle));
    dialog.setFrameWidth(t.iDrawWidth);
    dialog.setRowNum(t.rowCount());
    for (int r = 1; r <= dialog.RowNum() && r <= int(s.rows.size()); ++r) {
        const auto& row = s.rows[size_t(r - 1)];
        dialog.setRowHeight(r, row.heightTwips);
        dialog.setTitle(r, row.title);
        dialog.setDspTitle(r, row.dspTitle);
        dialog.setShare(r, qint16(row.share));
    }
    dialog.setSheetFontName(s.fontName);
    dialog.setSheetFontSize(qint16(s.fontSize));
    dialog.setSheetFontColor(s.fontColor);
    dialog.setSheetFontBold(s.bold);
    dialog.setSheetFontItalic(s.italic);
    dialog.setLaySheetCommon(m_model.EditMode == 0);
    layoutdialogs::RunModal(dialog);
    if (dialog.Status() != 1) return;
    MagnifierModel::SheetSettings back;
    back.width = dialog.SheetWidth(), back.titleWidth = dialog.TitleWidth();
    back.drawFrame = dialog.DrawFrame(), back.frameColor = dialog.FrameColor(), back.frameStyle = dialog.FrameStyle();
    back.frameWidth = dialog.FrameWidth();
    for (int r = 1; r <= dialog.RowNum(); ++r) back.rows.push_back({dialog.RowHeight(r), dialog.Title(r), dialog.DspTitle(r), dialog.Share(r)});
    back.fontName = dialog.SheetFontName(), back.fontSize = dialog.SheetFontSize(), back.fontColor = dialog.SheetFontColor();
    back.bold = dialog.SheetFontBold(), back.italic = dialog.SheetFontItalic();
    m_model.ApplySheetSettings(back);
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(true);
    refresh();
}

void frmFrameMagnify::mnuE_TextEdit_Click()
{
    if (m_model.SelKind != KindText || m_model.SelIndex < 1 || m_model.SelIndex > TextCnt()) return;
    frmTextLine dialog(this);
    dialog.setRowNm(m_model.Texts[size_t(m_model.SelIndex)].iRow);
    layoutdialogs::RunModal(dialog);
    if (dialog.Status() != 1) return;
    m_model.ApplyRowCount(dialog.RowNm());
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(true);
    refresh();
}

void frmFrameMagnify::mnuE_Edit_PicInfo_Click()
{
    if (m_model.SelKind != KindPicture || m_model.SelIndex < 1 || m_model.SelIndex > PictureCnt()) return;
    const int n = PictureCnt();
    const MagnifyPictureRecord& p = m_model.Pictures[size_t(m_model.SelIndex)];
    frmLayoutPicData dialog(this);
    dialog.setMouseDown_Index(SlotMapping(m_model.SelIndex, n));
    dialog.setpicData(p.enTitleDspPos);
    dialog.setPic_Cnt(n);
    dialog.setUse_RateFix(p.bHVFixedFlg);
    dialog.setH_Rate(p.fRate_H);
    dialog.setH_Rate_Max(m_model.PictureRateMax());
    dialog.setpicFrame(p.bDrawFrame);
    dialog.subForm_Set();
    layoutdialogs::RunModal(dialog);
    if (dialog.Status() != 1) return;
    const int refused = m_model.ApplyPictureData({dialog.Set_Index(), dialog.Set_Visible(), dialog.Use_RateFix(), dialog.H_Rate(), dialog.picFrame()});
    if (refused != 0) {
        const QString where = refused == 1 ? QStringLiteral("指定された図の上部にタイトルを表示を表示できる空間がありません")
                                           : QStringLiteral("指定された図の下部にタイトルを表示を表示できる空間がありません");
        MessageBoxEx(QStringLiteral("タイトル表示は無効になりました\n") + where, MB_ICONWARNING, {}, this);
    }
    m_actions[QStringLiteral("mnuE_Undo")]->setEnabled(true);
    UpdateEditMenus(KindPicture, m_model.SelIndex, true);
}

void frmFrameMagnify::mnuV_CreateCoord_Click()
{
    frmCreateCoord dialog(this);
    dialog.setLayoutFlg(m_model.EditMode == 0);
    layoutdialogs::RunModal(dialog);
    if (dialog.isVisible()) dialog.close();
    m_model.GridMode = ReadGridMode(m_model.EditMode);
    m_actions[QStringLiteral("mnuV_DrawGrid")]->setEnabled(m_model.GridMode != 0);
    refresh();
}

void frmFrameMagnify::mnuV_DrawGrid_Click() { refresh(); }

int frmFrameMagnify::OpenImageDialog(QString& fileName)
{
    if (magImageRunner()) return magImageRunner()(fileName, this);
    QFileDialog dialog(this, QStringLiteral("画像ファイルを開く"), fileName);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙ (*.bmp *.jpg *.gif)"), QStringLiteral("すべてのファイル (*)")});
    if (dialog.exec() != QDialog::Accepted) return 2;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return 3;
    // The file picked is the one its link leads to.
    fileName = PickedFilePath(files.first());
    return 1;
}

#include "moc_frmframemagnify.cpp"
