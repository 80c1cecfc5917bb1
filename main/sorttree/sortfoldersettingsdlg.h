#pragma once
// Dialog "仕分けフォルダの設定" (settings: rename the selected custom folder and change the links
// of the levels below it) or "仕分けフォルダの追加" (add: name a new folder and set the links of the
// levels below it). Levels are rows of a grid (row r = level r - 1); items move between the grid
// and the list of items not yet linked. Rows of the locked level and above cannot be changed.
// Nothing is written by the dialog: the editor adds, renames or relinks. exec(): Accepted when
// something was applied or nothing had to be.
#include "customfoldereditor.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class CSortFolderSettingsDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { ID_RENAME = 32899, ID_LINKS = 33034, ID_ADD = 32928 };

    CSortFolderSettingsDlg(QWidget* parent, ICustomFolderEditor* editor, const QMap<qint32, QString>& itemNames);

    void SetCommand(int command);
    bool Prepare();
    int exec() override;
    void accept() override;

    // The grid's row of level a + 1 made current (as the user would click it); false for a
    // locked row.
    bool SelectLevel(int level);
    void MoveLinkUp();
    void MoveLinkDown();
    void AddLink();  // the list's selected item becomes the new last level
    void RemoveLink();

    const CustomLevelLinks& WorkingLinks() const { return m_links; }
    QTableWidget* Grid() const { return m_grid; }
    QListWidget* FreeList() const { return m_free; }
    QPushButton* Button(const QString& text) const;
    QLabel* Picture() const { return m_picture; }

private:
    void showRows();
    void updateButtons();
    int activeLevel() const;

    ICustomFolderEditor* m_editor;
    QMap<qint32, QString> m_names;
    QLineEdit* m_name = nullptr;
    QLabel* m_attribute = nullptr;
    QLabel* m_picture = nullptr;
    QTableWidget* m_grid = nullptr;
    QListWidget* m_free = nullptr;
    QPushButton *m_up = nullptr, *m_down = nullptr, *m_add = nullptr, *m_remove = nullptr;
    CustomLevelLinks m_links{}, m_initial{};
    QList<qint32> m_freeItems;
    QString m_initialName;
    int m_locked = -1;
    int m_last = -1;
    bool m_settings = true;
};
