/*
 * Turns a blackboard record or camera memo into rows and joined blocks, paints them into a locked
 * grid beside the photo and reduces five buttons to an answer and an apply-to-all flag. Ask is the
 * way in for a run: it takes the script's answer if one is set, otherwise it hands its settings to
 * a new window and runs that. Within the window, Build fills the grid, Press ends the dialog with
 * a coded result and DoModal decodes it. The record is held by pointer and must stay alive until
 * the answer is there.
 */
#include "photoinfoimportconfirmdlg.h"

#include "electboardreader.h"
#include "messagebox.h"
#include "picturefile.h"
#include "spreadsheetex.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr quint32 kGrey = 0x808080;  // RGB(128, 128, 128)

struct Classification {
    uint32_t bit;
    const char16_t* label;
    QString text;
};
// Returns all five entries whatever the record holds; the callers drop those whose bit is missing
// from the record's flags. Both kinds of grid take their order and labels from here.
QList<Classification> classificationOf(const ElectBoardInfo& r)
{
    return {{kBoardMajorCategory, u"写真-大分類", BoardText(r.majorCategory)},
            {kBoardPhotoSection, u"写真区分", BoardText(r.photoSection)},
            {kBoardWorkType, u"工種", BoardText(r.workType)},
            {kBoardKind, u"種別", BoardText(r.kind)},
            {kBoardSubKind, u"細別", BoardText(r.subKind)}};
}

// Columns 1 and 2 of every row joined, except where a block says otherwise.
void joinLabels(BoardGrid& grid, int from, int to)
{
    // With to below from, as for a record without such rows (1 to 0), nothing is added.
    for (int row = from; row <= to; ++row) grid.spans << BoardGridSpan{1, row, 2, 1};
}
}  // namespace

CPhotoInfoImportConfirmDlg::CPhotoInfoImportConfirmDlg(QWidget* parent) : QDialog(parent) {}

QString CPhotoInfoImportConfirmDlg::KindWord(int kind) { return kind == kCameraMemo ? QStringLiteral("カメラメモ") : QStringLiteral("電子小黒板"); }

// Rows are appended block by block and each block notes its first row before adding, since the
// spans count from 1. With two classifications, a title and two reserves, rows 1 to 3 get a joined
// label each, the reserves share the block {1, 4, 2, 2} and the single items start at row 6. Grey
// applies to the classification rows alone.
BoardGrid CPhotoInfoImportConfirmDlg::FillBlackboardRows(const ElectBoardInfo& r, bool grey)
{
    BoardGrid grid;
    auto add = [&](const QString& label, const QString& value, bool g = false) { grid.rows << BoardGridRow{label, {}, value, g}; };
    for (const Classification& c : classificationOf(r))
        if (r.flags & c.bit) add(QString::fromUtf16(c.label), c.text, grey);
    if (r.flags & kBoardTitle) add(QStringLiteral("写真タイトル"), BoardText(r.title));
    joinLabels(grid, 1, int(grid.rows.size()));

    const int reserves = r.reserveTexts ? BoardReserveCount(r) : 0;
    if (reserves > 0) {
        const int first = int(grid.rows.size()) + 1;
        for (int i = 0; i < reserves; ++i) add(QStringLiteral("工種区分予備"), BoardText(r.reserveTexts[i]));
        // One label cell covers all reserves, two columns wide. These rows stay out of joinLabels,
        // whose spans would overlap this block.
        grid.spans << BoardGridSpan{1, first, 2, reserves};
    }
    const int singlesFrom = int(grid.rows.size()) + 1;
    if (r.flags & kBoardLocation) add(QStringLiteral("撮影箇所"), BoardText(r.location));
    if (r.flags & kBoardRepresentative) add(QStringLiteral("代表写真"), r.representative ? QStringLiteral("True") : QStringLiteral("False"));
    if (r.flags & kBoardFrequency) add(QStringLiteral("提出頻度写真"), r.frequency ? QStringLiteral("True") : QStringLiteral("False"));
    joinLabels(grid, singlesFrom, int(grid.rows.size()));

    const int measures = r.measurements ? BoardMeasureCount(r) : 0;
    for (int i = 0; i < measures; ++i) {
        const ElectBoardMeasurement& m = r.measurements[i];
        const int first = int(grid.rows.size()) + 1;
        // Each measurement gives up to five rows, one for each part flagged in its own flags, not
        // in the record's.
        const std::pair<uint8_t, std::pair<const char16_t*, QString>> parts[] = {
            {kMeasureItem, {u"測定項目", BoardText(m.item)}},       {kMeasureSymbol, {u"記号", BoardText(m.symbol)}},
            {kMeasureDesign, {u"設計値", BoardText(m.designValue)}}, {kMeasureActual, {u"実測値", BoardText(m.measuredValue)}},
            {kMeasureUnit, {u"単位名称", BoardText(m.unitName)}}};
        for (const auto& [bit, part] : parts)
            if (m.flags & bit) grid.rows << BoardGridRow{QStringLiteral("測定値"), QString::fromUtf16(part.first), part.second, false};
        // If the first row is 7 and two parts were added, there are 8 rows and 8 + 1 - 7 = 2. The
        // block is one column wide because column 2 holds the part names. A measurement without
        // flagged parts gets no span.
        const int count = int(grid.rows.size()) + 1 - first;
        if (count > 0) grid.spans << BoardGridSpan{1, first, 1, count};
    }
    if (r.flags & kBoardContractorNote) {
        add(QStringLiteral("受注者説明文"), BoardText(r.contractorNote));
        joinLabels(grid, int(grid.rows.size()), int(grid.rows.size()));
    }
    return grid;
}

