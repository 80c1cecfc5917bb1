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
// The paper is one graphics scene (LayoutPaperScene). The property panel shows the layout's name,
// paper, frame direction, header and footer lines and, on three XML-link tabs, the items its text
// rows are linked to. The header content list offers the fixed contents and the headers of the
// header library: choosing one gives the layout its own copy of that header (with its fixed
// pictures) or the chosen fixed content, and the paper is drawn again; the header command of the
// File menu runs the header chooser and lists the library afresh. The Edit menu, its popup twin
// and the toolbar arm the tools, select and join the frames and run the clipboard, delete and undo
// commands over the editing model; the frame direction lays the copies out again. The mouse draws,
// selects, moves and resizes elements on the paper; free texts are typed in place; the
// sub-dialogs (row count, picture data, table settings, frame magnifier, rounding) are shown
// through layoutdialogs::RunModal.
// Messages go through MessageBoxEx. Main thread only.
#include "editelements.h"
#include "frameresize.h"
#include "fixedpicturebackup.h"
#include "layoutclipboard.h"
#include "layouteditmodel.h"
#include "layoutundostore.h"
#include "layoutpaperscene.h"

#include "layoutheaderlibrary.h"

#include <QDialog>
#include <QPointF>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class Layout;
class QComboBox;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QAction;
class QMenu;
class QMouseEvent;

class frmLayoutMake : public QDialog {
    Q_OBJECT
public:
    static constexpr int kXmlItemCount = 23, kXmlRowCount = 25;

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
    // The same quit split for a logout, which another program may still cancel: the question is
    // asked and a save it asks for is made at once, but the editor stays until the session ends
    // (SessionFinishQuit leaves it as the answer said); a cancelled logout forgets the answer.
    // SessionAskQuit is false where the editor is to stay (キャンセル, a save refused and said);
    // SessionFinishQuit is false without an answer.
    Q_INVOKABLE bool SessionAskQuit();
    Q_INVOKABLE void SessionForgetQuit();
    Q_INVOKABLE bool SessionFinishQuit();
    // ﾚｲｱｳﾄ参照: another layout of the list becomes the content of the edited one.
    void mnuF_Read_Click();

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

    // The header command (ヘッダー編集): runs the header chooser modally and, once it is closed,
    // lists the header library again; the layout keeps the header it has.
    void mnuF_Header_Click();
    // Test seam: runs the header chooser and answers its Status (by default frmSelectHead, shown
    // modally).
    using HeaderChooserRunner = std::function<int(QWidget* parent)>;
    static void SetHeaderChooserRunner(HeaderChooserRunner runner);

    // Editing (frmlayoutmake_edit.cpp). The editing model in twips of the preview; the layout
    // (millimetres) is written from it after every command.
    const layoutedit::EditElements& elements() const { return m_elements; }
    const layoutedit::LayoutUndoStore& undoStore() const { return m_undo; }
    const layoutedit::LayoutClipboard& clipboard() const { return m_clip; }
    // Selects an element as a press on it does (kind of layoutedit::ElementKind).
    void SelectElement(int kind, int index);
    // Recomputes the menus, the toolbar and the paper fields from the state.
    void UpdateEditMenus();
    // An Edit-menu item, popup item or toolbar button by its name (nullptr when there is none).
    QAction* action(const QString& name) const;
    QMenu* popupMenu() const { return m_popup; }
    QToolBar* toolBar() const { return m_toolbar; }
    int FrameDirection() const { return m_frameDirection; }
    void mnuE_Move_Click();
    void mnuE_Pic_Click();
    void mnuE_Text_Click();
    void mnuE_Free_Click();
    void mnuE_Sheet_Click();
    void mnuE_Frame_Click();
    void FraMarge_Click(bool popup);
    void cmbData06_01_Click(int index);
    // Paper type and direction: the page starts again on the new paper.
    void cmbData02_01_Click(int index);
    void cmbData02_02_Click(int index);
    // The hidden punch spacing type (0 任意, 1 標準間隔): the holes placed the spacing box's
    // millimetres apart about the middle of the paper's height.
    void cmbData05_01_Click(int index);
    void mnuE_Undo_Click();
    void mnuE_Cut_Click();
    void mnuE_Copy_Click();
    void mnuE_Past_Click();
    void mnuE_Del_Click();
    // 座標値丸め設定: the rounding dialog on the editor's settings, then rounding as it left them.
    void mnuV_CreateCoord_Click();

    // The panel's lists and fields (object names as the panel's controls).
    QComboBox* headerContentList() const { return m_cmbHeadContent; }
    QComboBox* xmlTextList(int item) const { return m_cmbText[size_t(item)]; }
    QComboBox* xmlRowList(int row) const { return m_cmbRow[size_t(row)]; }
    QLabel* xmlCaption(int item) const { return m_lblAlbm[size_t(item)]; }
    QTabWidget* panel() const { return m_stbData; }

