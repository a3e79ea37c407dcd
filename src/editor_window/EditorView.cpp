/*
 * Lays out the editor page and wires it to the model and to the style and brand stores. From top
 * to bottom it holds a top bar, a work area and a bottom bar; the work area has the toolbar, a
 * stack switching between the preview stage and the annotation canvas, and a scrolling inspector
 * panel. Building runs either at once or one piece per buildStep call; the last step connects the
 * signals and returns false. The command bar and shortcuts overlays are made the first time their
 * model flags open, then follow those flags. Hiding the page or deactivating its window clears the
 * model's show-original flag.
 */
#include "editor_window/EditorView.h"

#include "brand/BrandStore.h"
#include "core/Localization.h"
#include "core/StyleStore.h"
#include "editor/AnnotationCanvas.h"
#include "editor/EditorModel.h"
#include "editor_window/BackdropDraftSheet.h"
#include "editor_window/CommandBarView.h"
#include "editor_window/EditorBars.h"
#include "editor_window/EditorToolbar.h"
#include "editor_window/InspectorView.h"
#include "editor_window/PreviewStage.h"
#include "editor_window/ShortcutsSheet.h"
#include "widgets/Divider.h"
#include "widgets/Theme.h"
#include "widgets/ThemedLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

EditorView::EditorView(EditorModel *model, StyleStore &styles, BrandStore &brand, QWidget *parent, Build build)
    : QWidget(parent), m_model(model), m_styles(styles), m_brand(brand) {
    setObjectName(QStringLiteral("editorView"));
    setAccessibleName(L("Editor"));
    // Focus rests here when an overlay's field lets it go, so the editor's keys reach the key table.
    setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Otherwise the layout stays empty until finishBuilding or repeated buildStep calls fill it
    // in.
    if (build == Build::atOnce) finishBuilding();
}

void EditorView::finishBuilding() {
    // Each call builds one piece; the loop ends once buildStep reports nothing left.
    while (buildStep()) {}
}

bool EditorView::buildStep() {
    auto *column = static_cast<QVBoxLayout *>(layout());
    // m_built names the next piece: topBar, workArea, bottomBar, panel, then rest for the wiring.
    // Once done, further calls do nothing and return false.
    switch (m_built) {
    case Piece::topBar:
        m_topBar = new EditorTopBar(m_model, m_styles, this);
        column->addWidget(m_topBar);
        column->addWidget(new Divider(Qt::Horizontal, this));
        m_built = Piece::workArea;
        return true;
    case Piece::workArea:
        column->addWidget(workArea(), 1);
        m_built = Piece::bottomBar;
        return true;
    case Piece::bottomBar:
        column->addWidget(new Divider(Qt::Horizontal, this));
        m_bottomBar = new EditorBottomBar(m_model, this);
        column->addWidget(m_bottomBar);
        m_built = Piece::panel;
        return true;
    case Piece::panel:
        // The panel goes inside the scroll area made in the work-area step, so that step must come
        // first.
        setPanel(new InspectorView(m_model, m_styles, m_brand));
        m_built = Piece::rest;
        return true;
    // rest breaks out to the wiring below the switch.
    case Piece::rest: break;
    case Piece::done: return false;
    }
    // Connected only after every piece exists: showCanvasOrStage reads m_canvasStack, which the
    // work-area step makes.
    m_backdropSheet = new BackdropDraftSheet(m_model, this);
    m_backdropSheet->setObjectName(QStringLiteral("backdropDraftSheet"));
    connect(&m_model->document(), &EditorDocument::toolChanged, this, &EditorView::showCanvasOrStage);
    connect(&m_model->page(), &EditorPageState::isCommandBarOpenChanged, this, &EditorView::followCommandBar);
    connect(&m_model->page(), &EditorPageState::isShortcutsOpenChanged, this, &EditorView::followShortcuts);
    connect(&m_brand, &BrandStore::kitChanged, this, [this] {
        if (m_model) m_model->render().refresh();
    });
    connect(&m_brand, &BrandStore::logoChanged, this, [this] {
        if (m_model) m_model->render().refresh();
    });
    connect(&m_styles, &StyleStore::exportSettingsChanged, this, [this] {
        if (m_model) m_model->render().updateEstimate();
    });
    // Connecting does not replay earlier changes, so the stack and both overlays are brought to
    // the model's present state here.
    showCanvasOrStage();
    followCommandBar();
    followShortcuts();
    m_built = Piece::done;
    return false;
}

