#include "drivers/terminal/terminal_driver.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "drivers/terminal/ansi_text.h"
#include "drivers/terminal/cell_writer.h"
#include "drivers/terminal/frame_composer.h"
#include "drivers/terminal/input_decoder.h"
#include "drivers/terminal/signal_relay.h"
#include "drivers/terminal/terminal_session.h"
#include "drivers/terminal/text_menu.h"
#include "user32/input.h"
#include "user32/metrics.h"

namespace winlayer {
namespace {

using Clock = std::chrono::steady_clock;

// The fastest the driver presents: 60 frames a second. A terminal that takes the bytes more
// slowly sets a slower pace itself, since the presenter waits for each write; frames that come
// quicker replace each other, so the program's own rate is never limited by the terminal.
constexpr std::chrono::milliseconds kPresentInterval{16};
// How long an Escape byte waits for the rest of a sequence before it counts as the key.
constexpr std::chrono::milliseconds kEscapeWait{40};
// How long a size the program gave its window waits for the terminal to take it (a SIGWINCH)
// before the window is given the terminal's size back.
constexpr std::chrono::milliseconds kResizeAnswerWait{250};
// Mouse button 0 is the left one.
constexpr int kLeftButton = 0;

// The window's place means nothing in a terminal: the screen is large enough that a client
// area of any terminal's size, wherever the program put the window, is never cut off.
constexpr SIZE kScreen{4096, 4096};

// Synchronised update: the terminal shows a frame whole, where it knows the mode.
constexpr std::string_view kBeginFrame = "\x1b[?2026h";
constexpr std::string_view kEndFrame = "\x1b[?2026l";

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }
bool operator==(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

// Wakes the input thread out of poll().
class WakeEvent {
public:
    WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~WakeEvent()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    bool Ok() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Wake() const
    {
        const std::uint64_t one = 1;
        if (write(fd_, &one, sizeof one) < 0) {
            // The counter is full: the thread has been woken already.
        }
    }
    void Drain() const
    {
        std::uint64_t count = 0;
        if (read(fd_, &count, sizeof count) < 0) {
            // Nothing to drain.
        }
    }

private:
    int fd_;
};

struct WindowRecord {
    // What the core wants shown; written by the core's operations.
    bool visible = false;
    RECT frame{};
    RECT client{};
    bool placed = false;
    bool placementToCheck = false;  // a placement or visibility the input thread has not seen
    std::string title;
    std::uint64_t titleVersion = 0;
    TextMenuBar bar;
    std::uint64_t barVersion = 0;
    Surface incoming;
    POINT incomingOrigin{};
    bool frameWaiting = false;

    // Keeping the window at the terminal's size; input thread only.
    bool settled = false;        // it has had the terminal's size once
    bool answerExpected = false;  // a report of the terminal's size is on its way to the core
    SIZE reported{-1, -1};        // the client size last reported
    SIZE requested{-1, -1};       // the client size last asked of the terminal
    std::optional<Clock::time_point> answerDue;
};

// One report to the core, made after the driver's mutex is released.
struct Report {
    enum class Kind { FrameDragged, Close, MenuItem, Key } kind;
    HWND window;
    int first = 0;
    int second = 0;
    bool withAlt = false;
};

void Send(const Report& report)
{
    switch (report.kind) {
    case Report::Kind::FrameDragged: input::FrameDragged(report.window, report.first, report.second); break;
    case Report::Kind::Close: input::CloseClicked(report.window); break;
    case Report::Kind::MenuItem: input::MenuItemChosen(report.window, static_cast<UINT>(report.first)); break;
    case Report::Kind::Key: input::KeyPressed(report.window, static_cast<UINT>(report.first), report.withAlt); break;
    }
}

// The request that asks a terminal to take a size, in cells.
std::string ResizeRequest(SIZE client)
{
    return "\x1b[8;" + std::to_string(client.cy / 2 + client.cy % 2 + kTextRows) + ";" + std::to_string(client.cx) +
           "t";
}

}  // namespace

struct TerminalDriver::State {
    State(std::unique_ptr<TerminalSession> taken, std::unique_ptr<SignalRelay> relay)
        : session(std::move(taken)), signals(std::move(relay)), size(session->Size())
    {
    }

