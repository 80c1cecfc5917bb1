#include "frmlayout.h"

#include "fonttext.h"
#include "layout.h"
#include "layoutquorlan.h"
#include "layoutselect.h"
#include "layoututil.h"
#include "messagebox.h"
#include "programfolder.h"
#include "recordset.h"
#include "zave.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace {
constexpr double kTwipsPerPixel = 15.0;
constexpr int kVisible = 9;
constexpr int kEntryLeft = 210, kEntryTop = 360, kEntryWidth = 1875, kEntryHeight = 495, kEntryGap = 15;
const QString kLayoutCodeValue = QStringLiteral("レイアウトコード");

int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
QRect rectTw(double left, double top, double width, double height) { return QRect(px(left), px(top), px(width), px(height)); }

QColor vbColor(quint32 bgr) { return StoredColor(qint32(bgr)); }

// The stored line type of a table's border as a pen: 0 none, 1 solid, 2 dash, 3 dot, 4 dash-dot,
// 5 dash-dot-dot, 6 solid inside the outline; anything else solid.
Qt::PenStyle penStyleOf(int lineType)
{
    switch (lineType) {
    case 0: return Qt::NoPen;
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    case 4: return Qt::DashDotLine;
    case 5: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

QVariant field(const QuorlanRecordset& rs, const char* column)
{
    try {
        return rs->value(QString::fromUtf8(column));
    } catch (...) {
        return {};
    }
}

QPen blackPen()
{
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setWidth(1);
    return pen;
}
}  // namespace

frmLayout::frmLayout(Layout& layout, QWidget* parent) : QDialog(parent), m_layout(layout)
{
    setWindowTitle(QStringLiteral("ｱﾙﾊﾞﾑﾚｲｱｳﾄ選択"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const QString icon = QDir(ProgramFolder()).filePath(QStringLiteral("Photo.ico"));
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    m_mnuSet = file->addAction(QStringLiteral("選択(&A)"), this, [this] { cmdSelect_Click(); });
    file->addSeparator();
    m_mnuQuit = file->addAction(QStringLiteral("終了(&X)"), this, [this] { cmdEnd_Click(); });
    QMenu* edit = bar->addMenu(QStringLiteral("ﾚｲｱｳﾄ編集(&L)"));
    m_mnuNew = edit->addAction(QStringLiteral("新規作成(&N)"), this, [this] { mnuL_New_Click(); });
    m_mnuMake = edit->addAction(QStringLiteral("参照作成(&M)"), this, [this] { mnuL_Make_Click(); });
    edit->addSeparator();
    m_mnuEdit = edit->addAction(QStringLiteral("修正(&E)"), this, [this] { mnuL_Edit_Click(); });
    edit->addSeparator();
    m_mnuDel = edit->addAction(QStringLiteral("削除(&D)"), this, [this] { mnuL_Del_Click(); });
    edit->addSeparator();
    m_mnuTakeBack = edit->addAction(QStringLiteral("未送信から戻す(&R)..."), this, [this] { mnuL_TakeBack_Click(); });
    const int menuHeight = bar->sizeHint().height();
    bar->setGeometry(0, 0, px(8505), menuHeight);

    m_client = new QWidget(this);
    m_client->setGeometry(0, menuHeight, px(8505), px(6585));
    setFixedSize(px(8505), menuHeight + px(6585));

    const QFont uiFont = LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 12);
    m_cmdSelect = new QPushButton(QStringLiteral("選択"), m_client);
    m_cmdSelect->setGeometry(rectTw(5670, 6000, 1200, 375));
    connect(m_cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    // 選択 is the default: Return on it chooses.
    m_cmdSelect->setDefault(true);
    m_cmdEnd = new QPushButton(QStringLiteral("キャンセル"), m_client);
    m_cmdEnd->setGeometry(rectTw(7065, 6000, 1200, 375));
    connect(m_cmdEnd, &QPushButton::clicked, this, [this] { cmdEnd_Click(); });

    m_fraImage = new QGroupBox(QStringLiteral("ﾚｲｱｳﾄｲﾒｰｼﾞ"), m_client);
    m_fraImage->setFont(LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 16));
    m_fraImage->setGeometry(rectTw(2880, 240, 5385, 5595));
    m_shpShadow = new QFrame(m_fraImage);
    m_shpShadow->setAutoFillBackground(true);
    QPalette shadow = m_shpShadow->palette();
    shadow.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    m_shpShadow->setPalette(shadow);
    m_shpShadow->setGeometry(rectTw(1050, 630, 3150, 4440));
    m_picLayout = new QLabel(m_fraImage);
    m_picLayout->setGeometry(rectTw(960, 540, 3150, 4440));
    m_lblSelLayoutName = new QLabel(m_fraImage);
    m_lblSelLayoutName->setAlignment(Qt::AlignCenter);
    QFont nameFont = LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 13, 0, true);
    nameFont.setUnderline(true);
    m_lblSelLayoutName->setFont(nameFont);
    QPalette navy = m_lblSelLayoutName->palette();
    navy.setColor(QPalette::WindowText, vbColor(0x800000));
    m_lblSelLayoutName->setPalette(navy);
    m_lblSelLayoutName->setGeometry(rectTw(1020, 270, 3165, 225));
    m_lblDekiInfo = new QLabel(QStringLiteral("出来形ﾃﾞｰﾀ貼り付け位置は水色で示しています"), m_fraImage);
    m_lblDekiInfo->setFont(LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 12, 0, true));
    m_lblDekiInfo->setPalette(navy);
    m_lblDekiInfo->move(px(180), px(5280));
    m_lblDekiInfo->adjustSize();
    m_lblSep0 = new QLabel(m_fraImage);
    m_lblSep0->setFrameShape(QFrame::Box);
    m_lblSep0->setGeometry(rectTw(120, 5130, 5145, 45));

    m_fraLayout = new QGroupBox(QStringLiteral("ﾚｲｱｳﾄ一覧"), m_client);
    m_fraLayout->setFont(LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 16));
    m_fraLayout->setGeometry(rectTw(210, 240, 2535, 5595));
    m_vsb = new QScrollBar(Qt::Vertical, m_fraLayout);
    m_vsb->setGeometry(rectTw(2160, 360, 255, 4575));
    m_vsb->setEnabled(false);
    m_vsb->installEventFilter(this);
    connect(m_vsb, &QScrollBar::valueChanged, this, [this](int v) { vsbLayout_Change(v); });
    m_lblLayoutInfo = new QLabel(m_fraLayout);
    m_lblLayoutInfo->setFont(uiFont);
    m_lblLayoutInfo->setGeometry(rectTw(210, 5280, 1800, 240));
    auto* sep1 = new QLabel(m_fraLayout);
    sep1->setFrameShape(QFrame::Box);
    sep1->setGeometry(rectTw(120, 5130, 2295, 45));
    m_status = 2;
}

