// The common widget reader: the JSON keys and colour keys, the binary JSON keys with their deferred
// values and the reset between widgets, the source element's table and its application to a widget,
// and the reader's registration under "WidgetReader".
#include "engine/editor/widgetreaders/WidgetReader.h"
#include "engine/editor/GUIReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/runtime/Director.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/Widget.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::CsbWidgetProperties;
using editor::WidgetReader;
using engine::ui::Widget;
using widgetreadertest::BinaryObject;
using widgetreadertest::Member;
using widgetreadertest::parseJson;

// Adds to the shared fixture a widget with recognisable starting values and a short way to apply
// JSON, so tests can tell a value that was kept from one that was set to a default.
class WidgetReaderTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  // Every test works on the one shared reader, so values left pending by one widget could reach
  // the next; BinaryJsonPendingFieldsStartAfreshForEachWidget checks that they do not.
  WidgetReader* reader() const { return WidgetReader::shared(); }

  // Gives position, opacity, anchor and colour values that match none of the reader's defaults.
  // After a read, 7 by 9 means the position was left alone, and 0 by 0 means it was defaulted.
  Widget* freshWidget() const
  {
    Widget* widget = Widget::make();
    widget->assignPosition(engine::Vector2F(7.0f, 9.0f));
    widget->assignOpacity(77);
    widget->assignAnchor(engine::Vector2F(0.25f, 0.75f));
    widget->assignColour(engine::ByteRGB(1, 2, 3));
    // A new widget takes its size from its renderer; these tests watch the size the reader sets.
    widget->assignIgnoreContentSize(false);
    return widget;
  }

  // Applies the common keys and, on request, the colour keys in a second step, because
  // applyJsonProperties alone leaves colour and opacity as they were.
  void applyJson(Widget* widget, const std::string& text, bool withColour)
  {
    const rapidjson::Document object = parseJson(text);
    reader()->applyJsonProperties(widget, object);
    if (withColour)
    {
      reader()->applyJsonColourProperties(widget, object);
    }
  }
};

// Takes the channels as ints so that callers can write plain numbers, including the wrapped
// results worked out from values above 255.
void expectColour(const engine::ByteRGB& colour, int r, int g, int b)
{
  EXPECT_EQ(colour.r, r);
  EXPECT_EQ(colour.g, g);
  EXPECT_EQ(colour.b, b);
}

// ---- JSON ----

TEST_F(WidgetReaderTest, JsonCommonKeysReachTheWidget)
{
  Widget* widget = freshWidget();
  // Each value differs from the one the key falls back to or the fresh widget holds, so a key that
  // was ignored would show.
  applyJson(widget,
            R"({"sizeType": 1, "positionType": 1, "sizePercentX": 0.5, "sizePercentY": 0.25,
                "positionPercentX": 0.1, "positionPercentY": 0.2, "width": 120, "height": 40, "tag": 12,
                "actiontag": 99, "touchAble": true, "name": "ok", "x": 30, "y": 45, "scaleX": 2,
                "scaleY": 3, "rotation": 15, "visible": false, "ZOrder": 4})",
            false);
  // The number 1 selects the fraction mode, for size and position alike.
  EXPECT_EQ(widget->sizeMode(), Widget::SizeMode::Fraction);
  EXPECT_EQ(widget->positionMode(), Widget::SizeMode::Fraction);
  EXPECT_FLOAT_EQ(widget->sizeFractionOfParent().x, 0.5f);
  EXPECT_FLOAT_EQ(widget->sizeFractionOfParent().y, 0.25f);
  EXPECT_FLOAT_EQ(widget->positionFractionOfParent().x, 0.1f);
  EXPECT_FLOAT_EQ(widget->positionFractionOfParent().y, 0.2f);
  // The absolute size is applied even though the size mode is now a fraction of the parent.
  EXPECT_EXTENT(widget->readContentExtent(), 120.0f, 40.0f);
  EXPECT_EQ(widget->readTag(), 12);
  EXPECT_EQ(widget->actionTag(), 99);
  EXPECT_TRUE(widget->readTouchEnabled());
  EXPECT_EQ(widget->readName(), "ok");
  EXPECT_POINT(widget->readPosition(), 30.0f, 45.0f);
  EXPECT_FLOAT_EQ(widget->readScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(widget->readScaleY(), 3.0f);
  // A single "rotation" value is read back through the X skew.
  EXPECT_FLOAT_EQ(widget->readRotationSkewX(), 15.0f);
  EXPECT_FALSE(widget->readVisibility());
  EXPECT_EQ(widget->readLocalDepth(), 4);
  // The base operation takes no colour group.
  expectColour(widget->readColour(), 1, 2, 3);
  EXPECT_EQ(widget->readOpacity(), 77);
}

