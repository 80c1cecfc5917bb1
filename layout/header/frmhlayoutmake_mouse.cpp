// The header editor's mouse on its paper: the press selects or takes a handle, the drag shows
// the rubber band or the moved outline, the release creates, moves or resizes with one undo
// record for a change and none for a click.
#include "frmhlayoutmake.h"
#include "picturesource.h"

#include "headerpaper.h"
#include "headerpictures.h"
#include "headerstore.h"
#include "messagebox.h"
#include "modalrun.h"
#include "notfoundpicture.h"
#include "picturebounds.h"
#include "picturefilecheck.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace headermodel;

namespace {

// The smallest element a creation makes, and how far a press must move to count as a drag.
constexpr double kMinElementW = 20, kMinElementH = 6, kDeadZoneMm = 0.5;
// The longest side the paper draws a picture at (ScreenPicture's).
constexpr int kScreenSide = 1024;
// A picture up to this size is read at once (tens of ms); a larger one in the background.
constexpr qint64 kReadAtOnceMaxPixels = 4LL * 1000 * 1000;
const QString kPictureFilter = QStringLiteral("画像ファイル (*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff)");

MmRect normalized(QPointF a, QPointF b)
{
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
}

// Only a picture that decodes whole is placed: a file cut short, not readable or larger than a
// picture may be decoded would be a grey box in the header and in every album that prints it.
// It is decoded once, reduced to what the paper shows (`shown`, the stored size in `full`); a
// large one is left unread (`shown` null), to be read in the background once placed. nullopt
// when it can be placed; otherwise the line that says why (empty when the message says enough).
std::optional<QString> readNewPicture(const QString& source, QImage* shown, QSize* full)
{
    if (const PictureFileState state = CheckPictureFile(source); state != PictureFileState::Whole) return PictureFileStateLine(state);
    // Read through the one way in: a drawing (whatever its name) is no picture file for a header,
    // its copy would keep the references it names.
    CPictureSource picture(source);
    // The door's own reason where it refused the file (a link out of its folder, no regular file).
    if (!picture.IsReadable()) return picture.IsOpened() ? QString() : picture.Why();
    if (picture.IsDrawing()) return QString();
    QImageReader& reader = picture.Reader();
    if (const QString beyond = PictureBeyondBounds(reader); !beyond.isEmpty()) return beyond;
    *full = reader.size();
    if (full->isValid() && qint64(full->width()) * full->height() > kReadAtOnceMaxPixels) return std::nullopt;
    QString why;
    *shown = ReadScreenSize(reader, kScreenSide, full, &why);
    // A scan cut short (an end marker written after the cut too) is named as a file cut short.
    if (shown->isNull()) return why == PictureDamagedText() ? PictureFileStateLine(PictureFileState::CutShort) : QString();
    return std::nullopt;
}

}  // namespace

int frmHLayoutMake::handleAt(QPointF mm) const
{
    const MmRect r = SelectionRect(m_doc, m_sel);
    const QPointF handles[] = {{r.left, r.top}, {r.left, r.top + r.height / 2}, {r.left, r.bottom()}, {r.left + r.width / 2, r.bottom()},
                               {r.right(), r.bottom()}, {r.right(), r.top + r.height / 2}, {r.right(), r.top}, {r.left + r.width / 2, r.top}};
    const double reach = 3.5 / m_paper->scale();  // the handles are drawn 5 pixels wide
    for (int i = 0; i < 8; ++i)
        if (std::abs(mm.x() - handles[i].x()) <= reach && std::abs(mm.y() - handles[i].y()) <= reach) return i;
    return -1;
}

void frmHLayoutMake::paperPressed(QPointF mm)
{
    commitFreeText();
    m_pressed = true;
    m_pressMm = m_lastMm = mm;
    m_resize.reset();
    if (m_editState == 3 && m_sel.kind != 0) {
        const int handle = handleAt(mm);
        if (handle >= 0) {
            m_beforeGesture = m_doc;
            // a twip of the paper as shown: 15 to a pixel
            m_resize = BeginResize(m_doc, m_sel, handle, m_paperW, m_paperH, 1 / (15 * m_paper->scale()));
            return;
        }
    }
    if (m_editState == 0 || m_editState == 3) {
        m_editState = 3;
        m_pressSel = HitTest(m_doc, mm.x(), mm.y());
        select(m_pressSel);
        return;
    }
    // A creation tool: a press on an element of the tool's own kind takes that element and the
    // move tool; a press outside the header frame only drops the tool; inside it the release
    // makes the element.
    const HeaderSelection hit = HitTest(m_doc, mm.x(), mm.y());
    const bool own = (m_editState == 12 && hit.kind == 1) || (m_editState == 14 && hit.kind == 4);
    const MmRect& f = m_doc.frame;
    const bool inFrame = mm.x() >= f.left && mm.x() <= f.right() && mm.y() >= f.top && mm.y() <= f.bottom();
    if (own || !inFrame) {
        m_pressed = own;
        m_editState = 3;
        m_paper->setCursor(Qt::ArrowCursor);
        m_pressSel = own ? hit : HeaderSelection{};
        select(m_pressSel);
    }
}

