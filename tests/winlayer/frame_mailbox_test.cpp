// The frame mailbox between a window and its display: the display takes the newest frame, and
// a frame it took stays as it was while newer ones are published, with no lock on either side.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "user32/frame_mailbox.h"

namespace {

using winlayer::Frame;
using winlayer::FrameMailbox;

// Publishes a width x height frame whose every word is `value`, as ReleaseDC would.
void PublishFilled(FrameMailbox& mailbox, std::vector<std::uint32_t>& pixels, int width, int height,
                   std::uint32_t value)
{
    pixels.assign(static_cast<std::size_t>(width) * height, value);
    mailbox.Publish(width, height, POINT{1, 2}, 1, pixels);
}

TEST(FrameMailbox, TheDisplayTakesTheNewestFrameOnce)
{
    FrameMailbox mailbox;
    std::vector<std::uint32_t> pixels;
    EXPECT_EQ(mailbox.TakeNewest(), nullptr) << "nothing published yet";
    PublishFilled(mailbox, pixels, 3, 2, 0x11);
    PublishFilled(mailbox, pixels, 4, 2, 0x22);
    const Frame* newest = mailbox.TakeNewest();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->width, 4);
    EXPECT_EQ(newest->height, 2);
    EXPECT_EQ(newest->origin.x, 1);
    EXPECT_EQ(newest->origin.y, 2);
    EXPECT_EQ(newest->pixels, std::vector<std::uint32_t>(8, 0x22));
    EXPECT_EQ(mailbox.TakeNewest(), nullptr) << "the frame before it is not taken after it";
    EXPECT_EQ(&mailbox.Published(), newest);
}

TEST(FrameMailbox, ATakenFrameStaysAsItWasWhileNewerOnesArePublished)
{
    FrameMailbox mailbox;
    std::vector<std::uint32_t> pixels;
    PublishFilled(mailbox, pixels, 2, 2, 0x11);
    const Frame* taken = mailbox.TakeNewest();
    ASSERT_NE(taken, nullptr);
    for (std::uint32_t value = 0x22; value < 0x99; value += 0x11) {
        PublishFilled(mailbox, pixels, 2, 2, value);
        EXPECT_EQ(taken->pixels, std::vector<std::uint32_t>(4, 0x11));
    }
    EXPECT_EQ(mailbox.TakeNewest()->pixels, std::vector<std::uint32_t>(4, 0x88));
}

TEST(FrameMailbox, PublishingTradesStorageInsteadOfCopying)
{
    FrameMailbox mailbox;
    std::vector<std::uint32_t> pixels(6, 0x11);
    const std::uint32_t* drawn = pixels.data();
    mailbox.Publish(3, 2, POINT{}, 1, pixels);
    EXPECT_EQ(mailbox.Published().pixels.data(), drawn) << "the frame is the storage drawn on";
    EXPECT_EQ(pixels.size(), 6u) << "older storage, sized alike, comes back to draw on";
    // The storage drawn on and the mailbox's three frames go round, and no more, however many
    // frames are published.
    std::vector<const std::uint32_t*> seen;
    for (int frame = 0; frame < 12; ++frame) {
        if (std::find(seen.begin(), seen.end(), pixels.data()) == seen.end()) {
            seen.push_back(pixels.data());
        }
        mailbox.Publish(3, 2, POINT{}, 1, pixels);
        if (frame % 3 == 0) {
            mailbox.TakeNewest();
        }
    }
    EXPECT_LE(seen.size(), 4u);
}

TEST(FrameMailbox, AFrameIsNeverTornNorOlderThanOneTakenBefore)
{
    // The publisher draws every frame with one value, rising; the display checks each frame it
    // takes is whole and newer than the last, and that the last one reaches it.
    constexpr std::uint32_t kFrames = 20000;
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    FrameMailbox mailbox;
    std::atomic<bool> done{false};
    std::thread publisher([&] {
        std::vector<std::uint32_t> pixels;
        for (std::uint32_t value = 1; value <= kFrames; ++value) {
            PublishFilled(mailbox, pixels, kWidth, kHeight, value);
        }
        done = true;
    });
    std::uint32_t last = 0;
    int torn = 0;
    int older = 0;
    for (;;) {
        const bool finished = done.load();
        if (const Frame* frame = mailbox.TakeNewest()) {
            const std::uint32_t value = frame->pixels.front();
            torn += std::count(frame->pixels.begin(), frame->pixels.end(), value) != kWidth * kHeight ? 1 : 0;
            older += value <= last ? 1 : 0;
            last = value;
        } else if (finished) {
            break;
        }
    }
    publisher.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(older, 0);
    EXPECT_EQ(last, kFrames);
}

}  // namespace
