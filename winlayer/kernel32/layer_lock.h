// The one lock behind all of the layer's window, queue and thread state.
//
// Every record of the layer (threads, queues, windows, menus, device contexts) is read and
// written under this lock. It is never held while a window procedure, a thread's start routine
// or a driver's input report runs, so no program code ever runs under it.
#pragma once

#include <mutex>

namespace winlayer {

using LayerLock = std::unique_lock<std::mutex>;

std::mutex& LayerMutex();

inline LayerLock LockLayer() { return LayerLock(LayerMutex()); }

}  // namespace winlayer
