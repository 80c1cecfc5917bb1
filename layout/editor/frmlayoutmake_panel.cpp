// The editor's property panel: the paper, frame direction, header and footer pages with their
// lists, the header content list with the header library, the header command, and the three
// XML-link pages.
#include "frmlayoutmake.h"

#include "editelements.h"
#include "frmselecthead.h"
#include "modalrun.h"
#include "layoutpanellists.h"
#include "layoututil.h"
#include "messagebox.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QToolBar>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace layoutedit;

namespace {
// Shared by all frmLayoutMake windows, as it belongs to the file and not to an instance. While it
// is empty, mnuF_Header_Click runs frmSelectHead itself; a set runner replaces that dialog and
// must return the same status, where 1 means the header list has to be read again.
frmLayoutMake::HeaderChooserRunner g_headerChooser;

QString panelNumber(qint64 n) { return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n); }

QComboBox* dropDown(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    return c;
}

// Qt selects the first item added to an empty list, so a filled list ends on entry 0 despite the
// -1 set before the loop. The change signal fires on the way, which is why InitCombos fills under
// m_headComboLock.
void fillList(QComboBox* c, const ListEntries& entries)
{
    c->clear();
    c->setCurrentIndex(-1);
    for (const auto& [text, data] : entries) c->addItem(text, data);
}

// Tab position of the page whose frame is fraStbFrame6, the one starting with item 8. It has to
// agree with the order in which the tabs are added and with the table in stbData_Click.
constexpr int kRefFigureTab = 3;
}  // namespace

// Passing an empty runner brings the built-in dialog back.
void frmLayoutMake::SetHeaderChooserRunner(HeaderChooserRunner runner) { g_headerChooser = std::move(runner); }

// Builds the widgets only; their lists stay empty until InitCombos. The object names matter:
// wirePanelEvents and stbData_Click find the group boxes by "fraStbFrame" and a number, so a
// renamed box silently drops out of both.
QWidget* frmLayoutMake::buildPaperPage()
{
    auto* page = new QWidget(m_stbData);
    auto* v = new QVBoxLayout(page);
    auto* name = new QGroupBox(QStringLiteral("レイアウト名設定"), page);
    name->setObjectName(QStringLiteral("fraStbFrame1"));
    auto* nameForm = new QFormLayout(name);
    m_lblData01_01 = new QLabel(name);
    m_lblData01_01->setObjectName(QStringLiteral("lblData01_01"));
    // The label is in no layout row, so if shown it would lie over the form in the corner of the
    // group box.
    m_lblData01_01->hide();
    m_txtName = new QLineEdit(name);
    m_txtName->setObjectName(QStringLiteral("txtData01_02"));
    LimitTextLength(m_txtName, 30);
    nameForm->addRow(QStringLiteral("レイアウト名"), m_txtName);
    v->addWidget(name);

    auto* paper = new QGroupBox(QStringLiteral("用紙情報"), page);
    paper->setObjectName(QStringLiteral("fraStbFrame2"));
    auto* paperForm = new QFormLayout(paper);
    m_cmbPaper = dropDown(paper, QStringLiteral("cmbData02_01"));
    m_txtHeight = new QLineEdit(paper);
    m_txtHeight->setObjectName(QStringLiteral("txtData02_03"));
    m_txtWidth = new QLineEdit(paper);
    m_txtWidth->setObjectName(QStringLiteral("txtData02_04"));
    m_cmbDirection = dropDown(paper, QStringLiteral("cmbData02_02"));
    paperForm->addRow(QStringLiteral("用紙タイプ"), m_cmbPaper);
    paperForm->addRow(QStringLiteral("用紙 縦サイズ"), m_txtHeight);
    paperForm->addRow(QStringLiteral("用紙 横サイズ"), m_txtWidth);
    paperForm->addRow(QStringLiteral("用紙方向"), m_cmbDirection);
    v->addWidget(paper);

    // These rows belong to the page and not to a numbered frame, so the enabling and disabling in
    // stbData_Click does not reach them.
    auto* frames = new QFormLayout;
    m_cmbFrameDir = dropDown(page, QStringLiteral("cmbData06_01"));
    frames->addRow(QStringLiteral("フレーム方向"), m_cmbFrameDir);
    // The punch spacing stays hidden: it holds what loading and a new paper set and a save stores.
    m_cmbPunch = dropDown(page, QStringLiteral("cmbData05_01"));
    m_cmbPunch->addItem(QStringLiteral("任意"), 0);
    m_cmbPunch->addItem(QStringLiteral("標準間隔"), 1);
    // Set after the items are added, since adding the first one selects it. The signal is
    // connected further down, so neither step runs cmbData05_01_Click, which would place holes in
    // the layout.
    m_cmbPunch->setCurrentIndex(-1);
    m_txtPunch = new QLineEdit(QStringLiteral("80"), page);
    m_txtPunch->setObjectName(QStringLiteral("txtData05_02"));
    auto* punchLabel = new QLabel(QStringLiteral("パンチ穴間隔"), page);
    auto* spacingLabel = new QLabel(QStringLiteral("任意間隔入力"), page);
    frames->addRow(punchLabel, m_cmbPunch);
    frames->addRow(spacingLabel, m_txtPunch);
    for (QWidget* w : std::initializer_list<QWidget*>{m_cmbPunch, m_txtPunch, punchLabel, spacingLabel}) w->hide();
    connect(m_cmbPunch, &QComboBox::currentIndexChanged, this, &frmLayoutMake::cmbData05_01_Click);
    v->addLayout(frames);
    v->addStretch(1);
    return page;
}

