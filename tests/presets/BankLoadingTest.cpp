/*
 * Checks what loading a preset does to a running ARP/SEQ pattern, how the one-shot undo brings it
 * back, and when the bank reports the sound as modified. The fixture builds four factory records:
 * INIT, one with arp parameters and steps, one with neither, and one with steps only. runPattern
 * sets a known pattern and patternKept checks for it. Each test walks a table in order on one
 * bank, so every case starts from whatever the case before it left behind.
 */
#include "presets/BankTestFixture.h"
#include "records/ExtraStateXml.h"

#include <functional>

namespace
{
using namespace vf::test;

// Serialises a default ExtraState with step 0's gate set to firstGate and step 5's velocity at
// 0.5, so a record carrying it brings step content of its own.
juce::String stepsXml(int firstGate)
{
    ExtraState s;
    s.step[0].gate = firstGate;
    s.step[5].vel = 0.5f;
    return writeExtraStateLine(s);
}

class BankLoadingTest : public BankTest
{
protected:
    // Counts onArpReplaced calls; each case compares the count before and after its load.
    int replacedNotices = 0;

    void SetUp() override
    {
        makeBank({
            record("INIT"),
            record("Arp Lead", "LEAD", {{"arp_mode", 1.0f}, {"arp_rate", 5.0f}, {"osca_pos", 20.0f}}, stepsXml(1)),
            record("Plain Pad", "PAD", {{"osca_pos", 70.0f}}),
            record("Steps Only", "ARP", {{"osca_pos", 45.0f}}, stepsXml(2)),
        });
        bank->onArpReplaced = [this] { ++replacedNotices; };
    }

    // Searches by shown name because the bank sorts factory entries after the first by name, so
    // record order is not index order; returns -1 when no entry matches.
    int indexOf(const juce::String& name)
    {
        for (int i = 0; i < bank->getNumPresets(); ++i)
            if (bank->getPresetName(i) == name)
                return i;
        return -1;
    }

    /** A running sequencer pattern: SEQ mode, a rate and one edited step. */
    void runPattern(float mode)
    {
        setPlain("arp_mode", mode);
        setPlain("arp_rate", 3.0f);
        processor.extraState.step[2].deg = 5;
    }

