/*
 * Runs the header editor: the paper view, toolbar, menus and side panel all work on one document,
 * m_doc, and one selection, m_sel. The constructor only builds the window; subHLayoutForm_Set then
 * loads or starts a header and sets m_ready, from when on the boxes act on the document. Edits
 * change m_doc, after which redraw and UpdateMenuState bring view and menus into line. Picture
 * files change on disk while editing goes on, so their contents are kept for undo and for leaving
 * without saving. The end button, the quit item, reject and the close event all lead to
 * ConfirmExit.
 */
#include "frmhlayoutmake.h"

#include "picturebounds.h"
#include "fonttext.h"
#include "frmcreatecoord.h"
#include "headerpaper.h"
#include "headerpictures.h"
#include "headerstore.h"
#include "layout.h"
#include "layoututil.h"
#include "messagebox.h"
#include "modalrun.h"
#include "registry.h"
#include "windowkeysfirst.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace headermodel;

std::function<QString(QWidget*)> frmHLayoutMake::s_pictureChooser;
// Static, so one function serves all editors; ConfirmExit passes it to SaveHeader on each save.
std::function<void(const QString&)> frmHLayoutMake::s_saveFault;

namespace {

const QString kCaption = QStringLiteral("ヘッダー作成");
const QString kSettingsApp = QStringLiteral("土木ペルシモ設定値");
const QString kEnvironment = QStringLiteral("Environment");

// One choice of the paper box: the text shown and the size code stored in the document.
struct PaperType {
    const char* text;
    int code;
};
// The order here is the order in the paper box. paperTypeIndex counts on five entries and on A4
// standing at position 1, so a change of this list has to be carried over there.
constexpr PaperType kPaperTypes[] = {{"A3", 5}, {"A4", 6}, {"A5", 7}, {"B4", 8}, {"B5", 9}};

// Finds the box position of a stored size code: 8 gives 3, which is B4. A code that is not listed
// gives 1, so the box then shows A4.
int paperTypeIndex(int code)
{
    for (int i = 0; i < 5; ++i)
        if (kPaperTypes[i].code == code) return i;
    return 1;
}


}  // namespace

