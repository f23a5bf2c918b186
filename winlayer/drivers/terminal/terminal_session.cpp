#include "drivers/terminal/terminal_session.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace winlayer {
namespace {

// Alternate screen (which also saves the cursor), keep the title, hide the cursor, no autowrap
// (so the last column of the last row never scrolls), button presses and releases reported in
// SGR form, and a clear screen in default colours.
constexpr std::string_view kTake =
    "\x1b[?1049h\x1b[22;0t\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[?1006h\x1b[0m\x1b[H\x1b[2J";

// CAN first: it cancels any escape sequence a write was cut off in. Then each mode back, the
// main screen last (it restores the cursor), and the kept title. Pointer motion, which the
// presenter turns on while the menu is tracked, goes off with the rest.
constexpr std::string_view kGiveBack = "\x18\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";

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
    std::unique_ptr<TerminalSession> session(new TerminalSession(input, output, saved));
    session->Write(kTake);
    return session;
}

TerminalSession::TerminalSession(int input, int output, const termios& saved)
    : input_(input), output_(output), saved_(saved)
{
}

TerminalSession::~TerminalSession() { GiveBack(); }

TerminalSize TerminalSession::Size() const
{
    winsize size{};
    if ((ioctl(output_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) &&
        (ioctl(input_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)) {
        return TerminalSize{80, 24};
    }
    return TerminalSize{size.ws_col, size.ws_row};
}

bool TerminalSession::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(output_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            // Someone else made the terminal non-blocking: wait until it takes more.
            pollfd out{output_, POLLOUT, 0};
            poll(&out, 1, 100);
        } else if (!(written < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

bool TerminalSession::Write(std::string_view bytes)
{
    std::lock_guard lock(writing_);
    if (givenBack_.load() || lost_) {
        return false;
    }
    lost_ = !WriteAll(bytes);
    return !lost_;
}

void TerminalSession::Restore()
{
    // Only async-signal-safe calls: write() and tcsetattr().
    std::string_view bytes = kGiveBack;
    while (!bytes.empty()) {
        const ssize_t written = write(output_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (!(written < 0 && errno == EINTR)) {
            break;
        }
    }
    tcsetattr(input_, TCSANOW, &saved_);
}

void TerminalSession::GiveBack()
{
    std::lock_guard lock(writing_);
    if (!givenBack_.exchange(true)) {
        Restore();
    }
}

void TerminalSession::GiveBackFromSignal()
{
    const int savedErrno = errno;
    if (!givenBack_.exchange(true)) {
        Restore();
    }
    errno = savedErrno;
}

}  // namespace winlayer
