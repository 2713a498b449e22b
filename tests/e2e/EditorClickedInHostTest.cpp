#include "support/FolderSnapshot.h"
#include "support/HostedModule.h"
#include "support/PresetNames.h"
#include "support/TemporaryDocumentsRoot.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <optional>
#include <sys/stat.h>

namespace
{
const juce::String inputId { "qv_k407_input_sldr" }, outputId { "qv_k407_output_sldr" };

// Centres of the preset bar's buttons in a window 1568 wide: the bar sits at (559, 8, 450, 38).
const juce::Point<int> saveButton { 594, 27 }, previousButton { 646, 27 }, nextButton { 923, 27 }, saveAsButton { 974, 27 };

// The file name box of the Save As dialog, which the window manager opens over the editor's lower right.
const juce::Point<int> saveAsFileName { 1285, 986 };

juce::File presetsFolder (const TemporaryDocumentsRoot& root)
{
    return root.folder.getChildFile ("Quorvane").getChildFile ("K407 VRX Tape").getChildFile ("Presets");
}

// Lets the plug-in's window events, paints and timers arrive.
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A parameter's value as a state block (a component state or a preset file) stores it.
std::optional<double> storedValue (const juce::MemoryBlock& block, const juce::String& id)
{
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child->getDoubleAttribute ("value");

    return std::nullopt;
}

std::optional<double> storedValue (const juce::File& file, const juce::String& id)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return storedValue (block, id);
}

// The plug-in's editor in a desktop window, clicked as a user clicks it: the pointer moves there and
// the first button goes down and up, through the X server.
class ClickedEditor
{
public:
    explicit ClickedEditor (k407host::PluginHost& pluginHost, juce::Point<int> size = { 1568, 1260 })
        : host (pluginHost),
          editor (host.instance().createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        runMessageLoop (300);
        editor->setSize (size.x, size.y);
        runMessageLoop (500);
    }

    ~ClickedEditor()
    {
        if (editor != nullptr)
        {
            host.instance().editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    // What the screen shows over the window's area (menus included), after the loop has run.
    juce::Image capture()
    {
        runMessageLoop (300);
        auto* display = XOpenDisplay (nullptr);
        const auto window = (::Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        auto* shot = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) editor->getWidth(),
                                (unsigned int) editor->getHeight(), AllPlanes, ZPixmap);
        juce::Image picture (juce::Image::RGB, editor->getWidth(), editor->getHeight(), false);

        for (int py = 0; py < picture.getHeight(); ++py)
            for (int px = 0; px < picture.getWidth(); ++px)
            {
                const auto pixel = XGetPixel (shot, px, py);
                picture.setPixelAt (px, py, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                                          (juce::uint8) (pixel & 0xff)));
            }

        XDestroyImage (shot);
        XCloseDisplay (display);

        return picture;
    }

    bool isOpen() const { return editor != nullptr && editor->getPeer() != nullptr; }
    juce::Rectangle<int> bounds() const { return editor->getLocalBounds(); }

    // Types the text into the window that has the keyboard focus, key by key.
    void type (const juce::String& text)
    {
        for (auto c : text)
        {
            const juce::String name = c == '.' ? juce::String ("period") : juce::String::charToString (c);
            press (XStringToKeysym (name.toRawUTF8()), juce::CharacterFunctions::isUpperCase (c));
        }
    }

    void press (KeySym key, bool shifted = false)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);

        if (shifted)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);

        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), True, CurrentTime);
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), False, CurrentTime);

        if (shifted)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);

        XFlush (display);
        XCloseDisplay (display);
        runMessageLoop (150);
    }

    void click (juce::Point<int> where)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        const auto window = (::Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), where.x, where.y, &x, &y, &child);

        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
        runMessageLoop (150);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        runMessageLoop (100);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        XCloseDisplay (display);
        runMessageLoop (500);
    }

private:
    k407host::PluginHost& host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The editor's windows live in this process, whose windowing keeps its connection to the display
// until the framework shuts down; the display therefore outlasts the test and stops at exit, after
// that connection has been closed.
k407e2e::VirtualDisplay& processDisplay()
{
    static k407e2e::VirtualDisplay display;
    return display;
}

class EditorClickedInHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! processDisplay().isRunning())
            GTEST_SKIP() << "the editor's window needs an X server and none could be started here (" << processDisplay().problem << ")";
    }

    // A preset file written from an instance's own state, with the input gain at that normalised value.
    void writePreset (const juce::String& name, float input)
    {
        k407host::PluginHost maker (k407e2e::builtModule());
        maker.setParameterValue (inputId, input);
        const auto state = maker.saveState();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        ASSERT_TRUE (presetsFolder (root).getChildFile (name + ".K407Preset").replaceWithData (block.getData(), block.getSize()));
    }

    TemporaryDocumentsRoot root;
};
} // namespace

TEST_F (EditorClickedInHostTest, StepsLoadAndSaveThePresetsOfTheFolderThroughTheModulesEditor)
{
    writePreset ("Bright", 0.75f);
    writePreset ("Dark", 0.25f);
    const auto bright = storedValue (presetsFolder (root).getChildFile ("Bright.K407Preset"), inputId);
    const auto dark = storedValue (presetsFolder (root).getChildFile ("Dark.K407Preset"), inputId);
    ASSERT_TRUE (bright.has_value() && dark.has_value());
    ASSERT_NE (*bright, *dark);

    // A new instance lists Default, Bright and Dark, and starts from Default.
    k407host::PluginHost plugin (k407e2e::builtModule());
    const auto atStart = storedValue (plugin.saveState(), inputId);
    ClickedEditor editor (plugin);
    ASSERT_TRUE (editor.isOpen());
    ASSERT_EQ (editor.bounds(), juce::Rectangle<int> (0, 0, 1568, 1260));

    editor.click (nextButton);
    EXPECT_EQ (storedValue (plugin.saveState(), inputId), bright);
    editor.click (nextButton);
    EXPECT_EQ (storedValue (plugin.saveState(), inputId), dark);
    editor.click (previousButton);
    EXPECT_EQ (storedValue (plugin.saveState(), inputId), bright);
    editor.click (previousButton);
    EXPECT_EQ (storedValue (plugin.saveState(), inputId), atStart);
    editor.click (nextButton);
    EXPECT_EQ (storedValue (plugin.saveState(), inputId), bright);

    // A change made through the host, saved with Save, lands in the selected preset file only.
    plugin.setParameterValue (outputId, 0.9f);
    runMessageLoop (200);
    const auto changed = storedValue (plugin.saveState(), outputId);
    ASSERT_TRUE (changed.has_value());
    editor.click (saveButton);
    EXPECT_EQ (storedValue (presetsFolder (root).getChildFile ("Bright.K407Preset"), outputId), changed);
    EXPECT_NE (storedValue (presetsFolder (root).getChildFile ("Dark.K407Preset"), outputId), changed);

    // Stepping away and back loads the saved change again.
    editor.click (nextButton);
    EXPECT_NE (storedValue (plugin.saveState(), outputId), changed);
    editor.click (previousButton);
    EXPECT_EQ (storedValue (plugin.saveState(), outputId), changed);
}

TEST_F (EditorClickedInHostTest, TheSettingsMenuOpensAtItsButtonAndAboutShowsTheBoxUntilTheNextClick)
{
    k407host::PluginHost plugin (k407e2e::builtModule());
    ClickedEditor editor (plugin);
    ASSERT_TRUE (editor.isOpen());

    // Below the menu's last item, and on the about box's plate right of the text.
    const juce::Point<int> underMenu { 1500, 120 }, onPlate { 1100, 420 };
    const auto brightness = [] (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getBrightness(); };
    const auto before = editor.capture();

    editor.click ({ 1535, 27 });
    EXPECT_LT (brightness (editor.capture(), underMenu), 0.6f * brightness (before, underMenu));

    // "About", the menu's first item: the box over the dimmed editor, gone again at the next click.
    editor.click ({ 1340, 37 });
    EXPECT_LT (brightness (editor.capture(), onPlate), 0.5f * brightness (before, onPlate));
    editor.click ({ 40, 1000 });
    EXPECT_NEAR (brightness (editor.capture(), onPlate), brightness (before, onPlate), 0.05f);
}

