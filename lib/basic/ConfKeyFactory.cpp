/*
 * Turns configuration text into a tree of keys in two stages: the whole text is cut into a flat
 * lexeme list, then mutually recursive readers walk that list with one shared position. Each
 * reader chooses the kind of object by looking a few lexemes ahead, builds it and moves the
 * position past what it took. Blocks of keys and lists of contents count against one depth limit.
 * The lexeme list, the depth and the last error belong to the factory object, so parses must not
 * overlap.
 */
#include "basic/ConfKeyFactory.h"

#include "basic/ConfKeyContentMulti.h"
#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"
#include "basic/fnc.h"

#include <cstring>

namespace basic
{

ConfKeyFactory ConfKeyFactory::_instance;

namespace
{

// Counts one nesting level for its scope. The counter outlives a parse, so it must drop on every
// way out, failures included, or later parses would have less depth left.
struct DepthGuard
{
    long& _depth;
    explicit DepthGuard(long& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
};

}  // namespace

ConfKeyFactory& ConfKeyFactory::get_instance() { return _instance; }

// Ownership of the result passes to the caller. Once reading has begun, the key is returned even
// when _last_error reports a failure, so a non-null pointer alone does not mean success. Text
// without lexemes gives null with Err_OK.
ConfKeyInterface* ConfKeyFactory::create_key(const std::string& txt)
{
    if (read_lexemes(txt) != 0)
    {
        _last_error = Err_LEXER;
        return nullptr;
    }
    if (!is_key_start(0))
    {
        _last_error = _lexeme_list.empty() ? Err_OK : Err_NOT_A_KEY;
        return nullptr;
    }
    KeyUPtr key_uptr;
    long    pos     = 0;
    long    ret_val = read_key(key_uptr, pos);
    // One text carries one key: "a = 1 b = 2" has six lexemes, reading stops at position 3, and
    // the rest is reported.
    if (ret_val == 0 && pos < long(_lexeme_list.size())) { ret_val = Err_NOT_A_KEY; }
    _last_error = ret_val;
    return key_uptr.release();
}

long ConfKeyFactory::read_lexemes(const std::string& txt)
{
    _lexeme_list.clear();
    long        depth   = 0;
    long        ret_val = 0;
    std::string line;
    size_t      pos = 0;
    while (pos < txt.size() && ret_val == 0)
    {
        size_t line_end = txt.find('\n', pos);
        line_end        = (line_end == std::string::npos) ? txt.size() : line_end + 1;

        line.clear();
        bool in_quotes_flag = false;
        for (size_t k = pos; k < line_end; ++k)
        {
            const char c = txt[k];
            if (c == '"')
            {
                // Quotes stay in the line for parse_line, and what lies between them bypasses the
                // comment and brace handling below.
                in_quotes_flag = !in_quotes_flag;
                line += c;
            }
            else if (in_quotes_flag) { line += c; }
            else if (c == '/' && std::memchr(txt.data() + k + 1, '/', line_end - k - 1) != nullptr)
            {
                break;  // comment up to the end of the line
            }
            else if (c == '=' || c == '{' || c == '}')
            {
                // The padding makes each sign a lexeme of its own, so "a=b" gives three.
                line += ' ';
                line += c;
                line += ' ';
                if (c == '{') { ++depth; }
                else if (c == '}')
                {
                    --depth;
                    // Tested at each brace, since "} {" balances in total yet closes before it
                    // opens.
                    if (depth < 0) { ret_val = Err_LEX_CLOSING; }
                }
            }
            else if (c != '\r') { line += c; }
        }
        if (in_quotes_flag) { ret_val = Err_LEX_QUOTES; }
        else if (ret_val == 0) { parse_line(_lexeme_list, line.c_str(), " \n\t\b\v"); }
        pos = line_end;
    }
    return (depth > 0) ? Err_LEX_OPEN : ret_val;
}

bool ConfKeyFactory::is_key_start(long pos) const
{
    return get_nbr_left(pos) >= 3 && _lexeme_list[size_t(pos)] != "=" &&
           _lexeme_list[size_t(pos + 1)] == "=" && _lexeme_list[size_t(pos + 2)] != "=";
}

void ConfKeyFactory::create_and_identify_key(KeyUPtr& key_uptr, long pos) const
{
    const std::string& name = _lexeme_list[size_t(pos)];
    // The lexeme after the first entry decides. In "a = { b = 1 }" position 4 holds "=", so a
    // block of keys is built; "a = { 1 2 }" has "2" there and becomes a data key holding a list.
    // "a = { }" has only four lexemes and is a data key too.
    if (get_nbr_left(pos) > 4 && _lexeme_list[size_t(pos + 2)] == "{" &&
        _lexeme_list[size_t(pos + 4)] == "=")
    {
        key_uptr = std::make_unique<ConfKeyMulti>(name);
    }
    else { key_uptr = std::make_unique<ConfKeyData>(name); }
}

long ConfKeyFactory::read_key(KeyUPtr& key_uptr, long& pos)
{
    create_and_identify_key(key_uptr, pos);
    if (dynamic_cast<ConfKeyMulti*>(key_uptr.get()) != nullptr)
    {
        return read_key_multi(key_uptr, pos);
    }
    if (dynamic_cast<ConfKeyData*>(key_uptr.get()) != nullptr)
    {
        return read_key_data(key_uptr, pos);
    }
    return Err_UNKNOWN_KIND;
}

long ConfKeyFactory::read_key_data(KeyUPtr& key_uptr, long& pos)
{
    const long start = pos;
    pos += 2;
    if (get_nbr_left(start) < 3) { return Err_VALUE_MISSING; }
    if (_lexeme_list[size_t(pos)] == "{" && get_nbr_left(pos) < 2) { return Err_VALUE_MISSING; }
    ContentUPtr content_uptr;
    const long  ret_val = read_content(content_uptr, pos);
    if (content_uptr)
    {
        // Kept also when reading it failed.
        static_cast<ConfKeyData&>(*key_uptr).set_content_owned(content_uptr.release());
    }
    return ret_val;
}

long ConfKeyFactory::read_key_multi(KeyUPtr& key_uptr, long& pos)
{
    const long start = pos;
    pos += 3;
    if (get_nbr_left(start) < 4) { return Err_BLOCK_MALFORMED; }
    DepthGuard depth_guard(_nesting_depth);
    // Tested after counting, so exactly _max_nesting_depth levels are accepted. This bounds the
    // recursion, and with it the stack that nested text can use.
    if (_nesting_depth > _max_nesting_depth) { return Err_BLOCK_MALFORMED; }
    ConfKeyMulti& block = static_cast<ConfKeyMulti&>(*key_uptr);
    while (true)
    {
        if (get_nbr_left(pos) <= 0) { return Err_BLOCK_MALFORMED; }
        if (_lexeme_list[size_t(pos)] == "}") { break; }
        // Four lexemes are the smallest key, which takes three, plus the closing brace still to
        // come.
        if (get_nbr_left(pos) < 4 || !is_key_start(pos)) { return Err_BLOCK_MALFORMED; }
        KeyUPtr    sub_uptr;
        const long ret_val = read_key(sub_uptr, pos);
        if (ret_val != 0) { return ret_val; }
        block.push_back_owned(sub_uptr.release());
    }
    ++pos;
    return 0;
}

void ConfKeyFactory::create_and_identify_content(ContentUPtr& content_uptr, long pos) const
{
    if (pos < long(_lexeme_list.size()) && _lexeme_list[size_t(pos)] == "{")
    {
        content_uptr = std::make_unique<ConfKeyContentMulti>();
    }
    else { content_uptr = std::make_unique<ConfKeyContentString>(); }
}

long ConfKeyFactory::read_content(ContentUPtr& content_uptr, long& pos)
{
    create_and_identify_content(content_uptr, pos);
    if (dynamic_cast<ConfKeyContentMulti*>(content_uptr.get()) != nullptr)
    {
        return read_content_multi(content_uptr, pos);
    }
    if (dynamic_cast<ConfKeyContentString*>(content_uptr.get()) != nullptr)
    {
        return read_content_string(content_uptr, pos);
    }
    return Err_UNKNOWN_KIND;
}

long ConfKeyFactory::read_content_string(ContentUPtr& content_uptr, long& pos)
{
    if (get_nbr_left(pos) <= 0) { return Err_STRING_MISSING; }
    static_cast<ConfKeyContentString&>(*content_uptr).set_text(_lexeme_list[size_t(pos)]);
    ++pos;
    return 0;
}

long ConfKeyFactory::read_content_multi(ContentUPtr& content_uptr, long& pos)
{
    const long start = pos;
    ++pos;
    if (get_nbr_left(start) < 2) { return Err_LIST_MALFORMED; }
    DepthGuard depth_guard(_nesting_depth);
    if (_nesting_depth > _max_nesting_depth) { return Err_LIST_MALFORMED; }
    ConfKeyContentMulti& list = static_cast<ConfKeyContentMulti&>(*content_uptr);
    while (true)
    {
        if (get_nbr_left(pos) <= 0) { return Err_LIST_MALFORMED; }
        if (_lexeme_list[size_t(pos)] == "}") { break; }
        if (get_nbr_left(pos) < 2) { return Err_LIST_MALFORMED; }
        ContentUPtr elt_uptr;
        const long  ret_val = read_content(elt_uptr, pos);
        // A failed inner element is dropped with elt_uptr, while the elements pushed before it
        // stay in this list.
        if (ret_val != 0) { return ret_val; }
        list.push_back_owned(elt_uptr.release());
    }
    ++pos;
    return 0;
}

}  // namespace basic
