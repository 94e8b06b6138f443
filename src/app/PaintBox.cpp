// The chart area's events, handed on to whoever draws on it.
#include "app/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavlin {

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (onPaint) onPaint(painter);
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent*)
{
    update();
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove) onMouseMove(event->position().toPoint());
}

}  // namespace tavlin
