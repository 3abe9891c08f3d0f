/*
 * Turns a text of nested "name = value" entries into a tree of keys in two passes. The first cuts
 * the text into lexemes, line by line, and fills two parallel lists: the decoded lexemes and a
 * flag for those that are structure. The second descends recursively over these lists; each
 * reading method moves the given position past what it has read and returns 0 or an error code.
 * The lists, the nesting depth and the last error are shared members, so the error must be fetched
 * before the next create_key().
 */
#include "basic/conf/ConfKeyFactory.h"

#include "basic/conf/ConfKeyContentMulti.h"
#include "basic/conf/ConfKeyContentString.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "basic/fnc.h"

#include <cstring>

namespace basic
{

ConfKeyFactory ConfKeyFactory::_instance;

namespace
{

// Counts one nesting level while the guard lives. The destructor undoes it on early returns and on
// exceptions alike, so the count is back at 0 for the next text.
struct DepthGuard
{
    long& _depth;
    explicit DepthGuard(long& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
};

}  // namespace

ConfKeyFactory& ConfKeyFactory::get_instance() { return _instance; }

ConfKeyInterface* ConfKeyFactory::create_key(const std::string& txt)
{
    if (read_lexemes(txt) != 0)
    {
        _last_error = Err_LEXER;
        return nullptr;
    }
    if (!is_key_start(0))
    {
        // Null with Err_OK means there was nothing to read, as in a blank text or one with only
        // comments.
        _last_error = _lexeme_list.empty() ? Err_OK : Err_NOT_A_KEY;
        return nullptr;
    }
    KeyUPtr key_uptr;
    long    pos     = 0;
    long    ret_val = read_key(key_uptr, pos);
    // read_key() stops after one key. For "a = b c" it ends at position 3 of 4 lexemes, which is
    // an error, yet the key is still returned.
    if (ret_val == 0 && pos < long(_lexeme_list.size())) { ret_val = Err_NOT_A_KEY; }
    _last_error = ret_val;
    return key_uptr.release();
}

long ConfKeyFactory::read_lexemes(const std::string& txt)
{
    _lexeme_list.clear();
    _structure_flag_list.clear();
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
                in_quotes_flag = !in_quotes_flag;
                line += c;
            }
            else if (in_quotes_flag)
            {
                line += c;
                // An escaped character never closes the quotes; the splitter decodes it.
                if (c == '\\' && k + 1 < line_end) { line += txt[++k]; }
            }
            else if (c == '/' && k + 1 < line_end && txt[k + 1] == '/')
            {
                break;  // comment up to the end of the line
            }
            else if (c == '=' || c == '{' || c == '}')
            {
                // The added blanks make the sign a lexeme of its own: a=b becomes "a = b" and
                // splits into three.
                line += ' ';
                line += c;
                line += ' ';
                if (c == '{') { ++depth; }
                else if (c == '}')
                {
                    --depth;
                    // A final count alone would accept "} {", whose sum is 0, so a drop below 0 is
                    // caught at once.
                    if (depth < 0) { ret_val = Err_LEX_CLOSING; }
                }
            }
            else if (c != '\r') { line += c; }
        }
        // Quotes must close on the line that opens them. A line with an error is not split, and
        // the outer loop then ends.
        if (in_quotes_flag) { ret_val = Err_LEX_QUOTES; }
        else if (ret_val == 0) { split_line(line); }
        pos = line_end;
    }
    return (depth > 0) ? Err_LEX_OPEN : ret_val;
}

// Splits like basic::parse_line (blank, '\n', '\t', '\b', '\v'; a quoted text is one lexeme
// without its quotes) and decodes the escapes inside quotes. A lexeme is structure when it
// reads "=", "{" or "}" before decoding, quoted or not.
void ConfKeyFactory::split_line(const std::string& line)
{
    static const char delim_0[] = " \n\t\b\v";
    const size_t      len       = line.size();
    size_t            k         = 0;
    while (k < len)
    {
        const char c = line[k];
        if (c == '"')
        {
            std::string lexeme;
            size_t      raw_start = k + 1;
            for (++k; k < len && line[k] != '"'; ++k)
            {
                if (line[k] == '\\' && k + 1 < len) { k = decode_escape(lexeme, line, k); }
                else { lexeme += line[k]; }
            }
            // The undecoded text decides about structure: "=" in quotes still counts as a sign,
            // while "\x3D" decodes to the same character but is plain text.
            const std::string_view raw(line.data() + raw_start, k - raw_start);
            append_lexeme(std::move(lexeme), raw);
            ++k;  // past the closing quote
        }
        else if (c != '\0' && std::strchr(delim_0, c) != nullptr) { ++k; }
        else
        {
            const size_t start = k;
            // strchr() also matches the zero that ends its list, so a zero byte is tested apart
            // and stays in the word. A quote ends the word too: ab"cd" gives ab and cd.
            while (k < len && line[k] != '"' &&
                   (line[k] == '\0' || std::strchr(delim_0, line[k]) == nullptr))
            {
                ++k;
            }
            const std::string_view raw(line.data() + start, k - start);
            append_lexeme(std::string(raw), raw);
        }
    }
}

