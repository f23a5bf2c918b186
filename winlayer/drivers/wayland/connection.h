// The driver's connection to the Wayland compositor and the globals it offers: what must be
// there for a window (wl_compositor, wl_shm, xdg_wm_base) and what is used where it is (the
// seat, the outputs and their scales, server-side decorations, viewports, fractional scales).
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace winlayer {

class WaylandConnection;

// A screen of the compositor: its scale, the size of its current mode in pixels.
struct WaylandOutput {
    WaylandConnection* connection = nullptr;
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the registry's
    int scale = 1;
    int pendingScale = 1;  // until its "done"
    int modeWidth = 0;
    int modeHeight = 0;
};

class WaylandConnection {
public:
    // Connected to the compositor WAYLAND_SOCKET or WAYLAND_DISPLAY names, with its globals, or
    // null with the reason in `whyNot` (a phrase that fits after "but").
    static std::unique_ptr<WaylandConnection> Open(std::string& whyNot);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* Display() const { return display_; }
    // The compositor's name for messages: "'wayland-1'", or "on WAYLAND_SOCKET".
    const std::string& Name() const { return name_; }

    wl_compositor* compositor = nullptr;
    std::uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;  // bound by BindSeat, once its events have somewhere to go
    zxdg_decoration_manager_v1* decorationManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
    std::vector<std::unique_ptr<WaylandOutput>> outputs;

    // Called on the driver thread when an output's scale or mode changed, or an output came or
    // went.
    std::function<void()> outputsChanged;

    // Binds the compositor's first seat, if it has one, with `listener`.
    void BindSeat(const wl_seat_listener& listener, void* data);

    WaylandOutput* FindOutput(wl_output* output) const;
    // The largest scale of any output: what a window not yet on any is drawn at.
    int LargestScale() const;

private:
    WaylandConnection(wl_display* display, std::string name);
    void Bind(std::uint32_t name, const char* interface, std::uint32_t version);
    void Remove(std::uint32_t name);
    void AddOutput(std::uint32_t name, std::uint32_t version);

    static const wl_registry_listener kRegistryListener;
    static const wl_output_listener kOutputListener;
    static const xdg_wm_base_listener kWmBaseListener;

    wl_display* display_;
    std::string name_;
    wl_registry* registry_ = nullptr;
    std::uint32_t seatName_ = 0;  // the registry's name of the first seat, 0 for none
    std::uint32_t seatVersion_ = 0;
};

}  // namespace winlayer
