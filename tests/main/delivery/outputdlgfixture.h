#pragma once
// The output dialogs over a small work: a document holding the work's album folder and standard,
// modal dialogs answered when they show, and the output root the dialogs write into.
#include "deliveryfixture.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <functional>

namespace deliverytest {

// A document of the work, as the main frame hands it to the dialogs.
inline void attachDocument(CVidavuDoc& doc, DeliveryWork& w)
{
    doc.SetAlbumFolder(w.folder);
    doc.SetStandardId(w.standardId());
    doc.SetStandardXmlFolder(standardXmlFolder(w.edition));
    doc.SetStandard(TestEnv::shippedStandardFolder(w.edition), kStandardName + w.edition);
    doc.SetDateDataFormat(QStringLiteral("-"));
}

// Runs f on every dialog of type T once it shows (queued, so the dialog's own loop runs it);
// counts them.
template <typename T>
class OnShown : public QObject {
public:
    explicit OnShown(std::function<void(T*)> f) : m_f(std::move(f)) { qApp->installEventFilter(this); }
    ~OnShown() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<T*>(o)) {
                ++count;
                QTimer::singleShot(0, d, [this, d] { m_f(d); });
            }
        return false;
    }

private:
    std::function<void(T*)> m_f;
};

// The dialog's OK pressed (its accept), the dialog shown as the user sees it.
inline void pressOk(QDialog& dlg)
{
    dlg.show();
    QMetaObject::invokeMethod(&dlg, "accept", Qt::DirectConnection);
}

}  // namespace deliverytest
