// Sprite records: images from sheet frames and from files, the blend function always written, the
// colour's alpha over the common opacity, flips, and a missing image leaving the other properties.
#include "engine/editor/SpriteReader.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using editortest::convert;
using editortest::csdDocument;
using editortest::dataOf;

// Writes a layout source with a single sprite in it, converts it to the binary form, loads that
// through the layout loader and checks the properties of the sprite that comes out. The fixture
// prepares one sheet and one image file for the records to name, and each test varies only the
// attributes or child elements it is about. The last test skips the loader and checks the binary
// records themselves.
class SpriteReaderTest : public editortest::EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    // The frame is 12 x 10 and the file image 20 x 6, so the size of a loaded sprite tells which
    // of the two it shows.
    writeSheet("icons", {{"star.png", 0, 0, 12, 10}});
    writePage("picture.png", spritesheettest::Page(20, 6));
  }

  // Every sprite gets the name "s", tag 3 and position (4, 5); attributes go into the opening tag
  // and inner becomes further child elements.
  engine::Sprite* load(const std::string& attributes, const std::string& inner)
  {
    const std::string source =
        csdDocument("<ObjectData Name=\"s\" Tag=\"3\" ctype=\"SpriteObjectData\" " + attributes + ">" +
                    "<Position X=\"4\" Y=\"5\"/>" + inner + "</ObjectData>");
    // The cast gives null both when nothing was loaded and when the node is not a sprite, so
    // callers check the result before using it.
    return dynamic_cast<engine::Sprite*>(
        engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(convert(source))));
  }
};

TEST_F(SpriteReaderTest, AFrameResourceShowsTheFrameFromTheSheetTheDocumentListed)
{
  engine::Sprite* sprite =
      load("", R"(<FileData Type="MarkedSubImage" Path="star.png" Plist="icons.plist"/>)");
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->readFrame(), nullptr);
  // Compares with the cache's own frame, so a sprite showing some other picture of the same size
  // would not pass.
  EXPECT_TRUE(sprite->isShowingFrame(cache()->lookupFrameNamed("star.png")));
  EXPECT_EQ(sprite->readContentExtent().width, 12.0f);
}

TEST_F(SpriteReaderTest, AFileResourceShowsTheWholeImage)
{
  engine::Sprite* sprite = load("", R"(<FileData Type="Normal" Path="picture.png"/>)");
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->readTexture(), nullptr);
  EXPECT_EQ(sprite->readContentExtent().width, 20.0f);
  EXPECT_EQ(sprite->readContentExtent().height, 6.0f);
}

TEST_F(SpriteReaderTest, AMissingImageLeavesAnEmptySpriteWithItsOtherProperties)
{
  // Two ways to miss: a frame name that an existing sheet does not hold, and a file that does not
  // exist.
  for (const char* fileData : {R"(<FileData Type="MarkedSubImage" Path="absent.png" Plist="icons.plist"/>)",
                               R"(<FileData Type="Normal" Path="absent.png"/>)"})
  {
    SCOPED_TRACE(fileData);
    engine::Sprite* sprite = load("", std::string("<Size X=\"7\" Y=\"8\"/>") + fileData);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readTexture(), engine::Sprite::make()->readTexture()); // an empty sprite's
    EXPECT_EQ(sprite->readName(), "s");
    EXPECT_EQ(sprite->readTag(), 3);
    EXPECT_EQ(sprite->readPosition().y, 5.0f);
    // The width comes from the Size element, as there is no image to supply one.
    EXPECT_EQ(sprite->readContentExtent().width, 7.0f);
  }
}

TEST_F(SpriteReaderTest, TheBlendFunctionIsAlwaysWrittenAndGoesThroughTheBackendTables)
{
  struct Case
  {
    const char* blend;
    engine::backend::BlendFactor source;
    engine::backend::BlendFactor destination;
  };
  // Without a blend element the sprite gets One and OneMinusSourceAlpha. 770 and 1 are OpenGL's
  // numbers for source alpha and one. The unknown number 12345 falls back to One, while its
  // partner 0 is still mapped to Zero.
  const Case cases[] = {
      {"", engine::backend::BlendFactor::One, engine::backend::BlendFactor::OneMinusSourceAlpha},
      {R"(<BlendFunc Src="770" Dst="1"/>)", engine::backend::BlendFactor::SourceAlpha,
       engine::backend::BlendFactor::One},
      {R"(<BlendFunc Src="12345" Dst="0"/>)", engine::backend::BlendFactor::One,
       engine::backend::BlendFactor::Zero},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.blend);
    engine::Sprite* sprite = load("", c.blend);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readBlend().source, c.source);
    EXPECT_EQ(sprite->readBlend().destination, c.destination);
  }
}

TEST_F(SpriteReaderTest, TheColourAlphaOverridesTheCommonOpacityOnlyWhenSet)
{
  struct Case
  {
    const char* attributes;
    const char* colour;
    int opacity;
    int red;
  };
  // A colour alpha of 128 replaces the common 200. An alpha of 255 counts as not set, so 200
  // stays, yet the red of 9 from the same element is applied. With neither set the sprite is
  // opaque.
  const Case cases[] = {{"Alpha=\"200\"", R"(<CColor A="128" R="255" G="255" B="255"/>)", 128, 255},
                        {"Alpha=\"200\"", R"(<CColor A="255" R="9" G="255" B="255"/>)", 200, 9},
                        {"", R"(<CColor A="255" R="255" G="255" B="255"/>)", 255, 255}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.colour);
    engine::Sprite* sprite = load(c.attributes, c.colour);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readOpacity(), c.opacity);
    EXPECT_EQ(sprite->readColour().r, c.red);
  }
}

TEST_F(SpriteReaderTest, FlipsMirrorOnlyTheAxesThatAreOn)
{
  // The two axes are given different values so that swapping them would fail the test.
  engine::Sprite* sprite = load("FlipX=\"False\" FlipY=\"True\"", "");
  ASSERT_NE(sprite, nullptr);
  EXPECT_FALSE(sprite->isMirroredX());
  EXPECT_TRUE(sprite->isMirroredY());
}

TEST_F(SpriteReaderTest, AResourceOfTypeZeroIsWrittenWithoutItsTypeSlot)
{
  flatbuffers::FlatBufferBuilder builder;
  auto path = builder.CreateString("a.png");
  // FlatBuffers does not store a scalar equal to its default, so type 0 takes no slot. The first
  // zero is a null offset, meaning no sheet name.
  builder.Finish(editor::CreateCsbResource(builder, path, 0, 0));
  const auto* resource = flatbuffers::GetRoot<editor::CsbResource>(builder.GetBufferPointer());
  // The generated class hides its Table base, so the cast is needed to ask whether the field is
  // present.
  EXPECT_FALSE(reinterpret_cast<const flatbuffers::Table*>(resource)->CheckField(
      editor::CsbResource::VT_RESOURCE_TYPE));
  // Reading the absent field still gives 0, the default.
  EXPECT_EQ(resource->resource_type(), 0);

  // Colour bytes are alpha, red, green, blue in that order.
  const std::uint8_t raw[4] = {0x80, 0xFF, 0x00, 0x00};
  // The struct is read in place over raw bytes, which ties the test to the layout in memory and
  // not just to the constructor's argument order.
  const auto* colour = reinterpret_cast<const editor::CsbColor*>(raw);
  EXPECT_EQ(colour->a(), 0x80);
  EXPECT_EQ(colour->r(), 0xFF);
  EXPECT_EQ(colour->g(), 0x00);
}

} // namespace
