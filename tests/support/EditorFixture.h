#pragma once

#include "gui/PluginEditor.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryDocumentsRoot.h"

#include <memory>

// A press of the main mouse on `target`, as the editor sees it through its nested mouse listening.
inline void pressMouseOn (PluginEditor& editor, juce::Component& target)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
                                  juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                  juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &target, &target, now,
                                  {}, now, 1, false);
    editor.mouseDown (press);
}

// A processor on a fresh documents root with its editor, built as a host builds them. The editor goes
// before the processor.
struct EditorFixture
{
    TemporaryDocumentsRoot root;
    ProcessorHarness harness;
    PluginProcessor& processor = *harness.processor;
    std::unique_ptr<PluginEditor> editor;
    int settingsMenuShown = 0;

    EditorFixture() { openEditor(); }
    ~EditorFixture() { closeEditor(); }

    // The settings menu is built but never shown: a test opens no window.
    void openEditor()
    {
        editor = std::make_unique<PluginEditor> (processor);
        editor->showSettingsMenu = [this] { ++settingsMenuShown; };
    }

    void closeEditor() { editor.reset(); }

    MainGUI& mainPanel() { return editor->getContent().mainPanel; }

    // Lets asynchronous notifications (attachments, clicks) arrive.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    juce::var extra (const juce::String& key) const { return processor.getExtraValue (key, "EXTRA"); }

    juce::MemoryBlock state() const
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void load (const juce::MemoryBlock& block) { processor.setStateInformation (block.getData(), (int) block.getSize()); }
};
