// The files that vouch for the progress store (the key-value store with the info tokens, and
// the desktop host's device identifier, which every token includes) each survive damage to one
// copy: the passes and the save written before read back whole, as the next run reads them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Variant.h"
#include "game/common/CommonUtils.h"
#include "game/progress/LevelInfo.h"
#include "tests/host/desktop/ScratchDir.h"
#include "tests/host/e2e/FileDamage.h"
#include "tests/host/e2e/SessionRun.h"

namespace {

namespace fs = std::filesystem;

using vantorelle::e2e::Damage;
using vantorelle::e2e::readFile;
using vantorelle::e2e::writeFile;

const Damage kDamage[] = {
    {"truncate", vantorelle::e2e::halveFile},
    {"empty", vantorelle::e2e::emptyFile},
    {"flip a byte",
     [](const fs::path& path) {
         std::string bytes = readFile(path);
         // A hex digit of a token or of the identifier: the file still reads, but wrongly.
         const std::size_t at = bytes.find_first_of("0123456789abcdef", bytes.size() / 2);
         bytes[at] = bytes[at] == '0' ? '1' : '0';
         writeFile(path, bytes);
     }},
    {"junk", vantorelle::e2e::junkFile},
    {"delete", vantorelle::e2e::deleteFile},
};

class DamageKeepsProgressTest : public ::testing::Test {
protected:
    vantorelle::test::ScratchDir scratch_;
    const fs::path dir_ = scratch_.path();
};

TEST_F(DamageKeepsProgressTest, NothingWrittenBeforeTheDamageIsLost) {
    for (const char* file : {"store.plist", "mobile-id"}) {
        for (const Damage& damage : kDamage) {
            SCOPED_TRACE(std::string(file) + ": " + damage.name);
            const fs::path data = dir_ / (std::string(file) + "-" + damage.name);
            std::string error;
            ASSERT_TRUE(vantorelle::e2e::seedPasses(data, 5, 42, &error)) << error;
            ASSERT_TRUE(vantorelle::e2e::seedSave(data, 5, "5|12.000000|0|0", {"3,0,1|"}, &error))
                << error;

            damage.apply(data / file);
            testing::internal::CaptureStderr();
            const auto progress = vantorelle::e2e::readProgress(data, 5, &error);
            testing::internal::GetCapturedStderr();
            ASSERT_TRUE(progress) << error;
            EXPECT_EQ(progress->passed, (std::vector<long>{42, 42, 42, 42, 42}));
            EXPECT_EQ(progress->saveHeader, "5|12.000000|0|0");
            EXPECT_EQ(progress->savedMoves, 1u);
        }
    }
}

}  // namespace
