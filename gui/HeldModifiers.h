#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The modifier keys and mouse buttons as they are held at this moment, whichever window has the
// keyboard. The framework's own answer on Linux keeps the keys of the last event one of its windows
// received, so a release while the editor gets no event would go unnoticed; there the X server is
// asked, on a connection of this object's own. Message thread.
class HeldModifiers
{
public:
    HeldModifiers();
    ~HeldModifiers();

    juce::ModifierKeys now() const;

private:
    struct Query;
    std::unique_ptr<Query> query;
};
