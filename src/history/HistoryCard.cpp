/*
 * Draws one history card and drives its thumbnail. The layout helpers fix a thumbnail box, an info
 * row and an optional two-line snippet, and the card paints these and puts three overlay buttons
 * in the box's top right corner. The thumbnail comes from HistoryStore as a future, at the
 * device-pixel size of the picture box. askForPicture, pictureArrived and letGoOfPicture share
 * m_asking, m_askedSize and a LatestResult ticket, so that only the newest request lands and one
 * still awaited is released when the card moves on. Actions emit signals carrying the entry, and a
 * factory presents the card to assistive technology as one list item.
 */
#include "history/HistoryCard.h"

#include "core/Localization.h"
#include "core/Notifier.h"
#include "history/HistoryStore.h"
#include "history/StoredCapture.h"
#include "history/HistoryText.h"
#include "platform/FileReveal.h"
#include "platform/LongDate.h"
#include "platform/Pasteboard.h"
#include "widgets/HoverProgress.h"
#include "widgets/Icons.h"
#include "widgets/OverlayButton.h"
#include "widgets/Spinner.h"
#include "widgets/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int kPadding = 8;
constexpr int kSpacing = 8;
// The box is 1.6 times as wide as it is tall, inside the card's padding.
constexpr qreal kThumbnailAspect = 1.6;
constexpr qreal kCardRadius = 12;
constexpr qreal kBoxRadius = 9;
constexpr qreal kPictureRadius = 4;
constexpr int kPictureInset = 8;
constexpr int kButtonSide = 24;
constexpr int kButtonSpacing = 4;
constexpr int kButtonInset = 6;
constexpr qreal kButtonDisc = 0.72;
constexpr int kSnippetLines = 2;
const QColor kBoxFill(21, 21, 27);

QFont timeFont() { return Theme::font(12, QFont::Medium); }
QFont sizeFont() { return Theme::monospaceFont(11); }
QFont snippetFont() { return Theme::font(12); }

// Time and size share one row, as tall as the taller font, and both are centred in it vertically.
int infoHeight() { return std::max(QFontMetrics(timeFont()).height(), QFontMetrics(sizeFont()).height()); }
// Room for two lines is kept whether the snippet fills them or not.
int snippetHeight() { return kSnippetLines * QFontMetrics(snippetFont()).lineSpacing(); }
// Rounded to the nearest pixel: a card 216 wide gets a box (216 - 16) / 1.6 = 125 high.
int thumbnailHeight(int width) { return int(std::lround((width - 2 * kPadding) / kThumbnailAspect)); }

// The card is one element to assistive technology, named after its capture, with one action.
class CardAccessible final : public QAccessibleWidget {
public:
    explicit CardAccessible(HistoryCard *card) : QAccessibleWidget(card, QAccessible::ListItem) {}
    // With no children, the overlay buttons are not offered as separate elements.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QStringList actionNames() const override { return {L("Abrir no Editor")}; }
    // Compared with the same localized string that actionNames returns; any other name does
    // nothing.
    void doAction(const QString &name) override {
        auto *card = static_cast<HistoryCard *>(widget());
        if (name == L("Abrir no Editor")) emit card->openRequested(card->entry());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Qt asks each installed factory about every object. This one answers only for HistoryCard
// widgets, and null leaves others to the default.
QAccessibleInterface *cardAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("HistoryCard") && object && object->isWidgetType())
        return new CardAccessible(static_cast<HistoryCard *>(object));
    return nullptr;
}

// The text cut to `lines` lines of `width`, the last one ending in "…" when more would follow.
QString fittedText(const QString &text, const QFont &font, int width, int lines) {
    // Lays the text out line by line at `width`. On reaching the line after the last allowed one,
    // it keeps the text before the last allowed line and elides the rest onto that line. Text that
    // wraps into `lines` lines or fewer comes back unchanged.
    QTextLayout layout(text, font);
    layout.beginLayout();
    qsizetype lastStart = 0;
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The start is remembered on the last allowed line, before the next line shows there is
        // more.
        if (++count == lines) lastStart = line.textStart();
        if (count > lines) {
            layout.endLayout();
            const QString rest = QFontMetrics(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
            return text.left(lastStart) + rest;
        }
    }
    layout.endLayout();
    return text;
}

} // namespace