// One pass of the loop builds the header box, the next the footer box, with the same widgets and
// wiring. The header flag picks the names and the members, and the lambdas capture it by value so
// that each signal later reaches the right line.
QWidget* frmLayoutMake::buildHeadFootPage()
{
    auto* page = new QWidget(m_stbData);
    auto* v = new QVBoxLayout(page);
    for (const bool header : {true, false}) {
        auto* box = new QGroupBox(header ? QStringLiteral("ヘッダー設定") : QStringLiteral("フッター設定"), page);
        box->setObjectName(header ? QStringLiteral("fraStbFrame3") : QStringLiteral("fraStbFrame4"));
        auto* form = new QFormLayout(box);
        const QString n = header ? QStringLiteral("03") : QStringLiteral("04");
        QComboBox* pos = dropDown(box, QStringLiteral("cmbData") + n + QStringLiteral("_01"));
        QComboBox* content = dropDown(box, QStringLiteral("cmbData") + n + QStringLiteral("_02"));
        auto* text = new QLineEdit(box);
        text->setObjectName(QStringLiteral("txtData") + n + QStringLiteral("_03"));
        LimitTextLength(text, 50);
        form->addRow(QStringLiteral("表示位置"), pos);
        form->addRow(QStringLiteral("表示内容"), content);
        form->addRow(QStringLiteral("入力文字"), text);
        // Font and colour of the line: they select it and run the font or colour command.
        auto* tools = new QToolBar(box);
        tools->setObjectName(header ? QStringLiteral("tlbHeadFoot_1") : QStringLiteral("tlbHeadFoot_2"));
        QAction* font = tools->addAction(QStringLiteral("ﾌｫﾝﾄ"));
        font->setObjectName(QStringLiteral("tlb_Font_") + QString::number(header ? 1 : 2));
        font->setToolTip(QStringLiteral("フォント設定"));
        QAction* colour = tools->addAction(QStringLiteral("色"));
        colour->setObjectName(QStringLiteral("tlb_Color_") + QString::number(header ? 1 : 2));
        colour->setToolTip(QStringLiteral("色設定"));
        // cmdHeadFoot_Click takes one running number: 1 and 2 are the header's font and colour, 3
        // and 4 the footer's.
        const int base = header ? 0 : 2;
        connect(font, &QAction::triggered, this, [this, base] { cmdHeadFoot_Click(base + 1); });
        connect(colour, &QAction::triggered, this, [this, base] { cmdHeadFoot_Click(base + 2); });
        form->addRow(QString(), tools);
        (header ? m_tlbHead : m_tlbFoot) = tools;
        v->addWidget(box);
        (header ? m_cmbHeadPos : m_cmbFootPos) = pos;
        (header ? m_cmbHeadContent : m_cmbFootContent) = content;
        (header ? m_txtHeadText : m_txtFootText) = text;
        // The lock is tested here as well as in headFootChanged, because hideHandles has no test
        // of its own and would redraw the paper while the lists are being filled.
        connect(pos, &QComboBox::currentIndexChanged, this, [this, header] {
            if (m_headComboLock) return;
            headFootChanged(header);
            hideHandles();
        });
        connect(text, &QLineEdit::textChanged, this, [this, header] { headFootChanged(header); });
        // The header goes through cmbHeadContent_Click, which first exchanges the header copy and
        // its picture files and then calls headFootContentChanged(true). The footer has no such
        // copy and goes there directly.
        if (header)
            connect(content, &QComboBox::currentIndexChanged, this, &frmLayoutMake::cmbHeadContent_Click);
        else
            connect(content, &QComboBox::currentIndexChanged, this, [this] { headFootContentChanged(false); });
    }
    v->addStretch(1);
    return page;
}

