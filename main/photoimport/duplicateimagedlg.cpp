/*
 * Asks what to do with an import file that may already be in the work. Ask is the way in: it
 * passes the question to the script if one is set, otherwise it fills a dialog and runs DoModal.
 * DoModal builds the widgets from the stored paths and classification, so both setters must come
 * before it. The answer leaves the window as its result code raised by 10, while the check box
 * state goes through m_useForLater.
 */
#include "duplicateimagedlg.h"

#include "cp932.h"
#include "photoregistrar.h"
#include "picturefile.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* pictureLabel(const QString& path)
{
    auto* label = new QLabel;
    label->setFixedSize(120, 135);
    label->setAlignment(Qt::AlignCenter);
    QImage image;
    // A picture that cannot be loaded leaves the label blank but at its fixed size, so the
    // question can still be asked.
    if (LoadPictureForScreen(path, image, QSize(120, 135), false, true, true) == 1) label->setPixmap(QPixmap::fromImage(image));
    return label;
}
}  // namespace

CDuplicateImageDlg::CDuplicateImageDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("重複画像取り込みの確認"));
}

std::function<int(const DuplicateQuestion&, int*)>& CDuplicateImageDlg::Script()
{
    // One script for the whole process, handed out by reference so that a caller can assign it; an
    // empty one means the window is shown.
    static std::function<int(const DuplicateQuestion&, int*)> script;
    return script;
}

void CDuplicateImageDlg::SetClassification(const QStringList& texts) { m_classification = texts; }

void CDuplicateImageDlg::SetPaths(const QString& existingPath, const QString& importPath)
{
    m_existing = existingPath;
    m_import = importPath;
}

QString CDuplicateImageDlg::QuestionText(const QString& importPath)
{
    QString name = QFileInfo(importPath).fileName();
    // Counted in code page 932 bytes: a name of 40 full-width characters is 80 bytes and is cut to
    // 30 characters, its extension lost, before the dots are added.
    if (cp932::byteLength(name) > 60) name = cp932::cutToBytes(name, 60) + QStringLiteral("...");
    return QStringLiteral("以下の画像 '%1' は同一である可能性があります。").arg(name);
}

void CDuplicateImageDlg::finishWith(int answer)
{
    // Read before done() ends the modal loop, as DoModal returns straight after it.
    m_useForLater = m_later && m_later->isChecked() ? 1 : 0;
    done(10 + answer);  // 0 would read as a rejection
}

// Call it once per dialog: the layout is built here, and a widget takes only one.
int CDuplicateImageDlg::DoModal()
{
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QuestionText(m_import)));
    top->addWidget(new QLabel(QStringLiteral("画像の取り込みを続行しますか？")));
    auto* existing = new QGroupBox(QStringLiteral("既に取り込まれている画像"));
    auto* eRow = new QHBoxLayout(existing);
    eRow->addWidget(pictureLabel(m_existing));
    auto* form = new QFormLayout;
    const char* labels[] = {"大分類:", "区分:", "工種:", "種別:", "細別:"};
    // value() gives an empty text for a missing index, so a classification of fewer than five
    // texts is fine.
    for (int k = 0; k < 5; ++k) form->addRow(QString::fromUtf8(labels[k]), new QLabel(m_classification.value(k)));
    eRow->addLayout(form);
    top->addWidget(existing);
    auto* incoming = new QGroupBox(QStringLiteral("取り込み対象の画像"));
    auto* iRow = new QHBoxLayout(incoming);
    iRow->addWidget(pictureLabel(m_import));
    auto* iForm = new QFormLayout;
    auto* pathLabel = new QLabel(m_import);
    pathLabel->setWordWrap(true);
    iForm->addRow(QStringLiteral("画像ファイルパス:"), pathLabel);
    iRow->addLayout(iForm);
    top->addWidget(incoming);
    auto* buttons = new QHBoxLayout;
    auto* overwrite = new QPushButton(QStringLiteral("上書き"));
    auto* add = new QPushButton(QStringLiteral("追加"));
    auto* skip = new QPushButton(QStringLiteral("この画像を取り込まない"));
    overwrite->setDefault(true);
    buttons->addWidget(overwrite);
    buttons->addWidget(add);
    buttons->addWidget(skip);
    top->addLayout(buttons);
    m_later = new QCheckBox(QStringLiteral("以降の写真にこの応答を使用する"));
    top->addWidget(m_later);
    connect(overwrite, &QPushButton::clicked, this, [this] { finishWith(0); });
    connect(add, &QPushButton::clicked, this, [this] { finishWith(1); });
    connect(skip, &QPushButton::clicked, this, [this] { finishWith(2); });
    // Esc and the close box do not pass through finishWith, so the tick is read here. The buttons
    // end with 10 to 12, for which QDialog does not emit rejected.
    connect(this, &QDialog::rejected, this, [this] { m_useForLater = m_later->isChecked() ? 1 : 0; });
    const int r = exec();
    // 10, 11 and 12 become 0, 1 and 2; a rejection returns 0 from exec and becomes 2, so closing
    // the window never overwrites a photo.
    return r >= 10 ? r - 10 : 2;
}

int CDuplicateImageDlg::Ask(const DuplicateQuestion& question, int* useForLater)
{
    if (Script()) return Script()(question, useForLater);
    CDuplicateImageDlg dlg;
    dlg.SetPaths(question.existingPath, question.importPath);
    dlg.SetClassification(question.classification);
    const int answer = dlg.DoModal();
    if (useForLater) *useForLater = dlg.GetUseForLater();
    return answer;
}

#include "moc_duplicateimagedlg.cpp"
