/*
 * Turns a text script into events and answers queued in the headless back end, then runs the
 * installer on them. Reading has two stages: each line is checked and turned into steps, and the
 * steps touch the back end only once the whole text is accepted. The lines of a repeat gather in a
 * body of their own, copied out at its end. The entry point reads the file named by the
 * environment, loads it, and installs the back end around the installer's run.
 */
#include "Questrel3/EventScript.h"

#include "Questrel3/Platform.h"
#include "Questrel3/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace installer
{

const char* const EVENTS_ENV_0 = "TVX_INSTALLER_EVENTS";

namespace
{

constexpr long   MAX_COUNT        = 100000;
constexpr long   MAX_COORD        = 100000;
// Bounds the events after repeats are expanded, not the lines of the script.
constexpr long   MAX_EVENTS       = 2000000;
constexpr long   MAX_PAUSE        = 1000;
constexpr size_t MAX_SCRIPT_BYTES = 1 << 20;

// Reads a whole decimal number with an optional minus sign; a plus sign, a blank or a lone "-" is
// refused. The limit of 12 characters keeps the sum well inside a 64-bit long. v is also written
// when the number is out of range, so only the result tells whether it may be used.
bool to_long(const std::string& s, long lo, long hi, long& v)
{
    if (s.empty() || s.size() > 12) { return false; }
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) { return false; }
    long r = 0;
    for (; i < s.size(); ++i)
    {
        if (s[i] < '0' || s[i] > '9') { return false; }
        r = r * 10 + (s[i] - '0');
    }
    v = (s[0] == '-') ? -r : r;
    return v >= lo && v <= hi;
}

// One step of the script, applied to the back end when the whole text has read well.
using Step = std::function<void(platform::HeadlessBackend&)>;

}  // namespace

bool load_event_script(const std::string& text, platform::HeadlessBackend& backend,
                       EventScriptSettings& settings, std::string& err)
{
    using platform::Event;
    std::vector<Step>   steps;
    std::vector<Step>   body;  // inside repeat
    // -1 outside a repeat; inside one, the count, at least 1.
    long                repeat_nbr  = -1;
    long                nbr_events  = 0;
    long                repeat_evts = 0;
    // -1 leaves the back end's own tick pause as it is.
    int                 pause_us    = -1;
    EventScriptSettings got;
    std::istringstream  in(text);
    std::string         line;
    int                 line_nbr = 0;
    // Returns false so that a caller can store the message and leave in one statement.
    auto                fail     = [&](const std::string& msg)
    {
        err = "line " + std::to_string(line_nbr) + ": " + msg;
        return false;
    };
    while (std::getline(in, line))
    {
        ++line_nbr;
        if (!line.empty() && line.back() == '\r') { line.pop_back(); }
        std::istringstream       ls(line);
        std::vector<std::string> tok;
        std::string              t;
        while (ls >> t) { tok.push_back(t); }
        if (tok.empty() || tok[0][0] == '#') { continue; }
        const std::string& cmd  = tok[0];
        // Inside a repeat, steps and their count go to the body, and reach the main list only at
        // "end".
        std::vector<Step>& dest = (repeat_nbr >= 0) ? body : steps;
        long&              cnt  = (repeat_nbr >= 0) ? repeat_evts : nbr_events;
        // The rest of the line after the command, as written.
        const size_t rest_pos = line.find(cmd) + cmd.size();
        // Taken from the line and not from the tokens, so blanks within a path survive: "folder
        // /tmp/my files" gives "/tmp/my files". Trailing blanks stay too.
        std::string  rest     = line.substr(rest_pos);
        rest.erase(0, rest.find_first_not_of(" \t"));

        if (cmd == "move" || cmd == "down" || cmd == "up" || cmd == "drag" || cmd == "click")
        {
            long x = 0;
            long y = 0;
            if (tok.size() != 3 || !to_long(tok[1], -MAX_COORD, MAX_COORD, x) ||
                !to_long(tok[2], -MAX_COORD, MAX_COORD, y))
            {
                return fail(cmd + " needs a point X Y");
            }
            Event e;
            e.x = float(x);
            e.y = float(y);
            if (cmd == "click")
            {
                for (Event::Kind k : {Event::MOUSE_MOVED, Event::MOUSE_DOWN, Event::MOUSE_UP})
                {
                    e.kind = k;
                    // The event is captured by value: e.kind changes on the next turn, and the
                    // step runs long after this loop.
                    dest.push_back([e](platform::HeadlessBackend& b) { b.push_event(e); });
                }
                cnt += 3;
                continue;
            }
            e.kind = (cmd == "move")   ? Event::MOUSE_MOVED
                     : (cmd == "down") ? Event::MOUSE_DOWN
                     : (cmd == "up")   ? Event::MOUSE_UP
                                       : Event::MOUSE_DRAGGED;
            dest.push_back([e](platform::HeadlessBackend& b) { b.push_event(e); });
            ++cnt;
        }
        else if (cmd == "tick")
        {
            long n = 1;
            if (tok.size() > 2 || (tok.size() == 2 && !to_long(tok[1], 1, MAX_COUNT, n)))
            {
                return fail("tick takes a count from 1 to " + std::to_string(MAX_COUNT));
            }
            dest.push_back([n](platform::HeadlessBackend& b) { b.push_ticks(int(n)); });
            // One step, but n events: "tick 500" uses 500 of the limit.
            cnt += n;
        }
        else if (cmd == "pause_ms")
        {
            long ms = 0;
            if (tok.size() != 2 || !to_long(tok[1], 0, MAX_PAUSE, ms))
            {
                return fail("pause_ms takes 0 to 1000");
            }
            // Not a step: one value holds for the whole script, the last line winning, and a
            // repeat does not multiply it. 250 ms becomes 250000.
            pause_us = int(ms * 1000);
        }
        else if (cmd == "alert")
        {
            long n = 0;
            if (tok.size() != 2 || !to_long(tok[1], 1, 3, n))
            {
                return fail("alert takes a button from 1 to 3");
            }
            dest.push_back([n](platform::HeadlessBackend& b) { b.push_alert_answer(int(n)); });
            ++cnt;  // answers count too: they bound the work as events do
        }
        else if (cmd == "folder")
        {
            if (rest.empty()) { return fail("folder needs a path"); }
            dest.push_back([rest](platform::HeadlessBackend& b) { b.push_folder_answer(rest); });
            ++cnt;  // answers count too: they bound the work as events do
        }
        else if (cmd == "folder_cancel")
        {
            if (tok.size() != 1) { return fail("folder_cancel takes nothing"); }
            dest.push_back([](platform::HeadlessBackend& b)
                           { b.push_folder_answer(std::nullopt); });
            ++cnt;  // answers count too: they bound the work as events do
        }
        else if (cmd == "logs")
        {
            if (rest.empty() || rest[0] != '/') { return fail("logs needs an absolute folder"); }
            got.logs_folder = rest;
        }
        else if (cmd == "repeat")
        {
            if (repeat_nbr >= 0) { return fail("repeat inside repeat"); }
            // The count goes straight into repeat_nbr, which opens the repeat: the lines that
            // follow are gathered in body.
            if (tok.size() != 2 || !to_long(tok[1], 1, MAX_COUNT, repeat_nbr))
            {
                return fail("repeat takes a count from 1 to " + std::to_string(MAX_COUNT));
            }
            body.clear();
            repeat_evts = 0;
        }
        else if (cmd == "end")
        {
            if (repeat_nbr < 0 || tok.size() != 1) { return fail("end without repeat"); }
            // Checked before the copying, so that a huge repeat never fills memory. With 500000
            // events so far and 300 in the body, 1500000 / 300 allows 5000 turns and refuses 5001.
            // The first test also avoids dividing by zero for an empty body.
            if (repeat_evts > 0 && repeat_nbr > (MAX_EVENTS - nbr_events) / repeat_evts)
            {
                return fail("more than " + std::to_string(MAX_EVENTS) + " events");
            }
            for (long k = 0; k < repeat_nbr; ++k)
            {
                steps.insert(steps.end(), body.begin(), body.end());
            }
            nbr_events += repeat_nbr * repeat_evts;
            repeat_nbr = -1;
        }
        else { return fail("unknown line '" + cmd + "'"); }
        if (nbr_events > MAX_EVENTS || repeat_evts > MAX_EVENTS)
        {
            return fail("more than " + std::to_string(MAX_EVENTS) + " events");
        }
    }
    if (repeat_nbr >= 0) { return fail("repeat without end"); }
    // Reached only when every line was accepted; an earlier failure leaves the back end and the
    // caller's settings untouched.
    for (const Step& s : steps) { s(backend); }
    if (pause_us >= 0) { backend._tick_sleep_us = pause_us; }
    settings = got;
    return true;
}

