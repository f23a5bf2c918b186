// The executable's resource registry, in a test that embeds no resources.
#include "kernel32/module_resources.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace winlayer {
namespace {

TEST(ModuleResources, EmptyUntilRegistered)
{
    EXPECT_TRUE(ModuleResources().empty());
    const std::array<std::byte, 3> bytes{};
    RegisterModuleResources(bytes);
    EXPECT_EQ(ModuleResources().data(), bytes.data());
    EXPECT_EQ(ModuleResources().size(), bytes.size());
}

// Readers racing a registration always see one whole registration, never a pointer of
// one and the size of another (and the thread sanitizer build sees no data race).
TEST(ModuleResources, ReadersSeeWholeRegistrations)
{
    static const std::array<std::byte, 8> first{};
    static const std::array<std::byte, 24> second{};
    RegisterModuleResources(first);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::jthread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const auto view = ModuleResources();
                const bool whole = (view.data() == first.data() && view.size() == first.size()) ||
                                   (view.data() == second.data() && view.size() == second.size());
                if (!whole) {
                    ++torn;
                }
            }
        });
    }
    for (int i = 0; i < 20000; ++i) {
        RegisterModuleResources(i % 2 ? std::span<const std::byte>(first) : second);
    }
    stop = true;
    readers.clear();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace winlayer
