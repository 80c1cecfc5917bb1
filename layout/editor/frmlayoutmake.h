#pragma once
// The page layout editor as the layout chooser runs it: the list index to work on and the
// layout's name go in (Set_Index, Set_Name), subForm_Set opens the layout and shows the editor
// modally, and both come back as the editor leaves them (after a save: the saved layout's list
// position + 1 and its name).
//
// Kinds of start: Set_Index at or past the end of the list: a new layout on the default paper;
// a list position with a name: that layout, saved under its own code (templates and reference-
// only layouts under a new code); a list position without a name: a nameless copy of it.
//
// The paper is one graphics scene (LayoutPaperScene). Not here yet: the menus, toolbar and the
// editing with the mouse and the property panel, undo, the XML-link settings, the sub-dialogs,
// the header chooser and the header content list (the library and the header copy made from it
// are in layoutheaderlibrary.h). The editor shows the layout, lets its name be
// changed and saves or leaves it; the stored XML links of the text rows are saved as loaded.
// Messages go through MessageBoxEx. Main thread only.
#include "fixedpicturebackup.h"
#include "layouteditmodel.h"
#include "layoutpaperscene.h"

#include <QDialog>
#include <QString>
#include <memory>

class Layout;
class QComboBox;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

class frmLayoutMake : public QDialog {
    Q_OBJECT
public:
    // The program's Layout object and the user folder of its database component.
    explicit frmLayoutMake(QWidget* parent = nullptr);
    frmLayoutMake(Layout& layout, const QString& userFolder, QWidget* parent = nullptr);
    ~frmLayoutMake() override;

    int Set_Index() const { return m_index; }
    void setSet_Index(int index) { m_index = index; }
    QString Set_Name() const { return m_name; }
    void setSet_Name(const QString& name) { m_name = name; }
    void subForm_Set();

    // Opening without showing (subForm_Set runs it): the list, the fixed-picture backup, the
    // rounding settings and the layout of Set_Index. False when the layout could not be opened
    // (the message has been shown).
    bool BeginLayoutEdit();
    // The save question and what follows it; the editor is hidden unless it stays for the user.
    void ConfirmQuit();

    const layoutedit::EditLayout& editLayout() const { return m_edit; }
    layoutedit::EditLayout& editLayout() { return m_edit; }
    layoutedit::LayoutPaperScene& paper() { return *m_scene; }
    QString layoutCodeText() const;  // lblData01_01
    QLineEdit* nameBox() const { return m_txtName; }
    qint32 LayoutEndCD() const { return m_layoutEndCD; }
    bool SnapOn() const { return m_snapOn; }
    int SnapUnit() const { return m_snapUnit; }
    bool Saved() const { return m_saved; }
    // Redraws the paper from the held layout.
    void RefreshPaper();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    void readRounding();
    void newLayout();
    void showFields();
    QString caption() const { return windowTitle(); }

    Layout& m_layout;
    QString m_userFolder;
    int m_index = 0;
    QString m_name;
    layoutedit::EditLayout m_edit;
    layoutedit::FixedPictureBackup m_backup;
    qint32 m_layoutEndCD = 100;
    bool m_snapOn = true;
    int m_snapUnit = 2;
    bool m_saved = false;
    bool m_quitting = false;
    bool m_centred = false;

    layoutedit::LayoutPaperScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QTabWidget* m_stbData = nullptr;
    QLabel* m_lblData01_01 = nullptr;
    QLineEdit* m_txtName = nullptr;
    QLineEdit* m_txtPaper = nullptr;
    QLineEdit* m_txtHeight = nullptr;
    QLineEdit* m_txtWidth = nullptr;
    QLineEdit* m_txtHeader = nullptr;
    QLineEdit* m_txtFooter = nullptr;
    QPushButton* m_cmdEnd = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_stName = nullptr;
    QLabel* m_stPaper = nullptr;
    QLabel* m_stStyle = nullptr;
};
