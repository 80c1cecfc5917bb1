#pragma once
// CBlackboardLinkDlg: "zoz連携", the major category handed to the photo-board products. The names
// are listed in the caller's order with the first selected; OK keeps the selection's index,
// GetSelectedIndex answers -1 after Cancel or when the list is empty.
#include <QDialog>
#include <QStringList>
#include <functional>

class QListWidget;

class CBlackboardLinkDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBlackboardLinkDlg(QWidget* parent = nullptr);

    void SetCategoryNames(const QStringList& names) { m_categoryNames = names; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    QListWidget* List() const { return m_list; }

    void accept() override;
    // Runs the window modally: IDOK or IDCANCEL. While Script is set it answers instead.
    int DoModal();

    // Tests answer instead of the window while set: IDOK with *selectedIndex (the first entry
    // preselected, -1 for an empty list), or IDCANCEL.
    static std::function<int(const QStringList& names, int* selectedIndex)>& Script();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();

    QStringList m_categoryNames;
    int m_selectedIndex = -1;
    bool m_filled = false;
    QListWidget* m_list = nullptr;
};
