// A bounded, repeatable mutation campaign (fixed seed) over summary tables and hand-made
// documents, through the RTF reader's fuzz target (tests/fuzz/fuzz_rtf.cpp), so the sanitizer
// build checks the reader on damaged input in every test run.
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "ReportTestData.h"
#include "reports/DataTable.h"
#include "reports/RtfReader.h"

// The fuzz target's entry points: main calls Initialize once, the test input once per mutated
// document, and Finish at the end.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" void TavlinFuzzFinish();

namespace {

std::vector<QByteArray> Seeds()
{
    using namespace tavlin;
    const NormTables norms = test::StraightNorms();
    PersonRecord child;
    std::vector<MeasurementEntry> m;
    std::vector<QByteArray> seeds;
    test::FullChild(child, m);
    seeds.push_back(BuildDataTable(child, m, norms));
    test::WeightOnlyChild(child, m);
    seeds.push_back(BuildDataTable(child, m, norms));
    seeds.push_back(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\*\\x y}\\uc2\\u268??\\'e8{\\b\\i x\\b0}\\par}");
    return seeds;
}

// One random change of the kinds that break a parser: special characters, cut or repeated
// ranges, truncation, splices of two documents.
void Mutate(QByteArray& bytes, const std::vector<QByteArray>& seeds, std::mt19937& rng)
{
    static const char specials[] = "{}\\'*0123456789abcdefuqxpr-; \r\n\x80\x9f\xff";
    // pick(n) draws an index in [0, n-1] and gives 0 for n ≤ 0, so an empty input still yields a
    // position; callers pass size()+1 where the end itself is a valid place.
    auto pick = [&rng](qsizetype n) {
        return n > 0 ? std::uniform_int_distribution<qsizetype>(0, n - 1)(rng) : 0;
    };
    switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
        case 0:
            if (!bytes.isEmpty()) bytes[pick(bytes.size())] = static_cast<char>(rng());
            break;
        case 1:
            // sizeof minus one leaves out the string's closing zero byte.
            bytes.insert(pick(bytes.size() + 1), specials[pick(sizeof(specials) - 1)]);
            break;
        case 2: {
            const qsizetype at = pick(bytes.size() + 1);
            // The length is clamped to what lies after at, so at equal to size removes nothing.
            bytes.remove(at, std::min<qsizetype>(pick(64) + 1, bytes.size() - at));
            break;
        }
        case 3: {
            const qsizetype at = pick(bytes.size() + 1);
            const QByteArray part = bytes.mid(at, pick(128) + 1);
            bytes.insert(pick(bytes.size() + 1), part);
            break;
        }
        case 4:
            bytes.truncate(pick(bytes.size() + 1));
            break;
        case 5: {
            const QByteArray& other = seeds[pick(static_cast<qsizetype>(seeds.size()))];
            // Keeps a random prefix of this input and appends a random suffix of any seed.
            bytes = bytes.left(pick(bytes.size() + 1)) + other.mid(pick(other.size() + 1));
            break;
        }
        default:
            // Up to 40 opening braces in a row, to push group nesting deep.
            bytes.insert(pick(bytes.size() + 1), QByteArray(pick(40) + 1, '{'));
            break;
    }
}

}  // namespace

// tavlin_rtf_fuzz [ITERATIONS]
int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    // atoi gives 0 for a non-numeric argument, and then no documents are read.
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 4000;
    const std::vector<QByteArray> seeds = Seeds();
    // The fixed seed makes every run mutate the same documents in the same order.
    std::mt19937 rng(20261214);
    for (int i = 0; i < iterations; ++i) {
        // Seeds are taken in turn, and each gets 1 to 8 mutations applied on top of one another.
        QByteArray input = seeds[static_cast<std::size_t>(i) % seeds.size()];
        const int rounds = 1 + static_cast<int>(rng() % 8);
        for (int r = 0; r < rounds; ++r) Mutate(input, seeds, rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                               static_cast<std::size_t>(input.size()));
    }
    TavlinFuzzFinish();
    std::printf("%d mutated documents read\n", iterations);
    return 0;
}
