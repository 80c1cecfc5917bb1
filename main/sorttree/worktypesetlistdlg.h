#pragma once
// Dialog "工種セット一覧" (kind 0, classification sets "T_*.MDB") or "仕分けフォルダセット一覧"
// (kind 3, custom sorting definitions "CT_*.MDB"): lists the supplied definitions of the
// template folder and the user's of the user folder, opens one through the caller's opener (the
// work-type selection or the folder check dialog) and deletes user files. Supplied files cannot
// be deleted. exec(): 1 when an opened definition's dialog ended with OK, else what "閉じる"
// gives (Rejected).
#include <QDialog>
#include <functional>

class QPushButton;
class QTreeWidget;

class CWorkTypeSetListDlg : public QDialog {
    Q_OBJECT
public:
    // (name, path): runs the definition's dialog; QDialog::Accepted closes the list.
    using Opener = std::function<int(const QString& name, const QString& path)>;

    CWorkTypeSetListDlg(QWidget* parent, const QString& templateFolder, const QString& userFolder);

    void SetTreeKind(int kind);
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

    void RefreshList();
    QTreeWidget* List() const { return m_list; }
    // The path of the listed row (empty for none).
    QString PathOf(int row) const;
    bool IsSupplied(int row) const;

    void OpenSelected();
    void DeleteSelected();

private:
    void fillFrom(const QString& folder, bool supplied);
    void updateButtons();
    QString prefix() const { return m_kind == 0 ? QStringLiteral("T_") : QStringLiteral("CT_"); }

    QTreeWidget* m_list = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_open = nullptr;
    QString m_templateFolder, m_userFolder;
    Opener m_opener;
    int m_kind = 0;
};
