#pragma once
// Dialog "仕分けフォルダの追加" for a custom folder whose next level has no linked item yet: the
// user names the new folder and picks the item the new level is linked to. On OK the editor adds
// the folder and takes the new link into the selected folder's layout. exec(): Accepted when the
// folder was added; Rejected at once without an editor, a selected folder, or when the next level
// is linked already.
#include "customfoldereditor.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

class CSortFolderAddDlg : public QDialog {
    Q_OBJECT
public:
    CSortFolderAddDlg(QWidget* parent, ICustomFolderEditor* editor, const QMap<qint32, QString>& itemNames);

    // Fills the controls from the selected folder; false when the dialog must not open.
    bool Prepare();
    int exec() override;
    void accept() override;

private:
    ICustomFolderEditor* m_editor;
    QMap<qint32, QString> m_names;
    QLineEdit* m_name = nullptr;
    QLabel* m_linkLabel = nullptr;
    QComboBox* m_link = nullptr;
    CustomLevelLinks m_links{};
    int m_newLevel = 0;
};
