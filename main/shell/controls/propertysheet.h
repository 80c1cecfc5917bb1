#pragma once
// A modal property sheet: pages on tabs with OK and "ｷｬﾝｾﾙ" (there is no Apply button). See
// CPropertyPage for when pages are initialised, checked and applied. The sheet does not own
// its pages' data; it owns the page widgets once added. UI thread only.
#include <QDialog>

class CPropertyPage;
class QTabWidget;

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr);

    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    // Shows the page (initialising it first when needed); false when the page being left
    // refuses.
    bool SetActivePage(int index);
    int GetActiveIndex() const;

    // OK: the active page's check, then every shown page's apply in order.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initialise(CPropertyPage* page);

    QTabWidget* m_tabs;
    int m_current = -1;
    bool m_switching = false;
};
