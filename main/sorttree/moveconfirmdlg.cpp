/*
 * Builds a question box with a photo preview and five buttons, and turns the button pressed into a
 * stored answer and a result code. The setters only store values; Prepare copies them into the
 * widgets, and exec runs it first. The four yes and no buttons end in answer, the cancel button in
 * reject, and both record m_answer before done closes the dialog. The apply-to-all flag outlives a
 * new exec, so a caller starting another series with the same dialog has to call ClearApplyToAll.
 */
#include "moveconfirmdlg.h"
#include "picturesource.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QSize kPictureBox(130, 140);
}

CMoveConfirmDlg::CMoveConfirmDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("移動の確認"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QFrame(this);
    group->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(group);
    m_picture = new QLabel(group);
    m_picture->setFixedSize(kPictureBox);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::Box);
    row->addWidget(m_picture);
    auto* texts = new QVBoxLayout;
    m_text1 = new QLabel(QStringLiteral("この画像は既にアルバムに画像が貼りついています。"), group);
    m_text2 = new QLabel(QStringLiteral("指定された箇所に移動します。よろしいですか？"), group);
    m_text3 = new QLabel(QStringLiteral(" "), group);
    for (QLabel* l : {m_text1, m_text2, m_text3}) {
        l->setWordWrap(true);
        texts->addWidget(l);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    auto* yes = new QPushButton(QStringLiteral("はい"), this);
    m_no = new QPushButton(QStringLiteral("いいえ"), this);
    auto* allYes = new QPushButton(QStringLiteral("すべてはい"), this);
    m_allNo = new QPushButton(QStringLiteral("すべていいえ"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addStretch(1);
    for (QPushButton* b : {yes, m_no, allYes, m_allNo, cancel}) buttons->addWidget(b);
    layout->addLayout(buttons);
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, [this] { answer(AnswerYes, false); });
    connect(m_no, &QPushButton::clicked, this, [this] { answer(AnswerNo, false); });
    connect(allYes, &QPushButton::clicked, this, [this] { answer(AnswerYes, true); });
    connect(m_allNo, &QPushButton::clicked, this, [this] { answer(AnswerNo, true); });
    connect(cancel, &QPushButton::clicked, this, &CMoveConfirmDlg::reject);
    setMinimumWidth(520);
}

void CMoveConfirmDlg::SetTexts(const QString& first, const QString& second, const QString& third)
{
    m_first = first;
    m_second = second;
    m_third = third;
}

void CMoveConfirmDlg::Prepare()
{
    CPictureSource source(m_imagePath);
    QImage image;
    if (source.IsReadable()) {
        // Must be set before read(), so that a photo stored sideways is turned by its orientation
        // tag.
        source.Reader().setAutoTransform(true);
        image = source.Reader().read();
    }
    // The picture is fitted into 126 x 136, inside the label's frame: 1260 x 680 becomes 126 x 68.
    // Smaller pictures are enlarged too.
    if (!image.isNull())
        m_picture->setPixmap(QPixmap::fromImage(image.scaled(kPictureBox - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        m_picture->clear();
    // A third text alone changes nothing, and empty texts leave those already shown.
    if (!m_first.isEmpty() || !m_second.isEmpty()) {
        m_text1->setText(m_first);
        m_text2->setText(m_second);
        m_text3->setText(m_third);
    }
    if (!m_caption.isEmpty()) setWindowTitle(m_caption);
    m_no->setEnabled(!m_noDisabled);
    m_allNo->setEnabled(!m_noDisabled);
}

int CMoveConfirmDlg::exec()
{
    Prepare();
    return QDialog::exec();
}

void CMoveConfirmDlg::answer(int a, bool all)
{
    m_answer = a;
    if (all) m_applyToAll = true;
    // 1 equals QDialog::Accepted, but 2 is neither Accepted nor Rejected, so a no emits finished()
    // without accepted() or rejected().
    done(a == AnswerYes ? 1 : 2);
}

void CMoveConfirmDlg::reject()
{
    m_answer = AnswerCancel;
    done(0);
}

#include "moc_moveconfirmdlg.cpp"
