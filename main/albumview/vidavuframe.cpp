/*
 * Assembles the album frame: a bar with grid choice and tool buttons, the album view, a page
 * slider and a status bar. Buttons and shortcuts are handed to the command router if one is
 * attached, otherwise straight to the view. Attach must follow construction to supply the
 * document, host and router. After that the status panes are refreshed from the view's change
 * signal and, with a router, from its idle hook, which also updates the buttons. The page numbers
 * last shown are shared by all frames of the program.
 */
#include "vidavuframe.h"

#include "windowkeysfirst.h"
#include "albumtoolbarctrl.h"
#include "albumviewstrings.h"
#include "cmdui.h"
#include "commandrouter.h"
#include "stringtable.h"
#include "vidavudoc.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// Pane 0: the album's name after a square of its colour.
class AlbumNamePane : public QLabel {
public:
    using QLabel::QLabel;
    QColor colour;
    // Stays false until UpdateStatusPanes has a document to take a colour from; until then the
    // pane is a plain label.
    bool showColour = false;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The label paints first and the square goes on top, so the text must leave room at its
        // left; UpdateStatusPanes puts two wide spaces before the name for that.
        QLabel::paintEvent(e);
        if (!showColour) return;
        QPainter p(this);
        const QRect r = rect().adjusted(0, 2, 0, 0);
        // A pane 20 pixels high gives a square of 16, with 2 pixels free above and below.
        const int side = r.height() - 2;
        p.fillRect(QRect(2, 2, side, side), colour);
    }
};

// The page position last written to pane 1, kept for the whole program.
int g_shownPage = -1;
int g_shownTotal = -1;

// The order is the pane order: UpdateStatusPanes addresses the panes by these indexes, and the
// string id also forms the object name.
const int kPaneStrings[7] = {IDS_AV_PANE_ALBUM, IDS_AV_PANE_PAGE, IDS_AV_PANE_ZOOM, IDS_AV_PANE_ZOOM_MODE,
                             IDS_AV_PANE_PAPER, IDS_AV_PANE_ORIENTATION, IDS_AV_PANE_LAYOUT};
}  // namespace

