/*
 * Runs every test with HOME and XDG_CONFIG_HOME pointing into a fresh temporary folder and with
 * JUCE's GUI runtime alive. Both are set up once before the first test and torn down after the
 * last.
 */
#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"

#include <cstdlib>

namespace
{
// Tests must never see the user's real settings or presets.
juce::File makeTemporaryHome()
{
    auto home = makeTemporaryFolder ("velk-test-home");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return home;
}

class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = makeTemporaryHome();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        // JUCE is shut down before its home folder is deleted, which reverses the order used in
        // SetUp.
        juce.reset();
        home.deleteRecursively();
    }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
