#pragma once
// The layout chooser: every layout of the two libraries as a button (templates first, then the
// users' own, then "新規作成" when there is more than one layout), nine at a time with a scroll
// bar, and a preview of the selected one. It ends with a choice (Status 1) or a cancel (Status
// 2) by hiding itself; from its menus the user creates, derives, edits or deletes layouts behind
// the cross-user lock.
//
// Places and sizes are kept in twips as the window was designed (15 twips a pixel). A layout
// whose records do not fit together (its paper size missing, a frame off the paper) carries a
// warning mark and its reason as tool tip; its preview draws what there is.
#include "textstyle.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QStringList>

class Layout;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;

class frmLayout : public QDialog {
    Q_OBJECT
public:
    explicit frmLayout(Layout& layout, QWidget* parent = nullptr);
    ~frmLayout() override;

    // Fills the list, preselects an entry and draws its preview; false when there is no layout.
    bool InitForm();
    int Status() const { return m_status; }

    // The list: entries 0 .. count - 1 are layouts, entry count the "新規作成" entry when present.
    int layoutCount() const { return m_count; }
    int entryCount() const { return int(m_entries.size()); }
    int currentIndex() const { return m_current; }
    QPushButton* entry(int i) const { return i >= 0 && i < m_entries.size() ? m_entries[i] : nullptr; }
    bool entryHasWarning(int i) const;
    QScrollBar* scrollBar() const { return m_vsb; }
    QPushButton* selectButton() const { return m_cmdSelect; }
    QPushButton* cancelButton() const { return m_cmdEnd; }
    QAction* menuSelect() const { return m_mnuSet; }
    QAction* menuQuit() const { return m_mnuQuit; }
    QAction* menuNew() const { return m_mnuNew; }
    QAction* menuMake() const { return m_mnuMake; }
    QAction* menuEdit() const { return m_mnuEdit; }
    QAction* menuDelete() const { return m_mnuDel; }
    QAction* menuTakeBack() const { return m_mnuTakeBack; }
    QString selectedCaption() const;
    QImage preview() const { return m_surface; }

    // The handlers, named after their controls.
    void optLayout_Click(int i);
    void cmdSelect_Click();
    void cmdEnd_Click();
    void mnuL_New_Click();
    void mnuL_Make_Click();
    void mnuL_Edit_Click();
    void mnuL_Del_Click();
    // Takes layouts kept aside in "User/未送信" back into the library.
    void mnuL_TakeBack_Click();
    void vsbLayout_Change(int first);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Sheet {
        double left = 0, top = 0, width = 0, height = 0, titleX = 0;  // preview twips
        QList<double> rowHeights;
        bool border = true;
        int lineWidth = 1;
        qint32 lineColor = 0;
        int lineType = 0;
    };

    void pressEntry(int i);
    // SetLayoutDBLock for a change; where it read the library anew the list is read again and the
    // chosen entry found again by its code (`forEntry`: false, said, when another user deleted it
    // meanwhile). With `actsOnEntry` the change is made only on the very layout chosen: false,
    // said, where the server's copy holds another under its number (this computer's unsent one
    // went aside) or holds it changed. `reread`: whether the library was read anew.
    bool lockForChange(bool forEntry = true, bool* reread = nullptr, bool actsOnEntry = true);
    void optLayout_KeyDown(int i, int key);
    void cmdMake_Click();
    void storeLayoutCode(int value);
    void FitPreviewBox();
    void DrawLayout();
    bool ReadPreviewSheets();
    void DrawPreviewSheets(QPainter& p, int frame);
    void SetHeader(QPainter& p, const TextStyle& font);
    void drawNoPaper(const QStringList& problems);
    void clearSurface();
    void showSurface();

    Layout& m_layout;
    int m_status = 2;
    int m_count = 0;
    int m_current = 0;
    int m_editIndex = 0;
    bool m_takingBack = false;  // 未送信から戻す under way (its sets read off the window thread)
    QString m_editName;
    QStringList m_names;
    QList<QStringList> m_problems;
    QList<Sheet> m_sheets;
    QImage m_surface;

    QWidget* m_client = nullptr;
    QPushButton* m_cmdSelect = nullptr;
    QPushButton* m_cmdEnd = nullptr;
    QGroupBox* m_fraImage = nullptr;
    QLabel* m_picLayout = nullptr;
    QFrame* m_shpShadow = nullptr;
    QLabel* m_lblSelLayoutName = nullptr;
    QLabel* m_lblDekiInfo = nullptr;
    QLabel* m_lblSep0 = nullptr;
    QGroupBox* m_fraLayout = nullptr;
    QScrollBar* m_vsb = nullptr;
    QLabel* m_lblLayoutInfo = nullptr;
    QList<QPushButton*> m_entries;
    QAction* m_mnuSet = nullptr;
    QAction* m_mnuQuit = nullptr;
    QAction* m_mnuNew = nullptr;
    QAction* m_mnuMake = nullptr;
    QAction* m_mnuEdit = nullptr;
    QAction* m_mnuDel = nullptr;
    QAction* m_mnuTakeBack = nullptr;
};
