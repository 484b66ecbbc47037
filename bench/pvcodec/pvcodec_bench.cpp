// The layered codec against what a user would otherwise use, on one synthetic
// 300-dpi A4 colour page, in one run: compressed bytes and PSNR after merge,
// compression and decompression time; DjVu's c44 at the same byte count (and
// ddjvu decoding it), cjb2 on our mask, libjpeg-turbo at the same PSNR.
#include "SyntheticPage.h"
#include "codec/include/pvcodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

// The raw page is 2480 * 3508 * 3 = 26,099,520 bytes, so this ratio asks for about 174,000 coded
// bytes.
constexpr int kRatio = 150; // property 22: raw page bytes per coded byte

// Stands in for a file: the codec's callbacks get a pointer to one of these as their user
// argument.
struct Bytes {
    std::vector<uint8_t> data;
};

// Serves reads at any offset. A read that crosses the end is shortened, so with 100 bytes held, 64
// asked for at offset 90 return 10; from the end onwards the answer is 0.
int32_t readBytes(void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* b = static_cast<Bytes*>(user);
    if (offset >= b->data.size() || count <= 0) {
        return 0;
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), b->data.size() - offset);
    std::memcpy(buffer, b->data.data() + offset, n);
    return static_cast<int32_t>(n);
}

// Writes at any offset, so the codec may go back and overwrite earlier bytes. The buffer grows
// only when the write passes its end, and a gap left by a jump forward is filled with zeros.
int32_t writeBytes(const void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* b = static_cast<Bytes*>(user);
    if (b->data.size() < static_cast<size_t>(offset) + count) {
        b->data.resize(static_cast<size_t>(offset) + count);
    }
    std::memcpy(b->data.data() + offset, buffer, static_cast<size_t>(count));
    return count;
}

// Decoded rows carry no offset and are put one after another, so the pixels are right only in the
// order they are delivered.
int appendOutput(const void* buffer, int32_t count, void* user) {
    auto* b = static_cast<Bytes*>(user);
    const auto* p = static_cast<const uint8_t*>(buffer);
    b->data.insert(b->data.end(), p, p + count);
    return 0;
}

struct Compressed {
    Bytes file;
    int32_t maskBytes = 0;
};

// The callbacks and properties are set before the first band goes in. The codec keeps writing
// through the address of out.file, so that object has to stay in place until the process is ended.
Compressed compressPage(const RgbPage& page) {
    Compressed out;
    IPV_CompressProcess* h = nullptr;
    IPV_Compress_StartProcess(&h, nullptr, nullptr);
    IPV_Compress_SetCallback(h, IPV_Callback_Write, reinterpret_cast<void*>(&writeBytes));
    IPV_Compress_SetCallback(h, IPV_Callback_WriteUser, &out.file);
    IPV_Compress_SetProp(h, IPV_Prop_BufferSize, 65536);
    IPV_Compress_SetProp(h, IPV_Prop_Width, page.width);
    IPV_Compress_SetProp(h, IPV_Prop_Lines, page.height);
    IPV_Compress_SetProp(h, IPV_Prop_ColourType, IPV_Colour_RGB);
    IPV_Compress_SetProp(h, IPV_Prop_Resolution, 300);
    IPV_Compress_SetProp(h, IPV_Prop_CompressionRatio, kRatio);
    IPV_Compress_SetProp(h, IPV_Prop_BackgroundQuality, 1);
    IPV_Compress_SetProp(h, IPV_Prop_ForegroundQuality, 1);
    const size_t stride = static_cast<size_t>(page.width) * 3;
    // Feeds the page in bands of 64 lines; 3508 lines make 54 full bands and a last one of 52.
    for (int y = 0; y < page.height; y += 64) {
        const int n = std::min(64, page.height - y);
        IPV_Compress_Compress(h, page.pixels.data() + stride * y, nullptr, n);
    }
    // Asked for after the last band, when the mask has been fed in full, and before EndProcess
    // gives up the handle.
    IPV_Compress_GetProp(h, IPV_Prop_MaskBytes, &out.maskBytes);
    IPV_Compress_EndProcess(h);
    return out;
}

