/*
 * Lays out single edits for the stations, distance marks, coordinates and facility, and registers
 * one entry per value; loading, checking and saving are inherited. The two tables drive both the
 * layout and the registration, so an edit is placed and bound from the same table line.
 */
#include "locationrangepage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Edit, item, label and caption of the station and distance-mark values.
struct Single {
    int edit;
    qint32 item;
    int label;
    const char* text;
};
const Single kStations[] = {
    {1098, 1028, 1233, "起点側測点-n"}, {1100, 1029, 1099, "起点側測点-m"},
    {1112, 1030, 1111, "終点側測点-n"}, {1114, 1031, 1113, "終点側測点-m"},
};
const Single kMarks[] = {
    {1101, 1032, 1234, "起点側距離標-n"}, {1103, 1033, 1102, "起点側距離標-m"},
    {1116, 1034, 1115, "終点側距離標-n"}, {1118, 1035, 1117, "終点側距離標-m"},
};
// Null means the key is no station or distance-mark edit, which the constructor uses to try its
// other cases. The bound of 4 has to match the length of both tables.
const Single* single(int edit)
{
    for (const Single* list : {kStations, kMarks})
        for (int i = 0; i < 4; ++i)
            if (list[i].edit == edit) return &list[i];
    return nullptr;
}
}  // namespace

CLocationRangePage::CLocationRangePage(const WorkInfoContext* context, QWidget* parent)
    : CLocationFacilityPage(context, parent, NoLayout{})
{
    auto* outer = new QVBoxLayout(this);
    auto* place = new QGroupBox(QStringLiteral("場所情報"));
    auto* pv = new QVBoxLayout(place);
    const auto addSingles = [&](const char* title, const Single* list) {
        auto* group = new QGroupBox(QString::fromUtf8(title));
        auto* g = new QGridLayout(group);
        for (int i = 0; i < 4; ++i) {
            const Single& s = list[i];
            auto* edit = put(s.edit, new QLineEdit);
            edit->setObjectName(QString::number(s.edit));
            // Two label and edit pairs per row: index 3 goes to row 1, with its label in column 2
            // and its edit in column 3.
            g->addWidget(put(s.label, new QLabel(QString::fromUtf8(s.text))), i / 2, (i % 2) * 2);
            g->addWidget(edit, i / 2, (i % 2) * 2 + 1);
            setGuidanceKey(s.edit, s.item);
        }
        pv->addWidget(group);
    };
    addSingles("測点情報", kStations);
    addSingles("距離標情報", kMarks);
    auto* bounds = new QGroupBox(QStringLiteral("境界座標"));
    addCoordinateRows(new QGridLayout(bounds));
    pv->addWidget(bounds);
    outer->addWidget(place);
    auto* facility = new QGroupBox(QStringLiteral("施設情報"));
    auto* fg = new QGridLayout(facility);
    fg->addWidget(put(1060, new QLabel(QStringLiteral("施設名称"))), 0, 0);
    fg->addWidget(put(1061, new QLineEdit), 0, 1);
    fg->addWidget(put(1062, new QLabel(QStringLiteral("施設コード"))), 1, 0);
    fg->addWidget(put(1063, new QLineEdit), 1, 1);
    outer->addWidget(facility);
    outer->addStretch(1);
    addGuidanceArea(outer);
    // Control and item numbers overlap: edit 1061 holds item 1052, the facility name, while item
    // 1061 belongs to control 1065.
    setGuidanceKey(1061, 1052);
    setGuidanceKey(1063, 1119);

    // In the page's order of loading, checking and saving. The geodetic system's entry finds no
    // control on this page.
    for (int key : {1092, 1103, 1101, 1100, 1098, 1118, 1116, 1114, 1112, 1063, 1061, 1071, 1065, 1085, 1078}) {
        if (const Single* s = single(key)) addEntry({{s->item}, {s->edit}, {s->label}});
        else if (key == 1063) addEntry({{1119}, {1063}, {1062}});
        else if (key == 1061) addEntry({{1052}, {1061}, {1060}});
        else if (key == 1065) addEntry({{1061}, {1065}, {1064, 1066}});
        else addCoordinateEntry(key);
    }
}

QString CLocationRangePage::labelFieldText(int labelId)
{
    // Label 1064 is not created on this page, so it is answered with an empty text instead of
    // being passed to the base class.
    if (labelId == 1064) return {};
    return CLocationFacilityPage::labelFieldText(labelId);
}

#include "moc_locationrangepage.cpp"
