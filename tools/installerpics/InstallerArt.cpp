// The installer's look follows the editor's panel: dark brushed panel, light labels, amber for
// what is on or pressed, cyan for what the pointer is over. Every control picture is cut from
// its phase's background with the control drawn in, so every picture is opaque.
#include "installerpics/InstallerArt.h"

#include "editorpics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace installerart
{

namespace
{

using editorart::Canvas;
using editorart::Col;
using editorart::GlyphSet;
using editorart::mix;
using editorart::rgb;
using editorart::with_alpha;

constexpr Col PANEL_TOP  = rgb(0x30343b);
constexpr Col PANEL_BOT  = rgb(0x1d2025);
constexpr Col HEAD_TOP   = rgb(0x24272d);
constexpr Col HEAD_BOT   = rgb(0x15171b);
constexpr Col EDGE_LIGHT = rgb(0x4a515c);
constexpr Col EDGE_DARK  = rgb(0x0d0f12);
constexpr Col WELL       = rgb(0x15171b);
constexpr Col LABEL      = rgb(0xaab3c0);
constexpr Col LABEL_DIM  = rgb(0x717a87);
constexpr Col TITLE      = rgb(0xd8dde5);
constexpr Col CAP_LIGHT  = rgb(0x5a616c);
constexpr Col CAP_DARK   = rgb(0x23272d);
constexpr Col AMBER      = rgb(0xf2a33a);
constexpr Col AMBER_LITE = rgb(0xffc978);
constexpr Col AMBER_DIM  = rgb(0x5a3d18);
constexpr Col CYAN       = rgb(0x52c7e8);
constexpr Col PAPER_TOP  = rgb(0xeeebe4);
constexpr Col PAPER_BOT  = rgb(0xe2ded5);
constexpr Col INK        = rgb(0x1b1c1f);

// Upper bound for each number to_int accepts, and so for window sides and rectangle fields. Sums
// of two such values stay far below the int limit, which is why read_rect can add x and w without
// an overflow check.
constexpr int MAX_SIDE    = 4096;
// Distance between the tops of two lines; with 10-row glyphs it leaves 3 empty rows between them.
constexpr int LINE_STEP   = 13;  // glyphs are 10 rows high
constexpr int PAGE_MARGIN = 14;

struct Rect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// One control line of the description after read() has checked it. draw() relies on those checks:
// the scene exists, the rectangle lies inside the window and the label fits the kind. The line
// number is kept so that errors found while drawing still name their line.
struct Entry
{
    int         line_nbr = 0;
    std::string kind;
    std::string file;  // control text, or the prefix of a numbered family
    std::string scene;
    Rect        r;
    std::string label;  // label, text, source name or thumb height
    // Number of frames, filled for "wait" lines; other kinds leave it at 0.
    int         count = 0;
};

struct Note
{
    int         x = 0;
    int         y = 0;
    std::string text;
};

// What a window background shows besides the panel and heading. The frames come from "scroll"
// lines, which add their rectangle here while the description is read.
struct Scene
{
    std::string       title;
    std::vector<Note> notes;
    std::vector<Rect> frames;
};

// The words of a line with their offsets: tok[i] starts at pos[i], so both vectors have the same
// length. The offsets let a caller take the tail of the line with its inner spacing intact.
struct Tokens
{
    std::vector<std::string> tok;
    std::vector<size_t>      pos;  // where each token starts
};

// Cuts at runs of spaces and tabs. "note  main 5" gives tokens "note", "main", "5" at positions 0,
// 6 and 11; an empty or blank line gives no tokens.
Tokens split(const std::string& line)
{
    Tokens t;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) { ++i; }
        // Trailing blanks end here; without this test they would add an empty token.
        if (i >= line.size()) { break; }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') { ++i; }
        t.tok.push_back(line.substr(start, i - start));
        t.pos.push_back(start);
    }
    return t;
}

// Accepts plain decimal digits, no sign and no blanks, up to MAX_SIDE. v may already be changed
// when the result is false, so callers must give up on the value.
bool to_int(const std::string& s, int& v)
{
    // Five digits at most keep v at 99999 or less, so the multiplication below cannot overflow;
    // the range is tested at the end.
    if (s.empty() || s.size() > 5) { return false; }
    v = 0;
    for (char c : s)
    {
        if (c < '0' || c > '9') { return false; }
        v = v * 10 + (c - '0');
    }
    return v <= MAX_SIDE;
}