// Builds one page of XML links. Each item takes two grid lines: its caption with the text list,
// then its row list, or two row lists for a range. The items must not be empty, as the first one
// decides the frame number.
QWidget* frmLayoutMake::buildXmlPage(const std::vector<int>& items)
{
    auto* scroll = new QScrollArea(m_stbData);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; the scroll area takes ownership in setWidget at the end.
    auto* box = new QGroupBox(QStringLiteral("ＸＭＬ連携設定"));
    const int frame = items.front() == 1 ? 5 : items.front() == 8 ? 6 : 7;
    box->setObjectName(QStringLiteral("fraStbFrame%1").arg(frame));
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    int line = 0;
    for (const int item : items) {
        auto* caption = new QLabel(XmlItemCaption(item), box);
        caption->setObjectName(QStringLiteral("lblAlbm_%1").arg(item));
        QComboBox* text = dropDown(box, QStringLiteral("cmbText_%1").arg(item));
        text->setProperty("xmlItem", item);
        text->installEventFilter(this);
        grid->addWidget(caption, line, 0);
        grid->addWidget(text, line, 1);
        ++line;
        auto* rows = new QHBoxLayout;
        rows->setSpacing(3);
        rows->addSpacing(16);
        const int first = XmlItemToRowIndex(item);
        // A range uses two neighbouring row lists, first and first + 1. fillXmlLink relies on this
        // when it puts the end row into r + 1.
        const int lists = IsXmlRangeStartItem(item) ? 2 : 1;
        for (int k = 0; k < lists; ++k) {
            if (k == 1) rows->addWidget(new QLabel(QStringLiteral("～"), box));
            QComboBox* row = dropDown(box, QStringLiteral("cmbRow_%1").arg(first + k));
            row->setProperty("xmlRow", first + k);
            row->installEventFilter(this);
            // The width follows the minimum length of two characters and not the entries, so that
            // both lists of a range fit on a page that has no horizontal scroll bar.
            row->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            row->setMinimumContentsLength(2);
            rows->addWidget(row);
            rows->addWidget(new QLabel(QStringLiteral("行目"), box));
            m_cmbRow[size_t(first + k)] = row;
        }
        rows->addStretch(1);
        grid->addLayout(rows, line, 0, 1, 2);
        ++line;
        // Stored under the item number itself. UpdateXmlLinkTabs and resetXmlLinks use these
        // pointers without a null test, so every XML page must be built before either is called.
        m_lblAlbm[size_t(item)] = caption;
        m_cmbText[size_t(item)] = text;
    }
    // The empty line below the last item takes the spare height, which keeps the items together at
    // the top.
    grid->setRowStretch(line, 1);
    grid->setColumnStretch(1, 1);
    scroll->setWidget(box);
    return scroll;
}

// Fills the lists of the paper and the header and footer pages, so both pages must exist by then.
void frmLayoutMake::InitCombos()
{
    // Filling selects first entries and so fires the change handlers. Without the lock they would
    // overwrite the header and footer lines, and cmbHeadContent_Click would discard the layout's
    // header copy. The lock is a plain flag and not a count: this method clears it at the end even
    // if a caller had set it.
    m_headComboLock = true;
    fillList(m_cmbPaper, PaperTypeList());
    fillList(m_cmbDirection, PaperDirectionList());
    fillList(m_cmbHeadPos, PositionList());
    fillHeaderContents();
    fillList(m_cmbFootPos, PositionList());
    fillList(m_cmbFootContent, ContentList());
    fillList(m_cmbFrameDir, FrameDirectionList());
    m_headComboLock = false;
}

// The fixed contents come first and the library headers after them. selectHeaderEntry and
// mnuF_Header_Click take ContentList().size() as the border between the two, so this order must be
// kept.
void frmLayoutMake::fillHeaderContents()
{
    fillList(m_cmbHeadContent, ContentList());
    readHeaderLibrary();
}

