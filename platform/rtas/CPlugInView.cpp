/*
 * Builds custom views by name from a process-wide table of creator functions. Creators must be
 * registered before CNoResourceView::AddView2 runs, since it parses a descriptor, looks the name
 * up there and keeps the new view as a sub-view. The table has no lock of its own.
 */
#include "rtas/CPlugInView.h"

#include <map>

namespace
{
std::map<std::string, CCustomView::ViewProc>& use_registry()
{
    static std::map<std::string, CCustomView::ViewProc> registry;
    return registry;
}
}  // namespace

void CCustomView::AddNewViewProc(const char* name_ptr, ViewProc proc)
{
    if (name_ptr == nullptr || proc == nullptr) { return; }
    use_registry()[name_ptr] = proc;
}

CCustomView* CCustomView::CreateView(const std::string& name)
{
    const auto it = use_registry().find(name);
    return (it != use_registry().end()) ? it->second() : nullptr;
}

void CCustomView::ClearViewProcs() { use_registry().clear(); }

void CPlugInView::DoIdle(EventRecord*) { ++_nbr_idle; }

void CCustomView::DrawContents(Rect*) {}

void CNoResourceView::SetSize(long width, long height) noexcept
{
    _width  = width;
    _height = height;
}

CPlugInView* CNoResourceView::AddView2(const char* descriptor_ptr, long x1, long y1, long x2,
                                       long y2, unsigned char)
{
    if (descriptor_ptr == nullptr || descriptor_ptr[0] != '!') { return nullptr; }
    // For "!Knob[3]", desc is "Knob[3]", open is 4 and the name is "Knob". The text in brackets is
    // not passed to the creator, and "![3]" is refused for its empty name.
    const std::string desc(descriptor_ptr + 1);
    const size_t      open = desc.find('[');
    if (open == std::string::npos || open == 0 || desc.back() != ']') { return nullptr; }
    std::unique_ptr<CPlugInView> view(CCustomView::CreateView(desc.substr(0, open)));
    if (!view) { return nullptr; }
    _sub_arr.push_back(Sub{std::move(view), Placement{x1, y1, x2, y2}});
    // This pointer survives later growth of the array, which moves the owning pointers and not the
    // views.
    return _sub_arr.back().view_uptr.get();
}

CPlugInView* CNoResourceView::GetSubView(int pos) const noexcept
{
    return (pos >= 0 && pos < GetNbrSubViews()) ? _sub_arr[size_t(pos)].view_uptr.get() : nullptr;
}

CNoResourceView::Placement CNoResourceView::GetSubViewPlacement(int pos) const noexcept
{
    return (pos >= 0 && pos < GetNbrSubViews()) ? _sub_arr[size_t(pos)].place : Placement{};
}
