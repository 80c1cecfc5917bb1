/*
 * Asks whether a photo that failed its authenticity check is still to be imported. The caller sets
 * the path and code first; the widgets are built from them at the first show, so values set later
 * do not reach the fields. Four answer buttons end the dialog with their own number through
 * done(), while the abort button and the close box share reject(), which asks once more before it
 * ends with 0.
 */
#include "hashcheckconfirmdlg.h"

#include "messagebox.h"
#include "picturefile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CHashCheckConfirmDlg::CHashCheckConfirmDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("画像取り込みの確認"));
}

QString CHashCheckConfirmDlg::ErrorText(int code)
{
    const char* what = code == -2 ? "撮影日時" : code == -1 ? "画像" : code == 0 ? "画像、撮影日時" : nullptr;
    return what ? QStringLiteral("%1が改竄されている").arg(QString::fromUtf8(what)) : QString();
}

// The fields exist only after the first show; before it both getters answer an empty string.
QString CHashCheckConfirmDlg::ShownError() const { return m_error ? m_error->text() : QString(); }
QString CHashCheckConfirmDlg::ShownPath() const { return m_pathField ? m_pathField->text() : QString(); }

void CHashCheckConfirmDlg::build()
{
    if (m_built) return;
    m_built = true;
    auto* top = new QHBoxLayout(this);
    // The photo fitted into its frame, keeping its aspect ratio.
    m_picture = new QLabel;
    m_picture->setFixedSize(123, 145);
    m_picture->setAlignment(Qt::AlignCenter);
    QImage image;
    // With any other result the label stays blank at its fixed size, so the question is still
    // asked for a picture that does not load.
    if (LoadPictureForScreen(m_path, image, m_picture->size(), false, true, true) == 1) m_picture->setPixmap(QPixmap::fromImage(image));
    top->addWidget(m_picture, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    for (const char* text : {"この画像には、デジタル工事写真の信憑性チェックの為のデータが含まれ", "ていますが、チェックの結果、NGと判定されました。",
                             "この画像を電子納品成果品に含めた場合、問題となる可能性があります。"})
        right->addWidget(new QLabel(QString::fromUtf8(text)));
    auto* fields = new QGridLayout;
    m_error = new QLineEdit(ErrorText(m_code));
    m_error->setReadOnly(true);
    m_pathField = new QLineEdit(m_path);
    m_pathField->setReadOnly(true);
    fields->addWidget(new QLabel(QStringLiteral("エラー内容：")), 0, 0);
    fields->addWidget(m_error, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("この画像を取り込みますか？")), 1, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("ファイルパス：")), 2, 0);
    fields->addWidget(m_pathField, 2, 1);
    right->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* text, int answer) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        // Without this a focused button would take Enter over from the default "いいえ".
        b->setAutoDefault(false);
        buttons->addWidget(b);
        // The negative answer only selects the route through reject(); it never becomes a result
        // of exec().
        if (answer < 0) connect(b, &QPushButton::clicked, this, &CHashCheckConfirmDlg::reject);
        else connect(b, &QPushButton::clicked, this, [this, answer] { done(answer); });
        return b;
    };
    add("はい", 1);
    m_no = add("いいえ", 2);
    m_no->setDefault(true);
    add("すべてはい", 3);
    add("すべていいえ", 4);
    add("中断", -1);
    right->addLayout(buttons);
    top->addLayout(right);
}

void CHashCheckConfirmDlg::showEvent(QShowEvent* event)
{
    build();
    QDialog::showEvent(event);
    // Needs build() before it: m_no is null until then.
    m_no->setFocus();
}

void CHashCheckConfirmDlg::reject()
{
    // On No the function just returns and the dialog stays open for another answer.
    if (MessageBoxEx(QStringLiteral("画像取込を中断し、終了いたします。\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION, QString(), this) == IDYES)
        done(0);
}

#include "moc_hashcheckconfirmdlg.cpp"
