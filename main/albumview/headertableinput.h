#pragma once
// Header table input: dialog 170 "ヘッダー情報入力" shows one row per cell of a page's header
// table (share attribute, title, the page's text) and lets the texts be typed in a floating
// edit box laid over the cell; the driver CHeaderTableInput loads the cells and writes the texts
// back after OK - to the page, or, when a shared cell was changed, every text to every page.
// UI thread only; the dialog owns its grid and edit box.
#include <QDialog>
#include <QList>
#include <QStringList>

class CAlbumPageIndex;
class CLayoutCache;
class CVidavuDoc;
class QInputMethodEvent;
class QInputMethodQueryEvent;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;

struct HeaderTableRow {
    QString attribute;  // "共有なし", "ページ共通", "アルバム共通"
    QString title;
    double rowHeight = 0;  // millimetres
    QString text;
    qint16 shared = 0;  // 0 not shared, 1 by the pages, 2 by the album
};

class CHeaderTableDlg : public QDialog {
    Q_OBJECT
public:
    // Editing state of the floating edit box.
    enum EditState { NotEditing = 0, Editing = 1, EndedByArrow = 2 };

    explicit CHeaderTableDlg(const QList<HeaderTableRow>& rows, QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    QPlainTextEdit* editBox() const { return m_edit; }
    QStatusBar* statusBar() const { return m_status; }
    int editState() const { return m_state; }
    // After OK: the texts of the rows in cell order (line breaks as CR LF, as the album stores
    // them), and whether the text of a shared row was changed.
    QStringList texts() const;
    bool sharedRowChanged() const { return m_sharedChanged; }
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // With takeFocus false the grid keeps the focus: a composition of the input method that
    // opened the box goes on there (an input method commits what it holds when the focus moves)
    // and is shown in the box until it is committed.
    void startEditing(const QString& text, bool selectAll, bool takeFocus = true);
    // The composition that opened the box is committed: the box takes the focus.
    void endComposing();
    bool gridInputMethod(QInputMethodEvent* event);
    void answerForEditBox(QInputMethodQueryEvent* query);
    // The edit box's text becomes the cell's; a shared row whose text changed sets the flag.
    void storeEditing();
    void endEditing();
    bool gridKey(QKeyEvent* e);
    void copySelection();
    void pasteClipboard();
    bool isSharedRow(int row) const;
    void setCellText(int row, const QString& text);

    QTableWidget* m_grid;
    QPlainTextEdit* m_edit;
    QStatusBar* m_status;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_state = NotEditing;
    bool m_endedByArrow = false;
    int m_editRow = -1;
    bool m_composing = false;  // the box opened by a composition still under way on the grid
    bool m_sharedChanged = false;
};

class CHeaderTableInput {
public:
    // The rows of table `table` of the page's layout with the page's texts.
    static QList<HeaderTableRow> LoadRows(CVidavuDoc& doc, int page, int table);
    // Writes the texts to the page; with sharedChanged (after the notice) the texts of the cells
    // shared by the album (shares[i] 2) to every page of the album as well. A cell not shared
    // belongs to its page alone. A page whose layout has the table but lacks its text rows gets
    // them.
    static void WriteRows(CLayoutCache& cache, CAlbumPageIndex& index, int page, int table, const QStringList& texts,
                          bool sharedChanged, const QList<qint16>& shares);
    // Loads, shows the dialog modally and writes back after OK. The dialog's result.
    static int Run(CVidavuDoc& doc, int page, int table, QWidget* parent = nullptr);
};
