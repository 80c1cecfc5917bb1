#pragma once
// CDataCheckResultDlg: dialog 173 "データチェック結果一覧": the findings of a data check (a
// CCheckResultList, not owned) in a grid, one finding a row, with saving the list as CSV and,
// for the photo information checker's findings, the jump to where a finding is corrected: the
// photo detail screen for a photo row, the work-information sheet for a work row. After that
// screen closes the photo (or the work information) is checked again and its rows are replaced
// by the new findings.
//
// Callers: SetCheckList (at least one row), HideJumpToDetail for findings without a detail
// screen, the three options and the check context for the re-check, then DoModal. The grid reads
// the rows in blocks from the list as it shows them. The detail screens are reached through the
// two runners the main frame sets (nothing opens without them). UI thread.
#include "photoinfochecker.h"

#include <QDialog>
#include <QRect>
#include <functional>
#include <optional>

class CCheckResultList;
class CVidavuDoc;
class CheckResultModel;
class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableView;

class CDataCheckResultDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 173, IDC_GRID = 1097, IDC_JUMP = 3, ID_SAVE_AS = 32902, ID_CLOSE = 32901, ID_JUMP = 32899 };

    explicit CDataCheckResultDlg(QWidget* parent = nullptr);
    ~CDataCheckResultDlg() override;

    void SetCheckList(CCheckResultList* list) { m_list = list; }
    void HideJumpToDetail() { m_jumpHidden = 1; }
    // The open work the re-check runs on (without one a jump re-checks nothing).
    void SetCheckContext(const PhotoCheckContext& context) { m_context = context; }

    // Handed to the checker at a re-check.
    qint32 CheckForbiddenText = 1;
    qint32 CheckShootingDate = 1;
    qint32 CheckAuthenticity = 0;

    // The window rectangle of the last closing, which the next opening takes its size from (an
    // empty rectangle: none kept, the opening takes 70 % by 30 % of the screen). Without these
    // nothing is kept.
    std::function<QRect()> keptRect;
    std::function<void(const QRect&)> keepRect;
    // Keeps the rectangle with the album settings of the document (CVidavuDoc::GetCheckListRect
    // and SetCheckListRect), so that it lasts with the album's next save; the document must
    // outlive the dialog.
    void KeepRectWith(CVidavuDoc* doc);

    void OnInitDialog();
    int DoModal();  // OnInitDialog, then the modal run

    void JumpToDetail();  // button 3, command 32899, a double click on a cell
    void SaveCsv();       // command 32902

    // "%02d%02d-%02d%02d.csv" of month, day, hour and minute.
    static QString DefaultCsvName(const QDateTime& time);

    // The detail screens (set by the main frame): the photo detail screen on one photo, the
    // work-information sheet on the field of the item the finding names (empty: none); each runs
    // modally.
    static std::function<void(qint32 photoId, QWidget* parent)>& PhotoDetailRunner();
    static std::function<void(QWidget* parent, const QString& itemName)>& WorkInfoRunner();
    // The save dialog: the chosen path, empty for a cancel (tests put their answer here).
    static std::function<QString(QWidget* parent, const QString& defaultName)>& SaveFileChooser();

    // For tests and screenshots.
    QTableView* grid() const { return m_grid; }
    QPushButton* jumpButton() const { return m_jump; }
    QAction* saveAction() const { return m_saveAction; }
    QMenu* editMenu() const { return m_editMenu; }
    QMenuBar* menuBar() const { return m_menuBar; }

protected:
    void done(int r) override;

private:
    void JumpAndRecheck();
    void KeepWindowRect();

    CCheckResultList* m_list = nullptr;
    int m_jumpHidden = 0;
    std::optional<PhotoCheckContext> m_context;
    bool m_initialised = false;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_editMenu = nullptr;
    QAction* m_saveAction = nullptr;
    QTableView* m_grid = nullptr;
    CheckResultModel* m_model = nullptr;
    QPushButton* m_jump = nullptr;
    QPushButton* m_ok = nullptr;
};
