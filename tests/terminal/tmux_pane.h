// A program run in a tmux pane of a fixed size, on a tmux server of its own (so tests run in
// parallel; its socket in the pane's folder), with what it sees and does read back through tmux.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace terminal_tests {

using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy machine; tests wait only as long as they must.
constexpr std::chrono::milliseconds kPatience = 15s;

// Whether `condition` became true within `timeout`, looked at every `interval`.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kPatience,
             std::chrono::milliseconds interval = 50ms);

// One cell of a captured row, with the colours tmux reports for it (-1: the default).
struct StyledCell {
    std::string glyph;  // UTF-8
    std::int64_t foreground = -1;
    std::int64_t background = -1;
};

// A row from `capture-pane -e`, cell by cell.
std::vector<StyledCell> ParseStyledRow(const std::string& row);
// All rows of `capture-pane -e`, which writes a colour only where it changes, also from the
// end of one row to the start of the next.
std::vector<std::vector<StyledCell>> ParseStyledRows(const std::vector<std::string>& rows);

class TmuxPane {
public:
    // Starts `command` (run by /bin/sh, in a fresh directory that Dir() names, in a UTF-8
    // locale with COLORTERM=truecolor) in a detached pane of `columns` x `rows`, without a
    // status line.
    TmuxPane(int columns, int rows, const std::string& command);
    ~TmuxPane();  // ends the server, the pane's processes with it, and removes the directory
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    static bool Available();  // whether tmux can be run at all

    const std::string& Dir() const { return dir_; }
    // A file in Dir(): its contents, or nothing while it does not exist.
    std::optional<std::string> ReadFile(const std::string& name) const;

    // The pane's rows as text (trailing blanks kept off by tmux), or with colour escapes.
    std::vector<std::string> Rows() const;
    std::vector<std::string> StyledRows() const;
    // A tmux format for the pane, such as "#{alternate_on}".
    std::string Format(const std::string& format) const;
    // Keys by tmux name ("Escape", "C-c"), or bytes as they are.
    void SendKey(const std::string& key) const;
    void SendBytes(const std::string& bytes) const;
    // The file at `path` pasted into the pane whole, as a user pastes a large text.
    void Paste(const std::string& path) const;
    // A left click on a cell (zero-based), as the terminal reports one with SGR mouse mode.
    void Click(int column, int row) const;
    void Resize(int columns, int rows) const;
    // Closes the pane, as closing a terminal window does: its processes lose the terminal.
    void KillPane() const;
    // From now on, every byte the pane's program writes is also appended to the file `name` in
    // Dir(), as written (requests tmux does not act on included).
    void CopyOutputTo(const std::string& name) const;

    // A client attached to the pane's session, focused, as a user at a terminal is (its terminal
    // a pane of another tmux server), with tmux passing the pane the focus reports it asks for
    // (focus-events on); false when it did not attach.
    bool AttachFocusedClient();
    // Another window of the session shown to the client instead of the pane's, which loses the
    // focus; and the pane's shown again, which has it again.
    void ShowAnotherWindow() const;
    void ShowPanesWindow() const;

private:
    std::string Tmux(const std::vector<std::string>& arguments, bool capture = true) const;

    std::string socket_;
    std::string dir_;
    int columns_;
    int rows_;
    std::string clientSocket_;  // the server whose pane the attached client runs in, if any
};

}  // namespace terminal_tests