BoardGrid CPhotoInfoImportConfirmDlg::FillCameraMemoRows(const ElectBoardInfo& r)
{
    BoardGrid grid;
    for (const Classification& c : classificationOf(r))
        if (r.flags & c.bit) grid.rows << BoardGridRow{QString::fromUtf16(c.label), {}, c.text, false};
    joinLabels(grid, 1, int(grid.rows.size()));
    return grid;
}

std::function<int(const CPhotoInfoImportConfirmDlg::Question&, int*)>& CPhotoInfoImportConfirmDlg::Script()
{
    // One function shared by all dialogs of this class; callers set or clear it through the
    // returned reference.
    static std::function<int(const Question&, int*)> script;
    return script;
}

void CPhotoInfoImportConfirmDlg::Build()
{
    // The grid marks the window as built, so DoModal after Build doesn't lay it out twice.
    // Settings changed after that no longer show.
    if (m_grid) return;
    const QString word = KindWord(m_kind);
    setWindowTitle(QStringLiteral("%1情報取り込みの確認").arg(word));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* picture = new QLabel;
    picture->setFixedSize(123, 145);
    picture->setAlignment(Qt::AlignCenter);
    QImage image;
    // A picture that can't be loaded leaves the label blank; the question is still asked.
    if (!m_path.isEmpty() && LoadPictureForScreen(m_path, image, picture->size(), false, true, true) == 1) picture->setPixmap(QPixmap::fromImage(image));
    body->addWidget(picture, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    auto* text = new QLabel(QStringLiteral("この画像には%1情報が含まれています。\n以下の情報を、写真情報として取り込みますか？").arg(word));
    text->setObjectName(QStringLiteral("1356"));
    right->addWidget(text);
    m_grid = new CSpreadSheetEx;
    m_grid->setObjectName(QStringLiteral("1357"));
    m_grid->SetMaxCols(3);
    m_grid->SetTextAt(1, 0, QStringLiteral("項目名"));
    m_grid->SetTextAt(2, 0, QStringLiteral("項目名"));
    m_grid->SetTextAt(3, 0, QStringLiteral("内容"));
    // Without a record the grid has headings but no rows.
    const BoardGrid grid = m_info ? (m_kind == kCameraMemo ? FillCameraMemoRows(*m_info) : FillBlackboardRows(*m_info, m_grey != 0)) : BoardGrid{};
    m_grid->SetMaxRows(int(grid.rows.size()));
    for (int i = 0; i < grid.rows.size(); ++i) {
        const BoardGridRow& row = grid.rows[i];
        m_grid->SetTextAt(1, i + 1, row.label);
        m_grid->SetTextAt(2, i + 1, row.sub);
        m_grid->SetTextAt(3, i + 1, row.value);
        for (int col = 1; col <= 3; ++col) {
            m_grid->SetCol(col);
            m_grid->SetRow(i + 1);
            m_grid->SetLock(true);
            // Column 2 is skipped because the joined label of column 1 covers it in grey rows.
            if (row.grey && col != 2) m_grid->SetBackColor(kGrey);
        }
    }
    for (const BoardGridSpan& s : grid.spans) m_grid->AddCellSpan(s.col, s.row, s.cols, s.rows);
    right->addWidget(m_grid, 1);
    body->addLayout(right, 1);
    top->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char16_t*, int> defs[] = {{u"はい", 1}, {u"いいえ", 2}, {u"すべてはい", 3}, {u"すべていいえ", 4}, {u"中断", 5}};
    QPushButton* allYes = nullptr;
    for (const auto& [caption, id] : defs) {
        auto* b = new QPushButton(QString::fromUtf16(caption));
        // Otherwise a focused button would become the default. This way Enter goes to the default
        // button set below, whichever of the five has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, id = id] { Press(id); });
        if (id == 3) allYes = b;
    }
    allYes->setDefault(true);
    top->addLayout(buttons);
    resize(600, 360);
    allYes->setFocus();
}

bool CPhotoInfoImportConfirmDlg::confirmAbort()
{
    return MessageBoxEx(QStringLiteral("画像取込を中断し、終了いたします。\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION, {}, this) == IDYES;
}

// "すべていいえ" is 4, so the answer is 4 - 2 = 2 with the flag set, and the dialog ends with 12.
// Numbers outside 1 to 4 count as "中断"; if that isn't confirmed, the window stays open with
// nothing changed.
void CPhotoInfoImportConfirmDlg::Press(int button)
{
    switch (button) {
    case 1: case 2:
        m_answer = button;
        break;
    case 3: case 4:
        m_answer = button - 2;
        m_applyToAll = 1;
        break;
    default:
        if (!confirmAbort()) return;
        m_answer = 0;
        break;
    }
    // The offset keeps the answers apart from Qt's own results: a plain 0 or 1 would read as
    // Rejected or Accepted.
    done(10 + m_answer);
}

void CPhotoInfoImportConfirmDlg::reject()
{
    Press(5);  // Esc asks like "中断"
}

void CPhotoInfoImportConfirmDlg::closeEvent(QCloseEvent* event)
{
    // The event itself must not close the window; Press does so once the abort is confirmed.
    event->ignore();
    Press(5);
}

int CPhotoInfoImportConfirmDlg::DoModal()
{
    Build();
    const int r = exec();
    // A result below 10 didn't come from Press, so the stored answer counts, which starts as 2
    // (no).
    return r >= 10 ? r - 10 : m_answer;
}

// Asks on every call, even with applyToAll set: the caller has to check GetApplyToAll and reuse
// the last answer itself.
int CPhotoInfoImportConfirmDlg::Ask()
{
    if (Script()) {
        int all = 0;
        const int answer = Script()(Question{m_info, m_kind, m_grey, m_path}, &all);
        if (all) m_applyToAll = 1;
        return answer;
    }
    // A fresh window for each photo; the object keeps applyToAll for the run.
    CPhotoInfoImportConfirmDlg dlg(parentWidget());
    // The new window knows nothing of this object, so each setting has to be handed over,
    // including any added later.
    dlg.SetInfo(m_info);
    dlg.SetKind(m_kind);
    dlg.SetGreyClassification(m_grey);
    dlg.SetPath(m_path);
    const int answer = dlg.DoModal();
    // Set but never cleared here, so one "すべて" answer holds for as long as this object is used.
    if (dlg.GetApplyToAll()) m_applyToAll = 1;
    return answer;
}

#include "moc_photoinfoimportconfirmdlg.cpp"
