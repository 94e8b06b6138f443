#include "tools/NormsTool.h"

namespace tavlin::tool {
const char* NormsUsage() { return "usage: tavlin-norms build|show|zscore|normal|quantile|seal|open ...\n"; }
int RunLmsCommand(const QString&, const QStringList&) { return 2; }
}  // namespace tavlin::tool
