#include "frmsheetedit.h"

#include "compositionconfirm.h"
#include "enterpressesbutton.h"
#include "fontcolourchoice.h"
#include "fontsubstitution.h"
#include "gridcontrol.h"
#include "halfwidthnumber.h"
#include "layoututil.h"
#include "messagebox.h"
#include "modalrun.h"
#include "programicon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace {
constexpr double kTwipsPerMm = 56.7;
constexpr quint32 kYellow = 0x0000FFFF;  // 0x00BBGGRR
constexpr quint32 kWhite = 0x00FFFFFF;
constexpr quint32 kBlue = 0x00FF0000;
const QString kPlacementApp = QStringLiteral("Plexor-SheetEdit");

// Whole millimetres towards zero. A width that is a whole number but for the rounding of the
// caller's units (a 30 mm table handed over as 29.99999 from preview twips) counts as that
// number: cut, it would lose a millimetre each time the dialog is opened.
double truncMm(double twips) { return std::trunc(twips / kTwipsPerMm + 1e-4); }
QString whole(double v) { return QString::number(qint64(std::nearbyint(v))); }
QColor fromColorRef(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
qint32 toColorRef(const QColor& c) { return qint32(c.red() | (c.green() << 8) | (c.blue() << 16)); }
// The trimmed text as a number; false when it is empty or not one.
bool numberOf(const QString& text, double* v)
{
    // Typed with the input method on, digits come in full width.
    const QString t = rz::halfWidthNumberText(text).trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    *v = t.toDouble(&ok);
    return ok;
}
}  // namespace

frmSheetEdit::frmSheetEdit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("表設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    SetProgramIcon(this);
    buildControls();
    resize(520, 560);
    CenterForm(this);
    RestoreWindowPlacement(this, kPlacementApp, 0);
    // Loading: line style 0, five rows, locked cells blue on white.
    m_cmbFrameStyle->setCurrentIndex(0);
    m_frameStyle = 0;
    setRowNum(5);
    m_status = 2;
}

frmSheetEdit::~frmSheetEdit() { SaveWindowPlacement(this, kPlacementApp); }

