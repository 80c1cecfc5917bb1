// Where the main window opens and where it was left.
#include "mainframe.h"

#include "registry.h"
#include "registrysettings.h"
#include "windowframe.h"

#include <QToolBar>

#include <QGuiApplication>
#include <QWindow>
#include <QScreen>

namespace {
const QString kUserRoot = QStringLiteral("HKEY_CURRENT_USER");
const QString kWinStateKey = QStringLiteral("Software\\VB and VBA Program Settings\\土木ペルシモ設定値\\WinState");
const QString kSortTreeWidth = QStringLiteral("SortTreeWidth");

QRect WorkArea(const QWidget* w)
{
    QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// One axis: a span [lo, hi) moved into [0, limit].
void FitSpan(int& lo, int& hi, int limit)
{
    if (hi > limit) {
        lo -= hi - limit;
        hi = limit;
        if (lo < 0) lo = 0;
    } else if (lo < 0) {
        hi -= lo;
        lo = 0;
        if (hi > limit) hi = limit;
    }
}
}  // namespace

QRect CMainFrame::FitToWorkArea(QRect stored, const QRect& workArea)
{
    // Edges relative to the work area, vertical axis first.
    int top = stored.top() - workArea.top(), bottom = top + stored.height();
    int left = stored.left() - workArea.left(), right = left + stored.width();
    FitSpan(top, bottom, workArea.height());
    FitSpan(left, right, workArea.width());
    return QRect(workArea.left() + left, workArea.top() + top, right - left, bottom - top);
}

QMargins CMainFrame::windowFrameMargins() const
{
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

void CMainFrame::placeFrame(const QRect& frame)
{
    // The window exists before it is shown: the platform may know its frame's size already.
    create();
    PlaceWindowFrame(this, frame);
}

void CMainFrame::restorePlacement()
{
    RegistryKey winState;
    if (winState.open(kUserRoot, kWinStateKey, false))
        if (const auto width = winState.query(kSortTreeWidth); width && width->type == RegType::Dword && width->dword < 100000)
            m_sortTreeWidth = int(width->dword);
    const QRect work = WorkArea(this);
    QRect stored;
    bool maximized = false;
    if (CRegistrySettings().LoadMainWindowPosition(&stored, &maximized)) {
        placeFrame(FitToWorkArea(stored, work));
        if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        placeFrame(work);
    }
}

Qt::ToolBarArea CMainFrame::ToolBarAreaOfStyle(quint32 style)
{
    if (style & TOOLBAR_ALIGN_LEFT) return Qt::LeftToolBarArea;
    if (style & TOOLBAR_ALIGN_RIGHT) return Qt::RightToolBarArea;
    if (style & TOOLBAR_ALIGN_BOTTOM) return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

quint32 CMainFrame::ToolBarStyleOfArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea: return TOOLBAR_ALIGN_LEFT;
    case Qt::RightToolBarArea: return TOOLBAR_ALIGN_RIGHT;
    case Qt::BottomToolBarArea: return TOOLBAR_ALIGN_BOTTOM;
    default: return TOOLBAR_ALIGN_TOP;
    }
}

void CMainFrame::restoreToolBarPlacement()
{
    bool floating = false;
    quint32 style = 0;
    QRect rect;
    if (!m_toolBar || !CRegistrySettings().LoadToolBarPosition(&floating, &style, &rect)) return;
    // A toolbar left floating comes back docked at the start of its side: a floating window
    // stored on a screen that is gone would be out of reach.
    const Qt::ToolBarArea area = ToolBarAreaOfStyle(style);
    if (toolBarArea(m_toolBar) != area || m_toolBar->isFloating()) addToolBar(area, m_toolBar);
}

void CMainFrame::storePlacement()
{
    // The window's own rectangle, title bar and borders included, as the next start places it.
    // A frame left partly off the screen is stored as the next start would place it.
    const QRect normal = FitToWorkArea(((isMaximized() || isMinimized()) && normalGeometry().isValid() ? normalGeometry() : geometry())
                                           .marginsAdded(windowFrameMargins()),
                                       WorkArea(this));
    RegistryKey winState;
    if (winState.open(kUserRoot, kWinStateKey, true)) {
        winState.setDword(QStringLiteral("left"), quint32(normal.left()));
        winState.setDword(QStringLiteral("top"), quint32(normal.top()));
        winState.setDword(QStringLiteral("right"), quint32(normal.left() + normal.width()));
        winState.setDword(QStringLiteral("bottom"), quint32(normal.top() + normal.height()));
        if (m_sortTreeWidth > 0) winState.setDword(kSortTreeWidth, quint32(m_sortTreeWidth));
    }
    CRegistrySettings().SaveMainWindowPosition(normal, isMaximized());
}

void CMainFrame::storeToolBarPlacement()
{
    if (!m_toolBar) return;
    const bool floating = m_toolBar->isFloating();
    // Screen rectangle: the floating window's frame, or the docked bar itself.
    const QRect rect = floating ? m_toolBar->frameGeometry() : QRect(m_toolBar->mapToGlobal(QPoint(0, 0)), m_toolBar->size());
    CRegistrySettings().SaveToolBarPosition(floating, ToolBarStyleOfArea(toolBarArea(m_toolBar)), rect);
}
