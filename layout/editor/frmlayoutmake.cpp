#include "frmlayoutmake.h"

#include "picturebounds.h"
#include "windowkeysfirst.h"
#include "frmcreatecoord.h"
#include "frmlayoutchoice.h"
#include "modalrun.h"

#include "layout.h"
#include "layoutpanellists.h"
#include "layoutquorlan.h"
#include "layoutselect.h"
#include "layouttables.h"
#include "layoututil.h"
#include "messagebox.h"
#include "recordset.h"
#include "registry.h"
#include "zave.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

using namespace layoutedit;

namespace {
const QString kSettingsApp = QStringLiteral("土木ペルシモ設定値");
const QString kEnvironment = QStringLiteral("Environment");
constexpr int kTwipsPerPixel = 15;

// Numbers in captions carry a leading blank when not negative.
QString numberText(qint64 n) { return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n); }
}  // namespace

frmLayoutMake::frmLayoutMake(QWidget* parent) : frmLayoutMake(TheLayout(), LayoutQuorlan().GetUserFolder(), parent) {}

frmLayoutMake::frmLayoutMake(Layout& layout, const QString& userFolder, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_userFolder(userFolder), m_backup(userFolder)
{
    setWindowTitle(QStringLiteral("レイアウト作成"));
    // Header pictures are drawn however large a camera or scanner made them.
    AllowLargePictures();
    buildWindow();
    buildFreeTextEditor();
    // The edit menu's keys act on the layout even while a text box has the focus.
    WindowKeysFirst::install(this);
    // The printer's margins; without a printer they stay 0.
    GetPrnMargin(m_marginTop, m_marginBottom, m_marginLeft, m_marginRight);
    InitCombos();
}

frmLayoutMake::~frmLayoutMake() = default;

void frmLayoutMake::buildWindow()
{
    resize(11820 / kTwipsPerPixel, 8350 / kTwipsPerPixel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    outer->addLayout(row, 1);

    m_menus = new QMenuBar(this);
    QMenu* file = m_menus->addMenu(QStringLiteral("ﾌｧｲﾙ（&F）"));
    QAction* read = file->addAction(QStringLiteral("ﾚｲｱｳﾄ参照(&F)"));
    read->setObjectName(QStringLiteral("mnuF_Read"));
    connect(read, &QAction::triggered, this, &frmLayoutMake::mnuF_Read_Click);
    file->addSeparator();
    QAction* header = file->addAction(QStringLiteral("ヘッダー編集（&H）"));
    header->setObjectName(QStringLiteral("mnuF_Header"));
    connect(header, &QAction::triggered, this, &frmLayoutMake::mnuF_Header_Click);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("終了（&X）"));
    quit->setObjectName(QStringLiteral("mnuF_Quit"));
    connect(quit, &QAction::triggered, this, &frmLayoutMake::ConfirmQuit);
    outer->setMenuBar(m_menus);
    buildEditMenus();
    // The toolbar stands left of the paper, so the panel keeps its height; the window grows by it.
    m_toolbar->setOrientation(Qt::Vertical);
    row->addWidget(m_toolbar);
    resize(width() + m_toolbar->sizeHint().width(), height());

    m_scene = new LayoutPaperScene(this);
    m_scene->setUserFolder(m_userFolder);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("fraBack"));
    m_view->setBackgroundBrush(palette().color(QPalette::Mid));
    // Outlines stay one crisp pixel in their own colour, as the controls they stand for.
    m_view->setRenderHint(QPainter::Antialiasing, false);
    m_view->setFixedSize(int(kBackWidth / kTwipsPerPixel) + 4, int(kBackHeight / kTwipsPerPixel) + 4);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
    row->addWidget(m_view);
    m_view->viewport()->installEventFilter(this);

    auto* side = new QVBoxLayout;
    row->addLayout(side, 1);
    m_stbData = new QTabWidget(this);
    m_stbData->setObjectName(QStringLiteral("stbData"));
    m_stbData->addTab(buildPaperPage(), QStringLiteral("基本"));
    m_stbData->addTab(buildHeadFootPage(), QStringLiteral("ﾍｯﾀﾞｰ/ﾌｯﾀｰ"));
    m_stbData->addTab(buildXmlPage({1, 2, 3, 4, 5, 6, 7, 17, 18}), QStringLiteral("XML連携1"));
    m_stbData->addTab(buildXmlPage({8, 9, 10, 11, 12, 13, 14, 15, 16}), QStringLiteral("XML連携2"));
    m_stbData->addTab(buildXmlPage({19, 20, 21, 22, 23}), QStringLiteral("XML連携3"));
    side->addWidget(m_stbData, 1);
    m_cmdEnd = new QPushButton(QStringLiteral("終了"), this);
    m_cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    // Enter belongs to the fields (it moves on); it must not press 終了.
    m_cmdEnd->setAutoDefault(false);
    connect(m_cmdEnd, &QPushButton::clicked, this, &frmLayoutMake::ConfirmQuit);
    m_cmdEnd->installEventFilter(this);
    side->addWidget(m_cmdEnd);

    m_status = new QStatusBar(this);
    m_stName = new QLabel(m_status);
    m_stPaper = new QLabel(m_status);
    m_stStyle = new QLabel(m_status);
    m_stName->setObjectName(QStringLiteral("LayoutNM"));
    m_stPaper->setObjectName(QStringLiteral("PaperSize"));
    m_stStyle->setObjectName(QStringLiteral("PaperStyle"));
    m_status->addWidget(m_stName, 1);
    m_status->addWidget(m_stPaper);
    m_status->addWidget(m_stStyle);
    outer->addWidget(m_status);
    connect(m_cmbFrameDir, &QComboBox::activated, this, &frmLayoutMake::cmbData06_01_Click);
    connect(m_cmbPaper, &QComboBox::activated, this, &frmLayoutMake::cmbData02_01_Click);
    connect(m_cmbDirection, &QComboBox::activated, this, &frmLayoutMake::cmbData02_02_Click);
    // In the panel's fields Enter acts as Tab.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::returnPressed, this, [this, e] { FocusNextControl(this, e); });
    wirePanelEvents();
}

