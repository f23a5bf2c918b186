#include "throttled_link.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace x11_tests {
namespace {

using Clock = std::chrono::steady_clock;

// What the link holds on its way each way, beyond what the sockets' own buffers hold: a
// router's queue.
constexpr std::size_t kLinkBuffer = 64 * 1024;
// Read in pieces this small, so that the link's pace is followed closely.
constexpr std::size_t kPiece = 4096;
// X displays whose TCP port (6000 + N) the link tries to listen on.
constexpr int kFirstDisplay = 64;
constexpr int kLastDisplay = 999;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

int ConnectToServer(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    SetNonBlocking(fd);
    return fd;
}

// One way of one connection: bytes read from `from`, held until the link has carried them,
// then written to `to`.
struct Direction {
    struct Piece {
        std::string bytes;
        Clock::time_point due;
    };
    int from = -1;
    int to = -1;
    std::deque<Piece> pieces;
    std::size_t held = 0;
    Clock::time_point linkFree{};  // when the link has carried everything read so far
    bool ended = false;            // `from` has closed; `to` is shut once all is written
    bool shut = false;

    bool MayRead() const { return !ended && held < kLinkBuffer; }

    // False when `from` failed.
    bool Read(Clock::time_point now, double bytesPerSecond, std::chrono::milliseconds latency)
    {
        char buffer[kPiece];
        const ssize_t count = read(from, buffer, sizeof buffer);
        if (count < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        if (count == 0) {
            ended = true;
            return true;
        }
        const Clock::time_point start = std::max(now, linkFree);
        linkFree = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(static_cast<double>(count) / bytesPerSecond));
        pieces.push_back(Piece{std::string(buffer, static_cast<std::size_t>(count)), linkFree + latency});
        held += static_cast<std::size_t>(count);
        return true;
    }

    // Writes what is due; false when `to` failed.
    bool Write(Clock::time_point now)
    {
        while (!pieces.empty() && pieces.front().due <= now) {
            std::string& bytes = pieces.front().bytes;
            const ssize_t written = write(to, bytes.data(), bytes.size());
            if (written < 0) {
                return errno == EAGAIN || errno == EINTR;
            }
            held -= static_cast<std::size_t>(written);
            bytes.erase(0, static_cast<std::size_t>(written));
            if (!bytes.empty()) {
                return true;
            }
            pieces.pop_front();
        }
        if (ended && pieces.empty() && !shut) {
            shutdown(to, SHUT_WR);
            shut = true;
        }
        return true;
    }

    bool Done() const { return shut; }
};

struct Connection {
    Connection(int client, int server)
    {
        up.from = down.to = client;
        up.to = down.from = server;
    }
    ~Connection()
    {
        close(up.from);
        close(down.from);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Direction up;    // the client's requests
    Direction down;  // the server's replies and events
    bool failed = false;  // a read or write failed: the connection ends
};

}  // namespace

ThrottledLink::ThrottledLink(const std::string& serverDisplay, double bytesPerSecond,
                             std::chrono::milliseconds latency)
    : serverSocket_("/tmp/.X11-unix/X" + serverDisplay.substr(serverDisplay.find(':') + 1)),
      bytesPerSecond_(bytesPerSecond),
      latency_(latency)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        return;
    }
    // Only this machine's clients: the loopback address, never the network's.
    for (int number = kFirstDisplay; number <= kLastDisplay && display_.empty(); ++number) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
        if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 8) == 0) {
            display_ = "127.0.0.1:" + std::to_string(number);
        }
    }
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (display_.empty() || stop_ < 0) {
        display_.clear();
        return;
    }
    SetNonBlocking(listener_);
    thread_ = std::thread([this] { Run(); });
}

ThrottledLink::~ThrottledLink()
{
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        if (write(stop_, &one, sizeof one) < 0) {
            // Cannot happen with a fresh eventfd; the thread would then run until the process ends.
        }
        thread_.join();
    }
    if (stop_ >= 0) {
        close(stop_);
    }
    if (listener_ >= 0) {
        close(listener_);
    }
}

void ThrottledLink::Run()
{
    std::vector<std::unique_ptr<Connection>> connections;
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Descriptors with nothing to wait for are left out (-1): a closed one would wake poll
        // at once, over and over.
        std::vector<pollfd> fds{{stop_, POLLIN, 0}, {listener_, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        for (const auto& connection : connections) {
            for (const Direction* direction : {&connection->up, &connection->down}) {
                const bool due = !direction->pieces.empty() && direction->pieces.front().due <= now;
                if (!direction->pieces.empty() && !due) {
                    next = std::min(next, direction->pieces.front().due);
                }
                fds.push_back(pollfd{direction->MayRead() ? direction->from : -1, POLLIN, 0});
                fds.push_back(pollfd{due ? direction->to : -1, POLLOUT, 0});
            }
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
                0, std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
        }
        poll(fds.data(), fds.size(), timeout);
        if ((fds[0].revents & POLLIN) != 0) {
            return;
        }
        const Clock::time_point after = Clock::now();
        std::size_t at = 2;
        for (auto& connection : connections) {
            for (Direction* direction : {&connection->up, &connection->down}) {
                const bool readable = (fds[at].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                at += 2;
                const bool ok = (!readable || direction->Read(after, bytesPerSecond_, latency_)) && direction->Write(after);
                connection->failed = connection->failed || !ok;
            }
        }
        std::erase_if(connections, [](const auto& connection) {
            return connection->failed || (connection->up.Done() && connection->down.Done());
        });
        // A new client joins after the connections poll looked at.
        if ((fds[1].revents & POLLIN) != 0) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            const int server = client < 0 ? -1 : ConnectToServer(serverSocket_);
            if (server >= 0) {
                const int one = 1;
                setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                connections.push_back(std::make_unique<Connection>(client, server));
            } else if (client >= 0) {
                close(client);
            }
        }
    }
}

}  // namespace x11_tests