    // Row count and picture slot data (frmlayoutmake_slots.cpp), through their dialogs. The row
    // count stores no undo level; a confirmed picture dialog stores one.
    void mnuE_TextEdit_Click();
    void mnuV_Edit_Click();
    // The frame magnifier (frmlayoutmake_magnify.cpp): frame 1's contents edited at a large scale;
    // an accepted magnifier restarts the undo history.
    void mnuE_FraMagnify_Click();
    // The table settings (frmlayoutmake_sheet.cpp) of the selected table; no undo level.
    void mnuE_SheetEdit_Click();

    // Font and colour (frmlayoutmake_font.cpp) of the selected free text, header or footer line;
    // they store no undo level. The font dialog and the colour palette are seams: the font
    // runner gets the font in points and answers false when cancelled; the palette gets the
    // screen point (pixels) it opens at and answers the chosen colour (Windows RGB order), or
    // nothing when cancelled.
    struct FontChoice {
        QString name;
        int points = 0;
        bool bold = false, italic = false;
    };
    using FontDialogRunner = std::function<bool(FontChoice& font, QWidget* owner)>;
    using ColorPaletteRunner = std::function<std::optional<qint32>(QPoint at, QWidget* owner)>;
    static void SetFontDialogRunner(FontDialogRunner runner);
    static void SetColorPaletteRunner(ColorPaletteRunner runner);
    void mnuE_Font_Click();
    void mnuE_Color_Click();
    // The header (1 font, 2 colour) and footer (3 font, 4 colour) buttons of the panel.
    void cmdHeadFoot_Click(int index);

    // XML links (frmlayoutmake_xml.cpp): a list's entries are built afresh when it gets the focus;
    // CheckXmlLinks tests the choices before a save (false: the user has been told and the page
    // with the last wrong item is shown) and leaves a code per text row for the save.
    static constexpr int kXmlMaxRows = 50;
    void cmbText_GotFocus(int item);
    void cmbRow_GotFocus(int row);
    bool CheckXmlLinks();
    qint16 XmlLinkCode(int text, int row) const { return m_xmlLinkCodes[size_t(text)][size_t(row)]; }

    // In-place editing of the selected free text (frmlayoutmake_freetext.cpp): its text box lies
    // over the free text with the whole text selected (trailing blanks removed) and keeps the
    // element's text as it is typed; it ends when the focus leaves it.
    void BeginFreeTextEdit();
    QLineEdit* freeTextEditor() const { return m_txtFreeEdit; }

    // The element under a point of the paper (model twips): kind and number, KindNone when none.
    std::pair<int, int> HitTest(QPointF paperTwips) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    // frmlayoutmake_edit.cpp
    void buildEditMenus();
    void startEditing();
    void applyElements();
    void armTool(int kind);
    void ReplicateFrames();
    void readRounding();
    void newLayout();
    bool readPaper(int sizeCode, layoutedit::Paper& p);
    void fitPaper();
    void paperChanged();
    void showFields();
    QString caption() const { return windowTitle(); }
    // frmlayoutmake_panel.cpp
    QWidget* buildPaperPage();
    QWidget* buildHeadFootPage();
    QWidget* buildXmlPage(const std::vector<int>& items);
    void InitCombos();
    void fillHeaderContents();
    void readHeaderLibrary();
    void selectHeaderEntry(const QString& name);
    void EnablePaperFields();
    void UpdateXmlLinkTabs();
    void resetXmlLinks();
    void fillXmlLinks();
    void fillXmlLink(int code, const QString& text, int data, int row);
    void cmbHeadContent_Click(int position);
    void headFootChanged(bool header);
    layoutedit::LiteralItem& headFootLine(bool header);
    qint32 pendingLayoutCode() const;
    // The header's pictures copied under the code the layout is saved under, where they are named
    // after another layout (a layout taken as reference, a template, an older shared copy).
    void ownHeaderPictures();
    // A picture file of STPIC about to be written by the editor: the one there kept, the new one noted.
    void keepBeforeWriting(const QString& stored);
    QString pictureCaption(int slot) const;
    std::vector<std::pair<QString, int>> xmlTextEntries() const;
    int xmlTextRows(int text) const;
    void applyXmlLinkCodes();
    std::array<std::array<qint16, kXmlMaxRows + 1>, layoutedit::kTitleBase + 13> m_xmlLinkCodes{};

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
    // The quit question's answer at a logout (true: saved), until the session ends or the logout
    // is cancelled.
    std::optional<bool> m_sessionQuit;
    enum class QuitAnswer { Stay, Discard, Save };
    QuitAnswer askQuit();
    bool saveForQuit();
    // Restores the fixed pictures unless saved (telling a failed put-back where told to) and
    // hides the editor.
    void leave(bool saved, bool tell);
    bool m_centred = false;

