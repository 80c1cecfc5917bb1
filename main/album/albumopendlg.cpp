/*
 * Builds a file dialog with a picture pane in its own layout and keeps the pane in step with the
 * current file. Each change of the current path reaches OnFileNameChange, which asks the installed
 * page preview first, then looks for a thumbnail file, and hands the result to the pane. The pane
 * repaints itself and shows a caption when the picture is null.
 */
#include "albumopendlg.h"
#include "picturesource.h"

#include "messagebox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {
// One preview function shared by every dialog; it is made on first use, so it may be installed at
// any time.
CPAFileDlg::PagePreview& pagePreview()
{
    static CPAFileDlg::PagePreview p;
    return p;
}

// "name|pattern|name|pattern||" as Qt's name filters ("name (pattern)").
QStringList NameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The closing "||" leaves an empty name after the last pair, which ends the list.
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "Album|*.pex;*.zaz" becomes "Album (*.pex *.zaz)". A name that already has a parenthesis
        // is kept as it is, so Qt takes the patterns from the name itself.
        out << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out;
}

// The thumbnail picture of "<folder>.pex": "<folder>/thumb.jpg".
QImage AlbumThumbnail(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("pex"), Qt::CaseInsensitive) != 0 || !info.isFile()) return {};
    // Only the last suffix is cut off: "trip.2.pex" leads to "trip.2/thumb.jpg".
    const QString thumb = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("/thumb.jpg");
    CPictureSource source(thumb);
    if (!source.IsReadable()) return {};
    source.Reader().setAutoTransform(true);
    return source.Reader().read();
}
}  // namespace

CPAFileDlg::PreviewPane::PreviewPane(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("c1070"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setMinimumSize(160, 200);
}

void CPAFileDlg::PreviewPane::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

void CPAFileDlg::PreviewPane::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect area = contentsRect().adjusted(4, 4, -4, -4);
    p.fillRect(contentsRect(), palette().color(QPalette::Dark));
    if (m_image.isNull()) {
        p.setPen(palette().color(QPalette::BrightText));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("プレビュー"));
        return;
    }
    // Small pictures are enlarged as well. A 400x300 picture in a 200x200 area becomes 200x150 and
    // is drawn 25 pixels below the area's top.
    const QSize fitted = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
                       fitted.width(), fitted.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

void CPAFileDlg::SetPagePreview(PagePreview preview) { pagePreview() = std::move(preview); }

CPAFileDlg::CPAFileDlg(bool open, const QString& defaultExtension, const QString& fileName, unsigned flags, const QString& filter,
                       QWidget* parent)
    : QFileDialog(parent), m_preview(new PreviewPane(this))
{
    // The pane goes into the dialog's own layout, which only the widget form of the dialog has.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The open command's 0x1846 contains both bits: only existing files can be chosen, and the
    // overwrite question stays on.
    constexpr unsigned kFileMustExist = 0x1000, kOverwritePrompt = 0x2;
    setFileMode(open && (flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, !(flags & kOverwritePrompt));
    QString extension = defaultExtension;
    if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
    if (!extension.isEmpty()) setDefaultSuffix(extension);
    const QStringList filters = NameFilters(filter);
    if (!filters.isEmpty()) setNameFilters(filters);
    if (!fileName.isEmpty()) selectFile(fileName);

    // The grid is emptied and every item put back one column to the right, which frees column 0
    // for the pane. The pane spans down to the last row that any item reaches.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        struct Cell {
            QLayoutItem* item;
            int row, column, rows, columns;
        };
        QList<Cell> cells;
        while (grid->count() > 0) {
            Cell c{};
            grid->getItemPosition(0, &c.row, &c.column, &c.rows, &c.columns);
            c.item = grid->takeAt(0);
            cells << c;
        }
        int lastRow = 0;
        for (const Cell& c : cells) {
            grid->addItem(c.item, c.row, c.column + 1, c.rows, c.columns);
            lastRow = std::max(lastRow, c.row + c.rows);
        }
        grid->addWidget(m_preview, 0, 0, std::max(1, lastRow), 1);
    }
    connect(this, &QFileDialog::currentChanged, this, &CPAFileDlg::OnFileNameChange);
}

CPAFileDlg::~CPAFileDlg() = default;

int CPAFileDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

QString CPAFileDlg::GetPathName() const
{
    const QStringList chosen = selectedFiles();
    // With no selection the last path reported by the dialog is given instead.
    return chosen.isEmpty() ? m_current : chosen.first();
}

void CPAFileDlg::OnFileNameChange(const QString& path)
{
    m_current = path;
    QImage image;
    // A folder or an empty path leaves the image null, which clears the pane.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // The size is given in device pixels, so that the page stays sharp on a scaled display.
        if (pagePreview()) image = pagePreview()(path, m_preview->contentsRect().size() * devicePixelRatio());
        if (image.isNull()) image = AlbumThumbnail(path);
    }
    m_preview->SetImage(image);
}

#include "moc_albumopendlg.cpp"
