/*
 * Lets the user switch three kinds of line on or off, with a small live preview, and hands the
 * result to a callback. The check boxes hold the working state: clicks run updateTop, which
 * enforces the rule for the top line and repaints the preview from the boxes. The fields m_top,
 * m_ruled, m_frame and m_result change only in accept, once the user has said whether the setting
 * goes to all frames, so cancelling leaves them as they were.
 */
#include "linesettingdlg.h"

#include "fontsubstitution.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Holds no image of its own: each paint asks the dialog to render one at the widget's present
// size, so update() is enough to show a changed box.
class Preview : public QWidget {
public:
    explicit Preview(const CLineSettingDlg* dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg) {}
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_dlg->preview(size()));
    }
private:
    const CLineSettingDlg* m_dlg;
};
}  // namespace

CLineSettingDlg::CLineSettingDlg(int top, int ruled, int frame, ApplyHandler apply, QWidget* parent)
    : QDialog(parent), m_apply(std::move(apply)), m_top(top), m_ruled(ruled), m_frame(frame)
{
    setWindowTitle(QStringLiteral("詳細設定"));
    setFont(DialogFont());
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* lines = new QGroupBox(QStringLiteral("線描画"));
    auto* linesLayout = new QVBoxLayout(lines);
    m_topBox = new QCheckBox(QStringLiteral("上線"));
    m_ruledBox = new QCheckBox(QStringLiteral("罫線"));
    m_frameBox = new QCheckBox(QStringLiteral("枠線"));
    for (QCheckBox* b : {m_topBox, m_ruledBox, m_frameBox}) linesLayout->addWidget(b);
    auto* image = new QGroupBox(QStringLiteral("テキストイメージ"));
    auto* imageLayout = new QVBoxLayout(image);
    m_preview = new Preview(this, image);
    m_preview->setFixedSize(MapDialogSize(font(), 80, 50));
    imageLayout->addWidget(m_preview);
    row->addWidget(lines);
    row->addWidget(image);
    // The group boxes were created without a parent; adding the row to the dialog's layout makes
    // them children of the dialog, which then deletes them.
    outer->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLineSettingDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLineSettingDlg::reject);

    m_topBox->setChecked(top);
    m_ruledBox->setChecked(ruled);
    m_frameBox->setChecked(frame);
    m_topBox->setEnabled(ruled || frame);
    // The clicked signal comes from the user and not from setChecked, so updateTop can clear the
    // top box without being called again.
    for (QCheckBox* b : {m_topBox, m_ruledBox, m_frameBox}) connect(b, &QCheckBox::clicked, this, &CLineSettingDlg::updateTop);
}

// The top line is available only together with ruled lines or a frame. When the last of those is
// switched off, the top box is cleared as well as disabled, so accept cannot report a top line
// alone.
void CLineSettingDlg::updateTop()
{
    if (m_ruledBox->isChecked() || m_frameBox->isChecked()) {
        m_topBox->setEnabled(true);
    } else {
        m_topBox->setChecked(false);
        m_topBox->setEnabled(false);
    }
    m_preview->update();
}

QImage CLineSettingDlg::preview(const QSize& size) const
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setPen(QPen(Qt::black, 1));
    // For a size of 80 by 50 the drawing area runs from 2 to 77 across and from 2 to 47 down, with
    // a height of 46. The ruled lines are then 46 / 5 = 9 apart, at 11, 20, 29, 38 and 47. The
    // division drops the remainder, so at other heights the fifth line can end above the bottom
    // edge.
    const QRect r = QRect(QPoint(0, 0), size).adjusted(2, 2, -2, -2);
    const int left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    if (m_topBox->isChecked()) p.drawLine(left, top, right, top);
    if (m_ruledBox->isChecked())
        for (int i = 1; i <= 5; ++i) p.drawLine(left, top + i * (r.height() / 5), right, top + i * (r.height() / 5));
    if (m_frameBox->isChecked()) {
        // The frame includes the top edge, so with it on the preview looks the same whether or not
        // the top box is checked.
        p.drawLine(left, top, right, top);
        p.drawLine(left, top, left, bottom);
        p.drawLine(right, top, right, bottom);
        p.drawLine(left, bottom, right, bottom);
    }
    return out;
}

void CLineSettingDlg::accept()
{
    const int answer = MessageBoxEx(QStringLiteral("全てのフレームに対応しますか？"), MB_YESNOCANCEL | MB_ICONQUESTION, {}, this);
    // Any answer but yes or no returns to the open dialog with nothing stored or applied.
    if (answer != IDYES && answer != IDNO) return;
    const bool all = answer == IDYES;
    m_top = m_topBox->isChecked() ? 1 : 0;
    m_ruled = m_ruledBox->isChecked() ? 1 : 0;
    m_frame = m_frameBox->isChecked() ? 1 : 0;
    // The result is 2 for all frames and 1 when the user answered no.
    m_result = all ? 2 : 1;
    // The handler is optional. It runs before the completion message and while the dialog is still
    // open, so the message appears only after the handler has returned.
    if (m_apply) m_apply(all, m_top, m_ruled, m_frame);
    MessageBoxEx(all ? QStringLiteral("全てのフレームの設定が完了しました。") : QStringLiteral("設定が完了しました。"),
                 MB_OK | MB_ICONINFORMATION, {}, this);
    QDialog::accept();
}

#include "moc_linesettingdlg.cpp"