bool run_event_script_if_asked(int& status)
{
    const char* path_0 = std::getenv(EVENTS_ENV_0);
    // An empty variable counts as unset, and the caller is told that no script was asked for.
    if (path_0 == nullptr || *path_0 == '\0') { return false; }
    std::ifstream in(path_0, std::ios::binary);
    std::string   text;
    if (in)
    {
        // One byte more than the limit: a file of exactly the limit still meets its end and is
        // accepted, while a longer one shows itself by filling the extra byte.
        text.resize(MAX_SCRIPT_BYTES + 1);
        in.read(text.data(), std::streamsize(text.size()));
        text.resize(size_t(in.gcount()));
    }
    // A file that could not be opened, or whose reading broke off, has not reached its end and is
    // refused here as well.
    if (!in.eof() || text.size() > MAX_SCRIPT_BYTES)
    {
        std::fprintf(stderr, "installer: cannot read the event script %s\n", path_0);
        status = STATUS_BAD_EVENTS;
        // True although nothing ran: a script was named, so the caller must use status.
        return true;
    }
    // Lives until the process ends: the window's quit ends the process from inside the run.
    static platform::HeadlessBackend backend;
    EventScriptSettings              settings;
    std::string                      err;
    if (!load_event_script(text, backend, settings, err))
    {
        std::fprintf(stderr, "installer: %s: %s\n", path_0, err.c_str());
        status = STATUS_BAD_EVENTS;
        return true;
    }
    // Set before the run, so that the installer's log goes to the script's folder.
    if (!settings.logs_folder.empty()) { platform::set_user_logs_folder(settings.logs_folder); }
    backend._exit_on_terminate   = true;
    backend._close_when_out_flag = true;
    platform::set_backend(&backend);
    status = run_installer();
    // Reached only when run_installer returns; the back end is then no longer the one in use.
    platform::set_backend(nullptr);
    return true;
}

}  // namespace installer
