/*
 * Runs an installation script one line at a time. The text is cut into lines, and tick returns at
 * once while a command is running and otherwise takes the next line through parse: a known
 * statement is carried out on the spot, and another line goes to _executer as a shell command with
 * its $key references filled in. Statements share values through _key_map, which conditions read
 * and assignments, folder choices and dialogs write. A failed command ends the run, and a note of
 * done and outstanding steps is kept up to date for a signal in between.
 */
#include "Questrel3/ScriptExecuter.h"

#include "Questrel3/FatalException.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"
#include "Questrel3/ResourceManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{

constexpr size_t MAX_PATH_LEN = 1024;

bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }

// Gives an empty text for an index past the end, so missing arguments read as empty. The result
// refers into part_arr or to the static, so part_arr must outlive it.
const std::string& part(const std::vector<std::string>& part_arr, size_t index)
{
    static const std::string empty;
    return index < part_arr.size() ? part_arr[index] : empty;
}

}  // namespace

// A line ends at \r, \n or a run of them, so a quoted text cannot span lines. Comments count when
// // stands in the first two columns; an indented // is kept as a line. "a\r\n\r\n//b\nc" gives
// "a" and "c".
std::vector<std::string> ScriptExecuter::cut_lines(const std::string& txt)
{
    std::vector<std::string> line_arr;
    size_t                   pos = 0;
    while (pos < txt.size())
    {
        size_t end = txt.find_first_of("\r\n", pos);
        if (end == std::string::npos) { end = txt.size(); }
        const std::string line = txt.substr(pos, end - pos);
        const bool comment     = line.size() >= 2 && line[0] == '/' && line[1] == '/';
        const bool has_text    = line.find_first_not_of("\r\n\t ") != std::string::npos;
        if (!line.empty() && !comment && has_text) { line_arr.push_back(line); }
        pos = txt.find_first_not_of("\r\n", end);
        if (pos == std::string::npos) { break; }
    }
    return line_arr;
}

ScriptExecuter::ScriptExecuter() : ScriptExecuter(ResourceManager::get_text("script.txt")) {}

ScriptExecuter::ScriptExecuter(const std::string& script_text)
    : _command_arr(cut_lines(script_text))
{
}

ScriptExecuter::~ScriptExecuter()
{
    if (_cur_line >= 0 && _cur_line < int(_command_arr.size()))
    {
        LogManager::log("ScriptExecuter::dtor : command not finished, ignoring");
    }
}

void ScriptExecuter::set_initial_key_value(const std::string& key, const std::string& value)
{
    _key_map[key] = value;
}

// Also true after a failed command, because stop_after_failure moves _cur_line to the end; it
// stays false when parse threw.
bool ScriptExecuter::is_finished() const noexcept { return _cur_line == int(_command_arr.size()); }

float ScriptExecuter::get_progression() const noexcept
{
    const int n = int(_command_arr.size());
    // A script without lines has nothing to divide: done once its first step ran.
    if (n == 0) { return is_finished() ? 1.0f : 0.0f; }
    return float(_cur_line) / float(n);
}

void ScriptExecuter::tick()
{
    if (_failed_flag) { return; }
    int status = 0;
    if (!_executer.is_finished(status)) { return; }
    const int n = int(_command_arr.size());
    if (_cur_line == n) { return; }
    if (status != 0)
    {
        // A later step would build on one that is not there (new samples for the old plug-in).
        stop_after_failure(status);
        return;
    }
    // _running_flag is set for shell commands alone, so _done_arr holds commands that ended with
    // status 0 and no statements. The line is recorded before _cur_line moves off it.
    if (_running_flag)
    {
        _running_flag = false;
        _done_arr.push_back(_command_arr[size_t(_cur_line)]);
    }
    ++_cur_line;
    if (_cur_line == n)
    {
        Executer::clear_note();
        return;
    }
    // A copy, because parse fills in key values; _command_arr keeps the script's own wording for
    // the done and not-run lists.
    std::string line    = _command_arr[size_t(_cur_line)];
    bool        handled = false;
    try
    {
        parse(line, handled);
    }
    catch (...)
    {
        // The installation ends with this exception: no later line runs.
        _failed_flag = true;
        Executer::clear_note();
        throw;
    }
    // A signal from here on tells what was installed and what was not.
    if (handled)
    {
        Executer::publish_note(make_note(_cur_line, _done_arr));
        return;
    }
    // _done_arr must not name this command until it has ended well, so the note for that case is
    // built from a copy that already includes it. It is handed over before exec so that it is in
    // place when the command starts.
    std::vector<std::string> done_arr = _done_arr;
    done_arr.push_back(_command_arr[size_t(_cur_line)]);
    _executer.set_note_if_done(make_note(_cur_line, done_arr));
    _running_flag = true;
    _executer.exec(line);
}

