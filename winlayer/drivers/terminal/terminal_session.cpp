#include "drivers/terminal/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace winlayer {
namespace {

// Alternate screen (which also saves the cursor), keep the title, hide the cursor, no autowrap
// (so the last column of the last row never scrolls), button presses and releases reported in
// SGR form, the terminal's focus reported where it can (it gains and loses it with its window),
// and a clear screen in default colours.
constexpr std::string_view kTake =
    "\x1b[?1049h\x1b[22;0t\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[?1006h\x1b[?1004h\x1b[0m\x1b[H\x1b[2J";

// CAN first: it cancels any escape sequence a write was cut off in; then the end of a
// synchronised update a frame was cut off in. Then each mode back, the main screen last (it
// restores the cursor), and the kept title. Pointer motion, which the presenter turns on while
// the menu is tracked, goes off with the rest.
constexpr std::string_view kGiveBack =
    "\x18\x1b[?2026l\x1b[0m\x1b[?1004l\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";

// How long giving back waits for a terminal that takes no output (a stalled link) before it
// leaves the modes as they are on the screen; the terminal's input modes come back regardless.
constexpr int kGiveBackPolls = 10;
constexpr int kGiveBackPollMs = 100;
// How long a signal handler giving the terminal back waits for a frame's write in progress.
constexpr int kWriteWaitMs = 50;

// A second, non-blocking descriptor of the terminal on `output` (its own open file description,
// so the flag touches neither the shell's nor stdin's), or `output` itself when the terminal
// cannot be opened again (its device not reachable or not permitted).
int NonBlockingWriter(int output)
{
    char path[PATH_MAX];
    struct stat shown {};
    struct stat opened {};
    if (ttyname_r(output, path, sizeof path) != 0 || fstat(output, &shown) != 0) {
        return output;
    }
    const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return output;
    }
    if (fstat(fd, &opened) != 0 || opened.st_rdev != shown.st_rdev) {
        close(fd);
        return output;
    }
    return fd;
}

// Writes all of `bytes` to `fd` with only async-signal-safe calls, waiting a bounded time for
// a terminal that takes nothing.
void WriteBounded(int fd, std::string_view bytes)
{
    int polls = 0;
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN && polls++ < kGiveBackPolls) {
            pollfd out{fd, POLLOUT, 0};
            poll(&out, 1, kGiveBackPollMs);
        } else if (!(written < 0 && errno == EINTR)) {
            return;
        }
    }
}

}  // namespace

std::string_view TerminalSession::TakeSequence() { return kTake; }
std::string_view TerminalSession::GiveBackSequence() { return kGiveBack; }

std::unique_ptr<TerminalSession> TerminalSession::Take(int input, int output)
{
    termios saved{};
    if (isatty(input) == 0 || isatty(output) == 0 || tcgetattr(input, &saved) != 0) {
        return nullptr;
    }
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // Output processing stays: the driver writes no line ends, and a message on stderr still
    // starts its lines at the left.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(input, TCSANOW, &raw) != 0) {
        return nullptr;
    }
    std::unique_ptr<TerminalSession> session(
        new TerminalSession(input, output, NonBlockingWriter(output), saved, raw));
    session->Send(kTake);
    return session;
}

TerminalSession::TerminalSession(int input, int output, int writer, const termios& saved, const termios& raw)
    : input_(input), output_(output), writer_(writer), saved_(saved), raw_(raw)
{
}

TerminalSession::~TerminalSession()
{
    GiveBack();
    if (writer_ != output_) {
        close(writer_);
    }
}

TerminalSize TerminalSession::Size() const
{
    winsize size{};
    if ((ioctl(output_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) &&
        (ioctl(input_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)) {
        return TerminalSize{80, 24};
    }
    return TerminalSize{size.ws_col, size.ws_row};
}

std::size_t TerminalSession::FlushLocked()
{
    while (sent_ < queue_.size() && !lost_) {
        // Marked before the check, so that a signal handler giving the terminal back either
        // stops this write or waits for it (GiveBackFromSignal).
        inWrite_ = true;
        if (givenBack_.load()) {
            inWrite_ = false;
            break;
        }
        const ssize_t written = write(writer_, queue_.data() + sent_, queue_.size() - sent_);
        inWrite_ = false;
        if (written > 0) {
            sent_ += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            break;  // the terminal takes the rest later
        } else if (!(written < 0 && errno == EINTR)) {
            lost_ = true;
        }
    }
    if (sent_ == queue_.size() || lost_ || givenBack_.load()) {
        queue_.clear();  // the storage stays for the next frame
        sent_ = 0;
    }
    return queue_.size() - sent_;
}

bool TerminalSession::Send(std::string_view bytes)
{
    std::lock_guard lock(writing_);
    if (givenBack_.load() || suspended_.load() || lost_) {
        return false;
    }
    queue_.append(bytes);
    FlushLocked();
    return !lost_;
}

std::size_t TerminalSession::Flush()
{
    std::lock_guard lock(writing_);
    return FlushLocked();
}

std::size_t TerminalSession::Backlog()
{
    int inTerminal = 0;
    if (ioctl(writer_, TIOCOUTQ, &inTerminal) != 0 || inTerminal < 0) {
        inTerminal = 0;
    }
    std::lock_guard lock(writing_);
    return queue_.size() - sent_ + static_cast<std::size_t>(inTerminal);
}

void TerminalSession::Restore()
{
    // Only async-signal-safe calls: tcflush(), write(), poll() and tcsetattr(). What the
    // terminal has not shown yet is stale, and dropping it lets the modes through at once.
    tcflush(output_, TCOFLUSH);
    WriteBounded(writer_, kGiveBack);
    tcsetattr(input_, TCSANOW, &saved_);
}

void TerminalSession::GiveBack()
{
    std::lock_guard lock(writing_);
    queue_.clear();
    sent_ = 0;
    if (!givenBack_.exchange(true) && !suspended_.load()) {
        Restore();
    }
}

void TerminalSession::GiveBackFromSignal()
{
    const int savedErrno = errno;
    if (!givenBack_.exchange(true)) {
        // A write or a retaking another thread is making ends first (a write at once, on the
        // non-blocking descriptor), so that the modes go out last; no later one starts. On this
        // thread there is none in progress, or it waits for this handler: the wait ends by its
        // bound.
        for (int waited = 0; (inWrite_.load() || resuming_.load()) && waited < kWriteWaitMs; ++waited) {
            const timespec millisecond{0, 1'000'000};
            nanosleep(&millisecond, nullptr);
        }
        if (!suspended_.load()) {
            Restore();
        }
    }
    errno = savedErrno;
}

bool TerminalSession::Suspend()
{
    std::lock_guard lock(writing_);
    if (givenBack_.load() || suspended_.load()) {
        return false;
    }
    queue_.clear();
    sent_ = 0;
    Restore();
    suspended_ = true;
    return true;
}

void TerminalSession::Resume()
{
    std::lock_guard lock(writing_);
    // Marked before the check, as a write is: a signal handler giving the terminal back either
    // gave it back before the check (the terminal then stays as the shell had it), or waits
    // for the raw modes to be set before it sets the saved ones. Not suspended first: a
    // handler on this thread then gives the terminal back itself.
    resuming_ = true;
    if (!suspended_.load() || givenBack_.load()) {
        resuming_ = false;
        return;
    }
    suspended_ = false;
    tcsetattr(input_, TCSANOW, &raw_);
    resuming_ = false;
    lost_ = false;
    queue_.assign(kTake);
    FlushLocked();
}

}  // namespace winlayer