frmLayout::~frmLayout()
{
    // Leaving without a choice: the component's check file of the work folder goes.
    if (m_status == 2) {
        const QString work = LayoutQuorlan().GetWorkFolder();
        if (!work.isEmpty()) DeleteCheckDatabase(work);
    }
}

QString frmLayout::selectedCaption() const { return m_lblSelLayoutName->text(); }

bool frmLayout::entryHasWarning(int i) const { return i >= 0 && i < m_problems.size() && !m_problems[i].isEmpty(); }

void frmLayout::storeLayoutCode(int value) { ZaVESetRegData(kLayoutCodeValue, QString::number(value)); }

bool frmLayout::InitForm()
{
    CenterForm(this);
    setWindowTitle(QStringLiteral("デジタルペルシモ ｱﾙﾊﾞﾑﾚｲｱｳﾄ選択"));
    m_count = m_layout.GetLayoutNM(m_names, 1);
    m_lblLayoutInfo->setText(QStringLiteral("登録数：") + QString::number(m_count));
    if (m_count < 1) return false;

    qDeleteAll(m_entries);
    m_entries.clear();
    m_problems.clear();
    const int entries = m_count > 1 ? m_count + 1 : 1;
    for (int i = 0; i < entries; ++i) {
        auto* b = new QPushButton(m_fraLayout);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        // An entry is an option, never the button Return presses.
        b->setAutoDefault(false);
        b->setGeometry(rectTw(kEntryLeft, kEntryTop, kEntryWidth, kEntryHeight));
        QFont f = LayoutFont(QStringLiteral("ＭＳ Ｐゴシック"), 12);
        QPalette pal = b->palette();
        if (i == m_count) {
            b->setText(QStringLiteral("新規作成"));
            pal.setColor(QPalette::ButtonText, vbColor(0x0000FF));
            m_problems << QStringList();
        } else {
            const bool userLayout = m_layout.entries()[size_t(i)].LayoutCD > 99;
            const QString& name = m_names[i];
            const int paren = name.indexOf(QStringLiteral("（"));
            b->setText(i > 0 && paren >= 0 ? name.left(paren) + QLatin1Char('\n') + name.mid(paren) : name);
            if (i == 0 || !userLayout) {
                pal.setColor(QPalette::ButtonText, vbColor(0xFF0000));
                f.setBold(true);
            }
            m_problems << m_layout.CheckLayoutRecords(i);
            if (!m_problems.last().isEmpty()) {
                b->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
                b->setToolTip(m_problems.last().join(QLatin1Char('\n')));
            }
        }
        // A caption that is not broken into two lines gets a smaller font rather than being cut.
        const int room = b->width() - 10;
        while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(b->text().section(QLatin1Char('\n'), 0, 0)) > room)
            f.setPixelSize(f.pixelSize() - 1);
        b->setPalette(pal);
        b->setFont(f);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { optLayout_Click(i); });
        m_entries << b;
        b->show();
    }
    for (int i = 1; i < m_entries.size(); ++i) setTabOrder(m_entries[i - 1], m_entries[i]);

    m_vsb->blockSignals(true);
    if (entries > kVisible) {
        m_vsb->setRange(0, m_count - 8);
        m_vsb->setEnabled(true);
    } else {
        m_vsb->setRange(0, 0);
        m_vsb->setEnabled(false);
    }
    m_vsb->setSingleStep(1);
    m_vsb->setPageStep(kVisible);

    QString stored;
    ZaVEGetRegData(kLayoutCodeValue, stored);
    bool ok = false;
    const double v = TrimAtNull(stored).toDouble(&ok);
    int k = int(std::lround((ok ? v : 0) - 1));
    if (k < 0 || k >= m_count) k = 0;
    const int first = k > 8 ? std::min(k, m_vsb->maximum()) : 0;
    m_vsb->setValue(first);
    m_vsb->blockSignals(false);
    vsbLayout_Change(first);
    m_current = k;
    pressEntry(k);
    return true;
}

