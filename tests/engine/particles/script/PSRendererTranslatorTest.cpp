// Renderers built from inline scripts: the billboard's texture path from the technique's material
// and the script's folder, each type's properties, unknown types and words skipped.
#include "engine/particles/script/PSRendererTranslator.h"
#include "engine/particles/PSBeamRender.h"
#include "engine/particles/PSBillboardRender.h"
#include "engine/particles/PSParticle3DModelRender.h"
#include "engine/particles/PSRibbonTrailRender.h"
#include "engine/particles/PSSolidRenders.h"
#include "engine/particles/script/PSMaterial.h"

#include "tests/engine/particles/script/ScriptEffectRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using engine::PSParticle3DQuadRender;

// Puts a known material in the shared store and translates whole technique bodies. Unlike a helper
// that takes only a property list, these take the full text, because a test may need a material
// line in front of the renderer block.
class PSRendererTranslation : public pscripttest::ScriptEffectRig
{
protected:
  // This runs before each test, so a material of the same name is handed to the process-wide store
  // again every time. The tests find it by that name through the material line in their scripts.
  void SetUp() override
  {
    auto* flame = new engine::PSMaterial();
    flame->name = "renderer_test_flame";
    flame->textureFileName = "flame.png";
    flame->depthWrite = false;
    // One and One add the source colour to what is already drawn, which is additive blending.
    flame->blend = {engine::backend::BlendFactor::One, engine::backend::BlendFactor::One};
    engine::PSMaterialStore::shared()->addMaterial(flame);
    // Gives up the reference that came with new. From here on the store's own reference keeps the
    // material alive.
    flame->dropReference();
  }

  PSParticle3DQuadRender* billboardOf(const std::string& body)
  {
    return rendererOf<PSParticle3DQuadRender>(body);
  }

  // Null covers three outcomes: no technique, no renderer, or a renderer of another class. Tests
  // that expect null therefore accept any of them.
  template <typename Render> Render* rendererOf(const std::string& body)
  {
    engine::PSParticleSystem3D* technique = translateTechnique(body);
    return technique != nullptr ? dynamic_cast<Render*>(technique->readRenderer()) : nullptr;
  }
};

