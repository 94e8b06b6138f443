// The about box, which is also the start-up splash.
#include "app/AboutForm.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <cmath>

namespace tavlin {

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("O programu Tavlin"));
    setFixedSize(415, 484);
    setMouseTracking(true);

    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(4, 4, 400, 400);
    Image3->setMouseTracking(true);
    Image3->installEventFilter(this);

    BitBtn1 = new QPushButton(QStringLiteral("&Zavřít"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(165, 438, 85, 27);
    BitBtn1->setVisible(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutForm::Timer1Timer);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(8000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TAboutForm::Timer1Timer);

    openUrl = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
    DrawPicture();
}

void TAboutForm::SetPublisher(const QString& shortName, const QString& webAddress)
{
    publisherName_ = shortName;
    webAddress_ = webAddress;
    DrawPicture();
}

void TAboutForm::SetVersionText(const QString& version)
{
    version_ = version;
    DrawPicture();
}

bool TAboutForm::IsSplash() const
{
    return isVisible() && !BitBtn1->isVisible();
}

void TAboutForm::ShowSplash(int intervalMs)
{
    BitBtn1->setVisible(false);
    Timer1->setInterval(intervalMs);
    Timer1->start();
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    show();
    raise();
}

void TAboutForm::ShowModalAbout()
{
    if (isVisible()) close();
    Timer1->stop();
    BitBtn1->setVisible(true);
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    exec();
}

void TAboutForm::Timer1Timer()
{
    Timer1->stop();
    close();
}

void TAboutForm::FormMouseMove(const QPoint& pos)
{
    const bool inLink = BitBtn1->isVisible() && !webAddress_.isEmpty() && LinkRect().contains(pos);
    if (inLink == linkHintShown_) return;
    linkHintShown_ = inLink;
    if (inLink) {
        setCursor(Qt::PointingHandCursor);
        QToolTip::showText(QCursor::pos(),
                           QStringLiteral("Po kliknutí se zobrazí internetové stránky ") + publisherName_,
                           this);
    } else {
        unsetCursor();
        QToolTip::hideText();
    }
}

void TAboutForm::FormMouseDown(const QPoint& pos)
{
    if (!BitBtn1->isVisible()) {
        if (onShowExtData) onShowExtData();
        return;
    }
    if (linkHintShown_ && LinkRect().contains(pos) && openUrl) openUrl(webAddress_);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    // The picture shares the form's mouse handlers; positions are in the picture's coordinates.
    if (watched == Image3) {
        if (event->type() == QEvent::MouseMove)
            FormMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonPress)
            FormMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::mouseMoveEvent(QMouseEvent* event)
{
    FormMouseMove(event->position().toPoint());
}
void TAboutForm::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event->position().toPoint());
}

void TAboutForm::DrawPicture()
{
    QPixmap picture(400, 400);
    picture.fill(QColor(250, 250, 244));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // A small percentile fan standing for the growth charts.
    const QRect plot(180, 150, 196, 190);
    p.setPen(QPen(QColor(200, 200, 200), 1));
    for (int i = 0; i <= 6; ++i)
        p.drawLine(plot.left() + i * plot.width() / 6, plot.top(), plot.left() + i * plot.width() / 6,
                   plot.bottom());
    for (int i = 0; i <= 4; ++i)
        p.drawLine(plot.left(), plot.top() + i * plot.height() / 4, plot.right(),
                   plot.top() + i * plot.height() / 4);
    const QColor curveColours[] = {Qt::red, QColor(0, 120, 0), Qt::blue, QColor(0, 120, 0), Qt::red};
    for (int c = 0; c < 5; ++c) {
        QPainterPath path;
        const double spread = (c - 2) * 0.12;
        for (int x = 0; x <= plot.width(); x += 5) {
            const double t = double(x) / plot.width();
            const double growth = (1.0 - std::exp(-3.2 * t)) / (1.0 - std::exp(-3.2));
            const double y = plot.bottom() - plot.height() * (0.08 + 0.78 * growth * (1.0 + spread));
            if (x == 0)
                path.moveTo(plot.left() + x, y);
            else
                path.lineTo(plot.left() + x, y);
        }
        p.setPen(QPen(curveColours[c], c == 2 ? 2 : 1));
        p.drawPath(path);
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(plot);

    p.setPen(QColor(20, 40, 110));
    QFont title(QStringLiteral("Arial"), 36, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 24, 400, 60), Qt::AlignCenter, QStringLiteral("Tavlin"));
    QFont subtitle(QStringLiteral("Arial"), 13);
    p.setFont(subtitle);
    p.drawText(QRect(0, 84, 400, 28), Qt::AlignCenter, QStringLiteral("Posuzování růstu dětí"));
    p.setFont(QFont(QStringLiteral("Arial"), 10));
    if (!version_.isEmpty())
        p.drawText(QRect(0, 112, 400, 22), Qt::AlignCenter, QStringLiteral("Verze ") + version_);
    if (!publisherName_.isEmpty()) {
        // The publisher's mark sits in the link rectangle.
        p.setPen(QPen(QColor(20, 40, 110), 1));
        p.drawRect(LinkRect().adjusted(0, 0, -1, -1));
        p.drawText(LinkRect(), Qt::AlignCenter | Qt::TextWordWrap, publisherName_);
    }
    p.end();
    Image3->setPixmap(picture);
}

}  // namespace tavlin