// Names are 1 to 100 characters of lower-case letters, digits, underscore and dot. Blanks are
// excluded, which matters because control_text separates its fields with single spaces.
bool valid_file_name(const std::string& s)
{
    if (s.empty() || s.size() > 100) { return false; }
    return std::all_of(s.begin(), s.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                                  c == '.';
                       });
}

// "license.accept.txt" gives "license_accept".
std::string stem_of(const std::string& file)
{
    // Dots and underscores end up alike, so "a.b.txt" and "a_b.txt" share the stem "a_b". Pictures
    // that collide this way are caught by add_picture.
    std::string s = file;
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".txt") == 0) { s.resize(s.size() - 4); }
    std::replace(s.begin(), s.end(), '.', '_');
    return s;
}

// Copies the rectangle r of src into a canvas of its own size, with r's corner moved to 0, 0. r
// must lie within src: read_rect ensures it for scenes, and the thumb height check ensures it for
// the slider's track.
Canvas crop(const Canvas& src, const Rect& r)
{
    Canvas out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
    {
        for (int x = 0; x < r.w; ++x) { out.over(x, y, src.at(r.x + x, r.y + y)); }
    }
    return out;
}

// Converts to the stored form by keeping three of every four bytes. Dropping alpha loses nothing
// as long as the canvas is opaque, which holds for crops of a scene, since draw_scene fills the
// whole window first.
Picture to_picture(const std::string& name, const Canvas& cv)
{
    Picture                    p{name, cv.width(), cv.height(), {}};
    const std::vector<uint8_t> rgba = cv.to_rgba8();
    p.rgb.reserve(size_t(cv.width()) * size_t(cv.height()) * 3);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        p.rgb.insert(p.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    return p;
}

// The glyphs' capitals stand on rows 1 to 7: centred in a height, the label's top row.
int label_top(int h) { return (h - 8) / 2 - 1; }

// state: 0 normal, 1 pointer over, 2 pressed.
void draw_button(Canvas& cv, const GlyphSet& font, const Rect& r, const std::string& label,
                 int state)
{
    // The face is inset by one pixel; the dark shape drawn first covers the full rectangle and
    // stays visible as a one-pixel rim around it.
    const float x0 = float(r.x) + 1.f;
    const float y0 = float(r.y) + 1.f;
    const float x1 = float(r.x + r.w) - 1.f;
    const float y1 = float(r.y + r.h) - 1.f;
    const Col   white{1, 1, 1, 1};
    cv.rrect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 6, EDGE_DARK);
    // Pressed, the gradient is turned over: dark at the top and lighter below, so the cap looks
    // sunk.
    if (state == 2) { cv.rrect_v(x0, y0, x1, y1, 5, CAP_DARK, mix(CAP_DARK, CAP_LIGHT, 0.6f)); }
    else
    {
        // Under the pointer both ends of the gradient move 15 percent towards white; in the normal
        // state the lift of 0 leaves the colours as they are.
        const float lift = (state == 1) ? 0.15f : 0.f;
        cv.rrect_v(x0, y0, x1, y1, 5, mix(CAP_LIGHT, white, lift), mix(CAP_DARK, white, lift));
    }
    if (state == 1) { cv.rrect_frame(x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, 5, 0.6f, CYAN); }
    // A pressed label moves one pixel right and down along with the sunken cap.
    const int  shift = (state == 2) ? 1 : 0;
    const Col& ink   = (state == 2) ? AMBER : (state == 1 ? TITLE : LABEL);
    const int  w     = font.text_width(label) - 1;
    editorart::draw_text(cv, font, r.x + (r.w - w) / 2 + shift, r.y + label_top(r.h) + shift, label,
                         ink);
}

// state: 0 off, 1 off with the pointer over, 2 on.
void draw_toggle(Canvas& cv, const GlyphSet& font, int h, const std::string& label, int state)
{
    // Centres the 18-pixel box in the height: h = 30 gives by = 6, so the box covers rows 6 to 23.
    // The box ends at x = 20 and the label starts at 28.
    const float by = float((h - 18) / 2);
    cv.rrect(2, by, 20, by + 18, 3, (state == 1) ? CYAN : EDGE_LIGHT);
    cv.rrect(3, by + 1, 19, by + 17, 2, WELL);
    if (state == 2)
    {
        // The tick is two strokes meeting at (9.5, by + 13): a short one going down, then a long
        // one going up to the right.
        cv.line(6.5f, by + 9.5f, 9.5f, by + 13.f, 1.3f, AMBER);
        cv.line(9.5f, by + 13.f, 15.5f, by + 5.f, 1.3f, AMBER);
    }
    editorart::draw_text(cv, font, 28, label_top(h), label, (state == 0) ? LABEL : TITLE);
}

