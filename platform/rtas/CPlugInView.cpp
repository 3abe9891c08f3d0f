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