TEST_F(WidgetReaderTest, JsonAbsentKeysTakeTheirDefaultsAndPresenceOnlyKeysLeaveTheWidget)
{
  Widget* widget = freshWidget();
  // Hidden and ignoring its content size are the opposite of what freshWidget leaves, so the
  // checks below can show that both switches were left alone.
  widget->assignVisibility(false);
  widget->assignIgnoreContentSize(true);
  // A null "ignoreSize" counts as absent, so the switch stays on, while keys that have defaults
  // overwrite what the widget held.
  applyJson(widget, R"({"ignoreSize": null})", false);
  EXPECT_EQ(widget->readName(), "default");
  EXPECT_POINT(widget->readPosition(), 0.0f, 0.0f);
  EXPECT_EXTENT(widget->readContentExtent(), 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(widget->readScaleX(), 1.0f);
  EXPECT_FALSE(widget->readVisibility());       // "visible" only when present
  EXPECT_TRUE(widget->isIgnoringContentSize()); // "ignoreSize" only when present

  // A null name is treated like a missing one and gives "default", while the two switches, now
  // present with real values, take effect.
  applyJson(widget, R"({"name": null, "ignoreSize": false, "visible": true})", false);
  EXPECT_EQ(widget->readName(), "default");
  EXPECT_TRUE(widget->readVisibility());
  EXPECT_FALSE(widget->isIgnoringContentSize());
}

// With the switch on, the scene's extent replaces the given 10 by 10; with it off, the same keys
// give 10 by 10 again, so nothing of the first read carries over.
TEST_F(WidgetReaderTest, JsonAdaptScreenTakesTheSceneExtent)
{
  Widget* widget = freshWidget();
  applyJson(widget, R"({"adaptScreen": true, "width": 10, "height": 10})", false);
  EXPECT_EXTENT(widget->readContentExtent(), engine::Director::readExisting()->readSceneExtent().width,
                engine::Director::readExisting()->readSceneExtent().height);
  applyJson(widget, R"({"adaptScreen": false, "width": 10, "height": 10})", false);
  EXPECT_EXTENT(widget->readContentExtent(), 10.0f, 10.0f);
}

// Calls the colour operation alone, so the name, size and position keys play no part in the
// result.
TEST_F(WidgetReaderTest, JsonColourKeys)
{
  struct Case
  {
    const char* json;
    int r, g, b, opacity;
    float anchorX, anchorY;
    bool flipX;
  };
  // Missing channels become 255, but missing opacity and anchor sides stay as the fresh widget had
  // them. Values wrap as bytes: a red of 266 gives 10 and an opacity of 300 gives 44. With only
  // "anchorPointX" at 0.5, the anchor becomes 0.5 by 0.75.
  const Case cases[] = {
      // No colour keys: white; opacity and anchor untouched.
      {"{}", 255, 255, 255, 77, 0.25f, 0.75f, false},
      {R"({"colorR": 10})", 10, 255, 255, 77, 0.25f, 0.75f, false},
      {R"({"colorR": 266, "colorG": 1, "colorB": 2, "opacity": 300})", 10, 1, 2, 44, 0.25f, 0.75f, false},
      {R"({"anchorPointX": 0.5})", 255, 255, 255, 77, 0.5f, 0.75f, false},
      {R"({"anchorPointY": 0.0, "flipX": true})", 255, 255, 255, 77, 0.25f, 0.0f, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.json);
    Widget* widget = freshWidget();
    // The parsed document is a temporary that lives until the statement ends, which covers the
    // whole call.
    reader()->applyJsonColourProperties(widget, parseJson(c.json));
    expectColour(widget->readColour(), c.r, c.g, c.b);
    EXPECT_EQ(widget->readOpacity(), c.opacity);
    EXPECT_FLOAT_EQ(widget->readAnchor().x, c.anchorX);
    EXPECT_FLOAT_EQ(widget->readAnchor().y, c.anchorY);
    EXPECT_EQ(widget->readFlippedX(), c.flipX);
  }
}

// The "type" number decides which kind of parameter is attached: 1 gives a linear one and 2 a
// relative one. The other keys are read according to that choice.
TEST_F(WidgetReaderTest, JsonLayoutParameterByType)
{
  using engine::ui::LayoutParameter;
  Widget* linear = freshWidget();
  // Four different margins expose a swap of sides; they are expected in the order left, top,
  // right, down.
  applyJson(linear,
            R"({"layoutParameter": {"type": 1, "gravity": 3, "marginLeft": 1, "marginTop": 2,
                "marginRight": 3, "marginDown": 4}})",
            false);
  // The lookup names the kind, so the static cast down to that kind is valid; a null result stays
  // null through the cast and is caught by the next check.
  auto* l = static_cast<engine::ui::LinearLayoutParameter*>(
      linear->readLayoutParameterOfKind(LayoutParameter::Kind::Linear));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->gravity(), engine::ui::LinearLayoutParameter::Gravity::Right);
  EXPECT_EQ(l->margin(), engine::ui::LayoutMargin(1, 2, 3, 4));

  Widget* relative = freshWidget();
  applyJson(relative, R"({"layoutParameter": {"type": 2, "relativeName": "me", "align": 5}})", false);
  auto* r = static_cast<engine::ui::RelativeLayoutParameter*>(
      relative->readLayoutParameterOfKind(LayoutParameter::Kind::Relative));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->relativeName(), "me");
  // "relativeToName" was left out of the JSON and must come back as an empty text.
  EXPECT_EQ(r->relativeToName(), "");
  EXPECT_EQ(r->align(), engine::ui::RelativeLayoutParameter::Align::ParentCentre);

  // An unknown type attaches nothing; a gravity the enumeration lacks reads as none.
  Widget* other = freshWidget();
  applyJson(other, R"({"layoutParameter": {"type": 3, "gravity": 2}})", false);
  EXPECT_EQ(other->readLayoutParameterOfKind(LayoutParameter::Kind::Linear), nullptr);
  EXPECT_EQ(other->readLayoutParameterOfKind(LayoutParameter::Kind::Relative), nullptr);
  // The same widget can be used again because the unknown type before it attached nothing.
  applyJson(other, R"({"layoutParameter": {"type": 1, "gravity": 4000}})", false);
  auto* unknown = static_cast<engine::ui::LinearLayoutParameter*>(
      other->readLayoutParameterOfKind(LayoutParameter::Kind::Linear));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->gravity(), engine::ui::LinearLayoutParameter::Gravity::None);
}

