/*
 * Lets the user set brightness, contrast and gamma on a preview and hands the resulting picture
 * out by a signal on OK. The members m_brightness, m_contrast and m_gammaText are the state that
 * counts: typing and scrolling both change them first, then bring the other control into line and
 * refresh the preview from them. Gamma is kept as text so that a value being typed stays as the
 * user wrote it, while its bar runs in hundredths. The preview gets its picture at the first show.
 */
#include "brightnessdlg.h"

#include "lead.h"
#include "messagebox.h"
#include "numedit.h"
#include "photopicturestrings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString gammaTextOf(double g) { return QString::asprintf("%.2f", g); }

CNumEdit* makeEdit(QWidget* parent, bool negative, bool decimal)
{
    auto* e = new CNumEdit(parent);
    e->SetAllowNegative(negative);
    e->SetAllowDecimal(decimal);
    // Four characters just hold the longest values, "-100" and "5.00".
    e->setMaxLength(4);
    e->setFixedWidth(48);
    return e;
}

QScrollBar* makeBar(QWidget* parent, int min, int max)
{
    auto* b = new QScrollBar(Qt::Horizontal, parent);
    b->setRange(min, max);
    b->setSingleStep(1);
    b->setPageStep(10);
    b->setMinimumWidth(160);
    return b;
}

// Actions without a code of their own become SB_ENDSCROLL, which OnHScroll answers by keeping the
// stored value.
int scrollCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return CBrightnessDlg::SB_LINELEFT;
    case QAbstractSlider::SliderSingleStepAdd: return CBrightnessDlg::SB_LINERIGHT;
    case QAbstractSlider::SliderPageStepSub: return CBrightnessDlg::SB_PAGELEFT;
    case QAbstractSlider::SliderPageStepAdd: return CBrightnessDlg::SB_PAGERIGHT;
    case QAbstractSlider::SliderMove: return CBrightnessDlg::SB_THUMBTRACK;
    case QAbstractSlider::SliderToMinimum: return CBrightnessDlg::SB_LEFT;
    case QAbstractSlider::SliderToMaximum: return CBrightnessDlg::SB_RIGHT;
    default: return CBrightnessDlg::SB_ENDSCROLL;
    }
}

}  // namespace

CBrightnessDlg::CBrightnessDlg(const QImage& source, QWidget* owner)
    : QDialog(owner), m_gammaText(gammaTextOf(1.0)), m_source(source)
{
    RegisterPhotoPictureStrings();
    setWindowTitle(QStringLiteral("明るさ"));
    m_frame = new QWidget(this);
    m_frame->setFixedSize(240, 180);
    m_frame->setAutoFillBackground(true);
    m_preview = new CLead(m_frame);
    m_preview->setGeometry(0, 0, 240, 180);

    m_brightnessEdit = makeEdit(this, true, false);
    m_contrastEdit = makeEdit(this, true, false);
    m_gammaEdit = makeEdit(this, false, true);
    m_brightnessBar = makeBar(this, -100, 100);
    m_contrastBar = makeBar(this, -100, 100);
    // The bar holds whole numbers only, so gamma 0.01 to 5.00 is scaled by 100 to 1 to 500.
    m_gammaBar = makeBar(this, 1, 500);

    auto* grid = new QGridLayout;
    const struct {
        const char* name;
        CNumEdit* edit;
        QScrollBar* bar;
        const char* low;
        const char* high;
    } rows[] = {
        {"明るさ", m_brightnessEdit, m_brightnessBar, "-100", "100"},
        {"コントラスト", m_contrastEdit, m_contrastBar, "-100", "100"},
        {"ガンマ", m_gammaEdit, m_gammaBar, "0.01", "5.00"},
    };
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.name), this), r, 0);
        grid->addWidget(row.edit, r, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(row.low), this), r + 1, 0, Qt::AlignRight);
        grid->addWidget(row.bar, r + 1, 1, 1, 2);
        grid->addWidget(new QLabel(QString::fromUtf8(row.high), this), r + 1, 3);
        // Each value takes two grid rows: name and field above, the bar between its limits below.
        r += 2;
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBrightnessDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBrightnessDlg::reject);
    auto* right = new QVBoxLayout;
    right->addLayout(grid);
    right->addStretch(1);
    right->addWidget(buttons);
    auto* top = new QHBoxLayout(this);
    top->addWidget(m_frame, 0, Qt::AlignTop);
    top->addLayout(right);

    // textEdited comes from the user's typing only, not from setText, so a handler may correct its
    // own field without being called again.
    connect(m_brightnessEdit, &QLineEdit::textEdited, this, &CBrightnessDlg::OnBrightnessChanged);
    connect(m_contrastEdit, &QLineEdit::textEdited, this, &CBrightnessDlg::OnContrastChanged);
    connect(m_gammaEdit, &QLineEdit::textEdited, this, &CBrightnessDlg::OnGammaChanged);
    for (QScrollBar* bar : {m_brightnessBar, m_contrastBar, m_gammaBar})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
            const int before = bar == m_gammaBar ? int(m_gammaText.toDouble() * 100) : bar == m_contrastBar ? m_contrast : m_brightness;
            // Qt has already moved the slider position when this signal comes, though not yet the
            // value. The moved position is saved for dragging before the slider is put back; the
            // steps are then counted from the stored value.
            const int track = bar->sliderPosition();
            bar->setSliderPosition(before);
            OnHScroll(scrollCodeOf(action), track, bar);
        });
    FillControls();
}