// A groove down the middle, uniform from top to bottom so the thumb fits anywhere on it.
void draw_track(Canvas& cv, int w, int h)
{
    // The shapes run 20 pixels past both ends so that their rounded corners fall outside the
    // canvas and only the straight sides show.
    const float cx = float(w) * 0.5f;
    cv.rrect(cx - 4, -20, cx + 4, float(h) + 20, 3, EDGE_LIGHT);
    cv.rrect(cx - 3, -20, cx + 3, float(h) + 20, 2, WELL);
}

// Fills the whole canvas with a cap and puts three grip lines round its middle, 4 pixels apart: h
// = 40 places them at 16, 20 and 24.
void draw_thumb(Canvas& cv, int w, int h)
{
    cv.rrect(0, 0, float(w), float(h), 4, EDGE_DARK);
    cv.rrect_v(1, 1, float(w) - 1, float(h) - 1, 3, CAP_LIGHT, CAP_DARK);
    for (int k = -1; k <= 1; ++k)
    {
        const float y = float(h) * 0.5f + float(k) * 4.f;
        cv.line(4, y, float(w) - 4, y, 0.6f, LABEL_DIM);
    }
}

// Draws the empty or the full state of the same bar. Each layer is one pixel further in with a
// radius one smaller, so the rounded ends stay concentric.
void draw_bar(Canvas& cv, int w, int h, bool full_flag)
{
    const float rad = float(h) * 0.5f;
    cv.rrect(0, 0, float(w), float(h), rad, EDGE_LIGHT);
    cv.rrect(1, 1, float(w) - 1, float(h) - 1, rad - 1, WELL);
    if (full_flag) { cv.rrect_v(2, 2, float(w) - 2, float(h) - 2, rad - 2, AMBER_LITE, AMBER); }
}

// Frame k of n: n dots round a circle, the lit one running clockwise with a fading tail.
void draw_wait(Canvas& cv, int w, int h, int k, int n)
{
    const float cx = float(w) * 0.5f;
    const float cy = float(h) * 0.5f;
    // The 5 pixels taken off the radius leave room for the dots, whose own radius is 3.2, inside
    // the shorter side.
    const float r  = float(std::min(w, h)) * 0.5f - 5.f;
    for (int i = 0; i < n; ++i)
    {
        // Dot 0 is at the top. With x from the sine and y from the negated cosine, rising i goes
        // clockwise on a canvas whose rows run downwards.
        const float a   = float(2.0 * M_PI) * float(i) / float(n);
        // How many steps ago dot i was the lit one. The second modulo is needed because % keeps
        // the sign in C++: k = 0, i = 7, n = 8 gives -7, then 1, so dot 7 is the first of the
        // tail.
        const int   age = ((k - i) % n + n) % n;
        const Col   col =
            (age == 0) ? AMBER : mix(AMBER_DIM, AMBER, age == 1 ? 0.6f : (age == 2 ? 0.3f : 0.f));
        cv.disc(cx + r * std::sin(a), cy - r * std::cos(a), 3.2f, col);
    }
}

// Paints a complete window background: panel, heading, title, notes and scroll frames. Controls
// are left out, since each one is drawn later on its own crop of this canvas.
void draw_scene(Canvas& cv, const GlyphSet& font, const Scene& scene)
{
    const int w = cv.width();
    const int h = cv.height();
    cv.fill_v(0, 0, w, h, PANEL_TOP, PANEL_BOT);
    cv.fill_v(0, 0, w, 44, HEAD_TOP, HEAD_BOT);
    cv.line(0, 44.5f, float(w), 44.5f, 0.5f, EDGE_LIGHT);
    editorart::draw_text(cv, font, 20, 12, "TESSARON", TITLE, 2);
    // The first word is drawn at scale 2, so its width is doubled to find where the second begins,
    // 6 pixels further on.
    editorart::draw_text(cv, font, 20 + font.text_width("TESSARON") * 2 + 6, 12, "VX", AMBER, 2);
    const std::string tag = "INSTALLER";
    // Placed from the right edge: the text width is subtracted so that the tag ends 20 pixels
    // before the border.
    editorart::draw_text(cv, font, w - 20 - font.text_width(tag), 18, tag, LABEL_DIM);
    editorart::draw_text(cv, font, 24, 58, scene.title, TITLE, 2);
    for (const Note& n : scene.notes) { editorart::draw_text(cv, font, n.x, n.y, n.text, LABEL); }
    for (const Rect& r : scene.frames)
    {
        // The frame lies 1.5 pixels outside the rectangle, so a page picture that fills the
        // rectangle does not cover it.
        cv.rrect_frame(float(r.x) - 1.5f, float(r.y) - 1.5f, float(r.x + r.w) + 1.5f,
                       float(r.y + r.h) + 1.5f, 3, 0.5f, EDGE_DARK);
    }
}

