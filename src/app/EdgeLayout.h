// Controls at the places they were designed at in a client area of a designed size: when the area
// changes its size, a control follows its right edge, its bottom edge, or both with its own size.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace tavlin {

class EdgeLayout {
public:
    explicit EdgeLayout(QSize designed) : designed_(designed) {}

    // Puts `widget` at `designed`; `stretch` follows both edges with the widget's size.
    void Place(QWidget* widget, const QRect& designed, bool right, bool bottom, bool stretch = false);
    // Moves and sizes every control for the area's new size.
    void Resize(const QSize& size) const;

private:
    struct Placement {
        QWidget* widget;
        QRect designed;
        bool right;
        bool bottom;
        bool stretch;
    };
    QSize designed_;
    std::vector<Placement> placements_;
};

}  // namespace tavlin
