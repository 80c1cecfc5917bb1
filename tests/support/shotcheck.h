#pragma once
// Checks for the screenshot tests: what a saved picture must show. A widget that lies outside
// its window, is hidden or squeezed to nothing, and a picture without the colour or the text at
// the place the layout puts it fail with a message that says where.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace shot {

inline QString describe(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline QString nameOf(const QWidget* w)
{
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) n += QLatin1Char(' ') + w->objectName();
    return n;
}

// w's rectangle in window's coordinates.
inline QRect rectIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// w is shown (as far as window goes), has a size, and lies whole inside window and inside every
// widget between them, so nothing of it is cut off.
inline ::testing::AssertionResult VisibleInside(const QWidget* w, const QWidget* window)
{
    if (!w) return ::testing::AssertionFailure() << "no widget";
    const std::string name = nameOf(w).toStdString();
    if (!w->isVisibleTo(window)) return ::testing::AssertionFailure() << name << " is hidden";
    if (w->width() <= 0 || w->height() <= 0)
        return ::testing::AssertionFailure() << name << " has no size " << describe(w->geometry()).toStdString();
    const QRect mine = rectIn(w, window);
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect outer = p == window ? window->rect() : rectIn(p, window);
        if (!outer.contains(mine))
            return ::testing::AssertionFailure() << name << " at " << describe(mine).toStdString() << " is cut off by "
                                                 << nameOf(p).toStdString() << " at " << describe(outer).toStdString();
        if (p == window) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << name << " is not inside the window";
}

// The first widget under window, shown, whose caption (label, button or group box title, the
// '&' of a mnemonic left out) is text; null when none.
inline QWidget* captioned(const QWidget* window, const QString& text)
{
    const auto caption = [](const QWidget* w) -> QString {
        if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
        if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
        return {};
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        QString t = caption(w);
        t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        if (t == text) return w;
    }
    return nullptr;
}

// A shown widget captioned text lies whole inside window.
inline ::testing::AssertionResult CaptionShown(const QWidget* window, const QString& text)
{
    QWidget* w = captioned(window, text);
    if (!w) return ::testing::AssertionFailure() << "nothing shown captioned \"" << text.toStdString() << "\"";
    return VisibleInside(w, window);
}

inline int distance(QRgb a, const QColor& b)
{
    return std::max({std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()), std::abs(qBlue(a) - b.blue())});
}

// At least share of the pixels of r (inside the picture) are colour, each channel within
// tolerance.
inline ::testing::AssertionResult HasColour(const QImage& image, const QRect& r, const QColor& colour, int tolerance = 16,
                                            double share = 0.95)
{
    const QRect area = r & image.rect();
    if (area.isEmpty() || area != r)
        return ::testing::AssertionFailure() << describe(r).toStdString() << " is not inside the picture "
                                             << describe(image.rect()).toStdString();
    qint64 hits = 0;
    QRgb other = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (distance(p, colour) <= tolerance) ++hits;
            else other = p;
        }
    const qint64 all = qint64(area.width()) * area.height();
    if (hits >= share * all) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(r).toStdString() << ": " << hits << " of " << all << " pixels are "
                                         << colour.name().toStdString() << ", others like "
                                         << QColor(other).name().toStdString();
}

// The number of pixels of r that stand out from background by more than tolerance: the ink of
// drawn text and lines.
inline int inkIn(const QImage& image, const QRect& r, const QColor& background, int tolerance = 80)
{
    int ink = 0;
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ink += distance(image.pixel(x, y), background) > tolerance;
    return ink;
}

// The number of pixels of r that are plainly red (a red text, outline or mark drawn there).
inline int redPixels(const QImage& image, const QRect& r)
{
    int red = 0;
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return red;
}

// Text or lines are drawn in r: at least minimum pixels stand out from background.
inline ::testing::AssertionResult HasInk(const QImage& image, const QRect& r, const QColor& background, int minimum = 10)
{
    const int ink = inkIn(image, r, background);
    if (ink >= minimum) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "only " << ink << " pixels drawn in " << describe(r).toStdString() << " over "
                                         << background.name().toStdString();
}

