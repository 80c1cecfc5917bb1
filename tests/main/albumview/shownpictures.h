#pragma once
// The album view decodes the shown pages' pictures in the background: a screenshot that must
// show photos waits for them on the view's signal first.
#include "vidavuview.h"

#include <QEventLoop>
#include <QTimer>

namespace albumviewtest {

// False when the pictures did not come within the timeout.
inline bool waitForShownPictures(CVidavuView& view, int timeoutMs = 20000)
{
    view.RequestShownPictures();
    if (view.PicturesPending() == 0) return true;
    QEventLoop wait;
    QObject::connect(&view, &CVidavuView::picturesArrived, &wait, [&] {
        if (view.PicturesPending() == 0) wait.quit();
    });
    QTimer::singleShot(timeoutMs, &wait, [&] { wait.exit(1); });
    return wait.exec() == 0;
}

}  // namespace albumviewtest