CVidavuFrame::CVidavuFrame(QWidget* parent) : QWidget(parent), m_view(nullptr)
{
    // Has to come before the panes are made, which take their first texts and widths from the
    // string table.
    RegisterAlbumViewStrings();
    setObjectName(QStringLiteral("CVidavuFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_gridBar = new QWidget(this);
    m_gridBar->setObjectName(QStringLiteral("GridBar"));
    auto* top = new QHBoxLayout(m_gridBar);
    top->setContentsMargins(4, 2, 4, 2);
    m_gridCombo = new QComboBox(m_gridBar);
    m_gridCombo->setObjectName(QStringLiteral("1040"));
    for (const char* text : {"縦1×横1", "縦1×横2", "縦2×横4", "縦3×横6", "縦4×横8", "縦5×横10", "指定..."})
        m_gridCombo->addItem(QString::fromUtf8(text));
    m_gridCombo->setFocusPolicy(Qt::StrongFocus);
    top->addWidget(m_gridCombo);
    top->addSpacing(24);
    m_toolBar = new CAlbumToolBarCtrl(m_gridBar);
    for (const int position : {2, 6, 8, 10, 14}) m_toolBar->InsertSeparator(position);
    top->addWidget(m_toolBar);
    top->addStretch();
    layout->addWidget(m_gridBar);

    m_view = new CVidavuView(this);
    layout->addWidget(m_view, 1);

    m_sliderBar = new QWidget(this);
    m_sliderBar->setObjectName(QStringLiteral("SliderBar"));
    auto* bottom = new QHBoxLayout(m_sliderBar);
    bottom->setContentsMargins(0, 0, 0, 0);
    m_slider = new QSlider(Qt::Horizontal, m_sliderBar);
    m_slider->setObjectName(QStringLiteral("1000"));
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setRange(0, 0);
    bottom->addWidget(m_slider);
    layout->addWidget(m_sliderBar);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 7; ++i) {
        // Pane 0 must stay an AlbumNamePane, because UpdateStatusPanes casts it to that type
        // without a check.
        QLabel* pane = i == 0 ? new AlbumNamePane(m_statusBar) : new QLabel(m_statusBar);
        pane->setObjectName(QStringLiteral("Pane%1").arg(kPaneStrings[i]));
        const QString text = StringTable::text(kPaneStrings[i]);
        pane->setText(text);
        // The album's pane gives way first when the frame is narrow.
        pane->setMinimumWidth(i == 0 ? pane->fontMetrics().height() * 3 : pane->fontMetrics().horizontalAdvance(text) + 8);
        pane->setFrameShape(QFrame::StyledPanel);
        // Only the album's pane has a stretch factor, so it takes the spare width while the others
        // keep to their text.
        m_statusBar->addPermanentWidget(pane, i == 0 ? 1 : 0);
        m_panes.append(pane);
    }
    layout->addWidget(m_statusBar);

    m_view->SetFrameControls(m_gridCombo, m_slider);
    // activated comes only from the user's choice, also when the same entry is picked again, so
    // the last entry can be chosen twice in a row. Setting the index in code does not trigger it.
    connect(m_gridCombo, &QComboBox::activated, m_view, &CVidavuView::OnPageGridCombo);
    // The page changes when the slider is let go, not at each step of the drag.
    connect(m_slider, &QSlider::sliderReleased, this, &CVidavuFrame::onSliderReleased);
    connect(m_view, &CVidavuView::viewChanged, this, &CVidavuFrame::UpdateStatusPanes);
    // The accelerators of the page commands, while the keyboard is in the album frame.
    const std::pair<int, QKeySequence> keys[] = {{32798, QKeySequence(Qt::Key_PageUp)},
                                                 {32799, QKeySequence(Qt::Key_PageDown)},
                                                 {32841, QKeySequence(Qt::SHIFT | Qt::Key_PageUp)},
                                                 {32843, QKeySequence(Qt::SHIFT | Qt::Key_PageDown)},
                                                 {32844, QKeySequence(Qt::CTRL | Qt::Key_Home)},
                                                 {32845, QKeySequence(Qt::CTRL | Qt::Key_End)},
                                                 {32816, QKeySequence(Qt::CTRL | Qt::Key_A)},
                                                 {57635, QKeySequence(Qt::CTRL | Qt::Key_X)},
                                                 {57635, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
                                                 {57634, QKeySequence(Qt::CTRL | Qt::Key_C)},
                                                 {57634, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                                                 {57637, QKeySequence(Qt::CTRL | Qt::Key_V)},
                                                 {57637, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
                                                 {32785, QKeySequence(Qt::Key_Delete)},
                                                 {32906, QKeySequence(Qt::CTRL | Qt::Key_I)},
                                                 {33002, QKeySequence(Qt::CTRL | Qt::Key_K)},
                                                 {32780, QKeySequence(Qt::CTRL | Qt::Key_W)}};
    // One action for each key, not for each command: 57635 has both Ctrl+X and Shift+Delete.
    for (const auto& [id, key] : keys) {
        auto* shortcut = new QAction(this);
        shortcut->setShortcut(key);
        // The keys work while the focus is in the frame or a child of it, and leave the same keys
        // free for other parts of the window.
        shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(shortcut);
        // The id is captured by value, since the key table is local to the constructor and gone
        // when the shortcut fires.
        connect(shortcut, &QAction::triggered, this, [this, id = id] {
            // Through the router: some of these commands are the main frame's (delete, photo
            // information), and the menus show the same keys.
            if (m_router) {
                // The keyboard is in the album: its view is the one the commands go to first.
                m_view->SetFocusToAlbum();
                // Asked at the moment of the key press, because the shortcut action itself is
                // always enabled and says nothing about the command.
                if (m_router->isEnabled(id)) m_router->execute(id);
                return;
            }
            // Without a router a throwaway action takes the view's answer. It starts enabled, so
            // the command runs only if the view handles the id and has not disabled it.
            QAction probe;
            CCmdUI ui(id, &probe);
            if (m_view->runUpdate(ui) && probe.isEnabled()) m_view->runCommand(id);
        });
    }
    // Under X11 a text typed in place would take Ctrl+K as "delete to the line's end": the
    // album's command runs, as it does where a text box has no such key.
    WindowKeysFirst::install(this, WindowKeysFirst::X11LineKeys);
    // The wheel neither changes the grid nor moves the slider.
    m_gridCombo->installEventFilter(this);
    m_slider->installEventFilter(this);
}

// An index outside the panes gives null instead of an assertion.
QLabel* CVidavuFrame::statusPane(int index) const { return m_panes.value(index); }

// Connects the frame to its document and commands. Meant to be called once for a frame, since each
// call adds connections and an idle hook to those already there.
void CVidavuFrame::Attach(CVidavuDoc* doc, AlbumViewHost host, CommandRouter* router)
{
    m_doc = doc;
    m_router = router;
    m_view->SetDocument(doc);
    m_view->SetHost(std::move(host));
    m_view->SetCommandRouter(router);
    for (QAction* a : m_toolBar->actions()) {
        const int id = CAlbumToolBarCtrl::commandOf(a);
        // Entries without a command, such as separators, have id 0 and need no connection.
        if (!id) continue;
        // The album frame's buttons act on the album view, whatever pane was active.
        connect(a, &QAction::triggered, m_view, [this] {
            if (m_view) m_view->SetFocusToAlbum();
        });
        // Comes after the focus connection on purpose: Qt calls slots in the order they were
        // connected, so the album has the focus before runCommand runs.
        if (router) router->bind(a, id);
        else connect(a, &QAction::triggered, m_view, [this, id] { m_view->runCommand(id); });
    }
    if (router)
        router->addIdleHook([this] {
            UpdateToolBar();
            UpdateStatusPanes();
        });
}

void CVidavuFrame::RecalcLayout()
{
    if (layout()) layout()->activate();
    m_toolBar->setIconSize(QSize(24, 24));
}

void CVidavuFrame::onSliderReleased() { m_view->ShowPage(m_slider->value(), false, true); }

bool CVidavuFrame::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true ends the event here, so neither control sees the wheel. Other events, and the
    // wheel elsewhere, pass through.
    if (e->type() == QEvent::Wheel && (watched == m_gridCombo || watched == m_slider)) return true;
    return QWidget::eventFilter(watched, e);
}

void CVidavuFrame::UpdateToolBar()
{
    // Runs at every idle turn through the router's hook, so a hidden frame skips the work.
    if (!isVisible()) return;
    for (QAction* a : m_toolBar->actions()) {
        const int id = CAlbumToolBarCtrl::commandOf(a);
        if (!id) continue;
        CCmdUI ui(id, a);
        // The view is asked first; a command it does not handle goes to the router, and without a
        // router its button is disabled.
        if (m_view->runUpdate(ui)) continue;
        if (m_router) m_router->updateAction(a);
        else a->setEnabled(false);
    }
}

void CVidavuFrame::UpdateStatusPanes()
{
    if (m_doc) {
        auto* album = static_cast<AlbumNamePane*>(m_panes[0]);
        CAlbumSetEntry entry;
        m_doc->GetAlbumSet()->GetCurrentEntry(&entry);
        // Red is in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue
        // 255.
        const quint32 c = entry.colour;
        album->colour = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        album->showColour = true;
        album->setText(QStringLiteral("\u3000\u3000") + entry.name);
    }
    const int count = m_view->GetPageCount();
    // -1 means no total was set and the page count stands in for it, the same convention the print
    // settings dialog uses.
    const int total = m_view->GetTotalPages() == -1 ? count : m_view->GetTotalPages();
    if (total != 0) {
        const int shown = m_view->GetCurrentPage(false) + m_view->GetPageNumberOffset();
        // Writes only on a change, as this runs at every idle turn. The last test is for a new
        // frame: the remembered numbers may already match from another frame while this pane still
        // shows its initial text.
        if (shown != g_shownPage || total != g_shownTotal || m_panes[1]->text() == StringTable::text(IDS_AV_PANE_PAGE)) {
            // The string serves as the format and must hold two integer places, the shown page
            // before the total.
            m_panes[1]->setText(QString::asprintf(StringTable::text(IDS_AV_PAGE_POSITION).toUtf8().constData(), shown, total));
            g_shownPage = shown;
            g_shownTotal = total;
        }
    } else if (g_shownPage != 0 || g_shownTotal != 0) {
        m_panes[1]->setText(StringTable::text(IDS_AV_NO_PAGES));
        // 0 and 0 mark the no-pages text as written, so it is not set again until pages appear.
        g_shownPage = g_shownTotal = 0;
    }
    // Without pages or a document there is no layout to look up; the remaining panes keep the text
    // they have.
    if (count <= 0 || !m_doc) return;
    // The number is padded to 7 places, so 100 becomes four blanks and 100%.
    m_panes[2]->setText(m_view->IsFitMode() ? StringTable::text(IDS_AV_PANE_ZOOM) : QString::asprintf("%7d%%", m_view->GetZoom()));
    // Zoom mode is read from the router's actions for command 32839: one checked action is enough.
    // Without a router the lambda is not run and the pane is empty.
    const bool zoomMode = m_router && [this] {
        for (QAction* a : m_router->actionsOf(32839))
            if (a->isChecked()) return true;
        return false;
    }();
    m_panes[3]->setText(zoomMode ? StringTable::text(IDS_AV_PANE_ZOOM_MODE) : QString());
    CLayoutCache* cache = m_doc->GetLayoutCache();
    const qint32 layout = m_doc->GetPageIndex()->GetPageLayout(m_view->GetCurrentPage(false));
    const bool onePage = m_view->PagesPerScreen() == 1;
    QString name, paper;
    // Without a cache both names stay empty, which blanks their panes instead of leaving old text.
    if (cache) {
        cache->GetLayoutName(layout, name);
        cache->GetPaperSizeName(layout, paper);
    }
    // Layout name and orientation appear only with one page on the screen, while the paper size of
    // the current page is shown in either case.
    m_panes[6]->setText(onePage ? name : QString());
    m_panes[4]->setText(paper);
    // Any orientation value other than 0 is shown as upright, 0 as sideways.
    m_panes[5]->setText(onePage && cache ? (cache->GetPaperOrientation(layout) != 0 ? QStringLiteral("縦") : QStringLiteral("横")) : QString());
}

#include "moc_vidavuframe.cpp"