// Sets a text as one tall paper page. The width is the control's, while the height follows the
// number of lines, not the control's rectangle: 20 lines give 2 * 14 + 20 * 13 = 288 rows.
Canvas draw_page(const GlyphSet& font, int w, const std::string& text)
{
    const std::vector<std::string> lines = wrap_text(text, font, w - 2 * PAGE_MARGIN);
    const int h = std::min(MAX_SIDE, 2 * PAGE_MARGIN + int(lines.size()) * LINE_STEP);
    Canvas    cv(w, h);
    cv.fill_v(0, 0, w, h, PAPER_TOP, PAPER_BOT);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        editorart::draw_text(cv, font, PAGE_MARGIN, PAGE_MARGIN + int(i) * LINE_STEP, lines[i],
                             INK);
    }
    return cv;
}

// Draws tip k of n, with k counted from 0 and shown from 1: k = 0, n = 3 reads "TIP 1 OF 3". The
// text is wrapped to the width less 14 pixels on each side and starts at row 32, below the
// heading.
void draw_tip(Canvas& cv, const GlyphSet& font, int k, int n, const std::string& text)
{
    const int w = cv.width();
    const int h = cv.height();
    cv.rrect(0, 0, float(w), float(h), 6, EDGE_LIGHT);
    cv.rrect(1, 1, float(w) - 1, float(h) - 1, 5, WELL);
    editorart::draw_text(cv, font, 14, 12,
                         "TIP " + std::to_string(k + 1) + " OF " + std::to_string(n), AMBER);
    const std::vector<std::string> lines = wrap_text(text, font, w - 28);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        editorart::draw_text(cv, font, 14, 32 + int(i) * LINE_STEP, lines[i], LABEL);
    }
}

// Turns a description into resources in two passes: read() parses and checks each line into
// _scenes and _entries, then draw() renders them into _out. Call read() first and go on only if it
// returned true, since draw() does not repeat its checks. The source reader, font and output are
// held by reference and must outlive the object.
class Builder
{
public:
    Builder(const SourceReader& read_source, const GlyphSet& font, Resources& out)
        : _read_source(read_source), _font(font), _out(out)
    {
    }

    bool read(const std::string& description, std::string& err);
    bool draw(std::string& err);

private:
    // Builds the message and returns false, so a caller can report and leave in one return
    // statement.
    bool fail(int line_nbr, const std::string& msg, std::string& err) const
    {
        err = "line " + std::to_string(line_nbr) + ": " + msg;
        return false;
    }
    bool check_glyphs(const std::string& s, int line_nbr, std::string& err) const;
    bool add_text(const std::string& name, const std::string& content, int line_nbr,
                  std::string& err);
    bool add_picture(Picture p, int line_nbr, std::string& err);
    bool read_rect(const Tokens& t, size_t first, Rect& r, int line_nbr, std::string& err) const;
    std::string control_text(const Rect& r, const std::vector<std::string>& pics) const;

    const SourceReader&          _read_source;
    const GlyphSet&              _font;
    Resources&                   _out;
    // Stays 0 until window.txt has been read; read() uses that to insist on the window size before
    // the first control line.
    int                          _win_w = 0;
    int                          _win_h = 0;
    std::map<std::string, Scene> _scenes;
    // In the order of the description, which is also the order in which tips are numbered and
    // pictures are stored.
    std::vector<Entry>           _entries;
    // Names of texts and pictures together, because both end up in the same resource folder and
    // must not clash.
    std::set<std::string>        _names;
    // Control files announced by read(). Their texts are added to _names only in draw(), so a
    // repeated control line has to be found through this set.
    std::set<std::string>        _control_files;
};

