// The program's choice of display when WAYLAND_DISPLAY names a compositor that lacks what its
// windows need (xdg-shell, shared memory), or none at all: asked for by name, the Wayland
// display says why in one line; otherwise the program goes on to the next display, and the
// compositor is named among the reasons when there is none.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace wayland_tests {
namespace {

struct Case {
    const char* name;
    std::vector<std::string> globals;  // what the compositor offers; none: there is no compositor
    const char* driver;                // WINLAYER_DRIVER, or null
    const char* says;
};

class CompositorLacking : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        directory_ = std::filesystem::temp_directory_path() / ("plasma-bare-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_);
        std::filesystem::permissions(directory_, std::filesystem::perms::owner_all);
        if (GetParam().globals.empty()) {
            return;
        }
        std::string globals;
        for (const std::string& global : GetParam().globals) {
            globals += global + " ";
        }
        compositor_.emplace(BARE_COMPOSITOR, std::vector<std::string>{"XDG_RUNTIME_DIR=" + directory_.string(),
                                                                      "BARE_SOCKET=bare-1", "BARE_GLOBALS=" + globals});
        ASSERT_TRUE(compositor_->Started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(directory_ / "bare-1") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(std::filesystem::exists(directory_ / "bare-1"));
    }

    void TearDown() override
    {
        compositor_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    // The program's exit code and what it said on stderr, with no X display and no terminal.
    std::pair<int, std::string> RunPlasma()
    {
        const char* driver = GetParam().driver;
        const std::string display = GetParam().globals.empty() ? "nothing-here" : "bare-1";
        const std::string err = (directory_ / "err").string();
        // env takes the variables to unset before those to set.
        const std::string command = "env -u DISPLAY -u WAYLAND_SOCKET" +
                                    std::string(driver != nullptr ? "" : " -u WINLAYER_DRIVER") + " XDG_RUNTIME_DIR='" +
                                    directory_.string() + "' WAYLAND_DISPLAY=" + display +
                                    (driver != nullptr ? std::string(" WINLAYER_DRIVER=") + driver : std::string()) +
                                    " '" PLASMA_BINARY "' </dev/null >/dev/null 2>'" + err + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(err);
        std::ostringstream text;
        text << in.rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }

    std::filesystem::path directory_;
    std::optional<x11_tests::ChildProcess> compositor_;
};

TEST_P(CompositorLacking, SaysWhyInOneLineAndEndsWithCodeOne)
{
    const auto [code, said] = RunPlasma();
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find(GetParam().says), std::string::npos) << said;
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CompositorLacking,
    ::testing::Values(
        Case{"NoXdgShell", {"wl_compositor", "wl_shm"}, "wayland",
             "WINLAYER_DRIVER=wayland, but the Wayland compositor 'bare-1' offers no xdg_wm_base (xdg-shell windows)"},
        Case{"NoSharedMemory", {"wl_compositor", "xdg_wm_base"}, "wayland",
             "WINLAYER_DRIVER=wayland, but the Wayland compositor 'bare-1' offers no wl_shm (shared-memory buffers)"},
        Case{"NoCompositor", {}, "wayland",
             "WINLAYER_DRIVER=wayland, but cannot connect to the Wayland compositor 'nothing-here'"},
        // Not asked for: the next displays are tried, and the compositor is among the reasons.
        Case{"FallsThrough", {"wl_compositor", "wl_shm"}, nullptr,
             "no display available: the Wayland compositor 'bare-1' offers no xdg_wm_base (xdg-shell windows), "
             "DISPLAY is not set and standard input and output are not a terminal"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wayland_tests