TEST_F (EditorClickedInHostTest, NextAndPreviousStepPastPresetsThatCannotBeReadAndRewriteNothing)
{
    writePreset ("Bright", 0.75f);
    writePreset ("Dark", 0.25f);
    const auto folder = presetsFolder (root);
    ASSERT_TRUE (folder.getChildFile ("Broken.K407Preset").create());
    ASSERT_EQ (mkfifo (folder.getChildFile ("Choked.K407Preset").getFullPathName().toRawUTF8(), 0600), 0);
    const auto bright = storedValue (folder.getChildFile ("Bright.K407Preset"), inputId);
    const auto dark = storedValue (folder.getChildFile ("Dark.K407Preset"), inputId);

    k407host::PluginHost plugin (k407e2e::builtModule());
    ClickedEditor editor (plugin);
    ASSERT_TRUE (editor.isOpen());
    editor.click (nextButton);
    ASSERT_EQ (storedValue (plugin.saveState(), inputId), bright);
    const FolderSnapshot before (folder, FolderSnapshot::Rewrites::seen);

    editor.click (nextButton);
    EXPECT_EQ (storedValue (plugin.saveState(), inputId), dark);
    editor.click (previousButton);
    EXPECT_EQ (storedValue (plugin.saveState(), inputId), bright);

    EXPECT_TRUE (changedEntries (before, FolderSnapshot (folder, FolderSnapshot::Rewrites::seen)).empty());
}

TEST_F (EditorClickedInHostTest, ListingsOfTheModuleKeepALinkALinkAndAProtectedPresetAsItWas)
{
    writePreset ("Bright", 0.75f);
    writePreset ("Protected", 0.25f);
    const auto folder = presetsFolder (root);
    const auto elsewhere = root.folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Bright.K407Preset").moveFileTo (elsewhere.getChildFile ("Bright.K407Preset")));
    ASSERT_TRUE (elsewhere.getChildFile ("Bright.K407Preset").createSymbolicLink (folder.getChildFile ("Linked.K407Preset"), false));
    ASSERT_EQ (chmod (folder.getChildFile ("Protected.K407Preset").getFullPathName().toRawUTF8(), 0444), 0);
    const FolderSnapshot before (folder), elsewhereBefore (elsewhere);

    // Both the instance and its editor list the folder; the link's target is stamped with the
    // link's name, in its own folder.
    k407host::PluginHost plugin (k407e2e::builtModule());
    ClickedEditor editor (plugin);
    ASSERT_TRUE (editor.isOpen());

    EXPECT_TRUE (changedEntries (before, FolderSnapshot (folder)).empty());
    EXPECT_EQ (changedEntries (elsewhereBefore, FolderSnapshot (elsewhere)), std::set<std::string> { "Bright.K407Preset" });
    juce::MemoryBlock target;
    ASSERT_TRUE (elsewhere.getChildFile ("Bright.K407Preset").loadFileAsData (target));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (target.getData(), (int) target.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("value", "Linked"), nullptr);
}

// The Save As dialog of the module, typed into as a user types: a name that exists, with or without
// the extension, is asked about, and declining keeps every file as it was.
TEST_F (EditorClickedInHostTest, SaveAsOverAnExistingPresetAsksHoweverTheNameIsTyped)
{
    writePreset ("Bright", 0.75f);
    const auto folder = presetsFolder (root);
    const auto bright = folder.getChildFile ("Bright.K407Preset");

    k407host::PluginHost plugin (k407e2e::builtModule());
    ClickedEditor editor (plugin);
    ASSERT_TRUE (editor.isOpen());
    plugin.setParameterValue (outputId, 0.9f);
    runMessageLoop (200);
    const auto changed = storedValue (plugin.saveState(), outputId);
    const FolderSnapshot before (folder);

    for (const auto* typed : { "Bright", "Bright.k407preset" })
    {
        SCOPED_TRACE (typed);
        editor.click (saveAsButton);
        editor.click (saveAsFileName);
        editor.type (typed);
        editor.press (XK_Return);
        editor.press (XK_Escape);
        runMessageLoop (300);

        EXPECT_TRUE (changedEntries (before, FolderSnapshot (folder)).empty());
        EXPECT_EQ (storedValue (plugin.saveState(), outputId), changed);
    }

    // Agreeing replaces that preset only.
    editor.click (saveAsButton);
    editor.click (saveAsFileName);
    editor.type ("Bright");
    editor.press (XK_Return);
    editor.press (XK_Return);
    runMessageLoop (300);

    EXPECT_EQ (changedEntries (before, FolderSnapshot (folder)), std::set<std::string> { "Bright.K407Preset" });
    EXPECT_EQ (storedValue (bright, outputId), changed);
}

