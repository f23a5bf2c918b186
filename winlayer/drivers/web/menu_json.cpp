/*
 * Turns a menu into JSON by recursion. MenuJson has ShownMenuOf build the tree of shown items, and
 * AppendItems writes one level of it, calling itself for each pop-up. All of it is appended to the
 * one string passed down.
 */
#include "drivers/web/menu_json.h"

#include <cstdio>

#include "drivers/shown_menu.h"

namespace winlayer {
namespace {

struct NoPlace {};
using Item = ShownMenuItem<NoPlace>;

void AppendString(std::string& out, const std::string& ansi)
{
    out += '"';
    for (const char c : AnsiToUtf8(ansi)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters and the terminator. The casts keep UTF-8 bytes of 0x80 and up,
            // negative where char is signed, out of this branch.
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendItems(std::string& out, const std::vector<Item>& items)
{
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (i > 0) {
            out += ',';
        }
        out += "{\"label\":";
        AppendString(out, item.label);
        out += ",\"shortcut\":";
        AppendString(out, item.shortcut);
        out += ",\"id\":" + std::to_string(item.id);
        out += std::string(",\"separator\":") + (item.separator ? "true" : "false");
        out += std::string(",\"grayed\":") + (item.grayed ? "true" : "false");
        out += std::string(",\"disabled\":") + (item.disabled ? "true" : "false");
        out += std::string(",\"checked\":") + (item.checked ? "true" : "false");
        if (item.opensPopup) {
            out += ",\"popup\":";
            AppendItems(out, item.popup);
        }
        out += '}';
    }
    out += ']';
}

}  // namespace

std::string MenuJson(const Menu& bar)
{
    std::string out;
    AppendItems(out, ShownMenuOf<NoPlace>(bar));
    return out;
}

}  // namespace winlayer
