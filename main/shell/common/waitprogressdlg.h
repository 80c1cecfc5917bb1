#pragma once
// The wait window "しばらくお待ちください": message and progress bar, no cancel button and no
// event handling of its own (the caller's work keeps the UI thread). Destroyed with the object.
#include <QDialog>

class QLabel;
class QProgressBar;

class CWaitProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CWaitProgressDlg(QWidget* parent = nullptr);

    void SetMessage(const QString& text);
    void SetRange(int lower, int upper);
    void SetStep(int step) { m_step = step; }
    // Advances one step; returns 1.
    int StepIt();

    QString messageText() const;
    int position() const;

private:
    QLabel* m_message;
    QProgressBar* m_bar;
    int m_step = 10;
};
