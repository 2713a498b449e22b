/*
 * Tells which modifier keys and mouse buttons are held, by one of two routes chosen at compile
 * time. On Linux and BSD, Query loads libX11 and opens one display connection in its constructor,
 * and now() runs a pointer query over it, falling back to the framework's last known modifiers
 * when any step failed. Elsewhere now() asks the framework for the realtime state directly.
 */
#include "gui/HeldModifiers.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>

 #include <optional>
 #include <utility>

// The X server's own record of the keys, read through the library the framework itself loads at
// run time.
struct HeldModifiers::Query
{
    Query()
    {
        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (library == nullptr)
            return;

        openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        rootWindow = reinterpret_cast<RootWindow> (dlsym (library, "XDefaultRootWindow"));
        queryPointer = reinterpret_cast<QueryPointer> (dlsym (library, "XQueryPointer"));
        closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));

        // The display stays null unless all four functions were found, so a non-null display is
        // enough for keys() and the destructor to know that their function pointers can be called.
        if (openDisplay != nullptr && rootWindow != nullptr && queryPointer != nullptr && closeDisplay != nullptr)
            display = openDisplay (nullptr);
    }

    ~Query()
    {
        // The connection goes first, because closeDisplay points into the library that dlclose may
        // unload.
        if (display != nullptr)
            closeDisplay (display);

        if (library != nullptr)
            dlclose (library);
    }

    std::optional<juce::ModifierKeys> keys() const
    {
        if (display == nullptr)
            return std::nullopt;

        unsigned long root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;

        // Zero means the pointer is on a different screen from this root window; the caller then
        // uses its fallback.
        if (queryPointer (display, rootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask) == 0)
            return std::nullopt;

        // The X protocol's masks of the modifier keys and the first three mouse buttons.
        const std::pair<unsigned int, int> masks[] = {
            { 1u << 0, juce::ModifierKeys::shiftModifier },        { 1u << 2, juce::ModifierKeys::ctrlModifier },
            { 1u << 3, juce::ModifierKeys::altModifier },          { 1u << 8, juce::ModifierKeys::leftButtonModifier },
            { 1u << 9, juce::ModifierKeys::middleButtonModifier }, { 1u << 10, juce::ModifierKeys::rightButtonModifier },
        };
        // A mask of 0x101 has bits 0 and 8 set and becomes shift plus left button; bits without a
        // table entry are dropped.
        int flags = 0;

        for (const auto& [xMask, flag] : masks)
            if ((mask & xMask) != 0)
                flags |= flag;

        return juce::ModifierKeys (flags);
    }

    using Display = void;
    using OpenDisplay = Display* (*) (const char*);
    using RootWindow = unsigned long (*) (Display*);
    using QueryPointer = int (*) (Display*, unsigned long, unsigned long*, unsigned long*, int*, int*, int*, int*, unsigned int*);
    using CloseDisplay = int (*) (Display*);

    void* library = nullptr;
    OpenDisplay openDisplay = nullptr;
    RootWindow rootWindow = nullptr;
    QueryPointer queryPointer = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Display* display = nullptr;
};

HeldModifiers::HeldModifiers() : query (std::make_unique<Query>()) {}
HeldModifiers::~HeldModifiers() = default;

// Without an X server to ask, what the framework last saw is all there is.
juce::ModifierKeys HeldModifiers::now() const
{
    return query->keys().value_or (juce::ModifierKeys::getCurrentModifiers());
}
#else
// Never created in this branch, so the pointer stays null, but unique_ptr's destructor still needs
// a complete type.
struct HeldModifiers::Query
{
};

HeldModifiers::HeldModifiers() = default;
HeldModifiers::~HeldModifiers() = default;

juce::ModifierKeys HeldModifiers::now() const
{
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}
#endif