// Offers the line to the statements in order until one sets handled_flag. The order matters: a
// condition holds an '=' too, so the if statements come before the assignment. The assignment in
// turn comes before the named statements, so a line with '=' that is neither a condition nor a "}"
// is an assignment. A line that no statement takes is a shell line.
void ScriptExecuter::parse(std::string& line, bool& handled_flag)
{
    using Statement = void (ScriptExecuter::*)(std::string&, bool&);
    static const Statement statement_arr[] = {
        &ScriptExecuter::parse_if_statement,     &ScriptExecuter::parse_if_not_statement,
        &ScriptExecuter::parse_end_block,        &ScriptExecuter::parse_assign_statement,
        &ScriptExecuter::parse_choose_folder,    &ScriptExecuter::parse_dialog_1,
        &ScriptExecuter::parse_dialog_2,         &ScriptExecuter::parse_dialog_3,
        &ScriptExecuter::parse_write_file,       &ScriptExecuter::parse_append_file,
        &ScriptExecuter::parse_print_log,
    };
    for (Statement s : statement_arr)
    {
        (this->*s)(line, handled_flag);
        if (handled_flag) { return; }
    }
    replace_keys(line, true);
}

// Compares the beginning of the line after its blanks and does not look at what follows, so
// "writes" starts with "write" too.
bool ScriptExecuter::does_start_with_symbol(const std::string& line, const std::string& symbol)
{
    size_t pos = 0;
    while (pos < line.size() && is_blank(line[pos])) { ++pos; }
    return line.compare(pos, symbol.size(), symbol) == 0 && pos + symbol.size() <= line.size();
}

// Cuts at the separators in order, each searched from the end of the last, and gives one part more
// than there are separators. The line if (x == "1") { cut at if, (, ==, ) and { gives "", "", "x",
// "1", "", "", which is why callers find their first argument at index 2.
void ScriptExecuter::parse_cut(std::vector<std::string>& part_arr,
                               const std::vector<std::string>& sep_arr, const std::string& line)
{
    if (sep_arr.empty()) { LogManager::log_fatal("ScriptExecuter::parse_cut : part_arr.size () == 0"); }
    part_arr.clear();
    size_t p = 0;
    for (const std::string& s : sep_arr)
    {
        if (p == std::string::npos)
        {
            // A separator was missing: the later parts are empty.
            part_arr.emplace_back();
            continue;
        }
        size_t       f = line.find(s, p);
        const size_t q = line.find('"', p);
        // A quote opens before the separator, so the separator found may be part of the quoted
        // text; the search starts again at the closing quote. One quoted text per part is stepped
        // over this way.
        if (q != std::string::npos && (f == std::string::npos || f > q))
        {
            const size_t close = line.find('"', q + 1);
            if (close == std::string::npos)
            {
                LogManager::log_fatal("ScriptExecuter::parse_cut : no '\"' end");
            }
            f = line.find(s, close);
        }
        if (f == std::string::npos)
        {
            // The rest of the line becomes this part, and the parts after it stay empty: "write(a"
            // cut at write, (, the comma and ) gives "", "", "a", "", "".
            part_arr.push_back(reduce_value(line.substr(p)));
            p = std::string::npos;
            continue;
        }
        part_arr.push_back(reduce_value(line.substr(p, f - p)));
        p = f + s.size();
    }
    part_arr.push_back(p == std::string::npos ? std::string() : reduce_value(line.substr(p)));
}

