// Keeping the shown window at the terminal's size: the terminal's size is reported as the frame
// dragged to it, and a size the program gives its window is asked of the terminal.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "drivers/terminal/frame_composer.h"
#include "drivers/terminal/terminal_state.h"

namespace winlayer {
namespace {

// How long a size the program gave its window waits for the terminal to take it (a SIGWINCH)
// before the window is given the terminal's size back.
constexpr std::chrono::milliseconds kResizeAnswerWait{250};

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }
bool operator==(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

}  // namespace

// The most of a terminal the driver uses: 2048 columns and 1024 rows, a client area of at most
// 2048 x 2044 pixels, which fits the driver's 4096 x 4096 screen with its frame and stays a
// bitmap a program can allocate (16 MiB). Past that (a terminal of 65535 x 65535 cells would
// need 51 GB of cells for each grid) the rest of the terminal stays blank; no real screen shows
// more cells than that.
constexpr int kMostColumns = 2048;
constexpr int kMostRows = 1024;

TerminalSize UsableSize(TerminalSize reported)
{
    return TerminalSize{std::min(reported.columns, kMostColumns), std::min(reported.rows, kMostRows)};
}

// The request that asks a terminal to take a size, in cells.
std::string ResizeRequest(SIZE client)
{
    return "\x1b[8;" + std::to_string(client.cy / 2 + client.cy % 2 + kTextRows) + ";" + std::to_string(client.cx) +
           "t";
}

std::optional<SIZE> TerminalDriver::State::FitShownLocked(Clock::time_point now, std::vector<UserReport>& reports)
{
    const HWND handle = ShownLocked();
    TerminalWindowRecord* shown = FindLocked(handle);
    if (shown == nullptr || !shown->placed) {
        return std::nullopt;
    }
    TerminalWindowRecord& record = *shown;
    const SIZE grid = ClientSizeOfGrid(size.columns, size.rows);
    std::optional<SIZE> askTerminal;
    if (std::exchange(record.placementToCheck, false)) {
        const SIZE client = SizeOf(record.client);
        if (client == grid) {
            record.settled = true;
            record.answerExpected = false;
            record.answerDue.reset();
        } else if (record.answerExpected) {
            // The core's answer to the driver's report, yet not the terminal's size (the
            // terminal changed again meanwhile, or the core would not take it): settled for
            // now rather than argued with.
            record.answerExpected = false;
            record.settled = true;
        } else if (record.settled && !(client == record.reported)) {
            // The program sized its window: the terminal is asked to follow, and the window
            // gets the terminal's size back if it does not.
            if (!(client == record.requested) && client.cx > 0 && client.cy > 0 && client.cx <= 2000 &&
                client.cy <= 4000) {
                askTerminal = client;
            }
            record.requested = client;
            record.answerDue = now + kResizeAnswerWait;
        } else {
            record.answerDue = now;
        }
    }
    if (record.answerDue && now >= *record.answerDue) {
        record.answerDue.reset();
        const SIZE frame = SizeOf(record.frame);
        const SIZE client = SizeOf(record.client);
        reports.push_back(UserReport{UserReport::Kind::FrameDragged, handle,
                                 static_cast<int>(grid.cx + frame.cx - client.cx),
                                 static_cast<int>(grid.cy + frame.cy - client.cy)});
        record.reported = grid;
        record.answerExpected = true;
    }
    return askTerminal;
}

}  // namespace winlayer
