// The protected info store under any sequence of writes, with the restart check: after the
// run ends (every store dropped, as when the process ends) and a new one starts, each info reads
// back exactly what was written last, tokens and all.
//
// The input is a list of writes; each is a byte that picks the info and the kind of write, a
// key (letters and digits made from a length byte and that many bytes) and a value (a length
// byte and that many bytes; a list of values splits it at commas).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Variant.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/progress/InfoUtils.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using engine::Variant;

constexpr const char* kInfos[] = {"Player", "Sync", "Passed", "Save", "Base"};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool empty() const { return at_ >= bytes_.size(); }
    unsigned char byte() { return empty() ? 0 : static_cast<unsigned char>(bytes_[at_++]); }
    std::string text(std::size_t limit) {
        const std::size_t length = byte() % (limit + 1);
        std::string out(bytes_.substr(std::min(at_, bytes_.size()), length));
        at_ += length;
        return out;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Keys are names in the store: letters and digits only.
std::string keyOf(const std::string& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    std::string key = "K";
    for (unsigned char c : bytes) {
        key += kAlphabet[c % (sizeof kAlphabet - 1)];
    }
    return key;
}

void restart() {
    vantorelle::InfoUtils::destroyInstance();
    engine::KeyValueStore::destroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::FileUtils::getInstance()->setWritablePath(vantorelle::fuzz::scratchDirectory());
        vantorelle::InfoUtils::setDeviceIdSource([] { return std::string("fuzz-device"); });
        return true;
    }();
    (void)ready;
    restart();
    vantorelle::fuzz::clearScratch();

    // What each info should hold: strings (as given to setStringForKey) or lists.
    std::map<std::string, std::map<std::string, Variant>> expected;
    std::map<std::string, std::map<std::string, std::string>> strings;
    Reader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    auto* store = vantorelle::InfoUtils::getInstance();
    for (int writes = 0; !reader.empty() && writes < 64; ++writes) {
        const unsigned char pick = reader.byte();
        const char* info = kInfos[pick % 5];
        const std::string key = keyOf(reader.text(12));
        std::string value = reader.text(64);
        switch ((pick / 5) % 3) {
            case 0: {
                // A C string: the text ends at its first zero byte.
                value = value.c_str();
                FUZZ_CHECK(store->setStringForKey(info, key.c_str(), value.c_str()));
                strings[info][key] = value;
                expected[info].erase(key);
                break;
            }
            case 1: {
                engine::VariantVector list;
                std::size_t start = 0;
                for (std::size_t comma = value.find(','); comma != std::string::npos;
                     start = comma + 1, comma = value.find(',', start)) {
                    list.emplace_back(value.substr(start, comma - start));
                }
                list.emplace_back(value.substr(start));
                FUZZ_CHECK(store->setValueForKey(info, key.c_str(), Variant(list)));
                expected[info][key] = Variant(std::move(list));
                strings[info].erase(key);
                break;
            }
            default:
                FUZZ_CHECK(store->setValueForKey(info, key.c_str(), Variant()));
                expected[info].erase(key);
                strings[info].erase(key);
                break;
        }
    }

    restart();
    store = vantorelle::InfoUtils::getInstance();
    for (const char* info : kInfos) {
        const engine::VariantMap& values = store->getInfo(info).values;
        FUZZ_CHECK(values.size() == expected[info].size() + strings[info].size());
        for (const auto& [key, value] : expected[info]) {
            FUZZ_CHECK(store->valueForKey(info, key.c_str()) == value);
        }
        for (const auto& [key, text] : strings[info]) {
            FUZZ_CHECK(store->stringForKey(info, key.c_str()) == text);
        }
    }
    return 0;
}
