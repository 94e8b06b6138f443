// Shared main of the GoogleTest binaries: a QCoreApplication for Qt's services, and the
// locale the run asks for (TAVLIN_TEST_LOCALE=cs_CZ gives ',' as the decimal mark).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray locale = qgetenv("TAVLIN_TEST_LOCALE");
    QLocale::setDefault(locale.isEmpty() ? QLocale::c() : QLocale(QString::fromLatin1(locale)));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
