// Terminal input bytes to keys, mouse clicks and focus reports. Pure: the driver feeds it what it reads and
// tells it when no more bytes came for a while.
//
// A lone Escape byte and the first byte of an escape sequence look the same; a sequence arrives
// in one burst, a key press does not, so Escape left pending is a key only once the driver
// says the input has been quiet (Flush).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace winlayer {

struct InputEvent {
    enum class Kind {
        Key,           // virtualKey, withAlt
        Interrupt,     // Ctrl+C: raw mode reads it as a byte instead of raising SIGINT
        Suspend,       // Ctrl+Z: read as a byte instead of raising SIGTSTP
        MousePress,    // button (0 left, 1 middle, 2 right), column, row: zero-based cells
        MouseRelease,
        MouseMotion,   // column, row; button as held (3: none)
        FocusIn,       // the terminal has the focus again ("CSI I", once asked for)
        FocusOut,      // and has lost it ("CSI O")
    };
    Kind kind = Kind::Key;
    UINT virtualKey = 0;
    bool withAlt = false;
    int button = 0;
    int column = 0;
    int row = 0;
    bool operator==(const InputEvent&) const = default;
};

class InputDecoder {
public:
    // Decodes what `bytes` complete; keeps an unfinished sequence for the next call. With
    // `skipPlainText`, printable ASCII outside any sequence gives no keys: text the core would
    // drop anyway, a flood of it having filled the window's queue, is passed over unread.
    void Feed(std::string_view bytes, std::vector<InputEvent>& events, bool skipPlainText = false);
    // Whether bytes are waiting for the rest of a sequence.
    bool Pending() const { return !pending_.empty(); }
    // The input went quiet: a pending Escape (or Escape and one byte) is a key after all;
    // an unfinished longer sequence is dropped.
    void Flush(std::vector<InputEvent>& events);

private:
    std::string pending_;
};

}  // namespace winlayer
