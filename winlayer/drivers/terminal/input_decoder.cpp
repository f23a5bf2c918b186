#include "drivers/terminal/input_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "user32/driver.h"

namespace winlayer {
namespace {

constexpr char kEscape = 0x1B;
// Longer than any sequence a terminal sends; a run past it is noise and is dropped.
constexpr std::size_t kLongestSequence = 64;

InputEvent Key(UINT virtualKey, bool withAlt) { return InputEvent{InputEvent::Kind::Key, virtualKey, withAlt}; }

// The virtual key of a byte typed on its own, or 0 for one the layer does not report.
UINT KeyOfByte(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z') {
        return 'A' + (byte - 'a');
    }
    if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
        return byte;
    }
    switch (byte) {
    case ' ': return VK_SPACE;
    case '\r':
    case '\n': return VK_RETURN;
    case '\t': return 0x09;  // VK_TAB
    case 0x08:
    case 0x7F: return 0x08;  // VK_BACK
    case 0x1B: return VK_ESCAPE;
    default: return 0;
    }
}

// The function key of "CSI n ~", or 0.
UINT KeyOfTildeCode(int code)
{
    switch (code) {
    case 11: case 12: case 13: case 14: return static_cast<UINT>(0x70 + code - 11);  // VK_F1..VK_F4
    case 15: return 0x74;                                                           // VK_F5
    case 17: case 18: case 19: case 20: case 21: return static_cast<UINT>(0x75 + code - 17);  // VK_F6..VK_F10
    case 23: case 24: return static_cast<UINT>(0x7A + code - 23);                   // VK_F11, VK_F12
    default: return 0;
    }
}

// F1..F4 as "SS3 P".."SS3 S" or "CSI 1;m P", or 0.
UINT KeyOfPqrs(char final) { return final >= 'P' && final <= 'S' ? static_cast<UINT>(0x70 + (final - 'P')) : 0; }

// The arrow keys of "CSI A".."CSI D" and "SS3 A".."SS3 D", or 0.
UINT KeyOfArrow(char final)
{
    switch (final) {
    case 'A': return VK_UP;
    case 'B': return VK_DOWN;
    case 'C': return VK_RIGHT;
    case 'D': return VK_LEFT;
    default: return 0;
    }
}

// The length of the UTF-8 character that `lead` starts: 1 for a stray byte.
std::size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    return lead >= 0xC0 ? 2 : 1;
}

struct Csi {
    char prefix = 0;  // a private-parameter marker such as '<' or '?', or 0
    std::vector<int> parameters;
    char final = 0;
};

// The parameter `index`, or `absent` when it is missing or empty.
int Parameter(const Csi& csi, std::size_t index, int absent)
{
    return index < csi.parameters.size() && csi.parameters[index] >= 0 ? csi.parameters[index] : absent;
}

// xterm's modifier parameter is 1 + a bit mask: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
bool AltOf(int modifier) { return modifier > 1 && ((modifier - 1) & (2 | 8)) != 0; }

void DecodeCsi(const Csi& csi, std::vector<InputEvent>& events)
{
    if (csi.prefix == '<' && (csi.final == 'M' || csi.final == 'm') && csi.parameters.size() == 3) {
        const int code = Parameter(csi, 0, 0);
        // The wheel (64) is not reported; motion (32) is, apart from clicks.
        if ((code & 64) != 0) {
            return;
        }
        const bool motion = (code & 32) != 0;
        InputEvent event{motion                ? InputEvent::Kind::MouseMotion
                         : csi.final == 'M'    ? InputEvent::Kind::MousePress
                                               : InputEvent::Kind::MouseRelease};
        event.button = code & 3;
        event.column = Parameter(csi, 1, 1) - 1;
        event.row = Parameter(csi, 2, 1) - 1;
        events.push_back(event);
        return;
    }
    if (csi.prefix != 0) {
        return;
    }
    if ((csi.final == 'I' || csi.final == 'O') && csi.parameters.size() == 1 && csi.parameters[0] < 0) {
        events.push_back(InputEvent{csi.final == 'I' ? InputEvent::Kind::FocusIn : InputEvent::Kind::FocusOut});
        return;
    }
    UINT key = 0;
    int modifier = 1;
    if (csi.final == '~') {
        key = KeyOfTildeCode(Parameter(csi, 0, 0));
        modifier = Parameter(csi, 1, 1);
    } else if (csi.final >= 'P' && csi.final <= 'S') {
        key = KeyOfPqrs(csi.final);
        modifier = Parameter(csi, 1, 1);
    } else if (const UINT arrow = KeyOfArrow(csi.final); arrow != 0) {
        key = arrow;
        modifier = Parameter(csi, 1, 1);
    }
    if (key != 0) {
        events.push_back(Key(key, AltOf(modifier)));
    }
}

// The old X10 mouse report, "CSI M" and three bytes of button, column and row plus 32.
void DecodeX10Mouse(std::string_view report, std::vector<InputEvent>& events)
{
    const int code = static_cast<unsigned char>(report[0]) - 32;
    if ((code & (32 | 64)) != 0) {
        return;
    }
    InputEvent event{(code & 3) == 3 ? InputEvent::Kind::MouseRelease : InputEvent::Kind::MousePress};
    event.button = (code & 3) == 3 ? 0 : code & 3;
    event.column = static_cast<unsigned char>(report[1]) - 33;
    event.row = static_cast<unsigned char>(report[2]) - 33;
    events.push_back(event);
}

