/*
 * Connects to the Wayland compositor, binds the globals it announces and keeps track of its
 * outputs. Open installs the registry listener and makes two round trips, during which the
 * callbacks hand each global to Bind, then checks that the required ones arrived. The seat is
 * merely noted there and bound later through BindSeat, with the caller's listener. Callbacks find
 * their object through a raw data pointer, so the connection and each output must keep their
 * address while their proxies exist. Changes to the outputs are passed on through outputsChanged,
 * when it is set.
 */
#include "drivers/wayland/connection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "drivers/quoted_text.h"

namespace winlayer {
namespace {

// The version of each global the driver speaks: the lower of this and what is offered.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kShmVersion = 1;
constexpr std::uint32_t kWmBaseVersion = 5;
constexpr std::uint32_t kSeatVersion = 7;
constexpr std::uint32_t kOutputVersion = 2;

// Binding above the offered version is a protocol error, hence the minimum: a seat offered at 9 is
// bound at 7, one offered at 5 stays at 5. The cast is unchecked, so T must be the type that
// belongs to `interface`.
template <typename T>
T* BindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
              std::uint32_t spoken)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, spoken)));
}

// What names the compositor for messages, and whether anything does.
std::string CompositorName()
{
    // WAYLAND_SOCKET comes first because wl_display_connect(nullptr) prefers it too. An empty
    // result means neither variable is set, and Open then gives up without trying the library's
    // default socket name.
    const char* socket = std::getenv("WAYLAND_SOCKET");
    if (socket != nullptr && *socket != 0) {
        return "on WAYLAND_SOCKET";
    }
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display != nullptr && *display != 0 ? QuotedForMessage(display) : std::string();
}

}  // namespace

// The compositor announces globals that appear later in the same way, so Bind and Remove can also
// run after Open has returned, whenever events are dispatched.
const wl_registry_listener WaylandConnection::kRegistryListener = {
    .global = [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
        static_cast<WaylandConnection*>(data)->Bind(name, interface, version);
    },
    .global_remove = [](void* data, wl_registry*, std::uint32_t name) {
        static_cast<WaylandConnection*>(data)->Remove(name);
    },
};

// A new scale waits in pendingScale until done arrives, while the mode is stored at once. Done and
// scale exist from version 2, so an output bound at version 1 keeps its initial scale. Name and
// description came after the version bound here, and have handlers just to fill the table.
const wl_output_listener WaylandConnection::kOutputListener = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   const char*, const char*, std::int32_t) {},
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
            // An output may list several modes; those not flagged as current are ignored.
            if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
                auto* output = static_cast<WaylandOutput*>(data);
                output->modeWidth = width;
                output->modeHeight = height;
            }
        },
    .done =
        [](void* data, wl_output*) {
            auto* output = static_cast<WaylandOutput*>(data);
            // Values below 1 are raised to 1. The callback runs when the scale differs from the
            // last one applied, so a done that brings just a new mode does not trigger it.
            const int scale = std::max(1, output->pendingScale);
            if (scale != output->scale) {
                output->scale = scale;
                if (output->connection->outputsChanged) {
                    output->connection->outputsChanged();
                }
            }
        },
    .scale = [](void* data, wl_output*, std::int32_t factor) { static_cast<WaylandOutput*>(data)->pendingScale = factor; },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// A client that leaves pings unanswered may be treated as hung, so events must be dispatched
// regularly for this reply to go out.
const xdg_wm_base_listener WaylandConnection::kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// Returns null on failure with the reason in whyNot, which is left untouched on success.
std::unique_ptr<WaylandConnection> WaylandConnection::Open(std::string& whyNot)
{
    std::string name = CompositorName();
    if (name.empty()) {
        whyNot = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        whyNot = "cannot connect to the Wayland compositor " + name + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    // From here the connection owns the display, so each failing return below also destroys the
    // proxies and disconnects. The name has been moved into it, so later messages read name_.
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display, std::move(name)));
    connection->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(connection->registry_, &kRegistryListener, connection.get());
    // The first round trip brings the globals, the second the outputs' and the seat's details.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        whyNot = "the Wayland compositor " + connection->name_ + " closed the connection";
        return nullptr;
    }
    // Names the first required global that is absent. The seat, decorations, viewporter and
    // fractional scaling are optional and may stay unbound.
    const char* missing = connection->compositor == nullptr ? "wl_compositor"
                          : connection->shm == nullptr      ? "wl_shm (shared-memory buffers)"
                          : connection->wmBase == nullptr   ? "xdg_wm_base (xdg-shell windows)"
                                                            : nullptr;
    if (missing != nullptr) {
        whyNot = "the Wayland compositor " + connection->name_ + " offers no " + missing;
        return nullptr;
    }
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display, std::string name) : display_(display), name_(std::move(name))
{
}

