// Reading and writing a 300 KB dictionary plist, the size of a well-played "Save" info file:
// in memory through Plist, and on disk through FileUtils (the write includes fsync and rename).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"

namespace {

using engine::Plist;
using engine::Variant;
using engine::VariantMap;
using engine::VariantVector;

// Four benchmarks share one sample dictionary, built on first use and kept for the life of the
// process. Two convert between the map and its text in memory, and two go through a file in a
// temporary folder that lasts for one call of the benchmark. The constant is a lower bound of
// 307200 bytes: the sample grows until its written form is at least that long.
constexpr size_t kTargetBytes = 300 * 1024;

// Deterministic stand-ins for encrypted values: base64-looking text of a few block lengths.
std::string cipherText(unsigned seed, size_t length) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(length, 'A');
    for (size_t i = 0; i < length; ++i) {
        // A linear congruential step; unsigned overflow wraps by definition, so a seed gives the
        // same text everywhere. The index comes from the higher bits because the low ones repeat
        // quickly: seed 1 becomes 1103527590, shifted 16838, modulo 64 gives 6, the letter G.
        seed = seed * 1103515245u + 12345u;
        text[i] = kAlphabet[(seed >> 16) % 64];
    }
    return text;
}

// Per-level saves and records, plus a few scalars of other kinds, grown until the written
// document reaches the target size.
const VariantMap& sampleMap() {
    static const VariantMap map = [] {
        VariantMap result{{"A0EDBF15-BB45-4FFE-9379-42CC2163C341", Variant("MTI=")},
                          {"count", Variant(1138)},
                          {"ratio", Variant(0.75)},
                          {"enabled", Variant(true)}};
        // Every check writes out the whole map, so levels are added eight at a time to keep the
        // checks few; the result may pass the target by up to one such group.
        for (unsigned level = 0; Plist::writeDictionary(result).size() < kTargetBytes; level += 8) {
            for (unsigned i = level; i < level + 8; ++i) {
                result["LevelInfo_" + std::to_string(i)] = Variant(cipherText(i, 88));
                VariantVector records;
                for (unsigned r = 0; r < 6; ++r) {
                    // With r below 6 and a stride of 31, no two records share a seed: level 0 uses
                    // 0 to 5, level 1 uses 31 to 36.
                    records.emplace_back(cipherText(i * 31 + r, 24));
                }
                result["LevelRecord_" + std::to_string(i)] = Variant(std::move(records));
            }
        }
        return result;
    }();
    return map;
}

// Owns a freshly made folder and deletes it with its contents when the benchmark returns, early
// returns included.
class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plist-io-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so afterwards the pattern holds the real
        // name; on failure the path stays empty, which ok() reports.
        path_ = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
    }
    ~TempDirectory() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    std::string file(const char* name) const { return path_ + name; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

void BM_PlistParse(benchmark::State& state) {
    const std::string text = Plist::writeDictionary(sampleMap());
    for (auto _ : state) {
        auto map = Plist::parseDictionary(text);
        benchmark::DoNotOptimize(map);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlistParse)->Unit(benchmark::kMicrosecond);

void BM_PlistWrite(benchmark::State& state) {
    const VariantMap& map = sampleMap();
    size_t size = 0;
    for (auto _ : state) {
        std::string text = Plist::writeDictionary(map);
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PlistWrite)->Unit(benchmark::kMicrosecond);

void BM_FileReadValueMap(benchmark::State& state) {
    TempDirectory dir;
    const std::string path = dir.file("ZuvozeInfoSave.plist");
    auto* files = engine::FileUtils::getInstance();
    // The folder is tested first, so nothing is written when it could not be made. This one write
    // happens before timing starts, and each pass reads the same file.
    if (!dir.ok() || !files->writeValueMapToFile(sampleMap(), path)) {
        state.SkipWithError("cannot write the sample file");
        return;
    }
    for (auto _ : state) {
        auto map = files->getValueMapFromFile(path);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_FileReadValueMap)->Unit(benchmark::kMicrosecond);

void BM_FileWriteValueMap(benchmark::State& state) {
    TempDirectory dir;
    const std::string path = dir.file("ZuvozeInfoSave.plist");
    auto* files = engine::FileUtils::getInstance();
    for (auto _ : state) {
        // The first pass creates the file and later passes replace it under the same path.
        if (!files->writeValueMapToFile(sampleMap(), path)) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(BM_FileWriteValueMap)->Unit(benchmark::kMicrosecond);

}  // namespace
