#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

// Look of the preset list and its popup: a light grey box with a black arrow, and a popup of framed
// items that opens in several columns once the list grows long. Names keep to one line: one too long
// for the box, or for a popup column, which is no wider than the box, ends in an ellipsis.
class ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonWidth,
                       int buttonHeight, juce::ComboBox&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // One more column for every 15 items, up to the widest popup the options allow.
    static int minimumColumnsFor (int itemCount);

    static constexpr int maximumColumns = 9;

    const juce::Colour fillColour { 0xffc9c9c9 };
    const juce::Colour highlightTextColour { 0xffffffff };

private:
    // The width of the box whose popup is being built.
    int popupColumnWidthLimit = std::numeric_limits<int>::max();
};