frmHLayoutMake::frmHLayoutMake(Layout* layout, const QString& userFolder, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_userFolder(userFolder)
{
    setObjectName(QStringLiteral("frmHLayoutMake"));
    // The header's pictures are drawn however large a camera or scanner made them.
    AllowLargePictures();
    setWindowTitle(kCaption);
    // buildMenus adds to the toolbar and connects to the paper widget, so buildWindow has to
    // create both first.
    buildWindow();
    buildMenus();
    // 元に戻す and 削除 act on the header even while the name box or a free text has the focus.
    WindowKeysFirst::install(this);
}

// Gives null when no action has the name. The callers here use the result at once, so a renamed
// action must be renamed in buildMenus and UpdateMenuState together.
QAction* frmHLayoutMake::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

// Creates the widgets and connects them. The two paper boxes are filled before their change
// signals are connected at the end, so filling them does not lay the paper out.
void frmHLayoutMake::buildWindow()
{
    auto* top = new QHBoxLayout(this);
    m_tlbLayout = new QToolBar(this);
    m_tlbLayout->setObjectName(QStringLiteral("tlbLayout"));
    m_tlbLayout->setOrientation(Qt::Vertical);
    top->addWidget(m_tlbLayout);

    // fraBack(1): 7515 x 6765 twips; the paper is fitted into it
    m_back = new QWidget(this);
    m_back->setObjectName(QStringLiteral("fraBack"));
    // At 15 twips to a pixel, 7515 / 15 = 501 and 6765 / 15 = 451. fitPaper reads the size back
    // from this widget when it works out the scale.
    m_back->setFixedSize(501, 451);
    // fraBack(2): the sheet's shadow in the window-text colour, 100 twips right of and below it;
    // fraSpace: the sheet itself, in the window colour, under the printable area.
    const auto filled = [this](const char* name, const QColor& colour) {
        auto* w = new QWidget(m_back);
        w->setObjectName(QLatin1String(name));
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        return w;
    };
    // Of sibling widgets the later one lies on top, so the order of creation puts the shadow
    // lowest, the sheet over it and the paper uppermost.
    m_shadow = filled("fraBack_2", palette().color(QPalette::WindowText));
    m_sheet = filled("fraSpace", Qt::white);
    m_paper = new HeaderPaper(m_back);
    // A click on the paper takes the focus from the text boxes: Del then deletes the element.
    m_paper->setFocusPolicy(Qt::ClickFocus);
    // Handed over once by address. Loading and undo assign into m_doc and do not replace the
    // object, so the address stays valid.
    m_paper->setDocument(&m_doc);
    m_paper->setUserFolder(m_userFolder);
    m_paper->pressed = [this](QPointF mm) { paperPressed(mm); };
    m_paper->dragged = [this](QPointF mm) { paperDragged(mm); };
    m_paper->released = [this](QPointF mm) { paperReleased(mm); };
    m_txtFreeIn = new QLineEdit(m_paper);
    m_txtFreeIn->setObjectName(QStringLiteral("txtFreeIn"));
    m_txtFreeIn->setMaxLength(50);
    m_txtFreeIn->setFrame(false);
    // A right click in the box opens the editor's pop-up menu, not the box's own.
    m_txtFreeIn->setContextMenuPolicy(Qt::NoContextMenu);
    m_txtFreeIn->hide();
    connect(m_txtFreeIn, &QLineEdit::editingFinished, this, &frmHLayoutMake::commitFreeText);
    connect(m_txtFreeIn, &QLineEdit::textEdited, this, &frmHLayoutMake::typedIntoFreeText);
    // a press, drag or release in the box acts on the paper beneath it
    m_txtFreeIn->installEventFilter(this);
    top->addWidget(m_back);

    auto* right = new QVBoxLayout;
    m_stbData = new QTabWidget(this);
    m_stbData->setObjectName(QStringLiteral("stbData"));
    auto* tab = new QWidget;
    auto* tabLayout = new QVBoxLayout(tab);
    auto* nameBox = new QGroupBox(QStringLiteral("ヘッダー名設定"));
    nameBox->setObjectName(QStringLiteral("fraStbFrame1"));
    auto* nameForm = new QFormLayout(nameBox);
    m_txtHName = new QLineEdit;
    m_txtHName->setObjectName(QStringLiteral("txtHName"));
    m_txtHName->setMaxLength(30);
    // subHLayoutForm_Set fills this box too, but while m_ready is false, so only later changes set
    // the flag. ConfirmExit uses it to decide whether the name must be checked for a clash.
    connect(m_txtHName, &QLineEdit::textChanged, this, [this] {
        if (m_ready) m_nameChanged = true;
    });
    m_txtHName->installEventFilter(this);
    nameForm->addRow(QStringLiteral("ヘッダー名"), m_txtHName);
    tabLayout->addWidget(nameBox);
    auto* paperBox = new QGroupBox(QStringLiteral("用紙情報"));
    paperBox->setObjectName(QStringLiteral("fraStbFrame2"));
    auto* paperForm = new QFormLayout(paperBox);
    m_cmbPaperType = new QComboBox;
    m_cmbPaperType->setObjectName(QStringLiteral("cmbPaperType"));
    for (const PaperType& p : kPaperTypes) m_cmbPaperType->addItem(QString::fromLatin1(p.text), p.code);
    m_txtPaperSizeV = new QLineEdit(QStringLiteral("297"));
    m_txtPaperSizeV->setObjectName(QStringLiteral("txtPaperSizeV"));
    m_txtPaperSizeH = new QLineEdit(QStringLiteral("210"));
    m_txtPaperSizeH->setObjectName(QStringLiteral("txtPaperSizeH"));
    // These two boxes only show the size; fitPaper fills them from the paper type and direction.
    for (QLineEdit* e : {m_txtPaperSizeV, m_txtPaperSizeH}) {
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setAlignment(Qt::AlignRight);
    }
    m_cmbDirection = new QComboBox;
    m_cmbDirection->setObjectName(QStringLiteral("cmbDirection"));
    // The position in the box is what counts: paperLaidOut takes 0 as upright and 1 as sideways
    // and does not read the item data.
    m_cmbDirection->addItem(QStringLiteral("縦"), 0);
    m_cmbDirection->addItem(QStringLiteral("横"), -1);
    paperForm->addRow(QStringLiteral("用紙タイプ"), m_cmbPaperType);
    paperForm->addRow(QStringLiteral("用紙 縦サイズ"), m_txtPaperSizeV);
    paperForm->addRow(QStringLiteral("用紙 横サイズ"), m_txtPaperSizeH);
    paperForm->addRow(QStringLiteral("用紙方向"), m_cmbDirection);
    tabLayout->addWidget(paperBox);
    // The punch spacing never shows here: the paper steps set it to the standard 80 mm.
    auto* punchBox = new QWidget(tab);
    auto* punchForm = new QFormLayout(punchBox);
    m_cmbPunchMode = new QComboBox;
    m_cmbPunchMode->setObjectName(QStringLiteral("cmbData05_01"));
    m_cmbPunchMode->addItems({QStringLiteral("任意"), QStringLiteral("標準間隔")});
    m_cmbPunchMode->setCurrentIndex(-1);
    m_txtPunchSpace = new QLineEdit(QStringLiteral("80"));
    m_txtPunchSpace->setObjectName(QStringLiteral("txtData05_02"));
    punchForm->addRow(QStringLiteral("パンチ穴間隔"), m_cmbPunchMode);
    punchForm->addRow(QStringLiteral("任意間隔入力"), m_txtPunchSpace);
    punchBox->hide();
    tabLayout->addStretch(1);
    m_stbData->addTab(tab, QStringLiteral("ヘッダー"));
    right->addWidget(m_stbData, 1);
    m_cmdEnd = new QPushButton(QStringLiteral("終了"), this);
    m_cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    m_cmdEnd->setAutoDefault(false);
    connect(m_cmdEnd, &QPushButton::clicked, this, [this] { ConfirmExit(); });
    right->addWidget(m_cmdEnd, 0, Qt::AlignRight);
    top->addLayout(right);

    // A new paper starts upright; either choice lays the paper out and selects the header frame.
    connect(m_cmbPaperType, &QComboBox::currentIndexChanged, this, [this] {
        // Setting the direction to 0 fires its own change signal, which calls paperLaidOut.
        // Calling it here as well would lay the paper out twice, hence the else.
        if (m_cmbDirection->currentIndex() != 0) m_cmbDirection->setCurrentIndex(0);
        else paperLaidOut();
    });
    connect(m_cmbDirection, &QComboBox::currentIndexChanged, this, &frmHLayoutMake::paperLaidOut);
}

// Takes both paper boxes over into the document, then refits the view and moves the header frame
// onto the new paper. fitPaper must come before KeepFrameOnPaper, which needs the new m_paperW and
// m_paperH.
void frmHLayoutMake::paperLaidOut()
{
    // While a header is being loaded the boxes change one after the other; without this check a
    // half-set pair would overwrite the loaded size and direction.
    if (!m_ready) return;
    // Has to come before the new selection, because typed text is stored in the free text that
    // m_sel still points to.
    commitFreeText();
    m_doc.sizeCode = m_cmbPaperType->currentData().toInt();
    m_doc.direction = qint16(m_cmbDirection->currentIndex() == 0 ? 0 : 1);
    fitPaper();
    KeepFrameOnPaper(m_doc, m_paperW, m_paperH);
    m_editState = 3;
    m_paper->setCursor(Qt::ArrowCursor);
    select({2, 0});
}

// Handles keys and focus of the name box and mouse events of the free-text box, which lies on the
// paper and would otherwise keep those events to itself. Returning true ends an event here; the
// others go on to the base class.
bool frmHLayoutMake::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtHName) {
        if (event->type() == QEvent::FocusIn) {
            SelectAllText(m_txtHName);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter on a blank name brings back the one confirmed before
                if (m_txtHName->text().trimmed().isEmpty()) m_txtHName->setText(m_confirmedName);
                // Also runs when both names are blank: the box then stays blank, and ConfirmExit
                // refuses to save until a name is typed.
                m_confirmedName = m_txtHName->text();
                // and moves the focus on, as Tab would
                FocusNextControl(this, m_txtHName);
                return true;
            }
        }
    } else if (watched == m_txtFreeIn) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The position is relative to the text box, so it is mapped to the paper widget first
            // and then turned into millimetres.
            const QPointF mm = m_paper->toMm(m_txtFreeIn->mapTo(m_paper, e->position()));
            // Qt reports no button in button() for a move event, so this holds for presses and
            // releases only; the move branch asks buttons() for what is held down.
            const bool pressKey = e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton;
            if (type == QEvent::MouseButtonPress && pressKey) {
                SelectAllText(m_txtFreeIn);
                paperPressed(mm);
                // Asked only after paperPressed, since the press may have changed the selection
                // and hidden the box; a hidden box must not get the focus.
                if (m_txtFreeIn->isVisible()) {
                    m_txtFreeIn->setFocus();
                    m_txtFreeIn->selectAll();
                }
                return true;
            }
            // The comparison is exact: a move with the left button and another one held down is
            // not a drag and goes to the box.
            if (type == QEvent::MouseMove && e->buttons() == Qt::LeftButton) {
                paperDragged(mm);
                return true;
            }
            if (type == QEvent::MouseButtonRelease && pressKey) {
                paperReleased(mm);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Builds the menu bar, the toolbar buttons and the pop-up menu. The edit menu must be complete
// before the pop-up menu is built, because each pop-up item looks up its twin by name and uses it
// at once.
void frmHLayoutMake::buildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    auto add = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ（&F）"));
    file->setObjectName(QStringLiteral("mnuFile"));
    for (const auto& [name, text] : {std::pair{"mnuF_New", "新規ﾚｲｱｳﾄ作成(&N)"}, std::pair{"mnuF_Save", "作成ﾚｲｱｳﾄの保存(&S)"},
                                     std::pair{"mnuF_Edit", "作成ﾚｲｱｳﾄ修正(&E)"}, std::pair{"mnuF_Del", "作成ﾚｲｱｳﾄ削除(&D)"}}) {
        QAction* a = add(file, name, QString::fromUtf8(text));
        a->setVisible(false);
        a->setEnabled(false);
    }
    file->addSeparator()->setVisible(false);
    connect(add(file, "mnuF_Quit", QStringLiteral("終了（&X）")), &QAction::triggered, this, [this] { ConfirmExit(); });

    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    connect(add(edit, "mnuE_Undo", QStringLiteral("元に戻す(&U)"), QKeySequence(Qt::CTRL | Qt::Key_U)), &QAction::triggered, this,
            &frmHLayoutMake::undo);
    connect(add(edit, "mnuE_Del", QStringLiteral("削除(&D)"), QKeySequence(Qt::Key_Delete)), &QAction::triggered, this,
            &frmHLayoutMake::deleteSelection);
    edit->addSeparator();
    // One row makes a menu item and a toolbar button that start the same mode. UpdateMenuState has
    // a table with the same names and mode numbers, so the two have to be changed together.
    const struct {
        const char* name;
        const char* text;
        int state;
        const char* tool;
        const char* icon;
    } tools[] = {{"mnuE_Move", "移動／変形(&M)", 3, "tlbAicon", "移動"},
                 {"mnuE_Free", "自由文字(&I)", 14, "tlbInputText", "文字"},
                 {"mnuE_Pic", "固定画像(&P)", 11, "tlbSetPic", "画像"},
                 {"mnuE_Sheet", "表(&O)", 12, "tlbSetText", "表"}};
    for (const auto& t : tools) {
        QAction* a = add(edit, t.name, QString::fromUtf8(t.text));
        a->setCheckable(true);
        // A copy for the lambdas to capture by value, as they run long after the table has gone
        // out of scope.
        const int state = t.state;
        connect(a, &QAction::triggered, this, [this, state] { chooseTool(state); });
        QAction* b = m_tlbLayout->addAction(QString::fromUtf8(t.icon));
        b->setObjectName(QString::fromLatin1(t.tool));
        b->setCheckable(true);
        connect(b, &QAction::triggered, this, [this, state] { chooseTool(state); });
    }
    edit->addSeparator();
    QAction* font = add(edit, "mnuE_Font", QStringLiteral("ﾌｫﾝﾄ(&F)"));
    font->setEnabled(false);
    connect(font, &QAction::triggered, this, &frmHLayoutMake::fontOfSelectedText);
    QAction* colour = add(edit, "mnuE_Color", QStringLiteral("色(&L)"));
    colour->setEnabled(false);
    connect(colour, &QAction::triggered, this, &frmHLayoutMake::colourOfSelectedText);
    QAction* sheet = add(edit, "mnuE_SheetEdit", QStringLiteral("表設定(&S)"));
    sheet->setEnabled(false);
    connect(sheet, &QAction::triggered, this, &frmHLayoutMake::tableSettings);
    QAction* magnify = add(edit, "mnuE_FraMagnify", QStringLiteral("ﾌﾚｰﾑ拡大"));
    connect(magnify, &QAction::triggered, this, &frmHLayoutMake::frameMagnify);
    QAction* magnifyTool = m_tlbLayout->addAction(QStringLiteral("拡大"));
    magnifyTool->setObjectName(QStringLiteral("tlbDspFrameMagnify"));
    connect(magnifyTool, &QAction::triggered, this, &frmHLayoutMake::frameMagnify);
    edit->addSeparator();
    connect(add(edit, "mnuV_CreateCoord", QStringLiteral("座標値丸め設定")), &QAction::triggered, this, &frmHLayoutMake::roundingSettings);

    // The pop-up menu: each item runs its edit-menu twin; UpdateMenuState keeps them alike.
    m_mnuPopup = new QMenu(QStringLiteral("Popup"), this);
    m_mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // An entry with a null name stands for a separator.
    const std::pair<const char*, const char*> popupItems[] = {
        {"mnuP_Undo", "元に戻す"}, {"mnuP_Del", "削除"}, {nullptr, nullptr}, {"mnuP_Move", "移動／変形"}, {"mnuP_Free", "自由文字(&I)"},
        {"mnuP_Pic", "固定画像"}, {"mnuP_Sheet", "表"}, {nullptr, nullptr}, {"mnuP_Font", "ﾌｫﾝﾄ(&F)"}, {"mnuP_Color", "色(&L)"},
        {"mnuP_SheetEdit", "表設定"}, {"mnuP_FraMagnify", "ﾌﾚｰﾑ拡大"}, {nullptr, nullptr}, {"mnuP_CreateCoord", "座標値丸め設定"}};
    for (const auto& [name, text] : popupItems) {
        if (!name) {
            m_mnuPopup->addSeparator();
            continue;
        }
        QAction* p = add(m_mnuPopup, name, QString::fromUtf8(text));
        // mnuP_Del becomes mnuE_Del. The rounding item is the exception: its twin is named with
        // mnuV_, so mnuE_CreateCoord is replaced on the next line. UpdateMenuState repeats this
        // mapping.
        QString twin = QString::fromLatin1(name).replace(QStringLiteral("mnuP_"), QStringLiteral("mnuE_"));
        if (twin == QStringLiteral("mnuE_CreateCoord")) twin = QStringLiteral("mnuV_CreateCoord");
        QAction* e = action(twin);
        p->setCheckable(e->isCheckable());
        p->setEnabled(e->isEnabled());
        connect(p, &QAction::triggered, e, [e] {
            if (e->isEnabled()) e->trigger();
        });
    }
    m_paper->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_paper, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showPopup(m_paper->toMm(at)); });
}

