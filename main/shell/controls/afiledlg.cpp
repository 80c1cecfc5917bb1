/*
 * Shows a Qt file dialog whose rectangle outlives it through two callbacks. showEvent asks the
 * getter for the last rectangle and places the window; done, reached on both accept and cancel,
 * hands the final one to the setter for a later dialog to start from.
 */
#include "afiledlg.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// "text|pattern|text|pattern||" filters become Qt's "text (pattern)" lines.
QString qtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList lines;
    // Steps through the parts in pairs; the empty parts a closing "||" leaves are skipped:
    // "Photo|*.jpg;*.png||" gives "Photo (*.jpg *.png)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].trimmed().isEmpty()) lines.append(parts[i].trimmed() + QStringLiteral(" (") + parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')'));
    return lines.join(QStringLiteral(";;"));
}
}  // namespace

CAFileDlg::CAFileDlg(bool open, const QString& defaultExtension, const QString& fileName, const QString& filter,
                     QWidget* parent, RectGetter getRect, RectSetter setRect)
    : QFileDialog(parent), m_getRect(std::move(getRect)), m_setRect(std::move(setRect))
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    setDefaultSuffix(defaultExtension);
    setNameFilter(qtFilter(filter));
    setViewMode(QFileDialog::List);
    if (!fileName.isEmpty()) selectFile(fileName);
}

int CAFileDlg::DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

void CAFileDlg::showEvent(QShowEvent* event)
{
    int l = 0, t = 0, r = 0, b = 0;
    if (m_getRect) m_getRect(&l, &t, &r, &b);
    // A missing getter or a rectangle without width or height keeps the current size and position
    // members.
    if (r - l != 0 && b - t != 0) {
        m_left = l;
        m_top = t;
        m_width = r - l;
        m_height = b - t;
    }
    QFileDialog::showEvent(event);
    resize(m_width, m_height);
    if (m_left == kUnset && m_top == kUnset) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With the fallback area the centre is (511, 383), so a 600 x 600 dialog goes to (211,
        // 83).
        const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        move(desk.center() - QPoint(m_width / 2, m_height / 2));
    } else {
        move(m_left == kUnset ? x() : m_left, m_top == kUnset ? y() : m_top);
    }
    m_placed = QRect(pos(), QSize(m_width, m_height));
}

void CAFileDlg::done(int result)
{
    const QRect g = geometry();
    // Right and bottom are exclusive, since showEvent takes the width as r - l; QRect::right()
    // would lose one pixel each time.
    if (m_setRect) m_setRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    QFileDialog::done(result);
}

#include "moc_afiledlg.cpp"
