// Plausibility of the loaded growth references.
#include "norms/NormCheck.h"

#include <cmath>

namespace tavlin {

QStringList CheckNormTables(const NormTables& norms)
{
    QStringList found;
    for (int sex = 0; sex < 2; ++sex)
        for (int graph = 0; graph < kNormGraphCount; ++graph) {
            if (!norms.IsAvailable(sex, graph)) continue;
            const auto& points = norms.Graph(sex, graph);
            for (int i = 0; i < kNormPoints; ++i) {
                const NormRecord& p = points[size_t(i)];
                if (i > 0 && p.X == 0 && p.L == 0 && p.M == 0 && p.S == 0) break;  // unused from here
                QString fault;
                if (!std::isfinite(p.X) || !std::isfinite(p.L) || !std::isfinite(p.M) || !std::isfinite(p.S))
                    fault = QStringLiteral("hodnota není číslo");
                else if (p.M <= 0)
                    fault = QStringLiteral("M = %1").arg(double(p.M));
                else if (p.S <= 0)
                    fault = QStringLiteral("S = %1").arg(double(p.S));
                else if (i > 0 && !(p.X > points[size_t(i - 1)].X))
                    fault = QStringLiteral("X neroste");
                if (fault.isEmpty()) continue;
                found << QStringLiteral("normy.bin: %1, graf %2, bod %3: %4")
                             .arg(sex == 0 ? QStringLiteral("chlapci") : QStringLiteral("dívky"))
                             .arg(graph)
                             .arg(i)
                             .arg(fault);
                break;
            }
        }
    return found;
}

}  // namespace tavlin
