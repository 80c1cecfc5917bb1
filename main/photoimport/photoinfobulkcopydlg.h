#pragma once
// CPhotoInfoBulkCopyDlg: "写真情報一括コピー", which photo items a copy to several photos takes.
// The caller's list is shown as rows (id, tick, name); the ticks start from the ids remembered in
// "SOFTWARE\Duvudivi\Rovezeru\PhotoDetail" ("MultiCopyTargetMain" or, for the sub list,
// "MultiCopyTargetSub": the ticked ids joined with commas) and OK writes them back into the list
// and the key. Cancel changes nothing.
#include <QDialog>
#include <QList>
#include <QString>

class CGridControl;

struct BulkCopyItem {
    int itemId = 0;
    int target = 0;  // 1 copy this item
    QString name;
    QString extra;   // carried through unchanged
};

class CPhotoInfoBulkCopyDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPhotoInfoBulkCopyDlg(QWidget* parent = nullptr);

    void SetItems(QList<BulkCopyItem>* items) { m_items = items; }
    void SetUseSubList(int on) { m_useSubList = on; }
    CGridControl* Grid() { return m_grid; }

    void accept() override;  // OK

    static const QString& RegistryKey();  // "SOFTWARE\Duvudivi\Rovezeru\PhotoDetail"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString valueName() const;
    void fill();
    void loadCopyTargets();
    void saveCopyTargets();

    QList<BulkCopyItem>* m_items = nullptr;
    int m_useSubList = 0;
    bool m_filled = false;
    CGridControl* m_grid = nullptr;
};