void frmHLayoutMake::paperDragged(QPointF mm)
{
    if (!m_pressed) return;
    m_lastMm = mm;
    if (m_resize) {
        const double dx = mm.x() - m_pressMm.x(), dy = mm.y() - m_pressMm.y();
        m_doc = m_beforeGesture;
        if (std::abs(dx) >= kDeadZoneMm || std::abs(dy) >= kDeadZoneMm) ResizeSelection(m_doc, *m_resize, dx, dy, gridMm());
        redraw();
        return;
    }
    if (m_editState == 3 && m_sel.kind != 0) {
        MmRect r = SelectionRect(m_doc, m_sel);
        r.left = snap(r.left + mm.x() - m_pressMm.x());
        r.top = snap(r.top + mm.y() - m_pressMm.y());
        m_paper->setRubberBand(r);
    } else if (m_editState == 11 || m_editState == 12 || m_editState == 14) {
        m_paper->setRubberBand(normalized(m_pressMm, mm));
    }
    m_paper->update();
}

void frmHLayoutMake::paperReleased(QPointF mm)
{
    if (!m_pressed) return;
    m_pressed = false;
    m_paper->setRubberBand({});
    // The band goes from the screen before any dialog or message of the release comes up.
    m_paper->update();
    const double dx = mm.x() - m_pressMm.x(), dy = mm.y() - m_pressMm.y();
    if (m_resize) {
        // A press on a handle without a change leaves no undo record.
        m_doc = m_beforeGesture;
        if ((std::abs(dx) >= kDeadZoneMm || std::abs(dy) >= kDeadZoneMm) && ResizeSelection(m_doc, *m_resize, dx, dy, gridMm()))
            m_undo.record(m_beforeGesture);
        m_resize.reset();
        redraw();
        UpdateMenuState();
        return;
    }
    if (m_editState == 3) {
        // A click, or a move within the dead zone, only selects: no change, no undo record.
        if (m_sel.kind == 0 || (std::abs(dx) < kDeadZoneMm && std::abs(dy) < kDeadZoneMm)) {
            redraw();
            return;
        }
        const MmRect r = SelectionRect(m_doc, m_sel);
        const HeaderDocument before = m_doc;
        const double sx = snap(r.left + dx) - r.left, sy = snap(r.top + dy) - r.top;
        if (MoveSelection(m_doc, m_sel, sx, sy, m_paperW, m_paperH)) m_undo.record(before);
        redraw();
        UpdateMenuState();
        return;
    }
    if (m_editState != 11 && m_editState != 12 && m_editState != 14) return;
    // The band runs from the press to the pointer, both kept inside the header frame.
    const MmRect& f = m_doc.frame;
    const auto inFrame = [&f](QPointF p) {
        return QPointF(std::clamp(p.x(), f.left, f.right()), std::clamp(p.y(), f.top, f.bottom()));
    };
    const QPointF from = inFrame(m_pressMm), to = inFrame(mm);
    MmRect r = normalized(from, to);
    // A click makes nothing; nor does a table or free text drawn below the smallest size (its
    // tool stays armed), or a picture band under 100 twips.
    const bool click = std::abs(dx) < kDeadZoneMm && std::abs(dy) < kDeadZoneMm;
    if (click || (m_editState != 11 && (std::abs(dx) < kMinElementW || std::abs(dy) < kMinElementH))) {
        m_paper->update();
        return;
    }
    if (m_editState == 11) {
        // Placed or not, the picture tool is dropped.
        m_editState = 3;
        m_paper->setCursor(Qt::ArrowCursor);
        if (r.width >= kMinPictureMm && r.height >= kMinPictureMm) createPicture(r);
        else select({});
        UpdateMenuState();
        return;
    }
    // Snapped to the grid and still inside the frame.
    r.left = snap(r.left);
    r.top = snap(r.top);
    r.width = snap(r.width);
    r.height = snap(r.height);
    r.left = std::clamp(r.left, f.left, std::max(f.left, f.right() - r.width));
    r.top = std::clamp(r.top, f.top, std::max(f.top, f.bottom() - r.height));
    r.width = std::min(r.width, f.right() - r.left);
    r.height = std::min(r.height, f.bottom() - r.top);
    const HeaderDocument before = m_doc;
    // The table and free text tools stay armed for the next one, up to the tenth.
    if (m_editState == 12 && AddTable(m_doc, r)) {
        m_undo.record(before);
        if (m_doc.tables.size() >= size_t(kMaxElementsOfAKind)) m_editState = 3;
        select({1, int(m_doc.tables.size()) - 1});
    } else if (m_editState == 14 && AddNewFreeText(m_doc, r.left, r.top, r.width)) {
        m_undo.record(before);
        if (m_doc.texts.size() >= size_t(kMaxElementsOfAKind)) m_editState = 3;
        // The prompt stands selected in the box: typing replaces it.
        select({4, int(m_doc.texts.size()) - 1});
    }
    if (m_editState == 3) m_paper->setCursor(Qt::ArrowCursor);
    UpdateMenuState();
}

