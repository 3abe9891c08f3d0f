/*
 * Pins the text format of the key tree from both sides: what the writer emits, byte for byte, and
 * which tree and error code the reader gives for a text. The reader tests go through read(), which
 * asks the shared factory for a key and then fetches the code of that call; trees written out are
 * read back and compared by expect_same_tree(). Expected results are literal texts or trees built
 * in code, so a change of layout, quoting or error code shows up here. The parameterised suites
 * hold one row per input, and the row's name becomes part of the test's name.
 */
#include "basic/conf/ConfKeyFactory.h"
#include "basic/conf/ConfKeyContentMulti.h"
#include "basic/conf/ConfKeyContentString.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{

using KeyUPtr = std::unique_ptr<basic::ConfKeyInterface>;

// Builds the tree that example_txt spells out. The two must be changed together, since the writer
// tests compare this tree with that text and the reader tests go the other way. Sub-keys are added
// before their block goes into its parent, because the parent keeps a copy.
basic::ConfKeyMulti make_example_tree()
{
    basic::ConfKeyMulti root("Default");
    root.push_back(basic::ConfKeyData("version", "1.00"));
    basic::ConfKeyMulti midi("midi");
    midi.set_comment("MIDI settings");
    basic::ConfKeyData channel("channel", "1");
    channel.set_comment("first channel");
    midi.push_back(channel);
    midi.push_back(basic::ConfKeyData("device", "My Device"));
    basic::ConfKeyContentMulti map;
    map.push_back(basic::ConfKeyContentString("cc_7"));
    map.push_back(basic::ConfKeyContentString("cc_10"));
    midi.push_back(basic::ConfKeyData("map", map));
    root.push_back(midi);
    root.push_back(basic::ConfKeyData("path", ""));
    return root;
}

// Shows the layout rules at once: three spaces per level, a block's comment on its own line above
// it, a data key's comment after a tab on the same line, quotes around a text with a space or no
// characters, and no line end after the last brace.
const char* const example_txt = "Default =\n"
                                "{\n"
                                "   version = 1.00\n"
                                "   // MIDI settings\n"
                                "   midi =\n"
                                "   {\n"
                                "      channel = 1\t// first channel\n"
                                "      device = \"My Device\"\n"
                                "      map = { cc_7 cc_10 }\n"
                                "   }\n"
                                "   path = \"\"\n"
                                "}";

// Same names, kinds, values and order; comments ignored.
void expect_same_tree(const basic::ConfKeyInterface& a, const basic::ConfKeyInterface& b);

// Recurses into nested lists. Contents that are not a string are taken as a list, so the static
// casts below hold only for these two kinds.
void expect_same_content(const basic::ConfKeyContentInterface& a,
                         const basic::ConfKeyContentInterface& b)
{
    const auto* sa = dynamic_cast<const basic::ConfKeyContentString*>(&a);
    const auto* sb = dynamic_cast<const basic::ConfKeyContentString*>(&b);
    // Both must be of the same kind before either is cast; the assertion leaves this call when
    // they differ, so a string is never cast to a list.
    ASSERT_EQ(sa != nullptr, sb != nullptr);
    if (sa != nullptr)
    {
        EXPECT_EQ(sa->get_text(), sb->get_text());
        return;
    }
    const auto& la = static_cast<const basic::ConfKeyContentMulti&>(a);
    const auto& lb = static_cast<const basic::ConfKeyContentMulti&>(b);
    // Has to stop on unequal counts, because the loop indexes both lists with the count of the
    // first.
    ASSERT_EQ(la.get_nbr_contents(), lb.get_nbr_contents());
    for (long i = 0; i < la.get_nbr_contents(); ++i) expect_same_content(la[i], lb[i]);
}