CBrightnessDlg::~CBrightnessDlg() = default;

// Each value is checked on its own, and one out of range leaves the former value: a brightness of
// 150 changes nothing, while a gamma of 120 in the same call still becomes "1.20". The bars take
// the values at the first show.
void CBrightnessDlg::SetValues(int brightness, int contrast, int gamma100)
{
    if (brightness >= -100 && brightness <= 100) m_brightness = brightness;
    if (contrast >= -100 && contrast <= 100) m_contrast = contrast;
    if (gamma100 >= 1 && gamma100 <= 500) m_gammaText = gammaTextOf(gamma100 * 0.01);
    FillControls();
}

void CBrightnessDlg::GetValues(int* brightness, int* contrast, int* gamma100) const
{
    if (brightness) *brightness = m_brightness;
    if (contrast) *contrast = m_contrast;
    // Rounding matters because the product can fall just short: 0.29 * 100 gives 28.999..., which
    // must come out as 29.
    if (gamma100) *gamma100 = qint16(std::lround(m_gammaText.toDouble() * 100));
}

void CBrightnessDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A later show keeps the picture, the placing and the values the dialog already has.
    if (m_initialised) return;
    m_initialised = true;
    m_preview->SetPicture(m_source);
    FitPreview();
    m_brightnessBar->setValue(m_brightness);
    m_contrastBar->setValue(m_contrast);
    m_gammaBar->setValue(int(m_gammaText.toDouble() * 100));
    ApplyPreview();
    FillControls();
}

void CBrightnessDlg::ApplyPreview()
{
    // Brightness and contrast are passed on in tenths, so -100 to 100 becomes -1000 to 1000; gamma
    // goes in hundredths, 1.20 as 120. Both ranges fit 16 bits.
    m_preview->SetPropAE(qint16(m_brightness * 10));
    m_preview->SetPropAC(qint16(m_contrast * 10));
    m_preview->SetPropAD(qint16(std::lround(m_gammaText.toDouble() * 100)));
    m_preview->ForceRepaint();
}

// Shows a small picture at its own size and shrinks a larger one to the frame, centred either way.
// A painted size of 200 x 100 in the 240 x 180 frame is placed at 20, 40.
void CBrightnessDlg::FitPreview()
{
    const QSize area = m_frame->size();
    // The preview gets the whole frame back first, so the sizes asked for below are not those of
    // an earlier, smaller placing.
    m_preview->setGeometry(QRect(QPoint(0, 0), area));
    m_preview->SetProp9A(CLead::kPaintNormal);
    float w = m_preview->GetDstWidth(), h = m_preview->GetDstHeight();
    if (w > area.width() || h > area.height()) {
        m_preview->SetProp9A(CLead::kPaintFit);
        w = m_preview->GetDstWidth();
        h = m_preview->GetDstHeight();
    }
    const int dx = int((area.width() - w) / 2), dy = int((area.height() - h) / 2);
    // A margin that rounds down to 0 leaves the full side: a width of 239 gives dx 0 and keeps
    // 240.
    m_preview->setGeometry(dx, dy, dx ? int(w) : area.width(), dy ? int(h) : area.height());
    m_preview->ForceRepaint();
}

void CBrightnessDlg::FillControls()
{
    // The edit handlers return at once while this is set, so filling the fields cannot change the
    // values being shown.
    m_filling = true;
    m_brightnessEdit->setText(QString::number(m_brightness));
    m_contrastEdit->setText(QString::number(m_contrast));
    m_gammaEdit->setText(m_gammaText);
    m_filling = false;
}

