#pragma once
// CStandardShortenDlg, "基準変換": the question a standard change asks before it cuts an item
// value to the new standard's character limit. Three answers: "はい" (0, cut this value), "全てはい"
// (1, cut this and every later value of the same change) and "ｷｬﾝｾﾙ" (2, abandon the change). Esc
// and the window's close do nothing, so one of the three buttons ends it. UI thread.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class CStandardShortenDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { kYes = 0, kYesToAll = 1, kCancel = 2 };

    explicit CStandardShortenDlg(QWidget* parent = nullptr);

    // The old standard's item name and the new limit; 1.
    int SetMessage(const QString& itemName, qint32 limit);
    // Shows the question; the answer above.
    int DoModal();

    QLabel* messageLabel() const { return m_message; }
    QPushButton* button(int answer) const { return m_buttons[answer]; }

    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_itemName;
    qint32 m_limit = 0;
    QLabel* m_message;
    QPushButton* m_buttons[3];
};