// Refuses a text as soon as one character has no glyph of positive width, instead of drawing it
// with a gap. An empty string passes.
bool Builder::check_glyphs(const std::string& s, int line_nbr, std::string& err) const
{
    for (char c : s)
    {
        // The cast keeps codes above 127 from turning negative where char is signed.
        if (_font.glyph_width((unsigned char)c) <= 0)
        {
            return fail(line_nbr,
                        std::string("no glyph for the character code ") +
                            std::to_string(int((unsigned char)c)),
                        err);
        }
    }
    return true;
}

// Stores one text file after checking its name and claiming it in _names. It serves both "text"
// lines and the control texts made in draw(), so a clash between the two is reported as well.
bool Builder::add_text(const std::string& name, const std::string& content, int line_nbr,
                       std::string& err)
{
    if (!valid_file_name(name)) { return fail(line_nbr, "bad file name '" + name + "'", err); }
    if (!_names.insert(name).second) { return fail(line_nbr, "'" + name + "' given twice", err); }
    _out.texts.emplace_back(name, content);
    return true;
}

// Claims the picture's name and moves the picture into the output. Two controls with the same stem
// are stopped here, and so is a second "wait" line with the same prefix.
bool Builder::add_picture(Picture p, int line_nbr, std::string& err)
{
    if (!_names.insert(p.name).second)
    {
        return fail(line_nbr, "'" + p.name + "' made twice", err);
    }
    _out.pictures.push_back(std::move(p));
    return true;
}

// Reads four tokens starting at index first. The window size must be known by then: in a window
// 640 wide, x = 600 with w = 50 reaches 650 and is refused, while w = 40 just fits.
bool Builder::read_rect(const Tokens& t, size_t first, Rect& r, int line_nbr,
                        std::string& err) const
{
    if (t.tok.size() < first + 4) { return fail(line_nbr, "expected x y w h", err); }
    if (!to_int(t.tok[first], r.x) || !to_int(t.tok[first + 1], r.y) ||
        !to_int(t.tok[first + 2], r.w) || !to_int(t.tok[first + 3], r.h))
    {
        return fail(line_nbr, "x y w h must be numbers from 0 to 4096", err);
    }
    if (r.w < 1 || r.h < 1 || r.x + r.w > _win_w || r.y + r.h > _win_h)
    {
        return fail(line_nbr, "the rectangle must lie inside the window", err);
    }
    return true;
}

// One line with the rectangle and then the picture names in the order they were made, such as "10
// 20 80 32 next_off.png next_over.png next_on.png".
std::string Builder::control_text(const Rect& r, const std::vector<std::string>& pics) const
{
    std::string s = std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) +
                    " " + std::to_string(r.h);
    for (const std::string& p : pics) { s += " " + p; }
    return s;
}

