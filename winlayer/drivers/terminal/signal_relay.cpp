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

constexpr std::array<int, 6> kRelayed{SIGWINCH, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGTSTP};
constexpr std::array<int, 6> kFatal{SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kHandled = kRelayed.size() + kFatal.size();

// What the handler needs: set before the handlers go in, cleared after they are out.
std::atomic<bool> relayInstalled{false};
std::atomic<int> pipeWriteEnd{-1};
std::atomic<TerminalSession*> relayedSession{nullptr};
std::atomic<int> closingSignals{0};

// The handlers the relay replaced, and which it did replace, relayed signals first; written
// before installing and read after removing, both on the thread that does it, and read by the
// fatal handler in between.
std::array<struct sigaction, kHandled> previousActions{};
std::array<bool, kHandled> replaced{};

int SignalAt(std::size_t i) { return i < kRelayed.size() ? kRelayed[i] : kFatal[i - kRelayed.size()]; }

bool Closing(int signal) { return signal == SIGINT || signal == SIGTERM || signal == SIGHUP; }

void GiveBackFromSignal()
{
    if (TerminalSession* session = relayedSession.load()) {
        session->GiveBackFromSignal();
    }
}

void Relay(int signal)
{
    const int savedErrno = errno;
    if (Closing(signal) && closingSignals.fetch_add(1) > 0) {
        GiveBackFromSignal();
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

void GiveBackAndDie(int signal)
{
    GiveBackFromSignal();
    // The action from before (the default one, or a sanitizer's report) happens once this
    // handler returns: the raised signal is blocked until then, and a fault repeats itself.
    for (std::size_t i = kRelayed.size(); i < kHandled; ++i) {
        if (SignalAt(i) == signal) {
            sigaction(signal, &previousActions[i], nullptr);
        }
    }
    raise(signal);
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
    for (std::size_t i = 0; i < kHandled; ++i) {
        const int signal = SignalAt(i);
        const bool relayed = i < kRelayed.size();
        struct sigaction action {};
        action.sa_handler = relayed ? Relay : GiveBackAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = relayed ? SA_RESTART : 0;
        sigaction(signal, nullptr, &previousActions[i]);
        // A signal the process was started ignoring (nohup, a background job) stays ignored:
        // whoever started it asked for that.
        replaced[i] = signal == SIGWINCH || signal == SIGCONT || previousActions[i].sa_handler != SIG_IGN;
        if (replaced[i]) {
            sigaction(signal, &action, nullptr);
        }
    }
    return std::unique_ptr<SignalRelay>(new SignalRelay(fds[0], fds[1]));
}

SignalRelay::SignalRelay(int readEnd, int writeEnd) : readEnd_(readEnd), writeEnd_(writeEnd) {}

SignalRelay::~SignalRelay()
{
    for (std::size_t i = 0; i < kHandled; ++i) {
        if (replaced[i]) {
            sigaction(SignalAt(i), &previousActions[i], nullptr);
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

bool SignalRelay::MayStop() const
{
    // A process that leads its session is in an orphaned process group, for which the kernel
    // discards SIGTSTP's stop: handing the terminal back would only open an instant with the
    // terminal's signal keys on, before taking it again at once.
    if (getsid(0) == getpid()) {
        return false;
    }
    for (std::size_t i = 0; i < kRelayed.size(); ++i) {
        if (kRelayed[i] == SIGTSTP) {
            return replaced[i];
        }
    }
    return false;
}

void SignalRelay::StopProcess()
{
    // The default action of SIGTSTP stops the whole process, so the shell sees it stopped by
    // the signal a terminal sends; the relay's handler comes back once it continues.
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction relay {};
    sigaction(SIGTSTP, &stop, &relay);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &relay, nullptr);
}

}  // namespace winlayer
