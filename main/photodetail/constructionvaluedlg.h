#pragma once
// CConstructionValueDlg: the modal "施工管理値入力" of the photo item editor (item 7). Item 7 holds
// a photo's construction management values as one text: measured points, each with a name, an
// optional unit, a design value and a measured value:
//     "<name>(<unit>), 設計値 <design>, 実測値 <measured>" (without a unit: "<name>, 設計値 ...")
// rows joined by " ,". The dialog shows the rows as a list, lets the user add, change, delete and
// reorder them, and gives back the joined text, never longer than the item's limit in code page
// 932 bytes (rows that do not fit are left out, from the first that does not fit).
//
// A text that does not follow that form is not taken apart: DoModal says so and ends with
// Cancel, so the item keeps its text. UI thread only; messages through the message-box function.
#include <QDialog>
#include <QList>
#include <QString>

class CNumEdit;
class QComboBox;
class QListWidget;
class QPushButton;

struct ConstructionValueRow {
    QString name;
    QString unit;  // empty: none
    QString design;
    QString measured;
    friend bool operator==(const ConstructionValueRow&, const ConstructionValueRow&) = default;
};

class CConstructionValueDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConstructionValueDlg(QWidget* parent = nullptr);
    ~CConstructionValueDlg() override;

    void SetText(const QString& text) { m_text = text; }
    QString GetText() const { return m_text; }
    // Top-left corner in screen coordinates; applied when both are set.
    void SetPosition(int x, int y);
    void SetMaxLength(int bytes) { m_maxLength = bytes; }
    // IDOK (1) or IDCANCEL (2). A text not in the item's form: message, IDCANCEL.
    int DoModal();
    // Sets the dialog up as DoModal does, without running it (tests, screenshots); false when
    // the text is not in the item's form (the message was shown).
    bool Prepare();

    // The item text as rows; false when the text is not in the item's form (rows untouched).
    static bool ParseText(const QString& text, QList<ConstructionValueRow>* rows);
    static QString FormatRow(const ConstructionValueRow& row);
    // The rows joined, taking rows while the text stays within maxBytes (0: nothing).
    static QString JoinRows(const QList<ConstructionValueRow>& rows, int maxBytes);
    static QString NotInFormMessage();

    // Controls, for tests.
    QComboBox* nameCombo() const { return m_name; }
    QComboBox* unitCombo() const { return m_unit; }
    CNumEdit* designEdit() const { return m_design; }
    CNumEdit* measuredEdit() const { return m_measured; }
    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QList<ConstructionValueRow> Rows() const;

    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnSelChange();
    void accept() override;  // OK

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool checkFields();
    ConstructionValueRow fields() const;
    void showRow(int row);
    void setRow(int index, const ConstructionValueRow& row);
    void updateButtons();
    void onEditChange(QComboBox* combo);

    QComboBox* m_name;
    QComboBox* m_unit;
    CNumEdit* m_design;
    CNumEdit* m_measured;
    QPushButton* m_add;
    QPushButton* m_change;
    QPushButton* m_delete;
    QPushButton* m_up;
    QPushButton* m_down;
    QListWidget* m_list;
    QString m_text;
    int m_x = -1;
    int m_y = -1;
    int m_maxLength = 0;
    bool m_inEditChange = false;
};
