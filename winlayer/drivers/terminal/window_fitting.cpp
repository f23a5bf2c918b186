// Keeping the shown window at the terminal's size: the terminal's size is reported as the
// client area's, and a size the program gives its window is asked of the terminal.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "drivers/placement_verdict.h"
#include "drivers/terminal/frame_composer.h"
#include "drivers/terminal/terminal_state.h"

namespace winlayer {
namespace {

// How long a size the program gave its window waits for the terminal to take it (a SIGWINCH)
// before the window is given the terminal's size back.
constexpr std::chrono::milliseconds kResizeAnswerWait{250};

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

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
    if (shown == nullptr || !shown->look.Look().placed) {
        return std::nullopt;
    }
    TerminalWindowRecord& record = *shown;
    const SIZE grid = ClientSizeOfGrid(size.columns, size.rows);
    std::optional<SIZE> askTerminal;
    const Placement& placement = record.look.Look().placement;
    const bool placedAnew = record.placementFitted != record.look.Versions().placement;
    record.placementFitted = record.look.Versions().placement;
    // A terminal has no icon: a minimised window keeps the terminal as it is.
    if (placedAnew && !placement.minimized) {
        const SIZE client = SizeOf(placement.client);
        const DisplayedArea terminal{record.lastReport, RECT{0, 0, grid.cx, grid.cy}};
        switch (JudgePlacement(terminal, placement.answers, RECT{0, 0, client.cx, client.cy})) {
        case PlacementVerdict::AlreadyShown:
            record.tookTerminalSize = true;
            record.reportDue.reset();
            break;
        case PlacementVerdict::Superseded:
            break;  // the answer to the last report is on its way
        case PlacementVerdict::ToShow:
            if (!record.tookTerminalSize) {
                record.reportDue = now;  // the window takes the terminal's size from the start
                break;
            }
            if (client.cx > 0 && client.cy > 0 && client.cx <= 2000 && client.cy <= 4000) {
                askTerminal = client;
            }
            // A size the program gave its window is asked of the terminal, and the window gets
            // the terminal's size back if it does not follow. One the core kept against the
            // terminal's report (its limits) is asked for once, not argued over.
            if (placement.answers != record.lastReport) {
                record.reportDue = now + kResizeAnswerWait;
            }
            break;
        }
    }
    if (record.reportDue && now >= *record.reportDue) {
        record.reportDue.reset();
        AddClientAreaReport(reports, handle, input::ClientAreaSeen{std::nullopt, grid, std::nullopt});
    }
    return askTerminal;
}

void TerminalDriver::State::NoteReportsLocked(const std::vector<UserReport>& reports)
{
    for (const UserReport& report : reports) {
        TerminalWindowRecord* record = FindLocked(report.window);
        if (report.kind == UserReport::Kind::ClientArea && report.serial != 0 && record != nullptr) {
            record->lastReport = report.serial;
            record->tookTerminalSize = true;
        }
    }
}

}  // namespace winlayer
