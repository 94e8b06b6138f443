// The norm tables of the staged program folder, built from the shipped reference CSVs, with
// WHO's daily tables beside them.
#pragma once

#include <QDir>
#include <QFile>
#include <memory>

#include "norms/Norms.h"
#include "support/TestSupport.h"

namespace tavlin::test {

// Null when the build has not staged "normy.bin" (the caller skips then); a stage folder without
// it fails the test (StagedFile).
inline std::unique_ptr<NormTables> StagedNorms()
{
    const QString path = StagedFile(QString::fromLatin1(kNormFileName));
    if (path.isEmpty()) return {};
    auto norms = std::make_unique<NormTables>();
    ReadNormFile(*norms, path);
    ReadWhoNormsBeside(*norms, path);
    return norms;
}

}  // namespace tavlin::test
