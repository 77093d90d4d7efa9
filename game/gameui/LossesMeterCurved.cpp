/*
 * Draws the meter as a fan of textured triangles that uncovers part of a curved image. The
 * constructor derives the angles, builds full arcs for the main and the highlight sprite, and
 * attaches both to the layout only when every step has succeeded. update() takes a sprite without
 * a parent as the sign of a failed set-up and does nothing. Otherwise it has fillArc() rebuild the
 * triangles and showMesh() hand them to the sprite.
 */
#include "game/gameui/LossesMeterCurved.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/PolygonMesh.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Layout.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/staticmodel/Mod.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gameui
{

namespace
{

constexpr float kArcPi = std::numbers::pi_v<float>;
// Each fan triangle spans at most 8 degrees.
constexpr float kArcStep = 0.13962634f;
const engine::ByteRGBA kArcWhite{255, 255, 255, 255};
const engine::ByteRGBA kArcOrange{255, 150, 0, 255};

// The extra reference keeps the sprite alive while it has no parent, which lasts for good if the
// constructor returns early.
engine::Sprite* retainedEmptySprite()
{
  engine::Sprite* sprite = engine::Sprite::make();
  if (sprite != nullptr)
  {
    sprite->addReference();
  }
  return sprite;
}

} // namespace

LossesMeterCurved::LossesMeterCurved(const art::Frames& frames, engine::ui::Layout& parent, int index,
                                     int direction, bool ownSide, const staticmodel::Mod& mod, float offsetX,
                                     float offsetY)
    : ownSide_(ownSide)
{
  (void)index;
  (void)direction;
  (void)offsetX;
  (void)offsetY;
  mainSprite_ = retainedEmptySprite();
  highlightSprite_ = retainedEmptySprite();
  const staticmodel::LossesMeterDefinition* definition = mod.lossesMeterAt(ownSide ? 0 : 1);
  if (definition == nullptr || mainSprite_ == nullptr || highlightSprite_ == nullptr)
  {
    return;
  }
  const std::string mainImage = ownSide ? "losses-meter-friendly.png" : "losses-meter-enemy.png";
  const std::string highlightImage =
      ownSide ? "losses-meter-friendly-highlight.png" : "losses-meter-enemy-highlight.png";
  radius_ = 2.0f * definition->radius;
  // The definition gives degrees, the trigonometry needs radians: 90 becomes about 1.571.
  startAngle_ = definition->startAngle / 180.0f * kArcPi;
  endAngle_ = definition->endAngle / 180.0f * kArcPi;

  engine::Director* director = engine::Director::readExisting();
  engine::TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  engine::Texture2D* texture = cache != nullptr ? cache->textureForFile(mainImage) : nullptr;
  if (texture == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "LossesMeterCurved: Missing texture %s", mainImage.c_str());
    return;
  }
  const float w = static_cast<float>(texture->pixelWidth());
  const float h = static_cast<float>(texture->pixelHeight());
  // Measured before the swap below, from the directions as the definition orders them.
  span_ = gamerules::angleBetween(engine::Vector2F(std::cos(startAngle_), std::sin(startAngle_)),
                                  engine::Vector2F(std::cos(endAngle_), std::sin(endAngle_)));
  // After the swap endAngle_ holds the definition's start angle for the player's side. fillArc()
  // counts down from it, while the other side counts up from startAngle_.
  if (ownSide_)
  {
    std::swap(startAngle_, endAngle_);
  }
  for (auto [mesh, name] : {std::pair{&mainMesh_, mainImage}, std::pair{&highlightMesh_, highlightImage}})
  {
    mesh->width = w;
    mesh->height = h;
    mesh->fileName = name;
  }
  fillArc(mainMesh_, kArcWhite, 0.0f, 1.0f);
  fillArc(highlightMesh_, kArcOrange, 0.0f, 1.0f);
  for (auto [sprite, mesh] :
       {std::pair{mainSprite_, &mainMesh_}, std::pair{highlightSprite_, &highlightMesh_}})
  {
    std::vector<engine::ColourTexVertex> vertices = mesh->vertices;
    std::vector<uint16_t> indices = mesh->indices;
    engine::PolygonMesh polygon;
    polygon.assignTriangles(vertices.data(), indices.data(), static_cast<uint32_t>(vertices.size()),
                            static_cast<uint32_t>(indices.size()));
    polygon.rect = engine::Box2F(0.0f, 0.0f, w, h);
    polygon.fileName = mesh->fileName;
    if (!sprite->prepareFromPolygon(polygon, kRoom))
    {
      logger_log(LOG_LEVEL_WARNING, "LossesMeterCurved: Missing texture %s", mesh->fileName.c_str());
      // Returning here skips the attachment below, so the meter stays out of the layout and
      // update() leaves it alone.
      mainMesh_.vertices.clear();
      return;
    }
  }
  const engine::Extent2F content = mainSprite_->readContentExtent();
  // With content 100 wide and a scale of 2, the player's meter is centred at x 50 and the other at
  // 250.
  const float x = ownSide_ ? content.width * 0.5f : content.width * (frames.scale() + 0.5f);
  for (engine::Sprite* sprite : {mainSprite_, highlightSprite_})
  {
    sprite->assignPositionXY(x, content.height * 0.5f);
    parent.attachChild(sprite);
  }
}

