// The real `plasma` program, started as a user starts it, on the X server of $DISPLAY (Xvfb
// under the test command), its window found and its first caption shown; and what the tests of
// it read and do: the bar's labels, the Options pop-up, clicks and keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "common/cannot_run.h"
#include "common/program_caption.h"
#include "menu_reading.h"
#include "x11_observer.h"

namespace x11_tests {

constexpr int kClientWidth = 256;
constexpr int kClientHeight = 200;
constexpr int kMenuStrip = 19;

enum class Presentation { SharedMemory, PutImage };

// How the pop-up window `popup` looks now, read off the screen.
inline PopupLook ReadPopupWindow(XObserver& observer, Window popup)
{
    const auto [width, height] = observer.Size(popup);
    return ReadPopup(observer.Pixels(popup, 0, 0, width, height), width, height,
                     winlayer::menu_look::kPopupBorderWidth + winlayer::menu_look::kPopupPadding,
                     winlayer::menu_look::kPopupCheckColumn);
}

// "Plasma 256x200  63 FPS": the size as `size` ("256x200"), any positive frame rate.
inline bool IsCaption(const std::string& title, const std::string& size)
{
    const std::optional<plasma_tests::CaptionParts> caption = plasma_tests::ParseCaption(title);
    return caption && caption->size == size && caption->rate;
}

class PlasmaOnX11 : public ::testing::Test {
protected:
    virtual Presentation Path() const { return Presentation::SharedMemory; }

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            CANNOT_RUN("no X display; the test command runs these under Xvfb");
        }
        ASSERT_TRUE(observer_.Connected());
        std::vector<std::string> environment{"WINLAYER_DRIVER=x11"};
        if (Path() == Presentation::PutImage) {
            environment.push_back("WINLAYER_X11_NO_SHM=1");
        }
        plasma_.emplace(PLASMA_BINARY, environment);
        ASSERT_TRUE(plasma_->Started()) << "cannot start " << PLASMA_BINARY;
        ASSERT_TRUE(WaitFor([&] { return (window_ = observer_.TopLevelOfProcess(plasma_->Pid())) != 0; }))
            << "the program mapped no window";
        // Up and running: the render thread has set its first caption, start-up the menu.
        ASSERT_TRUE(TitleBecomes(kOptimalSize));
    }

    // Waits until _NET_WM_NAME is a frame-rate caption with `size`.
    ::testing::AssertionResult TitleBecomes(const std::string& size)
    {
        std::string title;
        if (WaitFor([&] { return IsCaption(title = observer_.Utf8Title(window_), size); })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the title is \"" << title << "\", not a caption of " << size;
    }

    std::vector<Span> ReadBarLabels()
    {
        const int width = observer_.Size(window_).first;
        return BarLabels(observer_.Pixels(window_, 0, 0, width, kMenuStrip), width, kMenuStrip);
    }

    // Clicks the bar's label `index` once the bar shows both labels.
    void ClickBarLabel(std::size_t index)
    {
        std::vector<Span> labels;
        ASSERT_TRUE(WaitFor([&] { return (labels = ReadBarLabels()).size() == 2; }))
            << "the bar shows " << labels.size() << " labels, not \"Options\" and \"Exit\"";
        observer_.ClickAt(window_, labels[index].Middle(), kMenuStrip / 2);
    }

    // Opens "Options"; the pop-up window and how it looks.
    std::pair<Window, PopupLook> OpenOptions()
    {
        ClickBarLabel(0);
        Window popup = 0;
        PopupLook look;
        WaitFor([&] {
            popup = observer_.MappedPopup();
            if (popup == 0) {
                return false;
            }
            look = ReadPopupOf(popup);
            return look.items.size() == 5;
        });
        return {popup, look};
    }

    PopupLook ReadPopupOf(Window popup) { return ReadPopupWindow(observer_, popup); }

    // Whether the pop-up's `item` shows highlighted.
    bool ItemLit(Window popup, const PopupItemLook& item)
    {
        const int width = observer_.Size(popup).first;
        const auto row = observer_.Pixels(popup, 0, item.rows.Middle(), width, 1);
        return std::count(row.begin(), row.end(), menu_colours::kPopupHot) > width / 2;
    }

    void ClickItem(Window popup, const PopupItemLook& item)
    {
        observer_.ClickAt(popup, observer_.Size(popup).first / 2, item.rows.Middle());
    }

    // The program has handled every event sent to it before now: it has followed a resize
    // made after them (the server delivers a client's events in order).
    ::testing::AssertionResult Handled(int width, int height)
    {
        observer_.ResizeTo(window_, width, height + kMenuStrip);
        return TitleBecomes(std::to_string(width) + "x" + std::to_string(height));
    }

    bool StillRunning() { return !plasma_->WaitForEnd(std::chrono::milliseconds(0)).has_value(); }

    const std::string kOptimalSize = "256x200";
    XObserver observer_;
    std::optional<ChildProcess> plasma_;
    Window window_ = 0;
};
}  // namespace x11_tests
