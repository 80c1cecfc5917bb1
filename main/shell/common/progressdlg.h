#pragma once
// The progress window of long operations on the UI thread: message line, bar, percentage and a
// cancel button the caller polls. While shown it disables its owner; every progress call
// handles the pending events of the dialog itself (so its cancel button works), while the rest
// of the program waits until the operation ends. The caller drives it:
//   CProgressDlg dlg(caption); dlg.SetCancelMode(m); dlg.Create(parent); dlg.SetRange(0, n);
//   for each item: if (dlg.CheckCancelButton()) ask...; work; dlg.StepIt();
// Destroying it (DestroyProgress or the destructor) enables the owner again when it disabled it.
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(const QString& caption = {});
    ~CProgressDlg() override;

    // 0 "ｷｬﾝｾﾙ", 1 "中 断" (default), 2 no button and no cancelling; other values mean 0.
    // Call before Create.
    void SetCancelMode(int mode);
    // Disables the owner (the parent's window, else the main window) when it is enabled and
    // shows the dialog. 1 on success.
    int Create(QWidget* parent = nullptr);
    void SetMessage(const QString& text);
    void SetRange(int lower, int upper);
    void SetStep(int step);
    // Return the previous position.
    int SetPos(int position);
    int StepIt();
    // The cancel flag (button or Esc since the last poll), cleared by the call.
    int CheckCancelButton();
    void DestroyProgress();

    QString percentText() const;
    QString messageText() const;
    bool isCancelButtonShown() const;
    QString cancelButtonText() const;
    QWidget* owner() const { return m_owner; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    // Every progress call handles the dialog's events and moves the bar, at most once per
    // kPumpInterval ms: a step of a long operation can take microseconds, and repainting for
    // each costs more than the step. Create, SetPos and DestroyProgress always pump, so the
    // position set last is shown.
    static constexpr int kPumpInterval = 50;
    void pumpMessages(bool always = false);
    void updatePercent(int position);
    QElapsedTimer m_sincePump;

    QString m_caption;
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 10;
    int m_position = 0;
    int m_cancel = 0;
    int m_cancelMode = 1;
    QWidget* m_owner = nullptr;
    bool m_ownerDisabled = false;
    bool m_created = false;
    QLabel* m_message;
    QLabel* m_percent;
    QProgressBar* m_bar;
    QPushButton* m_cancelButton;
};