    // The window the terminal shows: the last one created that is visible.
    HWND ShownLocked() const
    {
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (windows.at(*it).visible) {
                return *it;
            }
        }
        return nullptr;
    }
    WindowRecord* Find(HWND window)
    {
        auto found = windows.find(window);
        return found == windows.end() ? nullptr : &found->second;
    }
    void ContentChangedLocked()
    {
        contentChanged = true;
        presenterWake.notify_one();
    }
    void ClosePopupLocked()
    {
        if (openEntry >= 0) {
            openEntry = -1;
            popupOwner = nullptr;
            ContentChangedLocked();
        }
    }

    void PresenterLoop();
    void InputLoop();
    void HandleEventLocked(const InputEvent& event, std::vector<Report>& reports);
    void HandleClickLocked(HWND shown, WindowRecord& record, const InputEvent& event, std::vector<Report>& reports);
    void HandleSignalLocked(int signal, std::vector<Report>& reports);
    // Keeps `record` at the terminal's size; returns a size to ask the terminal for, if any.
    std::optional<SIZE> FitLocked(HWND handle, WindowRecord& record, Clock::time_point now,
                                  std::vector<Report>& reports);

    std::unique_ptr<TerminalSession> session;
    std::unique_ptr<SignalRelay> signals;
    WakeEvent wake;

    std::mutex mutex;
    std::condition_variable presenterWake;
    std::map<HWND, WindowRecord> windows;  // guarded by mutex
    std::vector<HWND> order;               // guarded: creation order
    TerminalSize size;                     // guarded
    int openEntry = -1;                    // guarded: the bar entry whose pop-up is open
    HWND popupOwner = nullptr;             // guarded
    bool contentChanged = true;            // guarded: something besides a frame to present
    bool frameWaiting = false;             // guarded: a frame of some window came
    bool redrawAll = true;                 // guarded: the terminal's cells are not known
    bool stopping = false;                 // guarded

    std::thread presenter;
    std::thread input;
};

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
        presenterWake.wait(lock, [&] { return stopping || contentChanged || frameWaiting; });
        presenterWake.wait_until(lock, nextPresent, [&] { return stopping; });
        if (stopping) {
            return;
        }
        contentChanged = false;
        frameWaiting = false;
        const HWND shown = ShownLocked();
        if (shown != presentedWindow) {
            presentedWindow = shown;
            presented = Surface{};
            captionVersion = barVersion = 0;
            caption.clear();
            bar = TextMenuBar{};
        }
        if (WindowRecord* record = Find(shown)) {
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

void TerminalDriver::State::InputLoop()
{
    InputDecoder decoder;
    std::vector<InputEvent> events;
    std::vector<Report> reports;
    SIZE resize{};  // a size to ask the terminal for; none while 0 x 0
    bool inputOpen = true;
    bool lostReported = false;
    Clock::time_point escapeDeadline{};
    char buffer[4096];

    for (;;) {
        int timeout = -1;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            std::optional<Clock::time_point> due;
            if (decoder.Pending()) {
                due = escapeDeadline;
            }
            for (const auto& [handle, record] : windows) {
                if (record.answerDue && (!due || *record.answerDue < *due)) {
                    due = record.answerDue;
                }
            }
            if (due) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
                timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
            }
        }
        pollfd fds[3] = {{inputOpen ? session->Input() : -1, POLLIN, 0},
                         {signals->ReadEnd(), POLLIN, 0},
                         {wake.Fd(), POLLIN, 0}};
        poll(fds, 3, timeout);
        wake.Drain();

        const auto now = Clock::now();
        bool lost = false;
        if (inputOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t count = read(session->Input(), buffer, sizeof buffer);
            if (count > 0) {
                decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(count)), events);
                escapeDeadline = now + kEscapeWait;
            } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                // End of input or a terminal gone: the user can no longer close the window, so
                // the driver does.
                inputOpen = false;
                lost = true;
            }
        }
        if (decoder.Pending() && (now >= escapeDeadline || !inputOpen)) {
            decoder.Flush(events);
        }
        std::vector<int> caught;
        if ((fds[1].revents & POLLIN) != 0) {
            caught = signals->Take();
        }

        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            for (const InputEvent& event : events) {
                HandleEventLocked(event, reports);
            }
            for (const int signal : caught) {
                HandleSignalLocked(signal, reports);
            }
            if (lost && !lostReported) {
                lostReported = true;
                if (const HWND shown = ShownLocked()) {
                    reports.push_back(Report{Report::Kind::Close, shown});
                }
            }
            for (auto& [handle, record] : windows) {
                if (const auto wanted = FitLocked(handle, record, now, reports)) {
                    resize = *wanted;
                }
            }
        }
        events.clear();
        if (resize.cx > 0) {
            session->Write(ResizeRequest(resize));
            resize = SIZE{};
        }
        for (const Report& report : reports) {
            Send(report);
        }
        reports.clear();
    }
}

