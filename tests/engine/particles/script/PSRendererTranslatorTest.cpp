// The billboard renderer built from inline scripts: its texture path from the technique's material
// and the script's folder, its properties, unknown types and words skipped.
#include "engine/particles/script/PSRendererTranslator.h"
#include "engine/particles/PSBillboardRender.h"
#include "engine/particles/script/PSMaterial.h"

#include "tests/engine/particles/script/ScriptEffectRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using engine::PSParticle3DQuadRender;

class PSRendererTranslation : public pscripttest::ScriptEffectRig
{
protected:
  void SetUp() override
  {
    auto* flame = new engine::PSMaterial();
    flame->name = "renderer_test_flame";
    flame->textureFileName = "flame.png";
    flame->depthWrite = false;
    flame->blend = {engine::backend::BlendFactor::One, engine::backend::BlendFactor::One};
    engine::PSMaterialStore::shared()->addMaterial(flame);
    flame->dropReference();
  }

  PSParticle3DQuadRender* billboardOf(const std::string& body)
  {
    engine::PSParticleSystem3D* technique = translateTechnique(body);
    return technique != nullptr ? dynamic_cast<PSParticle3DQuadRender*>(technique->readRenderer()) : nullptr;
  }
};

TEST_F(PSRendererTranslation, TexturesLieBesideTheScriptsFolder)
{
  struct Case
  {
    const char* script;
    const char* folder;
  };
  for (const Case& c : {Case{"a/scripts/fire.pu", "a/textures/"}, Case{"fire.pu", "textures/"},
                        Case{"scripts/fire.pu", "textures/"}, Case{"/x/y/z/fire.pu", "/x/y/textures/"}})
  {
    EXPECT_EQ(engine::PSRendererTranslator::textureFolderOf(c.script), c.folder) << c.script;
  }
}

TEST_F(PSRendererTranslation, TheMaterialGivesTextureDepthAndBlend)
{
  PSParticle3DQuadRender* withMaterial =
      billboardOf("  material renderer_test_flame\n  renderer Billboard\n  {\n  }");
  ASSERT_NE(withMaterial, nullptr);
  EXPECT_EQ(withMaterial->textureFile, "textures/flame.png");
  EXPECT_EQ(withMaterial->typeName, "Billboard");
  EXPECT_FALSE(withMaterial->readDepthWrite());

  PSParticle3DQuadRender* without =
      billboardOf("  material no_such_material\n  renderer Billboard\n  {\n  }");
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->textureFile, "");
  EXPECT_EQ(without->typeName, "") << "without a material the type text stays empty";
}

TEST_F(PSRendererTranslation, BillboardPropertiesAreStored)
{
  struct Case
  {
    const char* property;
    std::function<void(const PSParticle3DQuadRender&)> check;
  };
  const Case cases[] = {
      {"billboard_type perpendicular_self",
       [](const PSParticle3DQuadRender& r)
       {
         EXPECT_EQ(r.billboardType, PSParticle3DQuadRender::PerpendicularSelf);
         EXPECT_FALSE(r.drawOverrides.cullingEnabled);
       }},
      {"billboard_type POINT",
       [](const PSParticle3DQuadRender& r) { EXPECT_TRUE(r.drawOverrides.cullingEnabled); }},
      {"billboard_type oriented_self\n billboard_type nonsense", [](const PSParticle3DQuadRender& r)
       { EXPECT_EQ(r.billboardType, PSParticle3DQuadRender::OrientedSelf); }},
      {"billboard_origin bottom_center", [](const PSParticle3DQuadRender& r)
       { EXPECT_EQ(r.billboardOrigin, PSParticle3DQuadRender::BottomCenter); }},
      {"billboard_origin middle", [](const PSParticle3DQuadRender& r) { EXPECT_EQ(r.billboardOrigin, 4); }},
      {"common_direction 1 0 0",
       [](const PSParticle3DQuadRender& r) { EXPECT_EQ(r.commonDirection.x, 1.0f); }},
      {"common_up_vector 0 0 1 1",
       [](const PSParticle3DQuadRender& r) { EXPECT_EQ(r.commonUpVector.y, 1.0f); }},
      {"texture_coords_rows 4",
       [](const PSParticle3DQuadRender& r)
       {
         EXPECT_EQ(r.textureRows, 4);
         EXPECT_EQ(r.rowStep, 0.25f);
       }},
      {"texture_coords_columns 65538",
       [](const PSParticle3DQuadRender& r) { EXPECT_EQ(r.textureColumns, 2); }},
      {"billboard_rotation_type vertex",
       [](const PSParticle3DQuadRender& r) { EXPECT_EQ(r.rotationType, PSParticle3DQuadRender::Vertex); }},
      {"sub_object\n {\n  billboard_type oriented_self\n }",
       [](const PSParticle3DQuadRender& r) { EXPECT_EQ(r.billboardType, PSParticle3DQuadRender::Point); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.property);
    PSParticle3DQuadRender* render =
        billboardOf(std::string("  renderer Billboard\n  {\n ") + c.property + "\n  }");
    ASSERT_NE(render, nullptr);
    c.check(*render);
  }
}

TEST_F(PSRendererTranslation, UnknownTypesLeaveTheRendererAsItWas)
{
  engine::PSParticleSystem3D* technique =
      translateTechnique("  renderer Billboard\n  {\n  }\n  renderer Light\n  {\n  }");
  ASSERT_NE(technique, nullptr);
  EXPECT_NE(dynamic_cast<PSParticle3DQuadRender*>(technique->readRenderer()), nullptr);
  EXPECT_EQ(translateTechnique("  renderer billboard\n  {\n  }")->readRenderer(), nullptr);
}

} // namespace
