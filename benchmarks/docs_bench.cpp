// Decoding the heaviest pictures the page decoder accepts: a page at twice its size, and a
// picture at the pixel limit of noise in nearly as many scans as the scan limit allows. The
// first page of the methodology viewer is decoded on the window's thread, so the second figure
// is the longest the window can wait for it.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "docs/Jpeg.h"

using namespace tavlin;

namespace {

// A colour progressive JPEG of noise: DC in two scans, then every AC coefficient of each
// component in scans of its own up to `bands`, the rest in one.
QByteArray ManyScans(int side, int bands)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = JDIMENSION(side);
    info.image_height = JDIMENSION(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{};
    dc.comps_in_scan = 3;
    for (int c = 0; c < 3; ++c) dc.component_index[c] = c;
    dc.Al = 1;
    scans.push_back(dc);
    dc.Ah = 1;
    dc.Al = 0;
    scans.push_back(dc);
    for (int k = 1; k <= bands; ++k)
        for (int c = 0; c < 3; ++c) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = k;
            ac.Se = k == bands ? 63 : k;
            scans.push_back(ac);
        }
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::mt19937 random(1);
    std::vector<unsigned char> row(std::size_t(side) * 3);
    while (info.next_scanline < info.image_height) {
        for (unsigned char& b : row) b = static_cast<unsigned char>(random());
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(output), qsizetype(size));
    std::free(output);
    return bytes;
}

void BM_DecodeTwiceAPage(benchmark::State& state)
{
    QImage page(1300, 974, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    const QByteArray bytes = EncodeJpeg(page, 90);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(bytes, QStringLiteral("page.jpg")));
}
BENCHMARK(BM_DecodeTwiceAPage)->Unit(benchmark::kMillisecond);

void BM_DecodeWorstAccepted(benchmark::State& state)
{
    const QByteArray bytes = ManyScans(2048, (kMaxJpegScans - 2) / 3);  // 98 scans
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(bytes, QStringLiteral("worst.jpg")));
    state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK(BM_DecodeWorstAccepted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
