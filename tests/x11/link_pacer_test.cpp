// The link pacer against a simulated link of a given rate and latency: frames sent through it
// keep the link busy, yet what is sent after them waits behind no more than a moment of the
// link's time; a fast link takes whole frames at once; lost acknowledgements stop nothing.
#include "drivers/x11/link_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

using winlayer::LinkPacer;
using Clock = LinkPacer::Clock;
using namespace std::chrono_literals;

// A link that carries `bytesPerSecond` each way, every byte `latency` late: parts go in order,
// and a part's acknowledgement comes back once the server has taken it.
class SimulatedLink {
public:
    SimulatedLink(double bytesPerSecond, Clock::duration latency) : rate_(bytesPerSecond), latency_(latency) {}

    void Send(std::uint64_t number, std::size_t bytes, Clock::time_point now)
    {
        const Clock::time_point start = std::max(now, free_);
        free_ = start + Seconds(static_cast<double>(bytes) / rate_);
        acks_.push_back({number, free_ + 2 * latency_});
    }
    // How long something sent now would wait behind what is on the link, before its own bytes.
    Clock::duration QueuedAhead(Clock::time_point now) const { return std::max(free_, now) - now; }
    bool AckDue() const { return !acks_.empty(); }
    Clock::time_point NextAck() const { return acks_.front().at; }
    std::uint64_t TakeAck()
    {
        const std::uint64_t number = acks_.front().number;
        acks_.pop_front();
        return number;
    }

private:
    static Clock::duration Seconds(double seconds)
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    struct Ack {
        std::uint64_t number;
        Clock::time_point at;
    };
    double rate_;
    Clock::duration latency_;
    Clock::time_point free_{};
    std::deque<Ack> acks_;
};

struct Carried {
    double bytesCarried = 0;
    Clock::duration longestQueue{};
    int largestPartRows = 0;
};

// Frames of `rows` rows of `rowBytes`, one after another for `duration`, as the driver sends
// them: all it may at once, then again at each acknowledgement.
Carried SendFrames(SimulatedLink& link, std::size_t rowBytes, int rows, Clock::duration duration)
{
    LinkPacer pacer;
    Carried run;
    Clock::time_point now{};
    const Clock::time_point end = now + duration;
    int rowsLeft = rows;
    while (now < end) {
        for (int part; (part = pacer.RowsToSend(rowBytes, rowsLeft, now)) > 0;) {
            const std::size_t bytes = rowBytes * static_cast<std::size_t>(part);
            link.Send(pacer.Sent(bytes, now), bytes, now);
            run.bytesCarried += static_cast<double>(bytes);
            run.largestPartRows = std::max(run.largestPartRows, part);
            rowsLeft = rowsLeft == part ? rows : rowsLeft - part;  // the next frame follows
        }
        run.longestQueue = std::max(run.longestQueue, link.QueuedAhead(now));
        if (!link.AckDue()) {
            break;
        }
        now = link.NextAck();
        pacer.Acknowledged(link.TakeAck(), now);
    }
    return run;
}

struct LinkCase {
    const char* name;
    double bytesPerSecond;
    Clock::duration latency;
};

class PacedLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(PacedLink, KeepsTheLinkBusyAndLittleQueuedOnIt)
{
    const LinkCase& c = GetParam();
    SimulatedLink link(c.bytesPerSecond, c.latency);
    const auto duration = 20s;
    // 1200 x 881 frames of four bytes a pixel.
    const Carried run = SendFrames(link, 1200 * 4, 881, duration);
    const double seconds = std::chrono::duration<double>(duration).count();
    EXPECT_GT(run.bytesCarried / seconds, 0.9 * c.bytesPerSecond) << "the link is left idle";
    // What the menu sends waits at most the pacer's moment, and one part more.
    EXPECT_LE(run.longestQueue, LinkPacer::kQueueTime * 3 / 2)
        << std::chrono::duration_cast<std::chrono::milliseconds>(run.longestQueue).count() << " ms queued";
}

INSTANTIATE_TEST_SUITE_P(Links, PacedLink,
                         ::testing::Values(LinkCase{"OneMegabyteASecond30ms", 1e6, 30ms},
                                           LinkCase{"QuarterMegabyteASecond30ms", 250e3, 30ms},
                                           LinkCase{"TenMegabytesASecond5ms", 10e6, 5ms}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(PacedLink, AFastLinkTakesWholeFramesAtOnce)
{
    // A local server: hundreds of megabytes a second, no latency to speak of.
    SimulatedLink link(500e6, 20us);
    const Carried run = SendFrames(link, 1024 * 4, 768, 1s);
    EXPECT_EQ(run.largestPartRows, 768);
}

TEST(PacedLink, WithoutAcknowledgementsItWaitsThenGoesOn)
{
    LinkPacer pacer;
    const Clock::time_point start{};
    int sent = 0;
    for (int part; (part = pacer.RowsToSend(4800, 1000, start)) > 0;) {
        pacer.Sent(4800 * static_cast<std::size_t>(part), start);
        sent += part;
    }
    EXPECT_GT(sent, 0);
    EXPECT_LE(pacer.OnTheWay(), LinkPacer::kLeast);
    // Nothing comes back (the window went): the parts are given up for lost in time.
    EXPECT_EQ(pacer.RowsToSend(4800, 1000, start + LinkPacer::kLostAnswer - 1ms), 0);
    EXPECT_EQ(pacer.WaitUntil(), start + LinkPacer::kLostAnswer);
    EXPECT_GT(pacer.RowsToSend(4800, 1000, start + LinkPacer::kLostAnswer), 0);
    // A row larger than the budget still goes, alone.
    LinkPacer fresh;
    EXPECT_EQ(fresh.RowsToSend(10 * LinkPacer::kLeast, 5, start), 1);
}

}  // namespace