// Goes through the description line by line and stops at the first error. Scenes must be declared
// before the notes and controls that name them. Nothing is drawn here, although plain texts
// already go to the output.
bool Builder::read(const std::string& description, std::string& err)
{
    std::istringstream in(description);
    std::string        line;
    int                line_nbr = 0;
    while (std::getline(in, line))
    {
        ++line_nbr;
        // getline leaves the carriage return of a CRLF line ending in place; it would otherwise
        // become part of the last field.
        if (!line.empty() && line.back() == '\r') { line.pop_back(); }
        const Tokens t = split(line);
        // Blank lines and comment lines are skipped, yet they have been counted, so messages keep
        // the numbering of the source.
        if (t.tok.empty() || t.tok[0][0] == '#') { continue; }
        const std::string& kind = t.tok[0];
        // Everything after the n-th token, as written.
        auto rest = [&](size_t n)
        { return (t.tok.size() > n) ? line.substr(t.pos[n]) : std::string(); };

        if (kind == "text")
        {
            if (t.tok.size() < 3) { return fail(line_nbr, "expected text <file> <content>", err); }
            if (!add_text(t.tok[1], rest(2), line_nbr, err)) { return false; }
            // The window size is an ordinary text resource that is also needed here, so it is
            // stored first and then parsed: "text window.txt 640 480" has exactly four tokens.
            if (t.tok[1] == "window.txt")
            {
                if (t.tok.size() != 4 || !to_int(t.tok[2], _win_w) || !to_int(t.tok[3], _win_h) ||
                    _win_w < 1 || _win_h < 1)
                {
                    return fail(line_nbr, "window.txt must hold a width and a height", err);
                }
            }
            continue;
        }
        if (kind == "scene")
        {
            if (t.tok.size() < 3) { return fail(line_nbr, "expected scene <name> <title>", err); }
            // Looked up with count because the operator[] used below would create the scene.
            if (_scenes.count(t.tok[1]) != 0) { return fail(line_nbr, "scene given twice", err); }
            if (!check_glyphs(rest(2), line_nbr, err)) { return false; }
            _scenes[t.tok[1]].title = rest(2);
            continue;
        }
        if (kind == "note")
        {
            Note n;
            if (t.tok.size() < 5 || !to_int(t.tok[2], n.x) || !to_int(t.tok[3], n.y))
            {
                return fail(line_nbr, "expected note <scene> <x> <y> <text>", err);
            }
            if (_scenes.count(t.tok[1]) == 0)
            {
                return fail(line_nbr, "unknown scene '" + t.tok[1] + "'", err);
            }
            n.text = rest(4);
            if (!check_glyphs(n.text, line_nbr, err)) { return false; }
            _scenes[t.tok[1]].notes.push_back(n);
            continue;
        }

        static const std::set<std::string> controls = {
            "back", "button", "panel", "toggle", "slider", "scroll", "progress", "wait", "tip"};
        if (controls.count(kind) == 0)
        {
            return fail(line_nbr, "unknown line kind '" + kind + "'", err);
        }
        // read_rect checks against the window size, so a control line cannot be judged before it
        // is known.
        if (_win_w == 0) { return fail(line_nbr, "window.txt must come before the pictures", err); }
        Entry e;
        e.line_nbr = line_nbr;
        e.kind     = kind;
        if (t.tok.size() < 3)
        {
            return fail(line_nbr, "expected " + kind + " <file> <scene> ...", err);
        }
        e.file  = t.tok[1];
        e.scene = t.tok[2];
        if (!valid_file_name(e.file))
        {
            return fail(line_nbr, "bad file name '" + e.file + "'", err);
        }
        if (_scenes.count(e.scene) == 0)
        {
            return fail(line_nbr, "unknown scene '" + e.scene + "'", err);
        }
        // For these two kinds the file field is a prefix from which numbered names are made.
        // Several tip lines share one prefix, so the duplicate test below must not apply to them.
        const bool family = kind == "wait" || kind == "tip";
        if (!family && (_names.count(e.file) != 0 || !_control_files.insert(e.file).second))
        {
            return fail(line_nbr, "'" + e.file + "' given twice", err);
        }
        size_t first = 3;
        // A wait line has its frame count before the rectangle, which shifts the rectangle from
        // token 3 to token 4.
        if (kind == "wait")
        {
            if (t.tok.size() < 4 || !to_int(t.tok[3], e.count) || e.count < 1 || e.count > 64)
            {
                return fail(line_nbr, "expected wait <prefix> <scene> <count 1 to 64> x y w h",
                            err);
            }
            first = 4;
        }
        if (!read_rect(t, first, e.r, line_nbr, err)) { return false; }
        // The label is whatever follows the rectangle. In "button next.txt main 10 20 80 32 GO ON"
        // first is 3, so the label starts at token 7 and is "GO ON".
        e.label                = rest(first + 4);
        const bool needs_label = kind == "button" || kind == "panel" || kind == "toggle" ||
                                 kind == "slider" || kind == "scroll" || kind == "tip";
        if (needs_label && e.label.empty())
        {
            return fail(line_nbr, kind + " needs its last field", err);
        }
        if (!needs_label && !e.label.empty())
        {
            return fail(line_nbr, "unexpected text after the rectangle", err);
        }
        if (!check_glyphs(e.label, line_nbr, err)) { return false; }
        if (kind == "slider")
        {
            // For a slider the last field is the thumb height. It may not exceed the control's
            // height, because draw() cuts the thumb's background out of the track picture.
            int th = 0;
            if (!to_int(e.label, th) || th < 4 || th > e.r.h)
            {
                return fail(line_nbr, "thumb height from 4 to h", err);
            }
        }
        // Recorded while reading, so the frame is part of the background before draw() renders any
        // scene.
        if (kind == "scroll") { _scenes[e.scene].frames.push_back(e.r); }
        _entries.push_back(e);
    }
    // Reached without a window size when the description has no control line; draw() still needs
    // one to create the scene canvases.
    if (_win_w == 0) { return fail(line_nbr, "no window.txt", err); }
    return true;
}

