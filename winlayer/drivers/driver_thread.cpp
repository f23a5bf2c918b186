/*
 * Runs a driver's work on a std::thread and notes its return in a flag shared with the owner,
 * since std::thread has no join with a time limit: WaitForEnd waits on the flag and joins only
 * once it is set, while Join waits without bound.
 */
#include "drivers/driver_thread.h"

#include <chrono>
#include <utility>

#include "user32/driver.h"  // the layer's rule for exhaustion

namespace winlayer {

DriverThread::DriverThread(std::string what, std::function<void()> work) : end_(std::make_shared<End>())
{
    thread_ = std::thread([end = end_, what = std::move(what), work = std::move(work)] {
        EndingProcessOnExhaustion(what, work);
        std::lock_guard lock(end->mutex);
        end->reachedEnd = true;
        end->reached.notify_all();
    });
}

DriverThread::~DriverThread() { Join(); }

bool DriverThread::Joinable() const { return thread_.joinable() && thread_.get_id() != std::this_thread::get_id(); }

void DriverThread::WaitForEnd()
{
    constexpr std::chrono::seconds bound{1};
    // Comes before any use of end_, which is null in a default-constructed object.
    if (!Joinable()) {
        return;
    }
    std::unique_lock lock(end_->mutex);
    if (end_->reached.wait_for(lock, bound, [this] { return end_->reachedEnd; })) {
        lock.unlock();
        thread_.join();
    }
}

void DriverThread::Join()
{
    if (Joinable()) {
        thread_.join();
    }
}

}  // namespace winlayer
