// Armature data files come from mods: valid files of each form, cut at every length and damaged by
// a seeded generator, must read without faults; cut files add nothing, and what damaged files add
// builds an armature that plays.
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureAnimation.h"
#include "tests/support/SeededDamage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace editor;
using armatureformtest::BinaryFromJson;

std::string corruptionFixture(const std::string& name)
{
  return testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/armature/" + name);
}

// Besides damaged bytes, extreme numbers and deep nesting in the text forms.
class FormDamage : public testsupport::SeededDamage
{
public:
  using SeededDamage::SeededDamage;

  // A number of the text replaced by an extreme one.
  std::string number(const std::string& input)
  {
    static const char* const extremes[] = {
        "0",    "-1",    "2147483647", "-2147483648", "99999999999999999999",
        "1e39", "-1e39", "1e-45",      "NaN",         "255.99999999999"};
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < input.size(); ++i)
      if (std::isdigit(static_cast<unsigned char>(input[i])) &&
          (i == 0 || !std::isalnum(static_cast<unsigned char>(input[i - 1]))))
        starts.push_back(i);
    if (starts.empty())
      return input;
    const std::size_t at = starts[next() % starts.size()];
    std::size_t end = at;
    while (end < input.size() && (std::isdigit(static_cast<unsigned char>(input[end])) || input[end] == '.'))
      ++end;
    return input.substr(0, at) + extremes[next() % std::size(extremes)] + input.substr(end);
  }

  // Text inserted at a random place: an opening run that nests deeper than any reader should go.
  std::string nested(const std::string& input, const std::string& open, const std::string& close)
  {
    const std::size_t at = next() % (input.size() + 1);
    std::string run;
    const int depth = 50 + static_cast<int>(next() % 5000);
    for (int i = 0; i < depth; ++i)
      run += open;
    if (next() % 2 == 0)
      for (int i = 0; i < depth; ++i)
        run += close;
    return input.substr(0, at) + run + input.substr(at);
  }
};

class ArmatureFormCorruptionTest : public armatureformtest::FormFixture
{
protected:
  using Reader = std::function<void(const std::string&, ReadContext&)>;

  // Reads one input and reports whether it added anything; whatever it added is played, then unloaded.
  bool readAndPlay(const Reader& read, const std::string& input)
  {
    ReadContext context = contextFor("damaged/walker.data");
    read(input, context);
    const LoadedFileRecord& record = store().fileRecord("damaged/walker.data");
    const bool added = !record.armatureNames.empty() || !record.animationNames.empty() ||
                       !record.textureNames.empty() || !record.plistFiles.empty();
    if (AnimationData* animation = store().findAnimation("walker"))
    {
      for (const auto& [name, movement] : animation->movements)
      {
        for (const auto& [bone, frames] : movement->boneMovements)
        {
          EXPECT_LE(frames->frames.size(), input.size() + 1) << "frames beyond what the input holds";
        }
      }
    }
    if (store().findArmature("walker") != nullptr)
    {
      Armature* armature = Armature::make();
      armature->prepareWithName("walker");
      armature->readAnimation()->playMovement("walk", -1, -1);
      for (int step = 0; step < 3; ++step)
        armature->stepFrame(4.0f / 60.0f);
      pool->drain();
    }
    store().unloadFile("damaged/walker.data");
    return added;
  }

  void cutAtEveryLength(const Reader& read, const std::string& valid)
  {
    ASSERT_TRUE(readAndPlay(read, valid)) << "the fixture itself must read";
    for (std::size_t length = 0; length < valid.size(); ++length)
    {
      const std::string cut = valid.substr(0, length);
      // Only white space may follow the last closing mark of a text document.
      if (valid.find_first_not_of(" \r\n\t", length) == std::string::npos)
        continue;
      EXPECT_FALSE(readAndPlay(read, cut)) << "a file cut at " << length << " bytes added records";
    }
  }
};

TEST_F(ArmatureFormCorruptionTest, XmlFilesCutOrDamagedReadWithoutFaults)
{
  const Reader read = [](const std::string& text, ReadContext& context)
  { DataReaderHelper::readXmlText(text, context); };
  const std::string valid = corruptionFixture("walker.xml");
  cutAtEveryLength(read, valid);
  FormDamage damage(0xA17u);
  for (int i = 0; i < 300; ++i)
  {
    readAndPlay(read, damage.mutate(valid));
    readAndPlay(read, damage.number(valid));
  }
  for (int i = 0; i < 20; ++i)
    readAndPlay(read, damage.nested(valid, "<b name=\"body\">", "</b>"));
}

TEST_F(ArmatureFormCorruptionTest, JsonFilesCutOrDamagedReadWithoutFaults)
{
  const Reader read = [](const std::string& text, ReadContext& context)
  { DataReaderHelper::readJsonText(text, context); };
  const std::string valid = corruptionFixture("walker.exportjson");
  cutAtEveryLength(read, valid);
  FormDamage damage(0x15u);
  for (int i = 0; i < 300; ++i)
  {
    readAndPlay(read, damage.mutate(valid));
    readAndPlay(read, damage.number(valid));
  }
  for (int i = 0; i < 20; ++i)
    readAndPlay(read, damage.nested(valid, "[{\"frame_data\":", "}]"));
}

TEST_F(ArmatureFormCorruptionTest, BinaryFilesCutOrDamagedReadWithoutFaults)
{
  const Reader read = [](const std::string& bytes, ReadContext& context)
  { DataReaderHelper::readBinaryDocument(bytes, context); };
  const std::string json = corruptionFixture("walker-binary.json");
  FormDamage damage(0xC5Bu);
  for (const bool compressed : {false, true})
  {
    SCOPED_TRACE(compressed);
    const std::string valid = BinaryFromJson::bytes(json, compressed);
    for (std::size_t length = 0; length < valid.size(); ++length)
      EXPECT_FALSE(readAndPlay(read, valid.substr(0, length))) << length;
    ASSERT_TRUE(readAndPlay(read, valid));
    for (int i = 0; i < (compressed ? 100 : 500); ++i)
      readAndPlay(read, damage.mutate(valid));
  }
  // Text values damaged before the document is written: every number of the fixture in turn.
  for (int i = 0; i < 100; ++i)
    readAndPlay(read, BinaryFromJson::bytes(damage.number(json)));
}

} // namespace
