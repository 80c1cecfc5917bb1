#pragma once
// The frame magnifier (caption "フレーム拡大"): one layout frame (EditMode 0) or the page header
// (EditMode 1) edited at a large scale. The caller loads it, sets EditMode, GroupNo (header),
// FrameInfo and the elements through the property calls (index 1 upwards; a table's SheetInfo
// before its rows), shows it modally and, only when Status is 1 (OK or 終了), reads the counts
// and the elements back; ｷｬﾝｾﾙ and the close box leave Status 2. enNewValue 1 means the header's
// twips (lengths divided by 48); any other value takes lengths as given (millimetres).
//
// The magnifier owns its copy of the elements while it is open (MagnifierModel); fixed pictures
// it places, pastes or deletes are files in "User/STPIC": those changes are kept after OK and
// taken back after ｷｬﾝｾﾙ or the close box. Main thread only.
#include "magnifiermodel.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QFrame;
class MagnifierPicture;

class frmFrameMagnify : public QDialog {
    Q_OBJECT
public:
    explicit frmFrameMagnify(QWidget* parent = nullptr);
    ~frmFrameMagnify() override;

    // --- the exchange
    void setEditMode(int mode);
    int EditMode() const { return m_model.EditMode; }
    void setGroupNo(int group) { m_model.GroupNo = qint16(group); }
    // The folder whose "STPIC" holds the fixed pictures (by default the program's "User").
    void setUserFolder(const QString& folder) { m_model.files.setUserFolder(folder); }
    int GroupNo() const { return m_model.GroupNo; }
    void FrameInfo(MagnifyRect frame, int enNewValue);
    MagnifyRect frame() const { return m_model.FrameRect; }

    void PictureInfo(int iIndex, MagnifyPicture value, int enNewValue) { m_model.PictureInfo(iIndex, value, enNewValue); }
    int PictureInfo(int iIndex, MagnifyPicture& out) const { return m_model.PictureInfo(iIndex, out); }
    void TextInfo(int iIndex, MagnifyText value, int enNewValue) { m_model.TextInfo(iIndex, value, enNewValue); }
    int TextInfo(int iIndex, MagnifyText& out) const { return m_model.TextInfo(iIndex, out); }
    // The font size is kept x 24; a read answers it / 24 to the nearest whole number.
    void LiteralInfo(int iIndex, MagnifyLiteral value, int enNewValue) { m_model.LiteralInfo(iIndex, value, enNewValue); }
    int LiteralInfo(int iIndex, MagnifyLiteral& out) const { return m_model.LiteralInfo(iIndex, out); }
    void FixedPicInfo(int iIndex, MagnifyFixedPic value, int enNewValue) { m_model.FixedPicInfo(iIndex, value, enNewValue); }
    int FixedPicInfo(int iIndex, MagnifyFixedPic& out) const { return m_model.FixedPicInfo(iIndex, out); }
    // A write replaces the table's rows by value.rows.size() empty rows.
    void SheetInfo(int iIndex, MagnifySheet value, int enNewValue) { m_model.SheetInfo(iIndex, value, enNewValue); }
    int SheetInfo(int iIndex, MagnifySheet& out) const { return m_model.SheetInfo(iIndex, out); }
    void Sheet_RowInfo(int iIndex, int iRow, MagnifySheetRow value, int enNewValue) { m_model.Sheet_RowInfo(iIndex, iRow, value, enNewValue); }
    int Sheet_RowInfo(int iIndex, int iRow, MagnifySheetRow& out) const { return m_model.Sheet_RowInfo(iIndex, iRow, out); }

    int PictureCnt() const { return m_model.count(magnifier::KindPicture); }
    int TextCnt() const { return m_model.count(magnifier::KindText); }
    int LiteralCnt() const { return m_model.count(magnifier::KindLiteral); }
    int FixedPicCnt() const { return m_model.count(magnifier::KindFixedPic); }
    int SheetCnt() const { return m_model.count(magnifier::KindSheet); }
    int Status() const { return m_model.Status; }

    // Removes an element as 削除 does, without asking (for callers that script a session).
    void RemovePicture(int iIndex);
    void RemoveText(int iIndex);

    // The buttons OK and ｷｬﾝｾﾙ.
    void ok();
    void cancel();
    // Esc: as ｷｬﾝｾﾙ.
    void reject() override { cancel(); }

    // --- what a test or a person looks at
    const magnifier::MagnifierModel& model() const { return m_model; }
    double Zoom() const { return m_model.Zoom; }
    QWidget* picture() const;
    QLineEdit* literalEditor() const { return m_txtLiteral; }
    QAction* action(const QString& name) const;
    QMenu* editMenu() const { return m_mnuEdit; }
    // Display twips of the picture box to its pixels and back.
    QPoint toPixels(float x, float y) const;
    // The picture box as last drawn.
    QImage canvas() const { return m_canvas; }
    // Draws the rubber band in XOR (a second identical call takes it away).
    void DrawRubberBand(magnifier::PointF c1, magnifier::PointF c2, const magnifier::ElementBox& look);
    // Places the window's controls for its size (also run on every resize).
    void Form_Resize();

    // Test seams for the platform's dialogs, each reached from its command as a user reaches it.
    struct FontChoice {
        QString name;
        float points = 0;
        bool bold = false, italic = false, strikeOut = false, underline = false;
    };
    using FontDialogRunner = std::function<bool(FontChoice& font, QWidget* owner)>;
    using ColorPaletteRunner = std::function<std::optional<qint32>(QPoint at, QWidget* owner)>;
    using ImageDialogRunner = std::function<int(QString& fileName, QWidget* owner)>;  // 1 chosen, 2 cancelled, 3 failed
    static void SetFontDialogRunner(FontDialogRunner runner);
    static void SetColorPaletteRunner(ColorPaletteRunner runner);
    static void SetImageDialogRunner(ImageDialogRunner runner);

    // The commands of the menus (what their actions run).
    void mnuE_Undo_Click();
    void mnuE_Copy_Click();
    void mnuE_Past_Click();
    void mnuE_Del_Click();
    void mnuE_Font_Click();
    void mnuE_Color_Click();
    void mnuE_SheetEdit_Click();
    void mnuE_TextEdit_Click();
    void mnuE_Edit_PicInfo_Click();
    void mnuV_CreateCoord_Click();
    void mnuV_DrawGrid_Click();
    void SetToolMode(int mode);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MagnifierPicture;
    void InitForm();
    void buildMenus();
    void SyncToolButtons();
    void UpdateEditMenus(int kind, int index, bool refresh);
    void ShowLiteralEditor(int index);
    void refresh();
    void DrawFrameContents(bool skipSelected);
    void loadFixedPictures();
    int OpenImageDialog(QString& fileName);

    void picPicture_MouseDown(Qt::MouseButton button, float x, float y);
    void picPicture_MouseMove(Qt::MouseButtons buttons, float x, float y);
    void picPicture_MouseUp(Qt::MouseButton button, float x, float y);
    bool picPicture_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void setPointer(float x, float y);

    magnifier::MagnifierModel m_model;
    bool m_firstActivate = true;
    bool m_finished = false;
    QImage m_canvas;
    std::map<int, QImage> m_fixedImages;  // by fixed picture index
    std::map<QString, QAction*> m_actions;
    QMenu* m_mnuEdit = nullptr;
    QToolBar* m_tlbLayout = nullptr;
    QWidget* m_client = nullptr;
    QFrame* m_fraFrame = nullptr;
    QFrame* m_fraBack = nullptr;
    MagnifierPicture* m_picPicture = nullptr;
    QLineEdit* m_txtLiteral = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
