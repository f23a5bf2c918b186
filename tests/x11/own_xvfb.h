// A virtual X server of this process's own, for what the shared test display cannot show (a
// screen of another depth, a refresh rate) and for a machine with no display; stopped when this
// goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace x11_tests {

class OwnXvfb {
public:
    // A 1280 x 1024 screen of `depth` bits (24; 16, 30 or 8 to try the others).
    explicit OwnXvfb(int depth = 24);
    ~OwnXvfb();
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;

    // ":N", or empty when the server could not be started.
    const std::string& Display() const { return display_; }

    // Gives the screen a mode of its size that refreshes `hertz` times a second, through
    // RandR, as a real screen's mode says (an Xvfb's own says no rate); false when the server
    // does not take it.
    bool SetRefreshRate(double hertz) const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace x11_tests
