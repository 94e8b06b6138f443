// The chart area of the main window: a plain widget whose painting and pointer moves go to the
// chart view.
#pragma once

#include <QWidget>
#include <functional>

class QPainter;

namespace tavlin {

class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent);

    std::function<void(QPainter&)> onPaint;
    std::function<void(const QPoint&)> onMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace tavlin
