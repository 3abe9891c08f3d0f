/*
 * Keeps the raw text beside a mapped copy of the same length: set_text only marks the copy stale,
 * and the next get_mapped_text call rebuilds it.
 */
#include "pengui/text/TextFrame.h"

#include "pengui/text/SystemFnc.h"

namespace pengui
{

namespace
{
constexpr size_t TEXT_RESERVE = 128;
}

TextFrame::TextFrame()
{
    _text.reserve(TEXT_RESERVE);
    _mapped_text.reserve(TEXT_RESERVE);
}

void TextFrame::set_text(const char* txt_0)
{
    _text.assign(txt_0 == nullptr ? "" : txt_0);
    _mapped_valid_flag = false;
}

const std::string& TextFrame::get_mapped_text() const
{
    if (!_mapped_valid_flag)
    {
        _mapped_text.resize(_text.size());
        for (size_t i = 0; i < _text.size(); ++i)
        {
            // The cast keeps bytes above 127 from reaching the mapping as negative codes: 0xE9
            // arrives as 233.
            const int code  = SystemFnc::map_char_for_disp(static_cast<unsigned char>(_text[i]));
            _mapped_text[i] = static_cast<char>(code);
        }
        _mapped_valid_flag = true;
    }
    return _mapped_text;
}

}  // namespace pengui