// Appends to the list without clearing it, so calling it alone would list the headers twice. The
// library read here stays in m_library, from which cmbHeadContent_Click later makes the layout's
// header copy.
void frmLayoutMake::readHeaderLibrary()
{
    QStringList problems;
    m_library = ReadHeaderLibrary(&problems);
    for (const HeaderContentEntry& e : HeaderContentEntries(m_library)) m_cmbHeadContent->addItem(e.name, e.code);
    if (!problems.isEmpty()) MessageBoxEx(problems.join(QStringLiteral("\r\n")), MB_OK | MB_ICONWARNING, caption(), this);
}

// Searches backwards and stops at the first library entry, so a fixed content of the same name is
// never chosen. Without a match the selection stays as it is. A changed selection runs
// cmbHeadContent_Click unless m_headComboLock is set.
void frmLayoutMake::selectHeaderEntry(const QString& name)
{
    // Of headers of one name the last listed is chosen.
    const QString wanted = TrimAtNull(name);
    const int fixed = int(ContentList().size());
    for (int i = m_cmbHeadContent->count() - 1; i >= fixed; --i)
        if (m_cmbHeadContent->itemText(i) == wanted) {
            m_cmbHeadContent->setCurrentIndex(i);
            return;
        }
}

// The paper can be changed only while nothing is placed on it. Literals below 100 are the header
// and footer lines and do not count as placed. The free size has the data 0, which is also what
// toInt gives with no paper selected, hence the extra test of the index.
void frmLayoutMake::EnablePaperFields()
{
    const bool empty = m_edit.pictures.empty() && m_edit.texts.empty() && !std::any_of(m_edit.literals.begin(), m_edit.literals.end(), [](const LiteralItem& l) {
        return l.index >= 100;
    });
    m_cmbPaper->setEnabled(empty);
    m_cmbDirection->setEnabled(empty);
    // The size boxes take a free size only, which the run-time paper list does not offer.
    const bool freeSize = empty && m_cmbPaper->currentIndex() >= 0 && m_cmbPaper->currentData().toInt() == 0;
    m_txtHeight->setEnabled(freeSize);
    m_txtWidth->setEnabled(freeSize);
}

// Disables items 8 to 16 and rows 9 to 17 first, then enables as many as the pictures need, so a
// picture count that has fallen leaves nothing enabled from before.
void frmLayoutMake::UpdateXmlLinkTabs()
{
    for (int i = 8; i <= 16; ++i) m_cmbText[size_t(i)]->setEnabled(false), m_lblAlbm[size_t(i)]->setEnabled(false);
    for (int r = 9; r <= 17; ++r) m_cmbRow[size_t(r)]->setEnabled(false);
    const int pictures = int(m_edit.pictures.size());
    if (pictures <= 1) {
        m_stbData->setTabVisible(kRefFigureTab, false);
        return;
    }
    m_stbData->setTabVisible(kRefFigureTab, true);
    // One item fewer than there are pictures: 3 pictures enable items 8 and 9 with rows 9 and 10.
    // From 10 pictures on, all nine are enabled and std::min keeps the index within the page.
    for (int i = 8; i <= std::min(16, pictures + 6); ++i) m_cmbText[size_t(i)]->setEnabled(true), m_lblAlbm[size_t(i)]->setEnabled(true);
    for (int r = 9; r <= std::min(17, pictures + 7); ++r) m_cmbRow[size_t(r)]->setEnabled(true);
}

// Has to run before fillXmlLinks for a newly loaded layout. fillXmlLink takes an item that is
// already chosen for a range whose start is set, so a leftover choice would send the new start row
// to the end list.
void frmLayoutMake::resetXmlLinks()
{
    for (int i = 1; i <= kXmlItemCount; ++i) {
        QComboBox* c = m_cmbText[size_t(i)];
        c->clear();
        c->addItem(QStringLiteral("（なし）"), 0);
        c->setCurrentIndex(0);
    }
    for (int r = 1; r <= kXmlRowCount; ++r) m_cmbRow[size_t(r)]->clear();
}

QString frmLayoutMake::pictureCaption(int slot) const { return PictureSlotCaption(slot, int(m_edit.pictures.size())); }

// Turns the codes stored in the text rows into choices in the XML lists. A text box may link each
// of its rows, numbered from 1; a title, whose index lies above kTitleBase, links its first row
// only. Rows are visited in order, so the earlier row of a range becomes its start.
void frmLayoutMake::fillXmlLinks()
{
    // A text box is named by its number, as its caption on the paper.
    for (const TextItem& t : m_edit.texts) {
        if (t.index >= 1 && t.index <= kMaxTextBoxIndex) {
            for (size_t r = 0; r < t.rows.size(); ++r)
                if (t.rows[r].xml > 0) fillXmlLink(t.rows[r].xml, QStringLiteral("説明文") + panelNumber(t.index), t.index, int(r) + 1);
        } else if (t.index > kTitleBase && !t.rows.empty() && t.rows.front().xml > 0) {
            const int slot = t.index - kTitleBase;
            fillXmlLink(t.rows.front().xml, pictureCaption(slot) + QStringLiteral("ﾀｲﾄﾙ"), t.index, 1);
        }
    }
}