// Stores typed text and drops a started press, resize or rubber band, so that the menu does not
// open over a half-done drag. The editor is in move mode (3) afterwards, whichever tool was
// active.
void frmHLayoutMake::showPopup(QPointF mm)
{
    commitFreeText();
    m_pressed = false;
    m_resize.reset();
    m_paper->setRubberBand({});
    // A table or fixed picture under the pointer is selected; elsewhere the selection stays.
    const HeaderSelection hit = HitTest(m_doc, mm.x(), mm.y());
    m_editState = 3;
    m_paper->setCursor(Qt::ArrowCursor);
    if (hit.kind == 1 || hit.kind == 3) select(hit);
    else redraw();
    // select has already done this, but redraw does not, and the mode may have changed. The pop-up
    // items must be right before the menu is shown.
    UpdateMenuState();
    // toPx takes a rectangle, so the point goes in as one of zero size and the corner that comes
    // back is the point in pixels.
    m_mnuPopup->popup(m_paper->mapToGlobal(m_paper->toPx({mm.x(), mm.y(), 0, 0}).topLeft().toPoint()));
}

// Sets m_gridMm and m_roundingOn from the stored settings. With no rounding setting at all,
// rounding is on at 5 mm; any value other than 1 turns it off with a grid of 0; with 1 the grid
// comes from Header_CreateCoord.
void frmHLayoutMake::readRounding()
{
    const QString rounding = GetProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("H丸め設定"));
    if (rounding.isEmpty()) {
        m_gridMm = 5;
        m_roundingOn = true;
        return;
    }
    if (TrimAtNull(rounding) != QStringLiteral("1")) {
        m_gridMm = 0;
        m_roundingOn = false;
        return;
    }
    QString coord = GetProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("Header_CreateCoord"));
    // A stored list is cut to its first character and written back, so this happens once: "1,5"
    // becomes "1", which gives the 5 mm grid below.
    if (coord.contains(QLatin1Char(','))) {
        coord = coord.left(1);
        SaveProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("Header_CreateCoord"), coord);
    }
    bool ok = false;
    // The stored number is a choice, not a length: 0, 1 and 2 stand for 1, 5 and 10 mm. Text that
    // is no number leaves ok false and gets the default.
    const int grid = TrimAtNull(coord).toInt(&ok);
    // A value the rounding dialog never writes gets its default, the 5 mm grid.
    m_gridMm = !ok || grid < 0 || grid > 2 ? 5 : (grid == 0 ? 1 : grid == 1 ? 5 : 10);
    m_roundingOn = true;
}