// Renders each scene once, then cuts every control from the finished background. As read() is
// complete by then, a note placed after a button in the description still shows behind that
// button. Each kind adds its pictures and then the text that places them.
bool Builder::draw(std::string& err)
{
    std::map<std::string, std::unique_ptr<Canvas>> scenes;
    for (const auto& [name, scene] : _scenes)
    {
        auto cv = std::make_unique<Canvas>(_win_w, _win_h);
        draw_scene(*cv, _font, scene);
        scenes[name] = std::move(cv);
    }
    // Tips are counted before any is drawn, since the first one already shows the total.
    std::map<std::string, int> nbr_tips;
    for (const Entry& e : _entries)
    {
        if (e.kind == "tip") { ++nbr_tips[e.file]; }
    }
    std::map<std::string, int> tip_index;

    for (const Entry& e : _entries)
    {
        const Canvas&            scene = *scenes[e.scene];
        const std::string        stem  = stem_of(e.file);
        const Rect               local{0, 0, e.r.w, e.r.h};
        std::vector<std::string> pics;
        // Stores a picture and records its name for the control text, so the order of the calls
        // sets the order of names in that text.
        auto                     keep = [&](const std::string& name, const Canvas& cv)
        {
            pics.push_back(name);
            return add_picture(to_picture(name, cv), e.line_nbr, err);
        };

        if (e.kind == "back")
        {
            if (!keep(stem + ".png", crop(scene, e.r))) { return false; }
        }
        else if (e.kind == "button" || e.kind == "panel")
        {
            // Indexed by the state number of draw_button, so the order must match: normal, pointer
            // over, pressed.
            static const char* const suffix[3] = {"_off.png", "_over.png", "_on.png"};
            for (int s = 0; s < 3; ++s)
            {
                Canvas cv = crop(scene, e.r);
                // A panel is a button as large as its picture, with its label on a pill at the
                // bottom.
                const Rect pill = (e.kind == "panel") ? Rect{(e.r.w - 200) / 2, e.r.h - 70,
                                                             std::min(200, e.r.w), 32}
                                                      : local;
                draw_button(cv, _font, pill, e.label, s);
                if (!keep(stem + suffix[s], cv)) { return false; }
            }
        }
        else if (e.kind == "toggle")
        {
            // Here the last suffix stands for draw_toggle's state 2, switched on, rather than for
            // a press.
            static const char* const suffix[3] = {"_off.png", "_over.png", "_on.png"};
            for (int s = 0; s < 3; ++s)
            {
                Canvas cv = crop(scene, e.r);
                draw_toggle(cv, _font, e.r.h, e.label, s);
                if (!keep(stem + suffix[s], cv)) { return false; }
            }
        }
        else if (e.kind == "slider")
        {
            Canvas track = crop(scene, e.r);
            draw_track(track, e.r.w, e.r.h);
            // Cut from the drawn track, not from the bare scene, so the corners outside the
            // thumb's rounded outline show the groove. stoi cannot fail here: read() has checked
            // that the label is all digits.
            Canvas thumb = crop(track, Rect{0, 0, e.r.w, std::stoi(e.label)});
            draw_thumb(thumb, thumb.width(), thumb.height());
            if (!keep(stem + "_track.png", track) || !keep(stem + "_thumb.png", thumb))
            {
                return false;
            }
        }
        else if (e.kind == "scroll")
        {
            std::string text;
            if (!_read_source(e.label, text))
            {
                return fail(e.line_nbr, "cannot read '" + e.label + "'", err);
            }
            // Line breaks are taken out of a copy before the glyph check, since wrap_text consumes
            // them and they need no glyph. The page itself is made from the untouched text.
            std::string drawn = text;
            drawn.erase(std::remove_if(drawn.begin(), drawn.end(),
                                       [](char c) { return c == '\n' || c == '\r'; }),
                        drawn.end());
            if (!check_glyphs(drawn, e.line_nbr, err)) { return false; }
            if (!keep(stem + ".png", draw_page(_font, e.r.w, text))) { return false; }
        }
        else if (e.kind == "progress")
        {
            // Both states start from the same crop and have the same size, so they match pixel for
            // pixel outside the filled part.
            Canvas empty = crop(scene, e.r);
            Canvas full  = crop(scene, e.r);
            draw_bar(empty, e.r.w, e.r.h, false);
            draw_bar(full, e.r.w, e.r.h, true);
            if (!keep(stem + "_empty.png", empty) || !keep(stem + "_full.png", full))
            {
                return false;
            }
        }
        else if (e.kind == "wait")
        {
            for (int k = 0; k < e.count; ++k)
            {
                Canvas cv = crop(scene, e.r);
                draw_wait(cv, e.r.w, e.r.h, k, e.count);
                const std::string n = std::to_string(k);
                // Each frame has its own control text, which must list just that frame's picture
                // and not the ones before it.
                pics.clear();
                if (!keep(stem + "_wait_" + n + ".png", cv) ||
                    !add_text(e.file + ".wait_" + n + ".txt", control_text(e.r, pics), e.line_nbr,
                              err))
                {
                    return false;
                }
            }
            if (!add_text(e.file + ".nbr_waits.txt", std::to_string(e.count), e.line_nbr, err))
            {
                return false;
            }
            // The numbered texts are already stored, and e.file is a prefix here, so the common
            // control text at the end of the loop must be skipped.
            continue;
        }
        else if (e.kind == "tip")
        {
            // The index is kept per prefix, so tips of one family are numbered in sequence even
            // when other lines stand between them.
            const int k  = tip_index[e.file]++;
            const int n  = nbr_tips[e.file];
            Canvas    cv = crop(scene, e.r);
            draw_tip(cv, _font, k, n, e.label);
            if (!keep(stem + "_tip_" + std::to_string(k) + ".png", cv) ||
                !add_text(e.file + ".tip_" + std::to_string(k) + ".txt", control_text(e.r, pics),
                          e.line_nbr, err))
            {
                return false;
            }
            // The count is stored once per family, with its last tip; storing it with each tip
            // would be refused as a duplicate name.
            if (k + 1 == n &&
                !add_text(e.file + ".nbr_tips.txt", std::to_string(n), e.line_nbr, err))
            {
                return false;
            }
            continue;
        }
        // Common end for the kinds with a single control file: its text gives the rectangle and
        // the pictures gathered in pics.
        if (!add_text(e.file, control_text(e.r, pics), e.line_nbr, err)) { return false; }
    }
    return true;
}

}  // namespace

