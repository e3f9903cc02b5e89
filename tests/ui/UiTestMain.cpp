// The UI test runner is a JUCE application, so JUCE installs its X error handlers (a console program
// dies on the first harmless X error under Xvfb) and the tests run inside a live message loop.
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"

#include <cstdlib>

namespace
{
// Tests must never see the user's real settings or presets.
juce::File makeTemporaryHome()
{
    auto home = makeTemporaryFolder ("velk-ui-test-home");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return home;
}

class UiTestApplication final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "velk-ui-tests"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    // The tests run here, before the app's own dispatch loop starts, and pump messages themselves
    // (runDispatchLoopUntil). JUCE 7's Linux loop is not re-entrant: running them from inside a
    // message callback would leave the final quit message unnoticed and the runner hanging.
    void initialise (const juce::String&) override
    {
        setApplicationReturnValue (RUN_ALL_TESTS());
        quit();
    }

    void shutdown() override {}
};

juce::JUCEApplicationBase* createUiTestApplication() { return new UiTestApplication(); }
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
    ::testing::InitGoogleTest (&argc, argv);

    juce::JUCEApplicationBase::createInstance = &createUiTestApplication;
    const auto result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));

    home.deleteRecursively();
    return result;
}