// Opens the header that Set_Index, Set_EndIndex, Set_GroupNo and Set_Name describe, so the caller
// sets these first. m_ready stays false until the end, which keeps the signals of the boxes filled
// here from changing the document or marking the name as changed.
void frmHLayoutMake::subHLayoutForm_Set()
{
    m_ready = false;
    // Before a copy's pictures are made: leaving without saving takes them away again.
    m_openPictures = ReadPictureFolder(m_userFolder);
    readRounding();
    m_counter = ReadGroupCounter();
    WriteGroupCounter(m_counter);
    m_txtHName->clear();
    bool loaded = false;
    // An index below the end means a stored header. If Set_Name is blank it is opened as a copy:
    // LoadHeader gets the next counter value instead of 0, and Set_GroupNo becomes -1, so that
    // ConfirmExit treats it as a header without a group of its own.
    if (Set_Index < Set_EndIndex) {
        const bool copy = Set_Name.trimmed().isEmpty();
        QStringList problems;
        if (auto doc = LoadHeader(Set_GroupNo, m_userFolder, copy ? m_counter + 1 : 0, &problems)) {
            m_doc = *doc;
            loaded = true;
        }
        if (!problems.isEmpty()) MessageBoxEx(problems.join(QStringLiteral("\r\n")), MB_OK | MB_ICONEXCLAMATION, kCaption, this);
        m_newHeader = copy;
        if (copy) Set_GroupNo = -1;
    } else {
        m_newHeader = true;
    }
    // Type before direction: a change of type sets the direction box back to upright, so in the
    // reverse order a sideways header would be shown as upright.
    m_cmbPaperType->setCurrentIndex(paperTypeIndex(m_doc.sizeCode));
    m_cmbDirection->setCurrentIndex(m_doc.direction == 0 ? 0 : 1);
    fitPaper();
    // The default frame depends on the printable area, so it can be made only after fitPaper. A
    // loaded header keeps its own frame.
    if (!loaded) m_doc.frame = DefaultHeaderFrame(m_paperW, m_paperH);
    m_txtHName->setText(Set_Name);
    // Undo steps and picture records belong to one editing session; left over from an earlier
    // header, they could bring back its elements or files.
    m_undo.clear();
    m_removedPictures.clear();
    m_placedPictures.clear();
    m_editState = 3;
    m_sel = {};
    m_typingRecorded = false;
    // From here on a change in the boxes counts as the user's, so it comes after they have been
    // filled.
    m_ready = true;
    m_nameChanged = false;
    redraw();
    UpdateMenuState();
}

