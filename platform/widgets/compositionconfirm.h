#pragma once
// Follows the input method's composition in the fields of one window, so that a command started
// from a control that takes no focus (a click on it leaves the field focused, so nothing ends the
// composition), or one that ends the window, first puts the word being converted into the field
// it was typed in. Watches the application's input method events while it lives. UI thread only.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class CCompositionConfirm : public QObject {
public:
    explicit CCompositionConfirm(QWidget* window);
    ~CCompositionConfirm() override;

    // The composition under way committed into its field: the input method is asked to commit
    // it; one it keeps is dropped from it (reset) and committed as it was shown. Some methods
    // answer the commit or the reset with a commit of their own, sent later over their bus to
    // whatever has the focus then (a field showing another photo by that time): that late copy
    // of the word is dropped wherever it arrives.
    void Confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool inWindow(QObject* o) const;

    QWidget* m_window;
    QPointer<QObject> m_field;  // where the composition is shown
    QString m_composition;
    bool m_confirming = false;
    QString m_committed;  // what arrived in the window while confirming
};
