#include "drivers/terminal/signal_relay.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "drivers/terminal/terminal_session.h"

namespace winlayer {
namespace {

constexpr std::array<int, 4> kRelayed{SIGWINCH, SIGINT, SIGTERM, SIGHUP};

// What the handler needs: set before the handlers go in, cleared after they are out.
std::atomic<bool> relayInstalled{false};
std::atomic<int> pipeWriteEnd{-1};
std::atomic<TerminalSession*> relayedSession{nullptr};
std::atomic<int> closingSignals{0};

// The handlers the relay replaced, and which it did replace; written before installing and
// read after removing, both on the thread that does it.
std::array<struct sigaction, kRelayed.size()> previousActions{};
std::array<bool, kRelayed.size()> replaced{};

void Relay(int signal)
{
    const int savedErrno = errno;
    if (signal != SIGWINCH && closingSignals.fetch_add(1) > 0) {
        if (TerminalSession* session = relayedSession.load()) {
            session->GiveBackFromSignal();
        }
        // Blocked until this handler returns, then the default action ends the process.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        raise(signal);
    } else if (const int fd = pipeWriteEnd.load(); fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        if (write(fd, &byte, 1) < 0) {
            // The pipe is full of signals the driver has yet to read; this one adds nothing.
        }
    }
    errno = savedErrno;
}

}  // namespace

std::unique_ptr<SignalRelay> SignalRelay::Install(TerminalSession& session)
{
    if (relayInstalled.exchange(true)) {
        return nullptr;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        relayInstalled = false;
        return nullptr;
    }
    pipeWriteEnd = fds[1];
    relayedSession = &session;
    closingSignals = 0;
    struct sigaction action {};
    action.sa_handler = Relay;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kRelayed.size(); ++i) {
        sigaction(kRelayed[i], nullptr, &previousActions[i]);
        // A closing signal the process was started ignoring (nohup, a background job) stays
        // ignored: whoever started it asked for that.
        replaced[i] = kRelayed[i] == SIGWINCH || previousActions[i].sa_handler != SIG_IGN;
        if (replaced[i]) {
            sigaction(kRelayed[i], &action, nullptr);
        }
    }
    return std::unique_ptr<SignalRelay>(new SignalRelay(fds[0], fds[1]));
}

SignalRelay::SignalRelay(int readEnd, int writeEnd) : readEnd_(readEnd), writeEnd_(writeEnd) {}

SignalRelay::~SignalRelay()
{
    for (std::size_t i = 0; i < kRelayed.size(); ++i) {
        if (replaced[i]) {
            sigaction(kRelayed[i], &previousActions[i], nullptr);
        }
    }
    pipeWriteEnd = -1;
    relayedSession = nullptr;
    close(readEnd_);
    close(writeEnd_);
    relayInstalled = false;
}

std::vector<int> SignalRelay::Take()
{
    std::vector<int> signals;
    unsigned char bytes[32];
    ssize_t count = 0;
    while ((count = read(readEnd_, bytes, sizeof bytes)) > 0) {
        signals.insert(signals.end(), bytes, bytes + count);
    }
    return signals;
}

}  // namespace winlayer
