#pragma once
// CBlackboardLinkDlg: "zoz連携", the major category handed to the photo-board products. The names
// are listed in the caller's order with the first selected; OK keeps the selection's index,
// GetSelectedIndex answers -1 after Cancel or when the list is empty.
#include <QDialog>
#include <QStringList>

class QListWidget;

class CBlackboardLinkDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBlackboardLinkDlg(QWidget* parent = nullptr);

    void SetCategoryNames(const QStringList& names) { m_categoryNames = names; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    QListWidget* List() const { return m_list; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_categoryNames;
    int m_selectedIndex = -1;
    bool m_filled = false;
    QListWidget* m_list = nullptr;
};
