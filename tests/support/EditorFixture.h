#pragma once

#include "gui/PluginEditor.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryDocumentsRoot.h"

#include <memory>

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
