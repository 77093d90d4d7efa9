// Any bytes as label text: valid UTF-8 cut at every length and mutated by a seeded generator goes
// through the text, the layout and a draw for every font kind; ill-formed sequences become U+FFFD and
// nothing reads past its buffers (the sanitizers watch).
#include "engine/foundation/TextConv.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/LabelText.h"
#include "engine/text/TextFieldTTF.h"
#include "tests/engine/text/LabelTestKit.h"

#include <random>

namespace engine
{
namespace
{

// The seed mixes one-, two- and three-byte sequences with a newline, a no-break space, a backspace
// and a carriage return, 32 bytes in all. corruptedTexts cuts and damages it, and feed or the text
// field test takes each result in turn. The literal is split before "B" because B is a hex digit
// and would otherwise be read as part of the \xA0 escape.
const std::string corruptionSeed = "Hi w\xC3\xB6rld\n\xE2\x82\xAC \xE4\xB8\x80\xE4\xBA\x8C A\xC2\xA0"
                                   "B\b|\r end";

std::vector<std::string> corruptedTexts()
{
  std::vector<std::string> texts;
  // The bound is inclusive, so the 33 prefixes run from the empty string to the whole seed. At n =
  // 5 the text ends on a lone \xC3, the first half of a two-byte letter.
  for (std::size_t n = 0; n <= corruptionSeed.size(); ++n)
    texts.push_back(corruptionSeed.substr(0, n));
  // A fixed seed makes each call return the same texts, so all font kinds meet the same input and
  // a failure can be repeated.
  std::mt19937 random(40);
  // Control bytes, lone continuation bytes (0x80, 0xBF), lead bytes that need followers, and bytes
  // that occur nowhere in valid UTF-8 (0xC0, 0xF8, 0xFF).
  const unsigned char specials[] = {0x00, 0x0A, 0x08, 0x80, 0xBF, 0xC0, 0xC2,
                                    0xE2, 0xED, 0xF0, 0xF4, 0xF8, 0xFF};
  for (int i = 0; i < 160; ++i)
  {
    std::string text = corruptionSeed;
    const int edits = 1 + static_cast<int>(random() % 4);
    // The check for an empty text guards the modulo by text.size() below. Four edits take at most
    // 12 of the 32 bytes, so it matters only if the seed gets shorter or the edits more.
    for (int e = 0; e < edits && !text.empty(); ++e)
    {
      const std::size_t at = random() % text.size();
      switch (random() % 4)
      {
      case 0:
        text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8)));
        break;
      case 1:
        text[at] = static_cast<char>(specials[random() % sizeof specials]);
        break;
      case 2:
        text.insert(at, 1, static_cast<char>(specials[random() % sizeof specials]));
        break;
      default:
        // Removes one to three bytes; std::string::erase stops at the end when fewer are left.
        text.erase(at, 1 + random() % 3);
        break;
      }
    }
    texts.push_back(text);
  }
  return texts;
}

class LabelCorruption : public labelkit::LabelFixture
{
protected:
  void SetUp() override
  {
    LabelFixture::SetUp();
    renderer = std::make_unique<Renderer>();
    renderer->prepareDevice();
  }
  void TearDown() override
  {
    // The renderer goes before the base fixture, the reverse of SetUp.
    renderer.reset();
    LabelFixture::TearDown();
  }

