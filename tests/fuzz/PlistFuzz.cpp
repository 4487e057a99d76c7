// The plist reader on any bytes, and the writer's round trip: what the reader accepts, the
// writer writes so that reading it again and writing once more gives the same bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/Plist.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = engine::Plist::parseDictionary(bytes);
    if (!parsed) {
        return 0;
    }
    const std::string written = engine::Plist::writeDictionary(*parsed);
    const auto again = engine::Plist::parseDictionary(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->size() == parsed->size());
    FUZZ_CHECK(engine::Plist::writeDictionary(*again) == written);
    return 0;
}
