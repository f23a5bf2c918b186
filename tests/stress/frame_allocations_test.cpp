// The program's own code allocates nothing. Two proofs that together cover all of it:
//
// - At run time: the heap allocations the render thread makes over thousands of frames after
//   warm-up, counted on that thread, are none. That covers every frame of the program (its
//   pass, the effect, the presentation) and the layer calls a frame makes.
// - In the object code: everything the program's own object files call lies outside them is
//   a Win32 function or a plain memory copy, so no path of its code (start-up, the window
//   procedure, the caption) can reach an allocator except through the layer. And the
//   writable data they define is exactly the fixed set program_state.h resets.
#include <windows.h>

#include <cxxabi.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "common/program_window.h"
#include "drivers/headless/headless_driver.h"
#include "kernel32/ticks.h"
#include "program_state.h"
#include "testing/testing.h"

namespace plasma_stress {
namespace {

using namespace plasma_tests;
using namespace winlayer::testing;

// A headless display that notes, at each presentation, how many allocations the presenting
// thread has made so far. The render thread presents from ReleaseDC, at the end of its pass.
class AllocationWatchingDisplay : public winlayer::HeadlessDriver {
public:
    void FrameReady(HWND window) override
    {
        const std::uint64_t count = AllocationsOfThisThread();
        const auto self = static_cast<std::uint64_t>(pthread_self());
        if (watching_.load()) {
            std::uint64_t expected = 0;
            presenter_.compare_exchange_strong(expected, self);
            if (presenter_.load() != self) {
                ++otherPresenters_;
            } else {
                if (frames_.fetch_add(1) == 0) {
                    first_ = count;
                }
                last_ = count;
            }
        }
        HeadlessDriver::FrameReady(window);
    }

    void Watch()
    {
        frames_ = 0;
        presenter_ = 0;
        otherPresenters_ = 0;
        watching_ = true;
    }

    // Frames presented since Watch(), and the allocations made between the first and the last.
    int Frames() const { return frames_.load(); }
    std::uint64_t AllocationsBetweenFirstAndLast() const { return last_.load() - first_.load(); }
    int OtherPresenters() const { return otherPresenters_.load(); }

private:
    std::atomic<bool> watching_{false};
    std::atomic<std::uint64_t> presenter_{0};
    std::atomic<int> frames_{0};
    std::atomic<int> otherPresenters_{0};
    std::atomic<std::uint64_t> first_{0};
    std::atomic<std::uint64_t> last_{0};
};

#if defined(__SANITIZE_THREAD__)
// A pass takes some 30 ms or more under ThreadSanitizer.
constexpr int kFrames = 200;
#else
constexpr int kFrames = 5000;
#endif

TEST(ProgramAllocations, RenderThreadAllocatesNothingOverThousandsOfFrames)
{
    ResetProgramState();
    auto owned = std::make_unique<AllocationWatchingDisplay>();
    AllocationWatchingDisplay& display = *owned;
    ProgramRun run(WinMain, std::move(owned), ProgramRun::Ticks::Scripted);
    HWND window = WaitForWindow(kClassName);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(winlayer::WaitForTickWaiter(kPatience));
    ASSERT_TRUE(WaitUntilIdle(window));

    // Warm-up: the start tick, a few passes and one caption pass, so that whatever the layer
    // keeps for reuse (contexts, the surface's storage) has grown to its size.
    winlayer::QueueTicks({1000, 1001, 1002, 1003, 1600, 1601, 1602});
    ASSERT_TRUE(winlayer::WaitForTickWaiter(kPatience));
    ASSERT_TRUE(WaitUntilIdle(window));
    ASSERT_TRUE(Caption(window).starts_with("Plasma 256x200  ")) << Caption(window);

    // Thousands of passes within one caption interval of the last update: none sends a caption.
    display.Watch();
    std::vector<DWORD> ticks(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        ticks[static_cast<std::size_t>(i)] = 1602 + static_cast<DWORD>(i / 20);
    }
    winlayer::QueueTicks(ticks);
    ASSERT_TRUE(winlayer::WaitForTickWaiter(std::chrono::minutes(2)));
    ASSERT_TRUE(WaitUntilIdle(window));
    EXPECT_EQ(display.Frames(), kFrames);
    EXPECT_EQ(display.OtherPresenters(), 0);
    const std::uint64_t framesAllocations = display.AllocationsBetweenFirstAndLast();
    EXPECT_EQ(framesAllocations, 0u) << "over " << display.Frames() - 1 << " whole passes of the render thread";

    // A caption pass: the render thread's allocations there are the layer's, in SendMessageA.
    display.Watch();
    winlayer::QueueTicks({1603 + kFrames / 20, 2400});
    ASSERT_TRUE(winlayer::WaitForTickWaiter(kPatience));
    ASSERT_TRUE(WaitUntilIdle(window));
    ASSERT_EQ(display.Frames(), 2);
    std::printf("%d frames without a caption: %llu allocations on the render thread; a caption pass: %llu "
                "(the layer's cross-thread SendMessageA)\n",
                kFrames, static_cast<unsigned long long>(framesAllocations), static_cast<unsigned long long>(display.AllocationsBetweenFirstAndLast()));
}

// One symbol of an object file, as nm lists it.
struct Symbol {
    std::string name;  // demangled, without the parameter list of a function
    char type;         // nm's letter: U undefined, T text, B bss, D data, R read-only, ...
};

std::string PlainName(const std::string& mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : mangled;
    if (const auto paren = name.find('('); paren != std::string::npos && paren != 0) {
        name.erase(paren);
    }
    return name;
}

std::vector<std::string> ProgramObjectFiles()
{
    std::ifstream list(PLASMA_PROGRAM_OBJECTS_LIST);
    std::vector<std::string> files;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty()) {
            files.push_back(line);
        }
    }
    return files;
}