// Decodes the control sequence after "ESC [" at the start of `rest`; returns the bytes it
// takes (after the "ESC ["), or nothing when it is not complete yet.
std::optional<std::size_t> DecodeCsiAt(std::string_view rest, std::vector<InputEvent>& events)
{
    if (!rest.empty() && rest[0] == 'M') {
        if (rest.size() < 4) {
            return std::nullopt;
        }
        DecodeX10Mouse(rest.substr(1, 3), events);
        return 4;
    }
    Csi csi;
    std::size_t i = 0;
    if (i < rest.size() && rest[i] >= 0x3C && rest[i] <= 0x3F) {
        csi.prefix = rest[i++];
    }
    int current = -1;
    for (; i < rest.size(); ++i) {
        const auto byte = static_cast<unsigned char>(rest[i]);
        if (byte >= '0' && byte <= '9') {
            current = std::min((current < 0 ? 0 : current) * 10 + (byte - '0'), 100000);
        } else if (byte == ';' || byte == ':') {
            csi.parameters.push_back(current);
            current = -1;
        } else if (byte >= 0x20 && byte <= 0x3F) {
            // Intermediate bytes and other parameter bytes: nothing this decoder reports uses them.
        } else if (byte >= 0x40 && byte <= 0x7E) {
            csi.parameters.push_back(current);
            csi.final = static_cast<char>(byte);
            DecodeCsi(csi, events);
            return i + 1;
        } else {
            // Not part of a control sequence: the one before it was cut short and is dropped.
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& events, bool skipPlainText)
{
    pending_.append(bytes);
    std::size_t at = 0;
    const std::string_view input = pending_;
    const auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
    while (at < input.size()) {
        if (skipPlainText) {
            at = static_cast<std::size_t>(std::find_if_not(input.begin() + static_cast<std::ptrdiff_t>(at),
                                                           input.end(), plain) -
                                          input.begin());
            if (at == input.size()) {
                break;
            }
        }
        const std::string_view rest = input.substr(at);
        const auto byte = static_cast<unsigned char>(rest[0]);
        std::size_t taken = 0;
        if (byte == kEscape) {
            if (rest.size() < 2) {
                break;  // Escape, or the start of a sequence: Flush decides
            }
            const char next = rest[1];
            if (next == '[') {
                if (const auto sequence = DecodeCsiAt(rest.substr(2), events)) {
                    taken = *sequence + 2;
                } else if (rest.size() > kLongestSequence) {
                    taken = rest.size();
                }
            } else if (next == 'O') {
                if (rest.size() >= 3) {
                    if (const UINT key = KeyOfPqrs(rest[2]) | KeyOfArrow(rest[2]); key != 0) {
                        events.push_back(Key(key, false));
                    } else if (rest[2] == 'M') {
                        events.push_back(Key(VK_RETURN, false));  // keypad Enter
                    }
                    taken = 3;
                }
            } else if (next == kEscape) {
                // Escape pressed twice: the first is a key of its own.
                events.push_back(Key(VK_ESCAPE, false));
                taken = 1;
            } else if (next == 0x03) {
                events.push_back(InputEvent{InputEvent::Kind::Interrupt});
                taken = 2;
            } else {
                // Alt held: the terminal puts Escape before the key.
                const std::size_t length = Utf8Length(static_cast<unsigned char>(next));
                if (rest.size() >= 1 + length) {
                    if (const UINT key = length == 1 ? KeyOfByte(static_cast<unsigned char>(next)) : 0; key != 0) {
                        events.push_back(Key(key, true));
                    }
                    taken = 1 + length;
                }
            }
            if (taken == 0) {
                break;
            }
        } else if (byte == 0x03) {
            events.push_back(InputEvent{InputEvent::Kind::Interrupt});
            taken = 1;
        } else if (byte == 0x1A) {
            events.push_back(InputEvent{InputEvent::Kind::Suspend});
            taken = 1;
        } else if (byte >= 0x80) {
            // Text beyond ASCII has no virtual key here; it is taken whole so that its bytes
            // are not read as keys.
            const std::size_t length = Utf8Length(byte);
            if (rest.size() < length) {
                break;
            }
            taken = length;
        } else {
            if (const UINT key = KeyOfByte(byte); key != 0) {
                events.push_back(Key(key, false));
            }
            taken = 1;
        }
        at += taken;
    }
    pending_.erase(0, at);
}

void InputDecoder::Flush(std::vector<InputEvent>& events)
{
    if (pending_ == "\x1b") {
        events.push_back(Key(VK_ESCAPE, false));
    } else if (pending_.size() == 2 && pending_[0] == kEscape) {
        // Alt with '[' or 'O', which begin sequences too.
        if (const UINT key = KeyOfByte(static_cast<unsigned char>(pending_[1])); key != 0) {
            events.push_back(Key(key, true));
        }
    }
    pending_.clear();
}

}  // namespace winlayer