// Quoted text is returned without its quotes and with its blanks; there is no escape for a quote
// inside. Unquoted text ends at its first blank, so a value of two words needs quotes.
std::string ScriptExecuter::reduce_value(const std::string& part)
{
    size_t pos = 0;
    while (pos < part.size() && is_blank(part[pos])) { ++pos; }
    if (pos == part.size()) { return std::string(); }
    if (part[pos] == '"')
    {
        const size_t close = part.find('"', pos + 1);
        if (close == std::string::npos)
        {
            LogManager::log_fatal("ScriptExecuter::reduce_value : no '\"' end");
        }
        return part.substr(pos + 1, close - pos - 1);
    }
    size_t end = pos;
    while (end < part.size() && !is_blank(part[end])) { ++end; }
    return part.substr(pos, end - pos);
}

// Leaves _cur_line on the first later line with a '}' anywhere in it; nesting is not counted, so
// an inner block's brace ends the skip. With the condition at index 3 and the brace at 6, the next
// tick runs index 7. lines_after repeats this rule and must change with it.
void ScriptExecuter::skip_block()
{
    const int n = int(_command_arr.size());
    while (_cur_line < n - 1)
    {
        ++_cur_line;
        if (_command_arr[size_t(_cur_line)].find('}') != std::string::npos) { return; }
    }
    // No "}" before the end: the skip stops at the last line, which is not run either.
}

// Foretells which lines would run after index k0, by walking the script with a private copy of the
// keys instead of executing anything. Answers to later folder choices and dialogs are not known,
// so conditions on them use the value the key has so far, or empty text.
std::vector<std::string> ScriptExecuter::lines_after(int k0) const
{
    std::vector<std::string> line_arr;
    // Conditions are read as they would have stood: the skipped assignments' values count.
    std::map<std::string, std::string> key_map = _key_map;
    try
    {
        const int n = int(_command_arr.size());
        for (int k = k0 + 1; k < n; ++k)
        {
            const std::string& line = _command_arr[size_t(k)];
            // A line that cannot be read ends the list: nothing after it would run.
            if (std::count(line.begin(), line.end(), '"') % 2 != 0) { break; }
            const bool if_eq = does_start_with_symbol(line, "if") && line.find("==") != std::string::npos;
            const bool if_ne = !if_eq && does_start_with_symbol(line, "if") &&
                               line.find("!=") != std::string::npos;
            if (if_eq || if_ne)
            {
                std::vector<std::string> part_arr;
                parse_cut(part_arr, {"if", "(", if_eq ? "==" : "!=", ")", "{"}, line);
                const auto it    = key_map.find(part(part_arr, 2));
                const bool equal = (it != key_map.end() ? it->second : std::string()) == part(part_arr, 3);
                // True when the condition fails: unequal values for "==", equal ones for "!=".
                if (equal != if_eq)
                {
                    // Stops k on the line before the brace, or on the last line; the step below
                    // moves onto the brace and the for loop past it.
                    while (k < n - 1 && _command_arr[size_t(k + 1)].find('}') == std::string::npos) { ++k; }
                    ++k;
                }
                continue;
            }
            if (does_start_with_symbol(line, "}")) { continue; }
            if (line.find('=') != std::string::npos)
            {
                std::vector<std::string> part_arr;
                parse_cut(part_arr, {"="}, line);
                key_map[part(part_arr, 0)] = part(part_arr, 1);
            }
            // Every statement and shell line that would have run: a skipped write or alert is as
            // much a missing step as a skipped command.
            line_arr.push_back(line);
        }
    }
    catch (const FatalException&)
    {
        // A line that cannot be read is not listed; nothing after it would run.
    }
    return line_arr;
}

// Lists what will not run and then moves _cur_line to the end, so is_finished turns true while
// _nbr_not_run keeps the count. lines_after needs the failed line's index, so the move comes last.
// The logged line number counts from 1 over the lines kept by cut_lines, not those of the script
// text.
void ScriptExecuter::stop_after_failure(int status)
{
    LogManager::log("ScriptExecuter::tick : the step of line %d failed with status %d; the "
                    "installation stops there",
                    _cur_line + 1, status);
    Executer::clear_note();
    for (const std::string& line : lines_after(_cur_line))
    {
        ++_nbr_not_run;
        LogManager::log("ScriptExecuter::tick : not run: %s", line.c_str());
    }
    _cur_line = int(_command_arr.size());
}

