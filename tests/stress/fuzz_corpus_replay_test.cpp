// Every input of the fuzz corpus, through the same reading the fuzz target does: the seeds
// made from the real resources, and any input a fuzz run found to crash, which stays in the
// corpus and fails here until the readers are fixed. The sanitizer builds run this too.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res_menu_input.h"

namespace {

std::vector<std::byte> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        bytes[i] = static_cast<std::byte>(chars[i]);
    }
    return bytes;
}

TEST(ResMenuCorpus, EveryInputIsReadWithoutFault)
{
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PLASMA_FUZZ_CORPUS)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<std::byte> bytes = ReadFile(entry.path());
        plasma_fuzz::ReadResourcesAndMenus(bytes);
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no corpus at " << PLASMA_FUZZ_CORPUS;
}

// The seeds are real resources, so that fuzzing starts from inputs that parse all the way.
TEST(ResMenuCorpus, SeedsReadAsTheMenusTheyHold)
{
    const auto read = [](const char* name) {
        return plasma_fuzz::ReadResourcesAndMenus(ReadFile(std::filesystem::path(PLASMA_FUZZ_CORPUS) / name));
    };
    EXPECT_EQ(read("plasma.res").resourceMenus, 1);
    EXPECT_EQ(read("sample.res").resourceMenus, 2);
    for (const char* menu : {"plasma_menu100.bin", "sample_classic_menu.bin", "sample_menuex.bin"}) {
        EXPECT_TRUE(read(menu).readAsTemplate) << menu;
    }
}

}  // namespace