// Decodes the whole page for display: every layer, RGB, zoom 1/1.
std::vector<uint8_t> decodePage(const Bytes& file, int type = IPV_Colour_RGB, bool fore = true,
                                bool back = true) {
    // The read callback takes a non-const pointer, so the decoder works on a copy of the file.
    // Making that copy is part of the decoding time measured.
    Bytes input = file;
    Bytes output;
    IPV_DecompressProcess* h = nullptr;
    IPV_Decompress_StartProcess(&h, nullptr, nullptr);
    IPV_Decompress_SetCallback(h, IPV_Callback_Read, reinterpret_cast<void*>(&readBytes));
    IPV_Decompress_SetCallback(h, IPV_Callback_ReadUser, &input);
    IPV_Decompress_SetCallback(h, IPV_Callback_Output, reinterpret_cast<void*>(&appendOutput));
    IPV_Decompress_SetCallback(h, IPV_Callback_OutputUser, &output);
    int status = 0;
    // The page is chosen before its width is asked for, and the line stride and buffer size below
    // are derived from that width.
    IPV_Decompress_SetPage(h, 0, &status);
    IPV_Decompress_SetProp(h, IPV_Prop_ColourType, type, &status);
    int32_t width = 0;
    IPV_Decompress_GetProp(h, IPV_Prop_Width, &width, &status);
    const int32_t stride =
        type == IPV_Colour_Bitonal ? (width + 7) / 8 : width * (type == IPV_Colour_Grey ? 1 : 3);
    // For a width of 2480 the stride is 310 bytes bitonal, 2480 grey and 7440 RGB. The output
    // buffer holds 64 such lines.
    IPV_Decompress_SetProp(h, IPV_Prop_LineStride, stride, &status);
    IPV_Decompress_SetProp(h, IPV_Prop_BufferSize, stride * 64, &status);
    // Room for 3600 lines is more than the 3508 of the page, so appending the bands does not
    // reallocate.
    output.data.reserve(static_cast<size_t>(stride) * 3600);
    IPV_Rect whole{0, 0, 0, 0};
    int32_t flags = 0;
    IPV_Decompress_Merge(h, 1, fore, back, 1, 1, &whole, &status, &flags);
    IPV_Decompress_EndProcess(h);
    // The move is needed: a member of a local object is not moved implicitly on return, and the
    // whole page would be copied.
    return std::move(output.data);
}

// Puts the error of all channels into one figure: a mean squared error of 65.025 gives 10 *
// log10(65025 / 65.025) = 30 dB. Buffers of different size, or empty ones, score 0, so a failed
// decoding ranks as the worst. Identical buffers would divide by zero and get 99 instead.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        se += d * d;
    }
    return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / se);
}

std::vector<uint8_t> jpegCompress(const RgbPage& page, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The standard error manager ends the process on a fatal libjpeg error, so no error path
    // follows in this function or in jpegDecompress.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null buffer with size 0 makes jpeg_mem_dest allocate and grow the memory itself; it then
    // belongs to the caller and is released with free below.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(page.width);
    c.image_height = static_cast<JDIMENSION>(page.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also install
    // standard quantisation tables, which is why the quality comes after them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    // libjpeg advances next_scanline itself with every row written, and the loop relies on that.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(page.pixels.data() +
                                            static_cast<size_t>(c.next_scanline) * page.width * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // The pointer and size are final only after jpeg_finish_compress, so the copy must not move
    // above it.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    free(out);
    return bytes;
}

std::vector<uint8_t> jpegDecompress(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), bytes.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    // output_width and output_height are settled by jpeg_start_decompress. Three bytes per pixel
    // fit the RGB that libjpeg gives by default for the files jpegCompress makes.
    std::vector<uint8_t> pixels(static_cast<size_t>(d.output_width) * d.output_height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(d.output_scanline) * d.output_width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pixels;
}

// The process id keeps two runs at the same time from sharing files, while within one run the same
// name always gives the same path.
std::string workFile(const std::string& name) {
    return "/tmp/pvcodec_bench_" + std::to_string(getpid()) + "_" + name;
}

// The stream is closed on return, so the whole file is written before an outside tool is started
// on it.
void writeFile(const std::string& path, const std::string& header,
               const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << header;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// The pixels of a binary PPM.
std::vector<uint8_t> readPpm(const std::string& path) {
    std::vector<uint8_t> f = readFile(path);
    int w = 0, h = 0, max = 0, used = 0;
    // %n stores the characters read so far and is not counted in the result, hence the comparison
    // with 3. For a header of "P6", "2480 3508" and "255" on separate lines it gives 16.
    if (f.size() < 16 || std::sscanf(reinterpret_cast<const char*>(f.data()), "P6 %d %d %d%n", &w,
                                     &h, &max, &used) != 3) {
        return {};
    }
    // One more byte is skipped for the single white space after the maximum value, so in that
    // example the pixels start at byte 17.
    return std::vector<uint8_t>(f.begin() + used + 1, f.end());
}

// Returns the median in wall-clock time, so one slow run out of three does not count. With runs =
// 1 it is simply that one time.
double seconds(const std::function<void()>& work, int runs = 3) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The shell's "command -v" exits with 0 only if it finds the name.
bool tool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0;
}

// Drawn on first use and shared by the report and all benchmarks. The 300 is the random seed, not
// the resolution.
const RgbPage& page() {
    static const RgbPage p = makeA4Page(300);
    return p;
}

// The page is coded once and kept, so the sizes, the decoding runs and the mask comparison all
// refer to the same coded file.
const Compressed& ours() {
    static const Compressed c = compressPage(page());
    return c;
}

// report() replaces this with the quality whose PSNR matches the codec's. The JPEG benchmarks read
// it when they run, so they depend on the report having come first.
int g_jpegQuality = 75;

void BM_PvcodecCompress(benchmark::State& state) {
    for (auto _ : state) {
        Compressed c = compressPage(page());
        benchmark::DoNotOptimize(c.file.data.data());
    }
    state.counters["bytes"] = static_cast<double>(ours().file.data.size());
}

void BM_PvcodecDecodeForDisplay(benchmark::State& state) {
    for (auto _ : state) {
        // ours() is already filled by report() at this point; otherwise the first iteration would
        // include a whole compression.
        std::vector<uint8_t> px = decodePage(ours().file);
        benchmark::DoNotOptimize(px.data());
    }
}

void BM_JpegCompressSamePsnr(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8_t> j = jpegCompress(page(), g_jpegQuality);
        benchmark::DoNotOptimize(j.data());
    }
}