// Works out all that follows from the paper size and direction: the size shown, the printable
// area, the scale, the punch marks and the place of sheet, shadow and paper. Whoever changes
// sizeCode or direction calls it before using m_paperW or m_paperH.
void frmHLayoutMake::fitPaper()
{
    // A size the paper-size table lacks falls back to A4 portrait, so nothing is divided by 0.
    const PaperMm portrait = PaperSizeMm(m_doc.sizeCode).value_or(PaperMm{210, 297});
    const bool landscape = m_doc.direction != 0;
    // Width and height change places when the paper lies sideways: A4 gives 210 x 297 upright and
    // 297 x 210 sideways.
    const double w = std::round(landscape ? portrait.height : portrait.width), h = std::round(landscape ? portrait.width : portrait.height);
    m_txtPaperSizeH->setText(QString::number(w, 'f', 0));
    m_txtPaperSizeV->setText(QString::number(h, 'f', 0));
    const PaperMm area = PrintableArea(portrait, m_doc.direction, m_marginLeft, m_marginTop);
    m_paperW = area.width;
    m_paperH = area.height;
    // Pixels per millimetre, the smaller ratio so that both sides fit, with 5 percent left free.
    // For upright A4, 501 * 0.95 / 210 = 2.27 and 451 * 0.95 / 297 = 1.44, so 1.44 is taken and
    // the sheet is 303 x 428 pixels.
    const double scale = std::min(m_back->width() * 0.95 / w, m_back->height() * 0.95 / h);
    m_paper->setScale(scale);
    const double sheetLeft = (m_back->width() - w * scale) / 2, sheetTop = (m_back->height() - h * scale) / 2;
    m_cmbPunchMode->setCurrentIndex(1);
    m_txtPunchSpace->setText(QStringLiteral("80"));
    const int sheetW = int(std::lround(w * scale)), sheetH = int(std::lround(h * scale));
    m_sheet->setGeometry(int(std::lround(sheetLeft)), int(std::lround(sheetTop)), sheetW, sheetH);
    // 100 twips at 15 to a pixel move the shadow by 6.67 pixels; the offset is added before
    // rounding.
    m_shadow->setGeometry(int(std::lround(sheetLeft + 100.0 / 15)), int(std::lround(sheetTop + 100.0 / 15)), sheetW, sheetH);
    // The punch-hole marks 12.5 mm from the sheet's left edge, 3 mm across, the interval apart
    // about the sheet's middle; in the printable area's millimetres.
    const double interval = m_txtPunchSpace->text().toDouble();
    // With an interval of 80 on upright A4 the marks start 148.5 - 40 = 108.5 mm and 148.5 + 40 =
    // 188.5 mm below the sheet's top. The margins are subtracted because the paper widget begins
    // at the printable area, not at the sheet's corner.
    const MmRect first{12.5 - m_marginLeft, h / 2 - interval / 2 - m_marginTop, 3, 3};
    const MmRect second{12.5 - m_marginLeft, h / 2 + interval / 2 - m_marginTop, 3, 3};
    m_paper->setPunchMarks(first, second);
    // The paper widget covers the printable area only, so it is shifted from the sheet's corner by
    // the margins.
    m_paper->setGeometry(int(std::lround(sheetLeft + m_marginLeft * scale)), int(std::lround(sheetTop + m_marginTop * scale)),
                         int(std::lround(m_paperW * scale)), int(std::lround(m_paperH * scale)));
}

// Brings the paper and the free-text box into line with m_doc and m_sel. A selection of kind 4
// must hold a valid index into the texts, as it is used here unchecked; deleteSelection and undo
// therefore end by selecting nothing.
void frmHLayoutMake::redraw()
{
    m_paper->forgetPictures();
    m_paper->setSelection(m_sel);
    if (m_sel.kind == 4 && (m_editState == 3 || m_editState == 14)) {
        const HeaderText& t = m_doc.texts[size_t(m_sel.index)];
        m_txtFreeIn->setGeometry(m_paper->toPx(t.rect).toRect());
        // setText moves the cursor to the end, so it is left out when the visible box already
        // shows this text; otherwise a redraw would disturb the typing.
        if (m_txtFreeIn->text() != t.text || !m_txtFreeIn->isVisible()) m_txtFreeIn->setText(t.text);
        m_txtFreeIn->show();
    } else {
        m_txtFreeIn->hide();
    }
    m_paper->update();
}

// Makes sel the selection and updates view and menus. Another selection ends the current run of
// typing, so the next typed character gets an undo record of its own; choosing the same element
// again continues the run.
void frmHLayoutMake::select(const HeaderSelection& sel)
{
    if (!(sel == m_sel)) m_typingRecorded = false;
    m_sel = sel;
    redraw();
    // What is typed after a free text was chosen or made replaces its text, also when its box
    // kept the focus from the free text chosen before.
    if (m_txtFreeIn->isVisible()) {
        if (!m_txtFreeIn->hasFocus()) m_txtFreeIn->setFocus();
        SelectAllText(m_txtFreeIn);
    }
    UpdateMenuState();
}

