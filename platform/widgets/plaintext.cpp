/*
 * An application-wide filter switches auto-format labels to plain text, and the paste helpers
 * reduce mime data to plain text. HTML goes through a document that answers each named resource
 * with one transparent pixel.
 */
#include "plaintext.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTextDocument>

namespace {

class PlainTextRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        // Not consumed: the label still needs its polish.
        return false;
    }
};

}  // namespace

void InstallPlainTextRule()
{
    // Goes null when the application deletes its child, so a later application gets a rule of its
    // own.
    static QPointer<PlainTextRule> rule;
    if (rule || !qApp) return;
    rule = new PlainTextRule(qApp);
    qApp->installEventFilter(rule);
}

QVariant NoOutsideResource()
{
    QImage none(1, 1, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    return none;
}

QVariant CInsideTextDocument::loadResource(int, const QUrl&) { return NoOutsideResource(); }

bool HasPastableText(const QMimeData* source) { return source && (source->hasText() || source->hasHtml()); }

QString PastedPlainText(const QMimeData* source)
{
    if (!source) return {};
    if (source->hasText()) return source->text();
    if (!source->hasHtml()) return {};
    CInsideTextDocument html;
    html.setHtml(source->html());
    QString text = html.toPlainText();
    // A picture between a and b leaves U+FFFC there; with it removed the text is ab.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}
