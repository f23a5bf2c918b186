// The presenter thread: takes the newest frame, caption and menu bar of the window shown under
// the mutex, then, without it, writes only the cells that changed, in one write.
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "drivers/terminal/ansi_text.h"
#include "drivers/terminal/cell_writer.h"
#include "drivers/terminal/frame_composer.h"
#include "drivers/terminal/terminal_state.h"

namespace winlayer {
namespace {

// The fastest the driver presents: 60 frames a second. A terminal that takes the bytes more
// slowly sets a slower pace itself, since the presenter waits for each write; frames that come
// quicker replace each other, so the program's own rate is never limited by the terminal.
constexpr std::chrono::milliseconds kPresentInterval{16};

// Synchronised update: the terminal shows a frame whole, where it knows the mode.
constexpr std::string_view kBeginFrame = "\x1b[?2026h";
constexpr std::string_view kEndFrame = "\x1b[?2026l";

}  // namespace

void TerminalDriver::State::PresenterLoop()
{
    CellGrid shownCells;  // what the terminal shows
    CellGrid nextCells;
    Surface presented;
    POINT presentedOrigin{};
    HWND presentedWindow = nullptr;
    std::string caption;
    std::uint64_t captionVersion = 0;
    std::string titleShown;
    TextMenuBar bar;
    std::uint64_t barVersion = 0;
    std::string bytes;
    auto nextPresent = Clock::now();

    std::unique_lock lock(mutex);
    for (;;) {
        presenterWake.wait(lock, [&] { return stopping || contentChanged; });
        presenterWake.wait_until(lock, nextPresent, [&] { return stopping; });
        if (stopping) {
            return;
        }
        contentChanged = false;
        const HWND shown = ShownLocked();
        if (shown != presentedWindow) {
            presentedWindow = shown;
            presented = Surface{};
            captionVersion = barVersion = 0;
            caption.clear();
            bar = TextMenuBar{};
        }
        if (TerminalWindowRecord* record = FindLocked(shown)) {
            if (record->frameWaiting) {
                record->frameWaiting = false;
                std::swap(record->incoming, presented);
                presentedOrigin = record->incomingOrigin;
            }
            if (record->titleVersion != captionVersion) {
                caption = record->title;
                captionVersion = record->titleVersion;
            }
            if (record->barVersion != barVersion) {
                bar = record->bar;
                barVersion = record->barVersion;
            }
        }
        const TerminalSize grid = size;
        const int open = popupOwner == shown ? openEntry : -1;
        if (std::exchange(redrawAll, false)) {
            shownCells = CellGrid{};
        }
        lock.unlock();

        if (nextCells.columns != grid.columns || nextCells.rows != grid.rows) {
            nextCells.Resize(grid.columns, grid.rows);
        }
        ComposeWindow(WindowView{caption, &bar, open, &presented, presentedOrigin}, nextCells);
        bytes.assign(kBeginFrame);
        if (caption != titleShown) {
            titleShown = caption;
            bytes += "\x1b]0;";
            bytes += ShownUtf8(caption);
            bytes += '\a';
        }
        const std::size_t before = bytes.size();
        AppendChangedCells(nextCells, shownCells, bytes);
        if (bytes.size() > kBeginFrame.size()) {
            if (bytes.size() > before) {
                // Where the cursor rests between frames does not matter; colours back to default
                // keep a message on stderr readable.
                bytes += "\x1b[0m";
            }
            bytes += kEndFrame;
            session->Write(bytes);
        }
        std::swap(shownCells, nextCells);

        lock.lock();
        nextPresent = Clock::now() + kPresentInterval;
    }
}

}  // namespace winlayer
