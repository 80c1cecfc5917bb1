#pragma once
// CExifLossWarningDlg: the warning before a photo file is edited that the edited photo is no
// longer the original the delivery takes (its Exif data is kept). "はい" (IDOK) lets the edit go
// on and, with "今後このメッセージを表示しない。" ticked, turns the warning off for the album;
// "いいえ" (IDCANCEL) stores nothing, even with the box ticked.
#include <QDialog>
#include <functional>

class CVidavuDoc;
class QCheckBox;

class CExifLossWarningDlg : public QDialog {
    Q_OBJECT
public:
    // suppress: the album's warning-suppression preference (0 show, 1 do not show); set to 1 by
    // "はい" with the box ticked.
    explicit CExifLossWarningDlg(int* suppress, QWidget* parent = nullptr);

    int DoModal();
    // The end of a button: IDOK "はい", IDCANCEL "いいえ".
    void Press(int button);
    QCheckBox* DontShowBox() const { return m_box; }

    // What a caller does before an edit: IDOK at once while the preference is 1, else the
    // dialog's answer. The edit goes on only on IDOK.
    static int Confirm(int* suppress, QWidget* parent = nullptr);
    // Confirm with the album's own preference (CVidavuDoc::GetExifWarningOff), stored back when
    // the box turned it off. Without a document the warning always shows.
    static int ConfirmFor(CVidavuDoc* doc, QWidget* parent = nullptr);
    // Tests answer instead of the window while set: IDOK or IDCANCEL, and *dontShow.
    static std::function<int(bool* dontShow)>& Script();

private:
    int* m_suppress;
    QCheckBox* m_box = nullptr;
};