std::optional<SIZE> TerminalDriver::State::FitLocked(HWND handle, WindowRecord& record, Clock::time_point now,
                                                     std::vector<Report>& reports)
{
    if (!record.visible || !record.placed || handle != ShownLocked()) {
        return std::nullopt;
    }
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
        reports.push_back(Report{Report::Kind::FrameDragged, handle,
                                 static_cast<int>(grid.cx + frame.cx - client.cx),
                                 static_cast<int>(grid.cy + frame.cy - client.cy)});
        record.reported = grid;
        record.answerExpected = true;
    }
    return askTerminal;
}

void TerminalDriver::State::HandleSignalLocked(int signal, std::vector<Report>& reports)
{
    const HWND shown = ShownLocked();
    if (signal != SIGWINCH) {
        if (shown != nullptr) {
            reports.push_back(Report{Report::Kind::Close, shown});
        }
        return;
    }
    const TerminalSize now = session->Size();
    if (now == size) {
        return;
    }
    size = now;
    redrawAll = true;
    ContentChangedLocked();
    if (WindowRecord* record = Find(shown)) {
        record->answerDue = Clock::now();
        record->requested = SIZE{-1, -1};
    }
}

void TerminalDriver::State::HandleEventLocked(const InputEvent& event, std::vector<Report>& reports)
{
    const HWND shown = ShownLocked();
    WindowRecord* record = Find(shown);
    if (record == nullptr) {
        return;
    }
    switch (event.kind) {
    case InputEvent::Kind::Key:
        if (openEntry >= 0 && event.virtualKey == VK_ESCAPE) {
            ClosePopupLocked();  // Escape closes an open menu and does nothing else
        } else {
            reports.push_back(Report{Report::Kind::Key, shown, static_cast<int>(event.virtualKey), 0, event.withAlt});
        }
        break;
    case InputEvent::Kind::Interrupt:
        ClosePopupLocked();
        reports.push_back(Report{Report::Kind::Close, shown});
        break;
    case InputEvent::Kind::MousePress:
    case InputEvent::Kind::MouseRelease:
        if (event.button == kLeftButton) {
            HandleClickLocked(shown, *record, event, reports);
        }
        break;
    }
}

void TerminalDriver::State::HandleClickLocked(HWND shown, WindowRecord& record, const InputEvent& event,
                                              std::vector<Report>& reports)
{
    const bool press = event.kind == InputEvent::Kind::MousePress;
    const std::vector<TextMenuItem>& entries = record.bar.entries;
    if (openEntry >= static_cast<int>(entries.size()) || popupOwner != shown) {
        ClosePopupLocked();
    }
    if (openEntry >= 0) {
        const PopupBox box = PlacePopup(record.bar, openEntry, size.columns, size.rows);
        const bool inside = box.Contains(event.column, event.row);
        if (!press) {
            // A release on an item chooses it, as a press and release on it do; the pop-up stays
            // open on one that cannot be chosen.
            if (!inside) {
                return;
            }
            const TextMenuItem& item =
                entries[static_cast<std::size_t>(openEntry)].popup[static_cast<std::size_t>(event.row - box.row)];
            if (!item.separator && !item.opensPopup && !item.grayed && !item.disabled) {
                ClosePopupLocked();
                reports.push_back(Report{Report::Kind::MenuItem, shown, static_cast<int>(item.id)});
            }
            return;
        }
        if (inside) {
            return;
        }
        // A press elsewhere closes the pop-up; on another bar entry it also does what a press
        // there does (on the open one, only the closing).
        const int previous = openEntry;
        ClosePopupLocked();
        if (event.row != kMenuBarRow || BarEntryAt(record.bar, event.column) == previous) {
            return;
        }
    }
    if (!press || event.row != kMenuBarRow) {
        return;
    }
    const int entry = BarEntryAt(record.bar, event.column);
    if (entry < 0) {
        return;
    }
    if (entries[static_cast<std::size_t>(entry)].opensPopup) {
        openEntry = entry;
        popupOwner = shown;
        ContentChangedLocked();
    } else {
        reports.push_back(Report{Report::Kind::MenuItem, shown, static_cast<int>(entries[entry].id)});
    }
}