// Another instance removes a preset listed before the live one: the reopened editor shows the live
// preset by its name, and Save writes that preset's file only.
TEST_F (EditorClickedInHostTest, SaveWritesTheLivePresetAfterTheFolderChangedUnderTheEditor)
{
    writePreset ("Aa", 0.75f);
    writePreset ("Bb", 0.5f);
    writePreset ("Cc", 0.25f);
    const auto folder = presetsFolder (root);

    k407host::PluginHost plugin (k407e2e::builtModule());
    {
        ClickedEditor editor (plugin);
        ASSERT_TRUE (editor.isOpen());

        for (int i = 0; i < 3; ++i)
            editor.click (nextButton);
    }

    ASSERT_EQ (storedValue (plugin.saveState(), inputId), storedValue (folder.getChildFile ("Cc.K407Preset"), inputId));
    ASSERT_TRUE (folder.getChildFile ("Aa.K407Preset").deleteFile());
    plugin.setParameterValue (outputId, 0.9f);
    runMessageLoop (200);
    const auto changed = storedValue (plugin.saveState(), outputId);

    ClickedEditor reopened (plugin);
    ASSERT_TRUE (reopened.isOpen());
    const FolderSnapshot before (folder);
    reopened.click (saveButton);

    EXPECT_EQ (changedEntries (before, FolderSnapshot (folder)), std::set<std::string> { "Cc.K407Preset" });
    EXPECT_EQ (storedValue (folder.getChildFile ("Cc.K407Preset"), outputId), changed);
}

// The preset list opened in the module's window at both window sizes, over names in six scripts
// and one of 230 characters. With K407_SNAPSHOT_DIR set, the pictures are written there to be
// looked at.
TEST_F (EditorClickedInHostTest, ThePresetListOpensOverNamesInSixScriptsAtBothWindowSizes)
{
    const auto names = presetNamesInSixScriptsAndALongOne();

    for (const auto& name : names)
        writePreset (name, 0.5f);

    const auto snapshots = juce::SystemStats::getEnvironmentVariable ("K407_SNAPSHOT_DIR", {});

    for (const auto& size : { juce::Point<int> (784, 630), juce::Point<int> (1568, 1260) })
    {
        SCOPED_TRACE (size.toString());
        k407host::PluginHost plugin (k407e2e::builtModule());
        ClickedEditor editor (plugin, size);
        ASSERT_TRUE (editor.isOpen());

        // The list is centred in the top bar, whose size follows the window's.
        const auto box = juce::Point<int> (size.x / 2, 27 * size.x / 1568);
        const auto closed = editor.capture();
        editor.click (box);
        const auto open = editor.capture();

        if (snapshots.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (snapshots).getChildFile ("preset_list_open_" + juce::String (size.x) + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (open, out);
        }

        // Along the popup's second item, right of the list's centre: the popup's light grey shows
        // once it is open, and ends within the list's width; a column stretched by the long name
        // would run on to the window's edge.
        const auto y = 100 * size.x / 1568;
        const auto greyRightOfCentre = [&] (const juce::Image& image)
        {
            int count = 0;

            for (int x = size.x / 2; x < size.x; ++x)
                count += image.getPixelAt (x, y) == juce::Colour (0xffc9c9c9) ? 1 : 0;

            return count;
        };

        EXPECT_EQ (greyRightOfCentre (closed), 0);
        EXPECT_GT (greyRightOfCentre (open), size.x / 40);
        EXPECT_LT (greyRightOfCentre (open), size.x / 8);

        editor.press (XK_Escape);
    }
}
