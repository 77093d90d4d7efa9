// The atlas label: one quad per byte of its text, cut from a character-map texture's cells, with the
// content size of the text, the quads kept when the text shrinks, and its colour and opacity.
#include "engine/text/LabelAtlas.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontCharMap.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine
{
namespace
{

// Cuts small white textures into character cells and checks the quads, colours and reference
// counts that come out. Each test gets its textures from makeTexture, hands them to a label or a
// font atlas, and reads the result back through the texture atlas or the page slots. The fixture
// keeps one reference of its own to each texture, so a test can still ask a texture for its count
// after an atlas has let go of it. The destructor body drops those references while the pool and
// the recording device are still alive.
class LabelAtlasTest : public ::testing::Test
{
protected:
  ~LabelAtlasTest() override
  {
    for (Texture2D* texture : textures)
      texture->dropReference();
  }
  Texture2D* makeTexture(int width, int height, bool premultiplied)
  {
    // RGBA8888 takes four bytes a pixel, and 255 in each makes the sheet opaque white. Widening
    // before the multiplication keeps the product out of int arithmetic.
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4, 255);
    auto* texture = new Texture2D;
    EXPECT_TRUE(texture->prepareFromData(
        pixels.data(), static_cast<std::int32_t>(pixels.size()), backend::PixelFormat::RGBA8888,
        backend::PixelFormat::RGBA8888, width, height,
        Extent2F(static_cast<float>(width), static_cast<float>(height)), premultiplied));
    // The reference that came with new is the fixture's; the destructor gives it back, so tests
    // must not drop it themselves.
    textures.push_back(texture);
    return texture;
  }

  // Members are destroyed in reverse order, so the device, declared first, outlives the pool and
  // whatever the pool still releases.
  testsupport::ScopedRecordingDevice device;
  DeferredReleasePool pool{"label atlas tests"};
  std::vector<Texture2D*> textures;
};

TEST_F(LabelAtlasTest, EachByteTakesItsCellAndTheQuadsLineUpFromTheLeft)
{
  LabelAtlas* label = LabelAtlas::make();
  // 192 / 12 gives 16 cells a row and 64 / 32 gives two rows; 46 is the code of ".", the first
  // cell.
  ASSERT_TRUE(label->prepareWithText("60.0", makeTexture(192, 64, true), 12, 32, 46));
  EXPECT_EQ(label->readText(), "60.0");
  // Four bytes of 12 make 48; the height is one cell.
  EXPECT_EQ(label->readContentExtent().width, 48.0f);
  EXPECT_EQ(label->readContentExtent().height, 32.0f);
  EXPECT_EQ(label->readQuadsToDraw(), 4);
  TextureAtlas* atlas = label->readTextureAtlas();
  ASSERT_EQ(atlas->quadCount(), 4u);
  EXPECT_TRUE(atlas->isDirty());

  const struct
  {
    int index;
    float left, top; // the byte's cell: ("6" - "."), ("0" - "."), ("." - ".") with 16 cells a row
  } cells[] = {{0, 8 * 12 / 192.0f, 0}, {1, 2 * 12 / 192.0f, 0}, {2, 0, 0}, {3, 2 * 12 / 192.0f, 0}};
  for (const auto& c : cells)
  {
    SCOPED_TRACE(c.index);
    const ColourTexQuad& quad = atlas->readQuads()[c.index];
    EXPECT_FLOAT_EQ(quad.topLeft.u, c.left);
    EXPECT_FLOAT_EQ(quad.topLeft.v, c.top);
    EXPECT_FLOAT_EQ(quad.bottomRight.u, c.left + 12 / 192.0f);
    // One cell of 32 in a texture 64 high is half of v.
    EXPECT_FLOAT_EQ(quad.bottomRight.v, c.top + 0.5f);
    EXPECT_EQ(quad.topLeft.x, 12.0f * static_cast<float>(c.index));
    // Positions run upward while v runs downward, so the top edge has y 32 and the smaller v.
    EXPECT_EQ(quad.topLeft.y, 32.0f);
    EXPECT_EQ(quad.bottomLeft.y, 0.0f);
    EXPECT_EQ(quad.topRight.x, 12.0f * static_cast<float>(c.index + 1));
    EXPECT_EQ(quad.bottomLeft.u, quad.topLeft.u);
    EXPECT_EQ(quad.topRight.v, quad.topLeft.v);
  }
}

TEST_F(LabelAtlasTest, ShorterTextsDrawFewerQuadsAndLowerBytesWrapAround)
{
  LabelAtlas* label = LabelAtlas::make();
  // 512 / 32 gives 16 rows of 16 cells: 256 in all, one for each value a byte offset can wrap to.
  ASSERT_TRUE(label->prepareWithText("12345", makeTexture(192, 512, false), 12, 32, 46));
  label->assignText("-7");
  // The atlas keeps its five quads and only the number to draw falls to 2, so the two counts must
  // not be taken for each other.
  EXPECT_EQ(label->readTextureAtlas()->quadCount(), 5u);
  EXPECT_EQ(label->readQuadsToDraw(), 2);
  EXPECT_EQ(label->readContentExtent().width, 24.0f);
  // "-" lies one below the first character: cell 255, row 15 and column 15 with 16 cells a row.
  const ColourTexQuad& wrapped = label->readTextureAtlas()->readQuads()[0];
  EXPECT_FLOAT_EQ(wrapped.topLeft.u, 15 * 12 / 192.0f);
  EXPECT_FLOAT_EQ(wrapped.topLeft.v, 15 * 32 / 512.0f);
  // A longer text grows the atlas.
  label->assignText("0123456789");
  EXPECT_EQ(label->readTextureAtlas()->quadCount(), 10u);
  EXPECT_GE(label->readTextureAtlas()->capacity(), 10u);
  EXPECT_EQ(label->readQuadsToDraw(), 10);
  label->assignTag(7);
  EXPECT_EQ(label->describe(), "<LabelAtlas | Tag = 7, Label = '0123456789'>");
}

TEST_F(LabelAtlasTest, OpacityTintsTheColourOnlyOverPremultipliedTextures)
{
  for (bool premultiplied : {true, false})
  {
    SCOPED_TRACE(premultiplied);
    LabelAtlas* label = LabelAtlas::make();
    ASSERT_TRUE(label->prepareWithText("..", makeTexture(48, 32, premultiplied), 12, 32, 46));
    EXPECT_EQ(label->isOpacityTintingColour(), premultiplied);
    label->assignColour(ByteRGB(255, 128, 0));
    label->assignOpacity(128);
    // The second quad's last corner is read, to show that the tint reaches past the first quad.
    const ColourTexVertex& v = label->readTextureAtlas()->readQuads()[1].bottomRight;
    EXPECT_EQ(v.a, 128);
    // Premultiplied, 255 * 128 / 255 is 128 and the green 128 * 128 / 255 is 64.25, stored as 64.
    // Otherwise the colour stays and only alpha carries the opacity.
    EXPECT_EQ(v.r, premultiplied ? 128 : 255);
    EXPECT_EQ(v.g, premultiplied ? 64 : 128);
    EXPECT_EQ(v.b, 0);
  }
}

TEST_F(LabelAtlasTest, CellsAreCountedInPixelsWhenTheContentScaleIsIgnored)
{
  LabelAtlas* label = LabelAtlas::make();
  // Set before the label is prepared, since the texture coordinates are read straight after that
  // call.
  label->assignIgnoresContentScale(true);
  ASSERT_TRUE(label->prepareWithText("A", makeTexture(256, 64, false), 16, 32, 65));
  // The first cell of a 256 x 64 texture cut into 16 x 32 cells.
  const ColourTexQuad& quad = label->readTextureAtlas()->readQuads()[0];
  EXPECT_FLOAT_EQ(quad.topRight.u, 16 / 256.0f);
  EXPECT_FLOAT_EQ(quad.bottomLeft.v, 0.5f);
}

TEST_F(LabelAtlasTest, AReplacedPageTextureIsGivenBack)
{
  Texture2D* first = makeTexture(32, 32, false);
  Texture2D* second = makeTexture(32, 32, false);
  FontAtlas* atlas = FontCharMap::makeFromTexture(first, 16, 16, 48)->makeFontAtlas();
  ASSERT_NE(atlas, nullptr);
  // One reference is the fixture's and the other belongs to the atlas page.
  EXPECT_EQ(first->readReferenceCount(), 2u);
  atlas->assignPageTexture(second, 0);
  EXPECT_EQ(first->readReferenceCount(), 1u);
  EXPECT_EQ(second->readReferenceCount(), 2u);
  EXPECT_EQ(atlas->readPageTexture(0), second);
  // Putting the same texture into its own slot again must neither gain nor lose a reference.
  atlas->assignPageTexture(second, 0);
  EXPECT_EQ(second->readReferenceCount(), 2u);
  atlas->dropReference();
  EXPECT_EQ(second->readReferenceCount(), 1u);
}

} // namespace
} // namespace engine
