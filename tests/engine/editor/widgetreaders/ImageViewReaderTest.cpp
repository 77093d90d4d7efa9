// The image view reader: the same nine-slice view in each form, the option table's image rule and
// size order, the JSON defaults of the nine-slice keys, binary JSON's stashed size winning over the
// nine-slice size keys, and the source element's rules.
#include "engine/editor/widgetreaders/ImageViewReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/ImageView.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using editor::CsbImageViewOptions;
using editor::ImageViewReader;
using engine::ui::ImageView;
using widgetreadertest::BinaryObject;
using widgetreadertest::Form;
using widgetreadertest::Member;

// Builds image views through the reader's three forms and checks the image, slice insets and size
// they end with. viewFrom hides the form from the tests: a source element is converted to a record
// and becomes a node, while JSON and binary JSON are applied to a view made beforehand. The setup
// loads a sheet whose knob.png frame is in the cache without a file of that name, which the
// table's image rule depends on. The last tests go beyond direct calls, through whole-document
// conversion and the loader.
class ImageViewReaderTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  void SetUp() override
  {
    // The base fixture is set up before its writeSheet and cache are used, and the sheet has to be
    // written before it can be loaded by name.
    WidgetReaderFixture::SetUp();
    writeSheet("images", {{"knob.png", 0, 0, 16, 16}});
    cache()->loadSheet("images.plist");
  }

  // Each form reads only its own argument, so callers pass an empty text or list for the others.
  // The source form can give null, because its node goes through a dynamic_cast; the other two
  // return the view made here.
  static ImageView* viewFrom(Form form, const std::string& json, const std::vector<Member>& binary,
                             const std::string& source)
  {
    if (form == Form::Source)
    {
      // Held in a local so that the converted record is still alive while
      // createNodeWithFlatBuffers reads its table.
      const auto built =
          widgetreadertest::convertElement<CsbImageViewOptions>(ImageViewReader::singleton(), source);
      return dynamic_cast<ImageView*>(
          ImageViewReader::singleton()->createNodeWithFlatBuffers(built->table()));
    }
    ImageView* view = ImageView::make();
    if (form == Form::Json)
    {
      ImageViewReader::singleton()->applyJsonProperties(view, widgetreadertest::parseJson(json));
    }
    else
    {
      const BinaryObject object(binary);
      ImageViewReader::singleton()->applyBinaryJsonProperties(view, object.doc(), object.root());
    }
    return view;
  }

  // The insets are a rectangle: width and height are compared with its size, not with right and
  // bottom margins.
  static void expectInsets(ImageView* view, float x, float y, float width, float height)
  {
    EXPECT_POINT(view->sliceInsets().origin, x, y);
    EXPECT_EXTENT(view->sliceInsets().size, width, height);
  }
};

// The key names cross over between the forms. In JSON, scale9Width and scale9Height are the view's
// size (200 by 50) and the capInsets keys give the insets. In the source element, Scale9Width and
// Scale9Height are the size of the insets (20 by 20), and the view's size comes from the Size
// child.
TEST_F(ImageViewReaderTest, OneNineSliceViewInEachForm)
{
  const std::string json = R"({"fileNameData": {"path": "page.png", "resourceType": 0}, "scale9Enable": true,
      "scale9Width": 200, "scale9Height": 50, "capInsetsX": 10, "capInsetsY": 10, "capInsetsWidth": 20,
      "capInsetsHeight": 20})";
  // Binary JSON's last size is the stashed "width" and "height".
  const std::vector<Member> binary = {
      {"fileNameData", {{"path", "page.png"}, {"plistFile", ""}, {"resourceType", "0"}}},
      {"scale9Enable", "1"},
      {"width", "200"},
      {"height", "50"},
      {"capInsetsX", "10"},
      {"capInsetsY", "10"},
      {"capInsetsWidth", "20"},
      {"capInsetsHeight", "20"}};
  const std::string source = R"(<I Scale9Enable="True" Scale9OriginX="10" Scale9OriginY="10" Scale9Width="20"
      Scale9Height="20"><Size X="200" Y="50"/><FileData Path="page.png" Type="Normal"/></I>)";
  for (Form form : {Form::Json, Form::BinaryJson, Form::Source})
  {
    SCOPED_TRACE(static_cast<int>(form));
    ImageView* view = viewFrom(form, json, binary, source);
    // Stops the test before the lines below dereference a view that the source form could not
    // give.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->imageName(), "page.png");
    EXPECT_EQ(view->imageSourceKind(), 0);
    EXPECT_TRUE(view->isNineSliceEnabled());
    expectInsets(view, 10, 10, 20, 20);
    EXPECT_EXTENT(view->readContentExtent(), 200.0f, 50.0f);
  }
}

