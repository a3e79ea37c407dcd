#include "widgets/KitStyle.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// The left button pressed, the pointer moved with it held, and let go, at points of the bar.
void press(QScrollBar &bar, QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &event);
}
void drag(QScrollBar &bar, QPoint to) {
    QMouseEvent event(QEvent::MouseMove, to, bar.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &event);
}
void release(QScrollBar &bar, QPoint at) {
    QMouseEvent event(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(&bar, &event);
}

} // namespace

// The thin bar works as a bar does: its handle follows a drag, a click beside the handle turns a page,
// and the pointer counts on the bar's whole breadth, not only on the thin handle it draws. With nothing
// to scroll it shows no handle.
TEST(KitStyleTest, TheThinBarScrollsAsABarDoes) {
    KitStyle style;
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Theme::bg());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(40, 320);
    QScrollBar bar(Qt::Vertical, &window);
    bar.setStyle(&style);
    bar.setGeometry(20, 10, KitStyle::extent, 300);
    bar.setRange(0, 800);
    bar.setPageStep(200);
    window.show();

    // The handle: 288 pixels of track, a fifth of it; grabbed on the bar's outermost column, where no
    // handle is drawn, and dragged down by half the track left.
    const int track = 300 - 2 * KitStyle::inset;
    const int handle = track * 200 / 1000;
    press(bar, {KitStyle::extent - 1, KitStyle::inset + handle / 2});
    drag(bar, {KitStyle::extent - 1, KitStyle::inset + handle / 2 + (track - handle) / 2});
    release(bar, {KitStyle::extent - 1, KitStyle::inset + handle / 2 + (track - handle) / 2});
    const int dragged = bar.value();
    EXPECT_NEAR(dragged, 400, 8);

    // A click under the handle, on the bar's innermost column, turns a page down.
    press(bar, {0, 300 - KitStyle::inset - 2});
    release(bar, {0, 300 - KitStyle::inset - 2});
    EXPECT_EQ(bar.value(), dragged + 200);

    // The handle is drawn where it is taken, lighter than what lies behind; nothing to scroll, none.
    const auto drawn = [&] {
        const QImage picture = window.grab().toImage();
        int lit = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) lit += picture.pixel(x, y) != Theme::bg().rgb();
        return lit;
    };
    EXPECT_GT(drawn(), handle * 6);
    bar.setRange(0, 0);
    EXPECT_EQ(drawn(), 0);
}