void frmLayout::vsbLayout_Change(int first)
{
    const int n = int(m_entries.size()) - 1;
    int from = first, to = first + kVisible - 1;
    if (to > n) {
        to = n;
        from = n - (kVisible - 1);
    }
    for (int i = 0; i <= n; ++i) {
        QPushButton* b = m_entries[i];
        if (i < from || i > to) {
            b->hide();
            continue;
        }
        const int slot = i - std::max(from, 0);
        b->setGeometry(rectTw(kEntryLeft, kEntryTop + slot * (kEntryHeight + kEntryGap), kEntryWidth, kEntryHeight));
        b->show();
    }
}

void frmLayout::pressEntry(int i)
{
    if (i < 0 || i >= m_entries.size()) return;
    m_entries[i]->setChecked(true);
    m_entries[i]->setFocus(Qt::OtherFocusReason);
    optLayout_Click(i);
}

void frmLayout::clearSurface()
{
    m_surface = QImage(m_picLayout->size(), QImage::Format_RGB32);
    m_surface.setDotsPerMeterX(3780);  // 96 dpi: 15 twips a pixel
    m_surface.setDotsPerMeterY(3780);
    m_surface.fill(Qt::white);
    showSurface();
}

void frmLayout::showSurface() { m_picLayout->setPixmap(QPixmap::fromImage(m_surface)); }