// To be called before the document is changed, since the recorded state is the one undo brings
// back.
void frmHLayoutMake::recordUndo()
{
    m_undo.record(m_doc);
}

double frmHLayoutMake::snap(double v) const
{
    return SnapToGrid(v, gridMm());
}

// Switches the mode and clears the selection. A tool whose kind has reached kMaxElementsOfAKind is
// refused, and mode and selection stay as they were.
void frmHLayoutMake::chooseTool(int state)
{
    commitFreeText();
    const auto full = [](size_t n) { return n >= size_t(kMaxElementsOfAKind); };
    const bool allowed = state == 3 || (state == 14 && !full(m_doc.texts.size())) || (state == 11 && !full(m_doc.pictures.size())) ||
                         (state == 12 && !full(m_doc.tables.size()));
    if (allowed) {
        m_editState = state;
        m_sel = {};
        m_paper->setCursor(state == 3 ? Qt::ArrowCursor : Qt::CrossCursor);
        redraw();
    }
    // Also needed after a refusal: the click has already toggled the check mark of the action, and
    // this sets it back to match the mode.
    UpdateMenuState();
}

// Derives the enabled and checked state of the actions from the mode, the selection, the undo
// history and the element counts. It keeps no state of its own, so it can be called after any
// change.
void frmHLayoutMake::UpdateMenuState()
{
    const bool editing = m_editState != 0;
    action(QStringLiteral("mnuE_Undo"))->setEnabled(m_undo.canUndo());
    action(QStringLiteral("mnuE_Del"))->setEnabled(editing && (m_sel.kind == 1 || m_sel.kind == 3 || m_sel.kind == 4));
    action(QStringLiteral("mnuE_SheetEdit"))->setEnabled(editing && m_sel.kind == 1 && size_t(m_sel.index) < m_doc.tables.size());
    const bool text = editing && m_sel.kind == 4;
    action(QStringLiteral("mnuE_Font"))->setEnabled(text);
    action(QStringLiteral("mnuE_Color"))->setEnabled(text);
    const struct {
        const char* menu;
        const char* tool;
        int state;
        size_t count;
    } tools[] = {{"mnuE_Move", "tlbAicon", 3, 0},
                 {"mnuE_Free", "tlbInputText", 14, m_doc.texts.size()},
                 {"mnuE_Pic", "tlbSetPic", 11, m_doc.pictures.size()},
                 {"mnuE_Sheet", "tlbSetText", 12, m_doc.tables.size()}};
    for (const auto& t : tools) {
        // Moving has a count of 0, so the limit does not close it; the other three tools close
        // when their kind is full.
        const bool open = t.count < size_t(kMaxElementsOfAKind);
        // Mode 0 is shown as move mode, so one tool is marked even when no editing mode is set.
        const bool on = t.state == 3 ? (m_editState == 0 || m_editState == 3) : m_editState == t.state;
        for (const char* name : {t.menu, t.tool}) {
            QAction* a = action(QString::fromLatin1(name));
            a->setEnabled(open);
            a->setChecked(on && open);
        }
    }
    if (!m_mnuPopup) return;
    for (QAction* p : m_mnuPopup->actions()) {
        // Separators have no name and no twin, and looking one up would give null.
        if (p->objectName().isEmpty()) continue;
        QString twin = p->objectName().replace(QStringLiteral("mnuP_"), QStringLiteral("mnuE_"));
        if (twin == QStringLiteral("mnuE_CreateCoord")) twin = QStringLiteral("mnuV_CreateCoord");
        const QAction* e = action(twin);
        p->setEnabled(e->isEnabled());
        p->setChecked(e->isChecked());
    }
}

// Called at the start of actions that change the selection or the document, so that text still in
// the box is not lost. It does nothing when the box is hidden or no free text is selected.
void frmHLayoutMake::commitFreeText()
{
    // The typed text goes into the free text the box was opened on.
    if (!m_txtFreeIn->isVisible() || m_sel.kind != 4 || size_t(m_sel.index) >= m_doc.texts.size()) return;
    HeaderText& t = m_doc.texts[size_t(m_sel.index)];
    const QString typed = m_txtFreeIn->text().trimmed();
    // typedIntoFreeText has stored the raw text already, so after typing usually only trimming is
    // left: " AB " becomes "AB" under the same undo record. Unchanged text adds no undo step.
    if (typed == t.text) return;
    if (!m_typingRecorded) m_undo.record(m_doc);
    m_typingRecorded = true;
    t.text = typed;
    m_paper->update();
    UpdateMenuState();
}

// Connected to textEdited, which Qt sends for the user's typing but not for setText, so showing a
// text in redraw does not record an undo step.
void frmHLayoutMake::typedIntoFreeText(const QString& text)
{
    // The free text follows the box at once; one undo record for the typing of one opening.
    if (m_sel.kind != 4 || size_t(m_sel.index) >= m_doc.texts.size()) return;
    if (!m_typingRecorded) m_undo.record(m_doc);
    m_typingRecorded = true;
    m_doc.texts[size_t(m_sel.index)].text = text;
    UpdateMenuState();
}

