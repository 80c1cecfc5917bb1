#pragma once
// CShadedBitmap: a bitmap with a transparent colour, from which grey and brightened or darkened
// copies are made (the toolbar's disabled and highlighted pictures). Any thread.
#include <QImage>

class CShadedBitmap {
public:
    CShadedBitmap() = default;
    explicit CShadedBitmap(QImage image) : m_image(std::move(image)) {}
    virtual ~CShadedBitmap() = default;

    // 0xRRGGBB; -1 = none (after construction).
    void SetTransparentColor(qint64 rgb) { m_transparent = rgb; }
    qint64 TransparentColor() const { return m_transparent; }
    const QImage& Image() const { return m_image; }

    // Every pixel that is not the transparent colour becomes grey: (R + G + B) / 3 compressed
    // into low..high (grey / (255 / (high - low)) + low, truncated, at most 255; the divisor is 1
    // when low equals high). A grey that would equal the transparent colour leaves the pixel.
    // source null = this bitmap's own. A null image when there is no source.
    QImage CreateGrayCopy(const QImage& source, int low, int high) const;
    // Every channel of every non-transparent pixel multiplied by factor (truncated, at most 255);
    // a result equal to the transparent colour leaves the pixel.
    QImage CreateScaledCopy(const QImage& source, double factor) const;

private:
    QImage m_image;
    qint64 m_transparent = -1;
};