void frmSheetEdit::buildControls()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 0);
    v->setSpacing(4);

    auto* info = new QGroupBox(QStringLiteral("表情報"), this);
    info->setObjectName(QStringLiteral("fraSheetInfo"));
    auto* g = new QGridLayout(info);
    auto field = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        e->setAlignment(Qt::AlignRight);
        e->setMaxLength(maxLength);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 14);
        e->installEventFilter(this);
        return e;
    };
    m_txtWidth = field("txtWidth", 3);
    m_txtRowNum = field("txtRowNum", 2);
    m_txtHeight = field("txtHeight", 5);
    m_txtTitleWidth = field("txtTitleWidth", 3);
    m_txtFrameWidth = field("txtFrameWidth", 1);
    // Computed from the rows: shown, never typed into, and not a stop of the focus.
    m_txtHeight->setReadOnly(true);
    m_txtHeight->setFocusPolicy(Qt::NoFocus);
    QPalette face = m_txtHeight->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    m_txtHeight->setPalette(face);
    auto cell = [g, this](int row, int col, const char* caption, QWidget* w, const char* unit) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col);
        g->addWidget(w, row, col + 1);
        g->addWidget(new QLabel(QString::fromUtf8(unit), this), row, col + 2);
    };
    cell(0, 0, "表幅", m_txtWidth, "mm");
    cell(0, 3, "行数", m_txtRowNum, "行");
    cell(1, 0, "表高さ", m_txtHeight, "mm");
    cell(1, 3, "ﾀｲﾄﾙ幅", m_txtTitleWidth, "mm");
    m_txtWidth->setText(QStringLiteral("100"));
    m_txtRowNum->setText(QStringLiteral("3"));
    m_txtHeight->setText(QStringLiteral("100"));
    m_txtTitleWidth->setText(QStringLiteral("3"));
    m_txtFrameWidth->setText(QStringLiteral("1"));

    auto* lines = new QGroupBox(info);
    lines->setObjectName(QStringLiteral("fraFrameLine"));
    auto* lg = new QGridLayout(lines);
    m_chkDrawFrame = new QCheckBox(QStringLiteral("ワク線を描画する"), lines);
    m_chkDrawFrame->setObjectName(QStringLiteral("chkDrawFrame"));
    m_chkDrawFrame->setChecked(true);
    m_chkDrawFrame->installEventFilter(this);
    lg->addWidget(m_chkDrawFrame, 0, 0, 1, 4);
    auto* colorCap = new QLabel(QStringLiteral("線色"), lines);
    m_lblColor = new QLabel(lines);
    m_lblColor->setObjectName(QStringLiteral("lblColor"));
    m_lblColor->setFrameShape(QFrame::Box);
    m_lblColor->setAutoFillBackground(true);
    m_lblColor->setFixedSize(33, 19);
    m_cmdRefColor = new QPushButton(QStringLiteral("..."), lines);
    m_cmdRefColor->setObjectName(QStringLiteral("cmdRef_Color"));
    m_cmdRefColor->setFixedSize(21, 19);
    m_cmdRefColor->setAutoDefault(false);
    lg->addWidget(colorCap, 1, 0);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(m_lblColor);
    colorRow->addWidget(m_cmdRefColor);
    colorRow->addStretch(1);
    lg->addLayout(colorRow, 1, 1, 1, 3);
    auto* styleCap = new QLabel(QStringLiteral("線種"), lines);
    m_cmbFrameStyle = new QComboBox(lines);
    m_cmbFrameStyle->setObjectName(QStringLiteral("cmbFrameStyle"));
    for (const char* s : {"0 - 実線（中心線）", "1 - 鎖線", "2 - 点線", "3 - 一点鎖線", "4 - 二点鎖線"})
        m_cmbFrameStyle->addItem(QString::fromUtf8(s));
    m_cmbFrameStyle->installEventFilter(this);
    lg->addWidget(styleCap, 2, 0);
    lg->addWidget(m_cmbFrameStyle, 2, 1, 1, 3);
    auto* widthCap = new QLabel(QStringLiteral("線太さ"), lines);
    auto* widthUnit = new QLabel(QStringLiteral("ポイント"), lines);
    lg->addWidget(widthCap, 3, 0);
    lg->addWidget(m_txtFrameWidth, 3, 1);
    lg->addWidget(widthUnit, 3, 2);
    lg->setColumnStretch(3, 1);
    g->addWidget(lines, 2, 0, 1, 6);
    m_frameLineControls = {colorCap, m_lblColor, m_cmdRefColor, styleCap, m_cmbFrameStyle, widthCap, m_txtFrameWidth, widthUnit};
    v->addWidget(info);

    m_lblGuide = new QLabel(QStringLiteral("マウスでタイトル幅と行高さを指定してください"), this);
    m_lblGuide->setObjectName(QStringLiteral("lblGuide"));
    m_lblGuide->setAlignment(Qt::AlignCenter);
    m_lblGuide->setFrameShape(QFrame::Box);
    m_lblGuide->setAutoFillBackground(true);
    QPalette hi = m_lblGuide->palette();
    hi.setColor(QPalette::Window, hi.color(QPalette::Highlight));
    hi.setColor(QPalette::WindowText, hi.color(QPalette::HighlightedText));
    m_lblGuide->setPalette(hi);
    QFont guideFont = MakeSubstitutedFont(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    guideFont.setBold(true);
    m_lblGuide->setFont(guideFont);
    v->addWidget(m_lblGuide);

    m_tlbFormat = new QToolBar(this);
    m_tlbFormat->setObjectName(QStringLiteral("tlbFormat"));
    m_tlbFormat->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char* tag;
        const char* text;
        const char* tip;
    } buttons[] = {
        {"WholeHeight", "揃", "選択行の高さをそろえる"}, {"1Line", "1行", "行高さを１行にする"},
        {"2Line", "2行", "行高さを２行にする"},          {"3Line", "3行", "行高さを３行にする"},
        {"nLine", "n行", "行高さを指定する"},
    };
    for (const auto& b : buttons) {
        QAction* a = m_tlbFormat->addAction(QString::fromUtf8(b.text));
        a->setObjectName(QString::fromUtf8(b.tag));
        a->setData(QString::fromUtf8(b.tag));
        a->setToolTip(QString::fromUtf8(b.tip));
        connect(a, &QAction::triggered, this, [this, tag = QString::fromUtf8(b.tag)] { tlbFormat_ButtonClick(tag); });
    }
    v->addWidget(m_tlbFormat);

    // The box around the grid and the fields below it.
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("lblFrame"));
    box->setFrameShape(QFrame::Box);
    auto* bv = new QVBoxLayout(box);
    bv->setContentsMargins(8, 6, 8, 6);
    m_spdMain = new CGridControl(true, box);
    m_spdMain->setObjectName(QStringLiteral("spdMain"));
    m_spdMain->SetGridCols(4);
    m_spdMain->setHorizontalHeaderLabels(
        {QStringLiteral("タイトル"), QStringLiteral("本文領域"), QStringLiteral("表示ﾀｲﾄﾙ"), QStringLiteral("共有指定")});
    m_spdMain->horizontalHeader()->setFont(DialogFont());
    m_spdMain->verticalHeader()->setFont(DialogFont());
    m_spdMain->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_spdMain->horizontalHeader()->setMinimumSectionSize(1);
    m_spdMain->verticalHeader()->setMinimumSectionSize(1);
    m_spdMain->installEventFilter(this);
    // The current cell and the chosen rows show in the grid's own yellow.
    QPalette gp = m_spdMain->palette();
    gp.setColor(QPalette::Highlight, QColor(255, 255, 0));
    gp.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    m_spdMain->setPalette(gp);
    bv->addWidget(m_spdMain, 1);
    auto* below = new QHBoxLayout;
    m_lblDspCap = new QLabel(QStringLiteral("表示ﾀｲﾄﾙ:"), box);
    m_txtDspTitle = new QLineEdit(box);
    m_txtDspTitle->setObjectName(QStringLiteral("txtDspTitle"));
    m_txtDspTitle->setMaxLength(256);
    m_txtDspTitle->installEventFilter(this);
    m_lblShareCap = new QLabel(QStringLiteral("共有:"), box);
    m_lblShareCap->setObjectName(QStringLiteral("lblShare_Cap"));
    m_cmbShare = new QComboBox(box);
    m_cmbShare->setObjectName(QStringLiteral("cmbShare"));
    m_cmbShare->addItems({QStringLiteral("共有なし"), QStringLiteral("ページ共有"), QStringLiteral("アルバム共有")});
    m_cmbShare->installEventFilter(this);
    below->addWidget(m_lblDspCap);
    below->addWidget(m_txtDspTitle, 1);
    below->addSpacing(12);
    below->addWidget(m_lblShareCap);
    below->addWidget(m_cmbShare);
    bv->addLayout(below);
    v->addWidget(box, 1);

    auto* buttonRow = new QHBoxLayout;
    m_cmdFont = new QPushButton(QStringLiteral("ﾌｫﾝﾄ設定"), this);
    m_cmdFont->setObjectName(QStringLiteral("cmdFont"));
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {m_cmdFont, m_cmdOK, m_cmdCancel}) {
        b->setAutoDefault(false);
        PressOnEnter(b);
    }
    PressOnEnter(m_cmdRefColor);
    buttonRow->addWidget(m_cmdFont);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_cmdOK);
    buttonRow->addWidget(m_cmdCancel);
    v->addLayout(buttonRow);
    m_stbStatus = new QStatusBar(this);
    m_stbStatus->setObjectName(QStringLiteral("stbStatus"));
    m_stbStatus->setSizeGripEnabled(false);
    v->addWidget(m_stbStatus);
    // The client area never gets smaller than 4350 x 4320 twips.
    setMinimumSize(290, 288);

    m_numberFields = {m_txtWidth, m_txtRowNum, m_txtHeight, m_txtTitleWidth, m_txtFrameWidth};
    for (QLineEdit* f : m_numberFields) MarkNumberField(f);
    // Tab order as the controls stand.
    QWidget* order[] = {m_txtWidth, m_txtRowNum, m_txtTitleWidth, m_chkDrawFrame, m_cmdRefColor, m_cmbFrameStyle,
                        m_txtFrameWidth, m_spdMain, m_txtDspTitle, m_cmbShare, m_cmdFont, m_cmdOK, m_cmdCancel};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Column 2 is the body: locked, blue text on white. Columns 3 and 4 are kept, not shown.
    m_spdMain->SetCellLocked(2, -1, true);
    m_spdMain->SetCellForeColor(2, -1, kBlue);
    m_spdMain->SetCellBackColor(-1, -1, kWhite);
    m_spdMain->SetCellMaxLength(1, -1, 255);
    m_spdMain->SetCellType(4, -1, CGridControl::CellInteger);
    m_spdMain->setColumnHidden(2, true);
    m_spdMain->setColumnHidden(3, true);
    applyColumnWidths();

    connect(m_chkDrawFrame, &QCheckBox::toggled, this, [this](bool on) {
        m_drawFrame = on;
        for (QWidget* w : m_frameLineControls) w->setEnabled(on);
    });
    connect(m_cmbFrameStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_styleGuard || index < 0) return;
        m_frameStyle = qint16(index);
        if (index != 0) {
            m_txtFrameWidth->setText(QStringLiteral("1"));
            m_frameWidth = 1;
        }
    });
    connect(m_cmbShare, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_shareGuard || index < 0) return;
        m_spdMain->SetCellText(4, m_spdMain->ActiveRow(), QString::number(index));
    });
    connect(m_cmdRefColor, &QPushButton::clicked, this, &frmSheetEdit::cmdRef_Color_Click);
    connect(m_cmdFont, &QPushButton::clicked, this, &frmSheetEdit::cmdFont_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSheetEdit::cancel);

    connect(m_spdMain, &CGridControl::leaveCell, this, [this](int col, int row, int newCol, int newRow, bool* cancel) {
        if (m_redirectCol != -1 || m_redirectRow != -1) *cancel = true;
        spdMain_LeaveCell(col, row, newCol, newRow);
    });
    connect(m_spdMain, &CGridControl::cellChanged, this, &frmSheetEdit::spdMain_Change);
    connect(m_spdMain, &CGridControl::keyDown, this, [this](int* key, int) {
        if (*key != 13) return;
        *key = 0;
        spdMain_Enter();
    });
    connect(m_spdMain->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int qtCol, int, int newSize) {
        if (m_resizing) return;
        const int col = qtCol + 1;
        m_colTwips[col] = newSize * 1440.0 / m_spdMain->logicalDpiX();
        spdMain_ColWidthChange(col, col);
    });
    connect(m_spdMain->verticalHeader(), &QHeaderView::sectionResized, this, [this](int qtRow, int, int newSize) {
        if (m_resizing || qtRow >= int(m_rowTwips.size())) return;
        m_rowTwips[size_t(qtRow)] = newSize * 1440.0 / m_spdMain->logicalDpiY();
        spdMain_RowHeightChange(qtRow + 1, qtRow + 1);
    });
}

