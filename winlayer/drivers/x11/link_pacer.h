// How much of a picture the X11 driver may have on its way to the server with XPutImage. The
// bytes a connection carries go in order, so whatever the driver sends after a frame (the menu's
// drawing, a pop-up) waits for the whole frame ahead of it; over a slow link a large frame is
// seconds of the link's time. So a frame goes in parts, each followed by an event the server
// sends back once it has taken the part, and only a moment of the link's time is ever on its
// way: about kQueueTime at the rate the link is seen to carry, never less than kLeast. A fast
// link (a local server) carries whole frames at once; a slow one carries as much as before,
// and the menu's drawing passes the frame's remaining parts.
//
// Pure arithmetic on the times given: the driver's thread owns it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace winlayer {

class LinkPacer {
public:
    using Clock = std::chrono::steady_clock;

    // The most time's worth of the link that may be on the way.
    static constexpr std::chrono::milliseconds kQueueTime{100};
    // What may always be on the way, whatever the link's rate.
    static constexpr std::size_t kLeast = 32 * 1024;
    // An acknowledgement that has not come by then never will (the window went, or a request
    // failed): what is on the way is forgotten.
    static constexpr std::chrono::milliseconds kLostAnswer{1000};

    // How many of `rowsLeft` rows of `rowBytes` each to send now as the next part: 0 to wait
    // for acknowledgements. At least one row goes when nothing is on the way.
    int RowsToSend(std::size_t rowBytes, int rowsLeft, Clock::time_point now);
    // A part of `bytes` was sent at `now`; returns the number its acknowledgement carries.
    std::uint64_t Sent(std::size_t bytes, Clock::time_point now);
    // The server has taken the parts up to `number` (acknowledgements come in order).
    void Acknowledged(std::uint64_t number, Clock::time_point now);

    // Whether parts are on their way, not yet acknowledged.
    bool Busy() const { return !parts_.empty(); }
    std::size_t OnTheWay() const { return onTheWay_; }
    // What may be on the way at the rate the link is seen to carry.
    std::size_t Budget() const;
    // When the next part may go if it has to wait: the oldest part's acknowledgement given up
    // for lost, if none comes sooner (max() when nothing is on the way).
    Clock::time_point WaitUntil() const;
    // The link's rate as seen, bytes a second; 0 before anything was acknowledged.
    double Rate() const;

private:
    struct Part {
        std::uint64_t number;
        std::size_t bytes;
        Clock::time_point sentAt;
        // What had been delivered when the part was sent, and when: its acknowledgement
        // measures the rate over everything delivered since.
        std::uint64_t deliveredBefore;
        Clock::time_point deliveredBeforeAt;
    };
    void ForgetLost(Clock::time_point now);

    static constexpr std::size_t kRateSamples = 8;

    std::deque<Part> parts_;  // on their way, oldest first
    std::size_t onTheWay_ = 0;
    std::uint64_t numbered_ = 0;
    std::uint64_t delivered_ = 0;  // bytes acknowledged, in all
    Clock::time_point deliveredAt_{};
    double samples_[kRateSamples] = {};  // the last rates measured, bytes a second
    std::size_t nextSample_ = 0;
};

}  // namespace winlayer
