// The common node properties: written from a node's source element with the source form's value
// rules, applied to any node with their conditional setters, the newest extension component, the
// cascades and the layout component's setter order.
#include "engine/editor/NodeReader.h"
#include "engine/editor/WidgetBindings.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/editor/ComExtensionData.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using editor::CsbWidgetProperties;
using editor::NodeReader;

// The common record of one source element, kept with its buffer.
struct BuiltRecord
{
  // Owns the bytes that record points into, so the two are kept together and the builder must not
  // be cleared or destroyed while the record is in use.
  flatbuffers::FlatBufferBuilder builder;
  // Null until buildFrom has finished the buffer; it is a view and owns nothing.
  const CsbWidgetProperties* record = nullptr;
};

// Parses the text, lets the reader write its root element into the new builder, and returns the
// finished record with its buffer. The XML document ends with this call, which is fine because the
// builder holds its own copies of the texts.
std::unique_ptr<BuiltRecord> buildFrom(const std::string& elementText)
{
  auto built = std::make_unique<BuiltRecord>();
  tinyxml2::XMLDocument document;
  // A fatal ASSERT cannot be used here, since it returns without a value and this function has one
  // to return.
  EXPECT_EQ(document.Parse(elementText.c_str()), tinyxml2::XML_SUCCESS);
  const auto table = NodeReader::singleton()->buildCsbOptions(document.RootElement(), &built->builder);
  built->builder.Finish(table);
  built->record = flatbuffers::GetRoot<CsbWidgetProperties>(built->builder.GetBufferPointer());
  return built;
}

// The readers take the untyped table. The cast is valid because a generated FlatBuffers type is
// only a typed view of a Table and adds no data; it also gives access to CheckField, which the
// generated types hide.
const flatbuffers::Table* asTable(const CsbWidgetProperties* record)
{
  return reinterpret_cast<const flatbuffers::Table*>(record);
}

// Tells whether the field is stored in the buffer. The accessor cannot show this, because it
// returns the schema's default for an absent field.
bool hasSlot(const CsbWidgetProperties* record, flatbuffers::voffset_t slot)
{
  return asTable(record)->CheckField(slot);
}

TEST(NodeReaderBuildTest, AnEmptyElementWritesTheDefaultsAndEveryRequiredField)
{
  const auto built = buildFrom("<AbstractNodeData/>");
  const CsbWidgetProperties* r = built->record;
  flatbuffers::Verifier verifier(built->builder.GetBufferPointer(), built->builder.GetSize());
  // Verification also fails when a field that the schema marks as required is absent, so this
  // covers more than the accessors checked below.
  EXPECT_TRUE(r->Verify(verifier));
  EXPECT_EQ(r->name()->str(), "");
  EXPECT_TRUE(r->visible());
  EXPECT_EQ(r->alpha(), 255);
  EXPECT_EQ(r->scale()->x(), 1.0f);
  EXPECT_EQ(r->scale()->y(), 1.0f);
  EXPECT_EQ(r->anchor_point()->x(), 0.0f);
  EXPECT_EQ(r->color()->a(), 255);
  EXPECT_EQ(r->color()->b(), 255);
  EXPECT_EQ(r->size()->x(), 0.0f);
  EXPECT_EQ(r->custom_property()->str(), "");
  // The converter writes a layout component even for an element with no layout attributes; its
  // edge words are then empty.
  ASSERT_NE(r->layout_component(), nullptr);
  EXPECT_EQ(r->layout_component()->horizontal_edge()->str(), "");
  // Widget-only slots are never written by this reader, and defaults are left out of the buffer.
  EXPECT_FALSE(hasSlot(r, CsbWidgetProperties::VT_CALL_BACK_TYPE));
  EXPECT_FALSE(hasSlot(r, CsbWidgetProperties::VT_IGNORE_SIZE));
  EXPECT_FALSE(hasSlot(r, CsbWidgetProperties::VT_ALPHA));
  EXPECT_FALSE(hasSlot(r, CsbWidgetProperties::VT_VISIBLE));
}

