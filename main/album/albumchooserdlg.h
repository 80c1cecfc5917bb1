#pragma once
// CAlbumChooserDlg, "アルバムを選択してください": the albums of the work in a grid, one row per album
// in display order (row 1 the master album), where the user adds, renames, copies, moves and
// deletes albums and picks the one to work on. Every change stays on the grid until "選択":
// only then are entries and pending operations written into the album set (the document then
// carries the operations out) and the current album set. "ｷｬﾝｾﾙ" leaves the set untouched.
//
// Grid columns: 1 "■" in the album's colour, 2 the name, 3 "（現在選択中）" on the open album,
// 4 the album id (kNewRowMark on a row made while the dialog is open), 5 the copied album's id
// (new copies), 6 the first page's layout code (new albums); 4 to 6 are not shown.
//
// Modal; UI thread. Messages go through the message-box function.
#include <QDialog>
#include <QList>
#include <functional>

class CAlbumSet;
class CSpreadSheet;
class QPushButton;

class CAlbumChooserDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr qint32 kNewRowMark = 0x7fffffff;
    enum Column { ColMark = 1, ColName = 2, ColCurrent = 3, ColId = 4, ColSource = 5, ColLayout = 6 };

    explicit CAlbumChooserDlg(QWidget* parent = nullptr);
    ~CAlbumChooserDlg() override;

    // The set edited; it must outlive the dialog.
    void SetAlbumSet(CAlbumSet* set) { m_set = set; }
    // The layout choice of a new album's first page: the chosen layout code, or 0 or less when
    // none was chosen.
    void SetLayoutChooser(std::function<qint32()> chooser) { m_layoutChooser = std::move(chooser); }

    // Fills the grid and runs the dialog: IDOK (1) or IDCANCEL (2).
    int DoModal();
    // Fills the grid from the album set.
    void InitDialog();

    void OnAdd();
    void OnRename();
    void OnCopy();
    void OnMoveUp();
    void OnMoveDown();
    void OnDelete();
    // "選択": the grid into the album set, then the dialog ends with IDOK.
    void accept() override;

    CSpreadSheet* grid() const { return m_grid; }
    const QList<qint32>& deletedIds() const { return m_deletedIds; }

protected:
    // The name dialog 304 with the name and colour to start from (keepColour false: its own
    // random colour); false when cancelled.
    virtual bool RunNameDialog(QString* name, quint32* colour, bool keepColour);
    // The layout program's choice for a new album's first page; 0 or less when none.
    // To join: CVidavuDoc::RunLayoutSelection (an ordinary layout choice), given through
    // SetLayoutChooser by the document until then.
    virtual qint32 ChooseFirstLayout();

private:
    int rowCount() const;
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    void swapRows(int a, int b);
    // Appends a new row (added or copied) and makes its name the active cell.
    void appendNewRow(const QString& name, quint32 colour, int valueCol, qint32 value);

    CAlbumSet* m_set = nullptr;
    CSpreadSheet* m_grid;
    QList<qint32> m_deletedIds;
    std::function<qint32()> m_layoutChooser;
};