// Walks both trees side by side. A failed ASSERT leaves only the current call, so the siblings of
// a differing key are still compared.
void expect_same_tree(const basic::ConfKeyInterface& a, const basic::ConfKeyInterface& b)
{
    EXPECT_EQ(a.get_name(), b.get_name());
    const auto* ma = dynamic_cast<const basic::ConfKeyMulti*>(&a);
    const auto* mb = dynamic_cast<const basic::ConfKeyMulti*>(&b);
    ASSERT_EQ(ma != nullptr, mb != nullptr) << a.get_name();
    if (ma != nullptr)
    {
        ASSERT_EQ(ma->get_nbr_keys(), mb->get_nbr_keys());
        for (long i = 0; i < ma->get_nbr_keys(); ++i) expect_same_tree((*ma)[i], (*mb)[i]);
        return;
    }
    expect_same_content(static_cast<const basic::ConfKeyData&>(a).use_content(),
                        static_cast<const basic::ConfKeyData&>(b).use_content());
}

// Returns the key, which may be null, and sets err from the factory. The factory is one shared
// instance, so its last error has to be fetched before another text is read. When create_key()
// throws, err keeps the caller's value.
KeyUPtr read(const std::string& txt, long& err)
{
    basic::ConfKeyFactory& factory = basic::ConfKeyFactory::get_instance();
    KeyUPtr                key(factory.create_key(txt));
    err = factory.get_last_error();
    return key;
}

TEST(ConfKeyWriter, ExampleDocumentByteExact)
{
    std::string out;
    EXPECT_EQ(make_example_tree().write_to_string(out), 0);
    EXPECT_EQ(out, example_txt);

    // The stream operator must give the same bytes as write_to_string().
    std::ostringstream os;
    os << make_example_tree();
    EXPECT_EQ(os.str(), example_txt);
}

// Up to seven plain elements stay on one line; the eighth moves each element to a line of its own.
// An empty list is written as "{ }".
TEST(ConfKeyWriter, ListLayoutBySize)
{
    basic::ConfKeyContentMulti list;
    for (int i = 0; i < 7; ++i) list.push_back(basic::ConfKeyContentString(std::to_string(i)));
    basic::ConfKeyMulti root("r");
    root.push_back(basic::ConfKeyData("seven", list));
    // Grows the list already used for "seven". The expected text still shows seven elements there,
    // so the data key must hold its own copy.
    list.push_back(basic::ConfKeyContentString("7"));
    root.push_back(basic::ConfKeyData("eight", list));
    root.push_back(basic::ConfKeyData("none", basic::ConfKeyContentMulti()));
    std::string out;
    root.write_to_string(out);
    EXPECT_EQ(out, "r =\n{\n"
                   "   seven = { 0 1 2 3 4 5 6 }\n"
                   "   eight = {\n"
                   "      0\n      1\n      2\n      3\n      4\n      5\n      6\n      7\n"
                   "   }\n"
                   "   none = { }\n"
                   "}");
}

// The root's name and opening brace are out before its anonymous sub-key throws. The indent level
// must return to 0 even though the block is left by an exception, or the next text written with
// this context would start indented.
TEST(ConfKeyWriter, FailureLeavesContextUsable)
{
    basic::ConfKeyMulti root("r");
    root.push_back(basic::ConfKeyData());  // anonymous
    basic::ConfKeyStreamInterface::Context ctx;
    std::string                            out;
    EXPECT_THROW(root.write_to_string(out, ctx), std::runtime_error);
    EXPECT_EQ(ctx.get_indent_level(), 0);
    EXPECT_EQ(out, "r =\n{\n");  // what was written before the failure stays
}

TEST(ConfKeyReader, RoundTripOfExample)
{
    // Starts at 1 so that a 0 afterwards can only come from the factory.
    long          err = 1;
    const KeyUPtr key = read(example_txt, err);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(key);
    expect_same_tree(*key, make_example_tree());
    // expect_same_tree() ignores comments, so this checks apart that those of the inner keys do
    // not end up on the root.
    EXPECT_EQ(key->get_comment(), "");
}

