/*
 * Exercises the logic behind the profile editor: a record goes in, each of its codes becomes a
 * selection in a list, choices change those selections, and Save either hands back a new record or
 * shows one message and hands back none. The tests look up list entries by code, since the
 * position of an entry depends on what the list currently offers. Choosing a sampling frequency
 * replaces the two trigger time lists, so it has to come before the times are chosen. Save can be
 * tried repeatedly on the same editor.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ScriptedInteraction.h"
#include "ui/profiles/ProfileEditorLogic.h"

namespace tk6200::test {
namespace {

using ui::ProfileEditorLogic;

// The text of a list's selected entry; "" without a selection.
std::string Shown(const ProfileEditorLogic& editor, ProfileField field) {
  // An empty optional is a normal state, for a code without an entry or a list that was just
  // replaced, so it is checked before it is used as an index.
  auto index = editor.Selection(field);
  return index ? editor.Entries(field)[*index].text : std::string();
}

// Chooses the entry carrying a code; fails the test when the list has none.
void ChooseCode(ProfileEditorLogic& editor, ProfileField field, int code) {
  const std::vector<ListEntry>& entries = editor.Entries(field);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].itemData != code) continue;
    editor.Choose(field, i);
    // Leaves right after the choice, since choosing a sampling frequency changes the entries of
    // other lists and the search has no more to do.
    return;
  }
  // Marks the test as failed but does not stop it; the steps after it run on with the old
  // selection.
  ADD_FAILURE() << "no entry with code " << code << " in " << ProfileEditorLogic::LabelOf(field);
}

ProfileRec Named(const char* name) {
  // The default profile has an empty name, which Save refuses. Tests about other checks start from
  // here to get past that one.
  ProfileRec record = DefaultProfile();
  SetProfileName(record, name);
  return record;
}

TEST(ProfileEditorLogicTest, TheDefaultProfileOpensWithItsValuesAndNeedsAName) {
  ProfileEditorLogic editor(DefaultProfile());
  EXPECT_EQ(editor.Name(), "");
  const std::vector<std::pair<ProfileField, const char*>> expected = {
      {ProfileField::kTriggerCount, "1"},      {ProfileField::kPulseTime, "1"},
      {ProfileField::kWindowTime, "1"},        {ProfileField::kFileSpacingTime, "1"},
      {ProfileField::kRecordingMode, "Man"},   {ProfileField::kPreTriggerTime, "Off"},
      {ProfileField::kPostTriggerTime, "Man"}, {ProfileField::kTimeExpansion, "x 10"},
      {ProfileField::kReplayMode, "Man"},      {ProfileField::kSamplingFrequency, "300 kHz"},
      {ProfileField::kSaveMode, "Auto"},       {ProfileField::kTriggerSource, "Ext"},
      {ProfileField::kHpFilter, "Off"},        {ProfileField::kLedIntensity, "LED Int 3"}};
  for (const auto& [field, text] : expected) {
    SCOPED_TRACE(std::string(ProfileEditorLogic::LabelOf(field)));
    EXPECT_EQ(Shown(editor, field), text);
    EXPECT_TRUE(editor.Enabled(field));
  }
  EXPECT_EQ(editor.TakeOpeningMessage(), "");
  EXPECT_EQ(ProfileEditorLogic::LabelOf(ProfileField::kHpFilter), "HP filter");
  EXPECT_EQ(ProfileEditorLogic::LabelOf(ProfileField::kTimeExpansion), "Time expansion ");

  ScriptedInteraction person;
  ProfileEditorLogic::SaveOutcome outcome = editor.Save(person);
  EXPECT_FALSE(outcome.record);
  EXPECT_EQ(person.Texts(), std::vector<std::string>{"Please enter a name for the profile!"});
}

TEST(ProfileEditorLogicTest, SaveRunsTheChecksInOrderAndStoresOnlyWhenAllPass) {
  using Step = std::function<void(ProfileEditorLogic&)>;
  struct Case {
    const char* name;
    Step change;
    // An empty text, as in the last case, means that saving is refused with a message whose
    // wording is not compared.
    const char* message;  // nullptr: saved
  };
  // The rows pin the order of the checks. A new frequency clears both times, and the pre-trigger
  // time is asked for first; once it is chosen, the post-trigger time is next. The default
  // pre-trigger time is "Off", so switching off the post-trigger time alone is enough to reach the
  // check on both.
  const Case cases[] = {
      {"named default", [](ProfileEditorLogic&) {}, nullptr},
      {"new frequency, no times chosen",
       [](ProfileEditorLogic& e) { ChooseCode(e, ProfileField::kSamplingFrequency, 0); },
       "A Pre trigger time must be selected!"},
      {"new frequency, only the pre-trigger time",
       [](ProfileEditorLogic& e) {
         // The frequency comes first: chosen after the pre-trigger time, it would clear that
         // selection again and the first message would appear instead.
         ChooseCode(e, ProfileField::kSamplingFrequency, 0);
         ChooseCode(e, ProfileField::kPreTriggerTime, 6);
       },
       "A Post trigger time must be selected!"},
      {"both times off",
       [](ProfileEditorLogic& e) { ChooseCode(e, ProfileField::kPostTriggerTime, 0); },
       "Post trigger time and Pre trigger time may not both be OFF!"},
      {"name cleared", [](ProfileEditorLogic& e) { e.SetName(""); },
       "Please enter a name for the profile!"},
      {"a name the code page cannot hold",
       [](ProfileEditorLogic& e) { e.SetName("\xC5\x81o\xC5\x9B"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileEditorLogic editor(Named("BATS"));
    c.change(editor);
    ScriptedInteraction person;
    ProfileEditorLogic::SaveOutcome outcome = editor.Save(person);
    if (c.message == nullptr) {
      EXPECT_TRUE(outcome.record);
      EXPECT_TRUE(person.shown.empty());
      continue;
    }
    EXPECT_FALSE(outcome.record);
    ASSERT_EQ(person.shown.size(), 1u);
    if (*c.message != '\0') {
      EXPECT_EQ(person.shown[0].text, c.message);
    }
    EXPECT_EQ(person.shown[0].buttons, MsgButtons::kOk);
  }
}

TEST(ProfileEditorLogicTest, ANewFrequencyOffersItsOwnTimesWithoutASelection) {
  ProfileEditorLogic editor(Named("BATS"));
  EXPECT_FALSE(editor.Choose(ProfileField::kTriggerSource, 0));
  const size_t before = editor.Entries(ProfileField::kPreTriggerTime).size();
  ChooseCode(editor, ProfileField::kSamplingFrequency, 0);  // 32 kHz starts at index 6
  EXPECT_EQ(editor.Selection(ProfileField::kPreTriggerTime), std::nullopt);
  EXPECT_EQ(editor.Selection(ProfileField::kPostTriggerTime), std::nullopt);
  EXPECT_LT(editor.Entries(ProfileField::kPreTriggerTime).size(), before);
  // Code 6 sits at index 1, so position and code are different things in these lists. Code that
  // takes one for the other would store a wrong time.
  EXPECT_EQ(editor.Entries(ProfileField::kPreTriggerTime)[1].itemData, 6);
  EXPECT_EQ(editor.Entries(ProfileField::kPostTriggerTime).back(), (ListEntry{"Man", 13}));

  // The times chosen again: the record takes every list's code.
  ChooseCode(editor, ProfileField::kPreTriggerTime, 7);
  ChooseCode(editor, ProfileField::kPostTriggerTime, 13);
  ChooseCode(editor, ProfileField::kLedIntensity, 7);
  // Twelve characters are typed and the first eight are kept, so the record is named NOCTULES;
  // saving does not refuse the longer text.
  editor.SetName("NOCTULES1234");
  ScriptedInteraction person;
  auto outcome = editor.Save(person);
  ASSERT_TRUE(outcome.record);
  EXPECT_EQ(ProfileName(*outcome.record), "NOCTULES");
  EXPECT_EQ(outcome.record->samplingFrequency, 0);
  EXPECT_EQ(outcome.record->preTriggerTime, 7);
  EXPECT_EQ(outcome.record->postTriggerTime, 13);
  EXPECT_EQ(outcome.record->ledIntensity, 7);
  // A choice out of range is no selection.
  editor.Choose(ProfileField::kLedIntensity, 99);
  EXPECT_EQ(editor.Selection(ProfileField::kLedIntensity), std::nullopt);
}

TEST(ProfileEditorLogicTest, TheAutoRecordingGroupFollowsTheRecordingModeOnceChosen) {
  ProfileEditorLogic editor(Named("BATS"));  // recording mode "Man", yet enabled
  struct Step {
    int mode;
    bool enabled;
  };
  // Two rounds of on and off, so the group has to follow the latest choice and not just the first
  // one. Code 1 enables it and code 0 disables it.
  for (const Step& step : {Step{1, true}, Step{0, false}, Step{1, true}, Step{0, false}}) {
    SCOPED_TRACE(step.mode);
    ChooseCode(editor, ProfileField::kRecordingMode, step.mode);
    for (ProfileField field : ui::kAutoRecordingFields)
      EXPECT_EQ(editor.Enabled(field), step.enabled);
    // The save mode lies outside the group and must stay usable in both modes.
    EXPECT_TRUE(editor.Enabled(ProfileField::kSaveMode));
  }
  // Disabled lists are still read at "Save".
  ScriptedInteraction person;
  auto outcome = editor.Save(person);
  ASSERT_TRUE(outcome.record);
  // The last step left the group disabled, yet its trigger count of 1 still arrives in the record.
  EXPECT_EQ(outcome.record->triggerCount, 1);
}

TEST(ProfileEditorLogicTest, CodesWithoutAnEntryAreToldOnceAndMustBeChosenBeforeSaving) {
  ProfileRec record = Named("ODD");
  // Neither this code nor the LED code below has an entry in its list, so both fields open without
  // a selection.
  record.triggerCount = 0;
  record.ledIntensity = 200;
  ProfileEditorLogic editor(record);
  EXPECT_EQ(editor.Selection(ProfileField::kTriggerCount), std::nullopt);
  EXPECT_EQ(editor.Selection(ProfileField::kLedIntensity), std::nullopt);
  const std::string message = editor.TakeOpeningMessage();
  EXPECT_NE(message.find("\nTrigger count - T: code 0"), std::string::npos) << message;
  EXPECT_NE(message.find("\nLED intensity: code 200"), std::string::npos) << message;
  // Taking the message empties it, so a second call doesn't tell the person the same again.
  EXPECT_EQ(editor.TakeOpeningMessage(), "");

  ScriptedInteraction person;
  auto outcome = editor.Save(person);
  // Save does not fall back to the old code when a field has no selection. It stops at the first
  // such field and names it in focus.
  EXPECT_FALSE(outcome.record);
  // The first in row order: the left column before the group.
  EXPECT_EQ(outcome.focus, ProfileField::kLedIntensity);
  EXPECT_EQ(person.Texts(), std::vector<std::string>{"Choose a value for \"LED intensity\"."});

  ChooseCode(editor, ProfileField::kLedIntensity, 4);
  // With the LED intensity chosen, the same editor now stops at the next open field, so the gaps
  // are worked off one at a time.
  outcome = editor.Save(person);
  EXPECT_EQ(outcome.focus, ProfileField::kTriggerCount);
  ChooseCode(editor, ProfileField::kTriggerCount, 2);
  outcome = editor.Save(person);
  ASSERT_TRUE(outcome.record);
  EXPECT_EQ(outcome.record->triggerCount, 2);
}

TEST(ProfileEditorLogicTest, SaveKeepsTheBytesNobodyEditsAndClearsOffset30) {
  ProfileRec record = Named("KEEP");
  ProfileBytes bytes = ToBytes(record);
  // Marks the bytes that no list or name covers with a value other than zero, so a lost byte shows
  // up in the comparison. Offset 30 is marked as well, as otherwise its clearing could not be
  // seen.
  for (size_t offset : {9u, 14u, 15u, 21u, 22u, 23u, 26u, 27u, 30u}) bytes[offset] = 0x5A;
  // The marks have to pass through the record, because the editor takes a record and not raw
  // bytes.
  record = FromBytes(bytes.data());
  ProfileEditorLogic editor(record);
  ScriptedInteraction person;
  auto outcome = editor.Save(person);
  ASSERT_TRUE(outcome.record);
  ProfileBytes saved = ToBytes(*outcome.record);
  // The expected result is the marked input with this one byte set to zero; every other byte,
  // edited or not, must come back unchanged.
  bytes[30] = 0;
  EXPECT_EQ(saved, bytes);
}

}  // namespace
}  // namespace tk6200::test