void frmLayout::optLayout_Click(int i)
{
    m_current = i;
    clearSurface();
    if (i >= m_count) {
        optLayout_Click(0);
        clearSurface();
        m_current = m_count;
        m_lblSelLayoutName->setText(QStringLiteral("新規作成"));
        m_cmdSelect->setEnabled(true);
        m_mnuSet->setEnabled(true);
        m_mnuNew->setEnabled(true);
        m_mnuEdit->setEnabled(false);
        m_mnuDel->setEnabled(false);
        m_mnuMake->setEnabled(false);
        // The first layout's drawing took the keys: they go on from 新規作成.
        if (m_count < m_entries.size()) m_entries[m_count]->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_layout.SetLayout(i);
    const bool userLayout = m_layout.LayoutCD() >= 100;
    m_cmdSelect->setEnabled(true);
    m_mnuSet->setEnabled(true);
    m_mnuNew->setEnabled(true);
    m_mnuMake->setEnabled(true);
    m_mnuEdit->setEnabled(userLayout);
    m_mnuDel->setEnabled(userLayout);

    setEnabled(false);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_layout.LoadLayoutData();
    if (!m_layout.paperFound() || m_layout.PaperSizeV() <= 0 || m_layout.PaperSizeH() <= 0) {
        drawNoPaper(m_problems.value(i));
    } else {
        FitPreviewBox();
        m_layout.CalcRate(m_picLayout->height() * kTwipsPerPixel);
        DrawLayout();
    }
    m_lblSelLayoutName->setText(m_entries[i]->text().replace(QLatin1Char('\n'), QString()));
    QGuiApplication::restoreOverrideCursor();
    setEnabled(true);
    m_entries[i]->setFocus(Qt::OtherFocusReason);
}

void frmLayout::drawNoPaper(const QStringList& problems)
{
    m_picLayout->setGeometry(rectTw(960, 540, 3150, 4440));
    m_shpShadow->setGeometry(rectTw(1020, 600, 3150, 4440));
    clearSurface();
    QPainter p(&m_surface);
    p.setPen(Qt::darkRed);
    p.setFont(LayoutFont(QStringLiteral("ＭＳ ゴシック"), 12));
    p.drawText(m_surface.rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("このレイアウトは表示できません。\n") + problems.join(QLatin1Char('\n')));
    p.end();
    showSurface();
}

void frmLayout::FitPreviewBox()
{
    const QRect name = m_lblSelLayoutName->geometry();
    const double t = name.top() * kTwipsPerPixel, h = name.height() * kTwipsPerPixel;
    const double w = m_fraImage->width() * kTwipsPerPixel, s = m_lblSep0->y() * kTwipsPerPixel;
    const double room = s - (t + h);
    const double scale = std::min((w - 480) / m_layout.PaperSizeH(), (room - 180) / m_layout.PaperSizeV());
    const double width = m_layout.PaperSizeH() * scale, height = m_layout.PaperSizeV() * scale;
    const double left = (w - width) / 2, top = t + h + (room - height) / 2;
    m_picLayout->setGeometry(rectTw(left, top, width, height));
    m_shpShadow->setGeometry(rectTw(left + 60, top + 60, width, height));
}

void frmLayout::DrawLayout()
{
    m_lblDekiInfo->hide();
    clearSurface();
    const QColor background = Qt::white;
    const double rate = m_layout.Rate();
    TextStyle label;
    label.color = 0;
    label.opaqueTextColor = 0xFFFFFF;
    label.alignment = 262;
    label.fontName = QStringLiteral("ＭＳ ゴシック");
    label.height = float(rate * 480);

    QPainter p(&m_surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    p.setPen(blackPen());
    auto rectOf = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)).normalized(); };

    clsQuorlan& q = LayoutQuorlan();
    const int textTable = layoutdb::tableFor(layoutdb::Texts, m_layout.LayoutCD());
    QuorlanRecordset& texts = m_layout.recordset(textTable);
    for (int c = 1; c <= m_layout.FrameNum(); ++c) {
        if (!m_layout.setFrameCD(c)) break;
        // Text boxes with their row lines.
        if (m_layout.TextNum() > 0 && texts && q.SeekFirst(textTable, texts, {m_layout.LayoutCD(), qint16(1), qint16(c)}) == QrOk) {
            do {
                if (texts->isEOF() || field(texts, "レイアウトコード").toInt() != m_layout.LayoutCD() ||
                    field(texts, "左右タイプ").toInt() != 1 || field(texts, "フレームコード").toInt() != c)
                    break;
                const int h = field(texts, "インデックス№").toInt();
                if (h > m_layout.TextNum() || h < 0) continue;
                m_layout.setTextNo(h);
                const Layout::Corners t = m_layout.TextCorners();
                if (h == 1) p.fillRect(rectOf(t.ulx, t.uly, t.drx, t.dly), background);
                p.setPen(blackPen());
                for (int r = 1; r <= m_layout.RowNum() && r <= m_layout.RowLimit(); ++r) {
                    m_layout.setRowNo(r);
                    p.drawLine(QPointF(m_layout.Row_SX(), m_layout.Row_SY()), QPointF(m_layout.Row_EX(), m_layout.Row_EY()));
                }
                if (c == 1 && t.uly != 0 && t.dry != 0) {
                    QString text;
                    if (h < 100) text = QStringLiteral("説明文") + QString::number(h);
                    else if (h == 101) text = (m_layout.TextNum() == 101 ? QStringLiteral("写真") : QStringLiteral("参考図")) + QStringLiteral("ﾀｲﾄﾙ");
                    else if (h == 102) text = QStringLiteral("写真ﾀｲﾄﾙ");
                    else text = QStringLiteral("参考図") + QString::number(h - 101) + QStringLiteral("ﾀｲﾄﾙ");
                    // On white, black: the label sits on the box's ruled lines.
                    TextStyle onLines = label;
                    onLines.opaque = true;
                    onLines.color = 0xFFFFFF;
                    onLines.opaqueTextColor = 0;
                    DrawFontText(p, (t.drx + t.dlx) / 2, (t.uly + t.dly) / 2, onLines, text);
                }
            } while (q.MoveRecord(textTable, QrMoveNext, texts) == QrOk);
        }
        // Picture slots.
        for (int i = 1; i <= m_layout.PicNum(); ++i) {
            m_layout.setPicNo(i);
            const Layout::Corners s = m_layout.PicCorners();
            const QRectF r = rectOf(s.ulx, s.uly, s.drx, s.dly);
            if (i == 1) p.fillRect(r, background);
            p.setPen(blackPen());
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            if (c == 1) {
                label.height = float(rate * 600);
                if (s.uly != 0 && s.dry != 0) {
                    const QString text = i == 1 ? (m_layout.PicNum() == 1 ? QStringLiteral("写真") : QStringLiteral("参考図"))
                                         : i == 2 ? QStringLiteral("写真")
                                                  : QStringLiteral("参考図") + QString::number(i - 1);
                    DrawFontText(p, (s.drx + s.dlx) / 2, (s.uly + s.dly) / 2, label, text);
                }
            }
        }
        if (ReadPreviewSheets()) DrawPreviewSheets(p, c);
    }

    // Fixed texts: header, footer, free texts outside and inside the frames.
    auto takeFont = [&](int n) {
        m_layout.setLiteralNo(n);
        label.bold = m_layout.LiteralFontBold();
        label.italic = m_layout.LiteralFontItalic();
        label.underline = label.strikeout = false;
        label.width = 0;
        label.opaque = false;
        label.angle = 0;
        label.fontName = m_layout.LiteralFontNM();
        label.height = float(m_layout.LiteralFontSize() * 20 * rate);
        label.color = m_layout.LiteralFontColor();
    };
    auto headerOrFooter = [&](double number, int leftCode, int middleCode) {
        if (number == 0) return;
        takeFont(int(std::lround(number)));
        label.alignment = int(m_layout.LiteralAlign()) | 8;
        const Layout::Corners c = m_layout.LiteralCorners2();
        const int code = m_layout.LiteralNo_CD();
        const double x = std::nearbyint(code == leftCode ? c.dlx : code == middleCode ? (c.dlx + c.drx) / 2 : c.drx);
        if (m_layout.LiteralFormat() != QStringLiteral("（なし）")) DrawFontText(p, x, c.dly, label, m_layout.LiteralFormat());
    };
    headerOrFooter(m_layout.Literal_Head(), 1, 2);
    headerOrFooter(m_layout.Literal_Foot(), 11, 12);
    auto freeTexts = [&](double from, double below) {
        if (from == 0) return;
        for (int n = int(from); n <= m_layout.LiteralNum() && (below == 0 || n < below); ++n) {
            takeFont(n);
            label.alignment = 8;
            const Layout::Corners c = m_layout.LiteralCorners2();
            DrawFontText(p, c.dlx, c.dly, label, m_layout.LiteralStr());
        }
    };
    freeTexts(m_layout.Literal_Out(), m_layout.Literal_In());
    freeTexts(m_layout.Literal_In(), 0);

    SetHeader(p, label);

    p.setPen(blackPen());
    p.setBrush(Qt::NoBrush);
    const double radius = rate * 170.1;
    for (int i = 1; i <= m_layout.PunchNum(); ++i) {
        m_layout.setPunchNo(i);
        p.drawEllipse(QPointF(m_layout.PunchX(), m_layout.PunchY()), radius, radius);
    }
    p.end();
    showSurface();
}

