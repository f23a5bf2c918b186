// A Wayland compositor that offers some globals and does nothing with them: for the program's
// choice of display when a compositor lacks what its windows need. It listens on the socket
// BARE_SOCKET names in XDG_RUNTIME_DIR and offers the globals BARE_GLOBALS lists (wl_compositor,
// wl_shm, xdg_wm_base, separated by spaces), until it is killed.
#include <wayland-server.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "xdg-shell-server.h"

namespace {

// A resource that handles no request: the program looks at the globals and goes.
void BindNothing(wl_client* client, void* interface, std::uint32_t version, std::uint32_t id)
{
    wl_resource_create(client, static_cast<const wl_interface*>(interface), static_cast<int>(version), id);
}

}  // namespace

int main()
{
    const char* socket = std::getenv("BARE_SOCKET");
    const char* globals = std::getenv("BARE_GLOBALS");
    if (socket == nullptr || globals == nullptr) {
        std::fprintf(stderr, "bare_compositor: BARE_SOCKET and BARE_GLOBALS say what to offer where\n");
        return 2;
    }
    wl_display* display = wl_display_create();
    if (display == nullptr || wl_display_add_socket(display, socket) != 0) {
        std::fprintf(stderr, "bare_compositor: cannot listen on %s\n", socket);
        return 1;
    }
    std::istringstream names(globals);
    for (std::string global; names >> global;) {
        const wl_interface* interface = global == "wl_compositor" ? &wl_compositor_interface
                                        : global == "wl_shm"      ? &wl_shm_interface
                                        : global == "xdg_wm_base" ? &xdg_wm_base_interface
                                                                  : nullptr;
        if (interface == nullptr || wl_global_create(display, interface, 1, const_cast<wl_interface*>(interface), BindNothing) == nullptr) {
            std::fprintf(stderr, "bare_compositor: cannot offer %s\n", global.c_str());
            return 1;
        }
    }
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
