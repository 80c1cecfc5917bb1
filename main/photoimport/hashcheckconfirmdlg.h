#pragma once
// CHashCheckConfirmDlg: "画像取り込みの確認", asked for a photo whose authenticity check found
// it altered. exec() answers 1 "はい", 2 "いいえ" (the default), 3 "すべてはい", 4 "すべていいえ",
// 0 "中断" (and the close box) once the abort question was answered Yes.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class CHashCheckConfirmDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHashCheckConfirmDlg(QWidget* parent = nullptr);

    void SetPath(const QString& path) { m_path = path; }
    void SetResult(int code) { m_code = code; }
    // "%sが改竄されている" for the codes 0, -1, -2; empty for any other code.
    static QString ErrorText(int code);

    void reject() override;  // "中断" and the close box

    QString ShownError() const;
    QString ShownPath() const;
    QPushButton* DefaultButton() const { return m_no; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    QString m_path;
    int m_code = 0;
    bool m_built = false;
    QLabel* m_picture = nullptr;
    QLineEdit* m_error = nullptr;
    QLineEdit* m_pathField = nullptr;
    QPushButton* m_no = nullptr;
};
