// Loading the hand-written layout sources of tests/fixtures/editor through the converter and the
// loader, with the files they name written into the test's bundle.
#pragma once

#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/support/TempFolder.h"

#include <string>

namespace editortest
{

class ContentReaderFixture : public EditorFixture
{
protected:
  static std::string fixtureSource(const std::string& name)
  {
    return testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/editor/" + name);
  }

  // The root of a layout source converted and loaded; the log of the load in *log when asked.
  engine::Node* loadSource(const std::string& source, std::string* log = nullptr)
  {
    const std::vector<std::uint8_t> bytes = convert(source);
    engine::Node* root = nullptr;
    const std::string text = testsupport::capturedLog(
        [&] { root = engine::LayoutLoader::singleton()->makeNodeFromCsbData(dataOf(bytes)); });
    if (log != nullptr)
    {
      *log = text;
    }
    return root;
  }

  static engine::Node* childNamed(engine::Node* parent, const std::string& name)
  {
    for (engine::Node* child : parent->readChildren())
    {
      if (child->readName() == name)
      {
        return child;
      }
    }
    return nullptr;
  }

  // A copy of a file of the fixtures folder in the bundle.
  void copyFixture(const std::string& from, const std::string& to)
  {
    writeBytes(to, testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/" + from));
  }
};

} // namespace editortest
