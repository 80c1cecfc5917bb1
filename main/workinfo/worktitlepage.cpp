#include "worktitlepage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
struct TitleRow {
    int control;
    qint32 item;
    int label;
    const char* text;
};
const TitleRow kTitleRows[] = {
    {1048, 1006, 1040, "発注年度"},
    {1049, 1007, 1041, "工事番号"},
    {1056, 1132, 1055, "案件番号"},
    {1051, 1009, 1042, "工事名称"},
    {1050, 1008, 1043, "路線水系名等"},
    {1058, 360, 1057, "工事箇所"},
    {1052, 1060, 1044, "工事積算システム\nバージョン番号"},
    {1062, 1414, 1061, "工事実績システム\n登録番号"},
    {1053, 1117, 1045, "施工金額"},
    {1054, 1118, 1046, "CORINS\nバージョン番号"},
    {1060, 1051, 1059, "工事内容"},
};
}  // namespace

CWorkTitlePage::CWorkTitlePage(const WorkInfoContext* context, QWidget* parent) : CItemBoundPage(context, parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("工事件名等"));
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const TitleRow& r : kTitleRows) {
        QWidget* input = nullptr;
        if (r.control == 1048) {
            auto* combo = new QComboBox;
            combo->setEditable(true);
            for (int year = 2026; year >= 2017; --year) combo->addItem(QString::number(year));
            combo->setEditText(QString());
            input = combo;
        } else {
            input = new QLineEdit;
        }
        input->setObjectName(QString::number(r.control));
        auto* label = new QLabel(QString::fromUtf8(r.text));
        grid->addWidget(put(r.label, label), row, 0);
        grid->addWidget(put(r.control, input), row, 1);
        ++row;
        addEntry({{r.item}, {r.control}, {r.label}});
        setGuidanceKey(r.control, r.item);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    outer->addWidget(group, 1);
    addGuidanceArea(outer);
}

#include "moc_worktitlepage.cpp"
