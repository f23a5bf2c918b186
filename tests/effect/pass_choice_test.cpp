// The width of vector the pass is chosen to run in when the program starts: the widest the
// build has and the processor runs, as the processor reports its features.
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "effect/pass_choice.h"
#include "tests/effect/pass_widths.h"

namespace {

// The processor's feature flags as the Linux kernel lists them, empty where it lists none.
std::set<std::string> KernelCpuFlags()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            std::set<std::string> flags;
            for (std::string flag; words >> flag;) {
                flags.insert(flag);
            }
            return flags;
        }
    }
    return {};
}

TEST(PassChoice, AtStartTheWidestTheProcessorRuns)
{
    std::uint32_t widest = 0;
    bool any = false;
    for (const PassWidth& width : PassWidths) {
        if (PassBuilt(width.vectorBytes) && ProcessorRunsPass(width.vectorBytes)) {
            widest = width.vectorBytes;
            any = true;
        }
    }
    ASSERT_TRUE(any) << "this build runs no form of the pass on this processor";
    EXPECT_EQ(PassVectorBytes, widest);
}

// The features as the compiler's run time reads them, against the kernel's own list of the
// same processor (which also leaves out what the kernel does not save, as the run time does).
TEST(PassChoice, AgreesWithTheKernelsCpuFlags)
{
    const std::set<std::string> flags = KernelCpuFlags();
    struct Expected {
        std::uint32_t vectorBytes;
        const char* flag;
    };
    for (const Expected expected : {Expected{32, "avx2"}, Expected{64, "avx512bw"}}) {
        if (PassBuilt(expected.vectorBytes)) {
            EXPECT_EQ(ProcessorRunsPass(expected.vectorBytes), flags.contains(expected.flag))
                << expected.flag << " in /proc/cpuinfo";
        }
    }
    EXPECT_EQ(ProcessorRunsPass(16), PassBuilt(16));
}

}  // namespace