// Puts a carriage return before each line feed of the example; the tree must come out as if it
// were not there.
TEST(ConfKeyReader, CrLfReadsLikeLf)
{
    std::string crlf;
    for (const char* p = example_txt; *p != '\0'; ++p)
    {
        if (*p == '\n') crlf += '\r';
        crlf += *p;
    }
    long          err = 1;
    const KeyUPtr key = read(crlf, err);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(key);
    expect_same_tree(*key, make_example_tree());
}

// Written and read again, the tree comes back whole with code 0.
void expect_reads_back(const basic::ConfKeyInterface& root)
{
    std::string out;
    root.write_to_string(out);
    long          err = 1;
    const KeyUPtr key = read(out, err);
    EXPECT_EQ(err, 0) << out;
    ASSERT_TRUE(key);
    expect_same_tree(*key, root);
}

// Texts that a bare form would lose are quoted, so they read back as written.
TEST(ConfKeyReader, AwkwardTextsRoundTrip)
{
    basic::ConfKeyMulti root("r");
    // Mixes separators, braces, slashes, control characters and the empty text. The keys are named
    // k0 to k10 by position, so a mismatch can be traced to its text.
    const char* const   txt_arr[] = {"a,b",    "x=y",   "{a", "b}", "path/to//file", "^/home^/x",
                                     "tab\tx", "cr\rx", "",   "//", "end/"};
    int                 n         = 0;
    for (const char* t : txt_arr)
    {
        basic::ConfKeyData k(std::string("k").append(std::to_string(n++)), t);
        // The comment has slashes of its own, which must not disturb the value before it or the
        // key on the next line.
        k.set_comment("note / with // slashes");
        root.push_back(k);
    }
    expect_reads_back(root);
}

// Texts the bare or plainly quoted form cannot carry: written escaped, read back unchanged as a
// value, as a list element and (without path delimiters) as a key name.
TEST(ConfKeyWriter, EscapedTextsRoundTrip)
{
    // txt is the text in memory, written its exact form in the file, quotes included.
    struct Case
    {
        std::string txt;
        std::string written;
    };
    // A text that is just "=", "{" or "}" gets a hex escape, because quotes alone do not stop a
    // brace from being read as structure. A tab stays as it is, while the other control characters
    // here are escaped. The length 7 for the "nul" text is needed to keep its zero byte and what
    // follows; a plain literal would end there.
    const Case case_arr[] = {
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"\"", "\"\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"end\\", "\"end\\\\\""},
        {"two\nlines", "\"two\\nlines\""},
        {"cr\r\n", "\"cr\\r\\n\""},
        {"=", "\"\\x3D\""},
        {"{", "\"\\x7B\""},
        {"}", "\"\\x7D\""},
        {std::string("nul\0\x01\x1F\x7F", 7), "\"nul\\x00\\x01\\x1F\\x7F\""},
        {"\\x41\\n", "\"\\\\x41\\\\n\""},
        {"tab\tkept", "\"tab\tkept\""},
    };
    basic::ConfKeyMulti        root("r");
    basic::ConfKeyContentMulti list;
    int                        n = 0;
    for (const Case& c : case_arr)
    {
        std::string written;
        basic::ConfKeyContentString(c.txt).write_to_string(written);
        EXPECT_EQ(written, c.written);
        root.push_back(basic::ConfKeyData(std::string("k").append(std::to_string(n++)), c.txt));
        // Slash and backslash are path delimiters, which a key name may not contain, so such texts
        // are tried only as values and list elements.
        if (c.txt.find_first_of("/\\") == std::string::npos)
        {
            root.push_back(basic::ConfKeyData(c.txt, "v"));
        }
        // The twelve texts end up in one list, which is past the one-line size, so the escapes are
        // also read back from the layout with one element per line.
        list.push_back(basic::ConfKeyContentString(c.txt));
    }
    root.push_back(basic::ConfKeyData("list", list));
    expect_reads_back(root);
}