// A file that exists is used as a file, kind 0. A path without a file falls back to the cached
// frame, kind 1. A frame whose sheet cannot be found gives no image. All three end at 120 by 40,
// so setting an image, such as the 16 by 16 knob.png, does not leave the view at the image's size.
TEST_F(ImageViewReaderTest, TheTableImageRuleAndTheSizeAfterTheImage)
{
  struct Case
  {
    std::string source;
    std::string image;
    int kind;
  };
  const std::vector<Case> cases = {
      {R"(<I><Size X="120" Y="40"/><FileData Path="page.png" Type="Normal"/></I>)", "page.png", 0},
      // A file that is not there, but a cached frame of that name.
      {R"(<I><Size X="120" Y="40"/><FileData Path="knob.png"/></I>)", "knob.png", 1},
      {R"(<I><Size X="120" Y="40"/><FileData Path="other.png" Type="MarkedSubImage" Plist="x.plist"/></I>)",
       "", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.source);
    ImageView* view = viewFrom(Form::Source, "", {}, c.source);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->imageName(), c.image);
    // Without an image the kind says nothing about the rule, so the 0 in the third case is never
    // compared.
    if (!c.image.empty())
    {
      EXPECT_EQ(view->imageSourceKind(), c.kind);
    }
    EXPECT_FALSE(view->isNineSliceEnabled());
    EXPECT_EXTENT(view->readContentExtent(), 120.0f, 40.0f);
  }
  // The failed lookup must not have left a frame under that name in the cache.
  EXPECT_EQ(cache()->lookupFrameNamed("other.png"), nullptr);
}

TEST_F(ImageViewReaderTest, JsonNineSliceKeysAreReadOnlyWhenSwitchedOn)
{
  // Only the switch and an image are given, so the size of 80 by 80 and the insets 0, 0, 1, 1 are
  // what absent nine-slice keys turn into.
  ImageView* defaults =
      viewFrom(Form::Json, R"({"fileNameData": {"path": "page.png"}, "scale9Enable": true})", {}, "");
  EXPECT_EXTENT(defaults->readContentExtent(), 80.0f, 80.0f);
  expectInsets(defaults, 0, 0, 1, 1);

  // scale9Width and capInsetsX are present without scale9Enable. Neither has an effect: the insets
  // stay at 0 and the width is the plain 10, not 300.
  ImageView* off = viewFrom(Form::Json, R"({"fileNameData": {"path": "page.png"}, "scale9Width": 300,
      "capInsetsX": 5, "width": 10, "height": 10, "ignoreSize": false})",
                            {}, "");
  EXPECT_FALSE(off->isNineSliceEnabled());
  EXPECT_EXTENT(off->readContentExtent(), 10.0f, 10.0f);
  expectInsets(off, 0, 0, 0, 0);

  ImageView* noPath = viewFrom(Form::Json, R"({"fileNameData": {"resourceType": 0}})", {}, "");
  EXPECT_EQ(noPath->imageName(), "");
}