void BM_JpegDecodeSamePsnr(benchmark::State& state) {
    // Coded ahead of the loop, so only the decoding is timed.
    const std::vector<uint8_t> j = jpegCompress(page(), g_jpegQuality);
    for (auto _ : state) {
        std::vector<uint8_t> px = jpegDecompress(j);
        benchmark::DoNotOptimize(px.data());
    }
}

// Our own figures come first because the others are fitted to them: JPEG to our PSNR, c44 to our
// byte count.
void report() {
    const RgbPage& p = page();
    const Compressed& c = ours();
    const size_t ourBytes = c.file.data.size();
    std::vector<uint8_t> decoded;
    const double ourDecode = seconds([&] { decoded = decodePage(c.file); });
    const double ourEncode = seconds([&] { compressPage(p); }, 1);
    const double ourPsnr = psnr(decoded, p.pixels);
    std::printf("\n== Layered codec on a 2480 x 3508 colour page (raw %zu bytes) ==\n",
                p.pixels.size());
    std::printf(
        "pvcodec:        %8zu bytes (mask %d)  PSNR %.2f dB  compress %.3f s  decode %.3f s\n",
        ourBytes, c.maskBytes, ourPsnr, ourEncode, ourDecode);

    // libjpeg-turbo at the same PSNR: the smallest quality that reaches it.
    int lo = 1, hi = 100;
    // Halves the range of qualities, taking PSNR to rise with quality. The first try is 50; if
    // that falls short, the next is (51 + 100) / 2 = 75. Should even 100 not reach our PSNR, the
    // search still ends at 100, so the PSNR reached is measured again and printed.
    while (lo < hi) {
        const int q = (lo + hi) / 2;
        if (psnr(jpegDecompress(jpegCompress(p, q)), p.pixels) >= ourPsnr) {
            hi = q;
        } else {
            lo = q + 1;
        }
    }
    g_jpegQuality = lo;
    const std::vector<uint8_t> jpeg = jpegCompress(p, lo);
    const double jpegPsnr = psnr(jpegDecompress(jpeg), p.pixels);
    const double jpegDecode = seconds([&] { jpegDecompress(jpeg); });
    std::printf("libjpeg-turbo:  %8zu bytes (quality %d)  PSNR %.2f dB  decode %.3f s\n",
                jpeg.size(), lo, jpegPsnr, jpegDecode);
    std::printf("  ratio jpeg bytes / pvcodec bytes at equal PSNR: %.2f\n",
                static_cast<double>(jpeg.size()) / static_cast<double>(ourBytes));

    if (tool("c44") && tool("ddjvu")) {
        const std::string ppm = workFile("page.ppm"), djvu = workFile("page.djvu"),
                          back = workFile("back.ppm");
        writeFile(ppm, "P6\n2480 3508\n255\n", p.pixels);
        // c44's size target counts its wavelet chunk only: the largest target
        // whose whole file is no larger than ours.
        auto runC44 = [&](size_t target) {
            // Every call overwrites the same DjVu file, so what lies on disk is from the latest
            // target. The order of the calls below depends on this.
            const std::string c44 = "c44 -dpi 300 -size " + std::to_string(target) + " " + ppm +
                                    " " + djvu + " >/dev/null 2>&1";
            const double t = seconds([&] { std::system(c44.c_str()); }, 1);
            return std::make_pair(readFile(djvu).size(), t);
        };
        size_t lo = ourBytes / 4;
        size_t hi = ourBytes * 2;
        size_t best = lo;
        // Nine halvings narrow the range, 1.75 times our size at first, to 1/512 of that: about
        // 600 bytes for a file of 174,000. best follows lo, the largest target found to fit.
        for (int step = 0; step < 9; ++step) {
            const size_t mid = (lo + hi) / 2;
            if (runC44(mid).first <= ourBytes) {
                best = mid;
                lo = mid;
            } else {
                hi = mid;
            }
        }
        // The file just above our size too, so the two bracket ours.
        const auto [aboveBytes, aboveTime] = runC44(hi);
        const std::string ddAbove = "ddjvu -format=ppm " + djvu + " " + back + " >/dev/null 2>&1";
        // Has to be decoded now, because the next runC44 call replaces the file.
        std::system(ddAbove.c_str());
        const double abovePsnr = psnr(readPpm(back), p.pixels);
        (void)aboveTime;
        const auto [djvuBytes, c44Time] = runC44(best);
        const std::string dd = "ddjvu -format=ppm " + djvu + " " + back + " >/dev/null 2>&1";
        // Times the whole command, including the start of the process and its file access, whereas
        // our decoding is timed in memory.
        const double ddTime = seconds([&] { std::system(dd.c_str()); });
        const double djvuPsnr = psnr(readPpm(back), p.pixels);
        // PSNR of c44 at exactly our byte count, interpolated between the two.
        const double t = aboveBytes > djvuBytes ? static_cast<double>(ourBytes - djvuBytes) /
                                                      static_cast<double>(aboveBytes - djvuBytes)
                                                : 0.0;
        // With 173,000 and 175,000 bytes around our 174,000, t is 0.5, and PSNRs of 30.0 and 30.2
        // dB give 30.1. If the upper file is not larger, t is 0 and the lower PSNR stands alone.
        const double c44AtOurs = djvuPsnr + t * (abovePsnr - djvuPsnr);
        std::printf(
            "c44 (<= ours):  %8zu bytes  PSNR %.2f dB  compress %.3f s  ddjvu decode %.3f s\n",
            djvuBytes, djvuPsnr, c44Time, ddTime);
        std::printf("c44 (> ours):   %8zu bytes  PSNR %.2f dB\n", aboveBytes, abovePsnr);
        // A positive difference means that our codec is closer to the page at equal size; a time
        // ratio above 1 means that it decodes faster.
        std::printf("  PSNR pvcodec - c44 at our byte count: %+.2f dB   decode time ddjvu / "
                    "pvcodec: %.2f\n",
                    ourPsnr - c44AtOurs, ddTime / ourDecode);
        std::remove(ppm.c_str());
        std::remove(djvu.c_str());
        std::remove(back.c_str());
    } else {
        std::printf("c44/ddjvu not installed: DjVu comparison skipped\n");
    }
    if (tool("cjb2")) {
        // Our mask as a PBM (1 is black), coded by cjb2 losslessly.
        const std::vector<uint8_t> mask = decodePage(c.file, IPV_Colour_Bitonal, false, false);
        std::vector<uint8_t> pbm(mask.size());
        for (size_t i = 0; i < mask.size(); ++i) {
            // A width of 2480 is a multiple of 8, so no row has padding bits that the inversion
            // would turn black.
            pbm[i] = static_cast<uint8_t>(~mask[i]);
        }
        const std::string pbmPath = workFile("mask.pbm"), jb2 = workFile("mask.djvu");
        writeFile(pbmPath, "P4\n2480 3508\n", pbm);
        std::system(("cjb2 -dpi 300 " + pbmPath + " " + jb2 + " >/dev/null 2>&1").c_str());
        const size_t jb2Bytes = readFile(jb2).size();
        // The lower bound of 1 keeps the ratio from dividing by zero when the codec reports no
        // mask bytes.
        std::printf(
            "cjb2 on our mask: %zu bytes, our JBIG mask %d bytes: ratio cjb2 / pvcodec %.2f\n",
            jb2Bytes, c.maskBytes, static_cast<double>(jb2Bytes) / std::max(1, c.maskBytes));
        std::remove(pbmPath.c_str());
        std::remove(jb2.c_str());
    }
    std::printf("\n");
}

} // namespace

// The iteration counts are fixed, since a full page takes long enough that the library need not
// search for a count.
BENCHMARK(BM_PvcodecCompress)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PvcodecDecodeForDisplay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpegCompressSamePsnr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpegDecodeSamePsnr)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // Must come before the benchmarks: it fills the cached page and coded file and sets
    // g_jpegQuality. It also comes before the flags are read, so the comparison is printed
    // whatever benchmark filter is given.
    report();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