void frmHLayoutMake::deleteSelection()
{
    commitFreeText();
    const bool canAct = m_editState == 3 || m_editState == 11 || m_editState == 12 || m_editState == 14;
    if (!canAct || !(m_sel.kind == 1 || m_sel.kind == 3 || m_sel.kind == 4)) return;
    if (MessageBoxEx(QStringLiteral("削除します。"), MB_YESNO | MB_ICONINFORMATION, kCaption, this) != IDYES) return;
    // Copied before the deletion but recorded only if DeleteSelection succeeds, so a refused
    // deletion leaves no empty undo step.
    const HeaderDocument before = m_doc;
    QString file;
    // The path must be fetched now, because the picture's entry is gone after the deletion. For
    // tables and texts it stays empty and no file is touched.
    if (m_sel.kind == 3) file = PicturePath(m_userFolder, m_doc.pictures[size_t(m_sel.index)].fileName);
    if (DeleteSelection(m_doc, m_sel)) {
        m_undo.record(before);
        // The file goes at once; an undo brings it back from what is kept here (a picture placed
        // since the editor opened has no backup), leaving without saving from the backup.
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) m_removedPictures[file] = f.readAll();
            f.close();
            QFile::remove(file);
        }
    }
    m_editState = 3;
    select({});
}

void frmHLayoutMake::fontOfSelectedText()
{
    commitFreeText();
    // The index is checked as well as the kind, since the reference below would otherwise point
    // past the texts.
    if ((m_editState != 3 && m_editState != 14) || m_sel.kind != 4 || size_t(m_sel.index) >= m_doc.texts.size()) return;
    HeaderText& t = m_doc.texts[size_t(m_sel.index)];
    QFont current = LayoutFont(t.fontName, 16, 0, t.bold, t.italic);
    // Replaces the size given to LayoutFont, so the dialog opens with the text's own point size.
    current.setPointSize(t.fontSize);
    QFontDialog dialog(current, this);
    // The face the dialog shows for the free text's (ＭＳ 明朝 may stand in for another here).
    const QString shown = dialog.currentFont().family();
    layoutdialogs::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted) return;
    const QFont chosen = dialog.currentFont();
    // The face name changes only when another face was picked; sizes stay within 4 to 72 points.
    if (chosen.family() != shown) t.fontName = chosen.family();
    // pointSize is -1 for a font whose size was set in pixels; the text then keeps the size it
    // had.
    t.fontSize = qint16(std::clamp(chosen.pointSize() > 0 ? chosen.pointSize() : int(t.fontSize), 4, 72));
    t.bold = chosen.bold();
    t.italic = chosen.italic();
    // One line of the new size high (20 twips a point), inside the header frame where it fits.
    t.rect.height = t.fontSize * 20 / 56.7;
    // 9 points give 9 * 20 / 56.7 = 3.17 mm. If the frame ends at 20 mm and the text would reach
    // below that, its top moves to 16.83 mm, but not above the frame's top when the frame is lower
    // than the line.
    if (t.rect.bottom() > m_doc.frame.bottom()) t.rect.top = std::max(m_doc.frame.top, m_doc.frame.bottom() - t.rect.height);
    redraw();
}

void frmHLayoutMake::colourOfSelectedText()
{
    commitFreeText();
    if ((m_editState != 3 && m_editState != 14) || m_sel.kind != 4 || size_t(m_sel.index) >= m_doc.texts.size()) return;
    HeaderText& t = m_doc.texts[size_t(m_sel.index)];
    QColorDialog dialog(StoredColor(t.fontColor), this);
    layoutdialogs::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted) return;
    const QColor c = dialog.currentColor();
    // Red goes into the lowest byte, then green, then blue: red 255, green 128, blue 0 gives 255 +
    // 128 * 256 = 33023.
    t.fontColor = qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
    redraw();
}

// Lets the dialog change the stored settings, then reads them back however it was closed, so the
// new grid applies without reopening the editor.
void frmHLayoutMake::roundingSettings()
{
    frmCreateCoord dialog(this);
    dialog.setLayoutFlg(false);
    layoutdialogs::RunModal(dialog);
    if (TrimAtNull(GetProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("H丸め設定"))) != QStringLiteral("1")) {
        m_gridMm = 0;
        m_roundingOn = false;
        return;
    }
    bool ok = false;
    const int grid = TrimAtNull(GetProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("Header_CreateCoord"))).toInt(&ok);
    m_gridMm = !ok || grid < 0 || grid > 2 ? 5 : (grid == 0 ? 1 : grid == 1 ? 5 : 10);
    m_roundingOn = true;
}

// Puts back the missing file of each picture in the document, first from the bytes kept in
// m_removedPictures, then from the copy in STPIC_BACK. It goes on after a failure, so one lost
// file does not hold up the others, and returns false if any could not be restored.
bool frmHLayoutMake::restoreMissingPictures()
{
    bool all = true;
    for (const HeaderPicture& p : m_doc.pictures) {
        const QString path = PicturePath(m_userFolder, p.fileName);
        // A picture without a path has no file to restore and does not count as a failure.
        if (path.isEmpty() || QFileInfo(path).isFile()) continue;
        const auto kept = m_removedPictures.find(path);
        if (kept != m_removedPictures.end()) {
            QFile f(path);
            // flush is part of the test because a full disk may show only when buffered bytes are
            // written out.
            if (f.open(QIODevice::WriteOnly) && f.write(kept->second) == kept->second.size() && f.flush()) continue;
            f.close();
            // QFile::copy does not overwrite, so a partly written file has to go before the backup
            // can take its place.
            QFile::remove(path);
        }
        const QString backup = m_userFolder + QStringLiteral("/STPIC_BACK/") + QFileInfo(path).fileName();
        if (!QFileInfo(backup).isFile() || !QFile::copy(backup, path)) all = false;
    }
    return all;
}

