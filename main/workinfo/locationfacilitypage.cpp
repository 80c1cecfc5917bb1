#include "locationfacilitypage.h"

#include "messagebox.h"
#include "workinfostrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
constexpr int kList = 1065;
constexpr int kNoTarget = 1276;
// Key edit (degrees) of each coordinate, its item, label and caption.
struct Coordinate {
    int degrees;
    qint32 item;
    int label;
    int unitLabel;  // the first of the three unit statics
    const char* text;
};
const Coordinate kCoordinates[] = {
    {1071, 1036, 1067, 1068, "西側経度"},
    {1078, 1037, 1074, 1075, "東側経度"},
    {1085, 1038, 1081, 1082, "北側経度"},
    {1092, 1039, 1088, 1089, "南側経度"},
};
bool isCoordinate(int key)
{
    for (const Coordinate& c : kCoordinates)
        if (c.degrees == key) return true;
    return false;
}
qint64 atol(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    qint64 v = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128 && v < 1000000000LL; ++i) v = v * 10 + (t[i].unicode() - u'0');
    return negative ? -v : v;
}
}  // namespace

CLocationFacilityPage::CLocationFacilityPage(const WorkInfoContext* context, QWidget* parent, NoLayout) : CItemBoundPage(context, parent) {}

void CLocationFacilityPage::addCoordinateRows(QGridLayout* bg)
{
    int row = 0;
    for (const Coordinate& c : kCoordinates) {
        bg->addWidget(put(c.label, new QLabel(QString::fromUtf8(c.text))), row, 0);
        const char* units[] = {"度", "分", "秒"};
        for (int k = 0; k < 3; ++k) {
            auto* edit = put(c.degrees + k, new QLineEdit);
            edit->setObjectName(QString::number(c.degrees + k));
            edit->setMaximumWidth(k == 0 ? 64 : 40);
            bg->addWidget(edit, row, 1 + 2 * k);
            bg->addWidget(put(c.unitLabel + k, new QLabel(QString::fromUtf8(units[k]))), row, 2 + 2 * k);
            setGuidanceKey(c.degrees + k, c.item * 10 + k + 1);
        }
        ++row;
    }
    auto* box = put(kNoTarget, new QCheckBox(QStringLiteral("対象地域なし(「9999度99分99秒」を入力します)")));
    bg->addWidget(box, row, 0, 1, 7);
    bg->setColumnStretch(7, 1);
    connect(box, &QCheckBox::clicked, this, [this](bool on) { SetNoTargetArea(on); });
    if (QWidget* last = item(1094)) last->installEventFilter(this);
}

void CLocationFacilityPage::addCoordinateEntry(int degrees)
{
    for (const Coordinate& c : kCoordinates)
        if (c.degrees == degrees)
            addEntry({{c.item}, {c.degrees, c.degrees + 1, c.degrees + 2}, {c.label, c.unitLabel, c.unitLabel + 1, c.unitLabel + 2}});
}

CLocationFacilityPage::CLocationFacilityPage(const WorkInfoContext* context, QWidget* parent) : CItemBoundPage(context, parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* place = new QGroupBox(QStringLiteral("場所情報"));
    auto* pg = new QGridLayout(place);
    auto* list = put(kList, new QComboBox);
    list->addItems({QStringLiteral("00"), QStringLiteral("01")});
    list->setCurrentIndex(-1);
    list->setObjectName(QString::number(kList));
    pg->addWidget(put(1064, new QLabel(QStringLiteral("測地系"))), 0, 0);
    pg->addWidget(list, 0, 1);
    pg->addWidget(put(1066, new QLabel(QStringLiteral("「00」日本測地系  「01」世界測地系"))), 0, 2, 1, 6);
    auto* bounds = new QGroupBox(QStringLiteral("境界座標"));
    addCoordinateRows(new QGridLayout(bounds));
    pg->addWidget(bounds, 1, 0, 1, 8);
    outer->addWidget(place);

    auto* facility = put(1275, new QGroupBox(QStringLiteral("施設情報")));
    auto* fg = new QGridLayout(facility);
    fg->addWidget(put(1060, new QLabel(QStringLiteral("施設名称"))), 0, 0);
    fg->addWidget(put(1061, new QLineEdit), 0, 1);
    fg->addWidget(put(1062, new QLabel(QStringLiteral("施設コード"))), 1, 0);
    fg->addWidget(put(1063, new QLineEdit), 1, 1);
    outer->addWidget(facility);
    outer->addStretch(1);
    addGuidanceArea(outer);

    addEntry({{1061}, {kList}, {1064, 1066}});
    for (const Coordinate& c : kCoordinates) addCoordinateEntry(c.degrees);
    addEntry({{1052}, {1061}, {1060}});
    addEntry({{1119}, {1063}, {1062}});
    setGuidanceKey(kList, 1061);
    setGuidanceKey(1061, 1052);
    setGuidanceKey(1063, 1119);
}