    layoutedit::LayoutPaperScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QTabWidget* m_stbData = nullptr;
    QLabel* m_lblData01_01 = nullptr;
    QLineEdit* m_txtName = nullptr;
    QComboBox* m_cmbPaper = nullptr;      // cmbData02_01
    QComboBox* m_cmbDirection = nullptr;  // cmbData02_02
    QLineEdit* m_txtHeight = nullptr;     // txtData02_03
    QLineEdit* m_txtWidth = nullptr;      // txtData02_04
    QComboBox* m_cmbFrameDir = nullptr;   // cmbData06_01
    QComboBox* m_cmbHeadPos = nullptr;    // cmbData03_01
    QComboBox* m_cmbHeadContent = nullptr;
    QLineEdit* m_txtHeadText = nullptr;
    QComboBox* m_cmbFootPos = nullptr;    // cmbData04_01
    QComboBox* m_cmbFootContent = nullptr;
    QLineEdit* m_txtFootText = nullptr;
    std::array<QLabel*, kXmlItemCount + 1> m_lblAlbm{};
    std::array<QComboBox*, kXmlItemCount + 1> m_cmbText{};
    std::array<QComboBox*, kXmlRowCount + 1> m_cmbRow{};
    QMenuBar* m_menus = nullptr;
    QMenu* m_popup = nullptr;
    QToolBar* m_toolbar = nullptr;
    layoutedit::EditElements m_elements;
    layoutedit::LayoutUndoStore m_undo;
    layoutedit::LayoutClipboard m_clip;
    int m_frameDirection = 0;
    // frmlayoutmake_mouse.cpp: the press of the gesture in progress.
    QPointF paperPoint(const QPoint& viewPos) const;
    QPointF snapped(QPointF paperTwips) const;
    bool pressOnHandle(QMouseEvent* me);
    bool pressOnLine(QMouseEvent* me);
    void moveElement(QPointF p);
    void movePaperHandle(QPointF p);
    void moveFrame(QPointF p);
    void moveFooter(QPointF p);
    enum class Gesture { None, Draw, ElementHandle, PaperHandle, Element, Frame, Footer };
    Gesture m_gesture = Gesture::None;
    QPointF m_press, m_grab;
    // The press point in the pressed control's own coordinates, not snapped: the dead zone.
    QPointF m_down;
    bool m_moved = false;
    // An element being dragged: where it stood at the press, and whether a table was taken by its body.
    QPointF m_startCorner;
    bool m_byBody = false;
    // A paper handle being dragged: the press point inside the handle, frame 2's interval.
    QPointF m_handleGrab;
    layoutedit::FrameInterval m_interval;
    // An element being drawn with an armed tool: its kind, press point and rubber band.
    int m_drawKind = 0;
    int m_resizeHandle = -1;  // the handle being dragged, -1 none
    QPointF m_drawOrigin;
    class QGraphicsRectItem* m_rubber = nullptr;
    bool startDrawing(QPointF paperPoint);
    layoutedit::HeaderLibrary m_library;
    qint32 m_marginTop = 0, m_marginBottom = 0, m_marginLeft = 0, m_marginRight = 0;
    bool m_headComboLock = false;
    // The first time 終了 gets the focus: the copies laid out and, for a new layout, the request
    // to set the paper first.
    bool m_firstShown = false;
    bool m_newLayout = false;
    void cmdEnd_GotFocus();
    // A right press on the empty paper or a frame copy: its release opens the popup menu.
    bool m_popupOnRelease = false;
    QPushButton* m_cmdEnd = nullptr;
    QToolBar* m_tlbHead = nullptr;
    QToolBar* m_tlbFoot = nullptr;
    // frmlayoutmake_panel.cpp: the panel's own events (tab change, pointer over it, Enter as Tab,
    // select on focus, the status bar panels).
    void wirePanelEvents();
    bool panelEvent(QObject* watched, QEvent* event);
    void stbData_Click(int tab);
    void stbData_MouseMove();
    void hideHandles();
    void headFootContentChanged(bool header);
    void enableTypedText();
    void showPunchSpacing();
    QComboBox* m_cmbPunch = nullptr;  // cmbData05_01, hidden
    QLineEdit* m_txtPunch = nullptr;  // txtData05_02, hidden
    QString m_prevLayoutName;
    int m_prevPunchType = 0;
    // frmlayoutmake_freetext.cpp
    void buildFreeTextEditor();
    void placeFreeTextEditor();
    bool freeTextEditorEvent(QEvent* event);
    QLineEdit* m_txtFreeEdit = nullptr;
    int m_freeEditKind = 0, m_freeEditIndex = 0;
    QStatusBar* m_status = nullptr;
    QLabel* m_stName = nullptr;
    QLabel* m_stPaper = nullptr;
    QLabel* m_stStyle = nullptr;
};
