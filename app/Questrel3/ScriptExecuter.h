#pragma once

#include "Questrel3/Executer.h"

#include <map>
#include <string>
#include <vector>

// Interprets the installation script "script.txt" one line per tick: statements of the
// installer's own line language (conditions, block ends, assignments, folder choice, alerts,
// writing keys to files, log lines), or else shell lines with their key references replaced,
// run one at a time. Main thread only.
class ScriptExecuter
{
public:
    ScriptExecuter();
    // A script given as text instead of "script.txt".
    explicit ScriptExecuter(const std::string& script_text);
    virtual ~ScriptExecuter();
    ScriptExecuter(const ScriptExecuter&)            = delete;
    ScriptExecuter& operator=(const ScriptExecuter&) = delete;

    void  set_initial_key_value(const std::string& key, const std::string& value);
    void  tick();
    bool  is_finished() const noexcept;
    float get_progression() const noexcept;

    const std::map<std::string, std::string>& get_keys() const noexcept { return _key_map; }
    const std::vector<std::string>&           get_lines() const noexcept { return _command_arr; }
    Executer&                                 use_executer() noexcept { return _executer; }
    // Lines (statements and shell lines) left unrun because an earlier step failed.
    int get_nbr_not_run() const noexcept { return _nbr_not_run; }

    // Cuts a script text into its lines.
    static std::vector<std::string> cut_lines(const std::string& txt);

    static bool does_start_with_symbol(const std::string& line, const std::string& symbol);
    static void parse_cut(std::vector<std::string>& part_arr,
                          const std::vector<std::string>& sep_arr, const std::string& line);
    static std::string reduce_value(const std::string& part);

protected:
    void parse(std::string& line, bool& handled_flag);
    void parse_if_statement(std::string& line, bool& handled_flag);
    void parse_if_not_statement(std::string& line, bool& handled_flag);
    void parse_end_block(std::string& line, bool& handled_flag);
    void parse_assign_statement(std::string& line, bool& handled_flag);
    void parse_choose_folder(std::string& line, bool& handled_flag);
    void parse_dialog_1(std::string& line, bool& handled_flag);
    void parse_dialog_2(std::string& line, bool& handled_flag);
    void parse_dialog_3(std::string& line, bool& handled_flag);
    void parse_write_file(std::string& line, bool& handled_flag);
    void parse_append_file(std::string& line, bool& handled_flag);
    void parse_print_log(std::string& line, bool& handled_flag);

    // Replaces the first reference "$key" of the key; quoted, the value becomes one shell word
    // that later keys do not look into.
    void replace_key(std::string& line, const std::string& key, const std::string& value);
    void replace_keys(std::string& line, bool quote_flag);

private:
    void condition(const char* op_0, const std::string& line, const char* cmp_0, bool equal_flag);
    void dialog(int nbr_buttons, const std::string& line);
    void write_key(const char* op_0, const char* mode_0, const std::string& line);
    void skip_block();
    // After a failed step: the script ends there, and every line it would still have run
    // (conditions read as they would have stood) is logged as not run and counted.
    void stop_after_failure(int status);
    // The lines that would still run after the line of index k, conditions read as they would
    // have stood; up to a line that cannot be read.
    std::vector<std::string> lines_after(int k) const;
    // What a signal after the line of index `after` tells, done_arr being the shell lines done;
    // none past the last line.
    Executer::Note make_note(int after, const std::vector<std::string>& done_arr) const;
    std::string& use_key(const std::string& key) { return _key_map[key]; }

    std::map<std::string, std::string> _key_map;
    std::vector<std::string>           _command_arr;
    int                                _cur_line = -1;
    Executer                           _executer;
    bool                               _failed_flag = false;
    int                                _nbr_not_run = 0;
    std::vector<std::string>           _done_arr;  // the shell lines done, as the script has them
    bool                               _running_flag = false;  // the current line's command runs
};