HistoryCard::HistoryCard(HistoryStore &history, QWidget *parent)
    : QWidget(parent), m_history(history), m_hover(new HoverProgress(this, 120)),
      m_copy(new OverlayButton(QStringLiteral("doc.on.doc"), L("Copiar"), kButtonSide, kButtonDisc, this)),
      m_open(new OverlayButton(QStringLiteral("slider.horizontal.3"), L("Abrir no Editor"), kButtonSide, kButtonDisc,
                               this)),
      m_delete(new OverlayButton(QStringLiteral("trash"), L("Excluir"), kButtonSide, kButtonDisc, this)) {
    // The static runs installFactory once per process however many cards are made; the comma
    // expression only gives it a bool to initialise.
    static const bool accessible = (QAccessible::installFactory(&cardAccessible), true);
    Q_UNUSED(accessible);
    setToolTip(L("Clique duas vezes para abrir no Editor"));
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_open->setObjectName(QStringLiteral("openButton"));
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    for (QAbstractButton *button : {m_copy, m_open, m_delete})
        static_cast<OverlayButton *>(button)->followHover(m_hover);
    connect(m_copy, &QAbstractButton::clicked, this, [this] { copyImage(); });
    connect(m_open, &QAbstractButton::clicked, this, [this] { emit openRequested(m_entry); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_entry); });
    m_spin.setInterval(Spinner::stepMs);
    // Each spinner step repaints only the thumbnail box.
    connect(&m_spin, &QTimer::timeout, this, [this] { update(thumbnailRect()); });
    // The pixel size shows as soon as the store knows it, on the card already on screen.
    connect(&history, &HistoryStore::recordStored, this, [this](const QString &path) {
        // The whole card is repainted because the size text sits in the info row.
        if (path == m_entry.path()) update();
    });
}

// A thumbnail still awaited is released to the store.
HistoryCard::~HistoryCard() { letGoOfPicture(); }

// A card 216 wide is 8 + 125 + 8 + info row (+ 8 + two line spacings) + 8 high.
int HistoryCard::heightFor(int width, bool withSnippet) {
    return kPadding + thumbnailHeight(width) + kSpacing + infoHeight() +
           (withSnippet ? kSpacing + snippetHeight() : 0) + kPadding;
}

void HistoryCard::setEntry(const HistoryEntry &entry) {
    // An equal entry with a path changes nothing. An empty one still goes on, clearing the time
    // and the accessible name.
    if (entry == m_entry && !entry.path().isEmpty()) return;
    // A changed entry for the same file keeps its picture and any request under way; only its
    // texts are refreshed.
    const bool sameFile = entry.path() == m_entry.path();
    m_entry = entry;
    // Formatted once per entry: the clock's format is costly to run at every paint.
    m_timeText = entry.path().isEmpty() ? QString() : platform::shortTime(entry.date());
    if (!sameFile) {
        letGoOfPicture();
        m_image = {};
        // Reset to none so that askForPicture marks it loading, since its guard keeps only a
        // picture still shown.
        m_picture = Picture::none;
        if (!entry.path().isEmpty()) askForPicture();
    }
    setAccessibleName(entry.path().isEmpty() ? QString()
                                             : L(LKey("Print de %@", {platform::abbreviatedDateTime(entry.date())})));
    update();
}

void HistoryCard::setSnippet(const std::optional<QString> &snippet, const QString &query) {
    // Same text and query: the layout is not rebuilt.
    if (snippet == m_snippet && query == m_query) return;
    m_snippet = snippet;
    m_query = query;
    // Found in the whole snippet; layOutSnippet clips it to the part still shown.
    m_mark = snippet ? HistoryText::firstMatch(*snippet, query) : std::nullopt;
    layOutSnippet();
    update();
}

void HistoryCard::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

QString HistoryCard::timeText() const { return m_timeText; }

