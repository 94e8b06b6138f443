// Czech message boxes over QMessageBox, and the queue of answers that tests preset.
#include "app/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace tavlin {

namespace {

QList<MessageBox::Button> g_nextAnswers;
MessageBox::Button g_autoAnswer = MessageBox::NoButton;
QList<MessageBox::Shown> g_shown;
std::function<MessageBox::Button(const MessageBox::Shown&)> g_unexpected;

struct ButtonDef {
    MessageBox::Button button;
    const char* text;
    QMessageBox::ButtonRole role;
};

const ButtonDef kButtons[] = {
    {MessageBox::Ok, "OK", QMessageBox::AcceptRole},
    {MessageBox::Yes, "&Ano", QMessageBox::YesRole},
    {MessageBox::No, "&Ne", QMessageBox::NoRole},
    {MessageBox::Retry, "&Opakovat", QMessageBox::AcceptRole},
    {MessageBox::Cancel, "Zrušit", QMessageBox::RejectRole},
};

}  // namespace

MessageBox::Button MessageBox::warning(QWidget* parent, const QString& text, int buttons)
{
    return show(parent, Kind::Warning, text, buttons);
}

MessageBox::Button MessageBox::error(QWidget* parent, const QString& text, int buttons)
{
    return show(parent, Kind::Error, text, buttons);
}

MessageBox::Button MessageBox::information(QWidget* parent, const QString& text, int buttons)
{
    return show(parent, Kind::Information, text, buttons);
}

MessageBox::Button MessageBox::question(QWidget* parent, const QString& text, int buttons,
                                        Button defaultButton)
{
    return show(parent, Kind::Question, text, buttons, {}, defaultButton);
}

MessageBox::Button MessageBox::plain(QWidget* parent, const QString& text, int buttons)
{
    return show(parent, Kind::Plain, text, buttons);
}

MessageBox::Button MessageBox::captioned(QWidget* parent, const QString& caption, const QString& text,
                                         bool warningIcon)
{
    return show(parent, warningIcon ? Kind::Warning : Kind::Error, text, Ok, caption);
}

void MessageBox::setNextAnswer(Button answer)
{
    g_nextAnswers.append(answer);
}
void MessageBox::setAutoAnswer(Button answer)
{
    g_autoAnswer = answer;
}
void MessageBox::setUnexpectedHandler(std::function<Button(const Shown&)> handler)
{
    g_unexpected = std::move(handler);
}
qsizetype MessageBox::queuedAnswers()
{
    return g_nextAnswers.size();
}
void MessageBox::clearAnswers()
{
    g_nextAnswers.clear();
}
const QList<MessageBox::Shown>& MessageBox::shown()
{
    return g_shown;
}
void MessageBox::clearShown()
{
    g_shown.clear();
}

MessageBox::Button MessageBox::show(QWidget* parent, Kind kind, const QString& text, int buttons,
                                    const QString& ownCaption, Button defaultButton)
{
    static const char* const captions[] = {"Varování", "Chyba", "Informace", "Potvrzení", nullptr};
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Information, QMessageBox::Question,
                                              QMessageBox::NoIcon};
    const int index = static_cast<int>(kind);
    const QString caption = !ownCaption.isEmpty() ? ownCaption
                            : kind == Kind::Plain ? applicationTitle()
                                                  : QString::fromUtf8(captions[index]);
    QList<Button> offered;
    for (const ButtonDef& def : kButtons)
        if (buttons & def.button) offered.append(def.button);
    if (offered.isEmpty()) offered.append(Ok);
    if (!offered.contains(defaultButton)) defaultButton = offered.first();
    g_shown.append(Shown{caption, text, buttons, icons[index] != QMessageBox::NoIcon, defaultButton});

    if (!g_nextAnswers.isEmpty()) return g_nextAnswers.takeFirst();
    if (g_autoAnswer != NoButton) return g_autoAnswer;
    if (g_unexpected) return g_unexpected(g_shown.last());

    QMessageBox box(icons[index], caption, text, QMessageBox::NoButton, parent);
    QList<QPair<QAbstractButton*, Button>> added;
    for (const ButtonDef& def : kButtons) {
        if (buttons & def.button)
            added.append({box.addButton(QString::fromUtf8(def.text), def.role), def.button});
    }
    if (added.isEmpty()) added.append({box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), Ok});
    for (const auto& [widget, button] : added)
        if (button == defaultButton) box.setDefaultButton(static_cast<QPushButton*>(widget));
    box.exec();
    for (const auto& [widget, button] : added)
        if (box.clickedButton() == widget) return button;
    // Closed with Escape: the box's cancel-like answer.
    if (buttons & Cancel) return Cancel;
    return (buttons & No) ? No : added.first().second;
}

}  // namespace tavlin
