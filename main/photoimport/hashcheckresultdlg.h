#pragma once
// CHashCheckResultDlg: "信憑性チェック結果一覧", the authenticity results of an import run: one
// row per checked file (number, file name, result, imported mark), results other than passed and
// not applicable on a red background; "CSV出力" saves the list, "閉じる" ends.
#include <QDateTime>
#include <QDialog>
#include <functional>

class CGridControl;
class CHashCheckLibrary;

class CHashCheckResultDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHashCheckResultDlg(QWidget* parent = nullptr);

    void SetLibrary(CHashCheckLibrary* library) { m_library = library; }
    void SetCheckTime(const QDateTime* time) { m_time = time; }
    CGridControl* Grid() { return m_grid; }
    // "CSV出力": asks for the file (default name from the check time) and writes the list.
    void OnCsvOutput();
    // Fills the rows and runs the window modally; while Script is set it answers instead.
    int DoModal();

    // Tests look at the filled dialog instead of the window while it is set.
    static std::function<int(CHashCheckResultDlg& dlg)>& Script();

    // The save question; by default the file dialog. Tests answer instead while it is set
    // (an empty answer cancels).
    static std::function<QString(const QString& defaultName)>& SaveScript();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();

    CHashCheckLibrary* m_library = nullptr;
    const QDateTime* m_time = nullptr;
    CGridControl* m_grid = nullptr;
    bool m_filled = false;
};
