/*
 * Renders through a plate that is reused while the style, the placed size and the logo stay the
 * same. The screenshot is placed and laid out first, then the plate is looked up or drawn, then
 * composed into a recycled canvas.
 */
#include "core/BeautifyCache.h"

#include "core/Beautifier.h"

#include <QMutexLocker>

QImage BeautifyCache::render(const QImage &screenshot, const BeautyStyle &style, const std::optional<BrandLogo> &logo,
                             const std::optional<QRect> &content) {
    const QImage placed = Beautifier::placedScreenshot(screenshot, style, content);
    if (placed.isNull()) return {};
    const std::optional<Beautifier::Layout> layout = Beautifier::layout(placed.size(), style);
    if (!layout) return {};
    // The key uses the placed size, not the raw screenshot's, so two captures trimmed to one size
    // share a plate.
    const Key key{style, placed.size(), logo};
    QImage plate;
    {
        QMutexLocker lock(&m_mutex);
        if (m_key == key) plate = m_plate;
    }
    if (plate.isNull()) {
        // Made outside the lock: a render of another style does not wait for this one.
        plate = Beautifier::backplate(*layout, style, logo);
        if (plate.isNull()) return {};
        QMutexLocker lock(&m_mutex);
        m_key = key;
        m_plate = plate;
    }
    QImage storage = m_results.take(layout->canvas, QImage::Format_ARGB32_Premultiplied);
    const QImage result = Beautifier::compose(plate, *layout, placed, &storage);
    m_results.keep(result);
    return result;
}

void BeautifyCache::clear() {
    QImage plate;
    {
        QMutexLocker lock(&m_mutex);
        m_key.reset();
        // Swapped out so the old plate is freed after the lock is released, when the local goes
        // out of scope.
        plate.swap(m_plate);
    }
    m_results.clear();
}
