/*
 * Shows a fixed-size calendar popup and carries one date in and out through m_year, m_month and
 * m_day. SetDate and SetPosition only store values; showEvent applies them, so they must be called
 * before the dialog is shown. OK copies the calendar's selection back into the fields, while
 * cancelling leaves the preset there for GetDate.
 */
#include "datepickerdlg.h"

#include "fontsubstitution.h"

#include <QCalendarWidget>
#include <QPushButton>

DatePickerDlg::DatePickerDlg(QWidget* parent) : QDialog(parent), m_calendar(new QCalendarWidget(this))
{
    // The font is set first because the sizes and positions below are computed from font().
    setFont(DialogFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setFixedSize(MapDialogSize(font(), 125, 137));
    m_calendar->setGeometry(MapDialogRect(font(), 0, 0, 125, 110));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    m_calendar->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(MapDialogRect(font(), 5, 115, 55, 15));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setGeometry(MapDialogRect(font(), 65, 115, 55, 15));
    connect(ok, &QPushButton::clicked, this, &DatePickerDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &DatePickerDlg::reject);
}

DatePickerDlg::~DatePickerDlg()
{
    // Frees the mouse if a widget inside the dialog still holds the grab when the dialog is
    // destroyed.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber && isAncestorOf(grabber)) grabber->releaseMouse();
}

int DatePickerDlg::SetDate(int year, int month, int day)
{
    m_year = year;
    m_month = month;
    m_day = day;
    return 1;
}

int DatePickerDlg::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    return 1;
}

int DatePickerDlg::GetDate(int* year, int* month, int* day) const
{
    if (!year || !month || !day) return 0;
    *year = m_year;
    *month = m_month;
    *day = m_day;
    return 1;
}

void DatePickerDlg::showEvent(QShowEvent* event)
{
    // Without a preset the fields are 0, 0, 0, which is no valid date, so the calendar keeps its
    // own selection.
    const QDate preset(m_year, m_month, m_day);
    if (preset.isValid()) m_calendar->setSelectedDate(preset);
    if (m_x != -1 && m_y != -1) move(m_x, m_y);
    QDialog::showEvent(event);
}

// The fields are filled before the base class closes the dialog, so they are ready when exec
// returns.
void DatePickerDlg::accept()
{
    const QDate d = m_calendar->selectedDate();
    m_year = d.year();
    m_month = d.month();
    m_day = d.day();
    QDialog::accept();
}

#include "moc_datepickerdlg.cpp"
