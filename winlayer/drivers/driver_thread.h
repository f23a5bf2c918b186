// A display driver's own thread. What it runs follows the layer's rule for exhaustion: should it
// run out of memory, the process ends in one line that names the driver, instead of aborting.
// And as the process ends, the driver waits for it to end, with a bound, so that no thread of
// the driver is left running when the process goes.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace winlayer {

class DriverThread {
public:
    DriverThread() = default;
    // Starts `work` on a thread of its own; `what` is what the line that ends the process says
    // of it ("the X11 driver cannot go on"). Throws as std::thread does when no thread can
    // start (std::system_error), or std::bad_alloc.
    DriverThread(std::string what, std::function<void()> work);
    // Joins the thread, whose work must have been asked to return.
    ~DriverThread();
    DriverThread(DriverThread&&) = default;
    DriverThread& operator=(DriverThread&&) = default;

    // Waits for the work to return and then joins the thread, as the process ends: at most a
    // second, since the work may be stuck writing to a display that takes nothing more (the
    // process goes regardless). Does nothing on the thread itself, or once it is joined.
    void WaitForEnd();
    // Waits for the work to return however long it takes, and joins the thread.
    void Join();

private:
    struct End {
        std::mutex mutex;
        std::condition_variable reached;
        bool reachedEnd = false;  // guarded by mutex: the work has returned
    };
    bool Joinable() const;
    std::shared_ptr<End> end_;
    std::thread thread_;
};

}  // namespace winlayer
