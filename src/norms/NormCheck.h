// Plausibility of the loaded growth references: every graph marked available must have usable
// LMS parameters (finite L, M > 0, S > 0) at increasing abscissae.
#pragma once

#include <QStringList>

#include "norms/Norms.h"

namespace tavlin {

// One Czech line per graph that fails, naming the sex, the graph and the first bad point; empty
// when every available graph is plausible. Points after the last used one (all zero) are not used.
QStringList CheckNormTables(const NormTables& norms);

}  // namespace tavlin