// Proxies go before the display they belong to. The null checks matter because Open can drop a
// connection with few globals bound. Windows made through wmBase must be gone by now, since
// xdg-shell forbids destroying it while its surfaces live.
WaylandConnection::~WaylandConnection()
{
    for (const auto& output : outputs) {
        wl_output_destroy(output->output);
    }
    if (fractionalScaleManager != nullptr) {
        wp_fractional_scale_manager_v1_destroy(fractionalScaleManager);
    }
    if (viewporter != nullptr) {
        wp_viewporter_destroy(viewporter);
    }
    if (decorationManager != nullptr) {
        zxdg_decoration_manager_v1_destroy(decorationManager);
    }
    if (seat != nullptr) {
        wl_seat_destroy(seat);
    }
    if (wmBase != nullptr) {
        xdg_wm_base_destroy(wmBase);
    }
    if (shm != nullptr) {
        wl_shm_destroy(shm);
    }
    if (compositor != nullptr) {
        wl_compositor_destroy(compositor);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    wl_display_disconnect(display_);
}

// The null checks make the first announcement of a global win and ignore duplicates; outputs are
// the exception, each being added.
void WaylandConnection::Bind(std::uint32_t name, const char* interface, std::uint32_t version)
{
    const std::string_view which = interface;
    if (which == wl_compositor_interface.name && compositor == nullptr) {
        compositor = BindGlobal<wl_compositor>(registry_, name, wl_compositor_interface, version, kCompositorVersion);
        // Keeps the version really bound: 4 when the compositor offers 6.
        compositorVersion = std::min(version, kCompositorVersion);
    } else if (which == wl_shm_interface.name && shm == nullptr) {
        shm = BindGlobal<wl_shm>(registry_, name, wl_shm_interface, version, kShmVersion);
    } else if (which == xdg_wm_base_interface.name && wmBase == nullptr) {
        wmBase = BindGlobal<xdg_wm_base>(registry_, name, xdg_wm_base_interface, version, kWmBaseVersion);
        xdg_wm_base_add_listener(wmBase, &kWmBaseListener, this);
    } else if (which == wl_seat_interface.name && seatName_ == 0) {
        // Binding now would start the seat's events before the caller has a listener for them. A
        // name of 0 means no seat has been announced.
        seatName_ = name;
        seatVersion_ = version;
    } else if (which == wl_output_interface.name) {
        AddOutput(name, version);
    } else if (which == zxdg_decoration_manager_v1_interface.name && decorationManager == nullptr) {
        decorationManager =
            BindGlobal<zxdg_decoration_manager_v1>(registry_, name, zxdg_decoration_manager_v1_interface, version, 1);
    } else if (which == wp_viewporter_interface.name && viewporter == nullptr) {
        viewporter = BindGlobal<wp_viewporter>(registry_, name, wp_viewporter_interface, version, 1);
    } else if (which == wp_fractional_scale_manager_v1_interface.name && fractionalScaleManager == nullptr) {
        fractionalScaleManager = BindGlobal<wp_fractional_scale_manager_v1>(
            registry_, name, wp_fractional_scale_manager_v1_interface, version, 1);
    }
}

void WaylandConnection::AddOutput(std::uint32_t name, std::uint32_t version)
{
    // Allocated on the heap so that the pointer given to the listener stays valid when ownership
    // moves into outputs.
    auto output = std::make_unique<WaylandOutput>();
    output->connection = this;
    output->name = name;
    output->output = BindGlobal<wl_output>(registry_, name, wl_output_interface, version, kOutputVersion);
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    outputs.push_back(std::move(output));
    // None of the new output's events have been dispatched yet, so its mode and scale are still
    // the initial values.
    if (outputsChanged) {
        outputsChanged();
    }
}

// Names of globals other than outputs match nothing here and are ignored.
void WaylandConnection::Remove(std::uint32_t name)
{
    auto gone = std::find_if(outputs.begin(), outputs.end(), [name](const auto& output) { return output->name == name; });
    if (gone == outputs.end()) {
        return;
    }
    // The proxy goes first because erasing frees the object its listener points to. The callback
    // runs last, so it sees the list without this output.
    wl_output_destroy((*gone)->output);
    outputs.erase(gone);
    if (outputsChanged) {
        outputsChanged();
    }
}

// Does nothing without a seat or when one is already bound, so a second caller's listener is not
// installed. The listener is kept by pointer and must outlive the seat.
void WaylandConnection::BindSeat(const wl_seat_listener& listener, void* data)
{
    if (seatName_ != 0 && seat == nullptr) {
        seat = BindGlobal<wl_seat>(registry_, seatName_, wl_seat_interface, seatVersion_, kSeatVersion);
        wl_seat_add_listener(seat, &listener, data);
    }
}

// Null for an output that is unknown or has been removed.
WaylandOutput* WaylandConnection::FindOutput(wl_output* output) const
{
    for (const auto& known : outputs) {
        if (known->output == output) {
            return known.get();
        }
    }
    return nullptr;
}

// Gives 1 when there are no outputs; scales of 1 and 2 give 2.
int WaylandConnection::LargestScale() const
{
    int largest = 1;
    for (const auto& output : outputs) {
        largest = std::max(largest, output->scale);
    }
    return largest;
}

}  // namespace winlayer