// Describes the state as if the script stopped after the index given. Two commands done and one
// line left give "2 installation commands done, 1 later step not run"; with no line left the note
// stays empty.
Executer::Note ScriptExecuter::make_note(int after, const std::vector<std::string>& done_arr) const
{
    Executer::Note                 note;
    const std::vector<std::string> not_run_arr = lines_after(after);
    // Past the last step the installation is complete.
    if (not_run_arr.empty()) { return note; }
    const auto count = [](size_t nbr, const char* what_0)
    { return std::to_string(nbr) + " " + what_0 + (nbr == 1 ? "" : "s"); };
    const std::string summary =
        "the installation is not complete: " + count(done_arr.size(), "installation command") +
        " done, " + count(not_run_arr.size(), "later step") + " not run";
    for (const std::string& line : done_arr) { note.log_lines.push_back("done: " + line); }
    for (const std::string& line : not_run_arr) { note.log_lines.push_back("not run: " + line); }
    note.log_lines.push_back(summary);
    note.err_text = summary;
    // Only a log that is there is named.
    const std::string log_path = LogManager::use_instance().get_path();
    if (!log_path.empty()) { note.err_text += "; the log " + log_path + " tells which"; }
    return note;
}

void ScriptExecuter::condition(const char* op_0, const std::string& line, const char* cmp_0,
                               bool equal_flag)
{
    LogManager::log("ScriptExecuter::%s : found %s", op_0, op_0);
    std::vector<std::string> part_arr;
    parse_cut(part_arr, {"if", "(", cmp_0, ")", "{"}, line);
    const std::string& key   = part(part_arr, 2);
    const std::string& value = part(part_arr, 3);
    LogManager::log("ScriptExecuter::%s : key : '%s'", op_0, key.c_str());
    LogManager::log("ScriptExecuter::%s : value : '%s'", op_0, value.c_str());
    // equal_flag is true for "==" and false for "!=". With x holding "1", if (x != "1") gives
    // (true == false), so the block is skipped.
    const bool holds = ((use_key(key) == value) == equal_flag);
    LogManager::log("ScriptExecuter::%s : condition is %s", op_0, holds ? "true" : "false");
    if (!holds) { skip_block(); }
}

void ScriptExecuter::parse_if_statement(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "if") || line.find("==") == std::string::npos) { return; }
    handled_flag = true;
    condition("parse_if_statement", line, "==", true);
}

void ScriptExecuter::parse_if_not_statement(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "if") || line.find("!=") == std::string::npos) { return; }
    handled_flag = true;
    condition("parse_if_not_statement", line, "!=", false);
}

void ScriptExecuter::parse_end_block(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "}")) { return; }
    handled_flag = true;
    LogManager::log("ScriptExecuter::parse_end_block : found parse_end_block");
}

// The first '=' outside quotes divides key and value, so a = b=c stores "b=c". The value is stored
// as written: a $key inside it is not replaced here.
void ScriptExecuter::parse_assign_statement(std::string& line, bool& handled_flag)
{
    if (line.find('=') == std::string::npos) { return; }
    handled_flag = true;
    LogManager::log("ScriptExecuter::parse_assign_statement : found parse_assign_statement");
    std::vector<std::string> part_arr;
    parse_cut(part_arr, {"="}, line);
    const std::string& key   = part(part_arr, 0);
    const std::string& value = part(part_arr, 1);
    LogManager::log("ScriptExecuter::parse_assign_statement : key : '%s'", key.c_str());
    LogManager::log("ScriptExecuter::parse_assign_statement : value : '%s'", value.c_str());
    use_key(key) = value;
}

void ScriptExecuter::parse_choose_folder(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "choose_folder")) { return; }
    handled_flag = true;
    LogManager::log("ScriptExecuter::parse_choose_folder : found choose_folder");
    std::vector<std::string> part_arr;
    parse_cut(part_arr, {"choose_folder", "(", ",", ")"}, line);
    const std::string& key    = part(part_arr, 2);
    const std::string& prompt = part(part_arr, 3);
    LogManager::log("ScriptExecuter::parse_choose_folder : key : '%s'", key.c_str());
    LogManager::log("ScriptExecuter::parse_choose_folder : prompt : '%s'", prompt.c_str());

    installer::platform::Backend& backend = installer::platform::use_backend();
    std::string                   message;
    if (!backend.make_display_text(prompt, message))
    {
        LogManager::log_fatal("ScriptExecuter::parse_choose_folder : CFStringCreateWithCString failed");
    }
    std::string path;
    if (!backend.choose_folder(message, path))
    {
        LogManager::log("ScriptExecuter::parse_choose_folder : user canceled");
        // tick catches this, sets _failed_flag and passes it on, so no later line runs after a
        // cancel.
        throw FatalException::cancel("Installation cancelled !",
                                     "You have cancelled the installation. Please re-run this "
                                     "installer to install the software correctly.");
    }
    if (path.size() > MAX_PATH_LEN)
    {
        LogManager::log_fatal("ScriptExecuter::parse_choose_folder : FSRefMakePath failed with error %d",
                              -2110);
    }
    const std::string value = path + "/";
    LogManager::log("ScriptExecuter::parse_choose_folder : path value : '%s'", value.c_str());
    use_key(key) = value;
}

