#include "killpoint.h"

#include "filelayer.h"

#include <QFile>

#include <csignal>

namespace db::testing {
namespace {
struct Point {
    QString name;
    int nth = 1;
    int reached = 0;
    std::function<void()> action;
};
Point& point()
{
    static Point p;
    return p;
}
}  // namespace

void setKillPoint(const QString& spec, std::function<void()> action)
{
    Point p;
    const qsizetype at = spec.lastIndexOf(u'@');
    p.name = at < 0 ? spec : spec.left(at);
    p.nth = at < 0 ? 1 : qMax(1, spec.mid(at + 1).toInt());
    p.action = std::move(action);
    // The engine's writes of a database file, inside its commit (the journal valid by then).
    static const QString kWriting = QStringLiteral("writing:");
    const bool writing = p.name.startsWith(kWriting);
    const bool wasWriting = point().name.startsWith(kWriting);
    if (writing) {
        const QByteArray end = '/' + QFile::encodeName(p.name.mid(kWriting.size()));
        setFileHook([end, name = p.name](FileEvent e, const char* path) {
            if (e == FileEvent::WriteDatabase && path && QByteArray(path).endsWith(end)) killPoint(name);
        });
    } else if (wasWriting) {
        setFileHook({});
    }
    point() = std::move(p);
}

void killPoint(const QString& name)
{
    Point& p = point();
    if (p.name.isEmpty() || p.name != name || ++p.reached != p.nth) return;
    if (p.action) {
        // A copy runs: the action may set the next point, which replaces this one.
        const std::function<void()> action = p.action;
        action();
        return;
    }
    ::raise(SIGKILL);
}

}  // namespace db::testing
