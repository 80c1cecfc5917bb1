#pragma once
// The paper of the header editor ("picPaper"): the printable area of the header's paper, drawn
// at the editor's scale from the header model, with the selected element's outline and its
// eight handles. It draws whatever the model holds; the editor changes the model and calls
// update(). Mouse presses, drags and releases are handed to the editor. Main thread only.
#include "headerdocument.h"
#include "headeredit.h"

#include <QImage>
#include <QSet>
#include <QWidget>
#include <functional>
#include <map>

class HeaderPaper : public QWidget {
    Q_OBJECT
public:
    explicit HeaderPaper(QWidget* parent = nullptr);

    void setDocument(const headermodel::HeaderDocument* doc) { m_doc = doc; }
    void setScale(double pxPerMm) { m_scale = pxPerMm; }
    double scale() const { return m_scale; }
    void setSelection(const headermodel::HeaderSelection& sel) { m_sel = sel; }
    void setUserFolder(const QString& folder) { m_userFolder = folder; }
    // A rubber band in millimetres (empty: none).
    void setRubberBand(const headermodel::MmRect& r) { m_band = r; }
    // The two punch-hole marks, in millimetres of the paper (a mark at 0 is not drawn).
    void setPunchMarks(const headermodel::MmRect& first, const headermodel::MmRect& second) { m_punch[0] = first, m_punch[1] = second; }
    const headermodel::MmRect& punchMark(int i) const { return m_punch[i]; }
    // Pictures are read again at the next paint (their files changed).
    void forgetPictures() { m_pictures.clear(); }
    // A picture file being read elsewhere (in the background) is drawn as an empty grey box, not
    // read on this thread; once read it is taken at the next paint.
    void setBeingRead(const QString& path, bool reading);

    QPointF toMm(const QPointF& px) const { return px / m_scale; }
    QRectF toPx(const headermodel::MmRect& r) const;

    std::function<void(QPointF mm)> pressed, dragged, released;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QImage picture(const QString& storedName);

    const headermodel::HeaderDocument* m_doc = nullptr;
    double m_scale = 1;
    headermodel::HeaderSelection m_sel;
    headermodel::MmRect m_band;
    headermodel::MmRect m_punch[2];
    QString m_userFolder;
    std::map<QString, QImage> m_pictures;
    QSet<QString> m_beingRead;
};