// --- sizes -----------------------------------------------------------------------------------

void frmSheetEdit::applyColumnWidths()
{
    ++m_resizing;
    m_spdMain->setUpdatesEnabled(false);
    for (int col = 1; col <= 2; ++col)
        m_spdMain->setColumnWidth(col - 1, std::max(1, int(std::lround(m_colTwips[col] * m_spdMain->logicalDpiX() / 1440.0))));
    m_spdMain->setUpdatesEnabled(true);
    --m_resizing;
}

void frmSheetEdit::setColumnTwips(int col, double twips)
{
    if (col < 1 || col > 4) return;
    m_colTwips[col] = std::max(0.0, twips);
    applyColumnWidths();
}

double frmSheetEdit::ColumnTwips(int col) const { return col >= 1 && col <= 4 ? m_colTwips[col] : 0; }

void frmSheetEdit::setRowTwips(int row, double twips)
{
    if (!hasRow(row)) return;
    m_rowTwips[size_t(row - 1)] = twips;
    ++m_resizing;
    m_spdMain->setRowHeight(row - 1, std::max(1, int(std::lround(twips * m_spdMain->logicalDpiY() / 1440.0))));
    --m_resizing;
}

void frmSheetEdit::refreshSizeFields(int part)
{
    if (part == 1) {
        const double sum = m_colTwips[1] + m_colTwips[2] + m_colTwips[3] + m_colTwips[4];
        m_sheetWidth = truncMm(sum);
        if (m_sheetWidth - 1 < m_titleWidth) m_titleWidth = m_sheetWidth - 1;
        bool apply = false;
        if (m_sheetWidth < 2) {
            m_sheetWidth = 2;
            m_titleWidth = 1;
            apply = true;
        } else if (m_sheetWidth > m_widthMax) {
            m_sheetWidth = m_widthMax;
            if (m_widthMax - 1 < m_titleWidth) m_titleWidth = m_sheetWidth - 1;
            apply = true;
        }
        // Within range the columns keep the widths the user gave them.
        if (apply) {
            m_colTwips[1] = m_titleWidth * kTwipsPerMm;
            m_colTwips[2] = (m_sheetWidth - m_titleWidth) * kTwipsPerMm;
            applyColumnWidths();
        }
        m_txtWidth->setText(whole(m_sheetWidth));
        m_txtTitleWidth->setText(whole(m_titleWidth));
    } else {
        double sum = 0;
        for (double t : m_rowTwips) sum += t;
        m_sheetHeight = truncMm(sum);
        m_txtHeight->setText(whole(m_sheetHeight));
    }
}

