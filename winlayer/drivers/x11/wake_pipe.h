// Wakes the driver thread out of poll(), from any thread.
#pragma once

namespace winlayer {

class WakePipe {
public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool Ok() const { return fds_[0] >= 0; }
    int ReadEnd() const { return fds_[0]; }
    void Wake() const;
    void Drain() const;

private:
    int fds_[2];
};

}  // namespace winlayer