QString HistoryCard::sizeText() const {
    // Asked of the store at each paint, so it stays empty until the store knows the size.
    const std::optional<QSize> size = m_history.dimensions(m_entry);
    if (!size) return {};
    return L(LKey("%lld × %lld", {QString::number(size->width()), QString::number(size->height())}));
}

bool HistoryCard::isHovering() const { return m_hover->isHovering(); }

// --- The thumbnail ---

QRect HistoryCard::pictureBox() const {
    return thumbnailRect().adjusted(kPictureInset, kPictureInset, -kPictureInset, -kPictureInset);
}

QSize HistoryCard::shownSize() const {
    const QRect box = pictureBox();
    // In device pixels: a 184 × 109 box at ratio 2 gives 368 × 218. An empty box gives an invalid
    // size.
    return box.isEmpty() ? QSize() : box.size() * devicePixelRatioF();
}

void HistoryCard::askForPicture() {
    // The previous request is released before the new ticket is taken, which makes any older
    // ticket stale.
    letGoOfPicture();
    const LatestResult::Ticket ticket = m_pictureAsked.next();
    // A card shown at another size keeps its picture until the new one comes.
    if (m_picture != Picture::shown) m_picture = Picture::loading;
    m_asking = m_entry.path();
    // A card not laid out yet takes the picture at the store's size, drawn scaled until it asks again.
    m_askedSize = shownSize();
    QFuture<QImage> future = m_history.thumbnail(m_asking, m_askedSize);
    // A future already finished is delivered at once. One with no result counts as a null image,
    // and so as unreadable.
    if (future.isFinished()) {
        pictureArrived(ticket, future.resultCount() > 0 ? future.result() : QImage());
    } else {
        // The ticket lets pictureArrived drop results that a newer request has superseded.
        future.then(this, [this, ticket](const QImage &image) { pictureArrived(ticket, image); });
        updateSpinning();
    }
}

void HistoryCard::hurryPicture() {
    // An unreadable picture is not asked for again until the card is given another file.
    if (m_entry.path().isEmpty() || m_picture == Picture::unreadable) return;
    if (!pictureFits()) askForPicture();
    else if (m_picture == Picture::loading && !m_asking.isEmpty()) m_history.hurryThumbnail(m_asking, m_askedSize);
}

// Compared with the size awaited while a request is under way, else with the size the shown image
// was made for. A card widened while loading no longer fits.
bool HistoryCard::pictureFits() const { return shownSize() == (m_asking.isEmpty() ? m_imageSize : m_askedSize); }

void HistoryCard::letGoOfPicture() {
    m_pictureAsked.drop(); // whatever is still on its way is dropped
    // After arrival m_asking is empty, so a picture that has landed is not released here.
    if (!m_asking.isEmpty()) m_history.releaseThumbnail(m_asking, m_askedSize);
    m_asking.clear();
    m_spin.stop();
}

void HistoryCard::pictureArrived(const LatestResult::Ticket &ticket, const QImage &image) {
    // A dropped or superseded request's result is ignored.
    if (!ticket.isCurrent()) return;
    m_asking.clear();
    m_image = image;
    // The requested size, not the image's own, is recorded; paintThumbnail uses it to choose
    // between drawing pixel for pixel and scaling.
    m_imageSize = m_askedSize;
    m_picture = image.isNull() ? Picture::unreadable : Picture::shown;
    updateSpinning();
    update(thumbnailRect());
}

void HistoryCard::updateSpinning() {
    // Show and hide events call this again, so the timer runs only while loading on screen.
    if (m_picture == Picture::loading && isVisible()) m_spin.start();
    else m_spin.stop();
}

void HistoryCard::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateSpinning();
}

void HistoryCard::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_spin.stop();
}

// --- Actions ---

void HistoryCard::copyImage() { StoredCapture::copy(m_entry.path(), m_image); }

void HistoryCard::copyText(const QString &text) {
    // The toast shows the card's thumbnail; success is claimed only if the pasteboard accepted the
    // text.
    if (platform::Pasteboard::shared().setContents({{QStringLiteral("text/plain"), text.toUtf8()}}))
        Notifier::shared().notify({m_image, L("Texto copiado"), L("Cole com ⌘V")});
    else
        Notifier::shared().notify({m_image, L("Não foi possível copiar"),
                                   L("A área de transferência não aceitou o texto."), ToastKind::failure});
}

