#pragma once

// Reader of the configuration-key text form: turns a whole text into a new tree.
// One shared instance; create_key() and get_last_error() must not run on two threads at once.
// Inside double quotes a backslash escapes: \" \\ \n \r \t and \xHH (two hex digits); any other
// backslash stays as it is. Only "//" outside quotes starts a comment.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace basic
{

class ConfKeyInterface;
class ConfKeyContentInterface;

class ConfKeyFactory
{
public:
    // Codes left in the last error.
    enum Err : long
    {
        Err_OK              = 0,
        Err_NOT_A_KEY       = -1015,  // no key at the start, or lexemes left after it
        Err_STRING_MISSING  = -1016,
        Err_LIST_MALFORMED  = -1017,
        Err_VALUE_MISSING   = -1018,
        Err_BLOCK_MALFORMED = -1019,
        Err_LEXER           = -1020,
        Err_LEX_QUOTES      = -1021,  // lexer: a line ends inside double quotes
        Err_LEX_CLOSING     = -1022,  // lexer: '}' without its '{'
        Err_LEX_OPEN        = -1023,  // lexer: more '{' than '}'
        Err_UNKNOWN_KIND    = -1024
    };

    ConfKeyFactory()          = default;
    virtual ~ConfKeyFactory() = default;

    static ConfKeyFactory& get_instance();

    // New tree owned by the caller, or null. With a non-zero code the key holds what was read
    // before the failure. A key name holding '/' or '\' throws std::runtime_error.
    ConfKeyInterface* create_key(const std::string& txt);
    long              get_last_error() const noexcept { return _last_error; }

    static ConfKeyFactory _instance;

private:
    using KeyUPtr     = std::unique_ptr<ConfKeyInterface>;
    using ContentUPtr = std::unique_ptr<ConfKeyContentInterface>;

    long          read_lexemes(const std::string& txt);
    void          split_line(const std::string& line);
    static size_t decode_escape(std::string& lexeme, const std::string& line, size_t pos);
    static int    hex_digit(char c) noexcept;
    void          append_lexeme(std::string&& lexeme, std::string_view raw);
    bool          is_structure(long pos, char c) const noexcept;  // '=', '{' or '}' as written
    bool          is_key_start(long pos) const;
    void          create_and_identify_key(KeyUPtr& key_uptr, long pos) const;
    void          create_and_identify_content(ContentUPtr& content_uptr, long pos) const;
    long          read_key(KeyUPtr& key_uptr, long& pos);
    long          read_key_data(KeyUPtr& key_uptr, long& pos);
    long          read_key_multi(KeyUPtr& key_uptr, long& pos);
    long          read_content(ContentUPtr& content_uptr, long& pos);
    long          read_content_string(ContentUPtr& content_uptr, long& pos);
    long          read_content_multi(ContentUPtr& content_uptr, long& pos);
    long          get_nbr_left(long pos) const noexcept { return long(_lexeme_list.size()) - pos; }

    // Blocks and lists nested deeper than this are refused as malformed: the reader recurses
    // once per level, and a hostile file could otherwise exhaust the stack.
    static constexpr long _max_nesting_depth = 256;

    std::vector<std::string> _lexeme_list;
    std::vector<bool>        _structure_flag_list;  // per lexeme: '=', '{' or '}' as written
    long                     _last_error    = 0;
    long                     _nesting_depth = 0;
};

}  // namespace basic
