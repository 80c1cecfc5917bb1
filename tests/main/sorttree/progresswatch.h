#pragma once
// Watches the progress windows an operation opens: their captions in order, and optionally
// presses the cancel button of each as it appears (the operation sees it at its next poll).
#include "progressdlg.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

namespace sorttest {

class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(bool pressCancel = false) : m_press(pressCancel) { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    QStringList captions;
    QStringList messages;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* dlg = qobject_cast<CProgressDlg*>(watched)) {
                captions << dlg->windowTitle();
                if (m_press)
                    if (auto* button = dlg->findChild<QPushButton*>()) button->click();
            }
        if (e->type() == QEvent::Hide)
            if (auto* dlg = qobject_cast<CProgressDlg*>(watched)) messages << dlg->messageText();
        return false;
    }

private:
    bool m_press;
};

}  // namespace sorttest
