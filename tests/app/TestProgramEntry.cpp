// Program start and the error report: one running copy per program folder, and failed commands
// shown in a "Chyba" box without ending the program. (The command line: tests/cli.)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTest>
#include <cstring>
#include <stdexcept>

#include "AppTestSupport.h"
#include "app/ErrorReport.h"
#include "app/SingleInstance.h"
#include "base/Errors.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

// A widget whose key handler fails, to send an exception through the event loop.
class FailingWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override
    {
        throw FileError(QStringLiteral("Soubor „meda.tvl“ nelze číst."));
    }
};

}  // namespace

class TestProgramEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    void init() { FailOnUnexpectedBoxes(); }
    void cleanup() { CheckExpectedBoxesCame(); }

    void secondStartBringsTheFirstToFront();
    void crashedCopyLeavesNoBlock();
    void silentPeerIsLetGo();
    void serverNameDependsOnTheFolder();
    void failedCommandsAreReported_data();
    void failedCommandsAreReported();
    void exceptionFromAnEventHandlerIsReported();
};

void TestProgramEntry::secondStartBringsTheFirstToFront()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QVERIFY(!first.AskRunningInstance());  // nobody runs yet
    int raised = 0;
    QVERIFY(first.Listen([&raised] { ++raised; }));

    SingleInstance second(dir.path());
    QVERIFY(second.AskRunningInstance());
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, kPatienceMs);

    QTemporaryDir other;  // another program folder runs its own copy
    SingleInstance elsewhere(other.path());
    QVERIFY(!elsewhere.AskRunningInstance());
}

void TestProgramEntry::crashedCopyLeavesNoBlock()
{
    QTemporaryDir dir;
    const QByteArray path = SingleInstance::SocketPath(dir.path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // A copy that died left its socket behind: nobody answers, the next copy takes the name over.
    const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QCOMPARE(::bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(dead);
    {
        SingleInstance next(dir.path());
        QVERIFY(!next.AskRunningInstance());
        QVERIFY(next.Listen([] {}));
        QVERIFY(SingleInstance(dir.path()).AskRunningInstance());
    }
    QVERIFY(!QFileInfo::exists(QFile::decodeName(path)));  // a clean end removes the socket

    // Whatever else holds the name is not ours to delete.
    QFile other(QFile::decodeName(path));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    SingleInstance blocked(dir.path());
    QVERIFY(!blocked.AskRunningInstance());
    QVERIFY(!blocked.Listen([] {}));
    QVERIFY(QFileInfo(QFile::decodeName(path)).isFile());
    QFile::remove(QFile::decodeName(path));
}

void TestProgramEntry::silentPeerIsLetGo()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    int raised = 0;
    QVERIFY(first.Listen([&raised] { ++raised; }));
    const QByteArray path = SingleInstance::SocketPath(dir.path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    QCOMPARE(::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The running copy closes a connection that says nothing: the peer reads the end.
    char byte = 0;
    QTRY_COMPARE_WITH_TIMEOUT(::recv(silent, &byte, 1, 0), ssize_t(0), kPatienceMs);
    ::close(silent);
    QCOMPARE(raised, 0);
    QVERIFY(SingleInstance(dir.path()).AskRunningInstance());
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, kPatienceMs);
}

void TestProgramEntry::serverNameDependsOnTheFolder()
{
    QCOMPARE(SingleInstance::ServerName(QStringLiteral("/a/b")),
             SingleInstance::ServerName(QStringLiteral("/a/./b/")));
    QVERIFY(SingleInstance::ServerName(QStringLiteral("/a/b")) !=
            SingleInstance::ServerName(QStringLiteral("/a/c")));
}

void TestProgramEntry::failedCommandsAreReported_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("file error") << 0 << "Soubor „peda.tvl“ nelze zapsat.";
    QTest::newRow("conversion error") << 1 << "„12,x“ není platné číslo.";
    QTest::newRow("standard exception") << 2 << "vector::at";
}

void TestProgramEntry::failedCommandsAreReported()
{
    ExpectBox();
    QFETCH(int, kind);
    QFETCH(QString, text);
    const bool ok = RunCommand([&] {
        if (kind == 0) throw FileError(text);
        if (kind == 1) throw ConversionError(text);
        throw std::out_of_range(text.toStdString());
    });
    QVERIFY(!ok);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].caption, QStringLiteral("Chyba"));
    QCOMPARE(MessageBox::shown()[0].text, text);
    QVERIFY(RunCommand([] {}));
    QCOMPARE(MessageBox::shown().size(), 1);
}

void TestProgramEntry::exceptionFromAnEventHandlerIsReported()
{
    ExpectBox();
    FailingWidget widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);  // goes through the application's notify()
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("Soubor „meda.tvl“ nelze číst."));
}

// The report lives in the application object, so this binary runs with the program's own.
int main(int argc, char** argv)
{
    TavlinApplication app(argc, argv);
    TestProgramEntry test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProgramEntry.moc"