QString frmLayoutMake::layoutCodeText() const { return m_lblData01_01->text(); }

void frmLayoutMake::subForm_Set()
{
    if (!BeginLayoutEdit()) return;
    exec();
}

void frmLayoutMake::readRounding()
{
    const QString rounding = GetProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("L丸め設定"));
    if (rounding.isEmpty()) {
        m_snapUnit = 2;
        m_snapOn = true;
        return;
    }
    if (TrimAtNull(rounding) != QStringLiteral("1")) {
        m_snapUnit = 0;
        m_snapOn = false;
        return;
    }
    QString coord = GetProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("Layout_CreateCoord"));
    if (coord.contains(QLatin1Char(','))) {
        coord = coord.left(1);
        SaveProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("Layout_CreateCoord"), coord);
    }
    bool ok = false;
    const int grid = TrimAtNull(coord).toInt(&ok);
    // A value the rounding dialog never writes gets its default, the 5 mm grid.
    m_snapUnit = ok && grid >= 0 && grid <= 2 ? grid + 1 : 2;
    m_snapOn = true;
}

void frmLayoutMake::mnuV_CreateCoord_Click()
{
    frmCreateCoord dialog(this);
    dialog.setLayoutFlg(true);
    layoutdialogs::RunModal(dialog);
    // Read again as the dialog left them; here a missing value switches rounding off.
    if (TrimAtNull(GetProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("L丸め設定"))) != QStringLiteral("1")) {
        m_snapUnit = 0;
        m_snapOn = false;
        return;
    }
    bool number = false;
    const int grid = TrimAtNull(GetProfileSetting(kSettingsApp, kEnvironment, QStringLiteral("Layout_CreateCoord"))).toInt(&number);
    // A unit the dialog never writes: the 5 mm grid, as at the start.
    m_snapUnit = number && grid >= 0 && grid <= 2 ? grid + 1 : 2;
    m_snapOn = true;
}