// Shows one stored link: the text under its item and the row in the list beside it. For a range,
// the first call sets the text and the start row and the next call only the end row: rows 2 and 5
// put 2 into list r and 5 into r + 1. For any other item a later link replaces the earlier one.
void frmLayoutMake::fillXmlLink(int code, const QString& text, int data, int row)
{
    const int item = XmlCodeToItem(code);
    // A stored code no item produces is left unshown (it is saved as loaded).
    if (item < 1 || item > kXmlItemCount) return;
    const int r = XmlItemToRowIndex(item);
    // Offers a blank entry with the data 0 and the linked row, and selects the row.
    auto rowList = [&](int list) {
        QComboBox* c = m_cmbRow[size_t(list)];
        c->clear();
        c->addItem(QStringLiteral(" "), 0);
        c->addItem(panelNumber(row), row);
        c->setCurrentIndex(1);
    };
    QComboBox* items = m_cmbText[size_t(item)];
    if (items->currentIndex() > 0 && IsXmlRangeStartItem(item)) {
        rowList(r + 1);  // the second row of a range
        return;
    }
    items->clear();
    items->addItem(QStringLiteral("（なし）"), 0);
    items->addItem(text, data);
    items->setCurrentIndex(1);
    rowList(r);
}

// The code the layout has, or the next free one after m_layoutEndCD if it has none yet. Text that
// is not a number reads as 0 and, like anything below 100, counts as no code: with m_layoutEndCD
// at 240 the result is 241. The names of the header picture copies are built from it.
qint32 frmLayoutMake::pendingLayoutCode() const
{
    const qint32 code = TrimAtNull(layoutCodeText()).toInt();
    return code >= 100 ? code : m_layoutEndCD + 1;
}

// To be called before the file is written, while its old content can still be kept. A failed
// backup is reported but does not stop the caller, and the name is passed to Made in either case.
void frmLayoutMake::keepBeforeWriting(const QString& stored)
{
    QString failed;
    if (!m_backup.Keep(stored, &failed))
        MessageBoxEx(QStringLiteral("固定画像の控えを作れませんでした。保存せずに終了しても固定画像は元に戻りません。\r\n") + failed,
                     MB_OK | MB_ICONINFORMATION, caption(), this);
    m_backup.Made(stored);
}