void frmSheetEdit::setSheetWidth(double mm)
{
    m_sheetWidth = mm;
    if (m_sheetWidth < m_titleWidth) m_sheetWidth = m_titleWidth + 1;
    setColumnTwips(2, (m_sheetWidth - m_titleWidth) * kTwipsPerMm);
}

void frmSheetEdit::setSheetWidth_Max(double mm)
{
    // Written with 15 significant digits and cut at the point: 49.99999999999999 is 50.
    QString text = QString::number(mm, 'g', 15).trimmed();
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) text.truncate(dot);
    m_widthMax = text.toDouble();
    if (m_sheetWidth > m_widthMax) m_sheetWidth = m_widthMax;
    if (m_sheetWidth < m_titleWidth) m_sheetWidth = m_titleWidth + 1;
    setColumnTwips(2, (m_sheetWidth - m_titleWidth) * kTwipsPerMm);
}

void frmSheetEdit::setSheetHeight_Max(double mm)
{
    QString text = QString::number(mm, 'g', 15).trimmed();
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) text.truncate(dot);
    m_heightMax = text.toDouble();
    if (m_sheetHeight > m_heightMax) m_sheetHeight = m_heightMax;
}

void frmSheetEdit::setTitleWidth(double mm)
{
    m_titleWidth = mm;
    m_txtTitleWidth->setText(whole(mm));
    m_colTwips[1] = mm * kTwipsPerMm;
    if (m_sheetWidth < m_titleWidth) m_sheetWidth = m_titleWidth + 1;
    setColumnTwips(2, (m_sheetWidth - m_titleWidth) * kTwipsPerMm);
    refreshSizeFields(1);
}

// --- frame line and font -----------------------------------------------------------------------

void frmSheetEdit::setDrawFrame(bool on)
{
    m_drawFrame = on;
    m_chkDrawFrame->setChecked(on);
    for (QWidget* w : m_frameLineControls) w->setEnabled(on);
}

void frmSheetEdit::setFrameColor(qint32 color)
{
    m_frameColor = color;
    QPalette p = m_lblColor->palette();
    p.setColor(QPalette::Window, fromColorRef(color));
    m_lblColor->setPalette(p);
}

void frmSheetEdit::setFrameStyle(qint16 style)
{
    m_frameStyle = style;
    if (m_cmbFrameStyle->currentIndex() == style) return;
    m_cmbFrameStyle->setCurrentIndex(style);
}