TEST(NodeReaderBuildTest, AttributeTextsFollowTheSourceValueRules)
{
  struct Case
  {
    const char* element;
    std::function<void(const CsbWidgetProperties*)> check;
  };
  // Switches are true only for the exact word "True", and an unknown attribute such as Visible
  // changes nothing. Alpha is cut to one byte: 300 - 256 = 44. Whole numbers skip leading blanks
  // and stop at the first character that does not fit, so " -12abc" gives -12 and "x5", with no
  // digit in front, gives 0. Attribute names are case-sensitive, so Name is not confused with
  // name.
  const std::vector<Case> cases = {
      {R"(<N VisibleForFrame="true"/>)", [](auto r) { EXPECT_FALSE(r->visible()); }},
      {R"(<N VisibleForFrame="True"/>)", [](auto r) { EXPECT_TRUE(r->visible()); }},
      {R"(<N Visible="False"/>)", [](auto r) { EXPECT_TRUE(r->visible()); }},
      {R"(<N Alpha="300"/>)", [](auto r) { EXPECT_EQ(r->alpha(), 44); }},
      {R"(<N ActionTag=" -12abc"/>)", [](auto r) { EXPECT_EQ(r->action_tag(), -12); }},
      {R"(<N Tag="x5"/>)", [](auto r) { EXPECT_EQ(r->tag(), 0); }},
      {R"(<N RotationSkewX="12.5deg" Rotation="90"/>)",
       [](auto r)
       {
         // Reading stops at "deg" and keeps 12.5. The Rotation attribute does not feed the skew,
         // so y stays 0.
         EXPECT_EQ(r->rotation_skew()->x(), 12.5f);
         EXPECT_EQ(r->rotation_skew()->y(), 0.0f);
       }},
      {R"(<N FlipX="1" FlipY="True" TouchEnable="True"/>)",
       [](auto r)
       {
         // "1" is not the word "True", so the flip stays off.
         EXPECT_FALSE(r->flip_x());
         EXPECT_TRUE(r->flip_y());
         EXPECT_TRUE(r->touch_enabled());
       }},
      {R"(<N Name="a" Name2="b" name="c"/>)", [](auto r) { EXPECT_EQ(r->name()->str(), "a"); }},
      {R"(<N><Scale ScaleY="2"/><AnchorPoint ScaleX="0.25" X="9"/></N>)",
       [](auto r)
       {
         // A missing ScaleX keeps the neutral 1. The anchor also reads its values from ScaleX and
         // ScaleY, so X="9" is ignored and the missing ScaleY gives 0.
         EXPECT_EQ(r->scale()->x(), 1.0f);
         EXPECT_EQ(r->scale()->y(), 2.0f);
         EXPECT_EQ(r->anchor_point()->x(), 0.25f);
         EXPECT_EQ(r->anchor_point()->y(), 0.0f);
       }},
      {R"(<N><CColor A="128" R="255" G="0" B="0"/></N>)",
       [](auto r)
       {
         // The record keeps the colour's alpha, though applying the record does not turn it into
         // the node's opacity.
         EXPECT_EQ(r->color()->a(), 128);
         EXPECT_EQ(r->color()->r(), 255);
         EXPECT_EQ(r->color()->g(), 0);
       }},
      {R"(<N PercentWidthEnabled="True" HorizontalEdge="BothEdge" LeftMargin="3.5"><PreSize X="0.5" Y="0.25"/><PrePosition X="0.1"/></N>)",
       [](auto r)
       {
         // The numbers come from the PreSize and PrePosition children and are recorded whether or
         // not their switch is on: the height percent is 0.25 although only the width is enabled.
         const auto* l = r->layout_component();
         EXPECT_TRUE(l->size_x_percent_enable());
         EXPECT_EQ(l->size_x_percent(), 0.5f);
         EXPECT_EQ(l->size_y_percent(), 0.25f);
         EXPECT_EQ(l->position_x_percent(), 0.1f);
         EXPECT_EQ(l->horizontal_edge()->str(), "BothEdge");
         EXPECT_EQ(l->left_margin(), 3.5f);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.element);
    const auto built = buildFrom(c.element);
    c.check(built->record);
  }
}

TEST(NodeReaderBuildTest, EdgeWordsMapToDockNumbersWithBottomBeforeTop)
{
  // Words must match in full and belong to their own axis. Anything else, such as "Left" or a
  // vertical word on the horizontal axis, gives 0, which means no dock.
  EXPECT_EQ(editor::horizontalDockOfWord("LeftEdge"), 1);
  EXPECT_EQ(editor::horizontalDockOfWord("RightEdge"), 2);
  EXPECT_EQ(editor::horizontalDockOfWord("BothEdge"), 3);
  EXPECT_EQ(editor::horizontalDockOfWord("Left"), 0);
  EXPECT_EQ(editor::horizontalDockOfWord("TopEdge"), 0);
  EXPECT_EQ(editor::verticalDockOfWord("BottomEdge"), 1);
  EXPECT_EQ(editor::verticalDockOfWord("TopEdge"), 2);
  EXPECT_EQ(editor::verticalDockOfWord("BothEdge"), 3);
  EXPECT_EQ(editor::verticalDockOfWord(""), 0);
}

// Records the calls a layout component receives, with the rival rules of the real component, so
// that the order of the calls shows in the final state.
class RecordingLayoutComponent : public editor::LayoutComponentSetters
{
public:
  // The list belongs to the fixture and has to outlive this component, which the binder gives
  // away.
  explicit RecordingLayoutComponent(std::vector<std::string>* calls) : calls(calls) {}
  // Switching the percent position on clears the dock of that axis; switching it off leaves the
  // dock as it is.
  void enablePercentX(bool on) override { log("percentX", on), percentX = on, hDock = on ? 0 : hDock; }
  void enablePercentY(bool on) override { log("percentY", on), percentY = on, vDock = on ? 0 : vDock; }
  // The value is dropped and logged as 0, because for the percent setters only the place in the
  // order is checked.
  void assignPercentX(float) override { log("assignPercentX", 0); }
  void assignPercentY(float) override { log("assignPercentY", 0); }
  void enablePercentWidth(bool on) override
  {
    // Percent and stretch width exclude each other, and the later one wins. With on set, the mask
    // !on is false and clears the rival; with on unset it is true and keeps it.
    log("percentWidth", on), percentWidth = on, stretchWidth &= !on;
  }
  void enablePercentHeight(bool on) override { log("percentHeight", on); }
  void assignPercentWidth(float) override { log("assignPercentWidth", 0); }
  void assignPercentHeight(float) override { log("assignPercentHeight", 0); }
  void enableStretchWidth(bool on) override
  {
    log("stretchWidth", on), stretchWidth = on, percentWidth &= !on;
  }
  void enableStretchHeight(bool on) override { log("stretchHeight", on); }
  // A dock other than 0 clears the percent position of its axis, while dock 0 leaves it. A dock
  // set after the percent switch therefore wins.
  void assignHorizontalDock(int dock) override { log("hDock", dock), hDock = dock, percentX &= dock == 0; }
  void assignVerticalDock(int dock) override { log("vDock", dock), vDock = dock, percentY &= dock == 0; }
  // Margins are logged as whole numbers, so any fraction would be lost; the tests give whole ones.
  void assignTopMargin(float m) override { log("top", static_cast<int>(m)); }
  void assignBottomMargin(float m) override { log("bottom", static_cast<int>(m)); }
  void assignLeftMargin(float m) override { log("left", static_cast<int>(m)); }
  void assignRightMargin(float m) override { log("right", static_cast<int>(m)); }

  // Static because the component itself is handed over to the reader and the tests keep no pointer
  // to it. The values therefore last from one test to the next until SetUp resets them.
  static inline bool percentX = false, percentY = false, percentWidth = false, stretchWidth = false;
  static inline int hDock = 0, vDock = 0;

private:
  void log(const char* what, int value) { calls->push_back(std::string(what) + "=" + std::to_string(value)); }
  std::vector<std::string>* calls;
};

class NodeReaderApplyTest : public editortest::EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    RecordingLayoutComponent::percentX = RecordingLayoutComponent::percentY = false;
    RecordingLayoutComponent::percentWidth = RecordingLayoutComponent::stretchWidth = false;
    RecordingLayoutComponent::hDock = RecordingLayoutComponent::vDock = 0;
    // The binder is set on the reader class and not on one object, so it stays in force for later
    // tests until it is replaced.
    NodeReader::assignLayoutComponentBinder(
        [this](engine::Node* node)
        {
          boundNodes.push_back(node);
          return std::make_unique<RecordingLayoutComponent>(&calls);
        });
  }
  void TearDown() override
  {
    // The test's binder captures this fixture, so it must be replaced before the fixture is
    // destroyed. The default binder also has to be back for other tests that load layouts.
    NodeReader::assignLayoutComponentBinder(editor::widgetLayoutComponentBinder());
    EditorFixture::TearDown();
  }

  // Builds a record from the element and either lets the reader make a new node or applies the
  // record to the one given. Passing the same node again shows what a second record changes and
  // what it leaves.
  engine::Node* apply(const std::string& element, engine::Node* node = nullptr)
  {
    records.push_back(buildFrom(element));
    if (node == nullptr)
    {
      return NodeReader::singleton()->createNodeWithFlatBuffers(asTable(records.back()->record));
    }
    NodeReader::singleton()->applyCsbOptions(node, asTable(records.back()->record));
    return node;
  }

  // Keeps every record's buffer until the test ends. The list holds pointers, so its growth does
  // not move a builder.
  std::vector<std::unique_ptr<BuiltRecord>> records;
  std::vector<std::string> calls;
  // One entry for each time the reader asked for a layout component, in order.
  std::vector<engine::Node*> boundNodes;
};

