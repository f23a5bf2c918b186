#include "drivers/x11/link_pacer.h"

#include <algorithm>

namespace winlayer {

double LinkPacer::Rate() const { return *std::max_element(std::begin(samples_), std::end(samples_)); }

std::size_t LinkPacer::Budget() const
{
    const double seconds = std::chrono::duration<double>(kQueueTime).count();
    return std::max(kLeast, static_cast<std::size_t>(Rate() * seconds));
}

LinkPacer::Clock::time_point LinkPacer::WaitUntil() const
{
    // Lost once nothing has been acknowledged for that long; a slow link still acknowledges.
    return parts_.empty() ? Clock::time_point::max() : std::max(deliveredAt_, parts_.front().sentAt) + kLostAnswer;
}

void LinkPacer::ForgetLost(Clock::time_point now)
{
    if (!parts_.empty() && now >= WaitUntil()) {
        parts_.clear();
        onTheWay_ = 0;
    }
}

int LinkPacer::RowsToSend(std::size_t rowBytes, int rowsLeft, Clock::time_point now)
{
    ForgetLost(now);
    rowBytes = std::max<std::size_t>(rowBytes, 1);
    const std::size_t budget = Budget();
    if (rowsLeft <= 0 || (Busy() && onTheWay_ + rowBytes > budget)) {
        return 0;
    }
    // Parts of a quarter of the budget: several on the way at once keep the link busy between
    // one acknowledgement and the next part, and their acknowledgements measure its rate.
    const std::size_t room = budget - std::min(budget, onTheWay_);
    const std::size_t part = std::min(room, std::max(budget / 4, rowBytes));
    const std::size_t rows = std::max<std::size_t>(part / rowBytes, 1);
    return static_cast<int>(std::min(rows, static_cast<std::size_t>(rowsLeft)));
}

std::uint64_t LinkPacer::Sent(std::size_t bytes, Clock::time_point now)
{
    if (parts_.empty()) {
        deliveredAt_ = now;  // the link was idle: its rate is measured from now
    }
    parts_.push_back(Part{++numbered_, bytes, now, delivered_, deliveredAt_});
    onTheWay_ += bytes;
    return numbered_;
}

void LinkPacer::Acknowledged(std::uint64_t number, Clock::time_point now)
{
    while (!parts_.empty() && parts_.front().number <= number) {
        const Part part = parts_.front();
        parts_.pop_front();
        onTheWay_ -= part.bytes;
        delivered_ += part.bytes;
        deliveredAt_ = now;
        const double seconds = std::chrono::duration<double>(now - part.deliveredBeforeAt).count();
        if (seconds > 0) {
            samples_[nextSample_] = static_cast<double>(delivered_ - part.deliveredBefore) / seconds;
            nextSample_ = (nextSample_ + 1) % kRateSamples;
        }
    }
}

}  // namespace winlayer
