#pragma once
// Dialog "移動の確認": asks, one photo at a time, whether an operation may go ahead on a photo
// (by default one already pasted in the album), showing the photo. "すべてはい" / "すべていいえ"
// answer for the rest of the series: the caller reads IsApplyToAll and stops asking.
// exec(): IDOK (1) for はい and すべてはい, IDCANCEL (2) for いいえ and すべていいえ, 0 for ｷｬﾝｾﾙ
// or Escape.
#include <QDialog>

class QLabel;
class QPushButton;

class CMoveConfirmDlg : public QDialog {
    Q_OBJECT
public:
    enum Answer : int { AnswerCancel = 0, AnswerYes = 1, AnswerNo = 2 };

    explicit CMoveConfirmDlg(QWidget* parent = nullptr);

    void SetImagePath(const QString& path) { m_imagePath = path; }
    // Used only when the first or the second text is not empty.
    void SetTexts(const QString& first, const QString& second, const QString& third);
    void SetCaption(const QString& caption) { m_caption = caption; }
    void SetNoButtonsDisabled(bool disabled) { m_noDisabled = disabled; }

    int exec() override;
    // Applies the settings (exec does it first); for callers that show the dialog otherwise.
    void Prepare();

    int GetAnswer() const { return m_answer; }
    bool IsApplyToAll() const { return m_applyToAll; }
    void ClearApplyToAll() { m_applyToAll = false; }

protected:
    void reject() override;

private:
    void answer(int answer, bool all);

    QLabel* m_picture = nullptr;
    QLabel* m_text1 = nullptr;
    QLabel* m_text2 = nullptr;
    QLabel* m_text3 = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_allNo = nullptr;
    QString m_imagePath, m_first, m_second, m_third, m_caption;
    bool m_noDisabled = false;
    bool m_applyToAll = false;
    int m_answer = AnswerCancel;
};