// Gives the layout its own file for each header picture, named after the pending layout code. A
// picture already under that name is left alone; one that cannot be copied is dropped from the
// header, and all failures are shown in one message after the loop.
void frmLayoutMake::ownHeaderPictures()
{
    const qint32 code = pendingLayoutCode();
    // Stored names may use backslashes, which QFileInfo does not split on every platform. Only the
    // last part is compared, without regard to case, so that a file is not copied onto itself.
    const auto fileOf = [](QString name) { return QFileInfo(name.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName(); };
    HeaderPictureFailure failure;
    std::vector<LayoutHeaderPicRecord> kept;
    for (LayoutHeaderPicRecord pic : m_edit.header.pictures) {
        const QString own = HeaderPictureCopyName(code, pic.fileName);
        if (fileOf(own).compare(fileOf(pic.fileName), Qt::CaseInsensitive) != 0) {
            keepBeforeWriting(own);
            if (!CopyHeaderPicture(m_userFolder, pic.fileName, own, &failure)) continue;
            pic.fileName = own;
        }
        kept.push_back(pic);
    }
    m_edit.header.pictures = std::move(kept);
    if (!failure.empty()) MessageBoxEx(failure.message(), MB_OK | MB_ICONSTOP, caption(), this);
}

// Finds the line by its index range, 1 to 10 for the header and 11 to 99 for the footer, and
// creates it if there is none. Use the returned reference at once: inserting into or removing from
// m_edit.literals can invalidate it.
LiteralItem& frmLayoutMake::headFootLine(bool header)
{
    for (LiteralItem& l : m_edit.literals)
        if (header ? l.index >= 1 && l.index <= 10 : l.index >= 11 && l.index <= 99) return l;
    // A layout without the line gets it where a new layout has it.
    LiteralItem line;
    // Index 2 and 12 are the second position of each range, following the numbering in
    // headFootChanged.
    line.index = header ? 2 : 12;
    line.align = 6;
    line.format = header ? QStringLiteral("（なし）") : QStringLiteral("n/m");
    const double width = m_edit.paper.widthMm - m_marginRight - m_marginLeft;
    // The line spans the paper between the margins. On paper 210 wide and 297 high with margins of
    // 20 and 15, it is 175 wide, and a footer starts at 282.
    line.rect = {double(m_marginLeft), header ? 10.0 : m_edit.paper.heightMm - 15, width, 5};
    m_edit.literals.insert(header ? m_edit.literals.begin() : m_edit.literals.end(), line);
    return header ? m_edit.literals.front() : m_edit.literals.back();
}

// Copies all the panel's settings for one line into the layout, whichever of them changed, and
// redraws. It therefore must not run while the lists are half filled, which the lock prevents.
void frmLayoutMake::headFootChanged(bool header)
{
    if (m_headComboLock) return;
    QComboBox* pos = header ? m_cmbHeadPos : m_cmbFootPos;
    QComboBox* content = header ? m_cmbHeadContent : m_cmbFootContent;
    LiteralItem& line = headFootLine(header);
    // The position is stored in the index itself: list entry 2 gives 3 for the header and 13 for
    // the footer. With nothing selected, -1 is raised to 0, as a footer index of 10 would be taken
    // for a header.
    line.index = (header ? 1 : 11) + std::max(0, pos->currentIndex());
    line.align = pos->currentData().toInt();
    line.format = HeadFootCodeToText(content->currentData().toInt());
    line.text = (header ? m_txtHeadText : m_txtFootText)->text();
    RefreshPaper();
}

void frmLayoutMake::cmbHeadContent_Click(int position)
{
    // Filling the list must not get past this point, since what follows deletes picture files.
    if (m_headComboLock || position < 0) return;
    // Any choice replaces the layout's header copy; a library header brings its own. The copy's
    // fixed pictures go with it (quitting without a save restores them from the backup).
    for (const LayoutHeaderPicRecord& pic : m_edit.header.pictures) {
        // A file another layout still names (copies made by older versions shared them) stays.
        if (!IsFixedPictureName(pic.fileName) || HeaderPictureNamedElsewhere(pic.fileName, pendingLayoutCode())) continue;
        // Kept first, so that leaving without a save puts it back; a file that cannot be kept stays.
        if (QString failed; !m_backup.Keep(pic.fileName, &failed)) {
            MessageBoxEx(QStringLiteral("固定画像の控えを作れませんでした。保存せずに終了しても固定画像は元に戻りません。\r\n") + failed,
                         MB_OK | MB_ICONINFORMATION, caption(), this);
            continue;
        }
        // Makes the stored name relative to the user folder: "\pic\a.bmp" becomes "pic/a.bmp".
        QString rel = pic.fileName.trimmed();
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
        QFile::remove(m_userFolder + QLatin1Char('/') + rel);
    }
    // Only now, as the loop above still needed the old pictures. For a fixed content the header
    // copy stays empty.
    m_edit.header = LayoutHeaderCopy{};
    // Codes from 100 on stand for library headers, lower ones for the fixed contents.
    const qint32 code = m_cmbHeadContent->itemData(position).toInt();
    const bool library = code >= 100;
    m_cmbHeadPos->setEnabled(!library);
    if (library) {
        // Files already present under the target names are kept before MakeHeaderCopy runs,
        // because afterwards their old content could be gone. Both use pendingLayoutCode, so the
        // names agree.
        for (const LibraryPicRecord& p : m_library.pictures)
            if (p.groupNo == HeaderGroupOfContent(code)) keepBeforeWriting(HeaderPictureCopyName(pendingLayoutCode(), p.fileName));
        HeaderPictureFailure failure;
        m_edit.header = MakeHeaderCopy(m_library, HeaderGroupOfContent(code), m_marginLeft, m_marginTop, pendingLayoutCode(),
                                       m_userFolder, &failure);
        // A picture that could not be copied: the header line's failure, the pictures named.
        if (!failure.empty()) MessageBoxEx(failure.message(), MB_OK | MB_ICONSTOP, caption(), this);
    }
    // Last, so that the redraw it causes already shows the new header copy.
    headFootContentChanged(true);
}

// A content other than "ユーザー指定" empties the typed text; a library header takes the line's
// position and its font and colour buttons away.
void frmLayoutMake::headFootContentChanged(bool header)
{
    if (m_headComboLock) return;
    QComboBox* content = header ? m_cmbHeadContent : m_cmbFootContent;
    QLineEdit* text = header ? m_txtHeadText : m_txtFootText;
    const int code = content->currentData().toInt();
    if (code != 7) {
        // Clearing would otherwise fire textChanged and run headFootChanged early; the line is
        // written once, further down.
        const QSignalBlocker quiet(text);
        text->clear();
    }
    if (header) {
        m_cmbHeadPos->setEnabled(code < 100);
        m_tlbHead->setEnabled(code < 100);
    }
    enableTypedText();
    headFootChanged(header);
    hideHandles();
}

// The typed text boxes take input only for "ユーザー指定".
void frmLayoutMake::enableTypedText()
{
    m_txtHeadText->setEnabled(m_cmbHeadContent->currentData().toInt() == 7);
    m_txtFootText->setEnabled(m_cmbFootContent->currentData().toInt() == 7);
}

// Clears the selection of the scene only; m_elements is not touched, so the element being edited
// remains known there.
void frmLayoutMake::hideHandles()
{
    // The selection stays; its handles come back with its next placing.
    m_scene->select(SelKind::None, 0);
    RefreshPaper();
}

void frmLayoutMake::cmbData05_01_Click(int index)
{
    // An emptied selection goes back to the last type, and this call runs the method again with
    // that type. If there was none yet, -1 is set on -1, which fires no signal, so it does not
    // loop.
    if (index < 0) {
        m_cmbPunch->setCurrentIndex(m_prevPunchType);
        return;
    }
    // The standard type always resets the field to 80; the free type takes what the field holds.
    // Text that is no number reads as 0 and puts both holes on the middle of the paper.
    if (index == 1) m_txtPunch->setText(QStringLiteral("80"));
    const double spacing = TrimAtNull(m_txtPunch->text()).toDouble();
    // Whole twips of the preview, as the holes are placed there.
    const double scale = m_elements.previewScale > 0 ? m_elements.previewScale : 1;
    const double s = WholeTwips(spacing * scale) / scale;
    const double cx = kPunchLeft + kPunchSize / 2, middle = m_edit.paper.heightMm / 2;
    // The holes lie evenly about the middle of the height: with a height of 297 and a spacing of
    // 80, at 108.5 and 188.5.
    m_edit.punches = {{cx, middle - s / 2}, {cx, middle + s / 2}};
    RefreshPaper();
    m_prevPunchType = index;
}

// The loaded spacing in the hidden fields: the second hole's distance from the first in whole
// millimetres (79 to 81 count as the standard 80); the holes stay where they were loaded.
void frmLayoutMake::showPunchSpacing()
{
    // Selecting the type with signals on would run cmbData05_01_Click, which moves the loaded
    // holes to the middle of the paper.
    const QSignalBlocker quiet(m_cmbPunch);
    if (m_edit.punches.size() < 2) return;
    // Only the first hole is rounded down, so the result can come out one too large: 108.5 and
    // 188.5 give 188.5 - 108 + 0.5 = 81. The range around 80 in the next lines absorbs this.
    const double y1 = std::floor(m_edit.punches[0].second);
    int spacing = int(std::floor(m_edit.punches[1].second - y1 + 0.5));
    if (spacing >= 79 && spacing <= 81) spacing = 80;
    m_txtPunch->setText(panelNumber(spacing));
    m_cmbPunch->setCurrentIndex(spacing == 80 ? 1 : 0);
    // Set by hand, since the blocked signal does not do it.
    m_prevPunchType = m_cmbPunch->currentIndex();
}

// Call it once the pages and tabs exist: the frames are looked up by name, and one not found is
// skipped without notice. The filters installed here deliver the events that panelEvent handles.
void frmLayoutMake::wirePanelEvents()
{
    connect(m_stbData, &QTabWidget::currentChanged, this, &frmLayoutMake::stbData_Click);
    // Called directly because currentChanged does not fire for the tab that is already showing.
    stbData_Click(m_stbData->currentIndex());
    // The pointer over the panel or one of its frames.
    m_stbData->setMouseTracking(true);
    m_stbData->installEventFilter(this);
    for (int n = 1; n <= 7; ++n)
        if (auto* frame = findChild<QGroupBox*>(QStringLiteral("fraStbFrame") + QString::number(n))) {
            frame->setMouseTracking(true);
            frame->installEventFilter(this);
        }
    // Enter acts as Tab in the panel's lists; the text boxes do it on returnPressed.
    for (QComboBox* c : {m_cmbPaper, m_cmbDirection, m_cmbHeadPos, m_cmbHeadContent, m_cmbFootPos, m_cmbFootContent})
        c->installEventFilter(this);
    for (QLineEdit* e : {m_txtName, m_txtHeadText, m_txtFootText}) e->installEventFilter(this);
}

// Enables the frames of the shown tab and disables the rest; with no tab (-1) all are disabled. Qt
// keeps a child that was disabled on its own disabled when its frame is enabled again, so the
// states set by EnablePaperFields and enableTypedText survive a change of tab.
void frmLayoutMake::stbData_Click(int tab)
{
    static const std::vector<std::vector<int>> byTab{{1, 2}, {3, 4}, {5}, {6}, {7}};
    for (int n = 1; n <= 7; ++n)
        if (auto* frame = findChild<QGroupBox*>(QStringLiteral("fraStbFrame") + QString::number(n))) {
            const bool shown = tab >= 0 && tab < int(byTab.size()) &&
                               std::find(byTab[size_t(tab)].begin(), byTab[size_t(tab)].end(), n) != byTab[size_t(tab)].end();
            frame->setEnabled(shown);
        }
}

void frmLayoutMake::stbData_MouseMove()
{
    // Mouse moves arrive in quick succession; without this test each one would redraw the paper.
    if (m_scene->handles().isEmpty()) return;
    // A free text being typed in loses the focus to 終了, which ends its editing.
    const int kind = m_elements.editKind;
    if (kind == KindFreeOut || kind == KindFreeIn) m_cmdEnd->setFocus(Qt::OtherFocusReason);
    hideHandles();
}

// Returns true only for an event that is used up here, which is Enter in one of the six lists.
// Everywhere else false lets the widget handle the event as usual, even where something was done
// with it.
bool frmLayoutMake::panelEvent(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && (watched == m_stbData || watched->objectName().startsWith(QStringLiteral("fraStbFrame")))) {
        stbData_MouseMove();
        return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && edit) {
        SelectAllText(edit);
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // The status bar shows the name and the paper as the focus leaves their fields.
        if (watched == m_txtName) m_stName->setText(m_txtName->text());
        else if (watched == m_cmbPaper) m_stPaper->setText(m_cmbPaper->currentText());
        else if (watched == m_cmbDirection) m_stStyle->setText(m_cmbDirection->currentText());
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (watched == m_txtName) {
        // Enter confirms the name; an emptied name gets back the one last confirmed.
        if (m_txtName->text().isEmpty()) m_txtName->setText(m_prevLayoutName);
        m_prevLayoutName = m_txtName->text();
        return false;  // the box moves on by itself
    }
    for (QComboBox* c : {m_cmbPaper, m_cmbDirection, m_cmbHeadPos, m_cmbHeadContent, m_cmbFootPos, m_cmbFootContent})
        if (watched == c) {
            // The key is consumed after the focus has moved, so neither the list nor the window
            // acts on Enter as well.
            FocusNextControl(this, c);
            return true;
        }
    return false;
}

void frmLayoutMake::mnuF_Header_Click()
{
    // Position and code are read before the chooser runs, because fillHeaderContents empties the
    // list.
    const int before = m_cmbHeadContent->currentIndex();
    const qint32 code = m_cmbHeadContent->currentData().toInt();
    const int status = g_headerChooser ? g_headerChooser(this) : [this] {
        frmSelectHead chooser(this, &m_layout);
        layoutdialogs::RunModal(chooser);
        return chooser.Status();
    }();
    if (status != 1) return;
    // The list is rebuilt without touching the layout: it keeps the header it has.
    m_headComboLock = true;
    fillHeaderContents();
    if (code >= 100) {
        // Found again by its group number, wherever the library now lists it and whatever it is
        // now called; a header deleted in the chooser leaves "（なし）".
        const int at = m_cmbHeadContent->findData(code);
        // findData gives -1 for a header that is gone, which is below the fixed count and so
        // selects entry 0.
        m_cmbHeadContent->setCurrentIndex(at >= int(ContentList().size()) ? at : 0);
    } else {
        // The fixed contents keep their places when the list is rebuilt, so the old position is
        // still right.
        m_cmbHeadContent->setCurrentIndex(before >= 0 && before < m_cmbHeadContent->count() ? before : 0);
    }
    // Released only after the selection is back; otherwise cmbHeadContent_Click would run and
    // replace the layout's header copy.
    m_headComboLock = false;
}
