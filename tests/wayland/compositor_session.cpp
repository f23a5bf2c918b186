/*
 * Runs Weston or sway as a child process in a runtime directory of its own and lets tests find,
 * drive and photograph the window with app id "plasma". The constructor starts the compositor,
 * waits until its socket answers and leaves the reason for a failure in why_; input and capture
 * need a session where that is empty. Weston draws into a private X server, so its input and
 * pictures go through X; sway runs headless and is driven by command line tools and a virtual
 * pointer. Positions are in logical pixels, which the X paths multiply by scale_, while
 * screenshots are in physical ones.
 */
#include "compositor_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <grp.h>
#include <linux/input-event-codes.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "own_xvfb.h"
#include "virtual-pointer-unstable-v1-client.h"
#include "x11_observer.h"

namespace wayland_tests {
namespace {

// Weston is told to use this name. Sway picks its own, which WaitForSocket puts into socket_
// instead.
constexpr char kSocket[] = "plasma-test";
// The user sway runs as when the tests run as root (scripts/setup.sh test makes it).
constexpr char kCompositorUser[] = "plasma-compositor";

// Starts `arguments` with `environment` only, its output to `log`; as `user` (uid, gid) when set.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& log, const passwd* user)
{
    // Taken before the fork, so the child can tell below whether its parent is still the same
    // process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl() took hold, and then no signal would follow; a
    // changed parent id shows it.
    if (getppid() != parent) {
        _exit(127);
    }
    // A process group of its own lets kill(-pid) reach the programs the compositor started as
    // well.
    setpgid(0, 0);
    if (FILE* out = std::fopen(log.c_str(), "w")) {
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(out), STDERR_FILENO);
    }
    // The user id goes last, since a process that has given up root may no longer change its
    // groups. Any failure ends the child, so the compositor does not run on as root.
    if (user != nullptr && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) {
        _exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    // The program is looked up in the test's own PATH; the PATH in envp counts for what that
    // program starts. The call returns only when it fails, and WaitForSocket then sees the child's
    // exit.
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Quotes for the shell without escaping anything, so the text must hold no single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

// Weston's X server and the tests' connection to it.
struct CompositorSession::XSide {
    // Declared before the observer, and so destroyed after it: the connection closes while the X
    // server still runs.
    x11_tests::OwnXvfb server;
    std::unique_ptr<x11_tests::XObserver> observer;
};

// A pointer of the tests' own on sway: wlroots' virtual pointer.
struct CompositorSession::VirtualPointer {
    // Each of these stays null when its step fails; the session checks `pointer` before it uses
    // the object.
    wl_display* display = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    // Event time in milliseconds, made up: each event adds 10, so the times rise.
    std::uint32_t time = 0;

    explicit VirtualPointer(const std::string& socketPath)
    {
        display = wl_display_connect(socketPath.c_str());
        if (display == nullptr) {
            return;
        }
        static const wl_registry_listener listener = {
            .global =
                [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
                    auto* self = static_cast<VirtualPointer*>(data);
                    if (std::string(interface) == zwlr_virtual_pointer_manager_v1_interface.name) {
                        self->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
                    }
                },
            .global_remove = [](void*, wl_registry*, std::uint32_t) {},
        };
        wl_registry* registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &listener, this);
        // The round trip returns once the compositor has announced its globals, so a null manager
        // afterwards means there is none.
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
        if (manager != nullptr) {
            pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
            // Has sway make the device before the first motion is sent.
            wl_display_roundtrip(display);
        }
    }
    // The objects go before the connection, which their destroy requests travel on.
    ~VirtualPointer()
    {
        if (pointer != nullptr) {
            zwlr_virtual_pointer_v1_destroy(pointer);
        }
        if (manager != nullptr) {
            zwlr_virtual_pointer_manager_v1_destroy(manager);
        }
        if (display != nullptr) {
            wl_display_disconnect(display);
        }
    }
    // The position is sent as a share of the extents given, so logical coordinates fit at any
    // scale: x of kOutputWidth / 2 is the middle of the output. The frame closes the group of
    // events, and the round trip has sway take it in before the call returns.
    void MoveTo(int x, int y)
    {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, time += 10, static_cast<std::uint32_t>(x),
                                                static_cast<std::uint32_t>(y), kOutputWidth, kOutputHeight);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
    // A button event carries no position; it acts where the last MoveTo left the pointer.
    void Button(bool pressed)
    {
        zwlr_virtual_pointer_v1_button(pointer, time += 10, BTN_LEFT,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
};

CompositorSession::CompositorSession(CompositorKind kind, int scale) : kind_(kind), scale_(scale)
{
    // An array, as mkdtemp writes the final name over the X's.
    char directory[] = "/tmp/plasma-wayland-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        why_ = "cannot make a runtime directory";
        return;
    }
    runtimeDir_ = directory;
    socket_ = runtimeDir_ + "/" + kSocket;
    kind == CompositorKind::Weston ? StartWeston() : StartSway();
    if (why_.empty() && !WaitForSocket()) {
        // The log goes with the runtime directory, so its text is copied into why_ while it still
        // exists.
        std::ifstream log(runtimeDir_ + "/compositor.log");
        std::ostringstream text;
        text << log.rdbuf();
        why_ = "the compositor did not start: " + text.str();
    }
    if (why_.empty() && kind == CompositorKind::Sway) {
        // Only now does socket_ hold the name sway chose.
        pointer_ = std::make_unique<VirtualPointer>(socket_);
        if (pointer_->pointer == nullptr) {
            why_ = "sway offers no virtual pointer";
        }
    }
}

// The order matters: the virtual pointer disconnects while sway still runs, Weston ends before the
// X server it is a client of, and the directory goes when nothing uses it. The test on pid_ keeps
// kill() from getting 0, which would mean the tests' own process group, or the -1 left by a
// compositor that was already reaped.
CompositorSession::~CompositorSession()
{
    pointer_.reset();
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    x_.reset();
    if (!runtimeDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
    }
}

void CompositorSession::StartWeston()
{
    x_ = std::make_unique<XSide>();
    if (x_->server.Display().empty()) {
        why_ = "cannot start Xvfb for weston";
        return;
    }
    x_->observer = std::make_unique<x11_tests::XObserver>(x_->server.Display().c_str());
    // Windows shown at once, as they are, without the desktop shell's animations, which blend
    // them into the background for a while; no panel, whose launcher a stray click would start.
    const std::string config = runtimeDir_ + "/weston.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Weston reads it.
    std::ofstream(config) << "[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\n"
                             "focus-animation=none\npanel-position=none\n";
    // --debug opens the interface that weston-debug needs in FindPlasma, and an idle time of 0
    // keeps the screen from blanking during a long test.
    pid_ = Spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--scale=" + std::to_string(scale_),
                  "--width=" + std::to_string(kOutputWidth), "--height=" + std::to_string(kOutputHeight),
                  std::string("--socket=") + kSocket, "--idle-time=0", "--debug", "--config=" + config},
                 {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtimeDir_, "DISPLAY=" + x_->server.Display()},
                 runtimeDir_ + "/compositor.log", nullptr);
}

void CompositorSession::StartSway()
{
    const passwd* user = nullptr;
    if (geteuid() == 0) {
        user = getpwnam(kCompositorUser);
        if (user == nullptr) {
            why_ = std::string("sway refuses to run as root, and there is no user ") + kCompositorUser +
                   " to run it as (bash scripts/setup.sh test makes it)";
            return;
        }
        // mkdtemp makes the directory for its owner only, and sway has to create its sockets in
        // it.
        if (chown(runtimeDir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            why_ = "cannot give the runtime directory to " + std::string(kCompositorUser);
            return;
        }
    }
    const std::string config = runtimeDir_ + "/sway.conf";
    {
        std::ofstream out(config);
        // The mode is in physical pixels: at scale 2 it is twice as wide and high, so the logical
        // size stays kOutputWidth by kOutputHeight. Floating lets the window keep a size of its
        // own instead of being tiled to fill the output.
        out << "output HEADLESS-1 resolution " << kOutputWidth * scale_ << "x" << kOutputHeight * scale_ << " scale "
            << scale_ << "\n"
            << "for_window [app_id=\"plasma\"] floating enable\n";
    }
    // Makes the file readable for sway's user whatever umask the tests run with.
    chmod(config.c_str(), 0644);
    pid_ = Spawn({"sway", "-c", config},
                 {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtimeDir_, "WLR_BACKENDS=headless",
                  "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
                 runtimeDir_ + "/compositor.log", user);
}

// Tries every 50 ms for up to 20 seconds. On a timeout pid_ stays set, so the destructor still
// ends the compositor.
bool CompositorSession::WaitForSocket()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // The compositor has exited and this call has reaped it; its number may be given to
        // another process, so pid_ forgets it.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (kind_ == CompositorKind::Sway) {
            // wlroots picks the first free name, "wayland-1" and so on.
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(runtimeDir_, ignored)) {
                const std::string name = entry.path().filename().string();
                // The lock file beside the socket has the same start of name but takes no
                // connections.
                if (name.starts_with("wayland-") && !name.ends_with(".lock")) {
                    socket_ = entry.path().string();
                }
            }
        }
        // A full path makes the client library ignore XDG_RUNTIME_DIR, which the test process
        // itself need not have set.
        if (wl_display* probe = wl_display_connect(socket_.c_str())) {
            // Up once it answers; weston's output is made by then.
            const bool answers = wl_display_roundtrip(probe) >= 0;
            wl_display_disconnect(probe);
            if (answers) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Clients look the bare name up under XDG_RUNTIME_DIR, so both variables have to be passed
// together.
std::string CompositorSession::SocketName() const
{
    return std::filesystem::path(socket_).filename().string();
}

std::vector<std::string> CompositorSession::ClientEnvironment() const
{
    return {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + SocketName(), "WINLAYER_DRIVER=wayland"};
}

// The command goes through a shell. In a pipeline the variables reach only its first program, and
// only the last one's error output is dropped. Sway's IPC socket has a process id in its name, so
// the shell searches for it on each call. A command that fails without printing gives "".
std::string CompositorSession::Run(const std::string& command) const
{
    const std::string environment = "XDG_RUNTIME_DIR=" + Quoted(runtimeDir_) + " WAYLAND_DISPLAY=" + SocketName() +
                                    (kind_ == CompositorKind::Sway ? " SWAYSOCK=$(ls " + Quoted(runtimeDir_) +
                                                                         "/sway-ipc.*.sock 2>/dev/null | head -1)"
                                                                   : "");
    FILE* pipe = popen(("env " + environment + " " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        output.append(buffer.data(), count);
    }
    pclose(pipe);
    return output;
}

std::optional<Toplevel> CompositorSession::FindPlasma() const
{
    Toplevel found;
    // The script stands between single quotes for the shell, so it must hold none itself. The
    // window rectangle is relative to the container, hence the sums: a container at x 100 with the
    // window at 2 inside it gives 102.
    if (kind_ == CompositorKind::Sway) {
        // The container of app id "plasma": its title, and its window rectangle on the output.
        const std::string text = Run(
            "swaymsg -r -t get_tree | python3 -c '"
            "import json, sys\n"
            "def walk(node):\n"
            "    if node.get(\"app_id\") == \"plasma\":\n"
            "        r, w = node[\"rect\"], node[\"window_rect\"]\n"
            "        print(node.get(\"name\") or \"\"); print(node[\"app_id\"])\n"
            "        print(r[\"x\"] + w[\"x\"], r[\"y\"] + w[\"y\"], w[\"width\"], w[\"height\"]); sys.exit(0)\n"
            "    for child in node.get(\"nodes\", []) + node.get(\"floating_nodes\", []): walk(child)\n"
            "walk(json.load(sys.stdin))'");
        // Without such a window the script prints nothing, the first getline fails and the result
        // is empty.
        std::istringstream lines(text);
        if (!std::getline(lines, found.title) || !std::getline(lines, found.appId) ||
            !(lines >> found.x >> found.y >> found.width >> found.height)) {
            return std::nullopt;
        }
        return found;
    }
    // weston's scene graph: "... top-level window 'TITLE' of APP_ID, ..." then the view's
    // "position: (x, y) -> (x2, y2)".
    const std::string text = Run("timeout 5 weston-debug scene-graph");
    const std::string marker = "top-level window '";
    std::size_t at = text.find(marker);
    while (at != std::string::npos) {
        const std::size_t titleEnd = text.find("' of ", at + marker.size());
        // The 5 is the length of "' of ". When the title's end was not found the sum wraps round
        // to 4, still a valid start, and the check below then drops the result.
        const std::size_t idEnd = text.find_first_of(",)", titleEnd + 5);
        if (titleEnd == std::string::npos || idEnd == std::string::npos) {
            return std::nullopt;
        }
        found.title = text.substr(at + marker.size(), titleEnd - at - marker.size());
        found.appId = text.substr(titleEnd + 5, idEnd - titleEnd - 5);
        const std::size_t position = text.find("position: (", idEnd);
        int x2 = 0;
        int y2 = 0;
        if (found.appId == "plasma" && position != std::string::npos &&
            std::sscanf(text.c_str() + position, "position: (%d, %d) -> (%d, %d)", &found.x, &found.y, &x2, &y2) ==
                4) {
            // The second pair is the opposite corner: (100, 50) -> (740, 530) is a window of 640 x
            // 480.
            found.width = x2 - found.x;
            found.height = y2 - found.y;
            return found;
        }
        // Another program's window: the search goes on behind its app id.
        at = text.find(marker, idEnd);
    }
    return std::nullopt;
}

// `output` counts for sway only, where an empty name captures the whole layout. A picture that
// could not be taken has size 0 x 0 and no pixels.
Screenshot CompositorSession::Capture(const std::string& output) const
{
    Screenshot shot;
    if (kind_ == CompositorKind::Weston) {
        shot.width = kOutputWidth * scale_;
        shot.height = kOutputHeight * scale_;
        shot.pixels = x_->observer->Pixels(x_->observer->Root(), 0, 0, shot.width, shot.height);
        if (shot.pixels.empty()) {
            shot.width = shot.height = 0;
        }
        return shot;
    }
    const std::string file = runtimeDir_ + "/shot.ppm";
    Run("grim -t ppm " + (output.empty() ? "" : "-o " + Quoted(output) + " ") + Quoted(file));
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maximum = 0;
    if (!(in >> magic >> shot.width >> shot.height >> maximum) || magic != "P6" || maximum != 255) {
        return Screenshot{};
    }
    // Exactly one whitespace byte divides the header from the pixels. Skipping more could swallow
    // pixel bytes that happen to have the value of a space.
    in.get();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    shot.pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        // Packed as 0xRRGGBB: the bytes 18, 52, 86 become 0x123456.
        shot.pixels[i] = static_cast<std::uint32_t>(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
    }
    return shot;
}

void CompositorSession::SwayCommand(const std::string& command) { Run("swaymsg " + Quoted(command)); }

void CompositorSession::Key(const std::string& name, bool withAlt)
{
    if (kind_ == CompositorKind::Sway) {
        // wtype makes a keyboard of its own each time: it waits until the program has taken it.
        Run(withAlt ? "wtype -s 300 -M alt -k " + name + " -m alt" : "wtype -s 300 -k " + name);
        return;
    }
    // On Weston a key press also takes the pointer to the lower left corner of the output, away
    // from where MovePointer had put it.
    x11_tests::XObserver& x = *x_->observer;
    // The keyboard follows the X input focus: weston's window holds it while the pointer is in it.
    x.MovePointerTo(x.Root(), 2, kOutputHeight * scale_ - 2);
    x.TypeKey(PointerRoot, XStringToKeysym(name.c_str()), withAlt);
}

void CompositorSession::MovePointer(int x, int y)
{
    if (kind_ == CompositorKind::Sway) {
        pointer_->MoveTo(x, y);
        return;
    }
    PointWestonAt(x, y);
}

void CompositorSession::Click(int x, int y)
{
    if (kind_ == CompositorKind::Sway) {
        pointer_->MoveTo(x, y);
        pointer_->Button(true);
        pointer_->Button(false);
        return;
    }
    PointWestonAt(x, y);
    x_->observer->ClickAt(x_->observer->Root(), x * scale_, y * scale_);
}

void CompositorSession::PointWestonAt(int x, int y)
{
    // Into weston's window from outside it, then a pause before a button, as a hand moving a
    // mouse gives: weston may have lost track of a pointer that stood still while the window
    // under it went.
    for (const int toY : {kOutputHeight * scale_ + 20, y * scale_}) {
        // The first stop is 20 physical pixels below Weston's output at the same x, the second the
        // target itself, with 50 ms after each.
        x_->observer->MovePointerTo(x_->observer->Root(), x * scale_, toY);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// `window` has to be where the window is now, as the drag on Weston starts from its corner; width
// and height are the new logical size.
void CompositorSession::Resize(const Toplevel& window, int width, int height)
{
    if (kind_ == CompositorKind::Sway) {
        Run("swaymsg '[app_id=\"plasma\"] resize set " + std::to_string(width) + " " + std::to_string(height) + "'");
        return;
    }
    // Weston's own binding: Super and the right button dragged from the window's lower right
    // part moves its lower right corner.
    Display* display = x_->observer->Display();
    const int fromX = window.x + window.width - 20;
    const int fromY = window.y + window.height - 20;
    const unsigned super = XKeysymToKeycode(display, XStringToKeysym("Super_L"));
    // The pointer is in place before anything is pressed, and Super goes down before the button,
    // or the window would get a plain right click.
    PointWestonAt(fromX, fromY);
    XTestFakeKeyEvent(display, super, True, CurrentTime);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XSync(display, False);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly: for 55 more pixels, step 1
        // moves 5 and step 10 the full 55.
        XTestFakeMotionEvent(display, -1, (fromX + (width - window.width) * i / steps) * scale_,
                             (fromY + (height - window.height) * i / steps) * scale_, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XTestFakeKeyEvent(display, super, False, CurrentTime);
    XSync(display, False);
}

void CompositorSession::Close(const Toplevel& window)
{
    if (kind_ == CompositorKind::Sway) {
        // Sway's "kill" asks the window to close, so the program can still react to it.
        Run("swaymsg '[app_id=\"plasma\"] kill'");
        return;
    }
    // The close button in the title bar above the window's rectangle: for a window at (100, 50),
    // 640 wide, the click goes to (724, 38).
    Click(window.x + window.width - 16, window.y - 12);
}

// Ends the whole process group at once, with no chance to say goodbye to clients. Resetting pid_
// keeps the destructor from signalling it again; the runtime directory stays until then.
void CompositorSession::Kill()
{
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

}  // namespace wayland_tests
