#pragma once
// CDuplicateImageDlg: "重複画像取り込みの確認". Shows the photo already in the work (with its
// classification) beside the file being imported and asks: 0 "上書き", 1 "追加",
// 2 "この画像を取り込まない" (also Esc and the close box); the check box
// "以降の写真にこの応答を使用する" extends the answer to the rest of the import.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

struct DuplicateQuestion;
class QCheckBox;
class QLabel;

class CDuplicateImageDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDuplicateImageDlg(QWidget* parent = nullptr);

    void SetClassification(const QStringList& texts);
    void SetPaths(const QString& existingPath, const QString& importPath);
    int DoModal();
    int GetUseForLater() const { return m_useForLater; }
    // The question text for a file name (cut to 60 bytes with "...").
    static QString QuestionText(const QString& importPath);

    // Shows the dialog (or the test script) and returns the answer.
    static int Ask(const DuplicateQuestion& question, int* useForLater);
    // Tests answer instead of the window while set.
    static std::function<int(const DuplicateQuestion&, int* useForLater)>& Script();

private:
    void finishWith(int answer);

    QString m_existing, m_import;
    QStringList m_classification;
    int m_useForLater = 0;
    QCheckBox* m_later = nullptr;
};
