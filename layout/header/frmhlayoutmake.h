#pragma once
// The header editor ("ヘッダー作成"): one page header composed on a drawing of the printable area
// of its paper. The chooser loads the window, sets Set_Index, Set_Name, Set_EndIndex and
// Set_GroupNo, calls subHLayoutForm_Set and shows it modally; the editor then works on its
// plain header model (millimetres) and the paper draws from it. It is left only through
// ConfirmExit, which stores the header in the user library (all of it or nothing) or puts the
// picture folder back as it found it. Main thread only.
#include "headerdocument.h"
#include "headeredit.h"
#include "headerpictures.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class HeaderPaper;
class Layout;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;

class frmHLayoutMake : public QDialog {
    Q_OBJECT
public:
    // `layout` gets SaveFlg after a save (may be null); userFolder holds "STPIC" and "STPIC_BACK".
    frmHLayoutMake(Layout* layout, const QString& userFolder, QWidget* parent = nullptr);
    ~frmHLayoutMake() override;

    qint16 Set_Index = 0;
    QString Set_Name;
    qint16 Set_EndIndex = 0;
    qint32 Set_GroupNo = -1;
    // The printer's unprintable offsets in whole millimetres (the chooser asks the printer).
    void setPrinterMargins(qint32 top, qint32 left) { m_marginTop = top, m_marginLeft = left; }

    void subHLayoutForm_Set();
    // Asks whether to register the header and saves it or leaves; true when the window was hidden.
    bool ConfirmExit();

    // Edit state: 0 none, 3 move/resize, 11 place a fixed picture, 12 a table, 14 a free text.
    int editState() const { return m_editState; }
    const headermodel::HeaderSelection& selection() const { return m_sel; }
    const headermodel::HeaderDocument& document() const { return m_doc; }
    headermodel::HeaderDocument& document() { return m_doc; }
    qint32 groupCounter() const { return m_counter; }
    double gridMm() const { return m_roundingOn ? m_gridMm : 0; }
    HeaderPaper* paper() const { return m_paper; }
    QAction* action(const QString& objectName) const;
    const headermodel::HeaderUndo& undoList() const { return m_undo; }

    // The file a new fixed picture is made from; a test puts a chooser of its own.
    static std::function<QString(QWidget*)> s_pictureChooser;
    // A test seam for the save: called before each row is written.
    static std::function<void(const QString&)> s_saveFault;

    // Tool commands and edits, as the menus, toolbar and mouse reach them.
    void chooseTool(int state);
    void deleteSelection();
    void fontOfSelectedText();
    void colourOfSelectedText();
    void roundingSettings();
    // 表設定: the selected table through the table settings dialog (one undo record on OK).
    void tableSettings();
    // ﾌﾚｰﾑ拡大: the header's contents edited in the frame magnifier; OK replaces the element
    // lists and empties the undo list, anything else changes nothing.
    void frameMagnify();
    // The group number new picture files are named with: the header's own, else the next one.
    qint32 pictureGroup() const;
    QMenu* popupMenu() const { return m_mnuPopup; }
    void undo();
    void UpdateMenuState();
    void paperPressed(QPointF mm);
    void paperDragged(QPointF mm);
    void paperReleased(QPointF mm);
    // Pictures placed with the picture tool whose reading has not finished (a large one is read in
    // the background: the window answers meanwhile and shows an empty box in its place).
    int picturesBeingRead() const { return int(m_reading.size()); }

signals:
    // A picture read in the background was drawn, or found unreadable and taken away again.
    void pictureRead();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    void buildMenus();
    void readRounding();
    void fitPaper();
    void redraw();
    void select(const headermodel::HeaderSelection& sel);
    void recordUndo();
    void createPicture(const headermodel::MmRect& rect);
    void commitFreeText();
    void typedIntoFreeText(const QString& text);
    void paperLaidOut();
    void showPopup(QPointF mm);
    double snap(double v) const;
    bool restoreMissingPictures();
    // A placed picture's copy `target` read reduced on another thread; finishReading takes the
    // result on this one: kept for the paper, or the picture taken away and the user told.
    struct PictureReading;
    void readInBackground(const QString& source, const QString& target);
    void finishReading(std::shared_ptr<PictureReading> reading);
    // Waits for every background reading and takes its result (before a save).
    void finishPictureReads();

    Layout* m_layout = nullptr;
    QString m_userFolder;
    headermodel::HeaderDocument m_doc;
    headermodel::HeaderUndo m_undo;
    headermodel::HeaderSelection m_sel;
    int m_editState = 0;
    qint32 m_counter = 0;
    qint32 m_marginTop = 0, m_marginLeft = 0;
    double m_gridMm = 5;
    bool m_roundingOn = true;
    bool m_ready = false;
    bool m_nameChanged = false;
    QString m_confirmedName;       // the name as it stood at the last Enter in the name box
    bool m_typingRecorded = false;  // the open free text's typing has its undo record
    bool m_newHeader = true;  // begun on "新規作成" (or a copy): the name must not clash
    // Picture files written since the editor opened, and the bytes of files an edit removed
    // (by path), so that an undo can put back a picture that has no backup.
    QSet<QString> m_placedPictures;
    std::map<QString, QByteArray> m_removedPictures;
    headermodel::PictureFolderState m_openPictures;  // the picture folder as the editor found it
    double m_paperW = 0, m_paperH = 0;  // printable area, mm
    std::vector<std::shared_ptr<PictureReading>> m_reading;

    // press and drag of the mouse on the paper
    bool m_pressed = false;
    QPointF m_pressMm, m_lastMm;
    headermodel::HeaderSelection m_pressSel;
    std::optional<headermodel::ResizeGesture> m_resize;
    headermodel::HeaderDocument m_beforeGesture;
    int handleAt(QPointF mm) const;

    HeaderPaper* m_paper = nullptr;
    QWidget* m_back = nullptr;
    QWidget* m_sheet = nullptr;   // fraSpace: the sheet under the printable area
    QWidget* m_shadow = nullptr;  // fraBack(2): the sheet's shadow
    QTabWidget* m_stbData = nullptr;
    QLineEdit* m_txtHName = nullptr;
    QLineEdit* m_txtFreeIn = nullptr;
    QComboBox* m_cmbPaperType = nullptr;
    QComboBox* m_cmbDirection = nullptr;
    QLineEdit* m_txtPaperSizeV = nullptr;
    QLineEdit* m_txtPaperSizeH = nullptr;
    QPushButton* m_cmdEnd = nullptr;
    QToolBar* m_tlbLayout = nullptr;
    QMenu* m_mnuPopup = nullptr;
    QComboBox* m_cmbPunchMode = nullptr;  // cmbData05_01, never shown
    QLineEdit* m_txtPunchSpace = nullptr;  // txtData05_02, never shown
};
