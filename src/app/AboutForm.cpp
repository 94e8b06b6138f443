// The about box, which is also the start-up splash.
#include "app/AboutForm.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "app/DesktopOpen.h"
#include "app/MessageBox.h"
#include "base/Errors.h"
#include "docs/Jpeg.h"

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

    openUrl = [this](const QString& address) {
        const QUrl url(address);
        if (OpenWithDesktop(url)) return;
        MessageBox::information(
            this, QStringLiteral("Stránky programu: %1\nProgram, který by je otevřel, není nastaven.")
                      .arg(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : address));
    };
}

void TAboutForm::showEvent(QShowEvent* event)
{
    if (!pictureLoaded_) LoadPicture();
    QDialog::showEvent(event);
}

void TAboutForm::SetPublisher(const QString& shortName, const QString& webAddress)
{
    publisherName_ = shortName;
    webAddress_ = webAddress;
}

QString TAboutForm::ResolveAddress(const QString& address, const QString& folder)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) return {};
    // A scheme of one letter would be a Windows drive, not a web address.
    const QUrl url(trimmed);
    if (url.isValid() && url.scheme().size() > 1) return url.toString();
    return QUrl::fromLocalFile(QDir(folder).filePath(trimmed)).toString();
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

void TAboutForm::LoadPicture()
{
    // The picture is built into the program, also at twice the size for high-density screens;
    // without it the box still works, only blank.
    pictureLoaded_ = true;
    const bool sharp = devicePixelRatioF() > 1;
    QFile resource(sharp ? QStringLiteral(":/about@2x.jpg") : QStringLiteral(":/about.jpg"));
    if (!resource.open(QIODevice::ReadOnly)) return;
    try {
        QImage picture = DecodeJpeg(resource.readAll(), resource.fileName());
        if (sharp) picture.setDevicePixelRatio(2);
        Image3->setPixmap(QPixmap::fromImage(picture));
    } catch (const TavlinError&) {
        Image3->clear();
    }
}

}  // namespace tavlin
