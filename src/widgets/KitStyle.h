#pragma once

#include <QProxyStyle>

// The application's style: Fusion (drawn from the Theme's palette) with one scroll bar everywhere, a
// thin rounded handle on no track and no arrow buttons, lighter under the pointer and while dragged.
// The bar is `extent` thick; its handle lies `inset` in from its ends, 1 pixel from the content and 3
// from the window's edge, and shows only while there is something to scroll. The bar paints nothing
// but the handle: what lies behind it (the page, the panel, the card) shows through.
class KitStyle final : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int extent = 12;
    static constexpr int inset = 6;

    KitStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &point,
                                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
};