// Runs at each keystroke. The value must be stored before ApplyPreview, which reads the members
// and not the field.
void CBrightnessDlg::ChangeValueEdit(CNumEdit* edit, QScrollBar* bar, int* value)
{
    if (m_filling) return;
    const QString text = edit->text();
    // An emptied field is an entry in progress: the last value stays in force, and accept()
    // refuses the field if it is still empty.
    if (text.isEmpty()) return;
    int v = text.toInt();  // "-" alone reads as 0
    if (v < -100) {
        v = -100;
        edit->setText(QStringLiteral("-100"));
    } else if (v > 100) {
        v = 100;
        edit->setText(QStringLiteral("100"));
    }
    *value = v;
    bar->setValue(v);
    ApplyPreview();
}

void CBrightnessDlg::OnBrightnessChanged() { ChangeValueEdit(m_brightnessEdit, m_brightnessBar, &m_brightness); }
void CBrightnessDlg::OnContrastChanged() { ChangeValueEdit(m_contrastEdit, m_contrastBar, &m_contrast); }

void CBrightnessDlg::OnGammaChanged()
{
    if (m_filling) return;
    const QString t = m_gammaEdit->text();
    // Stored even while unfinished; the bar and the preview wait until the text is a usable
    // number.
    m_gammaText = t;
    const double g = t.toDouble();
    // Still being typed: "0", "1.", "0.0".
    if (t.isEmpty() || (t.size() == 1 && g <= 0) || (t.size() == 2 && t[1] == QLatin1Char('.')) || (t.size() == 3 && g <= 0))
        return;
    double v = g;
    if (v < 0.01) v = 0.01;
    else if (v > 5) v = 5;
    // A text within range is kept as typed, so "0.5" does not turn into "0.50" under the cursor.
    // "7.5" is brought down to "5.00" and "0.00" up to "0.01".
    m_gammaText = v == g ? t : gammaTextOf(v);
    m_gammaBar->setValue(int(v * 100));
    ApplyPreview();
    // The field is rewritten only when the value was limited.
    if (m_gammaEdit->text() != m_gammaText) FillControls();
}

void CBrightnessDlg::OnHScroll(int code, int trackPosition, QScrollBar* bar)
{
    if (!bar) return;
    // Steps start from the stored value, not from the bar: a page to the right from gamma 1.00
    // goes from 100 to 110 and gives "1.10".
    int pos = bar == m_gammaBar ? int(m_gammaText.toDouble() * 100) : bar == m_contrastBar ? m_contrast : m_brightness;
    switch (code) {
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= 10; break;
    case SB_PAGERIGHT: pos += 10; break;
    case SB_THUMBTRACK: pos = trackPosition; break;
    default: break;
    }
    if (bar == m_gammaBar) {
        if (pos > 500) pos = 500;
        // Gamma may not reach 0, so the lowest position is 1, which is 0.01.
        if (pos <= 0) pos = 1;
        m_gammaText = gammaTextOf(pos * 0.01);
    } else {
        pos = std::clamp(pos, -100, 100);
        (bar == m_contrastBar ? m_contrast : m_brightness) = pos;
    }
    // Qt takes the slider position over as the bar's value once the signal's handler returns, so
    // it must be left at the new position.
    bar->setSliderPosition(pos);
    bar->setValue(pos);
    ApplyPreview();
    FillControls();
}

void CBrightnessDlg::accept()
{
    bool okB = false, okC = false;
    // The fields are read again because the members keep an older value while a field is empty or
    // holds only "-"; toInt fails on both.
    const int b = m_brightnessEdit->text().toInt(&okB), c = m_contrastEdit->text().toInt(&okC);
    if (!okB || !okC) return;  // the fields' data cannot be read: the dialog stays
    m_brightness = std::clamp(b, -100, 100);
    m_contrast = std::clamp(c, -100, 100);
    m_gammaText = m_gammaEdit->text();
    if (MessageBoxId(IDS_BRIGHTNESS_CONFIRM, MB_OKCANCEL | MB_ICONQUESTION, {}, this) != IDOK) return;
    // Text that is no number converts to 0 and is turned down here as well. The dialog stays open
    // after this and after a cancelled question.
    if (m_gammaText.trimmed() == QLatin1String("0") || m_gammaText.toDouble() <= 0) {
        MessageBoxEx(QStringLiteral("ガンマ値が不正です。"), MB_OK, {}, this);
        return;
    }
    // Needed even though typing previews: an entry such as "2." was stored without one. The
    // picture is taken after it and handed on before the dialog closes.
    ApplyPreview();
    ApplyToOwner(m_preview->Picture());
    QDialog::accept();
}

void CBrightnessDlg::ApplyToOwner(const QImage& picture) { emit pictureApplied(picture); }

#include "moc_brightnessdlg.cpp"
