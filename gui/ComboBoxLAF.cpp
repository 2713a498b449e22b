/*
 * Paints a combo box, its label and its popup menu, and decides how the popup is laid out. When
 * the box opens its popup, getOptionsForComboBoxPopupMenu runs first and records the box's width;
 * getIdealPopupMenuItemSize then uses it to cap each item, and drawPopupMenuItem fits the text
 * into what it gets. That order matters, because the sizing call receives no box to measure.
 */
#include "gui/ComboBoxLAF.h"

void ComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (fillColour);
}

void ComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour*)
{
    g.setColour (fillColour);
    g.fillRect (area);
    g.setColour (juce::Colours::black);
    g.drawRect (area, 1);

    if (isSeparator)
    {
        auto line = area.reduced (5, 0);
        // Leaves the middle pixel row: in an item 11 high, 5 rows are removed and row 5 of 0 to 10
        // becomes the line.
        line.removeFromTop (juce::roundToInt ((float) line.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (line.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);

    // A disabled item never shows the highlight; it is drawn at half opacity even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (highlightTextColour);
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha (isActive ? 1.0f : 0.5f));
    }

    // The side margin is a twentieth of the width, at most 5: 3 pixels at 60 wide, 5 from 100 up.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);
    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) r.getHeight();

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);
    // This strip is taken off even with no icon or tick, so plain and ticked names start at the
    // same x. A 20-pixel row gives 15; the lower bound of 0 covers rows under 5 pixels.
    const auto iconArea = r.removeFromLeft (juce::jmax (0, juce::roundToInt (maxFontHeight) - 5)).toFloat();

    // An icon takes the place of the tick and pushes the name half a row further right.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        const auto arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowHeight).getX();
        const auto halfHeight = (float) r.getCentreY();
        juce::Path path;
        path.startNewSubPath (x, halfHeight - arrowHeight * 0.5f);
        path.lineTo (x + arrowHeight * 0.6f, halfHeight);
        path.lineTo (x, halfHeight + arrowHeight * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        // Uses the same area as the name, from the opposite end, so the two can meet when the item
        // is narrow.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);

    g.setColour (fillColour);
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);

    const auto centreY = (float) height * 0.5f;
    juce::Path arrow;
    arrow.startNewSubPath ((float) width - 22.0f, centreY - 2.0f);
    arrow.lineTo ((float) width - 15.0f, centreY + 3.0f);
    arrow.lineTo ((float) width - 8.0f, centreY - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

int ComboBoxLAF::minimumColumnsFor (int itemCount)
{
    // Gives 1 column for 0 to 14 items, 2 from 15, 3 from 30, and 9 from 120 up.
    return juce::jmin (itemCount / 15 + 1, maximumColumns);
}

juce::PopupMenu::Options ComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // At least 1, so a box not yet laid out still leaves a positive limit.
    popupColumnWidthLimit = juce::jmax (1, box.getWidth());
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMinimumNumColumns (minimumColumnsFor (box.getNumItems()))
        .withMaximumNumColumns (maximumColumns)
        .withStandardItemHeight (label.getHeight())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}

void ComboBoxLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                             int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // With a box 150 wide, a name needing 300 gets 150 and is shortened when drawn.
    idealWidth = juce::jmin (idealWidth, popupColumnWidthLimit);
}

// As the framework draws a label, but always on one line, so that a long name never wraps.
void ComboBoxLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While editing, the label's text editor shows the text, so drawing it here too would double
    // it.
    if (! label.isBeingEdited())
    {
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
        g.setFont (getLabelFont (label));
        g.drawFittedText (label.getText(), getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()),
                          label.getJustificationType(), 1, label.getMinimumHorizontalScale());
    }

    g.setColour (label.findColour (juce::Label::outlineColourId));
    g.drawRect (label.getLocalBounds());
}
