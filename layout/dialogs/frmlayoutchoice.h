#pragma once
// Placeholder of the reference layout chooser: the layout list (templates, then user layouts) as
// one list to pick from. Set_Index is the chosen list entry, negative when nothing was chosen;
// Layout_Total the number of entries, Layout_EndCD the code of the last one. Main thread only.
#include <QDialog>

class Layout;
class QListWidget;

class frmLayoutChoice : public QDialog {
    Q_OBJECT
public:
    explicit frmLayoutChoice(Layout& layout, QWidget* parent = nullptr);

    // Fills the list (mode 2: for a reference); tells the user when there is no layout.
    void subForm_Fst(int mode);
    int Set_Index() const { return m_index; }
    qint32 Layout_Total() const { return m_total; }
    qint16 Layout_EndCD() const { return m_endCD; }
    QListWidget* list() const { return m_list; }

    void ok();
    void cancel();

private:
    Layout& m_layout;
    QListWidget* m_list = nullptr;
    int m_index = -1;
    qint32 m_total = 0;
    qint16 m_endCD = 0;
};
