#pragma once
// The small date popup opened beside a date cell or field: a month calendar with OK and
// "ｷｬﾝｾﾙ". The caller presets the date and, where it wants, the popup's screen position (both
// coordinates, or the popup stays where it is placed by default), shows it and after OK reads
// year, month and day. The calendar offers 1900-01-01 to 2099-12-31. UI thread only.
#include <QDialog>

class QCalendarWidget;

class DatePickerDlg : public QDialog {
    Q_OBJECT
public:
    explicit DatePickerDlg(QWidget* parent = nullptr);
    ~DatePickerDlg() override;

    int SetDate(int year, int month, int day);
    int SetPosition(int x, int y);
    // 0 when an output is missing (nothing changes); else the date and 1.
    int GetDate(int* year, int* month, int* day) const;

    QCalendarWidget* calendar() const { return m_calendar; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCalendarWidget* m_calendar;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_x = -1;
    int m_y = -1;
};
