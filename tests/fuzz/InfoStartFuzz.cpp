// A start of the game from hostile info files, with the restart check. The input puts bytes
// in the info files and their copies, some of them vouched for as if this device had written
// them; the game then loads its progress, passes the next level, saves a level in progress,
// damages one file of the data folder, and a new run must read back everything the first one
// held after its writes.
//
// Input: a count byte, then per file a selector byte (the file; 0x10 vouches for it with a
// token, 0x20 seals a copy's bytes), a length byte pair (little end first) and that many
// bytes; then two bytes of pass time, a move count byte and one block byte per move, and two
// bytes that pick the damaged file and the damage.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Variant.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Seal.h"
#include "game/common/CommonUtils.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "game/progress/MD5.h"
#include "game/puzzle/SaveText.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

namespace fs = std::filesystem;
using engine::Variant;
using vantorelle::InfoUtils;
using vantorelle::LevelInfo;

constexpr const char* kDevice = "fuzz-device";
constexpr const char* kInfos[] = {"Player", "Sync", "Passed", "Save", "Base"};
// The board the saved moves are made on.
constexpr int kBlocks = 100;

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool empty() const { return at_ >= bytes_.size(); }
    unsigned char byte() { return empty() ? 0 : static_cast<unsigned char>(bytes_[at_++]); }
    unsigned word() { return byte() | (static_cast<unsigned>(byte()) << 8); }
    std::string text(std::size_t length) {
        std::string out(bytes_.substr(std::min(at_, bytes_.size()), length));
        at_ += length;
        return out;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

void restart() {
    LevelInfo::destroyInstance();
    InfoUtils::destroyInstance();
    engine::KeyValueStore::destroyInstance();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string tokenOf(std::string_view bytes) {
    vantorelle::MD5 md5;
    md5.update(bytes);
    md5.update(kDevice);
    return md5.hexDigest();
}

// Everything a run holds that a restart must read back.
struct State {
    std::vector<long> passed;
    std::map<int, long> unconfirmed;
    std::map<std::string, engine::VariantMap> infos;
    bool operator==(const State&) const = default;
};

State stateNow() {
    State state;
    state.passed = LevelInfo::getInstance()->getPassed();
    state.unconfirmed = LevelInfo::getInstance()->getPassedNeedSync();
    for (const char* info : kInfos) {
        state.infos[info] = InfoUtils::getInstance()->getInfo(info).values;
    }
    return state;
}

void damage(const fs::path& path, unsigned kind) {
    std::string bytes = readFile(path);
    switch (kind % 5) {
        case 0:
            fs::resize_file(path, bytes.size() / 2);
            break;
        case 1:
            writeFile(path, "");
            break;
        case 2:
            if (!bytes.empty()) {
                bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
                writeFile(path, bytes);
            }
            break;
        case 3:
            writeFile(path, "\x7f junk");
            break;
        default:
            fs::remove(path);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::FileUtils::getInstance()->setWritablePath(vantorelle::fuzz::scratchDirectory());
        InfoUtils::setDeviceIdSource([] { return std::string(kDevice); });
        return true;
    }();
    (void)ready;
    restart();
    vantorelle::fuzz::clearScratch();
    const fs::path dir = vantorelle::fuzz::scratchDirectory();

    // The hostile files, and the tokens that vouch for some of them.
    Reader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    auto* store = engine::KeyValueStore::getInstance();
    const unsigned files = reader.byte() % 12;
    for (unsigned i = 0; i < files && !reader.empty(); ++i) {
        const unsigned char selector = reader.byte();
        const std::string info = kInfos[(selector & 0x0f) % 5];
        const bool copy = (selector & 0x0f) >= 5;
        std::string bytes = reader.text(reader.word() % 8192);
        const std::string document = bytes;
        if (copy && (selector & 0x20)) {
            bytes = engine::sealed(bytes);
        }
        writeFile(dir / ("ZuvozeInfo" + info + (copy ? ".copy.plist" : ".plist")), bytes);
        if (selector & 0x10) {
            store->setStringForKey("ZuvozeInfo" + info + (copy ? ".pending" : ""),
                                   tokenOf(document));
        }
    }
    FUZZ_CHECK(store->flush());

    // The start: every info and the progress load, whatever the files held.
    LevelInfo* progress = LevelInfo::getInstance();
    const std::size_t before = progress->getPassedNum();
    FUZZ_CHECK(before <= static_cast<std::size_t>(LevelInfo::kMaxLevel));
    for (const char* info : kInfos) {
        (void)InfoUtils::getInstance()->getInfo(info);
    }
    // The restore of any level's save takes it whole or not at all.
    const int level = std::max(1, static_cast<int>(before) % LevelInfo::kMaxLevel);
    if (const auto header =
            vantorelle::puzzle::parseSaveHeader(LevelInfo::getLevelInfo(level), level)) {
        FUZZ_CHECK(header->levelIndex == level);
    }

    // A pass and a save.
    const long time = static_cast<long>(reader.word());
    if (before < static_cast<std::size_t>(LevelInfo::kMaxLevel)) {
        progress->pass(static_cast<int>(before), time);
        // Unconfirmed passes of a lost list that it continues come back with it.
        FUZZ_CHECK(progress->getPassedNum() >= before + 1);
        FUZZ_CHECK(progress->getPassed()[before] == time);
    }
    engine::VariantVector record;
    const unsigned moves = reader.byte();
    for (unsigned i = 0; i < moves; ++i) {
        const vantorelle::puzzle::MoveRecord move[] = {{reader.byte() % kBlocks, 0, 1}};
        const std::string text = vantorelle::puzzle::formatMove(move);
        record.emplace_back(vantorelle::CommonUtils::encrypt(text.c_str()));
    }
    const std::string header =
        vantorelle::puzzle::formatSaveHeader({level, static_cast<float>(time) / 4, 1, 0});
    FUZZ_CHECK(LevelInfo::saveLevelInfo(level, header, Variant(record)));
    const State written = stateNow();

    // One file of the folder damaged, and a new run.
    std::vector<fs::path> present;
    for (const auto& entry : fs::directory_iterator(dir)) {
        present.push_back(entry.path());
    }
    std::sort(present.begin(), present.end());
    const unsigned pick = reader.byte();
    const unsigned kind = reader.byte();
    if (!present.empty()) {
        damage(present[pick % present.size()], kind);
    }
    restart();
    FUZZ_CHECK(stateNow() == written);
    FUZZ_CHECK(LevelInfo::getLevelInfo(level) == header);
    FUZZ_CHECK(LevelInfo::getLevelRecord(level) == Variant(record));
    restart();
    return 0;
}