std::unique_ptr<TerminalDriver> TerminalDriver::Open(int input, int output)
{
    auto session = TerminalSession::Take(input, output);
    if (!session) {
        return nullptr;
    }
    auto signals = SignalRelay::Install(*session);
    if (!signals) {
        return nullptr;
    }
    auto state = std::make_unique<State>(std::move(session), std::move(signals));
    if (!state->wake.Ok()) {
        return nullptr;
    }
    State* running = state.get();
    state->presenter = std::thread([running] { running->PresenterLoop(); });
    state->input = std::thread([running] { running->InputLoop(); });
    return std::unique_ptr<TerminalDriver>(new TerminalDriver(std::move(state)));
}

TerminalDriver::TerminalDriver(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalDriver::~TerminalDriver()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->presenterWake.notify_one();
        state_->wake.Wake();
    }
    state_->presenter.join();
    state_->input.join();
    state_->signals.reset();
    state_->session->GiveBack();
}

SIZE TerminalDriver::ScreenSize() const { return kScreen; }

SIZE TerminalDriver::MinimumWindowSize() const
{
    return SIZE{2 * kFrameSize, 2 * kFrameSize + kCaptionHeight + kMenuBarHeight};
}

void TerminalDriver::WindowCreated(HWND window)
{
    std::lock_guard lock(state_->mutex);
    state_->windows[window] = WindowRecord{};
    state_->order.push_back(window);
}

void TerminalDriver::WindowShown(HWND window, bool visible, bool)
{
    std::lock_guard lock(state_->mutex);
    if (WindowRecord* record = state_->Find(window); record != nullptr && record->visible != visible) {
        record->visible = visible;
        record->placementToCheck = true;
        state_->ContentChangedLocked();
        state_->wake.Wake();
    }
}

void TerminalDriver::WindowPlaced(HWND window, const RECT& frame, const RECT& client)
{
    std::lock_guard lock(state_->mutex);
    if (WindowRecord* record = state_->Find(window)) {
        record->frame = frame;
        record->client = client;
        record->placed = true;
        record->placementToCheck = true;
        state_->wake.Wake();
    }
}

void TerminalDriver::TitleChanged(HWND window, const std::string& title)
{
    std::lock_guard lock(state_->mutex);
    if (WindowRecord* record = state_->Find(window)) {
        record->title = title;
        ++record->titleVersion;
        state_->ContentChangedLocked();
    }
}

void TerminalDriver::MenuBarChanged(HWND window, const Menu& bar)
{
    TextMenuBar view = LayOutMenuBar(bar);
    std::lock_guard lock(state_->mutex);
    if (WindowRecord* record = state_->Find(window)) {
        record->bar = std::move(view);
        ++record->barVersion;
        if (state_->popupOwner == window &&
            (state_->openEntry >= static_cast<int>(record->bar.entries.size()) ||
             !record->bar.entries[static_cast<std::size_t>(state_->openEntry)].opensPopup)) {
            state_->ClosePopupLocked();
        }
        state_->ContentChangedLocked();
    }
}

void TerminalDriver::SurfaceChanged(HWND window, const Surface& surface, POINT origin)
{
    std::lock_guard lock(state_->mutex);
    if (WindowRecord* record = state_->Find(window)) {
        // Reuses the storage of the frame before last while the size stays the same.
        record->incoming.width = surface.width;
        record->incoming.height = surface.height;
        record->incoming.pixels.assign(surface.pixels.begin(), surface.pixels.end());
        record->incomingOrigin = origin;
        // A frame already waiting means the presenter knows; this one simply replaces it.
        if (!record->frameWaiting) {
            record->frameWaiting = true;
            state_->frameWaiting = true;
            state_->presenterWake.notify_one();
        }
    }
}

void TerminalDriver::WindowDestroyed(HWND window)
{
    std::lock_guard lock(state_->mutex);
    state_->windows.erase(window);
    std::erase(state_->order, window);
    if (state_->popupOwner == window) {
        state_->ClosePopupLocked();
    }
    state_->ContentChangedLocked();
}

void TerminalDriver::ProcessEnding() { state_->session->GiveBack(); }

}  // namespace winlayer