TEST_F(PSRendererTranslation, TexturesLieBesideTheScriptsFolder)
{
  struct Case
  {
    const char* script;
    const char* folder;
  };
  // The file name is cut off, then the last folder, and textures/ is added to what remains. The
  // folder's name plays no part: /x/y/z/fire.pu loses z and gives /x/y/textures/. With no folder
  // above, the result is the relative textures/.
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
  // The material supplies only flame.png; the folder in front is worked out from the script's
  // path.
  EXPECT_EQ(withMaterial->textureFile, "textures/flame.png");
  EXPECT_EQ(withMaterial->typeName, "Billboard");
  EXPECT_FALSE(withMaterial->readDepthWrite());

  PSParticle3DQuadRender* without =
      billboardOf("  material no_such_material\n  renderer Billboard\n  {\n  }");
  ASSERT_NE(without, nullptr);
  // An unknown material does not stop the renderer from being made. It just has no texture to
  // load.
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
  // Refused values show up as the initial state: middle leaves the origin at 4, and an up vector
  // with four values leaves y at 1. The column count is kept in 16 bits, so 65538 becomes 65538 -
  // 65536 = 2. The type inside the nested sub_object block does not reach the renderer around it.
  const Case cases[] = {
      {"billboard_type perpendicular_self",
       [](const PSParticle3DQuadRender& r)
       {
         EXPECT_EQ(r.billboardType, PSParticle3DQuadRender::PerpendicularSelf);
         // Choosing this billboard type also turns culling off, so the type property changes draw
         // state as well as its own field.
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
         // The step is derived from the row count, 1 / 4 = 0.25, and must be updated whenever the
         // count is.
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
  // Light makes no renderer, and the Billboard set just before it must not be cleared by the
  // failed attempt.
  engine::PSParticleSystem3D* technique =
      translateTechnique("  renderer Billboard\n  {\n  }\n  renderer Light\n  {\n  }");
  ASSERT_NE(technique, nullptr);
  EXPECT_NE(dynamic_cast<PSParticle3DQuadRender*>(technique->readRenderer()), nullptr);
  EXPECT_EQ(translateTechnique("  renderer billboard\n  {\n  }")->readRenderer(), nullptr);
}

TEST_F(PSRendererTranslation, SolidAndModelRenderersAreMadeByTheirWords)
{
  // billboard_type means nothing to a box and is passed over. The material's texture path and the
  // type word are stored just as for a billboard.
  auto* box = rendererOf<engine::PSParticle3DBoxRender>(
      "  material renderer_test_flame\n  renderer Box\n  {\n   billboard_type oriented_self\n  }");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->textureFile, "textures/flame.png");
  EXPECT_EQ(box->typeName, "Box");
  EXPECT_NE(rendererOf<engine::PSSphereRender>("  renderer Sphere\n  {\n  }"), nullptr);

  struct Case
  {
    const char* body;
    const char* model; // null: no renderer
  };
  // The text after the last dot is replaced by c3b, so a.b.mesh keeps its inner dot and becomes
  // a.b.c3b. Without a dot nothing of the name is kept and only c3b remains. A second mesh_name
  // wins over the first, and a block with no mesh name gives no renderer at all.
  for (const Case& c :
       {Case{"mesh_name rock.mesh", "rock.c3b"}, Case{"mesh_name a.b.mesh", "a.b.c3b"},
        Case{"mesh_name rock", "c3b"}, Case{"mesh_name first.mesh\n mesh_name second.mesh", "second.c3b"},
        Case{"sorting true", nullptr}})
  {
    SCOPED_TRACE(c.body);
    auto* entity = rendererOf<engine::PSParticle3DModelRender>(std::string("  renderer Entity\n  {\n ") +
                                                               c.body + "\n  }");
    if (c.model == nullptr)
    {
      EXPECT_EQ(entity, nullptr);
      // There is no renderer to inspect in this case, so the checks below have to be skipped.
      continue;
    }
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->readModelFile(), c.model);
  }
}

TEST_F(PSRendererTranslation, BeamPropertiesAreStored)
{
  struct Case
  {
    const char* property;
    std::function<void(const engine::PSBeamRender&)> check;
  };
  // A segment count of 500 is cut to 100, while 5 is stored as given. For the switch, yes does not
  // count as true. The unlisted word sideways leaves the direction at 1, and two values for the
  // maximum leave it at its initial 10.
  const Case cases[] = {
      {"update_interval 0.5", [](const engine::PSBeamRender& r) { EXPECT_EQ(r.updateInterval, 0.5f); }},
      {"beam_update_interval 0.25",
       [](const engine::PSBeamRender& r) { EXPECT_EQ(r.updateInterval, 0.25f); }},
      {"beam_deviation 12", [](const engine::PSBeamRender& r) { EXPECT_EQ(r.deviation, 12.0f); }},
      {"number_of_segments 5", [](const engine::PSBeamRender& r) { EXPECT_EQ(r.segmentCount, 5u); }},
      {"beam_number_segments 500", [](const engine::PSBeamRender& r) { EXPECT_EQ(r.segmentCount, 100u); }},
      {"beam_jump_segments true", [](const engine::PSBeamRender& r) { EXPECT_TRUE(r.jumpSegments); }},
      {"beam_jump_segments yes", [](const engine::PSBeamRender& r) { EXPECT_FALSE(r.jumpSegments); }},
      {"beam_texcoord_direction tcd_u",
       [](const engine::PSBeamRender& r) { EXPECT_EQ(r.texCoordDirection, 0); }},
      {"beam_texcoord_direction sideways",
       [](const engine::PSBeamRender& r) { EXPECT_EQ(r.texCoordDirection, 1); }},
      {"beam_vertex_colours true", [](const engine::PSBeamRender& r) { EXPECT_TRUE(r.useVertexColours); }},
      {"max_elements 30", [](const engine::PSBeamRender& r) { EXPECT_EQ(r.maxElements, 30u); }},
      {"beam_max_elements 7 8", [](const engine::PSBeamRender& r) { EXPECT_EQ(r.maxElements, 10u); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.property);
    auto* beam =
        rendererOf<engine::PSBeamRender>(std::string("  renderer Beam\n  {\n ") + c.property + "\n  }");
    // A new beam is translated for each row, so a value left unchanged is the renderer's initial
    // one and not a leftover from an earlier row.
    ASSERT_NE(beam, nullptr);
    c.check(*beam);
  }
}

TEST_F(PSRendererTranslation, RibbonTrailPropertiesAreStored)
{
  using Ribbon = engine::PSRibbonTrailRender;
  struct Case
  {
    const char* property;
    std::function<void(const Ribbon&)> check;
  };
  const Case cases[] = {
      {"use_vertex_colours false", [](const Ribbon& r) { EXPECT_FALSE(r.useVertexColours); }},
      {"ribbontrail_max_elements 12", [](const Ribbon& r) { EXPECT_EQ(r.maxElements, 12u); }},
      {"ribbontrail_length 50",
       [](const Ribbon& r)
       {
         EXPECT_EQ(r.trailLength, 50.0f);
         // Length and width each have a flag that records whether the script gave them. Setting
         // one must not mark the other, which the next line checks.
         EXPECT_TRUE(r.trailLengthSet);
         EXPECT_FALSE(r.trailWidthSet);
       }},
      {"ribbontrail_width 3",
       [](const Ribbon& r)
       {
         EXPECT_EQ(r.trailWidth, 3.0f);
         EXPECT_TRUE(r.trailWidthSet);
       }},
      {"random_initial_colour false", [](const Ribbon& r) { EXPECT_FALSE(r.randomInitialColour); }},
      {"ribbontrail_initial_colour 1 0 0 1",
       [](const Ribbon& r)
       {
         EXPECT_EQ(r.initialColour.x, 1.0f);
         // A new ribbon has 1 in this component, as the row with three values shows, so the 0 here
         // can only have come from the script.
         EXPECT_EQ(r.initialColour.y, 0.0f);
       }},
      {"initial_colour 0 0 0", [](const Ribbon& r)
       { EXPECT_EQ(r.initialColour.y, 1.0f) << "three values leave the colour as it was"; }},
      {"colour_change 0.1 0.2 0.3 0.4", [](const Ribbon& r) { EXPECT_FLOAT_EQ(r.colourChange.w, 0.4f); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.property);
    // The property is set inside a RibbonTrail block with no material line, so these values do not
    // depend on the material added in SetUp.
    auto* ribbon = rendererOf<Ribbon>(std::string("  renderer RibbonTrail\n  {\n ") + c.property + "\n  }");
    ASSERT_NE(ribbon, nullptr);
    c.check(*ribbon);
  }
}

} // namespace
