#pragma once

#include <string>

// A view the host shows for a process. The editor's own drawing and events come with the view's
// window layer. [main]
class CPlugInView
{
public:
    CPlugInView()                              = default;
    virtual ~CPlugInView()                     = default;
    CPlugInView(const CPlugInView&)            = delete;
    CPlugInView& operator=(const CPlugInView&) = delete;
};

// A view a plug-in makes itself, found by the name its creator was registered under.
class CCustomView : public CPlugInView
{
public:
    using ViewProc = CCustomView* (*)();

    // A second registration of a name replaces the first. A null name or creator is ignored.
    static void AddNewViewProc(const char* name_ptr, ViewProc proc);
    // A new view from the creator registered under name, or null.
    static CCustomView* CreateView(const std::string& name);
    static void         ClearViewProcs();  // on unload
};