bool frmLayoutMake::readPaper(int sizeCode, Paper& p)
{
    // sizeCode 0: the A4 portrait row of the size table, else its first row.
    QuorlanRecordset& sizes = m_layout.recordset(layoutdb::Sizes);
    bool found = false;
    if (sizes && LayoutQuorlan().MoveRecord(layoutdb::Sizes, QrMoveFirst, sizes) == QrOk) {
        bool first = true;
        do {
            const double h = sizes->value(QStringLiteral("縦サイズ")).toDouble(), w = sizes->value(QStringLiteral("横サイズ")).toDouble();
            const int code = sizes->value(QStringLiteral("サイズコード")).toInt();
            const bool wanted = sizeCode != 0 ? code == sizeCode : first || (h == 297 && w == 210);
            if (wanted) {
                p.sizeCode = qint16(code);
                p.sizeName = sizes->value(QStringLiteral("サイズ名")).toString();
                p.portrait = sizes->value(QStringLiteral("向き")).toInt() != 0;
                p.heightMm = h, p.widthMm = w;
                p.marginTop = sizes->value(QStringLiteral("上余白")).toDouble();
                p.marginBottom = sizes->value(QStringLiteral("下余白")).toDouble();
                p.marginLeft = sizes->value(QStringLiteral("左余白")).toDouble();
                p.marginRight = sizes->value(QStringLiteral("右余白")).toDouble();
                p.found = true;
                found = true;
                if (sizeCode != 0 || !first) break;
            }
            first = false;
        } while (LayoutQuorlan().MoveRecord(layoutdb::Sizes, QrMoveNext, sizes) == QrOk);
    }
    return found;
}

void frmLayoutMake::newLayout()
{
    m_edit = EditLayout{};
    Paper& p = m_edit.paper;
    readPaper(0, p);
    if (!p.found) p.heightMm = 297, p.widthMm = 210, p.portrait = true;
    fitPaper();
}

void frmLayoutMake::fitPaper()
{
    const Paper& p = m_edit.paper;
    qint32 mt = qint32(p.marginTop), mb = qint32(p.marginBottom), ml = qint32(p.marginLeft), mr = qint32(p.marginRight);
    GetPrnMargin(mt, mb, ml, mr);
    m_edit.centerX = 3.0;
    m_edit.centerY = p.heightMm / 2;
    const double lineW = p.widthMm - mr - ml;
    LiteralItem head;
    head.index = 2, head.align = 6, head.format = QStringLiteral("（なし）");
    head.rect = {double(ml), 10, lineW, 5};
    LiteralItem foot = head;
    foot.index = 12, foot.format = QStringLiteral("n/m");
    foot.rect.top = p.heightMm - 10 - 5;
    // Only the header and footer lines are paper-level here: the paper changes on an empty page.
    std::vector<LiteralItem> kept;
    for (const LiteralItem& l : m_edit.literals)
        if (l.index >= 100) kept.push_back(l);
    m_edit.literals = {head, foot};
    m_edit.literals.insert(m_edit.literals.end(), kept.begin(), kept.end());
    m_edit.header = LayoutHeaderCopy{};
    const double cx = kPunchLeft + kPunchSize / 2;
    m_edit.punches = {{cx, p.heightMm / 2 - 40}, {cx, p.heightMm / 2 + 40}};
    const double fh = (p.heightMm - (mb + mt + 10)) / (p.portrait ? 3 : 2);
    const double fw = (p.widthMm - (mr + ml + 10)) / (p.portrait ? 1 : 2);
    m_edit.frames = {{double(ml + 5), double(mt + 5), fw, fh}};
}

void frmLayoutMake::paperChanged()
{
    // The page starts again on the new paper: frame 1 at its default size and selected, the
    // copies laid out, the header and footer at their defaults, the XML links cleared, and the
    // undo history with this state as its only level.
    const int direction = m_cmbFrameDir->currentIndex();
    fitPaper();
    for (TextItem& t : m_edit.texts)
        for (TextRow& r : t.rows) r.xml = 0;
    showFields();
    m_cmbFrameDir->setCurrentIndex(direction);
    startEditing();
    m_elements.editKind = KindFrame;
    m_elements.selectedIndex = 1;
    ReplicateFrames();
    m_undo.restart(m_elements);
    UpdateEditMenus();
}

