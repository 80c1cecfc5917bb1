/*
 * Offers a zoom and a grid of pages per screen, and keeps the typed number and eight radio buttons
 * in step. SetValues fills the controls and the values the getters return; after that the user
 * changes only the controls, and accept copies them back once its checks pass, so a cancelled
 * dialog still reports what SetValues gave. A change of the number drops the radio choice unless
 * m_settingText says that SetValues or a radio button wrote it.
 */
#include "zoompagesdlg.h"

#include "albumviewstrings.h"
#include "messagebox.h"
#include "numedit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Index i belongs to the button with id kFirstRadio + i, so 1032 stands for 50%. The fit button
// has no entry, so kFitRadio must be ruled out before the table is read.
constexpr int kRadioValues[7] = {10, 25, 50, 75, 100, 150, 200};
constexpr int kFirstRadio = 1030;
constexpr int kFitRadio = 1037;
}  // namespace

CZoomPagesDlg::CZoomPagesDlg(QWidget* parent) : QDialog(parent)
{
    RegisterAlbumViewStrings();
    setObjectName(QStringLiteral("CZoomPagesDlg"));
    setWindowTitle(QStringLiteral("ズーム・表示ページ数指定"));
    auto* layout = new QVBoxLayout(this);

    auto* zoomBox = new QGroupBox(QStringLiteral("ズーム"), this);
    auto* zoomGrid = new QGridLayout(zoomBox);
    for (int i = 0; i < 8; ++i) {
        const QString text = i < 7 ? QStringLiteral("%1%").arg(kRadioValues[i]) : QStringLiteral("全体表示");
        m_radios[i] = new QRadioButton(text, zoomBox);
        m_radios[i]->setObjectName(QString::number(kFirstRadio + i));
        // Qt refuses to uncheck the chosen button of an auto-exclusive set, and clearRadios must
        // be able to leave none chosen. With this off, a click can also switch a chosen button
        // off, which chooseRadio undoes by checking it again.
        m_radios[i]->setAutoExclusive(false);
        zoomGrid->addWidget(m_radios[i], i / 4, i % 4);
        const int id = kFirstRadio + i;
        connect(m_radios[i], &QRadioButton::clicked, this, [this, id] { chooseRadio(id); });
    }
    auto* editRow = new QHBoxLayout;
    auto* zoomEdit = new CNumEdit(zoomBox);
    zoomEdit->SetAllowNegative(false);
    zoomEdit->SetAllowDecimal(false);
    m_edit = zoomEdit;
    m_edit->setObjectName(QStringLiteral("1038"));
    m_edit->setMaximumWidth(60);
    // The spin button 1039: steps the number from 1 to 200.
    auto* up = new QToolButton(zoomBox);
    up->setObjectName(QStringLiteral("1039up"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(zoomBox);
    down->setObjectName(QStringLiteral("1039down"));
    down->setArrowType(Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, [this] { stepZoom(1); });
    connect(down, &QToolButton::clicked, this, [this] { stepZoom(-1); });
    editRow->addWidget(m_edit);
    editRow->addWidget(up);
    editRow->addWidget(down);
    editRow->addWidget(new QLabel(QStringLiteral("%"), zoomBox));
    editRow->addStretch();
    zoomGrid->addLayout(editRow, 2, 0, 1, 4);
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        if (!m_settingText) clearRadios();
    });
    layout->addWidget(zoomBox);

    auto* pagesBox = new QGroupBox(QStringLiteral("表示ページ数"), this);
    auto* pagesRow = new QHBoxLayout(pagesBox);
    auto* rowsLabel = new QLabel(QStringLiteral("縦(&L)："), pagesBox);
    m_rowsCombo = new QComboBox(pagesBox);
    m_rowsCombo->setObjectName(QStringLiteral("1028"));
    auto* columnsLabel = new QLabel(QStringLiteral("× 横(&C)："), pagesBox);
    m_columnsCombo = new QComboBox(pagesBox);
    m_columnsCombo->setObjectName(QStringLiteral("1029"));
    for (int n = 1; n <= 10; ++n) {
        m_rowsCombo->addItem(QString::number(n));
        m_columnsCombo->addItem(QString::number(n));
    }
    rowsLabel->setBuddy(m_rowsCombo);
    columnsLabel->setBuddy(m_columnsCombo);
    pagesRow->addWidget(rowsLabel);
    pagesRow->addWidget(m_rowsCombo);
    pagesRow->addWidget(columnsLabel);
    pagesRow->addWidget(m_columnsCombo);
    pagesRow->addStretch();
    layout->addWidget(pagesBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CZoomPagesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QRadioButton* CZoomPagesDlg::radio(int id) const
{
    return id >= kFirstRadio && id <= kFitRadio ? m_radios[id - kFirstRadio] : nullptr;
}

void CZoomPagesDlg::SetValues(int zoom, bool fit, int columns, int rows)
{
    m_zoom = zoom;
    m_fit = fit;
    m_columns = columns;
    m_rows = rows;
    m_settingText = true;
    m_edit->setText(QString::number(zoom));
    m_settingText = false;
    clearRadios();
    if (fit) {
        m_radios[7]->setChecked(true);
        m_lastRadio = kFitRadio;
    } else {
        // A zoom such as 120 matches no button and leaves none chosen, since clearRadios has
        // already set m_lastRadio to 0.
        for (int i = 0; i < 7; ++i)
            if (kRadioValues[i] == zoom) {
                m_radios[i]->setChecked(true);
                m_lastRadio = kFirstRadio + i;
            }
    }
    // A grid outside 1 to 10 is shown at the nearest end: 12 rows select index 9, the entry 10,
    // and OK then returns 10.
    m_rowsCombo->setCurrentIndex(std::clamp(rows, 1, 10) - 1);
    m_columnsCombo->setCurrentIndex(std::clamp(columns, 1, 10) - 1);
}

void CZoomPagesDlg::clearRadios()
{
    for (QRadioButton* r : m_radios) r->setChecked(false);
    m_lastRadio = 0;
}

void CZoomPagesDlg::chooseRadio(int id)
{
    // The fit number is worked out for the grid picked at the moment of the click, or is 100 when
    // no source was set.
    const int value = id == kFitRadio ? (m_fitZoom ? m_fitZoom(m_columnsCombo->currentIndex() + 1, m_rowsCombo->currentIndex() + 1) : 100)
                                      : kRadioValues[id - kFirstRadio];
    // The number written by a radio button leaves that button chosen.
    m_settingText = true;
    m_edit->setText(QString::number(value));
    m_settingText = false;
    clearRadios();
    radio(id)->setChecked(true);
    m_lastRadio = id;
}

// The text is written without m_settingText, so a step away from a preset drops its button: 100
// becomes 101 and no radio stays chosen. Empty text counts as 0 and steps up to 1. At 200 a step
// up leaves the text equal, so no change is signalled and the 200% button stays.
void CZoomPagesDlg::stepZoom(int delta)
{
    const int value = std::clamp(m_edit->text().toInt() + delta, 1, 200);
    m_edit->setText(QString::number(value));
}

void CZoomPagesDlg::accept()
{
    bool ok = false;
    const int zoom = m_edit->text().toInt(&ok);
    // The number has to be in range even when fit is chosen.
    if (!ok || zoom < 1 || zoom > 200) {
        MessageBoxEx(QStringLiteral("1 から 200 までの整数を入力してください。"), MB_OK | MB_ICONEXCLAMATION, {}, this);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    const bool fit = m_lastRadio == kFitRadio && m_radios[7]->isChecked();
    const int rows = m_rowsCombo->currentIndex() + 1;
    const int columns = m_columnsCombo->currentIndex() + 1;
    // Without a callback the extent counts as acceptable.
    if (!fit && m_extentOk && !m_extentOk(zoom, columns, rows)) {
        MessageBoxId(IDS_AV_EXTENT_TOO_LARGE, MB_OK, {}, this);
        m_rowsCombo->setFocus();
        return;
    }
    // 5 by 10 gives exactly 50 and passes; 6 by 9 gives 54 and is refused.
    if (rows * columns > 50) {
        MessageBoxId(IDS_AV_TOO_MANY_PAGES, MB_OK, {}, this);
        m_rowsCombo->setFocus();
        return;
    }
    m_zoom = zoom;
    m_fit = fit;
    m_rows = rows;
    m_columns = columns;
    QDialog::accept();
}

#include "moc_zoompagesdlg.cpp"
