#pragma once
// Dialog "編集モードの選択": whether a new album starts in sorting mode or in album mode, with
// two large picture buttons. exec(): ResultSorting (3) for "仕分けモードで起動", ResultAlbum
// (IDOK) for "アルバムモードで起動", ResultCancel (IDCANCEL) for "ｷｬﾝｾﾙ" or Escape. Return on a
// focused picture button presses it.
#include <QDialog>

class QPushButton;

class CEditModeSelectDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_START_SORTING = 1129, IDC_START_ALBUM = 1130 };
    enum : int { ResultAlbum = 1, ResultCancel = 2, ResultSorting = 3 };
    explicit CEditModeSelectDlg(QWidget* parent = nullptr);

    QPushButton* SortingButton() const { return m_sorting; }
    QPushButton* AlbumButton() const { return m_album; }

protected:
    void reject() override { done(ResultCancel); }

private:
    QPushButton* m_sorting = nullptr;
    QPushButton* m_album = nullptr;
};
