#pragma once
// CPhotoInfoImportConfirmDlg: "電子小黒板情報取り込みの確認" / "カメラメモ情報取り込みの確認".
// Shows the photo beside the information its blackboard record (or camera memo) holds and asks
// whether to take it over: 1 "はい", 2 "いいえ", 1 or 2 with applyToAll after "すべてはい" /
// "すべていいえ", 0 after "中断" (or the close box) confirmed with Yes.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

struct ElectBoardInfo;
class CSpreadSheetEx;

// One row of the grid: label (column 1), sub-label (column 2), value (column 3).
struct BoardGridRow {
    QString label;
    QString sub;
    QString value;
    bool grey = false;  // columns 1 and 3 in grey
};
// A joined block of cells (1-based grid coordinates).
struct BoardGridSpan {
    int col = 1, row = 1, cols = 1, rows = 1;
    friend bool operator==(const BoardGridSpan&, const BoardGridSpan&) = default;
};
struct BoardGrid {
    QList<BoardGridRow> rows;
    QList<BoardGridSpan> spans;
};

class CPhotoInfoImportConfirmDlg : public QDialog {
    Q_OBJECT
public:
    enum Kind { kCameraMemo = 0, kBlackboard = 1 };

    explicit CPhotoInfoImportConfirmDlg(QWidget* parent = nullptr);

    void SetInfo(const ElectBoardInfo* info) { m_info = info; }
    void SetKind(int kind) { m_kind = kind; }
    void SetGreyClassification(int grey) { m_grey = grey; }
    void SetPath(const QString& path) { m_path = path; }
    int GetApplyToAll() const { return m_applyToAll; }

    // Builds the window and runs it: 1, 2 or 0.
    int DoModal();
    // Builds the window without running it (tests look at it).
    void Build();
    CSpreadSheetEx* Grid() const { return m_grid; }

    // The rows of a blackboard record (kind 1) or of a camera memo (kind 0).
    static BoardGrid FillBlackboardRows(const ElectBoardInfo& info, bool greyClassification);
    static BoardGrid FillCameraMemoRows(const ElectBoardInfo& info);
    // "電子小黒板" or "カメラメモ".
    static QString KindWord(int kind);

    struct Question {
        const ElectBoardInfo* info = nullptr;
        int kind = kBlackboard;
        int greyClassification = 0;
        QString path;
    };
    // Tests answer instead of the window while set: the answer, and *applyToAll.
    static std::function<int(const Question&, int* applyToAll)>& Script();
    // Shows this dialog object (or asks the script): the answer, with applyToAll kept.
    int Ask();

    // The end of a button: 1 はい, 2 いいえ, 3 すべてはい, 4 すべていいえ, 5 中断.
    void Press(int button);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool confirmAbort();

    const ElectBoardInfo* m_info = nullptr;
    int m_kind = kBlackboard;
    int m_grey = 0;
    QString m_path;
    int m_applyToAll = 0;
    int m_answer = 2;
    CSpreadSheetEx* m_grid = nullptr;
};
