#pragma once
// The page layout editor's entry as the layout chooser runs it: the list index to work on and
// the layout's name go in (Set_Index, Set_Name), subForm_Set shows the editor modally, and both
// come back as the editor leaves them.
//
// The editor itself comes later: for now the window says so and changes nothing, so the chooser's
// create, derive and edit commands run their whole road (lock, editor, list filled again).
#include <QDialog>
#include <QString>

class frmLayoutMake : public QDialog {
    Q_OBJECT
public:
    explicit frmLayoutMake(QWidget* parent = nullptr);

    int Set_Index() const { return m_index; }
    void setSet_Index(int index) { m_index = index; }
    QString Set_Name() const { return m_name; }
    void setSet_Name(const QString& name) { m_name = name; }
    void subForm_Set();

private:
    int m_index = 0;
    QString m_name;
};
