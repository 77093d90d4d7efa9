// Accepted inputs with the JSON written back, and refused inputs with the reader's message, for the
// inventory, selectable, vision, drawing, emitter, sound, script interface and link components.

#include "tests/game/components/FactoryBench.h"

#include <gtest/gtest.h>

namespace componentroundtrip
{
namespace
{

// One table row that drives a full cycle: read the input, write the component, read that text
// again, write once more. The two flags loosen single checks of that cycle, and a row giving only
// its three strings gets the strictest form.
struct Accepted
{
  // The key the value is wrapped in before reading: code "vis" with input 3 is parsed as {"vis":
  // 3}. It has to be the code of a factory registered in the bench.
  const char* code;
  // A bare JSON value, not necessarily an object; the bench concatenates it into the wrapping text
  // unchanged.
  const char* input;
  // The exact text expected, without spaces and with members in the writer's order, unless
  // anyOrder is set.
  const char* written;
  // Reading what was written gives a component equal to the first (false where the type never
  // compares equal or the written form is not readable on purpose).
  bool rereadEqual = true;
  // The written object's members may come in any order (hash-map contents).
  bool anyOrder = false;
};

// Example: "vis" with 3 writes {"r":3}, so the second read goes through the object form instead of
// the bare number. A false fourth value only skips the equality check; the second write is still
// compared. The "emit" row with offset 1e-8 and scale 1.00000001 writes neither, yet its reread
// component must equal the first, so differences that small from the defaults must not count in
// the comparison.
const Accepted kAccepted[] = {
    // Inventory: used-up stocks are dropped, a later count replaces an earlier one, other keys skip.
    {"inv", R"({"a": {"musket": 20}})", R"({"a":{"musket":20}})"},
    {"inv", R"({"a": {"musket": 20, "bomb": 0}})", R"({"a":{"musket":20}})", false},
    {"inv", R"({"a": {"musket": -3}})", R"({"a":{}})", false},
    {"inv", R"({"a": {"musket": 20, "musket": 5}})", R"({"a":{"musket":5}})"},
    {"inv", R"({"note": "x", "a": {}})", R"({"a":{}})"},
    {"inv", R"({})", R"({"a":{}})"},
    // Selectable: "name" always, "help" only when not empty.
    {"sel", R"({"name": "Old Guard"})", R"({"name":"Old Guard"})"},
    {"sel", R"({"name": "Old Guard", "help": "Elite infantry"})",
     R"({"name":"Old Guard","help":"Elite infantry"})"},
    {"sel", R"({"help": ""})", R"({"name":""})", false},
    {"sel", R"({})", R"({"name":""})"},
    // Vision: the bare number is the range; "er" only when 0 or more.
    {"vis", "3", R"({"r":3})"},
    {"vis", R"({"r": 4, "er": 6})", R"({"r":4,"er":6})"},
    {"vis", R"({"er": 2})", R"({"r":1,"er":2})"},
    {"vis", R"({"r": 2, "er": -2})", R"({"r":2})", false},
    {"vis", R"({"r": 2, "er": 0})", R"({"r":2,"er":0})"},
    // ModelDraw: "s" names the model; a second, unknown name keeps the first resource.
    {"md", R"({"s": "tank"})", R"({"s":"tank"})"},
    {"md", R"({"s": "tank", "vfow": true})", R"({"s":"tank","vfow":true})"},
    {"md", R"({"vfow": false, "s": "tank"})", R"({"s":"tank"})"},
    {"md", R"({"s": "tank", "s": "ghost"})", R"({"s":"tank"})"},
    // StaticDraw: layers in the order b, m, t, then "h" only when hidden; unknown keys skipped.
    {"sd", R"({"b": "house", "h": true})", R"({"b":"house","h":true})"},
    {"sd", R"({"x": "y", "t": "roof"})", R"({"t":"roof"})"},
    {"sd", R"({"t": "c", "m": "b", "b": "a"})", R"({"b":"a","m":"b","t":"c"})"},
    {"sd", R"({"h": false})", R"({})"},
    // Camera: integers become floats, always written with a fraction.
    {"cam", "2", "2.0"},
    {"cam", "0.5", "0.5"},
    {"cam", "-1", "-1.0"},
    // Emitters: defaults left out, offsets of fewer than three numbers, "COUNT" accepted.
    {"emit", R"([{"f": "smoke"}])", R"([{"f":"smoke"}])"},
    {"emit", R"([{"f": "fire", "s": 2}, {"f": "smoke"}])", R"([{"s":2.0,"f":"fire"},{"f":"smoke"}])"},
    {"emit", R"([{"f": "dust", "pos": [1, 2]}])", R"([{"pos":[1.0,2.0,0.0],"f":"dust"}])"},
    {"emit", R"([{"f": "dust", "act": "COUNT"}])", R"([{"act":"COUNT","f":"dust"}])"},
    {"emit", R"([{"f": "dust", "act": "HitSoft", "pos": [0, 0, 1e-8], "s": 1.00000001}])",
     R"([{"act":"HitSoft","f":"dust"}])"},
    {"emit", R"([{"pos": [0.5, -1.5, 2], "f": "wake", "act": "Moving", "s": 0.25}])",
     R"([{"pos":[0.5,-1.5,2.0],"act":"Moving","s":0.25,"f":"wake"}])"},
    {"emit", "[]", "[]"},
    // Sound: lists, then flags, then the end delay, each only when set.
    {"snd", R"({"move": ["tracks", "engine"], "mt": true})", R"({"move":["tracks","engine"],"mt":true})"},
    {"snd", R"({"msed": 250.0, "vm": true})", R"({"vm":true,"msed":250.0})"},
    {"snd", R"({"t-hit": ["clang"], "dest": ["boom"], "lturn": ["creak"]})",
     R"({"lturn":["creak"],"dest":["boom"],"t-hit":["clang"]})"},
    {"snd", R"({"msed": 1e-8, "vm": false})", R"({})"},
    {"snd", R"({"vm": "loud", "mt": true})", R"({"mt":true})"},
    // ScriptUI: both sections always; the first value of a variable stays, a later property wins.
    {"scr", R"({})", R"({"ui":{},"var":{}})", false},
    {"scr", R"({"var": {"s": {"a": "first", "a": "second"}}})", R"({"ui":{},"var":{"s":{"a":"first"}}})",
     false},
    {"scr", R"({"ui": {"w": {"c": {"text": "x", "text": "y"}}}})",
     R"({"ui":{"w":{"c":{"text":"y"}}},"var":{}})", false},
    // A property this game does not know is passed over with its value, even one that reads "text".
    {"scr", R"({"ui": {"w": {"c": {"colour": "text", "visible": "1"}}}})",
     R"({"ui":{"w":{"c":{"visible":"1"}}},"var":{}})", false},
    {"scr",
     R"({"var": {"g": {"turns": "3", "won": "no"}}, "ui": {"brief": {"title": {"visible": "0", "text": "Day"}}}})",
     R"({"ui":{"brief":{"title":{"text":"Day","visible":"0"}}},"var":{"g":{"turns":"3","won":"no"}}})", false,
     true},
    // ChildLinks: link defaults, "none", the second number of "f" replaced by later ones, flags given
    // as 1, names resolved (an unknown layout gives none), unknown keys skipped.
    {"chil", R"({"l": [{}]})", R"({"l":[{"e":4294967295,"p":true,"a":-1,"f":[0.0,1.0]}]})"},
    {"chil", R"({"l": [{"e": "none", "p": false}]})",
     R"({"l":[{"e":4294967295,"p":false,"a":-1,"f":[0.0,1.0]}]})"},
    {"chil", R"({"l": [{"e": 7, "a": 2, "f": [3, 4, 5]}, {"a": -1, "f": [0.5]}]})",
     R"({"l":[{"e":7,"p":true,"a":2,"f":[3.0,5.0]},{"e":4294967295,"p":true,"a":-1,"f":[0.5,1.0]}]})"},
    {"chil",
     R"({"leader": 12, "trs": "boat", "do": true, "cv": true, "lc": 9, "lmou": true, "tr": 1, "fl": "line"})",
     R"({"l":[],"fl":"line","tr":true,"lmou":true,"lc":9,"cv":true,"trs":"boat","do":true,"leader":12})"},
    {"chil", R"({"tr": true, "lmou": 1})", R"({"l":[],"tr":true,"lmou":true})"},
    {"chil", R"({"tr": 0, "lmou": 2})", R"({"l":[]})"},
    {"chil", R"({"fl": "nosuch", "trs": "nosuch"})", R"({"l":[]})"},
    {"chil", R"({"zz": "skipped", "l": []})", R"({"l":[]})"},
    // ParentLink: the bare unsigned parent id.
    {"parl", "5", "5"},
    {"parl", "4294967295", "4294967295"},
};

// One row for an input that must fail. No written form is needed, since a refused read must hand
// back no component.
struct Refused
{
  // Chooses the factory in the same way as in the accepted rows, by wrapping the input in an
  // object under this key.
  const char* code;
  // The value that must be refused; several of these are sound JSON of the wrong type, range or
  // nesting for the component.
  const char* input;
  // The reader's message; empty for the types that fail without one.
  const char* error;
};

// Number spelling matters, because RapidJSON reports 250 as an unsigned integer, 250.0 as a double
// and -1 as a signed integer. So "msed" refuses 250 here while 250.0 is accepted above, and "parl"
// refuses -1 but takes 4294967295. The value 3000000000 lies above the signed 32-bit limit of
// 2147483647, and 1e39 lies above the largest float, about 3.4e38.
const Refused kRefused[] = {
    {"inv", R"({"a": {"musket": "many"}})", ""},
    {"inv", R"({"a": "musket"})", ""},
    {"inv", R"({"a": {"musket": {}}})", ""},
    {"inv", R"({"a": {"musket": 1.5}})", ""},
    {"inv", R"({"a": {"musket": 3000000000}})", ""},
    {"inv", R"([])", ""},
    {"sel", R"({"name": "A", "rank": "Colonel"})", ""},
    {"sel", R"({"name": 5})", ""},
    {"vis", R"({"x": 1})", "Vision: Invalid value 'x'"},
    {"vis", R"({"r": "far"})", "Vision: Did not expect a string here"},
    {"vis", R"({"r": 1.5})", "Vision: Did not expect Double here."},
    {"vis", "3000000000", "Vision: Invalid value 3000000000"},
    {"md", R"({"s": "ghost"})", "ModelDraw: Could not get model resource for ghost"},
    {"md", R"({"s": ""})", "ModelDraw: Could not get model resource for "},
    {"md", R"({"s": "../tank"})", "ModelDraw: Could not get model resource for ../tank"},
    {"md", R"({"x": 1})", "ModelDraw: ModelDrawComponent: Unrecognised key 'x'"},
    {"md", R"({"vfow": "yes"})", "ModelDraw: ModelDrawComponent: Did not expect a string after key 2"},
    {"sd", R"({"h": "yes"})", ""},
    {"sd", R"({"b": true})", ""},
    {"cam", R"("far")", "Camera: Did not expect String here."},
    {"emit", R"([{"s": 2}])", "Emitters: Missing emitter files ('f') property."},
    {"emit", R"([{"f": ""}])", "Emitters: Missing emitter files ('f') property."},
    {"emit", R"([{"f": "x", "pos": [1, 2, 3, 4]}])", ""},
    {"emit", R"([{"f": "x", "act": "Sometimes"}])", "Emitters: Unrecognised activation 'Sometimes'"},
    {"emit", R"([{"q": 1}])", "Emitters: Unrecognised key 'q'"},
    {"emit", R"({"f": "x"})", "Emitters: Did not expect StartObject outside array"},
    {"emit", "5", "Emitters: Did not expect a number outside array"},
    {"emit", "-2.5", "Emitters: Did not expect a number outside array"},
    {"emit", R"([[1]])", "Emitters: Did not expect StartArray"},
    {"emit", R"([{"f": "x", "act": ["Hit"]}])", "Emitters: Did not expect StartArray"},
    {"emit", R"([{"f": "x", "s": "big"}])", ""},
    {"snd", R"({"msed": 250})", "Sound: Did not expect Uint here."},
    {"snd", R"({"hit": ["x"]})", "Sound: Invalid value 'hit'"},
    {"snd", R"({"move": "tracks", "dest": "boom"})", "Sound: Did not expect a string here"},
    {"snd", R"({"move": [["a"]]})", "Sound: Did not expect StartArray here"},
    {"snd", R"({"dest": true})", "Sound: Did not expect Bool here"},
    {"snd", R"({"mt": 1.0})", ""},
    {"scr", R"("x")", "ScriptUI: Did not expect a string while in start state."},
    {"scr", R"({"other": {}})", "ScriptUI: Did not expect 'other' in TopLevel state."},
    {"scr", R"({"ui": "x"})", "ScriptUI: Did not expect 'x' in TopLevel state."},
    {"scr", R"({"var": {"s": {"a": 1}}})", "ScriptUI: Did not expect Uint here."},
    {"scr", R"({"ui": {"w": {"c": {"visible": 1}}}})", "ScriptUI: Did not expect Uint here."},
    {"chil", R"({"l": [{"e": -1}]})", "ChildLinks: Did not expect an int in state 2"},
    {"chil", R"({"cv": 1})", "ChildLinks: Did not expect a uint in state 10"},
    {"chil", R"({"tr": 1.5})", "ChildLinks: Did not expect a double in state 7"},
    {"chil", R"({"do": "yes"})", "ChildLinks: Did not expect a string in state 12"},
    {"chil", R"({"l": [{"e": "open"}]})", "ChildLinks: Did not expect a string in state 2"},
    {"chil", R"({"lc": true})", "ChildLinks: Did not expect a bool in state 9"},
    {"chil", R"({"e": 3})", "ChildLinks: Did not expect key 'e' outside a link"},
    {"chil", R"({"l": [{"l": []}]})", "ChildLinks: Did not expect StartArray here."},
    // Floats beyond the float range would be written as nothing, breaking the saved state.
    {"cam", "1e39", "Camera: Number out of range: 1e+39"},
    {"emit", R"([{"f": "x", "s": -1e39}])", "Emitters: Number out of range: -1e+39"},
    {"emit", R"([{"f": "x", "pos": [0, 1e39]}])", "Emitters: Number out of range: 1e+39"},
    {"snd", R"({"msed": 1e39})", "Sound: Number out of range: 1e+39"},
    {"chil", R"({"l": [{"f": [0, 1e39]}]})", "ChildLinks: Number out of range: 1e+39"},
    {"parl", "-1", "ParentLink: Did not expect Int here."},
    {"parl", "{}", "ParentLink: Did not expect StartObject here."},
};

// GoogleTest builds a new fixture for each test, so factory state can carry over between the rows
// of one test but not from one test to another.
class ComponentRoundTripF : public ::testing::Test
{
protected:
  // Declared ahead of the bench, so it is constructed first and destroyed last, and it exists
  // while the bench sets up its files, managers and factories.
  testsupport::LogLines log;
  // Building it writes the scratch data files, opens the bundle and registers the factories, so a
  // test can read at once. Rows share this one instance, which lets a leftover from an earlier row
  // show up in a later one.
  FactoryBench bench;
};

// The ASSERT checks guard pointers that are dereferenced afterwards, and a failing one ends the
// whole test, so later rows then go unchecked. A failing EXPECT lets the table run on.
TEST_F(ComponentRoundTripF, AcceptedInputsAreWrittenBackAsExpected)
{
  for (const Accepted& item : kAccepted)
  {
    // All rows fail on the same source lines, so this trace is what tells which row a failure
    // belongs to.
    SCOPED_TRACE(std::string(item.code) + " " + item.input);
    // The result owns the component, which was moved out of the draft, so it outlives the draft
    // and can be compared with the second one below.
    ReadResult first = bench.read(item.code, item.input);
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_NE(first.component, nullptr);
    const std::string written = bench.write(*first.component);
    if (item.anyOrder)
    {
      // Both texts must parse and hold the same value, so malformed output fails here too.
      // RapidJSON compares numbers by value, so this check would not tell 2 from 2.0.
      EXPECT_TRUE(sameJson(written, item.written)) << written;
    }
    else
    {
      // Comparing text also pins down member order and number format: a camera value of 2 has to
      // come out as 2.0.
      EXPECT_EQ(written, item.written);
    }

    // Feeds back what was really written, not the expected text from the table, so the reader is
    // tested against its own writer.
    ReadResult second = bench.read(item.code, written);
    ASSERT_TRUE(second.ok) << second.error;
    ASSERT_NE(second.component, nullptr);
    // Checked by value for all rows, because two components with the same hash-map contents may
    // list their members in different orders.
    EXPECT_TRUE(sameJson(bench.write(*second.component), written));
    if (item.rereadEqual)
    {
      // Catches a value that the component holds but the writer leaves out, which comparing the
      // two texts alone would not reveal.
      EXPECT_TRUE(second.component->equals(*first.component));
    }
  }
}

// Uses EXPECT only, since nothing is dereferenced, so one wrong row does not hide the results of
// those after it.
TEST_F(ComponentRoundTripF, RefusedInputsFailWithTheReadersMessage)
{
  for (const Refused& item : kRefused)
  {
    SCOPED_TRACE(std::string(item.code) + " " + item.input);
    // Many of these reads stop part-way through a value, and the next row then goes through the
    // same bench.
    const ReadResult result = bench.read(item.code, item.input);
    EXPECT_FALSE(result.ok);
    // The whole message is compared, including the handler's name in front. A row with "" demands
    // that no message was reported; the field must not be null, because it is compared as a C
    // string.
    EXPECT_EQ(result.error, item.error);
    // The bench searches the slots of all component types, so a half-filled component left in any
    // of them would be found here.
    EXPECT_EQ(result.component, nullptr);
  }
}

// A read that fails in the middle of a value leaves no state behind: the same factory reads the
// next value from its start.
TEST_F(ComponentRoundTripF, AFailedReadDoesNotSpoilTheNextOne)
{
  // Each row pairs a read that fails with a good one for the same code, so both pass through the
  // same factory object.
  const struct
  {
    const char* code;
    // Fails after some content was already taken in: the "emit" row has its file "x" and three
    // offsets before the fourth number stops it.
    const char* broken;
    // Differs from the broken input, so remains of that one can be recognised: "inv" fails on
    // "musket" and then reads only "bomb".
    const char* good;
    // The exact output of the good input alone; a leftover stock, link, emitter or flag would
    // appear as extra text.
    const char* written;
  } cases[] = {
      {"inv", R"({"a": {"musket": {}}})", R"({"a": {"bomb": 2}})", R"({"a":{"bomb":2}})"},
      {"chil", R"({"l": [{"e": -1}]})", R"({"tr": true})", R"({"l":[],"tr":true})"},
      {"emit", R"([{"f": "x", "pos": [1, 2, 3, 4]}])", R"([{"f": "y"}])", R"([{"f":"y"}])"},
      {"scr", R"({"ui": {"w": {"c": {"visible": 1}}}})", R"({})", R"({"ui":{},"var":{}})"},
      {"snd", R"({"move": ["a", 1]})", R"({"mt": true})", R"({"mt":true})"},
      {"vis", R"({"r": 1.5})", "2", R"({"r":2})"},
  };
  for (const auto& item : cases)
  {
    SCOPED_TRACE(item.code);
    // The failed result is dropped at once; what matters is the state it may leave in the factory.
    EXPECT_FALSE(bench.read(item.code, item.broken).ok);
    ReadResult result = bench.read(item.code, item.good);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_NE(result.component, nullptr);
    // For "chil", the output must have an empty "l" list, which shows that the link begun by the
    // broken input is gone.
    EXPECT_EQ(bench.write(*result.component), item.written);
  }
}

TEST_F(ComponentRoundTripF, ModelDrawWithoutAResourceIsWrittenEmptyAndCannotBeReadBack)
{
  // A bool anywhere but after "vfow" is skipped, so this object names no model.
  const ReadResult read = bench.read("md", R"({"s": true})");
  // The read succeeds although no model was looked up, so the resource pointer keeps its null
  // value.
  ASSERT_TRUE(read.ok) << read.error;
  // The cast is unchecked at run time and relies on the code "md" yielding this class. The
  // reference stays valid only as long as the read result that owns the component.
  const auto& draw = static_cast<const components::ModelDrawComponent&>(*read.component);
  EXPECT_EQ(draw.modelResource, nullptr);
  // The writer has to cope with a null resource, and it puts an empty name in place of the
  // model's.
  const std::string written = bench.write(draw);
  EXPECT_EQ(written, R"({"s":""})");
  // An empty name is looked up like any other and is not found. This is why the case is not a row
  // of the accepted table, which requires the written text to be readable.
  const ReadResult again = bench.read("md", written);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, "ModelDraw: Could not get model resource for ");
}

// Compares resource addresses, not names, so two separate resources for the same model would fail
// the test.
TEST_F(ComponentRoundTripF, ModelDrawsOfOneModelShareItsResource)
{
  ReadResult first = bench.read("md", R"({"s": "tank"})");
  ReadResult second = bench.read("md", R"({"s": "tank", "vfow": true})");
  ReadResult other = bench.read("md", R"({"s": "lorry"})");
  // Must come before the casts, which dereference the three components.
  ASSERT_TRUE(first.ok && second.ok && other.ok);
  const auto& a = static_cast<const components::ModelDrawComponent&>(*first.component);
  const auto& b = static_cast<const components::ModelDrawComponent&>(*second.component);
  const auto& c = static_cast<const components::ModelDrawComponent&>(*other.component);
  // Without this check the next comparison would also pass if both pointers were null.
  ASSERT_NE(a.modelResource, nullptr);
  EXPECT_EQ(a.modelResource, b.modelResource);
  EXPECT_NE(a.modelResource, c.modelResource);
  EXPECT_EQ(a.modelResource->modelSpec().getName(), "tank");
  // The flag belongs to the component, not to the shared resource: setting it on the second draw
  // leaves the first one unchanged.
  EXPECT_TRUE(b.visibleUnderFog);
  EXPECT_FALSE(a.visibleUnderFog);
  // The input has no key for this field, so a component that was just read starts out marked for
  // redrawing.
  EXPECT_TRUE(a.redraw);
}

// A round trip cannot notice two fields swapped in both reader and writer. Here the fields are
// checked directly, with distinct numbers such as 7, 3, 9 and 4, so that a mix-up shows.
TEST_F(ComponentRoundTripF, ReadValuesLandInTheirFields)
{
  ReadResult links = bench.read("chil", R"({"l": [{"e": 7, "p": false, "a": 3, "f": [0.25, 2]}], "fl": "line",
                                            "trs": "boat", "lc": 9, "leader": 4})");
  ASSERT_TRUE(links.ok) << links.error;
  const auto& chil = static_cast<const components::ChildLinksComponent&>(*links.component);
  // Stops the test before an empty list would be indexed.
  ASSERT_EQ(chil.links.size(), 1u);
  EXPECT_EQ(chil.links[0].entity, 7u);
  EXPECT_FALSE(chil.links[0].permanent);
  EXPECT_EQ(chil.links[0].attachment, 3);
  // 0.25 and 2 are exact in binary, so plain equality is right for these floats.
  EXPECT_EQ(chil.links[0].f[0], 0.25f);
  EXPECT_EQ(chil.links[0].f[1], 2.0f);
  // The expected layout comes from the bench's own manager, the same one the factory was given for
  // resolving names.
  EXPECT_EQ(chil.formationLayout, bench.layouts.layoutByName("line"));
  EXPECT_EQ(chil.transporterSpec, bench.transporters.findSpec("boat"));
  EXPECT_EQ(chil.lastUnloaded, 9u);
  EXPECT_EQ(chil.leader, 4u);

