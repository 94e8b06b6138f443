// Controls that follow the edges of the area they were designed in.
#include "app/EdgeLayout.h"

#include <QWidget>

namespace tavlin {

void EdgeLayout::Place(QWidget* widget, const QRect& designed, bool right, bool bottom, bool stretch)
{
    widget->setGeometry(designed);
    placements_.push_back(Placement{widget, designed, right, bottom, stretch});
}

void EdgeLayout::Resize(const QSize& size) const
{
    const int dx = size.width() - designed_.width();
    const int dy = size.height() - designed_.height();
    for (const Placement& p : placements_) {
        QRect r = p.designed;
        if (p.stretch)
            r.setSize(QSize(r.width() + dx, r.height() + dy));
        else {
            if (p.right) r.moveLeft(r.left() + dx);
            if (p.bottom) r.moveTop(r.top() + dy);
        }
        p.widget->setGeometry(r);
    }
}

}  // namespace tavlin