// One text with the code and the kind of key expected. Both are needed, since an error code can
// come with a usable key and code 0 with none.
struct ReadCase
{
    const char* name;
    const char* txt;
    long        err;
    const char* kind;  // "null", "data", "multi"
    // GoogleTest finds this by argument lookup and prints the name in its messages instead of the
    // raw bytes of the struct.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ConfKeyReaderCodes : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ConfKeyReaderCodes, CodeAndKind)
{
    const ReadCase& c   = GetParam();
    long            err = 1;
    const KeyUPtr   key = read(c.txt, err);
    EXPECT_EQ(err, c.err);
    // Null is tested first, because the cast of a null pointer also gives null and would be
    // reported as "data".
    const std::string kind = !key                                                       ? "null"
                             : dynamic_cast<basic::ConfKeyMulti*>(key.get()) != nullptr ? "multi"
                                                                                        : "data";
    EXPECT_EQ(kind, c.kind);
}

// The code alone does not tell whether a key came back: -1015 goes with a data key for "a = 1 b =
// 2", where the first key is complete, and with null for "abc". Texts without any key give null
// and code 0. Braces with nothing inside are read as an empty list, not as a block, and a quoted
// "{" still opens a list.
INSTANTIATE_TEST_SUITE_P(
    Basic, ConfKeyReaderCodes,
    ::testing::Values(ReadCase{"Simple", "a = 1", 0, "data"},
                      ReadCase{"LexemesLeft", "a = 1 b = 2", -1015, "data"},
                      ReadCase{"NoKey", "abc", -1015, "null"}, ReadCase{"Empty", "", 0, "null"},
                      ReadCase{"OnlyComments", "// one\n  // two\n", 0, "null"},
                      ReadCase{"List", "a = { x y }", 0, "data"},
                      ReadCase{"Block", "a = { b = 1 }", 0, "multi"},
                      ReadCase{"EmptyBlockIsList", "a = { }", 0, "data"},
                      ReadCase{"UnclosedBrace", "a = {", -1020, "null"},
                      ReadCase{"ClosingWithoutOpening", "a = }", -1020, "null"},
                      ReadCase{"LineEndsInQuotes", "a = \"x\nb = 1", -1020, "null"},
                      ReadCase{"DataKeyWithoutValue", "b = { a = }", -1019, "multi"},
                      ReadCase{"ValueTakesNextKeyName", "b = { a = c = 1 }", -1019, "multi"},
                      ReadCase{"QuotedBraceOpensList", "a = { \"{\" }", -1017, "data"},
                      ReadCase{"ListEndsEarly", "a = { { x }", -1020, "null"},
                      ReadCase{"MissingValue", "a = =", -1015, "null"},
                      ReadCase{"BlockHoldsNoKey", "a = { b = 1 c }", -1019, "multi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfKeyReader, CommentsAndQuotes)
{
    long    err = 1;
    KeyUPtr key = read("a = b // note", err);
    ASSERT_TRUE(key);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(static_cast<basic::ConfKeyContentString&>(
                  static_cast<basic::ConfKeyData&>(*key).use_content())
                  .get_text(),
              "b");
    // Inside quotes the two slashes belong to the value and start no comment.
    key = read("a = \"b // note\"", err);
    ASSERT_TRUE(key);
    EXPECT_EQ(static_cast<basic::ConfKeyContentString&>(
                  static_cast<basic::ConfKeyData&>(*key).use_content())
                  .get_text(),
              "b // note");
}

// A data key's text as read, or "<none>" when no data key with a text came back.
std::string read_text(const std::string& txt, long& err)
{
    const KeyUPtr key      = read(txt, err);
    // The cast gives null both for a null key and for a block, so one test covers the two.
    const auto*   data_ptr = dynamic_cast<const basic::ConfKeyData*>(key.get());
    if (data_ptr == nullptr) { return "<none>"; }
    const auto* str_ptr =
        dynamic_cast<const basic::ConfKeyContentString*>(&data_ptr->use_content());
    // The text is copied into the result before the key, and the string it owns, are destroyed.
    return (str_ptr != nullptr) ? str_ptr->get_text() : "<none>";
}

// val is a C string, so a row cannot expect a value with a zero byte in it.
struct TextCase
{
    const char* name;
    const char* txt;
    const char* val;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class ConfKeyReaderText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ConfKeyReaderText, ReadsTheValue)
{
    const TextCase& c   = GetParam();
    long            err = 1;
    EXPECT_EQ(read_text(c.txt, err), c.val);
    EXPECT_EQ(err, 0);
}

// The rows are escaped twice: "\\x41\\x7b" in the source is \x41\x7b in the text read, which
// becomes "A{". A hex escape needs two digits, so \x4 stays as written. Outside quotes no escape
// is resolved, so x\n keeps its backslash.
INSTANTIATE_TEST_SUITE_P(
    Basic, ConfKeyReaderText,
    ::testing::Values(
        // Only two slashes side by side, outside quotes, start a comment.
        TextCase{"SingleSlashes", "a = x/y/z", "x/y/z"},
        TextCase{"DoubleSlashInWord", "a = x//y", "x"},
        TextCase{"CommentAfterValue", "a = b // note", "b"},
        TextCase{"SlashEndsLine", "a = x/\n", "x/"},
        TextCase{"QuotedDoubleSlash", "a = \"b // note\"", "b // note"},
        // Escapes inside quotes; any other backslash stays as written.
        TextCase{"EscapedQuote", "a = \"x\\\"y\"", "x\"y"},
        TextCase{"EscapedBackslash", "a = \"x\\\\\"", "x\\"},
        TextCase{"EscapedLineEnd", "a = \"l1\\nl2\\r\\t\"", "l1\nl2\r\t"},
        TextCase{"HexByte", "a = \"\\x41\\x7b\"", "A{"},
        TextCase{"ShortHexKept", "a = \"\\x4\"", "\\x4"},
        TextCase{"UnknownEscapeKept", "a = \"\\q\"", "\\q"},
        TextCase{"BareBackslashKept", "a = x\\n", "x\\n"},
        // Escaped, a brace is a text; quoted as it stands, it is still structure (see below).
        TextCase{"EscapedBraceIsText", "a = \"\\x7B\"", "{"}),
    [](const auto& info) { return std::string(info.param.name); });

// The stray "c" after "b = 2" sets the code, yet both keys read before it are kept in the returned
// block.
TEST(ConfKeyReader, PartialTreeIsReturnedWithCode)
{
    long          err = 1;
    const KeyUPtr key = read("r = {\n a = 1\n b = 2 c\n}", err);
    EXPECT_EQ(err, -1019);
    ASSERT_TRUE(key);
    const auto& root = static_cast<const basic::ConfKeyMulti&>(*key);
    EXPECT_EQ(root.get_nbr_keys(), 2);
    EXPECT_EQ(root.get_key_str("a"), "1");
}

TEST(ConfKeyReader, KeyNameWithDelimiterThrows)
{
    long err = 0;
    EXPECT_THROW(read("r = { a/b = 1 }", err), std::runtime_error);
    // The quoted name reads as a\b once its escape is resolved, so the check must apply to the
    // resolved name and not to the text in the file.
    EXPECT_THROW(read("\"a\\\\b\" = 1", err), std::runtime_error);
}

// Following 100000 levels by recursion could exhaust the stack, so the reader has to give up at
// some depth and report it: -1017 for lists, -1019 for blocks. Two hundred levels must still be
// read without error.
TEST(ConfKeyReader, DeepNestingIsRefusedNotFollowed)
{
    const int   depth = 100000;
    std::string txt   = "a = " + std::string(depth, '{') + " x " + std::string(depth, '}');
    long        err   = 0;
    KeyUPtr     key   = read(txt, err);
    EXPECT_EQ(err, -1017);

    std::string blocks;
    for (int i = 0; i < depth; ++i) blocks += "k = {\n";
    blocks += "v = 1\n" + std::string(depth, '}');
    key = read(blocks, err);
    EXPECT_EQ(err, -1019);

    const std::string ok = "a = " + std::string(200, '{') + " x " + std::string(200, '}');
    key                  = read(ok, err);
    EXPECT_EQ(err, 0);
}

}  // namespace