int CLocationFacilityPage::BindItemControls()
{
    if (m_locationOnly) {
        // The facility page has these items.
        for (const ItemControlEntry& e : m_entries)
            if (e.items.first() == 1052 || e.items.first() == 1119) HideItemEntry(e);
        QList<ItemControlEntry> kept;
        for (const ItemControlEntry& e : m_entries)
            if (e.items.first() != 1052 && e.items.first() != 1119) kept << e;
        m_entries = kept;
    }
    const int rc = CItemBoundPage::BindItemControls();
    if (m_referenceDataKind == 3 && item(1066) && item(kList)) {
        static_cast<QLabel*>(item(1066))->setText(QStringLiteral("「00」日本測地系  「01」世界測地系  「02」世界測地系(JGD2011)"));
        static_cast<QComboBox*>(item(kList))->addItem(QStringLiteral("02"));
    }
    // Also hidden when the standard has neither facility item: an empty frame says nothing.
    if (item(1275) && (m_locationOnly || (!IsActive(1061) && !IsActive(1063)))) {
        item(1275)->setEnabled(false);
        item(1275)->hide();
    }
    return rc;
}

QString CLocationFacilityPage::CoordinateText(const QString& degrees, const QString& minutes, const QString& seconds)
{
    if (degrees.isEmpty() && minutes.isEmpty() && seconds.isEmpty()) return {};
    const qint64 d = atol(degrees);
    return QString::number(d) + QString::number(atol(minutes)).rightJustified(2, u'0') + QString::number(atol(seconds)).rightJustified(2, u'0');
}

QStringList CLocationFacilityPage::ShownCoordinate(const QString& stored)
{
    QString text = stored.trimmed();
    if (text.isEmpty()) return {QString(), QString(), QString()};
    if (text.size() < 4) text = text.rightJustified(4, u'0');
    const int n = int(text.size());
    const qint64 d = atol(text.left(n - 4));
    const QString degrees = d < 0 ? QStringLiteral("-") + QString::number(-d).rightJustified(3, u'0') : QString::number(d).rightJustified(3, u'0');
    return {degrees, text.mid(n - 4, 2).trimmed(), text.right(2).trimmed()};
}

QString CLocationFacilityPage::entryText(int key)
{
    if (!item(key)) return {};
    if (key == kList) {
        auto* list = static_cast<QComboBox*>(item(kList));
        return list->currentIndex() < 0 ? QString() : list->currentText();
    }
    if (isCoordinate(key)) {
        const QStringList edits = {controlText(key), controlText(key + 1), controlText(key + 2)};
        // Untouched, a coordinate is written back as it was read, in whichever form it was stored.
        static const QRegularExpression plain(QStringLiteral("^-?[0-9]+$"));
        const auto shown = m_shownCoordinates.constFind(key);
        if (shown != m_shownCoordinates.cend() && shown->second == edits && plain.match(shown->first).hasMatch()) return shown->first;
        return CoordinateText(edits[0], edits[1], edits[2]);
    }
    return controlText(key);
}

void CLocationFacilityPage::setEntryText(int key, const QString& text)
{
    if (!item(key)) return;
    if (key == kList) {
        auto* list = static_cast<QComboBox*>(item(kList));
        const qint64 index = atol(text);
        list->setCurrentIndex(index >= 0 && index < list->count() ? int(index) : -1);
    } else if (isCoordinate(key)) {
        const QStringList parts = ShownCoordinate(text);
        for (int k = 0; k < 3; ++k) setControlText(key + k, parts[k]);
        m_shownCoordinates.insert(key, {text, {controlText(key), controlText(key + 1), controlText(key + 2)}});
    } else {
        setControlText(key, text);
    }
}

int CLocationFacilityPage::LoadValues()
{
    if (!m_store) return 2;
    for (int key : m_active) {
        if (loadGridEntry(key) || !item(key)) continue;
        const ItemControlEntry* e = entryOf(key);
        if (!e) continue;
        for (qint32 id : e->items)
            if (const ItemDefinition* def = definition(id)) {
                QList<qint32> keys;
                setEntryText(key, loadItemText(*def, def->Level > 0 ? &keys : nullptr));
                if (def->Level > 0) m_rowKeys.insert(id, keys);
            }
    }
    detectNoTargetArea();
    return 0;
}

void CLocationFacilityPage::detectNoTargetArea()
{
    bool all = true;
    for (const Coordinate& c : kCoordinates)
        all = all && controlText(c.degrees) == QLatin1String("9999") && controlText(c.degrees + 1) == QLatin1String("99") &&
              controlText(c.degrees + 2) == QLatin1String("99");
    if (all) {
        static_cast<QCheckBox*>(item(kNoTarget))->setChecked(true);
        SetNoTargetArea(true);
    }
}

