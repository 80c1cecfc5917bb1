// Where the main window opens and where it was left.
#include "mainframe.h"

#include "registry.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
const QString kUserRoot = QStringLiteral("HKEY_CURRENT_USER");
const QString kPositionKey = QStringLiteral("SOFTWARE\\Duvudivi\\Rovezeru\\Position");
// Written by storePlacement beside the position key; restorePlacement does not read it.
const QString kWinStateKey = QStringLiteral("Software\\VB and VBA Program Settings\\土木ペルシモ設定値\\WinState");

QRect WorkArea(const QWidget* w)
{
    QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// One axis: a span [lo, hi) moved into [0, limit].
void FitSpan(int& lo, int& hi, int limit)
{
    // With a limit of 1200, [900, 1300) moves back to [800, 1200) and keeps its length. A span
    // longer than the limit ends as [0, limit): [-50, 1300) is first moved to [-150, 1200), then
    // cut at 0.
    if (hi > limit) {
        lo -= hi - limit;
        hi = limit;
        if (lo < 0) lo = 0;
    } else if (lo < 0) {
        // lo is negative here, so subtracting it moves hi up: [-30, 500) becomes [0, 530).
        hi -= lo;
        lo = 0;
        if (hi > limit) hi = limit;
    }
}
}  // namespace

bool CMainFrame::LoadMainWindowPosition(QRect& rect, int& showCmd)
{
    RegistryKey key;
    if (!key.open(kUserRoot, kPositionKey, false)) return false;
    qint32 v[5];
    const char* names[] = {"MainPosTop", "MainPosLeft", "MainPosBottom", "MainPosRight", "MainShowCmd"};
    for (int i = 0; i < 5; ++i) {
        const auto value = key.query(QString::fromLatin1(names[i]));
        // All five values must be present as DWORDs; otherwise rect and showCmd stay untouched and
        // restorePlacement fills the work area instead.
        if (!value || value->type != RegType::Dword) return false;
        // The cast brings back negative coordinates, as on a screen left of the primary one: -100
        // is stored as 4294967196.
        v[i] = qint32(value->dword);
    }
    // Stored as edges: left/top inclusive, right/bottom exclusive.
    rect = QRect(QPoint(v[1], v[0]), QPoint(v[3] - 1, v[2] - 1));
    showCmd = v[4];
    return true;
}

void CMainFrame::SaveMainWindowPosition(const QRect& rect, int showCmd)
{
    RegistryKey key;
    if (!key.open(kUserRoot, kPositionKey, true)) return;
    key.setDword(QStringLiteral("MainPosTop"), quint32(rect.top()));
    key.setDword(QStringLiteral("MainPosLeft"), quint32(rect.left()));
    // Top 100 and height 600 are stored as bottom 700; loading subtracts 1 because QRect's corner
    // points are inclusive.
    key.setDword(QStringLiteral("MainPosBottom"), quint32(rect.top() + rect.height()));
    key.setDword(QStringLiteral("MainPosRight"), quint32(rect.left() + rect.width()));
    key.setDword(QStringLiteral("MainShowCmd"), quint32(showCmd));
}

QRect CMainFrame::FitToWorkArea(QRect stored, const QRect& workArea)
{
    // Edges relative to the work area, vertical axis first.
    int top = stored.top() - workArea.top(), bottom = top + stored.height();
    int left = stored.left() - workArea.left(), right = left + stored.width();
    FitSpan(top, bottom, workArea.height());
    FitSpan(left, right, workArea.width());
    return QRect(workArea.left() + left, workArea.top() + top, right - left, bottom - top);
}

void CMainFrame::restorePlacement()
{
    const QRect work = WorkArea(this);
    QRect stored;
    int showCmd = 0;
    if (LoadMainWindowPosition(stored, showCmd)) {
        // The geometry comes before the maximized state, so that the window has a normal size to
        // return to.
        setGeometry(FitToWorkArea(stored, work));
        if (showCmd) setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setGeometry(work);
    }
}

void CMainFrame::storePlacement()
{
    // A maximized or minimized window saves the size it returns to, not the one it has on screen.
    const QRect normal = (isMaximized() || isMinimized()) && normalGeometry().isValid() ? normalGeometry() : geometry();
    RegistryKey winState;
    if (winState.open(kUserRoot, kWinStateKey, true)) {
        winState.setDword(QStringLiteral("left"), quint32(normal.left()));
        winState.setDword(QStringLiteral("top"), quint32(normal.top()));
        winState.setDword(QStringLiteral("right"), quint32(normal.left() + normal.width()));
        winState.setDword(QStringLiteral("bottom"), quint32(normal.top() + normal.height()));
    }
    SaveMainWindowPosition(normal, isMaximized() ? 1 : 0);
}
