#pragma once
// A number field: takes only what can form a number - digits, one leading minus sign when
// negatives are allowed and one decimal point when decimals are allowed. A refused typed
// character or paste beeps and changes nothing; a paste is taken whole or not at all. Text that
// comes in any other way (a drop, the X11 selection's middle-button paste) is held to the same
// characters: an edit bringing any other character is taken back with a beep. An input
// method's text is held to the same filter: its full-width digits, point and minus sign count
// as their ASCII forms, anything else is refused with a beep as a typed letter is (a Japanese
// input method left on sends even digits through its composition). UI thread only.
#include <QLineEdit>

class CNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumEdit(QWidget* parent = nullptr);

    void SetAllowNegative(bool on) { m_allowNegative = on; }
    void SetAllowDecimal(bool on) { m_allowDecimal = on; }
    // The filter for one character that would be inserted at position.
    virtual bool IsCharAllowed(QChar ch, int position) const;
    // An input method's full-width digit, point or minus sign as its ASCII form; any other
    // character unchanged.
    static QChar HalfWidthNumberChar(QChar ch);
    // Pastes the clipboard's text when every character passes the filter; false (after a beep)
    // when one does not, or when the clipboard holds no text.
    bool Paste();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The decimal-point flag for a check: a selection holding the "." does not count.
    bool hasPointOutsideSelection() const;

    // Whether every character of text is one the field can hold at all.
    bool holdsOnlyNumberCharacters(const QString& text) const;
    // Whether every character of text passes the filter when inserted at start on; the
    // decimal-point flag counts a selection being replaced as gone.
    bool allowsInsertion(const QString& text, int start);

    QString m_lastAccepted;  // the text before the last edit, restored when an edit is refused
    bool m_allowNegative = true;
    bool m_allowDecimal = true;
    bool m_hasDecimalPoint = false;
};
