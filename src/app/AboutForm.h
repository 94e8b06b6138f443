// The about box "O programu Tavlin": the start-up splash (modeless, closes itself when its timer
// fires; a click on it reveals the external data command) and the modal "O aplikaci" box.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <functional>

class QPushButton;
class QTimer;
class QLabel;

namespace tavlin {

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // Publisher's short name (in the link hint) and web address; no address, no link.
    void SetPublisher(const QString& shortName, const QString& webAddress);
    const QString& WebAddress() const { return webAddress_; }

    void ShowSplash(int intervalMs = 8000);
    // "O aplikaci": ends a splash still on screen, then shows the box modally with its close button.
    void ShowModalAbout();
    bool IsSplash() const;

    // The publisher's address as set: a web address as it stands, a bare file name (the default
    // "README.md") as the file of that name in `folder`.
    static QString ResolveAddress(const QString& address, const QString& folder);

    // The link rectangle on the picture (right and bottom edges excluded).
    static QRect LinkRect() { return QRect(58, 228, 100, 80); }

    // Sent synchronously to the main window when the splash is clicked.
    std::function<void()> onShowExtData;
    // Opens the web address; the desktop's browser by default.
    std::function<void(const QString&)> openUrl;

    void Timer1Timer();
    void FormMouseMove(const QPoint& pos);
    void FormMouseDown(const QPoint& pos);
    bool LinkHintShown() const { return linkHintShown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The controls, reached by tests through their object names.
    QLabel* Image3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QTimer* Timer1 = nullptr;

    // The 400 x 400 picture from the program's resources, decoded when the box first shows:
    // the main window's start does not wait for it.
    void LoadPicture();
    bool pictureLoaded_ = false;

    QString publisherName_;
    QString webAddress_;
    bool linkHintShown_ = false;
};

}  // namespace tavlin