// Every symbol of the program's object files, by nm's portable output ("name type ...").
std::vector<Symbol> ProgramSymbols()
{
    std::string command = std::string("'") + PLASMA_NM + "' -P";
    for (const std::string& file : ProgramObjectFiles()) {
        command += " '" + file + "'";
    }
    std::vector<Symbol> symbols;
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return symbols;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, output) != nullptr) {
        std::istringstream fields(line);
        std::string name;
        std::string type;
        if (fields >> name >> type && type.size() == 1 && name.back() != ':' && name.find('[') == std::string::npos) {
            symbols.push_back(Symbol{PlainName(name), type[0]});
        }
    }
    EXPECT_EQ(pclose(output), 0) << command;
    return symbols;
}

// Symbols the compiler itself makes the code use: sanitizer run times, the unwinding that
// carries a terminated thread out through the program's frames (sanitizer builds add cleanups),
// and the processor's features as the compiler's run time reads them (__builtin_cpu_supports).
bool FromTheToolchain(const std::string& name)
{
    for (const char* prefix : {"__asan_", "__ubsan_", "__tsan_", "__sanitizer_", "_GLOBAL_OFFSET_TABLE_",
                               "__stack_chk_", "_Unwind_Resume", "__gxx_personality_v0",
                               "DW.ref.__gxx_personality_v0", "__cpu_model", "__cpu_indicator_init"}) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    return name.starts_with(".");
}

TEST(ProgramCode, CallsOnlyWin32AndMemoryCopiesOutsideItself)
{
    const std::set<std::string> allowed = {
        // user32
        "RegisterClassExA", "CreateWindowExA", "ShowWindow", "UpdateWindow", "MoveWindow", "GetSystemMetrics",
        "GetMenu", "CheckMenuItem", "EnableMenuItem", "GetMessageA", "TranslateMessage", "DispatchMessageA",
        "DefWindowProcA", "PostMessageA", "SendMessageA", "PostQuitMessage", "GetDC", "ReleaseDC",
        // gdi32
        "StretchDIBits",
        // kernel32
        "CreateThread", "TerminateThread", "GetTickCount", "ExitProcess", "GetModuleHandleA",
        // what the compiler turns copies and fills of fixed records into
        "memcpy", "memset", "memmove"};
    const std::vector<Symbol> symbols = ProgramSymbols();
    ASSERT_FALSE(symbols.empty()) << "nm listed nothing for " << PLASMA_PROGRAM_OBJECTS_LIST;
    std::set<std::string> defined;
    for (const Symbol& symbol : symbols) {
        if (symbol.type != 'U' && symbol.type != 'w') {
            defined.insert(symbol.name);
        }
    }
    std::set<std::string> outside;
    for (const Symbol& symbol : symbols) {
        if ((symbol.type == 'U' || symbol.type == 'w') && !defined.contains(symbol.name) &&
            !FromTheToolchain(symbol.name) && !allowed.contains(symbol.name)) {
            outside.insert(symbol.name);
        }
    }
    std::string listed;
    for (const std::string& name : outside) {
        listed += "\n  " + name;
    }
    EXPECT_TRUE(outside.empty()) << "the program's code calls outside Win32 and memory copies:" << listed;
}

TEST(ProgramCode, DataIsExactlyWhatResetCovers)
{
    std::set<std::string> data;
    for (const Symbol& symbol : ProgramSymbols()) {
        const bool writable = std::string("BbDdGgSsCVu").find(symbol.type) != std::string::npos;
        if (writable && !FromTheToolchain(symbol.name) && !symbol.name.starts_with("__")) {
            data.insert(symbol.name);
        }
    }
    const std::set<std::string> reset(std::begin(kResetVariables), std::end(kResetVariables));
    EXPECT_EQ(data, reset);
}

}  // namespace
}  // namespace plasma_stress
