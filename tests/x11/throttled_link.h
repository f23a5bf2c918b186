// A slow network link to an X server on this machine, as a remote display has: it listens on
// 127.0.0.1 for X clients (DISPLAY=127.0.0.1:N) and carries each connection to the server's
// Unix socket, each way at most `bytesPerSecond` and every byte `latency` late. What it holds
// on its way is bounded, as a link's buffers are: a client that sends more than the link
// carries waits in its writes.
#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace x11_tests {

class ThrottledLink {
public:
    // To the server of `serverDisplay` (":N").
    ThrottledLink(const std::string& serverDisplay, double bytesPerSecond, std::chrono::milliseconds latency);
    ~ThrottledLink();  // the connections it carries end
    ThrottledLink(const ThrottledLink&) = delete;
    ThrottledLink& operator=(const ThrottledLink&) = delete;

    // "127.0.0.1:M" for the clients, or empty when the link could not be made.
    const std::string& Display() const { return display_; }

private:
    void Run();

    std::string serverSocket_;
    double bytesPerSecond_;
    std::chrono::milliseconds latency_;
    int listener_ = -1;
    int stop_ = -1;  // an eventfd: written to end the thread
    std::string display_;
    std::thread thread_;
};

}  // namespace x11_tests