bool frmLayout::ReadPreviewSheets()
{
    m_sheets.clear();
    const bool user = m_layout.LayoutCD() >= 100;
    const int sheetTable = user ? layoutdb::UserFrameSheets : layoutdb::TemplateFrameSheets;
    const int rowTable = user ? layoutdb::UserFrameCells : layoutdb::TemplateFrameCells;
    clsQuorlan& q = LayoutQuorlan();
    QuorlanRecordset sheets, rows;
    int error = 0;
    if (q.OpenTable(sheetTable, sheets, error) != QrOk || q.OpenTable(rowTable, rows, error) != QrOk) {
        q.CloseTable(rowTable);
        q.CloseTable(sheetTable);
        return false;
    }
    bool result = true;
    const double rate = m_layout.Rate(), mm = layoutdb::kTwipsPerMm * rate;
    const Layout::Corners frame = m_layout.FrameCorners();
    const QVariantList keys{m_layout.LayoutCD(), m_layout.LRType(), qint16(m_layout.FrameCD())};
    auto matches = [&](const QuorlanRecordset& rs) {
        return field(rs, "レイアウトコード").toInt() == m_layout.LayoutCD() && field(rs, "左右タイプ").toInt() == m_layout.LRType() &&
               field(rs, "フレームコード").toInt() == m_layout.FrameCD();
    };
    if (q.SeekFirst(sheetTable, sheets, keys) == QrOk) {
        do {
            if (sheets->isEOF()) break;
            if (!matches(sheets)) continue;
            Sheet s;
            const QVariant border = field(sheets, "枠線有無"), width = field(sheets, "枠線太さ");
            s.border = border.isNull() ? true : border.toInt() != 0;
            s.lineWidth = width.isNull() ? 1 : width.toInt();
            s.lineColor = field(sheets, "枠線線色").toInt();
            s.lineType = field(sheets, "枠線線種").toInt();
            const int number = field(sheets, "表№").toInt();
            const double l = field(sheets, "左上Ｘ座標").toDouble(), t = field(sheets, "左上Ｙ座標").toDouble();
            s.left = frame.ulx + l * mm;
            s.top = frame.uly + t * mm;
            s.width = (field(sheets, "右下Ｘ座標").toDouble() - l) * mm;
            s.height = (field(sheets, "右下Ｙ座標").toDouble() - t) * mm;
            s.titleX = s.left + field(sheets, "タイトル幅").toDouble() * mm;
            bool any = false;
            if (q.SeekFirst(rowTable, rows, keys) == QrOk) {
                do {
                    if (rows->isEOF()) break;
                    if (!matches(rows)) continue;
                    any = true;
                    if (field(rows, "表№").toInt() == number) s.rowHeights << field(rows, "行高さ").toDouble() * mm;
                } while (q.MoveRecord(rowTable, QrMoveNext, rows) == QrOk);
            }
            if (!any) {
                MessageBoxEx(QStringLiteral("ＤＢ読込みエラー：") + QStringLiteral("\r\n") + QStringLiteral("テーブルのオープンに失敗しました"),
                             MB_OK | MB_ICONWARNING, windowTitle(), this);
                result = false;
            }
            m_sheets << s;
        } while (q.MoveRecord(sheetTable, QrMoveNext, sheets) == QrOk);
    }
    q.CloseTable(rowTable);
    q.CloseTable(sheetTable);
    return result;
}

void frmLayout::DrawPreviewSheets(QPainter& p, int frame)
{
    p.save();
    const double rate = m_layout.Rate();
    for (int i = 0; i < m_sheets.size(); ++i) {
        const Sheet& s = m_sheets[i];
        if (frame == 1) {
            TextStyle font;
            font.fontName = QStringLiteral("ＭＳ 明朝");
            font.height = float(rate * 480);
            font.alignment = 262;
            DrawFontText(p, s.left + s.width / 2, s.top + s.height / 2, font, QStringLiteral("表") + QString::number(i + 1));
        }
        QPen pen;
        pen.setCosmetic(true);
        if (s.border) {
            pen.setStyle(penStyleOf(s.lineType));
            pen.setWidth(std::max(1, s.lineWidth));
            pen.setColor(StoredColor(s.lineColor));
        } else {
            pen.setStyle(Qt::DotLine);
            pen.setWidth(1);
            pen.setColor(vbColor(0xC0C0C0));
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(s.left, s.top, s.width, s.height));
        double y = s.top;
        for (const double h : s.rowHeights) {
            y += h;
            p.drawLine(QPointF(s.left, y), QPointF(s.left + s.width, y));
        }
        p.drawLine(QPointF(s.titleX, s.top), QPointF(s.titleX, s.top + s.height));
    }
    p.restore();
}