QWidget *EditorView::workArea() {
    auto *area = new QWidget(this);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    m_toolbar = new EditorToolbar(&m_model->document(), &m_model->page(), area);
    connect(m_toolbar, &EditorToolbar::sensitiveSearchRequested, m_model, &EditorModel::hideSensitiveData);
    left->addWidget(m_toolbar);
    left->addWidget(new Divider(Qt::Horizontal, area));
    m_canvasStack = new QStackedWidget(area);
    m_canvasStack->setObjectName(QStringLiteral("canvasStack"));
    m_stage = new PreviewStage(m_model, m_canvasStack);
    m_canvas = new AnnotationCanvas(&m_model->document(), &m_model->render(), m_canvasStack);
    m_canvas->setObjectName(QStringLiteral("annotationCanvas"));
    m_canvasStack->addWidget(m_stage);
    m_canvasStack->addWidget(m_canvas);
    left->addWidget(m_canvasStack, 1);
    row->addLayout(left, 1);
    row->addWidget(new Divider(Qt::Vertical, area));

    m_panelSlot = new QScrollArea(area);
    m_panelSlot->setObjectName(QStringLiteral("panelSlot"));
    m_panelSlot->setFixedWidth(panelWidth);
    m_panelSlot->setFrameShape(QFrame::NoFrame);
    m_panelSlot->setWidgetResizable(true);
    m_panelSlot->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panelSlot->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The panel's fill reaches under its scroll bar too.
    QPalette palette = m_panelSlot->palette();
    palette.setColor(QPalette::Window, Theme::panel());
    m_panelSlot->setPalette(palette);
    m_panelSlot->setAutoFillBackground(true);
    m_panelSlot->viewport()->setPalette(palette);
    m_panelSlot->viewport()->setAutoFillBackground(true);
    row->addWidget(m_panelSlot);
    return area;
}

void EditorView::setPanel(QWidget *panel) {
    // takeWidget hands back the earlier panel, which is deleted; on the first call it is null and
    // nothing is deleted.
    delete m_panelSlot->takeWidget();
    m_panelSlot->setWidget(panel);
}

QLabel *EditorView::tip(const QString &text, QWidget *parent) {
    return wrappingLabel(text, Theme::font(11), Theme::text3(), parent);
}

void EditorView::showCanvasOrStage() {
    // Without a model the preview stage is shown.
    const bool preview = !m_model || m_model->document().tool() == EditorTool::preview;
    m_canvasStack->setCurrentWidget(preview ? static_cast<QWidget *>(m_stage) : m_canvas);
}

// The overlays are made when first opened: most captures are copied without either.
void EditorView::followCommandBar() {
    const bool open = m_model && m_model->page().isCommandBarOpen();
    // Nothing is made while the bar stays closed.
    if (!m_commandBar && !open) return;
    if (!m_commandBar) m_commandBar = new CommandBarView(m_model, this);
    m_commandBar->setShown(open);
    // The shortcuts sheet lies above the command bar.
    if (m_shortcuts && m_shortcuts->isShown()) m_shortcuts->raise();
    // The field lets the focus go back to the page, where the editor's keys work again.
    if (!open && m_commandBar->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
}

void EditorView::followShortcuts() {
    const bool open = m_model && m_model->page().isShortcutsOpen();
    if (!m_shortcuts && !open) return;
    if (!m_shortcuts)
        m_shortcuts = new ShortcutsSheet(
            [model = m_model] {
                if (model) model->page().setShortcutsOpen(false);
            },
            this);
    // Like the command bar, the sheet is made only on its first opening.
    m_shortcuts->setShown(open);
}

void EditorView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The render is refreshed every time the page comes back on screen.
    if (m_model) m_model->render().refresh();
    // Back on the page with the bar still open: typing goes to its field again.
    if (m_commandBar && m_commandBar->isShown()) m_commandBar->searchField()->setFocus(Qt::OtherFocusReason);
}

void EditorView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    releaseOriginal();
}

bool EditorView::event(QEvent *event) {
    // Losing the window's activation counts like hiding: Space may be released in another window.
    if (event->type() == QEvent::WindowDeactivate) releaseOriginal();
    return QWidget::event(event);
}

void EditorView::releaseOriginal() {
    // Space released in another window (or while the page was away) never reaches the key table: the
    // capture would stay up with its badge until Space was pressed and released here again.
    if (m_model && m_model->page().showOriginal()) m_model->page().setShowOriginal(false);
}

void EditorView::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Theme::bg()); }
