#pragma once
// CCopyToAlbumDataDlg: dialog 1120 "アルバムデータへコピー", shown before photo information is
// copied into the linked text rows of album frames (the copy cannot be undone). Its four check
// boxes are the profile values of section "XmlToAlbum" ("InPhoto", "WithTitle", "LeaveData",
// "SekoKanri"; 1 checked, missing 0). OK stores all four and confirms; Cancel stores nothing.
// The copy reads the options back from the profile (the getters), not from the check boxes.
// UI thread.
#include <QDialog>

class QCheckBox;
class QLabel;

class CCopyToAlbumDataDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_IN_PHOTO = 1053, IDC_WITH_TITLE = 1047, IDC_LEAVE_DATA = 1049, IDC_SEKO_KANRI = 1050, IDC_NOTE = 1048 };

    explicit CCopyToAlbumDataDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    bool IsConfirmed() const { return m_result == 1; }

    static int GetInPhoto();
    static int GetWithTitle();
    static int GetLeaveData();
    static int GetSekoKanri();

    // The check box of a control id (null for another id); for the callers' tests.
    QCheckBox* checkBox(int id) const;
    QLabel* note() const { return m_note; }

    void accept() override;

private:
    QCheckBox* m_inPhoto;
    QCheckBox* m_withTitle;
    QCheckBox* m_leaveData;
    QCheckBox* m_sekoKanri;
    QLabel* m_note;
    int m_result = 2;  // 2 not confirmed, 1 after OK
};