void frmLayout::SetHeader(QPainter& p, const TextStyle& font)
{
    const int table = m_layout.LayoutCD() >= 100 ? layoutdb::UserHeaders : layoutdb::TemplateHeaders;
    clsQuorlan& q = LayoutQuorlan();
    QuorlanRecordset rs;
    int error = 0;
    if (q.OpenTable(table, rs, error) != QrOk) return;
    const double mm = layoutdb::kTwipsPerMm * m_layout.Rate();
    if (q.SeekFirst(table, rs, {m_layout.LayoutCD(), m_layout.LRType()}) == QrOk) {
        do {
            if (rs->isEOF() || field(rs, "レイアウトコード").toInt() != m_layout.LayoutCD() ||
                field(rs, "左右タイプ").toInt() != m_layout.LRType() || field(rs, "ヘッダー№").toInt() != 1)
                break;
            const double x1 = field(rs, "左上Ｘ座標").toDouble() * mm, y1 = field(rs, "左上Ｙ座標").toDouble() * mm;
            const double x2 = field(rs, "右下Ｘ座標").toDouble() * mm, y2 = field(rs, "右下Ｙ座標").toDouble() * mm;
            p.setPen(blackPen());
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
            DrawFontText(p, std::nearbyint(x1 + (x2 - x1) / 2), std::nearbyint(y1 + (y2 - y1) / 3), font,
                         field(rs, "ヘッダー名").toString());
        } while (q.MoveRecord(table, QrMoveNext, rs) == QrOk);
    }
    q.CloseTable(table);
}

bool frmLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == m_vsb) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_cmdSelect->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    const int i = m_entries.indexOf(static_cast<QPushButton*>(watched));
    if (i < 0) return QDialog::eventFilter(watched, event);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
        optLayout_KeyDown(i, key);
        return true;
    default: return QDialog::eventFilter(watched, event);
    }
}

void frmLayout::optLayout_KeyDown(int i, int key)
{
    const int last = int(m_entries.size()) - 1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter goes on to 選択, whose own Return then chooses; on 新規作成 it stays.
        if (m_current != m_count) m_cmdSelect->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Right) {
        if (i == 0) {
            m_vsb->setValue(m_vsb->maximum());
            pressEntry(last);
        } else {
            if (m_entries[i - 1]->isHidden() && m_vsb->isEnabled()) m_vsb->setValue(m_vsb->value() - 1);
            pressEntry(i - 1);
        }
    } else {
        if (i == last) {
            m_vsb->setValue(m_vsb->minimum());
            pressEntry(0);
        } else {
            if (m_entries[i + 1]->isHidden() && m_vsb->isEnabled()) m_vsb->setValue(m_vsb->value() + 1);
            pressEntry(i + 1);
        }
    }
}

