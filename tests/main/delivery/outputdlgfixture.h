#pragma once
// The output dialogs over a small work: a document holding the work's album folder and standard,
// modal dialogs answered when they show, and the output root the dialogs write into.
#include "deliveryfixture.h"
#include "onshown.h"
#include "progressdlg.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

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

// The dialog's OK pressed (its accept), the dialog shown as the user sees it.
inline void pressOk(QDialog& dlg)
{
    dlg.show();
    QMetaObject::invokeMethod(&dlg, "accept", Qt::DirectConnection);
}

// The progress window's 中断 pressed as soon as it shows.
struct InterruptOnShow {
    int pressed = 0;
    OnShown<CProgressDlg> progress{[this](CProgressDlg* d) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().remove(u' ') == QStringLiteral("中断")) {
                ++pressed;
                b->click();
            }
    }};
};

}  // namespace deliverytest
