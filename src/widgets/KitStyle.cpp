#include "widgets/KitStyle.h"

#include "widgets/Theme.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

constexpr int kHandleMin = 36;
constexpr qreal kHandleRadius = 4;
constexpr int kTowardContent = 1;
constexpr int kTowardEdge = 3;

// Where the handle runs: the bar less its ends and sides. A vertical bar's outer side is the right one,
// or the left one where the layout runs right to left.
QRect track(const QStyleOptionSlider &bar) {
    if (bar.orientation == Qt::Horizontal)
        return bar.rect.adjusted(KitStyle::inset, kTowardContent, -KitStyle::inset, -kTowardEdge);
    const bool leftOuter = bar.direction == Qt::RightToLeft;
    return bar.rect.adjusted(leftOuter ? kTowardEdge : kTowardContent, KitStyle::inset,
                             leftOuter ? -kTowardContent : -kTowardEdge, -KitStyle::inset);
}

} // namespace

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return extent;
    case PM_ScrollBarSliderMin: return kHandleMin;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                               const QWidget *widget) const {
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect groove = track(*bar);
    const bool vertical = bar->orientation == Qt::Vertical;
    const int length = vertical ? groove.height() : groove.width();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int handle = length;
    if (range > 0)
        handle = int(std::clamp<qint64>(qint64(length) * bar->pageStep / (range + bar->pageStep),
                                        std::min(kHandleMin, length), length));
    const int start =
        sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
    // Along the bar, from its start: [from, to).
    const auto span = [&](int from, int to) {
        const QRect along = vertical ? QRect(groove.left(), groove.top() + from, groove.width(), to - from)
                                     : QRect(groove.left() + from, groove.top(), to - from, groove.height());
        return vertical ? along : visualRect(bar->direction, bar->rect, along);
    };
    switch (sub) {
    case SC_ScrollBarGroove: return groove;
    case SC_ScrollBarSlider: return span(start, start + handle);
    case SC_ScrollBarSubPage: return span(0, start);
    case SC_ScrollBarAddPage: return span(start + handle, length);
    default: return {}; // no arrow buttons, no first and last buttons
    }
}

QStyle::SubControl KitStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                   const QPoint &point, const QWidget *widget) const {
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::hitTestComplexControl(control, option, point, widget);
    // The whole bar takes the pointer, not just the thin track the handle runs in.
    const QRect groove = track(*bar);
    if (!bar->rect.contains(point) || groove.isEmpty()) return SC_None;
    const QPoint inside(std::clamp(point.x(), groove.left(), groove.right()),
                        std::clamp(point.y(), groove.top(), groove.bottom()));
    return QProxyStyle::hitTestComplexControl(control, option, inside, widget);
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const {
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (bar->maximum <= bar->minimum) return; // nothing to scroll: no handle to take
    const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    const bool lit = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
    // White over what lies behind, as the opaque colour the two make: a tall translucent fill would be
    // blended in slices across Qt's painting threads.
    const QColor fill = Theme::over(Theme::rgb(0xFFFFFF, lit ? 0.34 : 0.20), bar->palette.color(QPalette::Window));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(handle), kHandleRadius, kHandleRadius);
    painter->restore();
}

void KitStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    // The bar leaves its track unpainted, so whatever is behind it is drawn first.
    if (qobject_cast<QScrollBar *>(widget)) widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void KitStyle::unpolish(QWidget *widget) {
    QProxyStyle::unpolish(widget);
    if (qobject_cast<QScrollBar *>(widget)) widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
}
