// Damaged model files built into 3D sprites and drawn: whatever the readers accept, the sprite's
// meshes, skins, materials and attachment nodes are built and drawn without a fault (the sanitizers
// watch); whatever they refuse gives no sprite.
#include "engine/models3d/Sprite3D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "tests/engine/models3d/ModelTestRig.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

using namespace engine;

class Sprite3DCorruption : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
    engineutil::assignDataRefusalSink([](const std::string&) {});
  }
  void TearDown() override
  {
    pool.drain();
    engineutil::assignDataRefusalSink({});
    DirectorFixture::TearDown();
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
  }

  // Builds and draws a sprite of the bytes; each input gets its own path, since built models are
  // kept per path.
  void buildAndDraw(const std::string& bytes, const std::string& extension)
  {
    const std::string path = folder.writeFile("damaged" + std::to_string(counter++) + extension, bytes);
    if (Sprite3D* sprite = Sprite3D::makeFromFile(path))
    {
      sprite->emitDrawCommands(director->readRenderer(), Matrix4F(), 0);
      sprite->refreshMaterials(true);
      sprite->emitDrawCommands(director->readRenderer(), Matrix4F(), 0);
      director->readRenderer()->drawQueuedCommands();
    }
    pool.drain();
  }

  std::string fixtureBytes(const std::string& name) const
  {
    return testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/models3d/" + name);
  }

  DeferredReleasePool pool{"sprite corruption"};
  testsupport::TempFolder folder{"sprite3d-corruption"};
  int counter = 0;
};

TEST_F(Sprite3DCorruption, TruncatedAndMutatedModelsBuildAndDrawSafely)
{
  std::mt19937 random(20261215);
  for (const char* name : {"skinned_arm.c3t", "two_shapes.obj"})
  {
    SCOPED_TRACE(name);
    const std::string bytes = fixtureBytes(name);
    ASSERT_FALSE(bytes.empty());
    const std::string extension = std::string(name).substr(std::string(name).rfind('.'));
    for (std::size_t length = 0; length < bytes.size(); ++length)
      buildAndDraw(bytes.substr(0, length), extension);
    for (int round = 0; round < 400; ++round)
    {
      std::string damaged = bytes;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i)
      {
        const std::size_t at = random() % damaged.size();
        // Digits become other digits, so numbers (counts, indices) change while the text still reads.
        if (damaged[at] >= '0' && damaged[at] <= '9')
          damaged[at] = static_cast<char>('0' + random() % 10);
        else
          damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
      }
      buildAndDraw(damaged, extension);
    }
  }
}

} // namespace