TEST_F(NodeReaderApplyTest, AnEmptyRecordMakesAPlainNodeWithItsExplicitDefaults)
{
  engine::Node* node = apply("<N/>");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->readAnchor().x, 0.0f);
  EXPECT_EQ(node->readTag(), 0); // a plain node starts at -1
  EXPECT_TRUE(node->readVisibility());
  EXPECT_EQ(node->readContentExtent().width, 0.0f);
  EXPECT_EQ(node->readColour().r, 255);
  EXPECT_TRUE(node->isColourCascading());
  EXPECT_TRUE(node->isOpacityCascading());
  ASSERT_NE(extensionOf(node), nullptr);
  EXPECT_EQ(extensionOf(node)->readActionTag(), 0);
  EXPECT_EQ(extensionOf(node)->readCustomProperty(), "");
  ASSERT_EQ(boundNodes.size(), 1u);
  EXPECT_EQ(boundNodes[0], node);
  // The empty edge words of the record become dock 0 on both axes.
  EXPECT_EQ(RecordingLayoutComponent::hDock, 0);
  EXPECT_EQ(RecordingLayoutComponent::vDock, 0);
}

TEST_F(NodeReaderApplyTest, SettersRunOnlyWhenTheRecordDiffersFromTheirNeutralValue)
{
  // The node starts with values that are neither its own defaults nor the record's, so a setter
  // that runs when it should not would show.
  engine::Node* node = engine::Node::make();
  node->assignScaleX(3.0f);
  node->assignRotationSkewX(20.0f);
  node->assignAnchor(engine::Vector2F(0.2f, 0.3f));
  node->assignOpacity(90);
  node->assignLocalDepth(4);
  apply(R"(<N Name="n" Tag="6" ZOrder="0" Alpha="255" RotationSkewY="30">
             <Scale ScaleX="1" ScaleY="2"/><AnchorPoint ScaleX="0.5" ScaleY="0.5"/>
             <Position X="5" Y="-7"/><Size X="40" Y="30"/><CColor A="0" R="10" G="20" B="30"/></N>)",
        node);
  EXPECT_EQ(node->readName(), "n");
  EXPECT_EQ(node->readTag(), 6);
  EXPECT_EQ(node->readScaleX(), 3.0f); // scale x 1 leaves the node's own
  EXPECT_EQ(node->readScaleY(), 2.0f);
  EXPECT_EQ(node->readRotationSkewX(), 20.0f);
  EXPECT_EQ(node->readRotationSkewY(), 30.0f);
  EXPECT_EQ(node->readAnchor().x, 0.2f); // (0.5, 0.5) leaves the node's own anchor
  EXPECT_EQ(node->readOpacity(), 90);    // 255, and the colour's alpha, change nothing here
  EXPECT_EQ(node->readLocalDepth(), 4);
  EXPECT_EQ(node->readPosition().x, 5.0f);
  EXPECT_EQ(node->readPosition().y, -7.0f);
  EXPECT_EQ(node->readContentExtent().height, 30.0f);
  EXPECT_EQ(node->readColour().r, 10);
  EXPECT_EQ(node->readColour().b, 30);

  // These values are not neutral, so opacity and depth are now set on the same node. "no" is not
  // "True", so the node is hidden.
  apply(R"(<N VisibleForFrame="no" Alpha="7" ZOrder="-2"/>)", node);
  EXPECT_FALSE(node->readVisibility());
  EXPECT_EQ(node->readOpacity(), 7);
  EXPECT_EQ(node->readLocalDepth(), -2);
}

