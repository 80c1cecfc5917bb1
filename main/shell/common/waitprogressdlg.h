#pragma once
// The wait window "しばらくお待ちください": message and progress bar, no cancel button. The
// caller's work keeps the UI thread: the window is painted before show() returns and again as
// the work steps on (only its own events are handled then). Destroyed with the object.
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

class CWaitProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CWaitProgressDlg(QWidget* parent = nullptr);
    ~CWaitProgressDlg() override;

    void SetMessage(const QString& text);
    void SetRange(int lower, int upper);
    void SetStep(int step) { m_step = step; }
    // Advances one step; returns 1.
    int StepIt();

    QString messageText() const;
    int position() const;

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void pump(bool always);

    QLabel* m_message;
    QProgressBar* m_bar;
    int m_step = 10;
    QElapsedTimer m_sincePump;
};