// Drops only the references taken in retainedEmptySprite(); the sprites are not detached from the
// layout.
LossesMeterCurved::~LossesMeterCurved()
{
  for (engine::Sprite* sprite : {mainSprite_, highlightSprite_})
  {
    if (sprite != nullptr)
    {
      sprite->dropReference();
    }
  }
}

// Rebuilds the mesh for the part of the span between two fractions, 0 being the definition's start
// angle on either side. For the player's side with that angle at 180 degrees and a span of 90, the
// fractions 0 to 0.75 cover 112.5 to 180 degrees.
void LossesMeterCurved::fillArc(Mesh& mesh, const engine::ByteRGBA& colour, float from, float to) const
{
  mesh.vertices.clear();
  mesh.indices.clear();
  const float w = mesh.width;
  const float h = mesh.height;
  float cx = 0.0f;
  float lower = 0.0f;
  float upper = 0.0f;
  if (ownSide_)
  {
    // The player's arc is centred on the image's right edge, the other on its left edge.
    cx = w;
    lower = endAngle_ - span_ * to;
    upper = endAngle_ - span_ * from;
  }
  else
  {
    lower = startAngle_ + span_ * from;
    upper = startAngle_ + span_ * to;
  }
  // Puts the highest point of the circle level with the image's top edge.
  const float cy = h - radius_;
  // Full turns are added only when upper lies below lower. Equal angles are left alone, so an
  // empty range yields no triangles instead of a whole circle.
  for (int wrap = 0; wrap < 2 && upper < lower; ++wrap)
  {
    upper += 2.0f * kArcPi;
  }
  auto vertex = [&](float x, float y)
  {
    engine::ColourTexVertex v;
    v.x = x;
    v.y = y;
    v.z = 0.0f;
    v.r = colour.r;
    v.g = colour.g;
    v.b = colour.b;
    v.a = colour.a;
    v.u = w > 0.0f ? x / w : 0.0f;
    // Positions count up from the bottom edge and v runs the other way: y = h gives 0 and y = 0
    // gives 1.
    v.v = h > 0.0f ? 1.0f - y / h : 0.0f;
    mesh.vertices.push_back(v);
  };
  int triangles = 0;
  for (float a = lower; a < upper && triangles < kMaxTriangles; a += kArcStep)
  {
    // The last triangle is cut at the end of the range: 20 degrees become steps of 8, 8 and 4.
    const float b = std::min(upper, a + kArcStep);
    vertex(cx, cy);
    vertex(cx + radius_ * std::cos(a), cy + radius_ * std::sin(a));
    vertex(cx + radius_ * std::cos(b), cy + radius_ * std::sin(b));
    const auto k = static_cast<uint16_t>(triangles);
    // Every triangle adds three vertices, but all centres are equal, so each one refers to vertex
    // 0. The third triangle uses 0, 7 and 8.
    mesh.indices.insert(mesh.indices.end(),
                        {0, static_cast<uint16_t>(3 * k + 1), static_cast<uint16_t>(3 * k + 2)});
    ++triangles;
  }
}

// The rect remains the whole image whatever the arc covers; the triangles alone decide what is
// seen.
void LossesMeterCurved::showMesh(engine::Sprite& sprite, Mesh& mesh)
{
  engine::PolygonMesh polygon;
  polygon.assignTriangles(mesh.vertices.data(), mesh.indices.data(),
                          static_cast<uint32_t>(mesh.vertices.size()),
                          static_cast<uint32_t>(mesh.indices.size()));
  polygon.rect = engine::Box2F(0.0f, 0.0f, mesh.width, mesh.height);
  polygon.fileName = mesh.fileName;
  sprite.assignPolygonMesh(polygon);
}

void LossesMeterCurved::update(float lostFraction, float threshold)
{
  // Built only when both sprites carry a polygon of their own.
  if (mainSprite_ == nullptr || highlightSprite_ == nullptr || mainSprite_->readParent() == nullptr)
  {
    return;
  }
  // A fraction outside 0..1 would wrap the arc round the circle.
  const float lost = std::clamp(lostFraction, 0.0f, 1.0f);
  // The white arc is the strength that is left: with 0.25 lost it covers the first three quarters
  // of the span.
  fillArc(mainMesh_, kArcWhite, 0.0f, 1.0f - lost);
  showMesh(*mainSprite_, mainMesh_);
  // A side that has lost everything has no triangles left, so its sprite is hidden.
  mainSprite_->assignVisibility(!mainMesh_.vertices.empty());
  if (threshold < 0.0f)
  {
    highlightSprite_->assignVisibility(false);
    return;
  }
  highlightSprite_->assignVisibility(true);
  // The band is 0.03 of the span wide and centred where the white arc ends when losses equal the
  // limit. A limit of 0.4 gives 0.585 to 0.615, around 0.6.
  fillArc(highlightMesh_, kArcOrange, 1.0f - threshold - 0.015f, 1.0f - threshold + 0.015f);
  showMesh(*highlightSprite_, highlightMesh_);
}

} // namespace gameui
