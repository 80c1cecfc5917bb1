#pragma once
// Dialog 133 "ズーム・表示ページ数指定": the zoom (one of the seven steps, fit to the window, or a
// number from 1 to 200) and the rows and columns of pages per screen. OK checks the values and
// keeps the dialog open after a refusal (62567 for a scroll extent over 3072 pixels unless
// fitted, 62556 for more than 50 pages), with the focus on the rows combo. UI thread.
#include <QDialog>
#include <functional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CZoomPagesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CZoomPagesDlg(QWidget* parent = nullptr);

    void SetValues(int zoom, bool fit, int columns, int rows);
    // The view's fit zoom for a grid (shown when "全体表示" is chosen).
    void SetFitZoomSource(std::function<int(int columns, int rows)> source) { m_fitZoom = std::move(source); }
    // True when the grid's scroll extent at the zoom stays within the limit.
    void SetExtentCheck(std::function<bool(int zoom, int columns, int rows)> check) { m_extentOk = std::move(check); }

    int zoom() const { return m_zoom; }
    bool fit() const { return m_fit; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    QRadioButton* radio(int id) const;  // 1030 .. 1037
    QLineEdit* zoomEdit() const { return m_edit; }
    QComboBox* rowsCombo() const { return m_rowsCombo; }
    QComboBox* columnsCombo() const { return m_columnsCombo; }

public slots:
    void accept() override;

private:
    void chooseRadio(int id);
    void clearRadios();
    void stepZoom(int delta);

    QRadioButton* m_radios[8] = {};
    QLineEdit* m_edit = nullptr;
    QComboBox* m_rowsCombo = nullptr;
    QComboBox* m_columnsCombo = nullptr;
    bool m_settingText = false;
    int m_lastRadio = 0;
    int m_zoom = 100;
    bool m_fit = true;
    int m_columns = 1;
    int m_rows = 1;
    std::function<int(int, int)> m_fitZoom;
    std::function<bool(int, int, int)> m_extentOk;
};
