#pragma once
// Dialog "撮影日追加" (in change mode "撮影日変更"): shows a shooting date and lets the user pick
// another one in the month-calendar popup ("参照"). "作成" hands out the picked date's key (the
// initial one when nothing was picked); "ｷｬﾝｾﾙ" hands out 0. It writes nothing itself.
#include <QDialog>
#include <functional>

class QLineEdit;

class CShootingDateAddDlg : public QDialog {
    Q_OBJECT
public:
    explicit CShootingDateAddDlg(QWidget* parent = nullptr);

    // mode 1: change (the popup opens at the initial date), 0: add. text: the initial text.
    void Setup(int mode, const QString& text, int year, int month, int day);
    // Runs the popup (exec() unless set): the tree's dialog runner.
    void SetDialogRunner(std::function<int(QDialog*)> runner) { m_run = std::move(runner); }
    // The date key (year << 16 | month << 8 | day) after "作成"; 0 after "ｷｬﾝｾﾙ".
    qint32 GetKey() const { return m_key; }
    QString GetText() const;

    // "参照": the popup; a date chosen there becomes the key.
    void Browse();
    void reject() override;

private:
    QLineEdit* m_edit = nullptr;
    std::function<int(QDialog*)> m_run;
    int m_mode = 0;
    int m_year = 0, m_month = 0, m_day = 0;
    qint32 m_key = 0;
};
