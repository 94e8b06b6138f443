// Batch evaluation end to end on any bytes as the input file: a finished table, or an error with
// its message and no output file at all. Reads "normy.bin" from TAVLIN_STAGE_DIR (by default the
// build's staged program folder).
#include <QFile>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "base/Errors.h"
#include "exchange/ExchangeJobs.h"
#include "exchange/ExternalData.h"
#include "norms/Norms.h"

namespace {

std::unique_ptr<tavlin::NormTables> norms;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QString stage = qEnvironmentVariable("TAVLIN_STAGE_DIR");
    if (stage.isEmpty()) stage = QStringLiteral(TAVLIN_FUZZ_STAGE_DIR);
    norms = std::make_unique<tavlin::NormTables>();
    if (!tavlin::LoadNorms(*norms, stage)) {
        std::fprintf(stderr, "no normy.bin in %s (set TAVLIN_STAGE_DIR)\n", qPrintable(stage));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavlin;
    fuzz::ClearScratch();
    const QString input = fuzz::WriteScratch(QStringLiteral("in.csv"), fuzz::Bytes(data, size));
    // Both writers, with and without the plausibility flags and the increments; the workbook only
    // for small inputs, where its compression does not dominate the run.
    const bool flags = size % 2 == 1;
    const bool velocity = size % 4 >= 2;
    QStringList outputs{fuzz::Scratch().filePath(QStringLiteral("out.csv"))};
    if (size < 2048) outputs << fuzz::Scratch().filePath(QStringLiteral("out.xlsx"));
    for (const QString& output : outputs) {
        bool written = false;
        try {
            written = EvaluateToFile(input, output, *norms, {}, flags, {}, velocity);
        } catch (const TavlinError& error) {
            if (error.message().isEmpty()) fuzz::Broken("an error says what is wrong");
        }
        if (QFile::exists(output) != written)
            fuzz::Broken("an output file exists exactly when one was written");
        QFile::remove(output);
        if (fuzz::Scratch().entryList(QDir::Files | QDir::Hidden) != QStringList{QStringLiteral("in.csv")})
            fuzz::Broken("nothing half-written is left behind");
    }
    return 0;
}