  ReadResult emitters = bench.read("emit", R"([{"f": "wake", "pos": [1, 2], "act": "Destruction", "s": 3}])");
  ASSERT_TRUE(emitters.ok) << emitters.error;
  const auto& emit = static_cast<const components::EmittersComponent&>(*emitters.component);
  ASSERT_EQ(emit.entries.size(), 1u);
  EXPECT_EQ(emit.entries[0].effect->str(), "wake");
  EXPECT_EQ(emit.entries[0].offset.x, 1.0f);
  EXPECT_EQ(emit.entries[0].offset.y, 2.0f);
  // Only two numbers were given for "pos", so the third coordinate keeps its default of zero.
  EXPECT_EQ(emit.entries[0].offset.z, 0.0f);
  EXPECT_EQ(emit.entries[0].activation, components::EmitterActivation::Destruction);
  // The input has the integer 3, which the reader has to turn into a float.
  EXPECT_EQ(emit.entries[0].scale, 3.0f);

  // The fraction in 250.0 is needed, since a plain 250 is among the refused inputs.
  ReadResult sound = bench.read("snd", R"({"msed": 250.0, "vm": true, "move": ["a", "b"]})");
  ASSERT_TRUE(sound.ok) << sound.error;
  const auto& snd = static_cast<const components::SoundComponent&>(*sound.component);
  EXPECT_EQ(snd.moveSoundEndDelay, 250.0f);
  EXPECT_TRUE(snd.followsSpeed);
  ASSERT_EQ(snd.moveSounds.size(), 2u);
  // Looking at the second entry shows that the list keeps the order of the input.
  EXPECT_EQ(snd.moveSounds[1]->str(), "b");

