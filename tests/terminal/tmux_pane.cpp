/*
 * Runs a program in a tmux pane by starting the tmux command once per action and reading what it
 * prints. The constructor writes a config and a shell script into a fresh folder and starts a
 * detached session "test" whose window 0 is the pane; later methods reach it through Tmux(), which
 * puts the private socket before the command and hands it to Run(). Captured rows come back as
 * text, and the parsers turn their colour escapes into cells. A capture shows the pane as it is at
 * that moment, so tests poll with WaitFor. The destructor ends the servers before their folder
 * goes.
 */
#include "tmux_pane.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace terminal_tests {
namespace {

// Runs `arguments` and returns what it printed on stdout. A command that leaves a process
// behind (the tmux server) gets /dev/null instead, or the output would never end.
std::string Run(const std::vector<std::string>& arguments, bool capture = true)
{
    int out[2];
    // A failed pipe, a failed start and a command that prints nothing all give "", so callers
    // cannot tell them apart.
    if (pipe(out) != 0) {
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // File actions run in the order they were added, so the copy to stdout is made before the
    // originals are closed. A server that inherited out[1] would hold the pipe open and the read
    // below would not end.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end has to go before the loop, or read() would not report the end of
    // the output.
    close(out[1]);
    std::string output;
    char buffer[4096];
    ssize_t count = 0;
    // Read first, wait after: a child that prints more than the pipe holds blocks until someone
    // reads, so waiting first could hang both.
    while ((count = read(out[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(count));
    }
    close(out[0]);
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return output;
}

// A final newline adds no empty line, but blank rows in between stay: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// The condition is looked at before the clock, so it runs at least once even with a zero timeout.
// The wait can pass the deadline by one interval and the time the condition itself takes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds interval)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
    return true;
}

namespace {

// The two colours are read and written: they come in as the row above left them and go out as this
// row leaves them.
std::vector<StyledCell> ParseStyledRowFrom(const std::string& row, std::int64_t& foreground, std::int64_t& background)
{
    std::vector<StyledCell> cells;
    for (std::size_t i = 0; i < row.size();) {
        if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
            const std::size_t end = row.find('m', i);
            // An escape cut off before its 'm' ends the row with the cells found so far.
            if (end == std::string::npos) {
                break;
            }
            std::vector<long> parameters;
            std::istringstream in(row.substr(i + 2, end - i - 2));
            std::string part;
            while (std::getline(in, part, ';')) {
                parameters.push_back(part.empty() ? 0 : std::strtol(part.c_str(), nullptr, 10));
            }
            // "ESC[m" has no parameters at all and means the same as "ESC[0m", a reset.
            if (parameters.empty()) {
                parameters.push_back(0);
            }
            for (std::size_t p = 0; p < parameters.size(); ++p) {
                const long code = parameters[p];
                // A 24-bit colour takes five parameters: 38;2;255;128;0 gives foreground 0xFF8000.
                // The skip by four keeps its components from being read as codes of their own,
                // where the last 0 would be a reset.
                if ((code == 38 || code == 48) && p + 4 < parameters.size() && parameters[p + 1] == 2) {
                    const std::int64_t rgb = (parameters[p + 2] << 16) | (parameters[p + 3] << 8) | parameters[p + 4];
                    (code == 38 ? foreground : background) = rgb;
                    p += 4;
                } else if (code == 0) {
                    foreground = background = -1;
                } else if (code == 39) {
                    foreground = -1;
                } else if (code == 49) {
                    background = -1;
                }
            }
            i = end + 1;
            continue;
        }
        // The lead byte tells how long the UTF-8 character is: a full block, E2 96 88, takes three
        // bytes and becomes one cell.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(row[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        cells.push_back(StyledCell{row.substr(i, length), foreground, background});
        i += length;
    }
    return cells;
}

}  // namespace

std::vector<StyledCell> ParseStyledRow(const std::string& row)
{
    std::int64_t foreground = -1;
    std::int64_t background = -1;
    return ParseStyledRowFrom(row, foreground, background);
}

std::vector<std::vector<StyledCell>> ParseStyledRows(const std::vector<std::string>& rows)
{
    std::vector<std::vector<StyledCell>> parsed;
    // Declared outside the loop, so a red set in one row still colours the next row when that
    // holds no escape.
    std::int64_t foreground = -1;
    std::int64_t background = -1;
    for (const std::string& row : rows) {
        parsed.push_back(ParseStyledRowFrom(row, foreground, background));
    }
    return parsed;
}

bool TmuxPane::Available() { return !Run({"tmux", "-V"}).empty(); }

TmuxPane::TmuxPane(int columns, int rows, const std::string& command) : columns_(columns), rows_(rows)
{
    // The process id and the counter keep names apart between test processes and between panes of
    // one process; mkdtemp fills in the rest.
    static std::atomic<int> count{0};
    const std::string name = "plasma-terminal-" + std::to_string(getpid()) + "-" + std::to_string(count++);
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    dir_ = mkdtemp(pattern.data()) == nullptr ? std::string() : pattern;
    // The server's socket in the pane's own folder, which goes with it (tmux's default folder
    // for sockets would stay behind in /tmp).
    socket_ = dir_ + "/tmux.socket";
    {
        // The inner block closes the file, so it is complete on disk before tmux reads it.
        std::ofstream config(dir_ + "/tmux.conf");
        // remain-on-exit keeps the last screen readable after the program ends; a zero escape-time
        // passes a lone Escape on without waiting for more bytes.
        config << "set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n";
    }
    {
        std::ofstream script(dir_ + "/run.sh");
        // tmux shows 24-bit colour and the block characters; the program is told so.
        script << "cd '" << dir_ << "'\nunset LC_ALL LC_CTYPE\nexport LANG=C.UTF-8 COLORTERM=truecolor\n"
               << command << "\n";
    }
    Tmux({"-f", dir_ + "/tmux.conf", "new-session", "-d", "-s", "test", "-x", std::to_string(columns), "-y",
          std::to_string(rows), "sh '" + dir_ + "/run.sh'"},
         false);
}

// The servers are reached through sockets in dir_, so the folder is removed last.
TmuxPane::~TmuxPane()
{
    if (!clientSocket_.empty()) {
        Run({"tmux", "-S", clientSocket_, "kill-server"});
    }
    Tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string TmuxPane::Tmux(const std::vector<std::string>& arguments, bool capture) const
{
    std::vector<std::string> full{"tmux", "-u", "-S", socket_};
    full.insert(full.end(), arguments.begin(), arguments.end());
    return Run(full, capture);
}

std::optional<std::string> TmuxPane::ReadFile(const std::string& name) const
{
    std::ifstream in(dir_ + "/" + name);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::vector<std::string> TmuxPane::Rows() const { return Lines(Tmux({"capture-pane", "-p", "-t", "test:0"})); }

std::vector<std::string> TmuxPane::StyledRows() const
{
    return Lines(Tmux({"capture-pane", "-p", "-e", "-t", "test:0"}));
}

std::string TmuxPane::Format(const std::string& format) const
{
    std::string value = Tmux({"display-message", "-p", "-t", "test:0", format});
    // tmux ends the value with a newline; without it callers can compare the value directly.
    while (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

void TmuxPane::SendKey(const std::string& key) const { Tmux({"send-keys", "-t", "test:0", key}); }

// With -l tmux looks up no key names: "Escape" is typed as six letters.
void TmuxPane::SendBytes(const std::string& bytes) const { Tmux({"send-keys", "-t", "test:0", "-l", bytes}); }

void TmuxPane::Paste(const std::string& path) const
{
    Tmux({"load-buffer", path});
    Tmux({"paste-buffer", "-t", "test"});
}

// SGR reports count from one, with 'M' for the press and 'm' for the release: Click(4, 2) sends
// "0;5;3" twice.
void TmuxPane::Click(int column, int row) const
{
    const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    SendBytes("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

void TmuxPane::KillPane() const { Tmux({"kill-pane", "-t", "test:0"}); }

bool TmuxPane::AttachFocusedClient()
{
    // Set before the client attaches, as tmux applies focus-events to a client when it attaches.
    Tmux({"set-option", "-g", "focus-events", "on"});
    // Stored before the server starts, so the destructor ends that server even when the attach
    // fails.
    clientSocket_ = dir_ + "/client.socket";
    // The client's terminal as large as the pane, so that attaching sizes nothing.
    Run({"tmux", "-u", "-S", clientSocket_, "-f", dir_ + "/tmux.conf", "new-session", "-d", "-s", "client", "-x",
         std::to_string(columns_), "-y", std::to_string(rows_), "tmux -u -S '" + socket_ + "' attach -t test"},
        false);
    return WaitFor([&] { return Tmux({"list-clients", "-F", "#{client_flags}"}).find("focused") != std::string::npos; });
}

void TmuxPane::ShowAnotherWindow() const
{
    // Window 1 is made on the first call only, and -d leaves the choice of window to the select
    // below.
    if (Tmux({"list-windows", "-F", "#{window_index}"}).find('1') == std::string::npos) {
        Tmux({"new-window", "-d", "-t", "test:1", "sleep 120"});
    }
    Tmux({"select-window", "-t", "test:1"});
}

void TmuxPane::ShowPanesWindow() const { Tmux({"select-window", "-t", "test:0"}); }

// A pane has one pipe at a time, so a second call ends the copy to the first file.
void TmuxPane::CopyOutputTo(const std::string& name) const
{
    Tmux({"pipe-pane", "-O", "-t", "test:0", "cat >> '" + dir_ + "/" + name + "'"});
}

void TmuxPane::Resize(int columns, int rows) const
{
    Tmux({"resize-window", "-t", "test:0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

}  // namespace terminal_tests
