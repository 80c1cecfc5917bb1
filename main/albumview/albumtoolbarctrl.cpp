/*
 * Builds a fixed toolbar of twelve buttons whose pictures are painted in code. Button i takes
 * picture i and the tip for kCommands[i], and its action carries the command number as a property.
 * Lookups in both directions go through that property rather than the position, so inserted
 * separators do not disturb them.
 */
#include "albumtoolbarctrl.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// The order here is the order of the buttons, and the index also picks the picture in buttonIcon,
// so the two must change together: index 2 is 32794, with the plus lens and the tip 表示拡大.
const int CAlbumToolBarCtrl::kCommands[12] = {32798, 32799, 32794, 32795, 32839, 32797, 32780, 57635, 57634, 57637, 32786, 32787};

namespace {
const char* const kCommandProperty = "albumCommand";

// The button pictures, drawn: arrows, magnifiers, a frame, scissors and sheets.
QIcon buttonIcon(int index)
{
    QPixmap pm(24, 24);
    // A new pixmap's content is undefined until it is filled; transparent lets the toolbar show
    // through around the drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 120), 2));
    p.setBrush(QColor(70, 120, 200));
    const auto arrow = [&](bool right) {
        QPainterPath path;
        // The left arrow is the right one mirrored about x = 12, the middle of the picture: 8
        // becomes 16 and 18 becomes 6.
        if (right) path.addPolygon(QPolygonF({QPointF(8, 5), QPointF(18, 12), QPointF(8, 19)}));
        else path.addPolygon(QPolygonF({QPointF(16, 5), QPointF(6, 12), QPointF(16, 19)}));
        path.closeSubpath();
        p.drawPath(path);
    };
    const auto lens = [&](const QString& sign) {
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 3, 13, 13));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        p.drawText(QRectF(3, 2, 13, 13), Qt::AlignCenter, sign);
    };
    switch (index) {
    case 0: arrow(false); break;
    case 1: arrow(true); break;
    case 2: lens(QStringLiteral("+")); break;
    case 3: lens(QStringLiteral("-")); break;
    case 4: lens(QStringLiteral("Z")); break;
    case 5:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 3, 16, 18));
        break;
    case 6:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setBrush(QColor(70, 120, 200));
        p.drawRect(QRectF(8, 8, 8, 8));
        break;
    case 7:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 14, 7, 7));
        p.drawEllipse(QRectF(14, 14, 7, 7));
        p.drawLine(QPointF(8, 15), QPointF(18, 3));
        p.drawLine(QPointF(16, 15), QPointF(6, 3));
        break;
    case 8:
        p.setBrush(Qt::white);
        // The second sheet is drawn over the first, and its white filling hides the lines where
        // they overlap.
        p.drawRect(QRectF(3, 3, 12, 14));
        p.drawRect(QRectF(9, 7, 12, 14));
        break;
    case 9:
        p.setBrush(QColor(200, 170, 110));
        p.drawRect(QRectF(4, 5, 16, 17));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 9, 8, 10));
        break;
    case 10:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 18, 14));
        p.drawText(QRectF(3, 5, 18, 14), Qt::AlignCenter, QStringLiteral("+"));
        break;
    // Index 11, the last button, comes here: the sheet of index 10 crossed out in red instead of
    // bearing a plus.
    default:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 18, 14));
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(5, 7), QPointF(19, 17));
        p.drawLine(QPointF(19, 7), QPointF(5, 17));
        break;
    }
    return QIcon(pm);
}
}  // namespace

// A number outside the table gives an empty tip.
QString CAlbumToolBarCtrl::TooltipOf(int command)
{
    switch (command) {
    case 32798: return QStringLiteral("前ページへ");
    case 32799: return QStringLiteral("次ページへ");
    case 32794: return QStringLiteral("表示拡大");
    case 32795: return QStringLiteral("表示縮小");
    case 32839: return QStringLiteral("拡大・縮小モード");
    case 32797: return QStringLiteral("全体表示");
    case 32780: return QStringLiteral("部分拡大");
    case 57635: return QStringLiteral("切り取り");
    case 57634: return QStringLiteral("コピー");
    case 57637: return QStringLiteral("貼り付け");
    case 32786: return QStringLiteral("フレーム挿入");
    case 32787: return QStringLiteral("フレーム削除");
    default: return {};
    }
}

CAlbumToolBarCtrl::CAlbumToolBarCtrl(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("AlbumToolBar"));
    setIconSize(QSize(24, 24));
    setMovable(false);
    setFloatable(false);
    for (int i = 0; i < 12; ++i) {
        QAction* a = addAction(buttonIcon(i), QString());
        a->setToolTip(TooltipOf(kCommands[i]));
        a->setProperty(kCommandProperty, kCommands[i]);
    }
}

void CAlbumToolBarCtrl::InsertSeparator(int position)
{
    const QList<QAction*> all = actions();
    // The position counts separators already present: after one is inserted at 2, the button that
    // was there is at 3. A position at or past the end appends.
    if (position >= all.size()) addSeparator();
    else insertSeparator(all.at(position));
}

// A null action or one without the property, such as a separator, gives 0, which is not among
// kCommands.
int CAlbumToolBarCtrl::commandOf(const QAction* action) { return action ? action->property(kCommandProperty).toInt() : 0; }

// The first action with the command is returned, or null when no button carries it.
QAction* CAlbumToolBarCtrl::actionOf(int command) const
{
    for (QAction* a : actions())
        if (commandOf(a) == command) return a;
    return nullptr;
}

#include "moc_albumtoolbarctrl.cpp"