// Covers how the resource type decides the path: type 0 puts the layout folder in front, type 1
// uses the name as it is, and type 2 gives an empty path.
TEST_F(WidgetReaderTest, JsonResourcePathsTakeTheLayoutFolderForFiles)
{
  editor::GUIReader::singleton()->assignFilePath("ui/");
  const rapidjson::Document object = parseJson(R"({"path": "a.png", "none": null})");
  EXPECT_EQ(reader()->resolveJsonResourcePath(object, "path", 0), "ui/a.png");
  EXPECT_EQ(reader()->resolveJsonResourcePath(object, "path", 1), "a.png");
  EXPECT_EQ(reader()->resolveJsonResourcePath(object, "path", 2), "");
  // A null path gives an empty result, not the bare folder "ui/", so a caller can still see that
  // there is no resource.
  EXPECT_EQ(reader()->resolveJsonResourcePath(object, "none", 0), "");
  EXPECT_EQ(reader()->resolveJsonResourcePath(object, "missing", 1), "");
  // The folder lives in a singleton that outlasts the test, so it is cleared for whichever test
  // runs next.
  editor::GUIReader::singleton()->assignFilePath("");
}

// ---- Binary JSON ----

TEST_F(WidgetReaderTest, BinaryJsonKeysAreTextsAndDeferredValuesLandAtTheEnd)
{
  Widget* widget = freshWidget();
  // Values are texts, some of them loose on purpose: "12abc" must give the tag 12 and "true" must
  // not count as true. The colour keys and an unknown key are there to be passed over.
  const BinaryObject object({{"name", "ok"},
                             {"x", "30"},
                             {"width", "120"},
                             {"height", "40"},
                             {"sizeType", "1"},
                             {"sizePercentX", "0.5"},
                             {"positionPercentY", "0.2"},
                             {"tag", "12abc"},
                             {"actiontag", "99"},
                             {"touchAble", "1"},
                             {"scaleX", "2"},
                             {"rotation", "15"},
                             {"ZOrder", "4"},
                             {"visible", "true"},
                             {"colorR", "10"},
                             {"opacity", "5"},
                             {"unknown", "1"}});
  reader()->applyBinaryJsonProperties(widget, object.doc(), object.root());
  EXPECT_EQ(widget->readName(), "ok");
  // Absent "y" keeps the widget's; "x" lands in the end step.
  EXPECT_POINT(widget->readPosition(), 30.0f, 9.0f);
  // Width and height arrive as separate members, so the size can be set only once both have been
  // seen, in the end step.
  EXPECT_EXTENT(widget->readContentExtent(), 120.0f, 40.0f);
  EXPECT_EQ(widget->sizeMode(), Widget::SizeMode::Fraction);
  EXPECT_FLOAT_EQ(widget->sizeFractionOfParent().x, 0.5f);
  EXPECT_FLOAT_EQ(widget->positionFractionOfParent().y, 0.2f);
  // Conversion stops at the first character that is not part of the number, which leaves 12.
  EXPECT_EQ(widget->readTag(), 12);
  EXPECT_EQ(widget->actionTag(), 99);
  EXPECT_TRUE(widget->readTouchEnabled());
  EXPECT_FLOAT_EQ(widget->readScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(widget->readRotationSkewX(), 15.0f);
  EXPECT_EQ(widget->readLocalDepth(), 4);
  EXPECT_FALSE(widget->readVisibility()); // "true" is not 1
  // The base takes no colour group: white, and the opacity kept.
  expectColour(widget->readColour(), 255, 255, 255);
  EXPECT_EQ(widget->readOpacity(), 77);
  // No anchor key was given, so the side set by freshWidget is still there.
  EXPECT_FLOAT_EQ(widget->readAnchor().x, 0.25f);
}

TEST_F(WidgetReaderTest, BinaryJsonAndJsonDifferForTheSameKeys)
{
  // The same keys in both forms, with "ignoreSize" after the size: JSON sets the size whatever the
  // order; binary JSON defers it past "ignoreSize" and so never sets it.
  Widget* fromJson = freshWidget();
  Widget* fromBinary = freshWidget();
  // Both widgets start at 5 by 5, so any size set by the reader is a visible change.
  fromJson->assignContentExtent(engine::Extent2F(5.0f, 5.0f));
  fromBinary->assignContentExtent(engine::Extent2F(5.0f, 5.0f));
  // The colour step runs as well, because the binary form settles its colour within its single
  // call and the two are compared afterwards.
  applyJson(fromJson, R"({"width": 100, "height": 60, "ignoreSize": true, "visible": true})", true);
  const BinaryObject object({{"width", "100"}, {"height", "60"}, {"ignoreSize", "1"}, {"visible", "1"}});
  reader()->applyBinaryJsonProperties(fromBinary, object.doc(), object.root());

  EXPECT_EXTENT(fromJson->readContentExtent(), 100.0f, 60.0f);
  EXPECT_TRUE(fromBinary->isIgnoringContentSize());
  // Only inequality is checked, since a widget that ignores its content size takes its size from
  // its renderer and not from the keys.
  EXPECT_NE(fromBinary->readContentExtent().width, 100.0f);
  // Absent position: JSON gives 0, 0; binary JSON keeps the widget's.
  EXPECT_POINT(fromJson->readPosition(), 0.0f, 0.0f);
  EXPECT_POINT(fromBinary->readPosition(), 7.0f, 9.0f);
  // Absent opacity and anchor: both keep them; both end white.
  EXPECT_EQ(fromJson->readOpacity(), 77);
  EXPECT_EQ(fromBinary->readOpacity(), 77);
  expectColour(fromJson->readColour(), 255, 255, 255);
  expectColour(fromBinary->readColour(), 255, 255, 255);
}

// Repeated keys are each applied as they are met, so the last one wins: "visible" goes from 0 to
// 1, and the empty second name turns "first" into "default".
TEST_F(WidgetReaderTest, BinaryJsonAtOnceKeysFollowDocumentOrder)
{
  Widget* widget = freshWidget();
  const BinaryObject object({{"visible", "0"}, {"visible", "1"}, {"name", "first"}, {"name", ""}});
  reader()->applyBinaryJsonProperties(widget, object.doc(), object.root());
  EXPECT_TRUE(widget->readVisibility());
  EXPECT_EQ(widget->readName(), "default");
}

// The reader gathers sizes and fractions in its own fields until the end step. They must be
// cleared for each widget, or the second would inherit 120 by 40 and the 0.5 and 0.3 fractions.
TEST_F(WidgetReaderTest, BinaryJsonPendingFieldsStartAfreshForEachWidget)
{
  Widget* first = freshWidget();
  const BinaryObject sized(
      {{"width", "120"}, {"height", "40"}, {"sizePercentX", "0.5"}, {"positionPercentX", "0.3"}});
  reader()->applyBinaryJsonProperties(first, sized.doc(), sized.root());
  EXPECT_EXTENT(first->readContentExtent(), 120.0f, 40.0f);

  Widget* second = freshWidget();
  // A size unlike both 0 and the first widget's 120 by 40 shows which one the second read brings.
  second->assignContentExtent(engine::Extent2F(9.0f, 9.0f));
  const BinaryObject bare({Member("name", "second")});
  reader()->applyBinaryJsonProperties(second, bare.doc(), bare.root());
  // With no size keys the cleared size is still applied, so 9 by 9 becomes 0 by 0; an absent
  // position, by contrast, is kept.
  EXPECT_EXTENT(second->readContentExtent(), 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(second->sizeFractionOfParent().x, 0.0f);
  EXPECT_FLOAT_EQ(second->positionFractionOfParent().x, 0.0f);
  // The switch is a field of the shared reader, so it must be off again and not shape the next
  // widget.
  EXPECT_FALSE(reader()->fitToScreen);
}

TEST_F(WidgetReaderTest, BinaryJsonLayoutParameter)
{
  using engine::ui::LayoutParameter;
  // Each case lists the members of one layout group and says which kind of parameter should
  // result; both flags false means none.
  struct Case
  {
    std::vector<Member> members;
    bool linear, relative;
  };
  // Without a "type", gravity and margins attach nothing. In the last case the type comes after
  // the names and before a margin, so the reader has to gather the group before it builds the
  // parameter.
  const std::vector<Case> cases = {
      {{{"gravity", "2"}, {"marginLeft", "4"}}, false, false}, // no "type"
      {{{"type", "3"}}, false, false},
      {{{"type", "1"}, {"gravity", "2"}, {"marginLeft", "4"}, {"marginDown", "6"}}, true, false},
      {{{"relativeName", "a"}, {"relativeToName", "b"}, {"align", "9"}, {"type", "2"}, {"marginTop", "5"}},
       false,
       true},
  };
  for (const Case& c : cases)
  {
    Widget* widget = freshWidget();
    // Writing out the vector type makes this a list holding one nested member; bare braces could
    // be read as some other constructor call.
    const BinaryObject object(std::vector<Member>{Member("layoutParameter", c.members)});
    reader()->applyBinaryJsonProperties(widget, object.doc(), object.root());
    auto* linear = static_cast<engine::ui::LinearLayoutParameter*>(
        widget->readLayoutParameterOfKind(LayoutParameter::Kind::Linear));
    auto* relative = static_cast<engine::ui::RelativeLayoutParameter*>(
        widget->readLayoutParameterOfKind(LayoutParameter::Kind::Relative));
    EXPECT_EQ(linear != nullptr, c.linear);
    EXPECT_EQ(relative != nullptr, c.relative);
    // Details are checked only for the kind that is attached, since the flags above have already
    // compared presence with the case.
    if (linear != nullptr)
    {
      EXPECT_EQ(linear->gravity(), engine::ui::LinearLayoutParameter::Gravity::Top);
      // Only left and down were given, as 4 and 6, and the sides between them must be 0.
      EXPECT_EQ(linear->margin(), engine::ui::LayoutMargin(4, 0, 0, 6));
    }
    if (relative != nullptr)
    {
      EXPECT_EQ(relative->relativeName(), "a");
      EXPECT_EQ(relative->relativeToName(), "b");
      EXPECT_EQ(relative->align(), engine::ui::RelativeLayoutParameter::Align::ParentBottomRight);
      EXPECT_EQ(relative->margin(), engine::ui::LayoutMargin(0, 5, 0, 0));
    }
  }
}

TEST_F(WidgetReaderTest, TextConvertersFollowTheBinaryJsonRules)
{
  struct Case
  {
    const char* text;
    int asInt;
    bool asBool;
    float asFloat;
  };
  // A text counts as true only when its integer value is 1, so "2" is false and "1e300", whose
  // integer part stops at the "e", is true. Spaces in front are skipped and trailing letters
  // ignored. The integer wraps at 32 bits: 99999999999 minus 23 times 4294967296 is 1215752191. A
  // float that is too large stops at the largest float, and "nan" gives 0.
  const Case cases[] = {
      {"1", 1, true, 1.0f},
      {"0", 0, false, 0.0f},
      {"true", 0, false, 0.0f},
      {"2", 2, false, 2.0f},
      {" 1x", 1, true, 1.0f},
      {"-3.5", -3, false, -3.5f},
      {"", 0, false, 0.0f},
      {"nan", 0, false, 0.0f},
      {"1e300", 1, true, 3.4028235e38f},
      {"99999999999", 1215752191, false, 99999999999.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reader()->textToInt(c.text), c.asInt);
    EXPECT_EQ(reader()->textToBool(c.text), c.asBool);
    // Compared with float tolerance, because 99999999999 has no exact float form.
    EXPECT_FLOAT_EQ(reader()->textToFloat(c.text), c.asFloat);
  }
}

TEST_F(WidgetReaderTest, BinaryJsonResourcePaths)
{
  editor::GUIReader::singleton()->assignFilePath("ui/");
  // Three groups cover a usual path, a path of two characters and a group without any members.
  const BinaryObject object({{"long", {{"path", "abc.png"}, {"plistFile", ""}, {"resourceType", "1"}}},
                             {"short", {{"path", "ab"}, {"plistFile", ""}, {"resourceType", "0"}}},
                             {"empty", std::vector<Member>{}}});
  // Children are indexed in the order they were given, so 0, 1 and 2 are "long", "short" and
  // "empty".
  const editor::BinaryJsonNode* members = object.root()->childNodes(object.doc());
  EXPECT_EQ(reader()->binaryJsonResourceType(object.doc(), &members[0]), 1);
  EXPECT_EQ(reader()->resolveBinaryJsonResourcePath(object.doc(), &members[0], 0), "ui/abc.png");
  EXPECT_EQ(reader()->resolveBinaryJsonResourcePath(object.doc(), &members[0], 1), "abc.png");
  // A type that is neither 0 nor 1 gives no path, the same as in the JSON form.
  EXPECT_EQ(reader()->resolveBinaryJsonResourcePath(object.doc(), &members[0], 5), "");
  // The two-character path "ab" comes back empty instead of as "ui/ab", so very short paths are
  // treated as no path at all.
  EXPECT_EQ(reader()->resolveBinaryJsonResourcePath(object.doc(), &members[1], 0), "");
  EXPECT_EQ(reader()->resolveBinaryJsonResourcePath(object.doc(), &members[2], 0), "");
  // A group without a type member reads as type 0, the kind that takes the layout folder.
  EXPECT_EQ(reader()->binaryJsonResourceType(object.doc(), &members[2]), 0);
  // Clears the folder in the singleton so that later tests do not get "ui/" in front of their
  // paths.
  editor::GUIReader::singleton()->assignFilePath("");
}

// ---- The source form and the option table ----

using Built = widgetreadertest::Converted<CsbWidgetProperties>;

// Turns one element into its option table. The result owns the bytes, so it must be kept as long
// as the table or its options are read.
std::unique_ptr<Built> convertWidget(const std::string& element)
{
  return widgetreadertest::convertElement<CsbWidgetProperties>(WidgetReader::shared(), element);
}

// Takes each element all the way to a widget, so a case covers both what the conversion stores and
// what applying it does.
TEST_F(WidgetReaderTest, SourceElementValueRules)
{
  struct Case
  {
    const char* element;
    bool visible;
    int alpha;
    float skewX;
    int horizontalEdge;
    int verticalEdge;
  };
  // Words must match exactly, case included: "true" is not "True", and "Left" or "bottomedge" name
  // no edge and give 0. Known edges are 1 for left or bottom, 2 for right or top and 3 for both.
  // An Alpha of 300 wraps to 44. "Visible" and "Rotation" change nothing here, since visibility
  // comes from VisibleForFrame and the skew from RotationSkewX.
  const Case cases[] = {
      {"<W/>", true, 255, 0, 0, 0},
      {R"(<W VisibleForFrame="true"/>)", false, 255, 0, 0, 0},
      {R"(<W VisibleForFrame="True" Visible="False"/>)", true, 255, 0, 0, 0},
      {R"(<W Alpha="300" Rotation="45"/>)", true, 44, 0, 0, 0},
      {R"(<W RotationSkewX="30" HorizontalEdge="Left" VerticalEdge="TopEdge"/>)", true, 255, 30, 0, 2},
      {R"(<W HorizontalEdge="LeftEdge" VerticalEdge="BottomEdge"/>)", true, 255, 0, 1, 1},
      {R"(<W HorizontalEdge="RightEdge" VerticalEdge="BothEdge"/>)", true, 255, 0, 2, 3},
      {R"(<W HorizontalEdge="BothEdge" VerticalEdge="bottomedge"/>)", true, 255, 0, 3, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.element);
    const auto built = convertWidget(c.element);
    Widget* widget = Widget::make();
    WidgetReader::shared()->applyOptions(widget, built->table());
    EXPECT_EQ(widget->readVisibility(), c.visible);
    EXPECT_EQ(widget->readOpacity(), c.alpha);
    EXPECT_FLOAT_EQ(widget->readRotationSkewX(), c.skewX);
    // The layout component is found by name and must exist even for the bare element, because the
    // conversion writes layout data without being asked for it.
    engine::ui::LayoutComponent* layout = static_cast<engine::ui::LayoutComponent*>(
        widget->findComponent(engine::ui::LayoutComponent::componentName));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(static_cast<int>(layout->horizontalEdge()), c.horizontalEdge);
    EXPECT_EQ(static_cast<int>(layout->verticalEdge()), c.verticalEdge);
  }
}

// Without child elements the scale is 1 by 1, the colour opaque white and the anchor 0 by 0. The
// table is checked first and then the widget, so a failure shows which of the two steps went
// wrong.
TEST_F(WidgetReaderTest, SourceElementMissingChildrenGiveTheDefaults)
{
  const auto built = convertWidget(R"(<W Name="n" Tag="3" ActionTag="-5" TouchEnable="True" FlipX="True"
      CallBackType="Click" CallBackName="onTap" UserData="data" FrameEvent="ev"/>)");
  // These options point into the bytes that built owns, which therefore stays in scope to the end
  // of the test.
  const CsbWidgetProperties* r = built->options;
  EXPECT_EQ(r->scale()->x(), 1.0f);
  EXPECT_EQ(r->scale()->y(), 1.0f);
  EXPECT_EQ(r->anchor_point()->x(), 0.0f);
  EXPECT_EQ(r->color()->a(), 255);
  EXPECT_EQ(r->color()->r(), 255);
  // With no size mode in the element the table says not to ignore the content size.
  EXPECT_FALSE(r->ignore_size());
  EXPECT_EQ(r->call_back_type()->str(), "Click");
  EXPECT_EQ(r->call_back_name()->str(), "onTap");
  EXPECT_EQ(r->frame_event()->str(), "ev");

  Widget* widget = Widget::make();
  WidgetReader::shared()->applyOptions(widget, built->table());
  EXPECT_EQ(widget->readName(), "n");
  EXPECT_EQ(widget->readTag(), 3);
  EXPECT_EQ(widget->actionTag(), -5);
  EXPECT_TRUE(widget->readTouchEnabled());
  EXPECT_TRUE(widget->readFlippedX());
  EXPECT_EQ(widget->readCallbackType(), "Click");
  EXPECT_EQ(widget->readCallbackName(), "onTap");
  expectColour(widget->readColour(), 255, 255, 255);
  // The table's anchor is applied even though it is only a default, so whatever anchor the new
  // widget started with is replaced by 0 by 0.
  EXPECT_POINT(widget->readAnchor(), 0.0f, 0.0f);
}

TEST_F(WidgetReaderTest, ApplyingATableSetsEveryCommonProperty)
{
  // The element gives both Alpha="128" and a colour with A="9" so that the test can tell which one
  // becomes the opacity. The unknown child must be passed over.
  const auto built = convertWidget(R"(<W Name="w" ZOrder="6" RotationSkewX="10" RotationSkewY="20" Alpha="128"
      UserData="custom" ActionTag="41" PercentWidthEnabled="True" LeftMargin="3" TopMargin="4">
      <Size X="120" Y="40"/><Position X="5" Y="6"/><Scale ScaleX="2" ScaleY="0.5"/>
      <AnchorPoint ScaleX="0.5" ScaleY="1"/><CColor A="9" R="10" G="20" B="30"/><PreSize X="0.4" Y="0.6"/>
      <Unknown X="1"/></W>)");
  Widget* widget = Widget::make();
  // Switched on beforehand, so that finding it off afterwards shows the reader's doing and not the
  // widget's starting state.
  widget->assignIgnoreContentSize(true);
  WidgetReader::shared()->applyOptions(widget, built->table());
  EXPECT_FALSE(widget->isIgnoringContentSize());
  EXPECT_TRUE(widget->readUsesLayoutComponent());
  EXPECT_EXTENT(widget->readContentExtent(), 120.0f, 40.0f);
  EXPECT_POINT(widget->readPosition(), 5.0f, 6.0f);
  EXPECT_FLOAT_EQ(widget->readScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(widget->readScaleY(), 0.5f);
  EXPECT_FLOAT_EQ(widget->readRotationSkewX(), 10.0f);
  EXPECT_FLOAT_EQ(widget->readRotationSkewY(), 20.0f);
  EXPECT_EQ(widget->readLocalDepth(), 6);
  // Opacity follows the Alpha attribute, 128; the 9 in the colour child does not reach it.
  EXPECT_EQ(widget->readOpacity(), 128);
  expectColour(widget->readColour(), 10, 20, 30);
  EXPECT_POINT(widget->readAnchor(), 0.5f, 1.0f);
  EXPECT_TRUE(widget->isColourCascading());
  EXPECT_TRUE(widget->isOpacityCascading());
  // User data and the action tag travel in a component attached to the widget, so they are read
  // back from there.
  auto* extension = editortest::EditorFixture::extensionOf(widget);
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->readCustomProperty(), "custom");
  EXPECT_EQ(extension->readActionTag(), 41);
  // The margins are kept by the layout component and not by the widget, and only the two that were
  // given are checked.
  auto* layout = static_cast<engine::ui::LayoutComponent*>(
      widget->findComponent(engine::ui::LayoutComponent::componentName));
  ASSERT_NE(layout, nullptr);
  EXPECT_FLOAT_EQ(layout->readLeftMargin(), 3.0f);
  EXPECT_FLOAT_EQ(layout->readTopMargin(), 4.0f);

  // A second application replaces the extension component rather than adding one.
  WidgetReader::shared()->applyOptions(widget, built->table());
  EXPECT_NE(editortest::EditorFixture::extensionOf(widget), extension);
  // After a single removal by name no extension is left, which shows that the second application
  // had not added one beside the first.
  widget->detachComponentNamed("ComExtensionData");
  EXPECT_EQ(editortest::EditorFixture::extensionOf(widget), nullptr);
}

TEST_F(WidgetReaderTest, ATableWithoutLayoutComponentMakesNone)
{
  // The table is written by hand because converting even a bare element yields layout data, as
  // SourceElementValueRules shows.
  flatbuffers::FlatBufferBuilder builder;
  // Strings are created before the table that refers to them, as FlatBuffers requires.
  auto name = builder.CreateString("bare");
  auto custom = builder.CreateString("");
  const editor::CsbVec2 zero(0, 0), one(1, 1);
  const editor::CsbColor white(255, 255, 255, 255);
  // The zeros passed for offsets leave those fields out of the table, the layout component among
  // them; the reader has to cope with their absence.
  builder.Finish(editor::makeCsbWidgetProperties(builder, name, 0, &zero, 0, true, 255, 0, &zero, &one, &zero,
                                                 &white, &zero, false, false, true, false, 0, custom, 0, 0,
                                                 0));
  const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
  // This entry point makes the widget itself and then applies the table, unlike the tests that
  // pass in a widget of their own.
  engine::Node* node = WidgetReader::shared()->createNodeWithFlatBuffers(table);
  auto* widget = dynamic_cast<Widget*>(node);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->readName(), "bare");
  EXPECT_EQ(widget->findComponent(engine::ui::LayoutComponent::componentName), nullptr);
  EXPECT_FALSE(widget->isIgnoringContentSize()); // ignore-size true in the table
}

// Checks both ways in: by class name through the object factory, and by the ctype of a source
// document that is converted and then loaded.
TEST_F(WidgetReaderTest, TheClassFactoryAndTheLoaderReachTheSharedReader)
{
  EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName("WidgetReader"), WidgetReader::shared());
  const std::string source = editortest::csdDocument(
      R"(<ObjectData Name="root" ctype="WidgetObjectData" CallBackName="x" Tag="8"><Size X="30" Y="20"/>
         </ObjectData>)");
  // The document passes through conversion to bytes, then the loader, which has to find this
  // reader for the root element and make the widget with it.
  engine::Node* root =
      engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(editortest::convert(source)));
  auto* widget = dynamic_cast<Widget*>(root);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->readTag(), 8);
  EXPECT_EQ(widget->readCallbackName(), "x");
  // A plain widget takes the size from its element directly, with no custom-size switch such as
  // the text label needs.
  EXPECT_EXTENT(widget->readContentExtent(), 30.0f, 20.0f);
}

} // namespace
