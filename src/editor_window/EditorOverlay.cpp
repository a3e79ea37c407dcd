/*
 * Runs the base of the editor's overlays: a dimmed layer, a card and a fade. A QVariantAnimation
 * moves progress between 0 and 1. setProgress hands FadeEffect both the opacity and a scale eased
 * from startScale to 1, and the effect draws the widget's pixmap scaled about its centre. The
 * overlay keeps its parent's full size through an event filter on the parent. It paints the dim
 * layer and the card at the subclass's cardRect, and a left click outside the card calls the
 * dismiss callback.
 */
#include "editor_window/EditorOverlay.h"

#include "widgets/SoftShadow.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

// The overlay drawn at an opacity and a scale about its centre; at rest (opaque, full size) it is drawn
// as it is, at no cost.
class FadeEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void set(qreal opacity, qreal scale) {
        m_opacity = opacity;
        m_scale = scale;
        update();
    }

protected:
    void draw(QPainter *painter) override {
        // At rest the source is drawn straight through, with no offscreen pixmap.
        if (m_opacity >= 1 && m_scale == 1) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        // The pixmap's size is in device pixels; dividing by its ratio gives the logical area,
        // whose centre the scaling turns about.
        const QRectF area(offset, QSizeF(pixmap.size()) / pixmap.devicePixelRatio());
        painter->save();
        painter->setOpacity(m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(area.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-area.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    // Both values are set again by the constructor's setProgress(0).
    qreal m_opacity = 0;
    qreal m_scale = 1;
};

EditorOverlay::EditorOverlay(std::function<void()> dismiss, QWidget *parent, qreal startScale)
    : QWidget(parent), m_dismiss(std::move(dismiss)), m_effect(new FadeEffect(this)),
      m_fade(new QVariantAnimation(this)), m_startScale(startScale) {
    setGraphicsEffect(m_effect);
    // Starts fully faded, so the first fade-in begins transparent and at startScale; with 0.98,
    // progress 0.5 gives scale 0.99.
    setProgress(0);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setProgress(v.toReal()); });
    // A finished fade-out ends hidden; a finished fade-in leaves the overlay up.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (!m_shown) hide();
    });
    // Resizes of the parent reach eventFilter, which keeps the overlay covering it.
    if (parent) parent->installEventFilter(this);
    hide();
}

void EditorOverlay::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    // While fading out it lets clicks through to the page beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_fade->stop();
    // Starting from the present progress lets a fade that is reversed halfway go back from where
    // it is, with no jump.
    m_fade->setStartValue(m_progress);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    if (shown) {
        if (parentWidget()) setGeometry(parentWidget()->rect());
        raise();
        show();
        // Runs before the fade starts, so a subclass readies its content (the command bar refills
        // and focuses its field) before the first frame.
        appeared();
    }
    m_fade->start();
}

void EditorOverlay::setProgress(qreal progress) {
    m_progress = progress;
    m_effect->set(progress, m_startScale + (1 - m_startScale) * progress);
}

bool EditorOverlay::eventFilter(QObject *watched, QEvent *event) {
    // The parent's events are only observed: the base result is returned and nothing is swallowed.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QColor EditorOverlay::cardFill() { return QColor(22, 22, 28); }

void EditorOverlay::paintCard(QPainter &p, const QRectF &card, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Theme::continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius);
    SoftShadow::paint(p, shape, QColor(0, 0, 0, 153), 40, {0, 20});
    p.fillPath(shape, cardFill());
    p.setPen(QPen(Theme::lineStrong(), 1));
    p.drawPath(shape);
    p.restore();
}

void EditorOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 140)); // black at 0.55
    paintCard(p, cardRect(), cardRadius());
}

void EditorOverlay::mousePressEvent(QMouseEvent *event) {
    // Only the dimmed layer closes; the card keeps its clicks.
    if (event->button() == Qt::LeftButton && !cardRect().contains(event->position().toPoint()) && m_dismiss)
        m_dismiss();
}