void frmSheetEdit::setFrameWidth(qint16 points)
{
    m_frameWidth = points;
    m_txtFrameWidth->setText(QString::number(points));
}

void frmSheetEdit::applyFontToCells(bool withStyle)
{
    m_spdMain->setUpdatesEnabled(false);
    QFont f = MakeSubstitutedFont(m_fontName.isEmpty() ? QStringLiteral("ＭＳ Ｐゴシック") : m_fontName, m_fontSize > 0 ? m_fontSize : 9);
    if (withStyle) {
        f.setBold(m_bold);
        f.setItalic(m_italic);
    } else {
        f.setBold(m_spdMain->font().bold());
        f.setItalic(m_spdMain->font().italic());
    }
    ++m_resizing;
    m_spdMain->setFont(f);
    --m_resizing;
    // The grid's own height for new rows follows its font; the rows keep theirs.
    for (int row = 1; row <= RowNum(); ++row) setRowTwips(row, m_rowTwips[size_t(row - 1)]);
    for (int col : {1, 3, 4}) m_spdMain->SetCellForeColor(col, -1, quint32(m_fontColor));
    m_spdMain->setUpdatesEnabled(true);
}

void frmSheetEdit::setSheetFontName(const QString& name)
{
    m_fontName = name;
    applyFontToCells(true);
}

qint16 frmSheetEdit::SheetFontSize() const { return qint16(std::nearbyint(m_fontSize)); }

void frmSheetEdit::setSheetFontSize(qint16 points)
{
    m_fontSize = points;
    applyFontToCells(true);
    refreshSizeFields(2);
}

void frmSheetEdit::setSheetFontBold(bool on)
{
    m_bold = on;
    applyFontToCells(true);
}

void frmSheetEdit::setSheetFontItalic(bool on)
{
    m_italic = on;
    applyFontToCells(true);
}

void frmSheetEdit::setSheetFontColor(qint32 color)
{
    m_fontColor = color;
    applyFontToCells(true);
}

void frmSheetEdit::setLaySheetCommon(bool on)
{
    m_laySheetCommon = on;
    if (on) {
        m_cmbShare->setCurrentIndex(0);
        if (!m_shareGuard) m_spdMain->SetCellText(4, m_spdMain->ActiveRow(), QStringLiteral("0"));
    }
    m_cmbShare->setVisible(!on);
    m_lblShareCap->setVisible(!on);
}

// --- rows ------------------------------------------------------------------------------------

int frmSheetEdit::RowNum() const { return m_spdMain->GridRows(); }

void frmSheetEdit::setRowNum(int rows)
{
    rows = std::max(0, rows);
    const int before = RowNum();
    const double fresh = m_spdMain->verticalHeader()->defaultSectionSize() * 1440.0 / m_spdMain->logicalDpiY();
    ++m_resizing;
    m_spdMain->SetGridRows(rows);
    --m_resizing;
    m_rowTwips.resize(size_t(rows), fresh);
    for (int row = before + 1; row <= rows; ++row) setRowTwips(row, fresh);
    m_txtRowNum->setText(QString::number(rows));
    refreshSizeFields(2);
}

void frmSheetEdit::changeRowCount(int rows)
{
    setRowNum(rows);
    applyFontToCells(false);
    for (int row = 1; row <= RowNum(); ++row)
        if (m_spdMain->CellText(4, row).trimmed().isEmpty()) m_spdMain->SetCellText(4, row, QStringLiteral("0"));
    refreshSizeFields(2);
}

double frmSheetEdit::RowHeight(int row) const { return hasRow(row) ? m_rowTwips[size_t(row - 1)] : 0.0; }

void frmSheetEdit::setRowHeight(int row, double twips)
{
    if (!hasRow(row)) return;
    setRowTwips(row, twips);
    refreshSizeFields(2);
}

QString frmSheetEdit::Title(int row) const { return hasRow(row) ? m_spdMain->CellText(1, row) : QString(); }
void frmSheetEdit::setTitle(int row, const QString& text)
{
    if (hasRow(row)) m_spdMain->SetCellText(1, row, text);
}
QString frmSheetEdit::DspTitle(int row) const { return hasRow(row) ? m_spdMain->CellText(3, row) : QString(); }
void frmSheetEdit::setDspTitle(int row, const QString& text)
{
    if (hasRow(row)) m_spdMain->SetCellText(3, row, text);
}
qint16 frmSheetEdit::Share(int row) const
{
    if (!hasRow(row)) return 0;
    double v = 0;
    return numberOf(m_spdMain->CellText(4, row), &v) ? qint16(std::nearbyint(v)) : 0;
}
void frmSheetEdit::setShare(int row, qint16 share)
{
    if (hasRow(row)) m_spdMain->SetCellText(4, row, QString::number(share));
}

double frmSheetEdit::lineTwips() const { return (m_fontSize + m_frameWidth) * 20.0; }
double frmSheetEdit::leastRowTwips() const { return m_fontSize * 20.0; }

// --- the grid's events ------------------------------------------------------------------------

void frmSheetEdit::setGuidance(const QString& text) { m_stbStatus->showMessage(text); }

