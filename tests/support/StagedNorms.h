// The norm tables of the staged program folder, built from the shipped reference CSVs.
#pragma once

#include <QDir>
#include <QFile>
#include <memory>

#include "norms/Norms.h"
#include "support/TestSupport.h"

namespace tavlin::test {

// Null when the build has not staged "normy.bin" (the caller skips then).
inline std::unique_ptr<NormTables> StagedNorms()
{
    const QString stage = StageDir();
    if (stage.isEmpty() || !QFile::exists(QDir(stage).filePath(QString::fromLatin1(kNormFileName))))
        return {};
    auto norms = std::make_unique<NormTables>();
    if (!LoadNorms(*norms, stage)) return {};
    return norms;
}

}  // namespace tavlin::test
