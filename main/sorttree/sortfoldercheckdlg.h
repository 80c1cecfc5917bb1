#pragma once
// Dialog "仕分けフォルダの確認": shows the folders of a sorting definition and, on OK and a
// confirmation, replaces the work's custom tree by it and files every photo again
// (CCustomTreeRebuild). A definition that cannot be read or used is refused before anything
// changes; a rebuild that fails restores the previous tree and says so. exec(): Accepted after a
// rebuild; the caller then has the sorting panes rebuild their custom trees.
#include "treenoderecords.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTreeWidget;

class CSortFolderCheckDlg : public QDialog {
    Q_OBJECT
public:
    CSortFolderCheckDlg(QWidget* parent, const QString& albumFolder);

    void SetSource(const QString& name, const QString& path);
    // Called before the rebuild (the document's copied custom folder is dropped).
    void SetOnBeforeRebuild(std::function<void()> f) { m_before = std::move(f); }

    // Reads the definition into the preview; false (message shown) when it cannot be used.
    bool FillPreview();
    int exec() override;
    void accept() override;

    QTreeWidget* Tree() const { return m_tree; }

private:
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_folder, m_name, m_path;
    QList<CustomNodeRecord> m_rows;
    std::function<void()> m_before;
    bool m_filled = false;
};
