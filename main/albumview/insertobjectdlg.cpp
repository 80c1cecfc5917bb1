/*
 * Asks whether an object is to be created blank or taken from a file, and can write the blank one.
 * The two radio buttons decide which controls are enabled and what accept checks; the caller then
 * reads IsCreateNew with GetNewKind or GetFileName. WriteNewObject uses nothing of the dialog's
 * state.
 */
#include "insertobjectdlg.h"

#include "messagebox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CInsertObjectDlg::CInsertObjectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CInsertObjectDlg"));
    setWindowTitle(QStringLiteral("オブジェクトの挿入"));
    auto* layout = new QGridLayout(this);
    m_new = new QRadioButton(QStringLiteral("新規作成(&N)"), this);
    m_fromFile = new QRadioButton(QStringLiteral("ファイルから作成(&F)"), this);
    m_kinds = new QComboBox(this);
    // GetNewKind casts the list index to NewKind, so the entries must stay in the order of that
    // enum's values.
    m_kinds->addItem(QStringLiteral("画像 (PNG)"));
    m_kinds->addItem(QStringLiteral("図形 (SVG)"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("file"));
    auto* browse = new QPushButton(QStringLiteral("参照(&B)..."), this);
    m_browse = browse;
    layout->addWidget(m_new, 0, 0);
    layout->addWidget(m_kinds, 0, 1, 1, 2);
    layout->addWidget(m_fromFile, 1, 0);
    layout->addWidget(m_file, 1, 1);
    layout->addWidget(browse, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 2, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInsertObjectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInsertObjectDlg::reject);
    connect(browse, &QPushButton::clicked, this, &CInsertObjectDlg::browse);
    connect(m_new, &QRadioButton::toggled, this, &CInsertObjectDlg::updateControls);
    // Checked only after the other controls exist, because the toggled signal runs updateControls,
    // which uses them.
    m_new->setChecked(true);
    updateControls();
}

bool CInsertObjectDlg::IsCreateNew() const { return m_new->isChecked(); }
CInsertObjectDlg::NewKind CInsertObjectDlg::GetNewKind() const { return NewKind(m_kinds->currentIndex()); }
QString CInsertObjectDlg::GetFileName() const { return m_file->text().trimmed(); }

void CInsertObjectDlg::updateControls()
{
    m_kinds->setEnabled(m_new->isChecked());
    m_file->setEnabled(!m_new->isChecked());
    m_browse->setEnabled(!m_new->isChecked());
}

void CInsertObjectDlg::browse()
{
    // The dialog starts from the path already typed; cancelling gives an empty name, and the field
    // is left as it was.
    const QString file = QFileDialog::getOpenFileName(this, QString(), GetFileName());
    if (!file.isEmpty()) m_file->setText(file);
}

void CInsertObjectDlg::accept()
{
    // An empty name or a folder fails this test too. The dialog then stays open with the focus in
    // the field.
    if (!IsCreateNew() && !QFileInfo(GetFileName()).isFile()) {
        MessageBoxEx(QStringLiteral("ファイルが見つかりません。\n<") + GetFileName() + QStringLiteral(">"), MB_OK | MB_ICONWARNING, {}, this);
        m_file->setFocus();
        return;
    }
    QDialog::accept();
}

bool CInsertObjectDlg::WriteNewObject(NewKind kind, const QSize& size, const QString& path)
{
    // An empty or invalid size becomes 400 x 300. Each side is limited to 4000 by itself, so 6000
    // x 100 becomes 4000 x 100 and the proportions may change.
    const QSize s = size.isValid() && !size.isEmpty() ? size.boundedTo(QSize(4000, 4000)) : QSize(400, 300);
    if (kind == NewPicture) {
        QImage blank(s, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        blank.fill(Qt::white);
        return blank.save(path, "PNG");
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n"
                                          "<rect width=\"%1\" height=\"%2\" fill=\"white\"/>\n</svg>\n")
                               .arg(QString::number(s.width()), QString::number(s.height()))
                               .toUtf8();
    // Writing may only fill the buffer, so the flush is needed for a full disk to be reported as
    // false.
    return file.write(svg) == svg.size() && file.flush();
}

#include "moc_insertobjectdlg.cpp"