void frmLayout::cmdSelect_Click()
{
    if (m_current >= m_count) {
        mnuL_New_Click();
        return;
    }
    storeLayoutCode(m_current + 1);
    m_layout.SetLayout(m_current);
    if (GetCmdMode() == 2 && !CheckRefFigureCount(m_layout, windowTitle(), this)) {
        if (QPushButton* b = entry(m_current)) b->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_status = 1;
    accept();
}

void frmLayout::cmdEnd_Click() { reject(); }

void frmLayout::cmdMake_Click()
{
    setEnabled(false);
    if (const LayoutEditorRunner& editor = LayoutEditor()) editor(this, m_editIndex, m_editName);
    QGuiApplication::restoreOverrideCursor();
    setEnabled(true);
}

bool frmLayout::lockForChange(bool forEntry, bool* reread, bool actsOnEntry)
{
    const bool onEntry = m_current < m_count;
    Layout::ListEntry chosen;
    if (onEntry) chosen = m_layout.entries()[size_t(m_current)];
    // What the chosen layout is on the copy it was chosen on: the same number on the server's
    // copy read meanwhile may be another layout (another user's new one takes the next number too).
    const bool user = onEntry && forEntry && actsOnEntry && chosen.LayoutCD >= layoutdb::kFirstUserCode;
    const QByteArray print = user ? m_layout.EntryPrint(chosen.LayoutCD) : QByteArray();
    const QString id = user ? m_layout.EntryId(chosen.LayoutCD) : QString();
    const bool unsent = user && m_layout.EntryUnsent(chosen.LayoutCD);
    const bool locked = m_layout.SetLayoutDBLock();
    const bool anew = m_layout.takeLibraryReread();
    if (reread) *reread = anew;
    if (!anew) return locked;
    // What the list shows is this computer's old copy: the server's is shown instead.
    InitForm();
    if (!onEntry || !forEntry) {
        if (!onEntry && m_count > 1) pressEntry(m_count);
        return locked;
    }
    const QString title = windowTitle();
    // This computer's save that never reached the server went aside with the rest of it: what the
    // server's copy holds under its number is not it.
    const auto keptAside = [&] {
        if (!locked) return false;
        const QString set = m_layout.keptAsideNow();
        MessageBoxEx(QStringLiteral("レイアウト「%1」は、このパソコンで保存した後にサーバーへ保存されていなかったため、").arg(chosen.LayoutNM) +
                         (set.isEmpty() ? QStringLiteral("「未送信」フォルダーに残しています。")
                                        : QStringLiteral("「未送信」フォルダー「%1」に残しました。").arg(set)) +
                         QLatin1Char('\r') + QStringLiteral("選んだ操作は行いませんでした。「未送信から戻す」でレイアウトDBへ戻してから、もう一度操作して下さい。"),
                     MB_OK | MB_ICONINFORMATION, title, this);
        return false;
    };
    if (unsent && !m_layout.keptAsideNow().isEmpty()) return keptAside();
    for (int i = 0; i < m_count; ++i) {
        const Layout::ListEntry& e = m_layout.entries()[size_t(i)];
        if (e.LayoutCD != chosen.LayoutCD || e.LRType != chosen.LRType) continue;
        if (i > 8 && m_vsb->isEnabled()) m_vsb->setValue(std::min(i, m_vsb->maximum()));
        pressEntry(i);
        // The same rows under another identity: deleted and made again meanwhile, another layout.
        const QString idNow = user ? m_layout.EntryId(chosen.LayoutCD) : QString();
        if (!user || (m_layout.EntryPrint(chosen.LayoutCD) == print && (id.isEmpty() || idNow.isEmpty() || id == idNow))) return locked;
        if (unsent) return keptAside();
        // Changed on the server since this copy was read: the change asked for was chosen on what
        // the layout was then, and is not made on what it is now.
        if (locked)
            MessageBoxEx(QStringLiteral("レイアウト「%1」は、他のユーザーが変更しています。").arg(chosen.LayoutNM) + QLatin1Char('\r') +
                             QStringLiteral("選んだ操作は行いませんでした。変更後のレイアウトを確かめてから、もう一度操作して下さい。"),
                         MB_OK | MB_ICONINFORMATION, title, this);
        return false;
    }
    if (unsent) return keptAside();
    if (locked)
        MessageBoxEx(QStringLiteral("レイアウト「%1」は、他のユーザーが削除しています。").arg(chosen.LayoutNM), MB_OK | MB_ICONINFORMATION,
                     title, this);
    return false;
}

void frmLayout::mnuL_New_Click()
{
    // A new layout is made whatever became of the one chosen.
    if (!lockForChange(true, nullptr, false)) return;
    m_editIndex = m_count;
    if (m_current < m_count) storeLayoutCode(m_current + 1);
    m_editName.clear();
    cmdMake_Click();
    InitForm();
}

void frmLayout::mnuL_Make_Click()
{
    if (m_current >= m_count || !lockForChange()) return;
    m_editIndex = m_current;
    m_editName.clear();
    cmdMake_Click();
    InitForm();
}

void frmLayout::mnuL_Edit_Click()
{
    if (m_current >= m_count || m_layout.entries()[size_t(m_current)].LayoutCD < 100 || !lockForChange()) return;
    m_editIndex = m_current;
    storeLayoutCode(m_current + 1);
    m_layout.SetLayout(m_current);
    m_editName = m_layout.LayoutNM();
    const int current = m_current;
    cmdMake_Click();
    InitForm();
    if (current < m_count) pressEntry(current);
}

void frmLayout::mnuL_Del_Click()
{
    if (m_current >= m_count || !lockForChange()) return;
    m_layout.SetLayout(m_current);
    if (m_layout.LayoutCD() < 100) return;
    const QString text = QStringLiteral("レイアウトデータを削除します。") + QLatin1Char('\r') + QStringLiteral("レイアウト名　") + m_layout.LayoutNM();
    if (MessageBoxEx(text, MB_YESNO | MB_ICONINFORMATION, windowTitle(), this) != IDYES) return;
    m_layout.setSaveFlg(true);
    m_layout.subDelete_Data(m_layout.LayoutCD(), m_layout.LRType(), m_layout.entries()[size_t(m_current)].SizeCD, 1);
    m_layout.KeepSaved();
    InitForm();
}

namespace {
// What a kept change is, in the question and its failure.
QString keptWhat(const Layout::KeptLayout& k)
{
    switch (k.kind) {
    case Layout::KeptLayout::Layout: return QStringLiteral("レイアウト");
    case Layout::KeptLayout::Header: return QStringLiteral("ヘッダー");
    case Layout::KeptLayout::Picture: return QStringLiteral("固定画像");
    case Layout::KeptLayout::LayoutDeletion: return QStringLiteral("レイアウトの削除");
    case Layout::KeptLayout::HeaderDeletion: return QStringLiteral("ヘッダーの削除");
    }
    return QString();
}

QString keptQuestion(const Layout::KeptLayout& k)
{
    const bool header = k.kind == Layout::KeptLayout::Header || k.kind == Layout::KeptLayout::HeaderDeletion;
    const QString label = k.kind == Layout::KeptLayout::Picture ? QStringLiteral("ファイル名　") : header ? QStringLiteral("ヘッダー名　") : QStringLiteral("レイアウト名　");
    const QString unknown = header ? QStringLiteral("\r（このパソコンで変更したヘッダーか、他のユーザーが削除または変更したヘッダーかは分かりません。）")
                            : k.kind == Layout::KeptLayout::Picture
                                ? (k.libraryHasIt ? QStringLiteral("\r（このパソコンで変更した固定画像か、他のユーザーが変更した固定画像かは分かりません。"
                                                                   "「はい」を選ぶと、レイアウトDBの固定画像は残し、このパソコンの固定画像を別の名前で戻します。）")
                                                  : QStringLiteral("\r（このパソコンで変更した固定画像か、他のユーザーが変更した固定画像かは分かりません。）"))
                                                                    : QStringLiteral("\r（このパソコンで変更したレイアウトか、他のユーザーが削除または変更したレイアウトかは分かりません。）");
    // What another user did to it since, by name: a take-back never goes over it.
    const QString what = k.kind == Layout::KeptLayout::Picture ? QStringLiteral("固定画像") : header ? QStringLiteral("ヘッダー") : QStringLiteral("レイアウト");
    QString since;
    const bool deletion = k.kind == Layout::KeptLayout::LayoutDeletion || k.kind == Layout::KeptLayout::HeaderDeletion;
    if (deletion && k.since == Layout::KeptLayout::ChangedSince)
        since = QStringLiteral("\r（%1「%2」は、その後に他のユーザーが変更したため、削除していません。「はい」を選ぶと、変更後の%1を削除します。「いいえ」を選ぶと、削除せずに残します。）").arg(what, k.name);
    else if (deletion && k.since == Layout::KeptLayout::RemadeSince)
        since = QStringLiteral("\r（%1「%2」は、その後に他のユーザーが削除して作り直したため、削除していません。「はい」を選ぶと、作り直した%1を削除します。「いいえ」を選ぶと、削除せずに残します。）").arg(what, k.name);
    else if (k.since == Layout::KeptLayout::ChangedSince)
        since = k.kind == Layout::KeptLayout::Picture
                    ? QStringLiteral("\r（%1「%2」は、その後に他のユーザーが変更しています。「はい」を選ぶと、他のユーザーの%1は残し、このパソコンの%1を別の名前で戻します。）").arg(what, k.name)
                    : QStringLiteral("\r（%1「%2」は、その後に他のユーザーが変更しています。「はい」を選ぶと、他のユーザーの%1は残し、このパソコンの%1を別の%1として戻します。）").arg(what, k.name);
    else if (k.since == Layout::KeptLayout::DeletedSince && k.answersUnknown)
        since = QStringLiteral("\r（%1「%2」は、その後にレイアウトDBから削除されています。他のユーザーが削除したか、このパソコンで一度レイアウトDBへ戻した後に削除したかは分かりません。"
                               "「はい」を選ぶと、もう一度戻します。「いいえ」を選ぶと、戻しません。）")
                    .arg(what, k.name);
    else if (k.since == Layout::KeptLayout::DeletedSince)
        since = QStringLiteral("\r（%1「%2」は、その後に他のユーザーが削除しています。）").arg(what, k.name);
    // A set of an earlier build noted no take-back: said plainly before はい can bring back what the
    // user took back and deleted since.
    const QString takenBack =
        k.answersUnknown && k.since != Layout::KeptLayout::DeletedSince
            ? QStringLiteral("\r（このパソコンで一度レイアウトDBへ戻した後に削除した%1かどうかも分かりません。削除した%1の場合、「はい」を選ぶともう一度戻ります。）").arg(what)
            : QString();
    // The pictures of an entry to be deleted that another user replaced since: said before はい.
    if (!k.picturesSince.isEmpty())
        since += QStringLiteral("\r（%1「%2」の固定画像「%3」は、その後に他のユーザーが変更しています。）").arg(what, k.name, k.picturesSince.join(QStringLiteral("」「")));
    return QStringLiteral("「未送信」フォルダー「%1」に残した%2を、レイアウトDBへ戻しますか？").arg(k.set, keptWhat(k)) + QLatin1Char('\r') + label + k.name + since +
           (k.originUnknown ? unknown : QString()) + takenBack;
}
}  // namespace

void frmLayout::mnuL_TakeBack_Click()
{
    // Read off the window thread: the command is not started again meanwhile.
    if (m_takingBack) return;
    m_takingBack = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_takingBack};
    // Offered one by one, oldest first: yes takes it back, no refuses it (neither is asked again),
    // cancel ends. After each take-back the rest is judged against the library as it now stands.
    std::vector<Layout::KeptLayout> kept = m_layout.KeptLayouts();
    if (kept.empty()) {
        MessageBoxEx(QStringLiteral("「未送信」フォルダーに、レイアウトDBへ戻すレイアウトはありません。"), MB_OK | MB_ICONINFORMATION, windowTitle(), this);
        return;
    }
    bool reread = false;
    if (!lockForChange(false, &reread)) return;
    // The library read anew: the sets are judged against what it holds now.
    if (reread) {
        kept = m_layout.KeptLayouts();
        if (kept.empty()) {
            MessageBoxEx(QStringLiteral("「未送信」フォルダーに、レイアウトDBへ戻すレイアウトはありません。"), MB_OK | MB_ICONINFORMATION, windowTitle(), this);
            return;
        }
    }
    bool taken = false;
    while (!kept.empty()) {
        const Layout::KeptLayout k = kept.front();
        kept.erase(kept.begin());
        // One that may be what this computer deleted itself is brought back only when chosen.
        const bool mayBeDeletedHere = k.since == Layout::KeptLayout::DeletedSince && k.answersUnknown;
        const int answer =
            MessageBoxEx(keptQuestion(k), MB_YESNOCANCEL | MB_ICONQUESTION | (mayBeDeletedHere ? MB_DEFBUTTON2 : MB_DEFBUTTON1), windowTitle(), this);
        if (answer == IDCANCEL) break;
        if (answer != IDYES) {
            m_layout.AnswerKept(k);
            continue;
        }
        QString why;
        if (!m_layout.TakeBackKept(k, &why)) {
            MessageBoxEx(QStringLiteral("%1「%2」をレイアウトDBへ戻せませんでした。").arg(keptWhat(k), k.name) + QLatin1Char('\r') + why,
                         MB_OK | MB_ICONERROR, windowTitle(), this);
            break;
        }
        taken = true;
        kept = m_layout.KeptLayouts();
    }
    if (taken) InitForm();
}

#include "moc_frmlayout.cpp"