void frmLayoutMake::cmbData02_01_Click(int index)
{
    if (index < 0) return;
    Paper p = m_edit.paper;
    // A code the size table lacks leaves the paper as it was.
    if (readPaper(m_cmbPaper->itemData(index).toInt(), p)) m_edit.paper = p;
    paperChanged();
}

void frmLayoutMake::cmbData02_02_Click(int index)
{
    if (index < 0) return;
    Paper& p = m_edit.paper;
    const bool portrait = index == 0;
    // The turned paper has its own size code (the paper's + 100): a save under the portrait
    // code would reopen the layout portrait, its frames off the paper.
    const int code = m_cmbPaper->currentData().toInt() + (portrait ? 0 : 100);
    Paper turned = p;
    if (readPaper(code, turned) && turned.portrait == portrait) {
        p = turned;
    } else {
        if (portrait != (p.heightMm >= p.widthMm)) std::swap(p.heightMm, p.widthMm);
        p.sizeCode = qint16(code);
    }
    p.portrait = portrait;
    paperChanged();
}

bool frmLayoutMake::BeginLayoutEdit()
{
    QStringList names;
    const int count = m_layout.GetLayoutNM(names, 1);
    m_layoutEndCD = 100;
    for (const Layout::ListEntry& e : m_layout.entries()) m_layoutEndCD = std::max(m_layoutEndCD, e.LayoutCD);

    QString failed;
    if (!m_backup.Take(&failed))
        MessageBoxEx(QStringLiteral("固定画像の控えを作れませんでした。保存せずに終了しても固定画像は元に戻りません。\r\n") + failed,
                     MB_OK | MB_ICONINFORMATION, caption());
    m_txtName->clear();
    m_lblData01_01->clear();
    readRounding();

    m_firstShown = false;
    m_newLayout = (m_index < 0 || m_index >= count) && m_name.isEmpty();
    bool joined = false;
    if (m_index < 0 || m_index >= count) {
        newLayout();
    } else {
        if (!LoadEditLayout(m_layout, m_index, m_edit)) return false;
        if (!m_name.isEmpty()) {
            m_lblData01_01->setText(numberText(m_edit.layoutCode));
        } else {
            // A reference copy keeps the source's picture options: they are read after the clear.
            m_lblData01_01->setText(QStringLiteral(" "));
        }
        m_edit.name = m_name;
        m_txtName->setText(m_name);
        m_txtName->setCursorPosition(0);  // a long name shows its beginning
        joined = FramesJoined(m_edit.frames);
        ownHeaderPictures();
    }
    // Frames stored edge to edge were joined: the copies are laid out so again.
    action(QStringLiteral("mnuE_FraMarge"))->setChecked(joined);
    action(QStringLiteral("mnuP_FraMarge"))->setChecked(joined);
    // The header and footer lines are there as the panel shows them, also for a layout stored
    // without them; a save writes both.
    headFootLine(true);
    headFootLine(false);
    showFields();
    m_clip.reset();
    startEditing();
    SelectElement(KindFrame, 1);
    // A new layout starts with its frame copies laid out.
    if (m_index < 0 || m_index >= count) ReplicateFrames();
    return true;
}