bool CLocationFacilityPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == item(1094)) RefreshLabels();
    return CItemBoundPage::eventFilter(watched, event);
}

void CLocationFacilityPage::SetNoTargetArea(bool on)
{
    static_cast<QCheckBox*>(item(kNoTarget))->setChecked(on);
    for (const Coordinate& c : kCoordinates)
        for (int k = 0; k < 3; ++k) {
            setControlText(c.degrees + k, on ? (k == 0 ? QStringLiteral("9999") : QStringLiteral("99")) : QString());
            item(c.degrees + k)->setEnabled(!on);
        }
    RefreshLabels();
}

int CLocationFacilityPage::CheckInput()
{
    if (!m_store) return 2;
    for (int key : m_active) {
        const int grid = checkGridEntry(key);
        if (grid > 0) return 2;
        if (grid == 0 || !item(key)) continue;
        const ItemControlEntry* e = entryOf(key);
        if (!e) continue;
        for (qint32 id : e->items) {
            const ItemDefinition* def = definition(id);
            if (!def) continue;
            const int n = qAbs(int(def->EnableInputCharCount));
            for (int control : e->controls) {
                if (!item(control)) continue;
                const QString text = controlText(control);
                int limit = n;
                if (isCoordinate(key)) {
                    if (control == key) limit = (text.startsWith(u'-') || text == QLatin1String("9999")) ? 4 : n - 4;
                    else limit = 2;
                }
                if (checkItemText(item(control), *def, text, [&](const QString& t) { setControlText(control, t); }, qMax(0, limit)) != 0)
                    return 2;
            }
        }
    }
    return checkCoordinateRanges();
}

int CLocationFacilityPage::checkCoordinateRanges()
{
    const bool noTarget = static_cast<QCheckBox*>(item(kNoTarget))->isChecked();
    for (int part = 0; part < 3; ++part)
        for (const Coordinate& c : kCoordinates) {
            if (!IsActive(c.degrees)) continue;
            const int control = c.degrees + part;
            const QString text = TrimRight(controlText(control));
            if (text.isEmpty()) continue;
            bool ok;
            if (noTarget) ok = text == (part == 0 ? QLatin1String("9999") : QLatin1String("99"));
            else {
                const qint64 v = atol(text);
                ok = part == 0 ? (v >= -359 && v <= 359) : (v >= 0 && v <= 59);
            }
            if (!ok) {
                item(control)->setFocus();
                MessageBoxId(IDS_OUT_OF_RANGE, MB_OK | MB_ICONWARNING, {}, this);
                return 2;
            }
        }
    return 0;
}

int CLocationFacilityPage::SaveValues()
{
    if (!m_store) return 2;
    beforeSave();
    int result = 0;
    for (int key : m_active) {
        const int grid = saveGridEntry(key);
        if (grid > 0) result = 1;
        if (grid >= 0 || !item(key)) continue;
        const ItemControlEntry* e = entryOf(key);
        if (!e) continue;
        for (qint32 id : e->items) {
            const ItemDefinition* def = definition(id);
            if (!def) continue;
            int rc;
            if (def->Level > 0) {
                // The row it was read from; the first row when none was stored (the items of one
                // table then share it, as they share the row they are read from).
                QList<qint32> keys = m_rowKeys.value(id);
                if (keys.isEmpty()) {
                    keys = QList<qint32>(qMin<int>(def->Level, 9), 0);
                    keys.last() = 1;
                }
                rc = saveItemText(*def, entryText(key), keys.data(), int(keys.size()));
                if (rc == 0) m_rowKeys.insert(id, keys);
            } else {
                rc = saveItemText(*def, entryText(key));
            }
            if (rc != 0) result = 1;
        }
    }
    if (afterSave() != 0) result = 1;
    return result;
}

int CLocationFacilityPage::ApplyExternalMedia(const CExternalMediaEntries* media)
{
    return applyMediaValues(media, [this](qint32 id, const QString& text) {
        for (const ItemControlEntry& e : m_entries)
            if (e.items.contains(id)) setEntryText(e.controls.first(), text);
    });
}

QString CLocationFacilityPage::labelFieldText(int labelId)
{
    if (labelId == 1064) return WithoutBlanks(entryText(kList));
    for (const Coordinate& c : kCoordinates) {
        if (c.label != labelId) continue;
        for (int k = 0; k < 3; ++k) {
            const QString text = controlText(c.degrees + k);
            const QString bare = WithoutBlanks(text);
            if (!m_keepBlanks && !text.isEmpty() && bare.isEmpty()) setControlText(c.degrees + k, QString());
            if (!bare.isEmpty()) return bare;
        }
        return {};
    }
    return CItemBoundPage::labelFieldText(labelId);
}

#include "moc_locationfacilitypage.cpp"