// Shared by the three dialog statements. The arguments are two texts, then one label per button,
// then for two or three buttons a key for the answer. For two buttons, parts 2 to 5 are the texts
// and labels and part 6 is the key.
void ScriptExecuter::dialog(int nbr_buttons, const std::string& line)
{
    char op_0[32];
    std::snprintf(op_0, sizeof(op_0), "parse_dialog_%d", nbr_buttons);
    const std::string keyword = "dialog_" + std::to_string(nbr_buttons);
    LogManager::log("ScriptExecuter::%s : found %s", op_0, keyword.c_str());

    std::vector<std::string> sep_arr = {keyword, "(", ",", ","};
    for (int k = 1; k < nbr_buttons; ++k) { sep_arr.push_back(","); }
    if (nbr_buttons > 1) { sep_arr.push_back(","); }
    sep_arr.push_back(")");
    std::vector<std::string> part_arr;
    parse_cut(part_arr, sep_arr, line);

    static const char* const name_0_arr[] = {"error", "explanation", "ok", "cancel", "other"};
    const int                nbr_txt      = 2 + nbr_buttons;
    for (int k = 0; k < nbr_txt; ++k)
    {
        LogManager::log("ScriptExecuter::%s : %s : '%s'", op_0, name_0_arr[k],
                        part(part_arr, size_t(2 + k)).c_str());
    }
    const std::string& key = part(part_arr, size_t(2 + nbr_txt));
    if (nbr_buttons > 1) { LogManager::log("ScriptExecuter::%s : key : '%s'", op_0, key.c_str()); }

    installer::platform::Backend& backend = installer::platform::use_backend();
    std::vector<std::string>      txt_arr(static_cast<size_t>(nbr_txt));
    for (int k = 0; k < nbr_txt; ++k)
    {
        if (!backend.make_display_text(part(part_arr, size_t(2 + k)), txt_arr[size_t(k)]))
        {
            LogManager::log_fatal("ScriptExecuter::%s : CFStringCreateWithCString for %s failed", op_0,
                                  name_0_arr[k]);
        }
    }
    const std::vector<std::string> button_arr(txt_arr.begin() + 2, txt_arr.end());
    const int ret = backend.show_alert(installer::platform::AlertKind::STOP, txt_arr[0], txt_arr[1],
                                       button_arr);
    if (ret < 0)
    {
        LogManager::log_fatal("ScriptExecuter::%s : CreateStandardAlert failed with error %d", op_0,
                              ret);
    }
    // The button number is kept as text so that a later if can compare it; a single button leaves
    // no choice to store.
    if (nbr_buttons > 1) { use_key(key) = std::to_string(ret); }
}

void ScriptExecuter::parse_dialog_1(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "dialog_1")) { return; }
    handled_flag = true;
    dialog(1, line);
}

void ScriptExecuter::parse_dialog_2(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "dialog_2")) { return; }
    handled_flag = true;
    dialog(2, line);
}

void ScriptExecuter::parse_dialog_3(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "dialog_3")) { return; }
    handled_flag = true;
    dialog(3, line);
}

