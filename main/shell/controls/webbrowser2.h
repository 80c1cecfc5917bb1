#pragma once
// The preview's drawing display: opens an SVG drawing (or an image) and shows it fitted into the
// window. Loading is done before Navigate2 returns, so the busy flag is never set and the ready
// state is 4 (complete) once a file was opened, 0 before. UI thread only.
#include <QImage>
#include <QSvgRenderer>
#include <QWidget>

class CWebBrowser2 : public QWidget {
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    // 104: opens a file (a path or a file: address); false when it cannot be read.
    bool Navigate2(const QString& address);
    void Stop() {}                        // 106
    bool GetBusy() const { return false; }  // 212
    int GetReadyState() const { return m_state; }  // -525
    // The drawing rendered into an image of the given size (white background).
    QImage Render(const QSize& size) const;
    bool hasDrawing() const { return m_svg.isValid() || !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer m_svg;
    QImage m_image;
    int m_state = 0;
};