// The frame r (picture pixels) is drawn as a dark outline: at nine in ten points along each edge a
// pixel darker than mid-grey lies within one pixel of the edge, and two pixels inside the edge
// the picture is mostly light again (an outline, not a dark smear).
inline ::testing::AssertionResult FrameDrawn(const QImage& image, const QRectF& r)
{
    const auto dark = [&image](int x, int y) { return image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128; };
    struct Edge {
        const char* name;
        QPointF from, to;
        QPoint across;  // one pixel towards the inside
    };
    const Edge edges[] = {{"top", r.topLeft(), r.topRight(), {0, 1}},
                          {"bottom", r.bottomLeft(), r.bottomRight(), {0, -1}},
                          {"left", r.topLeft(), r.bottomLeft(), {1, 0}},
                          {"right", r.topRight(), r.bottomRight(), {-1, 0}}};
    for (const Edge& e : edges) {
        int onLine = 0, lightInside = 0, samples = 0;
        for (int k = 2; k <= 18; ++k, ++samples) {
            const QPointF at = e.from + (e.to - e.from) * (k / 20.0);
            const QPoint p(qRound(at.x()), qRound(at.y()));
            onLine += dark(p.x() - e.across.x(), p.y() - e.across.y()) || dark(p.x(), p.y()) ||
                      dark(p.x() + e.across.x(), p.y() + e.across.y());
            lightInside += !dark(p.x() + 3 * e.across.x(), p.y() + 3 * e.across.y());
        }
        if (onLine * 10 < samples * 9)
            return ::testing::AssertionFailure() << "the " << e.name << " edge of " << describe(r.toRect()).toStdString()
                                                 << " is drawn at only " << onLine << " of " << samples << " points";
        if (lightInside * 10 < samples * 7)
            return ::testing::AssertionFailure() << "inside the " << e.name << " edge of " << describe(r.toRect()).toStdString()
                                                 << " only " << lightInside << " of " << samples << " points are light";
    }
    return ::testing::AssertionSuccess();
}

// Every shown control placed directly on parent lies whole inside window (a control pushed out
// of its page or cut off by it fails), and each label, check box, radio button and group box with
// a caption, on parent or in one of its group boxes, has its text drawn in the picture of window
// (ink over the window's background; beside the box of a check box or radio button).
inline ::testing::AssertionResult ControlsShown(const QWidget* parent, const QWidget* window, const QImage& picture)
{
    const QColor background = window->palette().color(QPalette::Window);
    int checked = 0;
    // Placement of the controls on parent; captions of those in group boxes too.
    for (const QWidget* w : parent->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (w->parentWidget() == parent) {
            if (::testing::AssertionResult r = VisibleInside(w, window); !r) return r;
            ++checked;
        } else if (!qobject_cast<const QGroupBox*>(w->parentWidget())) {
            continue;
        }
        QString text;
        if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->inherits("QPushButton")) text = b->text();
        else if (auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
        // A greyed caption is drawn faint on purpose.
        if (text.trimmed().isEmpty() || !w->isEnabled()) continue;
        // A check box's or radio button's own box is ink too: the caption is looked for beside it.
        QRect where = rectIn(w, window);
        if (qobject_cast<const QCheckBox*>(w)) where.setLeft(where.left() + w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) + 2);
        else if (qobject_cast<const QRadioButton*>(w))
            where.setLeft(where.left() + w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) + 2);
        if (::testing::AssertionResult r = HasInk(picture, where, background, 5); !r)
            return r << " (" << nameOf(w).toStdString() << " \"" << text.toStdString() << "\")";
    }
    if (checked == 0) return ::testing::AssertionFailure() << nameOf(parent).toStdString() << " shows no control";
    return ::testing::AssertionSuccess();
}

}  // namespace shot