// Takes back one recorded step and makes the picture files match the restored document. Typed text
// is committed first, so it counts as the latest step; with nothing to undo the method ends before
// any file is touched.
void frmHLayoutMake::undo()
{
    commitFreeText();
    // Needed after the undo for the paper settings, which are carried over, and for finding the
    // pictures that the undo took away.
    const HeaderDocument before = m_doc;
    if (!m_undo.undo(m_doc)) return;
    m_typingRecorded = false;
    // A paper change is no undo step: the paper the panel shows stays, the frame on it.
    m_doc.sizeCode = before.sizeCode;
    m_doc.direction = before.direction;
    // The recorded frame may come from a time when another paper was set, so it is fitted to the
    // present one.
    KeepFrameOnPaper(m_doc, m_paperW, m_paperH);
    // A picture placed since the editor opened and taken away by this undo leaves no file
    // behind (a save would otherwise copy it into the backup).
    for (const HeaderPicture& p : before.pictures) {
        const bool still = std::any_of(m_doc.pictures.cbegin(), m_doc.pictures.cend(),
                                       [&p](const HeaderPicture& q) { return q.fileName == p.fileName; });
        const QString path = PicturePath(m_userFolder, p.fileName);
        // A picture that was there when the editor opened is not in m_placedPictures, so its file
        // is left alone.
        if (still || path.isEmpty() || !m_placedPictures.contains(path)) continue;
        QFile f(path);
        // The bytes are kept as in deleteSelection, so restoreMissingPictures can write the file
        // again if a further undo shows the picture.
        if (f.open(QIODevice::ReadOnly)) m_removedPictures[path] = f.readAll();
        f.close();
        QFile::remove(path);
    }
    if (!restoreMissingPictures())
        MessageBoxEx(QStringLiteral("画像ファイルを元に戻せませんでした。"), MB_OK | MB_ICONEXCLAMATION, QStringLiteral("Do_UNDO"), this);
    m_editState = 3;
    m_paper->setCursor(Qt::ArrowCursor);
    select({});
}

// Asks what to do with the header and closes the editor if it may. It returns true only after
// closing; a cancelled question, a blank or clashing name and a failed save return false and leave
// the editor open with the document unchanged by the attempt.
bool frmHLayoutMake::ConfirmExit()
{
    finishPictureReads();  // a picture that does not decode after all is not saved
    commitFreeText();
    bool save = false;
    // With elements there is a choice of saving, leaving without saving or staying; a header
    // without elements is not saved, so only leaving or staying is offered.
    if (m_doc.hasElements()) {
        const int answer = MessageBoxEx(QStringLiteral("ヘッダーデータを登録しますか？"), MB_YESNOCANCEL | MB_ICONQUESTION, kCaption, this);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) {
            if (m_txtHName->text().trimmed().isEmpty()) {
                MessageBoxEx(QStringLiteral("ヘッダー名が未入力です。"), MB_OK | MB_ICONEXCLAMATION, kCaption, this);
                SelectAllText(m_txtHName);
                m_txtHName->setFocus();
                return false;
            }
            save = true;
        }
    } else if (MessageBoxEx(QStringLiteral("保存せずに終了します。"), MB_OKCANCEL | MB_ICONQUESTION, kCaption, this) != IDOK) {
        return false;
    }
    if (save) {
        const QString name = TrimAtNull(m_txtHName->text());
        // A header that has no group yet or belongs to a system group gets -1 here. The name check
        // below is then made even if the name was not touched; a stored user header skips it while
        // its name is unchanged.
        const qint32 g = Set_GroupNo < 1 || IsSystemGroup(Set_GroupNo) ? -1 : Set_GroupNo;
        // A shipped header is stored as a new user header: its name must not clash either.
        if ((m_newHeader || m_nameChanged || g < 1) && HeaderNameClash(name, g)) {
            MessageBoxEx(QStringLiteral("同じヘッダー名が既にあります\r\nヘッダー名を変更してください"), MB_OK | MB_ICONEXCLAMATION, kCaption, this);
            m_txtHName->setFocus();
            return false;
        }
        const SaveOutcome out = SaveHeader(m_doc, name, Set_GroupNo, m_counter, s_saveFault);
        if (out.code != SaveCode::Saved) {
            // Nothing was stored: the editor stays open with the header as edited.
            const QString why = out.code == SaveCode::GroupsExhausted ? QStringLiteral("ヘッダーの番号が残っていません")
                                : out.code == SaveCode::TableMissing  ? QStringLiteral("テーブルのオープンに失敗しました")
                                                                      : out.error;
            MessageBoxEx(QStringLiteral("ＤＢ書き込みエラー\r\n") + why, MB_OK | MB_ICONEXCLAMATION, kCaption, this);
            return false;
        }
        // The group and counter that the save settled on are kept: Set_GroupNo tells the caller
        // which header was stored, and the counter is written back to its setting.
        Set_GroupNo = out.group;
        m_counter = out.counter;
        WriteGroupCounter(m_counter);
        // The picture folder is not copied: the pictures this editor removed were held by it,
        // and the backup holds what the layout editor around it keeps for its own put-back.
        if (m_layout) {
            m_layout->setSaveFlg(true);
            m_layout->KeepSaved();
        }
    } else {
        // Reached by answering no as well as by leaving an empty header: files deleted or placed
        // while editing are undone on disk too. A failure is reported, but the editor still
        // closes.
        QString failed;
        // Every picture file as it was when the editor opened, the layout's own copies included.
        if (!PutPictureFolderBack(m_userFolder, m_openPictures, m_removedPictures, &failed))
            MessageBoxEx(QStringLiteral("画像ファイルを元に戻せませんでした。\r\n") + failed, MB_OK | MB_ICONEXCLAMATION, kCaption, this);
    }
    // Done only after the save or the put-back, when the document is no longer needed.
    m_doc.tables.clear();
    m_doc.pictures.clear();
    m_undo.clear();
    hide();
    done(QDialog::Accepted);
    return true;
}

// Ignoring the event leaves the closing to ConfirmExit, so a cancelled question keeps the window
// open.
void frmHLayoutMake::closeEvent(QCloseEvent* event)
{
    // The window is only hidden, by ConfirmExit, when it goes ahead.
    event->ignore();
    // ConfirmExit hides the window before done, so a close event that arrives afterwards does not
    // ask the question again.
    if (isVisible()) ConfirmExit();
}

// Qt calls this for the Escape key. The base method is not called, because it would close the
// dialog even when ConfirmExit returns false.
void frmHLayoutMake::reject()
{
    ConfirmExit();
}

#include "moc_frmhlayoutmake.cpp"