QMenu *HistoryCard::createMenu(QWidget *parent) {
    auto *menu = new QMenu(parent);
    const HistoryEntry entry = m_entry;
    // The card may show another capture by the time an item is chosen: each acts on this entry.
    menu->addAction(L("Abrir no Editor"), this, [this, entry] { emit openRequested(entry); });
    // Parented to the menu, so the action's lambda, with the thumbnail captured now, lives only as
    // long as the menu.
    menu->addAction(L("Copiar imagem"), menu,
                    [entry, thumbnail = m_image] { StoredCapture::copy(entry.path(), thumbnail); });
    // Read when the menu is built; empty text leaves the item disabled.
    const QString text = m_history.text(entry);
    QAction *copyTextAction = menu->addAction(L("Copiar texto do print"), this, [this, text] { copyText(text); });
    copyTextAction->setEnabled(!text.isEmpty());
    menu->addAction(L("Mostrar no Finder"), menu,
                    [path = entry.path()] { platform::FileReveal::shared().reveal(path); });
    menu->addSeparator();
    menu->addAction(L("Excluir"), this, [this, entry] { emit deleteRequested(entry); });
    return menu;
}

void HistoryCard::mousePressEvent(QMouseEvent *event) {
    // Selection happens on the left press, before any double click.
    if (event->button() == Qt::LeftButton) emit selectRequested(m_entry);
    QWidget::mousePressEvent(event);
}

void HistoryCard::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    // Selected too: a double click may arrive without the press before it (assistive tools).
    emit selectRequested(m_entry);
    emit openRequested(m_entry);
}

void HistoryCard::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createMenu(this);
    // A menu is built for each request and deleted once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Layout and drawing ---

QRect HistoryCard::thumbnailRect() const {
    return {kPadding, kPadding, width() - 2 * kPadding, thumbnailHeight(width())};
}

void HistoryCard::placeButtons() {
    const QRect box = thumbnailRect();
    // The buttons are right-aligned: on a card 216 wide, x = 208 - 6 - 72 - 8 = 122, so they sit
    // at 122, 150 and 178 and end 6 px inside the box.
    int x = box.right() + 1 - kButtonInset - 3 * kButtonSide - 2 * kButtonSpacing;
    for (QAbstractButton *button : {m_copy, m_open, m_delete}) {
        button->move(x, box.top() + kButtonInset);
        x += kButtonSide + kButtonSpacing;
    }
}

void HistoryCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeButtons();
    // The picture is made at the size it is drawn: a card of another width asks for it again.
    if (!m_entry.path().isEmpty() && m_picture != Picture::unreadable && !pictureFits()) askForPicture();
    // Line breaks depend on the width, so the snippet is laid out again.
    layOutSnippet();
}

void HistoryCard::layOutSnippet() {
    // With no snippet the layout stays null, and paintEvent draws no text.
    m_snippetLayout.reset();
    if (!m_snippet) return;
    const int width = this->width() - 2 * kPadding;
    const QString shown = fittedText(*m_snippet, snippetFont(), width, kSnippetLines);
    m_snippetLayout = std::make_unique<QTextLayout>(shown, snippetFont());
    // A mark starting in the cut-off part is not drawn, and one running past the shown text is
    // trimmed: shown size 50 and mark (45, 10) give a length of 5.
    if (m_mark && m_mark->first < shown.size()) {
        QTextLayout::FormatRange marked;
        marked.start = int(m_mark->first);
        marked.length = int(std::min(m_mark->second, shown.size() - m_mark->first));
        marked.format.setForeground(Theme::text());
        QColor background = Theme::accent();
        background.setAlphaF(0.28f);
        marked.format.setBackground(background);
        m_snippetLayout->setFormats({marked});
    }
    m_snippetLayout->beginLayout();
    int y = 0;
    for (QTextLine line = m_snippetLayout->createLine(); line.isValid(); line = m_snippetLayout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Lines are placed one line spacing apart; fittedText has already limited them to
        // kSnippetLines.
        y += QFontMetrics(snippetFont()).lineSpacing();
    }
    m_snippetLayout->endLayout();
}

void HistoryCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        // Inset by half a pixel so that the 1 px stroke falls on pixel centres.
        const QPainterPath card =
            Theme::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius);
        p.fillPath(card, Theme::accentSoft());
        p.strokePath(card, QPen(Theme::accentLine(), 1));
    }
    const QRect box = thumbnailRect();
    paintThumbnail(p, box);
    // The info row starts kSpacing below the box, and the snippet kSpacing below that row.
    const int infoTop = box.bottom() + 1 + kSpacing;
    paintInfo(p, infoTop);
    if (m_snippetLayout) {
        p.setPen(Theme::text2());
        m_snippetLayout->draw(&p, QPointF(kPadding, infoTop + infoHeight() + kSpacing));
    }
}

void HistoryCard::paintThumbnail(QPainter &p, const QRect &box) {
    // Filled first, with its border stroked last, over the picture.
    const QPainterPath frame = Theme::continuousRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius);
    p.fillPath(frame, kBoxFill);
    const QRect inner = pictureBox();
    if (m_picture == Picture::shown && !inner.isEmpty()) {
        // Made at the size it is drawn (the store scales it off the main thread), so that painting only
        // copies pixels; one made for another size is drawn scaled until its successor comes.
        const qreal ratio = devicePixelRatioF();
        // At its size the image is drawn pixel for pixel: 368 × 200 at ratio 2 becomes 184 × 100,
        // centred in a 184 × 109 box at 4 px from the top. Otherwise it is scaled to fit,
        // smoothed, keeping its aspect.
        const bool atSize = m_imageSize == shownSize() && !m_imageSize.isEmpty();
        const QSize fitted = atSize ? QSize(qRound(m_image.width() / ratio), qRound(m_image.height() / ratio))
                                    : m_image.size().scaled(inner.size(), Qt::KeepAspectRatio);
        const QRect target(inner.topLeft() +
                               QPoint((inner.width() - fitted.width()) / 2, (inner.height() - fitted.height()) / 2),
                           fitted);
        p.save();
        // The clip rounds the picture's corners.
        p.setClipPath(Theme::continuousRoundedRect(QRectF(target), kPictureRadius));
        if (!atSize) p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(target), m_image, QRectF(m_image.rect()));
        p.restore();
    } else if (m_picture == Picture::loading) {
        // A 16 px spinner, centred in the box.
        Spinner::paint(p, QRectF(box.center().x() - 8, box.center().y() - 8, 16, 16), Theme::text3());
    } else if (m_picture == Picture::unreadable) {
        const int side = 22;
        p.drawPixmap(box.center().x() - side / 2, box.center().y() - side / 2,
                     Icons::pixmap(QStringLiteral("photo"), side, Theme::text3(), devicePixelRatioF()));
    }
    // The border passes from one line colour to the other as the hover progress goes from 0 to 1.
    p.strokePath(frame, QPen(Theme::mix(Theme::line(), Theme::lineStrong(), m_hover->value()), 1));
}

void HistoryCard::paintInfo(QPainter &p, int top) {
    const int height = infoHeight();
    const QString time = timeText();
    p.setFont(timeFont());
    p.setPen(Theme::text2());
    // The time is drawn no wider than the room, and the size starts 6 px after its measured width.
    const int timeWidth = QFontMetrics(timeFont()).horizontalAdvance(time);
    const int room = width() - 2 * kPadding;
    p.drawText(QRect(kPadding, top, std::min(timeWidth, room), height), Qt::AlignLeft | Qt::AlignVCenter, time);
    const QString size = sizeText();
    if (size.isEmpty()) return;
    p.setFont(sizeFont());
    p.setPen(Theme::text3());
    const int x = kPadding + timeWidth + 6;
    // The remaining width never goes below zero, and the size is elided into it.
    p.drawText(QRect(x, top, std::max(0, kPadding + room - x), height), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(sizeFont()).elidedText(size, Qt::ElideRight, std::max(0, kPadding + room - x)));
}
