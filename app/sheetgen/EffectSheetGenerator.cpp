// Draws the sample mod's effect art: muzzle flashes, impact and miss animations, the puff that dust
// trails drop, the windows' busy spinner, and the texture of the 2D smoke particles.
//   tarvel-effectgen <art folder>
// writes, for every effect animation "name/", the page <art folder>/name/name.png and the property
// list <art folder>/name/name.plist naming its frames name/0000.png, name/0001.png, ...; and the
// particle texture <art folder>/effects/smoke-puff.png. Flashes point up the frame (the way a unit facing up
// the map fires) from its centre; clouds and sprays spread from the centre and fade as they play.
#include "app/sheetgen/SheetDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace sheetgen;

struct Rgba
{
  float r, g, b, a;
};

constexpr Rgba none{0, 0, 0, 0};
constexpr float pi = 3.14159265f;

// What an effect frame shows at a point (frame pixels from the centre, y up), for a phase of 0 to 1.
using Shade = std::function<Rgba(float x, float y, float phase)>;

struct Effect
{
  std::string name; // "name/" as the art information lists it
  int frames;
  int width;
  int height;
  Shade shade;
  // A looping animation's last frame leads back into its first, so its phases stop one step short of
  // 1; a one-shot effect's last frame is its end (phase 1).
  bool loops = false;
};

