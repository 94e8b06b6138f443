// Restoring the main window's place: frame position and client size, kept on the screen.
#include "app/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tavlin {

QRect FitIntoArea(const QRect& frame, const QRect& area)
{
    if (area.isEmpty()) return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void PlaceWindow(QWidget* window, const QPoint& frameTopLeft, const QSize& clientSize)
{
    // The screen the window belonged to; a place on no screen (a larger or a missing monitor)
    // goes to the window's own screen.
    QScreen* screen = QGuiApplication::screenAt(frameTopLeft + QPoint(clientSize.width() / 2, 10));
    if (!screen) screen = window->screen();
    // The frame's borders as the window manager draws them; before it has framed the window they
    // are not known yet, and a thin border with a title bar of the style's height stands in.
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    QSize borders(frame.width() - client.width(), frame.height() - client.height());
    if (borders.isNull()) {
        const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        borders = QSize(2, titleBar + 2);
    }
    // The window cannot be smaller than its controls need, so that is the size to fit.
    const QSize size = clientSize.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    const QRect fitted =
        FitIntoArea(QRect(frameTopLeft, size + borders), screen ? screen->availableGeometry() : QRect());
    window->resize(fitted.size() - borders);
    // The window manager puts the frame there; QWidget::move would place the client area
    // whenever the frame is not known yet, and the window would creep by its title bar.
    if (QWindow* handle = window->windowHandle())
        handle->setFramePosition(fitted.topLeft());
    else
        window->move(fitted.topLeft());
}

namespace {

// Watches the window's first expose; runs the step (queued) then, or when the fallback fires.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* window, std::function<void()> step)
        : QObject(window), window_(window), step_(std::move(step))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) Fire();
        return false;
    }
    void Fire()
    {
        if (!step_) return;
        QMetaObject::invokeMethod(window_, std::exchange(step_, nullptr), Qt::QueuedConnection);
        deleteLater();
    }

private:
    QWidget* window_;
    std::function<void()> step_;
};

}  // namespace

void RunAfterFirstPaint(QWidget* window, std::function<void()> step, int fallbackMs)
{
    auto* watcher = new FirstPaintWatcher(window, std::move(step));
    QWindow* handle = window->windowHandle();
    if (handle && handle->isExposed()) {
        watcher->Fire();
        return;
    }
    if (handle) handle->installEventFilter(watcher);
    QTimer::singleShot(fallbackMs, watcher, [watcher] { watcher->Fire(); });
}

}  // namespace tavlin
