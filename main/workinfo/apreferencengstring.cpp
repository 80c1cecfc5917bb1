#include "apreferencengstring.h"

#include "cp932.h"
#include "programfolder.h"
#include "fontsubstitution.h"
#include "spreadsheetex.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
void setUpGrid(CSpreadSheetEx* grid)
{
    grid->SetMaxCols(2);
    grid->SetMaxRows(0);
    grid->SetCol(1); grid->SetRow(0); grid->SetText(QStringLiteral("禁則文字"));
    grid->SetCol(2); grid->SetRow(0); grid->SetText(QStringLiteral("置換文字"));
    grid->SetProp6E(CGridControl::ScrollVertical);
    grid->SetColWidth(0, 3);
}

// One row per line: forbidden string, replacement.
void loadList(CSpreadSheetEx* grid, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QStringList lines = cp932::decode(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char(','));
        grid->SetMaxRows(grid->GetMaxRows() + 1);
        grid->SetTextAt(1, grid->GetMaxRows(), fields.value(0));
        grid->SetTextAt(2, grid->GetMaxRows(), fields.value(1));
    }
    grid->SetCol(-1);
    grid->SetRow(-1);
    grid->SetCellType(CGridControl::CellStatic);
}
}  // namespace

CAPreferenceNGString::CAPreferenceNGString(QWidget* parent)
    : CPropertyPage(QStringLiteral("禁則文字"), parent), m_fixed(new CSpreadSheetEx), m_user(new CSpreadSheetEx)
{
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("禁則文字"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("固定（編集不可）")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("ユーザー定義（編集可）")), 0, 1);
    grid->addWidget(m_fixed, 1, 0);
    grid->addWidget(m_user, 1, 1);
    // Fixed sizes, so that the columns can be fitted before the page is first laid out.
    for (CSpreadSheetEx* g : {m_fixed, m_user}) g->setFixedSize(MapDialogSize(font(), 130, 120));
    outer->addWidget(group);
    setUpGrid(m_fixed);
    setUpGrid(m_user);
}

bool CAPreferenceNGString::OnInitDialog()
{
    // The two columns share what the row headers leave.
    for (CSpreadSheetEx* grid : {m_fixed, m_user}) {
        int width = 0, height = 0;
        grid->InvokeF0(&width, &height);
        float units = 0;
        grid->Invoke10E(width, &units);
        const double each = (units - grid->GetColWidth(0)) / 2 - 0.1;
        grid->SetColWidth(1, each);
        grid->SetColWidth(2, each);
    }
    loadList(m_fixed, QDir(ProgramFolder()).filePath(QStringLiteral("Template/CheckNG.csv")));
    loadList(m_user, QDir(WritableProgramSubfolder(QStringLiteral("User"))).filePath(QStringLiteral("CheckNG.csv")));
    return true;
}
