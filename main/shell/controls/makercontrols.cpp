/*
 * Lets the user choose a drawing, paints it into an in-memory picture, keeps typed as-built
 * measurements, offers dictionary words and asks whether to save an album. Painting needs its
 * calls in order: C_Pictrel::Invoke60030006 makes a fresh white picture, C_Drevkin is given a
 * pointer to it and a file name, then Draw paints. C_Korbeth and C_QZSvyDic run modal windows and
 * keep the outcome in members, which callers read once the window has closed or, for a paste, when
 * the signal arrives. The file chooser and the save answerer are process-wide statics, not
 * per-object settings.
 */
#include "makercontrols.h"
#include "picturesource.h"

#include "cp932.h"
#include "fontsubstitution.h"
#include "messagebox.h"
#include "programfolder.h"
#include "registrysettings.h"
#include "zave.h"

#include <QApplication>
#include <memory>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgRenderer>
#include <QVBoxLayout>

// Hidden explicitly, because Qt would otherwise show this child together with its host window.
C_QzSelectModel::C_QzSelectModel(QWidget* parent) : QWidget(parent) { hide(); }

std::function<QString(const QString&)>& C_QzSelectModel::Chooser()
{
    // Returned by reference, so assigning to Chooser() installs a replacement; assigning an empty
    // function brings the file dialog back.
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

QString C_QzSelectModel::StartFolder() const
{
    // Tested on each call rather than when the folder is set, so a folder removed in the meantime
    // also falls back to the pictures folder.
    if (!m_startFolder.isEmpty() && QFileInfo(m_startFolder).isDir()) return m_startFolder;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString C_QzSelectModel::chooseFile()
{
    if (Chooser()) return Chooser()(StartFolder());
    return QFileDialog::getOpenFileName(window(), QStringLiteral("図面の選択"), StartFolder(),
                                        QStringLiteral("図面 (*.fkz *.svg *.jpg *.jpeg *.png *.bmp *.tif *.tiff);;すべてのファイル (*)"),
                                        nullptr, QFileDialog::DontUseNativeDialog);
}

void C_QzSelectModel::SelectModel(const QString&)
{
    // A cancelled dialog returns an empty string, which replaces the earlier choice, so
    // GetModelPath then reports nothing chosen.
    m_path = chooseFile();
    // A relative name (a model of the template folder) stays relative: the caller joins it.
    if (!m_path.isEmpty() && QDir::isAbsolutePath(m_path)) m_path = QDir::cleanPath(m_path);
}

C_Pictrel::C_Pictrel(QWidget* parent) : QWidget(parent) { hide(); }

void C_Pictrel::Invoke60030006()
{
    // A QImage with a zero side is null and Draw would refuse it, so a 0 x 50 window gives a 1 x
    // 50 picture. The assignment reuses the same member, so a pointer from GetPictureBox stays
    // valid.
    m_picture = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // New QImage pixels are uninitialised, and Draw paints over the picture without clearing it.
    m_picture.fill(Qt::white);
}

C_Drevkin::C_Drevkin(QWidget* parent) : QWidget(parent) { hide(); }

// Tries the file as a drawing, then as a raster image, then falls back to an icon with the name.
// True therefore means that something was painted, not that the file could be read. The target is
// borrowed and must outlive the call.
bool C_Drevkin::Draw()
{
    if (!m_target || m_target->isNull()) return false;
    QPainter p(m_target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = m_target->rect();
    // Scales to the largest size that fits, enlarging small pictures too, and centres it: 200 x
    // 100 in a 400 x 300 target becomes 400 x 200, placed at y = (300 - 200) / 2 = 50.
    auto fitted = [&area](QSizeF size) {
        QSizeF s = size;
        s.scale(area.size(), Qt::KeepAspectRatio);
        return QRectF(QPointF(area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2), s);
    };
    // The one way in for a chosen file: a drawing (by its content) from its own text only, never
    // a pipe or a device.
    CPictureSource source(m_file);
    QSvgRenderer svg;
    // The tests run left to right, so only a readable file recognised as a drawing reaches the SVG
    // parser; if parsing fails, the raster path below still gets its turn.
    if (source.IsReadable() && source.IsDrawing() && svg.load(source.DrawingText())) {
        svg.render(&p, fitted(svg.defaultSize()));
        return true;
    }
    // Stays null when the file is unreadable or cannot be decoded, and both cases end at the icon.
    QImage image;
    if (source.IsReadable()) {
        // Must be set before read(): it applies the orientation stored in the file, so the size
        // used for fitting below is that of the upright picture.
        source.Reader().setAutoTransform(true);
        image = source.Reader().read();
    }
    if (!image.isNull()) {
        p.drawImage(fitted(image.size()), image);
        return true;
    }
    // A format we cannot draw: an icon and the file's name, so the user sees what is there.
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // The icon takes at most half of the shorter side: 48 in a 400 x 300 target, 20 in a 60 x 40
    // one. Its bottom edge lies at the middle, and the name starts 4 pixels below.
    const int side = qMin(48, qMin(area.width(), area.height()) / 2);
    p.drawPixmap(area.center().x() - side / 2, area.center().y() - side, icon.pixmap(side, side));
    p.setPen(Qt::black);
    p.setFont(DialogFont());
    // Wrapping anywhere lets a long name without spaces continue on the next line.
    p.drawText(QRect(area.left(), area.center().y() + 4, area.width(), area.height() / 2 - 4),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, QFileInfo(m_file).fileName());
    return true;
}

C_Korbeth::C_Korbeth(QWidget* parent) : QWidget(parent) { hide(); }

// Replaces the whole set as given, without trimming or checking. The order of points matters,
// since the reading calls number them from 1 in this order.
void C_Korbeth::SetPointSet(const QString& station, const QStringList& classTexts, const QString& drawingPath,
                            const QList<AsBuiltPoint>& points)
{
    m_station = station;
    m_classTexts = classTexts;
    m_drawing = drawingPath;
    m_points = points;
}

int C_Korbeth::Invoke60030000(const QString& launchPath, const QString& albumItemPath)
{
    // Its data folder is "Korbeth" in the work folder the launcher names for the work.
    if (albumItemPath.isEmpty()) return 1;
    // Trailing backslashes are dropped so that the value name is joined with exactly one. A path
    // of nothing but backslashes becomes empty and is answered with 1.
    QString key = launchPath;
    while (key.endsWith(QLatin1Char('\\'))) key.chop(1);
    QString work;
    if (key.isEmpty() || !ReadRegistryPathValue(key + QStringLiteral("\\WorkFolderPath"), &work) || work.isEmpty()) return 1;
    const QString folder = QDir(work).filePath(QStringLiteral("Korbeth"));
    // The work folder is tested first because mkpath creates missing parents too, and a work
    // folder that is gone must not be made anew.
    if (!QFileInfo(work).isDir() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return 1;
    // Set only after every check has passed, so a failed call leaves the earlier data folder in
    // place.
    m_dataFolder = folder;
    return 0;
}

// For design "10.00" and measured "10.5" the decimals are 2 and 1, so the result is "0.50"; a
// measured value below the design gives a negative text.
QString C_Korbeth::Difference(const QString& design, const QString& measured)
{
    bool okDesign = false, okMeasured = false;
    const double d = design.trimmed().toDouble(&okDesign);
    const double m = measured.trimmed().toDouble(&okMeasured);
    if (!okDesign || !okMeasured) return {};
    // Counts the characters after the point: "1.250" has its dot at index 1 and gives 5 - 1 - 1 =
    // 3, while a text without a dot gives 0.
    const auto decimals = [](const QString& t) {
        const qsizetype dot = t.trimmed().indexOf(QLatin1Char('.'));
        return dot < 0 ? 0 : int(t.trimmed().size() - dot - 1);
    };
    const double diff = m - d;
    return QString::number(diff, 'f', qMax(decimals(design), decimals(measured)));
}

// Blocks until the window is closed. The fields start from the stored set and are written back by
// take(), both on paste and on closing.
void C_Korbeth::Invoke60030013(QWidget* parent)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("KorbethLink"));
    dlg.setWindowTitle(QStringLiteral("出来形リンク"));
    dlg.setFont(DialogFont());
    auto* layout = new QVBoxLayout(&dlg);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const auto edit = [&](const QString& label, const QString& name, const QString& text) {
        auto* e = new QLineEdit(text, &dlg);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    QLineEdit* station = edit(QStringLiteral("測点名"), QStringLiteral("station"), m_station);
    // value() returns an empty string beyond the end of the list, so the window also opens before
    // any set was given.
    QLineEdit* workClass = edit(QStringLiteral("工種分類"), QStringLiteral("workClass"), m_classTexts.value(0));
    QLineEdit* workType = edit(QStringLiteral("工種"), QStringLiteral("workType"), m_classTexts.value(1));
    QLineEdit* drawingName = edit(QStringLiteral("豆図名"), QStringLiteral("drawingName"), m_classTexts.value(2));
    auto* drawingRow = new QHBoxLayout;
    auto* drawing = new QLineEdit(m_drawing, &dlg);
    drawing->setObjectName(QStringLiteral("drawingFile"));
    auto* browse = new QPushButton(QStringLiteral("参照..."), &dlg);
    // Buttons in a QDialog are auto-default, so Enter in a text field would press one; this is
    // switched off here and for the two buttons below.
    browse->setAutoDefault(false);
    drawingRow->addWidget(drawing, 1);
    drawingRow->addWidget(browse);
    form->addRow(QStringLiteral("豆図ファイル"), drawingRow);
    QObject::connect(browse, &QPushButton::clicked, &dlg, [this, &dlg, drawing] {
        // Browsing starts beside the file already entered, or in the data folder when the field is
        // empty.
        const QString chosen = QFileDialog::getOpenFileName(&dlg, QStringLiteral("豆図ファイル"), drawing->text().isEmpty() ? m_dataFolder : QFileInfo(drawing->text()).absolutePath(),
                                                            QStringLiteral("画像ファイル (*.jpg *.jpeg *.png *.bmp *.svg);;すべてのファイル (*)"));
        // The file picked is the one its link leads to.
        if (!chosen.isEmpty()) drawing->setText(PickedFilePath(chosen));
    });

    // Leaves at least five blank rows for new points: 3 points give 10 rows, 12 points give 17.
    auto* table = new QTableWidget(qMax(10, int(m_points.size()) + 5), 4, &dlg);
    table->setObjectName(QStringLiteral("points"));
    table->setHorizontalHeaderLabels({QStringLiteral("検測点名"), QStringLiteral("設計"), QStringLiteral("実測"), QStringLiteral("差")});
    for (int r = 0; r < m_points.size(); ++r) {
        const AsBuiltPoint& p = m_points[r];
        const QString texts[4] = {p.name, p.design, p.measured, p.difference};
        for (int c = 0; c < 4; ++c) table->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    layout->addWidget(table, 1);
    auto* note = new QLabel(QStringLiteral("検測点名のある行が検測点です。差が空欄の行は、実測－設計を貼り付けます。"), &dlg);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(&dlg);
    QPushButton* paste = buttons->addButton(QStringLiteral("貼り付け"), QDialogButtonBox::ActionRole);
    paste->setAutoDefault(false);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    layout->addWidget(buttons);

    // What the window shows becomes the control's data (kept for the next opening).
    const auto take = [&] {
        QList<AsBuiltPoint> points;
        // A cell that was never filled has no item, so the null test is needed before reading its
        // text.
        const auto cell = [table](int r, int c) { return table->item(r, c) ? table->item(r, c)->text().trimmed() : QString(); };
        for (int r = 0; r < table->rowCount(); ++r) {
            AsBuiltPoint p{cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3)};
            // Unnamed rows are skipped and later points move up: names in the first and third rows
            // become points 1 and 2.
            if (p.name.isEmpty()) continue;
            // A difference typed by the user is kept; only an empty one is calculated.
            if (p.difference.isEmpty()) p.difference = Difference(p.design, p.measured);
            points << p;
        }
        SetPointSet(station->text().trimmed(), {workClass->text().trimmed(), workType->text().trimmed(), drawingName->text().trimmed()},
                    drawing->text().trimmed(), points);
    };
    QObject::connect(paste, &QPushButton::clicked, &dlg, [&] {
        // The set has to be stored before the signal, since a directly connected receiver reads it
        // while this window is still open.
        take();
        emit pasteRequested();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    dlg.resize(460, 480);
    dlg.exec();
    // Runs however the window was closed, so changes made after the last paste are kept as well.
    take();
}

// A null pointer is accepted here and still answers 0, unlike in Invoke60030003.
int C_Korbeth::Invoke60030002(int* value)
{
    if (value) *value = 0;
    return 0;
}

// Points count from 1 but columns from 0: point 1, column 2 is the difference of m_points[0]. On
// failure the caller's text is left untouched.
int C_Korbeth::Invoke60030003(int point, int column, QString* text) const
{
    if (!text || point < 1 || point > m_points.size()) return 1;
    const AsBuiltPoint& p = m_points[point - 1];
    switch (column) {
    case 0: *text = p.design; return 0;
    case 1: *text = p.measured; return 0;
    case 2: *text = p.difference; return 0;
    default: return 1;
    }
}

// An empty drawing path counts as missing data and answers 1.
int C_Korbeth::Invoke60030005(QString* drawingPath) const
{
    if (!drawingPath || m_drawing.isEmpty()) return 1;
    *drawingPath = m_drawing;
    return 0;
}

// An empty set answers 1 and leaves count unchanged, so a caller does not receive 0 as a count.
int C_Korbeth::Invoke60030007(int* count) const
{
    if (!count || m_points.isEmpty()) return 1;
    *count = int(m_points.size());
    return 0;
}

int C_Korbeth::Invoke60030008(int point, QString* name) const
{
    if (!name || point < 1 || point > m_points.size()) return 1;
    *name = m_points[point - 1].name;
    return 0;
}

// The index starts at 0, unlike the point numbers. A text that is present but empty is still a
// success.
int C_Korbeth::Invoke6003000B(int index, QString* text) const
{
    if (!text || index < 0 || index >= m_classTexts.size()) return 1;
    *text = m_classTexts[index];
    return 0;
}

int C_Korbeth::Invoke6003000D(int* value)
{
    if (value) *value = 0;
    return 0;
}

// An empty station name is still answered with 0, unlike an empty drawing path.
int C_Korbeth::Invoke6003000E(QString* station) const
{
    if (!station) return 1;
    *station = m_station;
    return 0;
}

// This class is not a widget, so the parent is also kept as a QWidget to own the list window and
// to centre it.
C_QZSvyDic::C_QZSvyDic(QWidget* parent) : QObject(parent), m_parent(parent) {}

// For a parent at (100, 100) sized 1000 x 800, left is 100 + 596 / 2 = 398 and top is 100 + 560 /
// 2 = 380, giving 5970 and 5700 twips. The factor is a fixed 15 twips per pixel, whatever the
// screen's resolution; runList converts back with the same ratio.
QPoint C_QZSvyDic::CentredTwips(const QRect& parent)
{
    const int left = parent.left() + (parent.width() - 404) / 2;
    const int top = parent.top() + (parent.height() - 240) / 2;
    return {left * 1440 / 96, top * 1440 / 96};
}

// Reads the file on each call, so an edited list appears at the next opening; a file that cannot
// be opened gives an empty list.
QStringList C_QZSvyDic::Words()
{
    QFile f(QDir(ProgramFolder()).filePath(QStringLiteral("SvyDic.txt")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList words;
    for (QString line : cp932::decode(f.readAll()).split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return left by Windows line ends.
        line = line.trimmed();
        if (!line.isEmpty()) words.append(line);
    }
    return words;
}

QString C_QZSvyDic::runList(const QStringList& words)
{
    QDialog dlg(m_parent);
    dlg.setWindowTitle(QStringLiteral("測量辞書"));
    dlg.setFont(DialogFont());
    dlg.resize(404, 240);
    dlg.move(m_left * 96 / 1440, m_top * 96 / 1440);
    auto* layout = new QVBoxLayout(&dlg);
    auto* list = new QListWidget(&dlg);
    list->addItems(words);
    // Preselects the first word beginning with the host's text, ignoring case, as Qt does unless
    // told otherwise; without a match the first row is taken.
    const auto found = list->findItems(m_text, Qt::MatchStartsWith);
    list->setCurrentRow(found.isEmpty() ? 0 : list->row(found.first()));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    // With no words there is no current item even after OK, so that case returns empty like a
    // cancel.
    if (dlg.exec() != QDialog::Accepted || !list->currentItem()) return {};
    return list->currentItem()->text();
}

void C_QZSvyDic::Invoke60030005(int mode)
{
    if (mode == 2 && m_parent) {
        const QWidget* w = m_parent->window();
        // Uses the client area in screen coordinates, because the list window is placed on the
        // screen. The result overwrites any position the host had set.
        const QPoint at = CentredTwips(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        m_left = at.x();
        m_top = at.y();
    }
    // Cancelling stores an empty string, so the word from an earlier opening does not remain.
    m_chosen = runList(Words());
}

// ---- C_QZMenuIndex ----------------------------------------------------------------------------

namespace {
C_QZMenuIndex::Answerer& indexAnswerer()
{
    static C_QZMenuIndex::Answerer answerer;
    return answerer;
}
}  // namespace

void C_QZMenuIndex::SetAnswerer(Answerer answerer) { indexAnswerer() = std::move(answerer); }

// Each button ends the dialog with its own code: 1 save, 2 discard, 0 cancel. Escape and the
// window's close box reject the dialog, which also gives 0.
QDialog* C_QZMenuIndex::CreateQuestion(const QString& indexName, short mode, QWidget* parent)
{
    auto* dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("IndexCloseQuestion"));
    dlg->setWindowTitle(QStringLiteral("インデックスの保存"));
    auto* layout = new QVBoxLayout(dlg);
    // Only closing offers to discard: mode 1 shows three buttons, mode 5 shows two.
    const bool closing = mode == 1 || mode == 2;
    auto* name = new QLabel(QStringLiteral("インデックス名: ") + indexName, dlg);
    name->setObjectName(QStringLiteral("indexName"));
    layout->addWidget(name);
    layout->addWidget(new QLabel(closing ? QStringLiteral("アルバムを閉じます。変更を保存しますか？") : QStringLiteral("アルバムを保存しますか？"), dlg));
    auto* buttons = new QDialogButtonBox(dlg);
    QPushButton* save = buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    QObject::connect(save, &QPushButton::clicked, dlg, [dlg] { dlg->done(1); });
    if (closing) {
        QPushButton* discard = buttons->addButton(QStringLiteral("保存しない(&N)"), QDialogButtonBox::DestructiveRole);
        discard->setObjectName(QStringLiteral("discard"));
        QObject::connect(discard, &QPushButton::clicked, dlg, [dlg] { dlg->done(2); });
    }
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    layout->addWidget(buttons);
    return dlg;
}

short C_QZMenuIndex::CallMethod60030001(const QString& albumPrefix, short, bool, short mode, const QString&)
{
    QString indexName;
    // A title made only of blanks counts as none, so the album prefix is used then.
    if (!ZaVEGetRegData(QStringLiteral("NewIndexName"), indexName) || indexName.isEmpty())
        indexName = m_albumTitle.trimmed().isEmpty() ? albumPrefix : m_albumTitle.trimmed();
    if (indexAnswerer()) return indexAnswerer()(indexName, mode);
    // Owned here although it has a parent, so the dialog is destroyed on return instead of staying
    // until the parent goes.
    std::unique_ptr<QDialog> dlg(CreateQuestion(indexName, mode, DialogOwner(this)));
    switch (dlg->exec()) {
    case 1:
        return AnswerSave;
    case 2:
        return AnswerDiscard;
    // Catches every way out other than the save and discard buttons, so dismissing the window
    // neither saves nor discards.
    default:
        return AnswerCancel;
    }
}

#include "moc_makercontrols.cpp"