void frmLayoutMake::cmdEnd_GotFocus()
{
    if (m_firstShown) return;
    m_firstShown = true;
    ReplicateFrames();
    UpdateEditMenus();
    if (!m_newLayout) return;
    // Asked once the focus has settled, not from inside the focus change.
    QMetaObject::invokeMethod(
        this,
        [this] {
            MessageBoxEx(QStringLiteral("用紙情報を最初に設定して下さい｡"), MB_OK | MB_ICONINFORMATION, caption(), this);
            m_stbData->setCurrentIndex(0);
            m_cmbPaper->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void frmLayoutMake::showFields()
{
    const Paper& p = m_edit.paper;
    m_cmbPaper->setCurrentIndex(SizeCodeToPaperIndex(p.sizeCode));
    m_cmbDirection->setCurrentIndex(p.portrait ? 0 : 1);
    // Whole millimetres, halves up.
    m_txtHeight->setText(numberText(qint64(std::floor(p.heightMm + 0.5))));
    m_txtWidth->setText(numberText(qint64(std::floor(p.widthMm + 0.5))));
    // Frame 2 to the right of frame 1 lays the copies out across.
    const auto& f = m_edit.frames;
    m_cmbFrameDir->setCurrentIndex(f.size() >= 2 && f[1].left - f[0].left > f[1].top - f[0].top ? 1 : 0);

    m_headComboLock = true;
    for (const bool header : {true, false}) {
        const LiteralItem* line = header ? m_edit.literal(1, 10) : m_edit.literal(11, 99);
        QComboBox* pos = header ? m_cmbHeadPos : m_cmbFootPos;
        QComboBox* content = header ? m_cmbHeadContent : m_cmbFootContent;
        QLineEdit* text = header ? m_txtHeadText : m_txtFootText;
        const int base = header ? 0 : 10;
        pos->setCurrentIndex(!line ? 1 : line->index == base + 1 ? 0 : line->index == base + 3 ? 2 : 1);
        content->setCurrentIndex(line ? HeadFootTextToCode(line->format.trimmed()) : (header ? 0 : 1));
        text->setText(line ? line->text : QString());
    }
    // A header line without a fixed content shows the layout's own header, found by its name.
    if (m_cmbHeadContent->currentIndex() == 0 && m_edit.header.present) selectHeaderEntry(m_edit.header.name);
    m_cmbHeadPos->setEnabled(m_cmbHeadContent->currentData().toInt() < 100);
    m_headComboLock = false;
    m_tlbHead->setEnabled(m_cmbHeadContent->currentData().toInt() < 100);
    enableTypedText();
    showPunchSpacing();

    m_stName->setText(m_txtName->text());
    m_stPaper->setText(m_cmbPaper->currentText());
    m_stStyle->setText(m_cmbDirection->currentText());
    EnablePaperFields();
    resetXmlLinks();
    fillXmlLinks();
    UpdateXmlLinkTabs();
}

void frmLayoutMake::RefreshPaper()
{
    m_scene->setLayout(m_edit);
    m_scene->Rebuild();
}

void frmLayoutMake::ConfirmQuit()
{
    const QuitAnswer answer = askQuit();
    if (answer == QuitAnswer::Stay || (answer == QuitAnswer::Save && !saveForQuit())) return;
    leave(answer == QuitAnswer::Save, true);
}

bool frmLayoutMake::SessionAskQuit()
{
    m_sessionQuit.reset();
    const QuitAnswer answer = askQuit();
    if (answer == QuitAnswer::Stay || (answer == QuitAnswer::Save && !saveForQuit())) return false;
    m_sessionQuit = answer == QuitAnswer::Save;
    return true;
}

void frmLayoutMake::SessionForgetQuit() { m_sessionQuit.reset(); }

bool frmLayoutMake::SessionFinishQuit()
{
    if (!m_sessionQuit) return false;
    // Nobody is there to read a word now: a put-back that fails leaves the backup where it is.
    leave(*std::exchange(m_sessionQuit, std::nullopt), false);
    return true;
}

frmLayoutMake::QuitAnswer frmLayoutMake::askQuit()
{
    if (m_edit.pictures.empty())
        return MessageBoxEx(QStringLiteral("保存せずに終了します。"), MB_OKCANCEL | MB_ICONINFORMATION, caption(), this) == IDOK ? QuitAnswer::Discard
                                                                                                                         : QuitAnswer::Stay;
    const int answer = MessageBoxEx(QStringLiteral("レイアウトのデータを登録しますか？"), MB_YESNOCANCEL | MB_ICONQUESTION, caption(), this);
    return answer == IDCANCEL ? QuitAnswer::Stay : answer == IDYES ? QuitAnswer::Save : QuitAnswer::Discard;
}

bool frmLayoutMake::saveForQuit()
{
    const QString name = TrimAtNull(m_txtName->text());
    if (name.isEmpty()) {
        MessageBoxEx(QStringLiteral("レイアウト名が未入力です。"), MB_OK | MB_ICONINFORMATION, caption(), this);
        m_stbData->setCurrentIndex(0);
        m_txtName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!CheckXmlLinks()) return false;
    applyXmlLinkCodes();
    // Templates (codes below 100) are read only everywhere: they are saved as new layouts.
    qint32 code = TrimAtNull(layoutCodeText()).toInt();
    if (code == 0) {
        code = m_layoutEndCD + 1;
    } else if (layoutdb::isTemplateCode(code)) {
        code = m_layoutEndCD + 1;
        MessageBoxEx(QStringLiteral("参照専用レイアウトです。新規登録をします。\r新レイアウトＮｏ ") + numberText(code),
                     MB_OK | MB_ICONINFORMATION, caption(), this);
    }
    m_edit.name = name;
    // The paper is saved as the panel lists it (a copy of a template too): the list's code,
    // the paper's + 100 when turned, and the centre at 3.0 and half the paper's height.
    if (const int listed = m_cmbPaper->currentData().toInt(); listed > 0) {
        m_edit.paper.sizeCode = qint16(listed + (m_cmbDirection->currentIndex() == 0 ? 0 : 100));
        m_edit.paper.sizeName = m_cmbPaper->currentText();
    }
    m_edit.centerX = 3.0;
    m_edit.centerY = TrimAtNull(m_txtHeight->text()).toDouble() / 2;
    // A refused save leaves the layout as it was and the editor open; the failure was shown.
    if (!SaveEditLayout(m_layout, m_edit, code)) return false;
    m_lblData01_01->setText(numberText(code));
    QStringList names;
    m_layout.GetLayoutNM(names, 1);
    m_index = m_layout.Layout_CD_Cnt(code, 1) + 1;
    m_name = name;
    ZaVESetRegData(QStringLiteral("レイアウトコード"), QString::number(m_index));
    m_backup.Discard();
    m_layout.setSaveFlg(true);
    m_layout.KeepSaved();
    m_saved = true;
    return true;
}

void frmLayoutMake::leave(bool saved, bool tell)
{
    if (!saved) {
        QString failed;
        if (!m_backup.Restore(&failed) && tell)
            MessageBoxEx(QStringLiteral("固定画像を元に戻せませんでした。控えは次のフォルダーに残っています。\r\n") + m_backup.backupFolder() +
                             QStringLiteral("\r\n") + failed,
                         MB_OK | MB_ICONWARNING, caption(), this);
    }
    m_quitting = true;
    done(saved ? QDialog::Accepted : QDialog::Rejected);
    hide();
    m_quitting = false;
}

void frmLayoutMake::mnuF_Read_Click()
{
    frmLayoutChoice chooser(m_layout, this);
    chooser.subForm_Fst(2);
    layoutdialogs::RunModal(chooser);
    const int index = chooser.Set_Index();
    m_layoutEndCD = std::max<qint32>(100, chooser.Layout_EndCD());
    if (index < 0) return;
    EditLayout loaded;
    if (!LoadEditLayout(m_layout, index, loaded)) return;
    // The chosen layout replaces the whole content; the name box keeps what the user typed.
    m_edit = std::move(loaded);
    m_edit.name = m_txtName->text();
    // A user layout taken as reference is saved as a new layout; a reference-only one (list
    // entries 0-6) under the number the editor was opened with.
    if (index > 6) m_lblData01_01->setText(QStringLiteral(" "));
    ownHeaderPictures();
    headFootLine(true);
    headFootLine(false);
    showFields();
    startEditing();
    m_elements.editKind = KindFrame;
    m_elements.selectedIndex = 1;
    ReplicateFrames();
    UpdateEditMenus();
}

void frmLayoutMake::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred once its frame is known, which is only when it is shown.
    if (!m_centred) CenterForm(this);
    m_centred = true;
}

void frmLayoutMake::closeEvent(QCloseEvent* event)
{
    if (m_quitting) {
        event->accept();
        return;
    }
    event->ignore();
    ConfirmQuit();
}

void frmLayoutMake::reject()
{
    if (m_quitting) {
        QDialog::reject();
        return;
    }
    ConfirmQuit();
}

#include "moc_frmlayoutmake.cpp"
