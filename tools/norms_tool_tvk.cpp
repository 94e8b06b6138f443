#include "tools/NormsTool.h"

namespace tavlin::tool {
int RunTvkCommand(const QString&, const QStringList&) { return 2; }
}  // namespace tavlin::tool
