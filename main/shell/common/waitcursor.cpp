/*
 * Pushes a wait cursor onto Qt's override stack, popping it only if pushed.
 */
#include "waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

CWaitCursor::CWaitCursor()
{
    // The cast also gives null when no application object exists.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
}

CWaitCursor::~CWaitCursor()
{
    if (m_shown) QGuiApplication::restoreOverrideCursor();
}