// scale9Width comes last in the list and still loses: the view ends 100 wide, not 300. The absent
// insets stay 0, 0, 0, 0 here, where the JSON form gives 0, 0, 1, 1.
TEST_F(ImageViewReaderTest, BinaryJsonEndsWithTheStashedSize)
{
  ImageView* view = ImageView::make();
  const BinaryObject object(
      {{"scale9Enable", "1"}, {"width", "100"}, {"height", "60"}, {"scale9Width", "300"}});
  ImageViewReader::singleton()->applyBinaryJsonProperties(view, object.doc(), object.root());
  EXPECT_EXTENT(view->readContentExtent(), 100.0f, 60.0f);
  expectInsets(view, 0, 0, 0, 0);

  // The text "true" does not switch slicing on in this form, while "1" does in the test of all
  // three forms. With slicing off, the capInsetsX of 10 is not applied.
  ImageView* off =
      viewFrom(Form::BinaryJson, "",
               {{"fileNameData", {{"path", "page.png"}, {"plistFile", ""}, {"resourceType", "0"}}},
                {"scale9Enable", "true"},
                {"capInsetsX", "10"}},
               "");
  EXPECT_FALSE(off->isNineSliceEnabled());
  expectInsets(off, 0, 0, 0, 0);

  ImageView* shortPath =
      viewFrom(Form::BinaryJson, "",
               {{"fileNameData", {{"path", "ab"}, {"plistFile", ""}, {"resourceType", "0"}}}}, "");
  EXPECT_EQ(shortPath->imageName(), "");
}

TEST_F(ImageViewReaderTest, SourceElementRules)
{
  // Source elements need the exact text True. With "true" the flag is left out of the record
  // altogether, and the Size child is not taken as the slice size, so its x reads 0 instead of
  // 200.
  const auto lower = widgetreadertest::convertElement<CsbImageViewOptions>(
      ImageViewReader::singleton(), R"(<I Scale9Enable="true"><Size X="200" Y="50"/></I>)");
  EXPECT_FALSE(lower->options->scale9_enabled());
  EXPECT_FALSE(lower->has(CsbImageViewOptions::VT_SCALE9_ENABLED));
  EXPECT_FLOAT_EQ(lower->options->scale9_size()->x(), 0.0f);
  // The insets and the image record are present although the element gives neither, so both can be
  // followed without being null.
  ASSERT_NE(lower->options->cap_insets(), nullptr);
  EXPECT_EQ(lower->options->file_name_data()->path()->str(), "");

  const std::string source = editortest::csdDocument(R"(<ObjectData Name="root" ctype="ImageViewObjectData">
      <FileData Path="knob.png" Type="MarkedSubImage" Plist="images.plist"/></ObjectData>)");
  const std::vector<std::uint8_t> bytes = editortest::convert(source);
  // The document is a view into bytes, not a copy, so bytes has to outlive the reads below.
  const editor::CsbDocument* document = editor::GetCsbDocument(bytes.data());
  ASSERT_NE(document->textures(), nullptr);
  // An image from a sheet adds its plist to the document's texture list, which tells the loader
  // what the layout needs.
  ASSERT_EQ(document->textures()->size(), 1u);
  EXPECT_EQ(document->textures()->Get(0)->str(), "images.plist");

  // With Type Normal the image is a plain file, so the Plist attribute is ignored and n.plist must
  // not be listed.
  const std::string plain = editortest::csdDocument(
      R"(<ObjectData Name="root" ctype="ImageViewObjectData"><FileData Path="page.png" Type="Normal" Plist="n.plist"/></ObjectData>)");
  const std::vector<std::uint8_t> plainBytes = editortest::convert(plain);
  const editor::CsbDocument* plainDocument = editor::GetCsbDocument(plainBytes.data());
  // FlatBuffers can hold an empty list as no vector at all or as one of size 0; both count as no
  // sheets.
  EXPECT_TRUE(plainDocument->textures() == nullptr || plainDocument->textures()->size() == 0u);
}

// The class name lookup has to give the same object the other tests call directly; otherwise they
// would say nothing about what a loaded layout goes through.
TEST_F(ImageViewReaderTest, TheLoaderReachesTheReader)
{
  EXPECT_EQ(engine::ObjectFactory::shared()->createByClassName("ImageViewReader"),
            ImageViewReader::singleton());
  const std::string source = editortest::csdDocument(
      R"(<ObjectData Name="root" ctype="ImageViewObjectData"><FileData Path="page.png" Type="Normal"/></ObjectData>)");
  auto* view = dynamic_cast<ImageView*>(engine::LayoutLoader::singleton()->makeNodeFromCsbData(
      editortest::dataOf(editortest::convert(source))));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->imageName(), "page.png");
}

} // namespace