// line[pos] is a backslash with a character after it. Unknown escapes stay as they are.
size_t ConfKeyFactory::decode_escape(std::string& lexeme, const std::string& line, size_t pos)
{
    // The result is the index of the last character used, because the caller's loop then steps on
    // by one.
    const char e = line[pos + 1];
    switch (e)
    {
    case '"':
    case '\\': lexeme += e; return pos + 1;
    case 'n': lexeme += '\n'; return pos + 1;
    case 'r': lexeme += '\r'; return pos + 1;
    case 't': lexeme += '\t'; return pos + 1;
    case 'x':
        if (pos + 3 < line.size())
        {
            const int hi = hex_digit(line[pos + 2]);
            const int lo = hex_digit(line[pos + 3]);
            if (hi >= 0 && lo >= 0)
            {
                // For \x41 this is 4 * 16 + 1 = 65, the letter A.
                lexeme += char(hi * 16 + lo);
                return pos + 3;
            }
        }
        break;
    default: break;
    }
    // Only the backslash is consumed, so the caller's next round takes the character after it as
    // plain text: \q stays \q.
    lexeme += '\\';
    return pos;
}

int ConfKeyFactory::hex_digit(char c) noexcept
{
    if (c >= '0' && c <= '9') { return c - '0'; }
    if (c >= 'A' && c <= 'F') { return c - 'A' + 10; }
    if (c >= 'a' && c <= 'f') { return c - 'a' + 10; }
    return -1;
}

void ConfKeyFactory::append_lexeme(std::string&& lexeme, std::string_view raw)
{
    _structure_flag_list.push_back(raw == "=" || raw == "{" || raw == "}");
    _lexeme_list.push_back(std::move(lexeme));
}

// The range check lets callers look ahead without testing for the end. A flagged lexeme is exactly
// one character long, so its first character exists, whereas a quoted text may be empty.
bool ConfKeyFactory::is_structure(long pos, char c) const noexcept
{
    return pos >= 0 && pos < long(_lexeme_list.size()) && _structure_flag_list[size_t(pos)] &&
           _lexeme_list[size_t(pos)][0] == c;
}

bool ConfKeyFactory::is_key_start(long pos) const
{
    return get_nbr_left(pos) >= 3 && !is_structure(pos, '=') && is_structure(pos + 1, '=') &&
           !is_structure(pos + 2, '=');
}

void ConfKeyFactory::create_and_identify_key(KeyUPtr& key_uptr, long pos) const
{
    const std::string& name = _lexeme_list[size_t(pos)];
    // A block is recognised by its first sub-key: in a = { b = c } the lexeme at pos + 4 is '='.
    // In a = { b c } it is c, and a = { } on its own has none, so both become data keys holding a
    // list.
    if (get_nbr_left(pos) > 4 && is_structure(pos + 2, '{') && is_structure(pos + 4, '='))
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
    if (is_structure(pos, '{') && get_nbr_left(pos) < 2) { return Err_VALUE_MISSING; }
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
    // The guard has already counted this block: level 256 passes, level 257 is refused. Lists add
    // to the same count.
    if (_nesting_depth > _max_nesting_depth) { return Err_BLOCK_MALFORMED; }
    ConfKeyMulti& block = static_cast<ConfKeyMulti&>(*key_uptr);
    while (true)
    {
        if (get_nbr_left(pos) <= 0) { return Err_BLOCK_MALFORMED; }
        if (is_structure(pos, '}')) { break; }
        // A sub-key takes at least three lexemes and the block's own '}' must still follow, hence
        // four.
        if (get_nbr_left(pos) < 4 || !is_key_start(pos)) { return Err_BLOCK_MALFORMED; }
        KeyUPtr    sub_uptr;
        const long ret_val = read_key(sub_uptr, pos);
        // The half-read sub-key is freed here; the block keeps the sub-keys completed before it.
        if (ret_val != 0) { return ret_val; }
        block.push_back_owned(sub_uptr.release());
    }
    ++pos;
    return 0;
}

void ConfKeyFactory::create_and_identify_content(ContentUPtr& content_uptr, long pos) const
{
    if (pos < long(_lexeme_list.size()) && is_structure(pos, '{'))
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
    // Elements need no separator, and one that opens with '{' recurses: { a { b } } gives a text
    // and a list of one text.
    while (true)
    {
        if (get_nbr_left(pos) <= 0) { return Err_LIST_MALFORMED; }
        if (is_structure(pos, '}')) { break; }
        if (get_nbr_left(pos) < 2) { return Err_LIST_MALFORMED; }
        ContentUPtr elt_uptr;
        const long  ret_val = read_content(elt_uptr, pos);
        if (ret_val != 0) { return ret_val; }
        list.push_back_owned(elt_uptr.release());
    }
    ++pos;
    return 0;
}

}  // namespace basic
