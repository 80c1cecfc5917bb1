#pragma once
// Dialog 141 "ヘッダー/フッター設定": the header and footer lines of the current page's layout -
// position, content keyword, user text, font and colour. Everything is written to the album's
// copy of the layout at once (font and colour when their own dialogs are confirmed, the rest
// after "Yes" to the save question on OK); the dialog hands nothing back.
#include <QDialog>
#include <functional>

class CVidavuDoc;
class QComboBox;
class QLineEdit;
class QPushButton;
class QGroupBox;
class QLabel;
class TFontInfo;

// The position list's index for a stored alignment (6 centre, 2 right, else left) and back.
int HeaderFooterAlignToIndex(qint32 alignment);
qint32 HeaderFooterIndexToAlign(int index);

class CHeaderFooterDlg : public QDialog {
    Q_OBJECT
public:
    // currentPage answers the album view's current page (the selection preferred) at every read
    // and write.
    CHeaderFooterDlg(CVidavuDoc* doc, std::function<int()> currentPage, QWidget* parent = nullptr);

    // The font and colour choices; replaceable by tests. They change the record and answer true
    // when confirmed.
    std::function<bool(TFontInfo&)> chooseFont;
    std::function<bool(TFontInfo&)> chooseColour;

    QComboBox* positionList(bool footer) const { return footer ? m_footerPos : m_headerPos; }
    QComboBox* contentList(bool footer) const { return footer ? m_footerContent : m_headerContent; }
    QLineEdit* userText(bool footer) const { return footer ? m_footerText : m_headerText; }
    QPushButton* fontButton(bool footer) const { return footer ? m_footerFont : m_headerFont; }
    QPushButton* colourButton(bool footer) const { return footer ? m_footerColour : m_headerColour; }

    void accept() override;

private:
    qint32 layout() const;
    void load();
    void applyEnabling(bool footer);
    void editFont(bool footer, bool colour);
    void save(bool footer);

    CVidavuDoc* m_doc;
    std::function<int()> m_currentPage;
    QGroupBox* m_headerGroup = nullptr;
    QComboBox* m_headerPos = nullptr;
    QComboBox* m_headerContent = nullptr;
    QLineEdit* m_headerText = nullptr;
    QPushButton* m_headerFont = nullptr;
    QPushButton* m_headerColour = nullptr;
    QComboBox* m_footerPos = nullptr;
    QComboBox* m_footerContent = nullptr;
    QLineEdit* m_footerText = nullptr;
    QPushButton* m_footerFont = nullptr;
    QPushButton* m_footerColour = nullptr;
    QList<QLabel*> m_headerLabels;
};