// Collects words in cur and moves it to lines when the next word would not fit. Single line breaks
// count as spaces, so paragraphs are set anew. "A B", two blank lines and "C" give "A B", an empty
// line and "C" if the width allows.
std::vector<std::string> wrap_text(const std::string& text, const GlyphSet& font, int width)
{
    std::vector<std::string> lines;
    std::istringstream       in(text);
    std::string              raw;
    std::string              cur;
    // Set by a blank line and acted on only when another word arrives. Runs of blank lines thus
    // shrink to one empty line, and blank lines at the end leave none.
    bool                     blank_pending = false;
    auto                     flush         = [&]
    {
        if (!cur.empty())
        {
            lines.push_back(cur);
            cur.clear();
        }
    };
    while (std::getline(in, raw))
    {
        std::istringstream words(raw);
        std::string        word;
        bool               any = false;
        while (words >> word)
        {
            if (blank_pending)
            {
                flush();
                // Without this test, blank lines at the start of the text would produce an empty
                // first line.
                if (!lines.empty()) { lines.emplace_back(); }
                blank_pending = false;
            }
            any                  = true;
            const std::string tr = cur.empty() ? word : cur + " " + word;
            // The test for an empty cur lets a word that is too wide start a line, so nothing
            // empty is flushed ahead of it. The word after it then goes to the next line.
            if (!cur.empty() && font.text_width(tr) > width)
            {
                flush();
                cur = word;
            }
            else { cur = tr; }
        }
        if (!any) { blank_pending = true; }
    }
    flush();
    return lines;
}

bool make_resources(const std::string& description, const SourceReader& read_source,
                    const GlyphSet& font, Resources& out, std::string& err)
{
    // Everything is built in a local object and moved out at the end, so out keeps its former
    // content when reading or drawing fails.
    Resources tmp;
    Builder   b(read_source, font, tmp);
    if (!b.read(description, err) || !b.draw(err)) { return false; }
    out = std::move(tmp);
    return true;
}

}  // namespace installerart
