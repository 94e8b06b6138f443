// The consistency rules of a pair of data files: whole records, stored measurement counts that
// match the measurement file, no measurement without its child, no two children with one key.
// `tavlin-db check`, the restore and the start-up check all use them.
#pragma once

#include <QStringList>

namespace tavlin {

// One Czech line per problem found in "peda.tvl" and "meda.tvl" of the folder; empty when the
// pair is consistent. Missing files hold no records. Throws FileError when a file cannot be read.
QStringList CheckDataFiles(const QString& folder);

}  // namespace tavlin