void frmSheetEdit::setCellHighlight(int col, int row, bool on)
{
    if (col < 1 || !hasRow(row)) return;
    m_spdMain->SetCellBackColor(col, row, on ? kYellow : kWhite);
}

void frmSheetEdit::showRowDetails(int row)
{
    if (row <= 0 || !hasRow(row)) return;
    m_txtDspTitle->setText(m_spdMain->CellText(3, row));
    m_shareGuard = true;
    double v = 0;
    m_cmbShare->setCurrentIndex(numberOf(m_spdMain->CellText(4, row), &v) ? std::clamp(int(std::nearbyint(v)), 0, 2) : 0);
    m_shareGuard = false;
}

void frmSheetEdit::spdMain_GotFocus()
{
    m_spdMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int col = m_spdMain->ActiveCol(), row = m_spdMain->ActiveRow();
    setCellHighlight(col, row, true);
    m_cellStartText = m_spdMain->CellText(col, row).trimmed();
    if (col == 1) setGuidance(QStringLiteral("タイトルを入力してください"));
    else if (col == 2) setGuidance(QStringLiteral("入力できません"));
    showRowDetails(row);
    m_focusOkAfterLeave = 0;
    m_redirectCol = m_redirectRow = -1;
}

void frmSheetEdit::spdMain_LostFocus()
{
    setCellHighlight(m_spdMain->ActiveCol(), m_spdMain->ActiveRow(), false);
    m_spdMain->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void frmSheetEdit::spdMain_LeaveCell(int col, int row, int newCol, int newRow)
{
    setCellHighlight(col, row, false);
    if (newCol >= 0) {
        if (m_redirectCol != -1 || m_redirectRow != -1) {
            newCol = m_redirectCol, newRow = m_redirectRow;
            m_spdMain->SetActiveGridCell(newCol, newRow);
        }
        setCellHighlight(newCol, newRow, true);
        m_cellStartText = m_spdMain->CellText(newCol, newRow).trimmed();
    }
    if (newCol == 1) setGuidance(QStringLiteral("タイトルを入力してください"));
    else if (newCol == 2) setGuidance(QStringLiteral("入力できません"));
    if (newRow > 0) showRowDetails(newRow);
    m_shownRow = newRow > 0 ? newRow : row;
    if (m_focusOkAfterLeave == 1) m_cmdOK->setFocus();
    m_redirectCol = m_redirectRow = -1;
}

void frmSheetEdit::spdMain_Change(int col, int row)
{
    if (col != 1 || !hasRow(row)) return;
    const QString t = m_spdMain->CellText(1, row).trimmed();
    // The display title follows the title only while it is empty.
    if (m_spdMain->CellText(3, row).trimmed().isEmpty()) {
        m_spdMain->SetCellText(3, row, t);
        if (row == m_spdMain->ActiveRow()) m_txtDspTitle->setText(t);
    }
    // A title that has a display title may not be cleared: it comes back, and leaving the cell
    // returns to it.
    if (!m_spdMain->CellText(3, row).trimmed().isEmpty() && t.isEmpty()) {
        m_redirectCol = 1;
        m_redirectRow = m_spdMain->ActiveRow();
        m_spdMain->SetCellText(1, row, m_cellStartText);
    }
}

void frmSheetEdit::spdMain_Enter()
{
    const int col = m_spdMain->ActiveCol(), row = m_spdMain->ActiveRow();
    if (col <= 0) return;
    setCellHighlight(col, row, false);
    if (row < RowNum()) {
        spdMain_LeaveCell(col, row, 1, row + 1);
        m_spdMain->SetActiveGridCell(1, row + 1);
        return;
    }
    // On the last row the active cell stays and OK takes the focus.
    m_focusOkAfterLeave = 1;
    spdMain_LeaveCell(col, row, col, row);
    m_focusOkAfterLeave = 0;
}

void frmSheetEdit::spdMain_ColWidthChange(int col1, int)
{
    if (col1 == 1) {
        m_titleWidth = m_colTwips[1] / kTwipsPerMm;
        if (m_titleWidth < 1) {
            m_titleWidth = 1;
            m_colTwips[1] = kTwipsPerMm;
        }
        m_txtTitleWidth->setText(whole(m_titleWidth));
        if (m_sheetWidth < m_titleWidth) m_sheetWidth = m_titleWidth + 1;
        m_colTwips[2] = (m_sheetWidth - m_titleWidth) * kTwipsPerMm;
        applyColumnWidths();
    }
    refreshSizeFields(1);
}

void frmSheetEdit::spdMain_RowHeightChange(int row1, int row2)
{
    const double least = leastRowTwips();
    for (int row = std::max(1, row1); row <= std::min(row2, RowNum()); ++row)
        if (m_rowTwips[size_t(row - 1)] < least) setRowTwips(row, least);
    refreshSizeFields(2);
}

void frmSheetEdit::tlbFormat_ButtonClick(const QString& tag)
{
    std::set<int> rows;
    for (const QModelIndex& index : m_spdMain->selectionModel()->selectedRows()) rows.insert(index.row() + 1);
    if (rows.empty())
        for (int row = 1; row <= RowNum(); ++row) rows.insert(row);
    if (rows.empty()) return;
    double n = 0;
    if (tag == QLatin1String("WholeHeight")) {
        double sum = 0;
        for (int row : rows) sum += m_rowTwips[size_t(row - 1)];
        n = QString::number(sum / double(rows.size()) / lineTwips(), 'g', 15).toDouble();
    } else if (tag == QLatin1String("1Line")) {
        n = 1;
    } else if (tag == QLatin1String("2Line")) {
        n = 2;
    } else if (tag == QLatin1String("3Line")) {
        n = 3;
    } else if (tag == QLatin1String("nLine")) {
        for (;;) {
            QInputDialog ask(this);
            ask.setWindowTitle(QApplication::applicationName());
            ask.setLabelText(QStringLiteral("行の高さを指定してください(単位：行数)"));
            ask.setTextValue(QString());
            layoutdialogs::RunModal(ask);
            const QString answer = ask.result() == QDialog::Accepted ? ask.textValue().trimmed() : QString();
            if (answer.isEmpty()) return;
            double v = 0;
            if (numberOf(answer, &v) && v >= 1 && v <= 99) {
                n = v;
                break;
            }
            MessageBoxEx(QStringLiteral("行の高さは1～99の範囲で入力してください"), MB_OK | MB_ICONEXCLAMATION, QString(), this);
        }
    } else {
        return;
    }
    m_spdMain->setUpdatesEnabled(false);
    for (int row : rows) setRowTwips(row, n * (m_fontSize * 20.0 + m_frameWidth * 20.0));
    m_spdMain->setUpdatesEnabled(true);
    refreshSizeFields(2);
}

void frmSheetEdit::cmbShare_Enter()
{
    if (m_shownRow >= RowNum()) {
        FocusNextControl(this, m_cmbShare);
        return;
    }
    const int next = std::max(1, m_shownRow + 1);
    m_spdMain->SetActiveGridCell(1, next);
    m_spdMain->setFocus();
}

// --- number fields -------------------------------------------------------------------------------

void frmSheetEdit::numberField_GotFocus(QLineEdit* field)
{
    if (field == m_txtWidth || field == m_txtTitleWidth) setGuidance(QStringLiteral("表の幅を入力してください"));
    else if (field == m_txtHeight) setGuidance(QStringLiteral("表の高さを入力してください"));
    else if (field == m_txtRowNum) setGuidance(QStringLiteral("行数を入力してください"));
    else if (field == m_txtFrameWidth) setGuidance(QStringLiteral("ワク線の太さを入力してください"));
    SelectAllText(field);
    m_editStartText = field->text().trimmed();
}

bool frmSheetEdit::numberField_LostFocus(QLineEdit* field)
{
    // The height is computed from the rows: nothing to check, and the focus is never held there.
    if (field == m_txtHeight || m_checking) return true;
    double v = 0;
    const bool number = numberOf(field->text(), &v);
    const double maxWhole = std::trunc(m_widthMax);
    bool valid = false;
    QString message;
    if (field == m_txtWidth) {
        valid = number && v >= 2 && v <= maxWhole && v > std::trunc(m_titleWidth);
        if (number && !valid)
            message = QStringLiteral("表幅が範囲外です\n2～") + QString::number(qint64(maxWhole)) +
                      QStringLiteral("の範囲で、\nタイトル幅より大きい値を設定してください");
        if (valid) {
            m_sheetWidth = v;
            setColumnTwips(2, (v - m_titleWidth) * kTwipsPerMm);
        }
    } else if (field == m_txtTitleWidth) {
        valid = number && v >= 1 && v <= maxWhole - 1 && v < std::trunc(m_sheetWidth);
        if (number && !valid)
            message = QStringLiteral("タイトル幅が範囲外です\n1～") + QString::number(qint64(maxWhole - 1)) +
                      QStringLiteral("の範囲で、\n表幅より小さい値を設定してください");
        if (valid) {
            m_titleWidth = v;
            m_colTwips[1] = v * kTwipsPerMm;
            setColumnTwips(2, (m_sheetWidth - v) * kTwipsPerMm);
        }
    } else if (field == m_txtRowNum) {
        valid = number && v >= 1 && v <= 99;
        if (valid && int(std::nearbyint(v)) != RowNum()) changeRowCount(int(std::nearbyint(v)));
    } else if (field == m_txtFrameWidth) {
        valid = number && v >= 1 && v <= 9;
        if (valid) {
            m_frameWidth = qint16(std::nearbyint(v));
            if (m_frameWidth >= 2) {
                m_styleGuard = true;
                m_cmbFrameStyle->setCurrentIndex(0);
                m_styleGuard = false;
                m_frameStyle = 0;
            }
        }
    }
    if (valid) return true;
    m_checking = true;
    if (!message.isEmpty()) MessageBoxEx(message, MB_OK | MB_ICONEXCLAMATION, QString(), this);
    field->setText(m_editStartText);
    numberField_GotFocus(field);
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    m_checking = false;
    return false;
}

// --- the form's other controls and events ----------------------------------------------------------

bool frmSheetEdit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_spdMain) {
        if (type == QEvent::FocusIn) spdMain_GotFocus();
        else if (type == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Focus that went to the grid's own cell editor has not left the grid.
            QWidget* now = QApplication::focusWidget();
            if (!now || !m_spdMain->isAncestorOf(now)) spdMain_LostFocus();
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* field = qobject_cast<QLineEdit*>(watched);
    const bool isNumber = field && std::find(m_numberFields.begin(), m_numberFields.end(), field) != m_numberFields.end();
    if (type == QEvent::FocusIn) {
        if (isNumber) numberField_GotFocus(field);
        else if (watched == m_txtDspTitle) {
            setGuidance(QStringLiteral("実際に表示・印刷されるタイトルを入力してください"));
            SelectAllText(m_txtDspTitle);
            m_editStartText = m_txtDspTitle->text().trimmed();
        } else if (watched == m_cmbShare) {
            setGuidance(QStringLiteral("同一データを共有する範囲を指定してください"));
        }
    } else if (type == QEvent::FocusOut) {
        if (isNumber) numberField_LostFocus(field);
        else if (watched == m_txtDspTitle) m_spdMain->SetCellText(3, m_spdMain->ActiveRow(), m_txtDspTitle->text());
    } else if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_cmbShare) cmbShare_Enter();
            else FocusNextControl(this, static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSheetEdit::cmdRef_Color_Click()
{
    const QColor start = fromColorRef(m_frameColor);
    QColorDialog dialog(start, this);
    layoutdialogs::RunModal(dialog);
    const QColor chosen = dialog.result() == QDialog::Accepted ? dialog.currentColor() : start;
    setFrameColor(toColorRef(chosen));
}

void frmSheetEdit::cmdFont_Click()
{
    // The dialog starts on the installed font that stands in for the table's font (a stored
    // "ＭＳ ゴシック" is not a family the dialog knows), and the stored name stays unless the user
    // chose another family.
    QFont start = MakeSubstitutedFont(m_fontName.isEmpty() ? QStringLiteral("ＭＳ Ｐゴシック") : m_fontName, m_fontSize > 0 ? m_fontSize : 9);
    start.setBold(m_bold);
    start.setItalic(m_italic);
    QFontDialog dialog(start, this);
    QColor colour = fromColorRef(m_fontColor);
    AddColourChoice(dialog, &colour);
    const QString shownFamily = dialog.currentFont().family();
    layoutdialogs::RunModal(dialog);
    // Cancelled, the start values apply again; underline and strike-out are not taken.
    const bool accepted = dialog.result() == QDialog::Accepted;
    const QFont f = accepted ? dialog.currentFont() : start;
    if (accepted && f.family() != shownFamily) m_fontName = f.family();
    if (accepted) m_fontColor = toColorRef(colour);
    m_fontSize = f.pointSizeF() > 0 ? f.pointSizeF() : m_fontSize;
    m_bold = f.bold();
    m_italic = f.italic();
    applyFontToCells(true);
    refreshSizeFields(2);
}

bool frmSheetEdit::ok()
{
    // A pending entry is checked as leaving its field would check it.
    QWidget* focus = QApplication::focusWidget();
    if (auto* field = qobject_cast<QLineEdit*>(focus); field && field != m_txtHeight &&
        std::find(m_numberFields.begin(), m_numberFields.end(), field) != m_numberFields.end()) {
        if (!numberField_LostFocus(field)) return false;
        m_editStartText = field->text().trimmed();
    }
    if (focus == m_txtDspTitle) m_spdMain->SetCellText(3, m_spdMain->ActiveRow(), m_txtDspTitle->text());
    if (m_spdMain->IsEditing()) m_spdMain->SetEditing(false);
    for (int row = 1; row <= RowNum(); ++row) {
        if (!m_spdMain->CellText(1, row).trimmed().isEmpty()) continue;
        MessageBoxEx(QStringLiteral("タイトルが未入力です\nタイトルを入力してください"), MB_OK | MB_ICONEXCLAMATION,
                     QStringLiteral("表設定"), this);
        m_redirectCol = 1;
        m_redirectRow = row;
        m_spdMain->SetActiveGridCell(1, row);
        m_spdMain->setFocus();
        return false;
    }
    if (m_sheetHeight > m_heightMax) {
        MessageBoxEx(QStringLiteral("表の高さが大きすぎます\n") + QString::number(qint64(std::trunc(m_heightMax))) +
                         QStringLiteral("mm以下になるよう調整してください"),
                     MB_OK | MB_ICONEXCLAMATION, QString(), this);
        m_txtRowNum->setFocus();
        return false;
    }
    m_status = 1;
    hide();
    return true;
}

void frmSheetEdit::cancel()
{
    m_status = 2;
    hide();
}

void frmSheetEdit::done(int result)
{
    // Esc and the close box end the dialog as not confirmed; OK has set its own status.
    if (result != QDialog::Accepted && m_status != 1) m_status = 2;
    QDialog::done(result);
}


#include "moc_frmsheetedit.cpp"
