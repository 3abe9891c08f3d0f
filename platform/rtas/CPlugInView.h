#pragma once

#include <memory>
#include <string>
#include <vector>

struct EventRecord;
namespace sys
{
struct Rect;
}
using Rect = sys::Rect;

// A view the host shows for a process. The editor's own drawing and events come with the view's
// window layer. [main]
class CPlugInView
{
public:
    CPlugInView()                              = default;
    virtual ~CPlugInView()                     = default;
    CPlugInView(const CPlugInView&)            = delete;
    CPlugInView& operator=(const CPlugInView&) = delete;

    // Idle time for the view; the event is null outside an event.
    virtual void DoIdle(EventRecord* evt_ptr);
    int          get_nbr_idle() const noexcept { return _nbr_idle; }

private:
    int _nbr_idle = 0;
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

    // The host asks for this area of its window to be drawn.
    virtual void DrawContents(Rect* rect_ptr);
};

// The library's view that needs no resource: a size and the sub-views it owns.
class CNoResourceView : public CPlugInView
{
public:
    struct Placement
    {
        long x1 = 0;
        long y1 = 0;
        long x2 = 0;
        long y2 = 0;
    };

    void SetSize(long width, long height) noexcept;
    long GetWidth() const noexcept { return _width; }
    long GetHeight() const noexcept { return _height; }
    // descriptor: "!<view name>[<arguments>]"; builds the named custom view through its creator
    // and places it from (x1, y1) to (x2, y2). Null for another form, an unknown name or a
    // creator that gives nothing.
    CPlugInView* AddView2(const char* descriptor_ptr, long x1, long y1, long x2, long y2,
                          unsigned char flag);
    int          GetNbrSubViews() const noexcept { return int(_sub_arr.size()); }
    CPlugInView* GetSubView(int pos) const noexcept;
    Placement    GetSubViewPlacement(int pos) const noexcept;

private:
    struct Sub
    {
        std::unique_ptr<CPlugInView> view_uptr;
        Placement                    place;
    };
    long             _width  = 0;
    long             _height = 0;
    std::vector<Sub> _sub_arr;
};
