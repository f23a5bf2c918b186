#include "user32/input_bound.h"

#include <algorithm>

#include "user32/menu_constants.h"

namespace winlayer {

using Kind = InputRecord::Kind;

bool OnlyTypes(UINT virtualKey, bool withAlt)
{
    switch (virtualKey) {
    case VK_ESCAPE:
    case VK_F10:
    case VK_MENU:
    case VK_RETURN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return false;
    default:
        return !withAlt;
    }
}

bool OnlyTypes(const InputRecord& report) { return report.kind == Kind::Key && OnlyTypes(report.code, report.withAlt); }

namespace {

bool IsMotion(const InputRecord& report)
{
    return report.kind == Kind::MenuPointer && report.action == input::PointerAction::Motion;
}

// A change of the window's place or activation: never refused, since the display waits for the
// core's answer to its place and must not lose its activation; the display's own pace bounds
// how many come.
bool OfTheWindowsState(const InputRecord& report)
{
    switch (report.kind) {
    case Kind::ClientArea:
    case Kind::FrameDragged:
    case Kind::CaptionDragged:
    case Kind::CancelMode:
    case Kind::Deactivated:
    case Kind::Activated:
        return true;
    default:
        return false;
    }
}

// A key press the same as the one queued last: a key held down, or a flood of one key.
bool RepeatsTheLastKey(const std::deque<InputRecord>& queue, const InputRecord& report)
{
    const auto press =
        std::find_if(queue.rbegin(), queue.rend(), [](const InputRecord& queued) { return !queued.release; });
    return report.kind == Kind::Key && !report.release && press != queue.rend() && press->kind == Kind::Key &&
           press->window == report.window && press->code == report.code && press->withAlt == report.withAlt;
}

// Drops the oldest key that only types, its press with its release; false when there is none.
bool DropOldestTyping(std::deque<InputRecord>& queue)
{
    const auto oldest =
        std::find_if(queue.begin(), queue.end(), [](const InputRecord& report) { return OnlyTypes(report); });
    if (oldest == queue.end()) {
        return false;
    }
    auto last = oldest + 1;
    if (!oldest->release && last != queue.end() && last->kind == Kind::Key && last->release &&
        last->code == oldest->code) {
        ++last;
    }
    queue.erase(oldest, last);
    return true;
}

}  // namespace

Admission AdmitInput(std::deque<InputRecord>& queue, std::span<const InputRecord> reports)
{
    const bool full = queue.size() + reports.size() > kQueuedInputLimit;
    if (full && reports.size() == 1 && IsMotion(reports.front()) && IsMotion(queue.back()) &&
        queue.back().window == reports.front().window) {
        queue.back() = reports.front();
        return Admission::Queued;
    }
    if (full && (OnlyTypes(reports.front()) || RepeatsTheLastKey(queue, reports.front()))) {
        return Admission::Dropped;
    }
    while (queue.size() + reports.size() > kQueuedInputLimit && !DropOldestTyping(queue)) {
        if (!OfTheWindowsState(reports.front())) {
            return Admission::Refused;
        }
        break;  // taken beyond the bound
    }
    queue.insert(queue.end(), reports.begin(), reports.end());
    return Admission::Queued;
}

}  // namespace winlayer