    // Checks the rate and step 2 only, since arp_mode is what each case varies and is checked on
    // its own.
    bool patternKept() { return plain("arp_rate") == 3.0f && processor.extraState.step[2].deg == 5; }
};

TEST_F(BankLoadingTest, TheKeepRuleAndTheUndoOffer)
{
    struct Case
    {
        bool lock;
        float modeBefore;
        const char* target;
        bool kept, undo;
    };
    // A pattern counts as running in modes 1 and 2 but not in mode 0. Only a target with ARP/SEQ
    // parameters or steps replaces it, and the lock keeps it for every target.
    const Case cases[] = {
        {false, 2.0f, "Plain Pad", true, false},  // carries no ARP/SEQ settings of its own
        {false, 2.0f, "INIT", false, true},       // the first factory record always resets them
        {false, 2.0f, "Arp Lead", false, true},   //
        {false, 2.0f, "Steps Only", false, true}, // steps alone are ARP/SEQ content
        {true, 2.0f, "Arp Lead", true, false},    // the lock keeps everything
        {false, 0.0f, "Arp Lead", false, false},  // nothing was running
        {false, 1.0f, "INIT", false, true},       //
    };
    // runPattern is applied again each round, so a load that replaced the pattern in one case does
    // not carry into the next.
    for (const auto& c : cases)
    {
        bank->arpLock = c.lock;
        runPattern(c.modeBefore);
        const int changesBefore = changes, replacedBefore = replacedNotices;

        bank->loadPreset(indexOf(c.target));
        const auto what =
            juce::String(c.target) + (c.lock ? " locked" : "") + " from mode " + juce::String(c.modeBefore);
        EXPECT_EQ(bank->getCurrentPresetName(), c.target);
        EXPECT_EQ(patternKept(), c.kept) << what;
        EXPECT_EQ(bank->arpUndoPending, c.undo) << what;
        EXPECT_EQ(replacedNotices - replacedBefore, c.undo ? 1 : 0) << what;
        // Every load reports exactly one change, whether it kept the pattern or not.
        EXPECT_EQ(changes - changesBefore, 1) << what;
        if (c.kept)
        {
            EXPECT_EQ(plain("arp_mode"), c.modeBefore) << what;
        }
        if (c.undo)
        {
            // The undo holds the values from before the load, so arp_mode here is the case's
            // modeBefore (2 or 1).
            EXPECT_EQ(bank->replacedArpValues.at("arp_mode"), c.modeBefore) << what;
        }
    }

    // The pattern the load brings is what is running: loading it again offers nothing.
    bank->arpLock = false;
    // After the last case INIT is current; this load brings Arp Lead's arp_mode 1 and its step 0
    // gate of 1.
    bank->loadPreset(indexOf("Arp Lead"));
    EXPECT_EQ(plain("arp_mode"), 1.0f);
    EXPECT_EQ(processor.extraState.step[0].gate, 1);
    // The running pattern now equals what the preset brings, so nothing is replaced and no undo is
    // offered.
    bank->loadPreset(indexOf("Arp Lead"));
    EXPECT_FALSE(bank->arpUndoPending);
}

TEST_F(BankLoadingTest, UndoBringsBackThePatternAndKeepsLaterEdits)
{
    runPattern(2.0f);
    bank->loadPreset(indexOf("Arp Lead"));
    ASSERT_TRUE(bank->arpUndoPending);
    // An edit made after the load, which the undo must leave in place.
    setPlain("osca_level", 33.0f);

    const int before = changes;
    ASSERT_TRUE(bank->undoArpReplacement());
    EXPECT_EQ(plain("arp_mode"), 2.0f);
    EXPECT_TRUE(patternKept());
    // Step 0's gate is back to its value from before the load, not Arp Lead's 1.
    EXPECT_EQ(processor.extraState.step[0].gate, 0);
    EXPECT_NEAR(plain("osca_level"), 33.0f, 1.0e-4f);
    // osca_pos stays at Arp Lead's 20, so the undo restores only the ARP/SEQ settings.
    EXPECT_NEAR(plain("osca_pos"), 20.0f, 1.0e-4f);
    EXPECT_EQ(bank->getCurrentPresetName(), "Arp Lead");
    EXPECT_EQ(changes, before + 1);

    // The undo is one-shot: a second call returns false and reports no change.
    EXPECT_FALSE(bank->undoArpReplacement());
    EXPECT_EQ(changes, before + 1);
}

TEST_F(BankLoadingTest, ModifiedFollowsTheSoundAndTheLock)
{
    // Moves a parameter by delta on its 0..1 scale, as a host would.
    auto nudge = [this](const juce::String& id, float delta)
    {
        auto* p = processor.parameters.getParameter(id);
        p->setValueNotifyingHost(p->getValue() + delta);
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool modified;
    };
    // Steps run in order on one bank, so each expectation depends on every step before it.
    const Step steps[] = {
        {"load a pad without ARP/SEQ settings", [&] { bank->loadPreset(indexOf("Plain Pad")); }, false},
        {"a parameter moved by less than the tolerance", [&] { nudge("osca_pos", 4.0e-6f); }, false},
        {"ARP/SEQ edits do not count for it", [&] { setPlain("arp_rate", 7.0f); }, false},
        {"nor do step edits", [&] { processor.extraState.step[9].oct = 1; }, false},
        {"a parameter moved", [&] { nudge("osca_pos", 1.0e-3f); }, true},
        {"load the arp lead", [&] { bank->loadPreset(indexOf("Arp Lead")); }, false},
        {"its ARP/SEQ settings count", [&] { setPlain("arp_rate", 2.0f); }, true},
        {"unless the lock is on", [&] { bank->arpLock = true; }, false},
        {"and steps then do not count either", [&] { processor.extraState.step[0].gate = 0; }, false},
        {"but other extra state does", [&] { processor.extraState.macroName[1] = "AIR"; }, true},
        {"reload under the lock", [&] { bank->loadPreset(indexOf("Arp Lead")); }, false},
        {"a macro renamed", [&] { processor.extraState.macroName[2] = "BODY"; }, true},
        {"and named back", [&] { processor.extraState.macroName[2] = ExtraState().macroName[2]; }, false},
        {"a step edited under the lock",
         [&]
         {
             // Puts arp_rate and the steps back to exactly what Arp Lead brought, then raises step
             // 3 by two degrees, so that one step alone differs.
             setPlain("arp_rate", 5.0f);
             processor.extraState.step = VfPresets::parseExtraStateXml(stepsXml(1)).step;
             processor.extraState.step[3].deg += 2;
         },
         false},
        {"counts once the lock is off, nothing else changed", [&] { bank->arpLock = false; }, true},
        {"and not once it is put back", [&] { processor.extraState.step[3].deg -= 2; }, false},
        {"no current preset", [&] { bank->setCurrentPresetRef("none", ""); }, false},
    };
    for (const auto& s : steps)
    {
        s.act();
        EXPECT_EQ(bank->isModified(), s.modified) << s.what;
    }
}
} // namespace