  // Runs every text through the label with and without a box, checking the layout's bookkeeping.
  void feed(Label* label)
  {
    int round = 0;
    for (const std::string& text : corruptedTexts())
    {
      SCOPED_TRACE(testing::PrintToString(text));
      // The first four rounds already cover the four cases: no box, 40 x 30, height only, width
      // only.
      label->applyDimensions(round % 2 == 0 ? 0.0f : 40.0f, round % 3 == 0 ? 0.0f : 30.0f);
      ++round;
      label->assignText(text);
      // The label hands back the raw bytes, ill-formed ones included; only the decoded letters
      // carry replacements.
      EXPECT_EQ(label->readText(), text);
      const std::u32string& letters = label->readUtf32Text();
      std::u32string strict;
      // The strict decoder is the reference: where it succeeds the letters must match it exactly,
      // and where it refuses at least one U+FFFD must show.
      if (textconv::decodeUtf8ToCodepoints(text, strict))
        EXPECT_EQ(letters, strict);
      else
        EXPECT_NE(letters.find(U'\uFFFD'), std::u32string::npos);
      for (char32_t c : letters)
        EXPECT_TRUE(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
      label->readContentExtent();
      label->traverse(renderer.get(), Matrix4F(), Node::kTransformChanged);
      renderer->drawQueuedCommands();
      // The checks below count letter records and atlas quads, which are not asked of a system
      // font label.
      if (label->readFontKind() == Label::FontKind::SystemFont)
        continue;
      EXPECT_EQ(label->readLetterCount(), static_cast<int>(letters.size()));
      EXPECT_GE(label->readLetterRecords().size(), letters.size());
      std::uint64_t quads = 0;
      for (SpriteBatchNode* batch : label->readPageBatches())
        quads += batch->readTextureAtlas()->quadCount();
      // An upper bound only, since a letter such as a newline need not have a quad.
      EXPECT_LE(quads, letters.size());
      // An empty text would make the modulo divide by zero.
      if (!letters.empty())
        label->letterAt(static_cast<int>(round % letters.size()));
    }
  }

  std::unique_ptr<Renderer> renderer;
};

TEST_F(LabelCorruption, BitmapFontLabelsTakeAnyBytes)
{
  feed(bitmapLabel(""));
}

TEST_F(LabelCorruption, CharacterMapLabelsTakeAnyBytes)
{
  Label* label = Label::makeEmpty();
  ASSERT_TRUE(label->assignCharMapImage(charMapPath, 16, 24, ' '));
  feed(label);
}

TEST_F(LabelCorruption, TrueTypeLabelsTakeAnyBytes)
{
  TrueTypeConfig config;
  config.fontFilePath = fontkit::bundledFontPath();
  config.fontSize = 14;
  Label* label = Label::makeEmpty();
  ASSERT_TRUE(label->assignTrueTypeConfig(config));
  feed(label);
}

TEST_F(LabelCorruption, SystemFontLabelsTakeAnyBytes)
{
  feed(Label::makeWithSystemFont("", "Sans", 14));
}

TEST_F(LabelCorruption, TextFieldsTakeAnyBytesAndDeleteThemAgain)
{
  auto* field = new TextFieldTTF();
  ASSERT_TRUE(field->assignBitmapFont(fontPath, 0.0f));
  field->assignCursorEnabled(true);
  ASSERT_TRUE(field->openKeyboard());
  for (const std::string& text : corruptedTexts())
  {
    // The size is passed along, so a zero byte does not end the text. The field is not emptied
    // between rounds, so the texts pile up.
    field->receiveText(text.data(), text.size());
    // Moves the cursor back from the end, so that the deletions below also work inside the text.
    field->receiveControlKey(TextFieldTTF::keyLeft);
    field->readContentExtent();
    field->stepFrame(0.6f);
    for (int i = 0; i < 3; ++i)
      field->receiveDeleteBackward();
    EXPECT_LE(field->readCursorPosition(), field->readCharacterCount());
  }
  // Deleting backward from the end empties the field one character at a time.
  field->receiveControlKey(TextFieldTTF::keyEnd);
  // The count is read once, so each deletion must remove one whole character, however many bytes
  // it has.
  for (std::uint64_t n = field->readCharacterCount(); n > 0; --n)
    field->receiveDeleteBackward();
  EXPECT_EQ(field->readText(), "");
  EXPECT_EQ(field->readCharacterCount(), 0u);
  field->closeKeyboard();
  // The field came from new, so the test drops that reference itself.
  field->dropReference();
}

TEST_F(LabelCorruption, ALongTextLaysOutWhole)
{
  std::string text;
  std::mt19937 random(7);
  const char* fragments[] = {"word ", "\xE4\xB8\x80", "\n", "\xC2\xA0", "x", "\xFF", "     "};
  while (text.size() < 40000)
    text += fragments[random() % 7];
  Label* label = bitmapLabel(text);
  label->applyDimensions(120, 0);
  label->readContentExtent();
  // One letter for each decoded code point, stray \xFF bytes included as replacements.
  EXPECT_EQ(label->readLetterCount(), static_cast<int>(labeltext::decodeUtf8Replacing(text).size()));
  EXPECT_GT(label->readLineCount(), 100);
}

} // namespace
} // namespace engine
