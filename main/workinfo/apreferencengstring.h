#pragma once
// The preference page "禁則文字": the fixed forbidden-string table of the Template folder's
// "CheckNG.csv" (read only) beside the user-defined table, which all users of the book share.
//
// The user table lives in file table 31 of the book's user-common database. Opening the page
// takes that table's cross-user lock and downloads the shared copy into the User folder's
// "CheckNG.csv" (the local copy the input checker reads); only the page holding the lock edits.
// Apply writes the local copy (created when missing), uploads it and releases the lock; from
// then on the page is read-only, so a later Apply in the same opening neither writes nor
// uploads. Cancel and closing release the lock too. When the shared copy cannot be downloaded
// the page releases the lock at once and stays read-only, so an empty table is never uploaded
// over the other users' strings.
//
// The file is written as CSV that the checker's reader reads back: a field holding a comma, a
// double quote or a line break is quoted, quotes doubled. UI thread.
#include "propertypage.h"

class CSpreadSheetEx;

class CAPreferenceNGString : public CPropertyPage {
    Q_OBJECT
public:
    explicit CAPreferenceNGString(QWidget* parent = nullptr);
    ~CAPreferenceNGString() override;

    bool OnInitDialog() override;
    bool OnApply() override;
    // The user grid's current cell is checked as when it is left: a refusal keeps the sheet open.
    bool OnQueryCancel() override;
    void OnCancel() override;

    CSpreadSheetEx* fixedGrid() const { return m_fixed; }
    CSpreadSheetEx* userGrid() const { return m_user; }
    bool IsEditable() const { return m_editable; }

    void LoadFixedList();
    void LoadUserList();
    // 1 written (or nothing to write); 0 refused after its message (an empty cell in a row).
    int SaveUserList();
    // The test of a user cell being left: false refused after its message (the cell stays).
    bool CheckUserCell(int col, int row);
    // One line of the file for a forbidden string and its replacement.
    static QString CsvLine(const QString& forbidden, const QString& replacement);
    // The fields of one line of the file.
    static QStringList SplitCsvLine(const QString& line);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void releaseLock();
    void onKeyDown(int* key, int shift);

    CSpreadSheetEx* m_fixed;
    CSpreadSheetEx* m_user;
    bool m_editable = false;
    bool m_checking = false;
};
