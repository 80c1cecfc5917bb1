#pragma once
// The editor's paper preview as one graphics scene, in twips of the preview: the paper at
// PaperScale twips a millimetre, its frames (frame 1 the edited one, the others its copies),
// frame 1's picture slots with their titles, text boxes with their row underlines, inside free
// texts and tables drawn in every frame, the outside free texts, the header and footer lines, the
// layout's header copy with its fixed pictures, the punch holes and the eight selection handles
// around the selected element.
//
// Rebuild() draws the layout again from the model; nothing here touches a database. Main thread.
#include "layouteditmodel.h"

#include <QFont>
#include <QGraphicsScene>

namespace layoutedit {

// The preview area the paper is fitted into (twips) and the handle size.
inline constexpr double kBackWidth = 7575, kBackHeight = 6765, kHandle = 75;

// Twips a millimetre for a paper of width x height mm in the preview area (the smaller ratio).
double FitPaperScale(double widthMm, double heightMm);

// What a header or footer line shows: the user's text for "ユーザー指定", the content's name
// for the other fixed contents, nothing for "（なし）".
QString HeadFootCaption(const LiteralItem& line);

enum class SelKind { None, Frame, Picture, TextBox, FreeOut, FreeIn, Sheet, Header, Footer };

// The font a free text is drawn in: its own font at its size on the paper (scene twips as pixels).
QFont FreeTextFont(const TextStyle& style, double scale);
QFont FreeTextFont(const EditLayout& layout, SelKind kind, int index, double scale);

class LayoutPaperScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit LayoutPaperScene(QObject* parent = nullptr);

    void setLayout(const EditLayout& layout) { m_layout = layout; }
    const EditLayout& layout() const { return m_layout; }
    // The folder fixed pictures are named below ("User").
    void setUserFolder(const QString& folder) { m_userFolder = folder; }
    void select(SelKind kind, int index) { m_selKind = kind, m_selIndex = index; }

    double paperScale() const { return m_scale; }
    QRectF paperRect() const { return m_paper; }
    // The rectangle of an element in scene twips (empty when there is none).
    QRectF elementRect(SelKind kind, int index, int frame = 1) const;
    // The handles drawn by the last Rebuild, numbered anticlockwise from the upper-left corner.
    const QList<QRectF>& handles() const { return m_handles; }

    void Rebuild();

private:
    QRectF toScene(const RectMm& r, double dx = 0, double dy = 0) const;
    void drawFrameContents(const RectMm& frame, bool edited);
    void drawLine(const LiteralItem& line);
    void drawHeaderCopy();
    void drawHandles(const QRectF& r, bool outside);

    EditLayout m_layout;
    QString m_userFolder;
    SelKind m_selKind = SelKind::None;
    int m_selIndex = 0;
    double m_scale = 1;
    QRectF m_paper;
    QList<QRectF> m_handles;
};

}  // namespace layoutedit
