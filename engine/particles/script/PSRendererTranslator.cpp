/*
 * Turns a renderer object of the script into a renderer and hands it to the technique found in the
 * parent's context. The technique's material gives the texture path first, then the type word
 * picks the class to make, and the object's properties are applied to the new renderer. Material
 * settings follow, and the technique gets the renderer last. The property readers work through
 * PSPropertyReader, which checks a value before reading it, so a bad property leaves the
 * renderer's setting alone. Names that a reader does not list are passed over without a report.
 */
#include "engine/particles/script/PSRendererTranslator.h"

#include "engine/particles/PSBeamRender.h"
#include "engine/particles/PSBillboardRender.h"
#include "engine/particles/PSParticle3DModelRender.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSRibbonTrailRender.h"
#include "engine/particles/PSSolidRenders.h"
#include "engine/particles/script/PSMaterial.h"
#include "engine/particles/script/PSPropertyReader.h"
#include "engine/particles/script/PSScriptContext.h"

namespace engine
{

std::string PSRendererTranslator::textureFolderOf(const std::string& scriptPath)
{
  // Two cuts are made: /a/b/scripts/fire.pu loses the file name, then "scripts", which leaves
  // /a/b/ and gives /a/b/textures/. With a single "/", as in scripts/fire.pu, the second cut finds
  // nothing and the relative folder is returned.
  const std::size_t fileCut = scriptPath.rfind('/');
  if (fileCut == std::string::npos)
    return "textures/";
  const std::string folder = scriptPath.substr(0, fileCut);
  const std::size_t folderCut = folder.rfind('/');
  if (folderCut == std::string::npos)
    return "textures/";
  return folder.substr(0, folderCut + 1) + "textures/";
}

void PSRendererTranslator::translateNode(PSScriptCompiler* compiler, PSAbstractNode* node)
{
  PSObjectAbstractNode* object = asObjectNode(node);
  if (object == nullptr)
    return;
  // The member outlives the call. Without this reset, an unknown type word or an Entity without a
  // readable mesh would hand the previous object's renderer to this technique.
  render = nullptr;
  auto* technique =
      object->parent != nullptr ? psContextAs<PSParticleSystem3D>(object->parent->context) : nullptr;
  if (technique != nullptr)
  {
    // The material name is read at this moment, so the technique must have it before its renderer
    // object is translated.
    const PSMaterial* material = PSMaterialStore::shared()->findMaterial(technique->readMaterialName());
    // Stays empty when the material is not found; the renderer is then still made, with an empty
    // texture path.
    const std::string texturePath =
        material != nullptr ? textureFolderOf(object->sourceFile) + material->textureFileName : std::string();
    // Visits the property children in script order, so a repeated property is applied again and
    // the later value is set last. Children that are not properties are skipped.
    const auto eachProperty = [&](const auto& read)
    {
      for (auto& child : object->children)
        if (PSPropertyAbstractNode* property = asPropertyNode(child.get()))
          read(PSPropertyReader{*this, compiler, *property});
    };
    const std::string& type = object->name;
    if (type == "Billboard")
    {
      PSParticle3DQuadRender* billboard = PSParticle3DQuadRender::make(texturePath);
      render = billboard;
      if (billboard != nullptr)
        eachProperty([&](const PSPropertyReader& read) { readBillboardProperty(read, *billboard); });
    }
    else if (type == "Entity")
    {
      // Every readable "mesh_name" makes a renderer; the last one made is kept.
      eachProperty(
          [&](const PSPropertyReader& read)
          {
            std::string mesh;
            if (read.property.name != "mesh_name" || !read.text(mesh))
              return;
            const std::size_t dot = mesh.rfind('.');
            // Only the text after the last dot is replaced: ship.mesh becomes ship.c3b, and
            // ship.v2.mesh becomes ship.v2.c3b.
            const std::string model =
                (dot == std::string::npos ? std::string() : mesh.substr(0, dot + 1)) + "c3b";
            render = PSParticle3DModelRender::make(model, texturePath);
          });
    }
    else if (type == "Box")
    {
      render = PSParticle3DBoxRender::make(texturePath);
    }
    else if (type == "Sphere")
    {
      render = PSSphereRender::make(texturePath);
    }
    else if (type == "Beam")
    {
      PSBeamRender* beam = PSBeamRender::make(texturePath);
      render = beam;
      if (beam != nullptr)
        eachProperty([&](const PSPropertyReader& read) { readBeamProperty(read, *beam); });
    }
    else if (type == "RibbonTrail")
    {
      PSRibbonTrailRender* ribbon = PSRibbonTrailRender::make(texturePath);
      render = ribbon;
      if (ribbon != nullptr)
        eachProperty([&](const PSPropertyReader& read) { readRibbonTrailProperty(read, *ribbon); });
    }
    // These settings, typeName among them, come from or depend on a found material; without one
    // the renderer stays as it was made.
    if (render != nullptr && material != nullptr)
    {
      render->assignDepthTest(material->depthCheck);
      render->assignDepthWrite(material->depthWrite);
      render->assignBlendFactors(material->blend);
      render->typeName = object->name;
    }
    // Handed over last, so the technique receives a renderer that already has its properties and
    // material settings.
    if (render != nullptr)
      technique->assignRenderer(render);
  }
  // Written even when null, so that a node translated a second time, as the compiler's cached
  // nodes can be, does not keep the renderer of an earlier run.
  object->context = render;
}

void PSRendererTranslator::readBillboardProperty(const PSPropertyReader& read,
                                                 PSParticle3DQuadRender& billboard)
{
  const std::string& name = read.property.name;
  Vector3F vector;
  std::uint16_t count = 0;
  if (name == "billboard_type")
  {
    // The position in the list is the number stored, so the order of the words must match the
    // numbers the renderer uses: "point" is 0, "oriented_shape" is 3. An unlisted word gives -1
    // and is ignored.
    const int type = read.word({"point", "oriented_common", "oriented_self", "oriented_shape",
                                "perpendicular_common", "perpendicular_self"});
    if (type >= 0)
      billboard.assignBillboardType(type);
  }
  else if (name == "billboard_origin")
  {
    // Row by row from the top left: "center" is 4 and "bottom_right" is 8, so reordering the words
    // changes the stored origin.
    const int origin = read.word({"top_left", "top_center", "top_right", "center_left", "center",
                                  "center_right", "bottom_left", "bottom_center", "bottom_right"});
    if (origin >= 0)
      billboard.billboardOrigin = origin;
  }
  else if (name == "common_direction" || name == "common_up_vector")
  {
    // The conditional picks the member itself, not a copy, so the vector is assigned straight into
    // the renderer.
    if (read.vector3(vector))
      (name == "common_direction" ? billboard.commonDirection : billboard.commonUpVector) = vector;
  }
  else if (name == "texture_coords_rows" || name == "texture_coords_columns")
  {
    if (!read.index(count))
      return;
    if (name == "texture_coords_rows")
      billboard.assignTextureRows(count);
    else
      billboard.assignTextureColumns(count);
  }
  else if (name == "billboard_rotation_type")
  {
    // Stored by position as well: "texcoord" is 0, "vertex" is 1.
    const int type = read.word({"texcoord", "vertex"});
    if (type >= 0)
      billboard.rotationType = type;
  }
}

void PSRendererTranslator::readBeamProperty(const PSPropertyReader& read, PSBeamRender& beam)
{
  const std::string& name = read.property.name;
  float number = 0.0f;
  bool flag = false;
  std::uint32_t count = 0;
  // Several beam settings have two spellings, a general one and one with the beam prefix; both
  // lead to the same setter.
  if (isScriptWordOneOf(name, {"update_interval", "beam_update_interval"}))
  {
    if (read.number(number))
      beam.assignUpdateInterval(number);
  }
  else if (name == "beam_deviation")
  {
    if (read.number(number))
      beam.assignDeviation(number);
  }
  else if (isScriptWordOneOf(name, {"number_of_segments", "beam_number_segments"}))
  {
    if (read.count(count))
      beam.assignSegmentCount(count);
  }
  else if (name == "beam_jump_segments")
  {
    if (read.flag(flag))
      beam.assignJump(flag);
  }
  else if (name == "beam_texcoord_direction")
  {
    // The setter gets the list position: 0 for "tcd_u", 1 for "tcd_v".
    const int direction = read.word({"tcd_u", "tcd_v"});
    if (direction >= 0)
      beam.assignTexCoordDirection(direction);
  }
  else if (isScriptWordOneOf(name, {"use_vertex_colours", "beam_vertex_colours"}))
  {
    if (read.flag(flag))
      beam.assignUseVertexColours(flag);
  }
  else if (isScriptWordOneOf(name, {"max_elements", "beam_max_elements"}))
  {
    // Read with sizeCount, which refuses a negative number instead of letting it wrap into a huge
    // element count.
    if (read.sizeCount(count))
      beam.assignMaxElements(count);
  }
}

void PSRendererTranslator::readRibbonTrailProperty(const PSPropertyReader& read, PSRibbonTrailRender& ribbon)
{
  const std::string& name = read.property.name;
  float number = 0.0f;
  bool flag = false;
  std::uint32_t count = 0;
  Vector4F colour;
  if (isScriptWordOneOf(name, {"use_vertex_colours", "ribbontrail_vertex_colours"}))
  {
    if (read.flag(flag))
      ribbon.assignUseVertexColours(flag);
  }
  else if (isScriptWordOneOf(name, {"max_elements", "ribbontrail_max_elements"}))
  {
    // Refuses negative numbers, as for the beam's element limit.
    if (read.sizeCount(count))
      ribbon.assignMaxElements(count);
  }
  else if (name == "ribbontrail_length")
  {
    if (read.number(number))
      ribbon.assignTrailLength(number);
  }
  else if (name == "ribbontrail_width")
  {
    if (read.number(number))
      ribbon.assignTrailWidth(number);
  }
  else if (isScriptWordOneOf(name, {"random_initial_colour", "ribbontrail_random_initial_colour"}))
  {
    if (read.flag(flag))
      ribbon.assignRandomInitialColour(flag);
  }
  else if (isScriptWordOneOf(name, {"initial_colour", "ribbontrail_initial_colour"}))
  {
    // The reader clears colour before it checks the values, so the setter is called only after a
    // successful read; otherwise a bad line would set all zeros.
    if (read.colour(colour))
      ribbon.assignInitialColour(colour);
  }
  else if (isScriptWordOneOf(name, {"colour_change", "ribbontrail_colour_change"}))
  {
    if (read.colour(colour))
      ribbon.assignColourChange(colour);
  }
}

} // namespace engine
