// The program's own options, given to the real binary with no X display, no terminal and
// WINLAYER_DRIVER=x11: had it opened a display first, it would end with code 1 and the
// driver's message instead of these answers. The help is read against the driver list the
// program is built with.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "entry/driver_list.h"

namespace entry_tests {
namespace {

const std::string kPlasma = PLASMA_BINARY;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program with `arguments`; its output goes to `stdoutPath` when one is given, to a
// file read back otherwise.
Outcome RunPlasma(const std::vector<std::string>& arguments, const std::string& stdoutPath = "")
{
    static int runs = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("plasma-command-line-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(dir);
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY WINLAYER_DRIVER=x11 '" + kPlasma + "'";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";  // the cases hold no single quote
    }
    const std::string out = stdoutPath.empty() ? (dir / "out").string() : stdoutPath;
    command += " </dev/null >'" + out + "' 2>'" + (dir / "err").string() + "'";
    Outcome outcome;
    const int status = std::system(command.c_str());
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stdoutPath.empty()) {
        outcome.out = ReadFile(dir / "out");
    }
    outcome.err = ReadFile(dir / "err");
    std::filesystem::remove_all(dir);
    return outcome;
}

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

TEST(CommandLine, VersionPrintsTheProjectVersion)
{
    const Outcome outcome = RunPlasma({"--version"});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out, "plasma " PLASMA_VERSION "\n");
    EXPECT_EQ(outcome.err, "");
}

TEST(CommandLine, HelpDescribesDisplaysVariablesAndKeys)
{
    const Outcome outcome = RunPlasma({"--help"});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.rfind("Usage: plasma [-h | --help | --version]\n", 0), 0u) << outcome.out;
    // The terminal's colours as the driver picks them, and every variable the layer reads.
    for (const char* needed :
         {"$DISPLAY", "terminal", "24-bit colour where COLORTERM is truecolor or 24bit", "256-colour", "UTF-8",
          "WINLAYER_X11_NO_SHM=1", "WINLAYER_SCALE", "Escape", "F10 or Alt", "Alt+F4", "Ctrl+C", "-h, --help",
           "--version", "Exit status:", "ends by that same signal"}) {
        EXPECT_NE(outcome.out.find(needed), std::string::npos) << needed;
    }
    // Every display the program can be told to use, by the name WINLAYER_DRIVER takes.
    for (const winlayer::DriverEntry& driver : winlayer::DriverList()) {
        EXPECT_NE(outcome.out.find("WINLAYER_DRIVER=" + std::string(driver.name) + " "), std::string::npos)
            << driver.name;
    }
    // It fits a classic 80-column terminal.
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST(CommandLine, ShortHelpIsTheHelp)
{
    const Outcome outcome = RunPlasma({"-h"});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, RunPlasma({"--help"}).out);
}

struct Refused {
    const char* name;
    std::vector<std::string> arguments;
    const char* says;
};

class RefusedArguments : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedArguments, SayWhichInOneLineAndEndWithCode2)
{
    const Outcome outcome = RunPlasma(GetParam().arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(OneLine(outcome.err)) << outcome.err;
    EXPECT_LT(outcome.err.size(), 200u + kPlasma.size() * 2) << "a short line";
    EXPECT_NE(outcome.err.find(GetParam().says), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(kPlasma + " --help' shows the usage"), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedArguments,
    ::testing::Values(Refused{"ShortOption", {"-x"}, "unknown argument '-x'"},
                      Refused{"LongSingleDash", {"-help"}, "unknown argument '-help'"},
                      Refused{"Word", {"run"}, "unknown argument 'run'"},
                      Refused{"Empty", {""}, "unknown argument ''"},
                      Refused{"NewLineEscaped", {"a\nb"}, "unknown argument 'a\\nb'"},
                      Refused{"EscapeSequenceEscaped", {"\x1b[2J"}, "unknown argument '\\x1B[2J'"},
                      Refused{"LongCutShort", {std::string(100000, 'y')}, "unknown argument 'yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy'...;"},
                      Refused{"AfterHelp", {"--help", "extra"}, "unexpected argument 'extra' after --help"},
                      Refused{"AfterShortHelp", {"-h", "-h"}, "unexpected argument '-h' after -h"},
                      Refused{"AfterVersion", {"--version", "--help"}, "unexpected argument '--help' after --version"},
                      Refused{"BeforeHelp", {"-x", "--help"}, "unknown argument '-x'"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// A full standard output is a failure to report, not a silent success.
TEST(CommandLine, UnwritableOutputEndsWithCode1)
{
    for (const char* option : {"-h", "--help", "--version"}) {
        const Outcome outcome = RunPlasma({option}, "/dev/full");
        EXPECT_EQ(outcome.code, 1) << option;
        EXPECT_TRUE(OneLine(outcome.err)) << outcome.err;
        EXPECT_NE(outcome.err.find("cannot write to standard output"), std::string::npos) << outcome.err;
    }
}

}  // namespace
}  // namespace entry_tests