TEST_F(NodeReaderApplyTest, ANodeKeepsOnlyTheNewestExtensionComponent)
{
  engine::Node* node = apply(R"(<N ActionTag="5" UserData="first"/>)");
  // Kept only to compare addresses; it is not read after the second apply has replaced the
  // component.
  editor::ComExtensionData* first = extensionOf(node);
  apply(R"(<N ActionTag="9" UserData="second"/>)", node);
  editor::ComExtensionData* second = extensionOf(node);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->readActionTag(), 9);
  EXPECT_EQ(second->readCustomProperty(), "second");
  EXPECT_EQ(second->readOwner(), node);
}

TEST_F(NodeReaderApplyTest, ColourAndOpacityCascadeToTheChildren)
{
  engine::Node* parent = apply(R"(<N Alpha="100"><CColor R="0" G="255" B="255"/></N>)");
  // The child is attached after the record was applied and has its own full opacity and white
  // colour, so what it shows comes from the parent: opacity 100 and red 0.
  engine::Node* child = engine::Node::make();
  parent->attachChild(child);
  EXPECT_EQ(child->readShownOpacity(), 100);
  EXPECT_EQ(child->readShownColour().r, 0);
}

TEST_F(NodeReaderApplyTest, TheLayoutComponentGetsItsSettersInTheFixedOrder)
{
  // Rival switches are all on at once here: percent position against docks, and percent width
  // against stretch width. Their order alone decides which of them last.
  apply(R"(<N PositionPercentXEnabled="True" PositionPercentYEnabled="True" HorizontalEdge="LeftEdge"
              VerticalEdge="TopEdge" PercentWidthEnabled="True" StretchWidthEnable="True"
              LeftMargin="1" RightMargin="2" TopMargin="3" BottomMargin="4"/>)");
  // The percent values are logged as 0 by the recorder and say nothing about the record. The dock
  // numbers come from the edge words: LeftEdge is 1 and TopEdge is 2.
  const std::vector<std::string> expected = {"percentX=1",
                                             "percentY=1",
                                             "assignPercentX=0",
                                             "assignPercentY=0",
                                             "percentWidth=1",
                                             "percentHeight=0",
                                             "assignPercentWidth=0",
                                             "assignPercentHeight=0",
                                             "stretchWidth=1",
                                             "stretchHeight=0",
                                             "hDock=1",
                                             "vDock=2",
                                             "top=3",
                                             "bottom=4",
                                             "left=1",
                                             "right=2"};
  EXPECT_EQ(calls, expected);
  // Later switches win over their rivals: stretch over percent width, a dock over the percent position.
  EXPECT_TRUE(RecordingLayoutComponent::stretchWidth);
  EXPECT_FALSE(RecordingLayoutComponent::percentWidth);
  EXPECT_FALSE(RecordingLayoutComponent::percentX);
  EXPECT_FALSE(RecordingLayoutComponent::percentY);
  EXPECT_EQ(RecordingLayoutComponent::hDock, 1);
}