float smooth(float edge0, float edge1, float v)
{
  const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Rgba mix(Rgba a, Rgba b, float t)
{
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A tongue of fire from the centre up the frame: hot core, orange rim, a thin smoke tail that
// lingers, all shrinking and fading with the phase.
Shade flash(float length, float width, Rgba core, Rgba rim)
{
  return [=](float x, float y, float phase) -> Rgba
  {
    const float grow = phase < 0.25f ? phase / 0.25f : 1.0f;
    const float fade = 1.0f - smooth(0.2f, 1.0f, phase);
    const float reach = length * (0.5f + 0.5f * grow);
    if (y < -2.0f || y > reach)
      return none;
    const float along = std::max(y, 0.0f) / reach;
    const float half =
        width * (0.35f + 0.65f * std::sin(pi * std::min(along * 1.1f, 1.0f))) * (1.0f - 0.5f * along);
    const float d = std::fabs(x) / std::max(half, 0.01f);
    if (d > 1.0f)
      return none;
    Rgba colour = mix(core, rim, smooth(0.2f, 0.9f, d + along * 0.5f));
    colour.a *= fade * (1.0f - smooth(0.8f, 1.0f, d));
    return colour;
  };
}

// Puffs spread from the centre, growing and fading; seeds place the puffs.
Shade cloud(Rgba colour, float radius, int puffs, float spread)
{
  return [=](float x, float y, float phase) -> Rgba
  {
    float cover = 0.0f;
    for (int k = 0; k < puffs; ++k)
    {
      const float angle = 2 * pi * static_cast<float>(k) / static_cast<float>(puffs) + 0.7f;
      const float out = spread * (0.3f + 0.7f * phase) * (k % 2 == 0 ? 1.0f : 0.6f);
      const float cx = std::cos(angle) * out;
      const float cy = std::sin(angle) * out * 0.6f + phase * 2.0f;
      const float r = radius * (0.5f + 0.5f * phase);
      const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      cover = std::max(cover, 1.0f - smooth(r * 0.6f, r, d));
    }
    Rgba out = colour;
    out.a *= cover * (1.0f - smooth(0.5f, 1.0f, phase));
    return out;
  };
}

// Chips flying out from the centre in fixed directions, falling a little.
Shade spray(Rgba colour, int chips, float reach, float size)
{
  return [=](float x, float y, float phase) -> Rgba
  {
    for (int k = 0; k < chips; ++k)
    {
      const float angle = pi * (0.1f + 0.8f * static_cast<float>(k) / static_cast<float>(chips - 1));
      const float out = reach * phase * (k % 3 == 0 ? 1.0f : 0.75f);
      const float cx = std::cos(angle) * out;
      const float cy = std::sin(angle) * out - 10.0f * phase * phase;
      if (std::fabs(x - cx) < size && std::fabs(y - cy) < size)
      {
        Rgba c = colour;
        c.a *= 1.0f - smooth(0.6f, 1.0f, phase);
        return c;
      }
    }
    return none;
  };
}

// A bright ball at first, then smoke.
Shade burst(Rgba fire, Rgba smoke, float radius)
{
  const Shade smokeCloud = cloud(smoke, radius * 0.8f, 6, radius * 0.7f);
  return [=](float x, float y, float phase) -> Rgba
  {
    const float d = std::sqrt(x * x + y * y);
    const float ball = radius * std::min(1.0f, phase * 4.0f);
    Rgba c = smokeCloud(x, y, phase);
    if (phase < 0.5f && d < ball)
    {
      Rgba f = fire;
      f.a *= 1.0f - smooth(0.2f, 0.5f, phase);
      c = mix(c, f, f.a);
      c.a = std::max(c.a, f.a);
    }
    return c;
  };
}

// A ring of dots around the centre with a bright head going round clockwise (one turn over the
// animation) and a tail that fades behind it; the colour of the windows' text.
Shade spinner(Rgba colour, int dots, float ring, float dot)
{
  return [=](float x, float y, float phase) -> Rgba
  {
    const float head = phase * static_cast<float>(dots);
    for (int k = 0; k < dots; ++k)
    {
      // Dot 0 at the top, the others clockwise.
      const float angle = pi / 2 - 2 * pi * static_cast<float>(k) / static_cast<float>(dots);
      const float cx = std::cos(angle) * ring;
      const float cy = std::sin(angle) * ring;
      const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      if (d < dot + 1.0f)
      {
        const float age =
            std::fmod(head - static_cast<float>(k) + static_cast<float>(dots), static_cast<float>(dots)) /
            static_cast<float>(dots);
        Rgba c = colour;
        c.a *= (1.0f - 0.85f * age) * (1.0f - smooth(dot - 0.5f, dot + 1.0f, d));
        return c;
      }
    }
    return none;
  };
}

std::vector<Effect> effects()
{
  const Rgba white{255, 250, 220, 255};
  const Rgba orange{250, 150, 40, 230};
  const Rgba dirt{120, 88, 52, 230};
  const Rgba stone{150, 150, 156, 255};
  const Rgba dust{200, 184, 150, 170};
  const Rgba smoke{120, 120, 124, 190};
  return {
      {"musket-flash/", 6, 16, 32, flash(13, 4, white, orange)},
      {"rifle-flash/", 6, 14, 28, flash(11, 3, white, orange)},
      {"cannon-flash/", 8, 32, 48, flash(22, 9, white, orange)},
      {"dirt-splash/", 8, 32, 32, spray(dirt, 9, 13, 1.6f)},
      {"stone-chips/", 6, 28, 28, spray(stone, 7, 11, 1.2f)},
      {"melee-dust/", 8, 40, 28, cloud(dust, 7, 5, 11)},
      {"shell-burst/", 10, 40, 40, burst(orange, smoke, 12)},
      {"dust-puff/", 2, 16, 16, cloud(dust, 7, 3, 2.0f)},
      {"spinner/", 12, 32, 32, spinner({240, 232, 210, 255}, 12, 11, 2.4f), true},
  };
}

// The effect's shade as a frame shader: frame pixels (y downwards) to the shade's centred, y-up
// coordinates, colour channels rounded and alpha clamped.
Shader effectShader(const Shade& shade, int width, int height, float phase)
{
  return [=](float x, float y) -> Colour
  {
    const Rgba c = shade(x - width / 2.0f, height / 2.0f - y, phase);
    const auto channel = [](float v)
    { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
  };
}

bool writeEffect(const Effect& effect, const std::string& folder)
{
  std::vector<Frame> frames;
  for (int k = 0; k < effect.frames; ++k)
  {
    const int steps = effect.loops ? effect.frames : effect.frames - 1;
    const float phase = steps > 0 ? static_cast<float>(k) / static_cast<float>(steps) : 0.0f;
    frames.emplace_back(effect.name + paddedNumber(k, 4) + ".png", effect.width, effect.height,
                        effectShader(effect.shade, effect.width, effect.height, phase));
  }
  // One row of frames.
  const std::string base = effect.name.substr(0, effect.name.size() - 1);
  return writeSheet(folder + "/" + base, base, base, frames, {effect.frames * (effect.width + 2) + 2});
}

// A soft white disc for the 2D particles, which tint it.
bool writeParticleTexture(const std::string& folder)
{
  constexpr int size = 32;
  const Shade disc = [](float x, float y, float) -> Rgba
  {
    const float d = std::sqrt(x * x + y * y);
    return {255, 255, 255, 255 * (1.0f - smooth(4.0f, 15.0f, d))};
  };
  std::vector<std::uint8_t> page(size * size * 4, 0);
  drawFrame(Frame("smoke-puff", size, size, effectShader(disc, size, size, 0)), page, size);
  std::filesystem::create_directories(folder + "/effects");
  return writePng(folder + "/effects/smoke-puff.png", page, size, size);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <art folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const Effect& effect : effects())
  {
    if (!writeEffect(effect, folder))
      return 1;
  }
  return writeParticleTexture(folder) ? 0 : 1;
}
