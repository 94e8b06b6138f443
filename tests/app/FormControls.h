// A form's controls by their object names, as a user's script would find them: the forms keep
// their widgets private.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QtGlobal>

namespace tavlin::apptest {

// The control of that name; a missing one ends the test run at once with the name.
template <class W = QWidget>
W* Control(const QObject* form, const QString& name)
{
    W* control = form->findChild<W*>(name);
    if (!control)
        qFatal("%s has no %s named %s", qPrintable(form->objectName()), W::staticMetaObject.className(),
               qPrintable(name));
    return control;
}

inline QLineEdit* EditOf(const QObject* form, const char* name)
{
    return Control<QLineEdit>(form, QString::fromLatin1(name));
}

inline QPushButton* ButtonOf(const QObject* form, const char* name)
{
    return Control<QPushButton>(form, QString::fromLatin1(name));
}

// The measurement dialog's value field of a MeasureKind (its "tag").
inline QLineEdit* ValueEditOf(const QObject* form, int kind)
{
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (edit->property("tag").isValid() && edit->property("tag").toInt() == kind) return edit;
    qFatal("no value field of kind %d", kind);
    return nullptr;
}

}  // namespace tavlin::apptest
