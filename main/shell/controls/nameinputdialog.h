#pragma once
// "名前を入力してください": the name and colour of a new album of the work. The caller presets the
// name (and, where it wants, the colour), shows it modally and reads both after OK. The first
// colour is drawn at random among red, green, blue, yellow, magenta and cyan. OK with an empty
// name shows "アルバム名を入力してください" and stays open. UI thread only.
#include <QDialog>

class QLineEdit;

class NameInputDialog : public QDialog {
    Q_OBJECT
public:
    explicit NameInputDialog(QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    // COLORREF: red in the low byte, then green, then blue.
    quint32 colour() const { return m_colour; }
    void setColour(quint32 colorRef);

    // "色変更": the colour dialog with the current colour; a cancelled choice keeps it.
    void OnChangeColour();
    void accept() override;

    QLineEdit* nameEdit() const { return m_edit; }
    // Draws the starting colour as the constructor does.
    static quint32 RandomPrimaryColour();

protected:
    // The system colour dialog; false when cancelled. Tests replace it.
    virtual bool chooseColour(quint32 initial, quint32* chosen);
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit;
    QWidget* m_sample;
    QString m_name;
    quint32 m_colour = 0;
};
