/*
 * Polls the observer in two steps that must keep this order, first for a window of the process and
 * then for its title, since the title is read through the window found first.
 */
#include "shown_program.h"

#include "common/program_caption.h"

namespace x11_tests {

::testing::AssertionResult WaitForCaptionedWindow(XObserver& observer, long pid, const std::string& size,
                                                  Window& window)
{
    if (!WaitFor([&] { return (window = observer.TopLevelOfProcess(pid)) != 0; })) {
        return ::testing::AssertionFailure() << "the program mapped no window";
    }
    if (!WaitFor([&] {
            const auto caption = plasma_tests::ParseCaption(observer.Utf8Title(window));
            // A caption of the right size without a rate keeps the wait going.
            return caption && caption->size == size && caption->rate;
        })) {
        return ::testing::AssertionFailure() << "the title is \"" << observer.Utf8Title(window) << "\"";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace x11_tests