void ScriptExecuter::write_key(const char* op_0, const char* mode_0, const std::string& line)
{
    LogManager::log("ScriptExecuter::%s : found %s", op_0, op_0);
    std::vector<std::string> part_arr;
    parse_cut(part_arr, {mode_0[0] == 'w' ? "write" : "append", "(", ",", ")"}, line);
    // The path is used as written, without $key replacement; the second argument names the key
    // whose value goes into the file.
    const std::string& path  = part(part_arr, 2);
    const std::string& key   = part(part_arr, 3);
    const std::string  value = use_key(key);
    LogManager::log("ScriptExecuter::%s : path : '%s'", op_0, path.c_str());
    LogManager::log("ScriptExecuter::%s : key : '%s'", op_0, key.c_str());
    LogManager::log("ScriptExecuter::%s : value : '%s'", op_0, value.c_str());
    FILE* f = std::fopen(path.c_str(), mode_0);
    if (f == nullptr)
    {
        LogManager::log_fatal("ScriptExecuter::%s : fopen failed for path '%s'", op_0, path.c_str());
    }
    // The value and its terminating zero byte. Buffered bytes reach the file only when it is
    // closed, so a failed close is a failed write too.
    const size_t len       = value.size() + 1;
    const size_t put       = std::fwrite(value.c_str(), 1, len, f);
    // Closed before put is checked, so a failed write does not leave the file open. errno is
    // copied straight after, before a later call can change it.
    const bool   closed    = std::fclose(f) == 0;
    const int    close_err = errno;
    if (put != len) { LogManager::log_fatal("ScriptExecuter::%s : fwrite failed", op_0); }
    if (!closed)
    {
        LogManager::log_fatal("ScriptExecuter::%s : fclose failed for path '%s' (%s)", op_0,
                              path.c_str(), std::strerror(close_err));
    }
}

void ScriptExecuter::parse_write_file(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "write")) { return; }
    handled_flag = true;
    write_key("parse_write_file", "wb", line);
}

void ScriptExecuter::parse_append_file(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "append")) { return; }
    handled_flag = true;
    write_key("parse_append_file", "ab", line);
}

void ScriptExecuter::parse_print_log(std::string& line, bool& handled_flag)
{
    if (!does_start_with_symbol(line, "print_log")) { return; }
    handled_flag = true;
    LogManager::log("ScriptExecuter::parse_print_log : found parse_print_log");
    std::vector<std::string> part_arr;
    parse_cut(part_arr, {"print_log", "(", ")"}, line);
    std::string txt = part(part_arr, 2);
    replace_keys(txt, false);
    LogManager::log("'%s'", txt.c_str());
}

// Replaces the first reference alone; searching again could find $key within the pasted value and
// go on without end.
void ScriptExecuter::replace_key(std::string& line, const std::string& key, const std::string& value)
{
    const std::string ref = "$" + key;
    const size_t      pos = line.find(ref);
    if (pos != std::string::npos) { line.replace(pos, ref.size(), value); }
}

// Fills in one reference per key, in the map's sorted order. Keys are matched as plain text, so a
// key must not be the beginning of another: with dir and dir2, $dir2 is matched by dir first. A
// $name that is no key stays for the shell.
void ScriptExecuter::replace_keys(std::string& line, bool quote_flag)
{
    if (!quote_flag)
    {
        for (const auto& [key, value] : _key_map) { replace_key(line, key, value); }
        return;
    }
    // Values pasted into a shell line become single shell words, and nothing inside them is taken
    // for a reference again.
    std::vector<std::pair<size_t, size_t>> value_arr;  // [begin, end) of pasted values
    for (const auto& [key, value] : _key_map)
    {
        const std::string ref = "$" + key;
        size_t            pos = line.find(ref);
        while (pos != std::string::npos)
        {
            bool inside = false;
            for (const auto& [b, e] : value_arr)
            {
                if (pos < e && pos + ref.size() > b) { inside = true; }
            }
            if (!inside) { break; }
            // Moves on by one character past a match that touches a pasted value, until a
            // reference from the script's own text turns up or none is left.
            pos = line.find(ref, pos + 1);
        }
        if (pos == std::string::npos) { continue; }
        const std::string quoted = Executer::shell_quote(value);
        line.replace(pos, ref.size(), quoted);
        // Ranges to the right move by the difference in length. If $a in cp $b $a became 4
        // characters at [6, 10), replacing $b at 3 with 4 characters shifts it to [8, 12).
        // Subtracting first cannot go below zero, as such a range begins at or after the end of
        // the reference.
        for (auto& [b, e] : value_arr)
        {
            if (b > pos)
            {
                b = b - ref.size() + quoted.size();
                e = e - ref.size() + quoted.size();
            }
        }
        value_arr.emplace_back(pos, pos + quoted.size());
    }
}
