// Exact message sequences, as conformance suites of Win32 write them: a table of the messages a
// window procedure must get, each with how it comes and, where the table says so, its wParam
// and lParam, compared with what the recording procedure saw. A missing, extra, duplicated or
// reordered message fails, and the failure shows the whole record beside the table.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "message_log.h"
#include "user32/menu_constants.h"

namespace layer_test {

enum SequenceFlag : unsigned {
    sent = kSent,              // must have come as a direct call
    posted = kPosted,          // must have come from the queue
    defwinproc = kDefWinProc,  // must have come while DefWindowProcA ran (and without: not)
    optional = 8,              // may be missing
    wparam = 16,               // wParam must be the table's
    lparam = 32,               // lParam must be the table's
};

struct Expected {
    UINT message;
    unsigned flags = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Messages of Win32's size-move loop that the program never names (so windows.h leaves them
// out) and the layer, which has no such loop, never sends: tables name them as optional.
constexpr UINT kSizingMessage = 0x0214;  // WM_SIZING
constexpr UINT kMovingMessage = 0x0216;  // WM_MOVING

inline const char* MessageName(UINT message)
{
    switch (message) {
    case kSizingMessage: return "WM_SIZING";
    case kMovingMessage: return "WM_MOVING";
#define LAYER_TEST_NAME(m) \
    case m: return #m;
        LAYER_TEST_NAME(WM_CREATE) LAYER_TEST_NAME(WM_DESTROY) LAYER_TEST_NAME(WM_MOVE) LAYER_TEST_NAME(WM_SIZE)
        LAYER_TEST_NAME(WM_ACTIVATE) LAYER_TEST_NAME(WM_SETFOCUS) LAYER_TEST_NAME(WM_KILLFOCUS)
        LAYER_TEST_NAME(WM_SETTEXT) LAYER_TEST_NAME(WM_GETTEXT) LAYER_TEST_NAME(WM_GETTEXTLENGTH)
        LAYER_TEST_NAME(WM_PAINT) LAYER_TEST_NAME(WM_CLOSE) LAYER_TEST_NAME(WM_ERASEBKGND)
        LAYER_TEST_NAME(WM_SHOWWINDOW) LAYER_TEST_NAME(WM_ACTIVATEAPP) LAYER_TEST_NAME(WM_GETMINMAXINFO)
        LAYER_TEST_NAME(WM_WINDOWPOSCHANGING) LAYER_TEST_NAME(WM_WINDOWPOSCHANGED) LAYER_TEST_NAME(WM_NCCREATE)
        LAYER_TEST_NAME(WM_NCDESTROY) LAYER_TEST_NAME(WM_NCCALCSIZE) LAYER_TEST_NAME(WM_NCACTIVATE)
        LAYER_TEST_NAME(WM_NCLBUTTONDOWN) LAYER_TEST_NAME(WM_KEYDOWN) LAYER_TEST_NAME(WM_KEYUP)
        LAYER_TEST_NAME(WM_CHAR) LAYER_TEST_NAME(WM_SYSKEYDOWN) LAYER_TEST_NAME(WM_SYSKEYUP)
        LAYER_TEST_NAME(WM_SYSCHAR) LAYER_TEST_NAME(WM_COMMAND) LAYER_TEST_NAME(WM_SYSCOMMAND)
        LAYER_TEST_NAME(WM_INITMENU) LAYER_TEST_NAME(WM_INITMENUPOPUP) LAYER_TEST_NAME(WM_MENUSELECT)
        LAYER_TEST_NAME(WM_UNINITMENUPOPUP) LAYER_TEST_NAME(WM_ENTERMENULOOP) LAYER_TEST_NAME(WM_EXITMENULOOP)
        LAYER_TEST_NAME(WM_ENTERSIZEMOVE) LAYER_TEST_NAME(WM_EXITSIZEMOVE) LAYER_TEST_NAME(WM_CANCELMODE)
#undef LAYER_TEST_NAME
    default: return nullptr;
    }
}

inline std::string Describe(UINT message, unsigned flags, WPARAM wParam, LPARAM lParam, bool showParams)
{
    char line[160];
    const char* name = MessageName(message);
    std::string text = name != nullptr ? name : "message " + std::to_string(message);
    text += (flags & posted) != 0 ? " posted" : (flags & sent) != 0 ? " sent" : "";
    text += (flags & defwinproc) != 0 ? " defwinproc" : "";
    text += (flags & optional) != 0 ? " optional" : "";
    if (showParams) {
        std::snprintf(line, sizeof line, "  wParam %#lx lParam %#lx", static_cast<unsigned long>(wParam),
                      static_cast<unsigned long>(lParam));
        text += line;
    }
    return text;
}

inline bool Matches(const Expected& expected, const Logged& seen)
{
    const unsigned how = expected.flags & (sent | posted);
    return expected.message == seen.message && (how == 0 || (seen.arrival & how) != 0) &&
           ((expected.flags & defwinproc) != 0) == ((seen.arrival & kDefWinProc) != 0) &&
           ((expected.flags & wparam) == 0 || expected.wParam == seen.wParam) &&
           ((expected.flags & lparam) == 0 || expected.lParam == seen.lParam);
}

inline ::testing::AssertionResult MatchesSequence(const std::vector<Logged>& log, const std::vector<Expected>& table)
{
    std::size_t next = 0;
    std::size_t at = 0;
    while (at < log.size() && next < table.size()) {
        if (Matches(table[next], log[at])) {
            ++next;
            ++at;
        } else if ((table[next].flags & optional) != 0) {
            ++next;
        } else {
            break;
        }
    }
    while (next < table.size() && (table[next].flags & optional) != 0 && at == log.size()) {
        ++next;
    }
    if (next == table.size() && at == log.size()) {
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    failure << "the messages differ from the table at record entry " << at << ", table entry " << next
            << "\nrecorded:\n";
    for (std::size_t i = 0; i < log.size(); ++i) {
        const Logged& seen = log[i];
        failure << (i == at ? " >> " : "    ") << Describe(seen.message, seen.arrival, seen.wParam, seen.lParam, true)
                << "\n";
    }
    failure << "table:\n";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Expected& e = table[i];
        failure << (i == next ? " >> " : "    ")
                << Describe(e.message, e.flags, e.wParam, e.lParam, (e.flags & (wparam | lparam)) != 0) << "\n";
    }
    return failure;
}

}  // namespace layer_test

// Checks the record against the table; a mismatch is reported at the line of the check.
#define EXPECT_SEQUENCE(log, ...)                                                        \
    do {                                                                                 \
        const ::testing::AssertionResult sequenceResult_ =                               \
            ::layer_test::MatchesSequence((log), std::vector<::layer_test::Expected>(__VA_ARGS__)); \
        if (!sequenceResult_) {                                                          \
            ADD_FAILURE_AT(__FILE__, __LINE__) << sequenceResult_.message();             \
        }                                                                                \
    } while (false)