  ReadResult vision = bench.read("vis", R"({"er": 5})");
  ASSERT_TRUE(vision.ok) << vision.error;
  // The input gives only "er", so the range must hold its default of 1.
  EXPECT_EQ(static_cast<const components::VisionComponent&>(*vision.component).range, 1);

  // Control properties and variables are strings even when they look like numbers; a bare 1 is
  // refused.
  ReadResult script =
      bench.read("scr", R"({"ui": {"w": {"c": {"visible": "1"}}}, "var": {"s": {"v": "2"}}})");
  ASSERT_TRUE(script.ok) << script.error;
  const auto& scr = static_cast<const components::ScriptComponent&>(*script.component);
  // at() throws for a missing key, which GoogleTest reports as a failure, whereas operator[] would
  // need a non-const map and would insert an empty entry.
  EXPECT_EQ(scr.controls.at("w").at("c").at(components::ScriptComponent::Visible), "1");
  EXPECT_EQ(scr.variables.at("s").at("v"), "2");
}

TEST_F(ComponentRoundTripF, ScriptUIWriterSkipsUnknownPropertiesWithAWarning)
{
  // Built by hand because the reader passes over property names it does not know, so no input
  // could produce this state.
  components::ScriptComponent script;
  script.controls["w"]["c"][7] = "odd";
  // A known property in the same control shows that skipping its neighbour keeps the rest and
  // leaves the JSON well formed.
  script.controls["w"]["c"][components::ScriptComponent::Text] = "Hello";
  EXPECT_EQ(bench.write(script), R"({"ui":{"w":{"c":{"text":"Hello"}}},"var":{}})");
  // Compares the complete list of warnings, so a second warning, or none, fails as well.
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Unknown ScriptUI property 7"});
}

TEST_F(ComponentRoundTripF, EmitterActivationNames)
{
  using components::EmitterActivation;
  EXPECT_STREQ(components::emitterActivationName(EmitterActivation::HitArmoured), "HitArmoured");
  // COUNT has a name of its own, which agrees with the reader taking "COUNT" as an "act" value in
  // the accepted table.
  EXPECT_STREQ(components::emitterActivationName(EmitterActivation::COUNT), "COUNT");
  // Values outside the named ones must give the fallback text instead of reading past the names; 7
  // tests above the range and -1 below it.
  EXPECT_STREQ(components::emitterActivationName(static_cast<EmitterActivation>(7)),
               "[Unknown EmitterActivation]");
  EXPECT_STREQ(components::emitterActivationName(static_cast<EmitterActivation>(-1)),
               "[Unknown EmitterActivation]");
}

} // namespace
} // namespace componentroundtrip