TEST_F(NodeReaderApplyTest, ARecordWithoutALayoutComponentBindsNone)
{
  // This record is written by hand because buildCsbOptions puts in a layout component even for an
  // empty element.
  flatbuffers::FlatBufferBuilder builder;
  const editor::CsbVec2 zero(0, 0), one(1, 1);
  const editor::CsbColor white(255, 255, 255, 255);
  auto name = builder.CreateString("bare");
  auto custom = builder.CreateString("");
  // An offset of 0 leaves its field out of the table, which is how the layout component comes to
  // be absent.
  builder.Finish(editor::makeCsbWidgetProperties(builder, name, 0, &zero, 0, true, 255, 3, &zero, &one, &zero,
                                                 &white, &zero, false, false, false, false, 0, custom, 0, 0,
                                                 0));
  engine::Node* node = NodeReader::singleton()->createNodeWithFlatBuffers(
      flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer()));
  EXPECT_EQ(node->readName(), "bare");
  EXPECT_EQ(node->readTag(), 3);
  EXPECT_TRUE(boundNodes.empty());
  EXPECT_TRUE(calls.empty());
}

} // namespace

// The binder installed by default reaches the widget library's layout component of the node: the
// record's switches, edges and margins arrive there, with the component's own rival rules applied.
class NodeReaderWidgetLayoutTest : public editortest::EditorFixture
{
};

