// The input thread: waits on the terminal's input, the signals and the wake event, turns keys,
// clicks and signals into reports under the mutex, and makes them to the core without it. What
// the core refuses (the window's queue full of what it does not drop) is offered again, and
// meanwhile nothing more is read: the terminal's own buffer holds the rest.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "drivers/terminal/terminal_state.h"

namespace winlayer {
namespace {

// How long an Escape byte waits for the rest of a sequence before it counts as the key.
constexpr std::chrono::milliseconds kEscapeWait{40};
// Mouse button 0 is the left one.
constexpr int kLeftButton = 0;
// The longest reports the window's queue refused (it was full) wait to be offered again, the
// terminal's input unread meanwhile: they go as soon as the window's thread has taken what
// the queue held.
constexpr std::chrono::milliseconds kRefusedWait{5};

}  // namespace

void TerminalDriver::State::InputLoop()
{
    InputDecoder decoder;
    std::vector<InputEvent> events;
    std::vector<UserReport> reports;
    bool inputOpen = true;
    Clock::time_point escapeDeadline{};
    char buffer[4096];

    for (;;) {
        // Reports the core refused are offered again, once it has room, before anything more
        // is read; signals and the wake event are looked at meanwhile.
        const bool held = !reports.empty();
        if (held) {
            input::WaitForRoom(reports.front().window, kRefusedWait);
        }
        int timeout = held ? 0 : -1;
        HWND typedInto = nullptr;  // the window keys go to
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            typedInto = ShownLocked();
            // An Escape that may begin a sequence waits for the input to go quiet; input left
            // unread while reports are held is not quiet.
            std::optional<Clock::time_point> due;
            if (decoder.Pending() && !held) {
                due = escapeDeadline;
            }
            // Only the shown window is fitted, so only its answer is waited for.
            const TerminalWindowRecord* shown = FindLocked(ShownLocked());
            if (shown != nullptr && shown->reportDue && (!due || *shown->reportDue < *due)) {
                due = shown->reportDue;
            }
            if (due) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
                const int until = static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
                timeout = timeout < 0 ? until : std::min(timeout, until);
            }
        }
        pollfd fds[3] = {{inputOpen && !held ? session->Input() : -1, POLLIN, 0},
                         {signals->ReadEnd(), POLLIN, 0},
                         {wake.Fd(), POLLIN, 0}};
        poll(fds, 3, timeout);
        wake.Drain();

        const auto now = Clock::now();
        bool lost = false;
        if (inputOpen && !held && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t count = read(session->Input(), buffer, sizeof buffer);
            if (count > 0) {
                // Text the core would drop, a flood of it having filled the window's queue, is
                // passed over undecoded: the flood is read at the speed it comes.
                decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(count)), events,
                             input::DropsTyping(typedInto));
                escapeDeadline = now + kEscapeWait;
            } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                // End of input or a terminal gone: the user can no longer close the window, so
                // the driver does.
                inputOpen = false;
                lost = true;
            }
        }
        if (decoder.Pending() && !held && (now >= escapeDeadline || !inputOpen)) {
            decoder.Flush(events);
        }
        std::vector<int> caught;
        if ((fds[1].revents & POLLIN) != 0) {
            caught = signals->Take();
        }

        // Ctrl+Z (a byte in raw mode) or SIGTSTP: the terminal goes back to the shell while
        // the process is stopped, and comes back redrawn when it continues.
        const bool stopAsked = std::ranges::any_of(events, [](const InputEvent& event) {
            return event.kind == InputEvent::Kind::Suspend;
        }) || std::ranges::find(caught, SIGTSTP) != caught.end();
        if (stopAsked && signals->MayStop() && session->Suspend()) {
            signals->StopProcess();
            session->Resume();
            caught.push_back(SIGCONT);
        }

        std::optional<SIZE> resize;  // to ask the terminal for
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            HandleEventsLocked(events, reports);
            for (const int signal : caught) {
                HandleSignalLocked(signal, reports);
            }
            if (lost) {
                if (const HWND shown = ShownLocked()) {
                    reports.push_back(UserReport{UserReport::Kind::Close, shown});
                }
            }
            resize = FitShownLocked(now, reports);
        }
        events.clear();
        if (resize) {
            session->Send(ResizeRequest(*resize));
            std::lock_guard lock(mutex);
            ContentChangedLocked();  // the presenter sends on what the terminal did not take at once
        }
        const auto sent = static_cast<std::ptrdiff_t>(SendToCore(reports));
        {
            std::lock_guard lock(mutex);
            NoteReportsLocked(reports);
        }
        reports.erase(reports.begin(), reports.begin() + sent);
    }
}

void TerminalDriver::State::HandleSignalLocked(int signal, std::vector<UserReport>& reports)
{
    const HWND shown = ShownLocked();
    if (signal == SIGTSTP) {
        return;  // the input loop stops the process
    }
    if (signal != SIGWINCH && signal != SIGCONT) {
        // Answered as the user's close; the process still ends by the signal, once the program
        // has ended and the terminal is given back, so that whoever sent it sees it did.
        EndBySignalOnExit(signal);
        if (shown != nullptr) {
            reports.push_back(UserReport{UserReport::Kind::Close, shown});
        }
        return;
    }
    if (signal == SIGCONT) {
        // Whatever ran meanwhile may have drawn over the window.
        redrawAll = true;
        ContentChangedLocked();
    }
    const TerminalSize now = UsableSize(session->Size());
    if (now == size) {
        return;
    }
    size = now;
    redrawAll = true;
    ContentChangedLocked();
    if (TerminalWindowRecord* record = FindLocked(shown)) {
        record->reportDue = Clock::now();
    }
}

void TerminalDriver::State::HandleEventsLocked(const std::vector<InputEvent>& events,
                                               std::vector<UserReport>& reports)
{
    // One look for them all: a paste brings thousands.
    const HWND shown = ShownLocked();
    const TerminalWindowRecord* record = FindLocked(shown);
    if (record == nullptr) {
        return;
    }
    for (const InputEvent& event : events) {
        HandleEventLocked(shown, *record, event, reports);
    }
}

void TerminalDriver::State::HandleEventLocked(HWND shown, const TerminalWindowRecord& record, const InputEvent& event,
                                              std::vector<UserReport>& reports)
{
    switch (event.kind) {
    case InputEvent::Kind::Key:
        // The core's menu loop, when it runs, takes the keys itself.
        reports.push_back(
            UserReport{UserReport::Kind::Key, shown, static_cast<int>(event.virtualKey), 0, event.withAlt});
        break;
    case InputEvent::Kind::Suspend:
        break;  // the input loop stops the process
    case InputEvent::Kind::Interrupt:
        reports.push_back(UserReport{UserReport::Kind::Close, shown});
        break;
    case InputEvent::Kind::MousePress:
    case InputEvent::Kind::MouseRelease:
        if (event.button == kLeftButton) {
            HandleClickLocked(shown, record, event, reports);
        }
        break;
    case InputEvent::Kind::MouseMotion:
        HandleClickLocked(shown, record, event, reports);
        break;
    case InputEvent::Kind::FocusIn:
        reports.push_back(UserReport{UserReport::Kind::Activated, shown});
        break;
    case InputEvent::Kind::FocusOut:
        // Another window has the keyboard: a tracked menu ends, as on Win32.
        reports.push_back(UserReport{UserReport::Kind::Deactivated, shown});
        break;
    }
}

}  // namespace winlayer
