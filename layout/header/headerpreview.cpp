#include "headerpreview.h"

#include "fonttext.h"
#include "headerpictures.h"
#include "headerstore.h"
#include "notfoundpicture.h"

#include <QImage>
#include <QPainter>

using namespace headermodel;

HeaderPreview::HeaderPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picLayout"));
}

void HeaderPreview::clear()
{
    m_doc.reset();
    m_paper = false;
    m_message.clear();
    update();
}

bool HeaderPreview::showHeader(const std::optional<HeaderDocument>& doc, qint32 marginTop, qint32 marginLeft, const QString& userFolder)
{
    m_doc = doc;
    m_marginTop = marginTop;
    m_marginLeft = marginLeft;
    m_userFolder = userFolder;
    const qint32 code = doc ? doc->sizeCode : 6;
    const qint16 direction = doc ? doc->direction : 0;
    const std::optional<PaperMm> paper = PaperSizeMm(code);
    m_paper = paper.has_value();
    if (!paper) {
        m_message = QStringLiteral("用紙サイズ（コード ") + QString::number(code) + QStringLiteral("）が用紙サイズ表にありません。");
        update();
        return false;
    }
    m_message.clear();
    const double w = direction == 0 ? paper->width : paper->height, h = direction == 0 ? paper->height : paper->width;
    m_scale = std::min(width() * 0.95 / w, height() * 0.95 / h);
    m_paperRect = QRectF((width() - w * m_scale) / 2, (height() - h * m_scale) / 2, w * m_scale, h * m_scale);
    update();
    return true;
}

void HeaderPreview::paintEvent(QPaintEvent*)
{
    if (!m_paper) return;
    QPainter p(this);
    p.fillRect(m_paperRect.translated(4, 4), Qt::black);  // shpShadow
    p.fillRect(m_paperRect, Qt::white);
    if (!m_doc) return;
    const double k = m_scale;
    const QPointF origin = m_paperRect.topLeft() + QPointF(m_marginLeft * k, m_marginTop * k);
    auto px = [&](const MmRect& r) { return QRectF(origin.x() + r.left * k, origin.y() + r.top * k, r.width * k, r.height * k); };
    const HeaderDocument& d = *m_doc;
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    p.drawRect(px(d.frame));
    for (const HeaderTable& t : d.tables) {
        const QPen pen = t.frameShown ? QPen(StoredColor(t.frameColor), std::max<int>(1, t.frameWidth))
                                      : QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine);
        p.setPen(pen);
        const QRectF r = px(t.rect);
        double y = r.top();
        for (const HeaderRow& row : t.rows) {
            y += row.height * k;
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
        p.drawRect(r);
        const double tx = origin.x() + t.titleEdge * k;
        p.drawLine(QPointF(tx, r.top()), QPointF(tx, r.bottom()));
    }
    for (const HeaderPicture& pic : d.pictures) {
        const QRectF r = px(pic.rect);
        const QString path = PicturePath(m_userFolder, pic.fileName);
        const QImage img = ScreenPicture(path, m_userFolder);
        if (!img.isNull()) p.drawImage(r, img);
        else p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    }
    for (const HeaderText& t : d.texts) {
        const QRectF r = px(t.rect);
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DashDotLine));
        p.drawRect(r);
        TextStyle s;
        s.color = t.fontColor;
        s.fontName = t.fontName;
        s.bold = t.bold;
        s.italic = t.italic;
        s.height = float(t.fontSize * 0.3528 * k * 1440.0 / logicalDpiY());
        DrawFontText(p, r.left() * 1440.0 / logicalDpiX(), r.top() * 1440.0 / logicalDpiY(), s, t.text);
    }
}

#include "moc_headerpreview.cpp"