TEST_F(NodeReaderWidgetLayoutTest, TheDefaultBinderFillsTheNodesLayoutComponent)
{
  // Set here as well, so that the test does not depend on the binder that an earlier test left in
  // place.
  NodeReader::assignLayoutComponentBinder(editor::widgetLayoutComponentBinder());
  std::unique_ptr<BuiltRecord> built = buildFrom(
      R"(<N HorizontalEdge="RightEdge" VerticalEdge="BothEdge" PercentWidthEnabled="True"
            StretchHeightEnable="True" LeftMargin="1" RightMargin="2" TopMargin="3" BottomMargin="4">
           <PreSize X="0.5" Y="0.25"/></N>)");
  engine::Node* node = NodeReader::singleton()->createNodeWithFlatBuffers(asTable(built->record));
  ASSERT_NE(node, nullptr);
  // The reader is given no component here; the binder reaches the node's own one, which is then
  // found under the library's name for it.
  auto* layout = dynamic_cast<engine::ui::LayoutComponent*>(node->findComponent(engine::ui::LayoutComponent::componentName));
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->horizontalEdge(), engine::ui::LayoutComponent::HorizontalEdge::Right);
  EXPECT_EQ(layout->verticalEdge(), engine::ui::LayoutComponent::VerticalEdge::Both);
  // Percent width and stretch height act on different axes, so neither clears the other and both
  // stay on.
  EXPECT_TRUE(layout->isPercentWidthEnabled());
  EXPECT_TRUE(layout->isStretchHeightEnabled());
  EXPECT_FALSE(layout->isStretchWidthEnabled());
  EXPECT_EQ(layout->readLeftMargin(), 1.0f);
  EXPECT_EQ(layout->readRightMargin(), 2.0f);
  EXPECT_EQ(layout->readTopMargin(), 3.0f);
  EXPECT_EQ(layout->readBottomMargin(), 4.0f);
}
