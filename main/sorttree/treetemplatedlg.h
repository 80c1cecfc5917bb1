#pragma once
// Dialog "工種雛形ファイル作成": asks for a name and saves the work's classification tree (kind 0)
// or custom tree (kind 3) as a template in the template folder. exec() gives QDialog::Accepted
// after a template was written; it closes at once (rejected) for another kind or a tree without
// folders, after saying so.
#include <QDialog>

namespace db {
class Database;
}
class QLineEdit;
class QPushButton;

class CTreeTemplateDlg : public QDialog {
    Q_OBJECT
public:
    // source: the work's "TreeFrm.mdb" (kind 0) or "CustomTree.mdb" (kind 3) from the pool.
    CTreeTemplateDlg(QWidget* parent, db::Database* source, const QString& templateFolder);

    void SetTreeKind(int kind) { m_kind = kind; }
    int exec() override;
    void accept() override;

    QString WrittenPath() const { return m_written; }

private:
    void refuseName(const QString& message);

    QLineEdit* m_name = nullptr;
    QPushButton* m_create = nullptr;
    db::Database* m_source;
    QString m_folder;
    QString m_written;
    int m_kind = 0;
};
