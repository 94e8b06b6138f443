// The summary table viewer's RTF reader on any bytes: it never throws, crashes or hangs, and
// the document it fills can be laid out.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>

#include "FuzzSupport.h"
#include "reports/RtfReader.h"

namespace {

// Not a static object: libFuzzer ends with exit(), after which Qt's own statics are gone.
QGuiApplication* app = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QGuiApplication(*argc, *argv);
    // Random bytes pick fonts for every script; the font database's complaints are not findings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTextDocument document;
    tavlin::ReadRtf(tavlin::fuzz::Bytes(data, size), document);
    // Laying the text out touches every format the reader produced.
    (void)document.size();
    (void)document.toPlainText();
    return 0;
}

// The application goes before the program's static objects, which its fonts still use: the
// replaying drivers call this at their end (libFuzzer has no such hook).
extern "C" void TavlinFuzzFinish()
{
    delete app;
    app = nullptr;
}