void frmHLayoutMake::createPicture(const MmRect& rect)
{
    QString source;
    if (s_pictureChooser) {
        source = s_pictureChooser(this);
    } else {
        // All files first, the picture files chosen.
        QFileDialog dialog(this);
        dialog.setObjectName(QStringLiteral("cdlDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("すべてのファイル (*.*)"), kPictureFilter});
        dialog.selectNameFilter(kPictureFilter);
        layoutdialogs::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) source = dialog.selectedFiles().first();
    }
    if (source.isEmpty()) return;
    // The file picked is the one its link leads to.
    source = PickedFilePath(source);
    QImage shown;
    QSize full;
    if (const std::optional<QString> problem = readNewPicture(source, &shown, &full)) {
        MessageBoxEx(QStringLiteral("画像ファイルを読み込めません。\r\n") + source + (problem->isEmpty() ? QString() : QStringLiteral("\r\n") + *problem),
                     MB_OK | MB_ICONEXCLAMATION, windowTitle(), this);
        return;
    }
    // A large picture is read after it is placed, in the background (readInBackground).
    const bool large = shown.isNull();
    const qint32 group = pictureGroup();
    const QString suffix = QFileInfo(source).suffix().toLower();
    // An index whose name no picture of this header holds and no file of STPIC bears (whatever
    // its extension), so no other header's picture is overwritten.
    QString name;
    qint16 index = 0;
    const QDir folder(m_userFolder + QStringLiteral("/STPIC"));
    for (qint16 i = 1; i <= 99 && name.isEmpty(); ++i) {
        const QString candidate = PictureFileName(group, i, suffix);
        const QString base = QFileInfo(PicturePath(m_userFolder, candidate)).completeBaseName();
        bool used = !folder.entryList({base + QStringLiteral(".*"), base}, QDir::Files).isEmpty();
        for (const HeaderPicture& p : m_doc.pictures) used = used || p.index == i;
        if (!used) name = candidate, index = i;
    }
    QDir().mkpath(folder.path());
    const QString target = PicturePath(m_userFolder, name);
    // The file keeps its own format: its bytes are copied as they are.
    // The bytes of the file that was judged: a link put in its place meanwhile is not followed.
    if (name.isEmpty() || !CopyPictureBytes(source, target)) {
        MessageBoxEx(QStringLiteral("画像ファイルを保存できません。\r\n") + source, MB_OK | MB_ICONEXCLAMATION, windowTitle(), this);
        return;
    }
    QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
    // The paper draws the copy from the reduced decode above, not from a second reading.
    if (!large) KeepScreenPicture(target, m_userFolder, shown, full);
    m_placedPictures.insert(target);
    m_removedPictures.erase(target);
    m_undo.record(m_doc);
    HeaderPicture p;
    p.fileName = name;
    p.index = index;
    p.rect = rect;
    m_doc.pictures.push_back(p);
    m_editState = 3;
    select({3, int(m_doc.pictures.size()) - 1});
    if (large) readInBackground(source, target);
}
