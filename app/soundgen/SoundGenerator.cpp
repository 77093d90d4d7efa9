// Makes the sample mod's sounds and music from tones and noise: short mono sound effects (16-bit
// WAV data in ".pcm" files) with their table art/sounds/sounds.json, and a few seconds of music as
// MP3 tracks with the in-game playlist in music/. Run once with the bundle folder as its argument;
// its output is kept in the tree. The noise comes from a fixed seed, so every run writes the same
// sounds.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr int EFFECT_RATE = 8000;
constexpr int MUSIC_RATE = 16000;
constexpr double PI = 3.14159265358979323846;

using Samples = std::vector<double>;

// A fixed-seed noise source: the same sounds on every run and machine.
class Noise
{
public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double next()
  {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }

private:
  uint32_t state_;
};

Samples silence(double seconds, int rate)
{
  return Samples(static_cast<std::size_t>(seconds * rate), 0.0);
}

// Adds b into a from the sample at offset on, growing a as needed.
void mixInto(Samples& a, const Samples& b, std::size_t offset, double gain = 1.0)
{
  a.resize(std::max(a.size(), offset + b.size()), 0.0);
  for (std::size_t i = 0; i < b.size(); ++i)
  {
    a[offset + i] += gain * b[i];
  }
}

// Noise through a one-pole low-pass (smaller cutoff: duller), decaying at the given rate per second.
Samples noiseBurst(Noise& noise, double seconds, double cutoff, double decay, int rate = EFFECT_RATE)
{
  Samples out = silence(seconds, rate);
  const double alpha = 1.0 - std::exp(-2.0 * PI * cutoff / rate);
  double low = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i)
  {
    low += alpha * (noise.next() - low);
    out[i] = low * std::exp(-decay * static_cast<double>(i) / rate);
  }
  return out;
}

// A sine that falls from one frequency to another as it decays: the thump of a gun or a drum.
Samples thump(double seconds, double from, double to, double decay, int rate = EFFECT_RATE)
{
  Samples out = silence(seconds, rate);
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    const double frequency = to + (from - to) * std::exp(-t * 12.0);
    phase += 2.0 * PI * frequency / rate;
    out[i] = std::sin(phase) * std::exp(-decay * t);
  }
  return out;
}

// Inharmonic partials that ring and decay: struck metal.
Samples ring(double seconds, double base, double decay, int rate = EFFECT_RATE)
{
  const double partials[] = {1.0, 2.76, 5.40, 8.93};
  Samples out = silence(seconds, rate);
  for (std::size_t i = 0; i < out.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    double value = 0.0;
    for (double p : partials)
    {
      value += std::sin(2.0 * PI * base * p * t) / p;
    }
    out[i] = value * std::exp(-decay * t);
  }
  return out;
}

// A note of the given frequency with a soft attack and release; square-ish when bright.
Samples note(double seconds, double frequency, bool bright, int rate)
{
  Samples out = silence(seconds, rate);
  for (std::size_t i = 0; i < out.size(); ++i)
  {
    const double t = static_cast<double>(i) / rate;
    const double s = std::sin(2.0 * PI * frequency * t);
    const double value = bright ? (s + std::sin(6.0 * PI * frequency * t) / 3.0) : s;
    const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, (seconds - t) / 0.05);
    out[i] = value * std::max(0.0, envelope);
  }
  return out;
}

// Scales to the peak given.
void normalise(Samples& samples, double peak)
{
  double most = 0.0;
  for (double s : samples)
  {
    most = std::max(most, std::abs(s));
  }
  if (most > 0.0)
  {
    for (double& s : samples)
    {
      s *= peak / most;
    }
  }
}

bool writeAudio(const std::string& path, const Samples& samples, int rate, int format)
{
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
  {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
  {
    double level = 1.0; // the smallest file
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
  }
  std::vector<short> pcm(samples.size());
  std::transform(samples.begin(), samples.end(), pcm.begin(),
                 [](double s)
                 { return static_cast<short>(std::lround(std::clamp(s, -1.0, 1.0) * 32000.0)); });
  const bool ok = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size())) ==
                  static_cast<sf_count_t>(pcm.size());
  sf_close(file);
  return ok;
}

struct Effect
{
  std::string name;
  Samples samples;
  double gain;
};

std::vector<Effect> makeEffects()
{
  Noise noise(20261215);
  std::vector<Effect> effects;
  auto add = [&effects](const std::string& name, Samples samples, double gain)
  {
    normalise(samples, 0.9);
    effects.push_back({name, std::move(samples), gain});
  };
  // Muskets and rifles: a bright crack over a short thump; a volley is several of them.
  auto shot = [&noise](double cutoff)
  {
    Samples s = noiseBurst(noise, 0.35, cutoff, 14.0);
    mixInto(s, thump(0.2, 180.0, 70.0, 25.0), 0, 0.5);
    return s;
  };
  for (int variant = 1; variant <= 2; ++variant)
  {
    Samples volley;
    for (int i = 0; i < 5; ++i)
    {
      mixInto(volley, shot(2500.0 + 300.0 * i),
              static_cast<std::size_t>((i * 0.045 + variant * 0.01) * EFFECT_RATE), 0.6);
    }
    add("musket-volley-" + std::to_string(variant), volley, 0.8);
    add("rifle-shot-" + std::to_string(variant), shot(3000.0 + 600.0 * variant), 0.7);
  }
  // Guns: a deep boom with a long dull rumble.
  for (int variant = 1; variant <= 2; ++variant)
  {
    Samples boom = thump(0.9, 120.0 - 15.0 * variant, 40.0, 5.0);
    mixInto(boom, noiseBurst(noise, 0.9, 500.0, 4.5), 0, 0.8);
    add("cannon-" + std::to_string(variant), boom, 1.0);
  }
  {
    Samples boom = thump(0.8, 90.0, 35.0, 4.0);
    mixInto(boom, noiseBurst(noise, 0.8, 350.0, 4.0), 0, 0.9);
    add("howitzer-1", boom, 1.0);
  }
  // Shells bursting, balls striking earth or walls, and a soft hit.
  {
    Samples burst = noiseBurst(noise, 0.6, 1200.0, 6.0);
    mixInto(burst, thump(0.4, 150.0, 50.0, 8.0), 0, 0.7);
    add("shell-burst-1", burst, 0.9);
  }
  add("shot-ground-1", noiseBurst(noise, 0.25, 400.0, 18.0), 0.6);
  {
    Samples wall = noiseBurst(noise, 0.2, 1800.0, 22.0);
    mixInto(wall, thump(0.15, 300.0, 120.0, 30.0), 0, 0.6);
    add("shot-wall-1", wall, 0.6);
  }
  add("hit-soft-1", noiseBurst(noise, 0.15, 600.0, 30.0), 0.5);
  // Blades: metal on metal rings, a clash adds a scrape of noise.
  for (int variant = 1; variant <= 2; ++variant)
  {
    Samples clash = ring(0.4, 700.0 + 150.0 * variant, 10.0);
    mixInto(clash, noiseBurst(noise, 0.12, 3000.0, 30.0), 0, 0.5);
    add("sabre-clash-" + std::to_string(variant), clash, 0.6);
    Samples melee = noiseBurst(noise, 0.5, 900.0, 6.0);
    mixInto(melee, ring(0.3, 500.0 + 120.0 * variant, 12.0), static_cast<std::size_t>(0.08 * EFFECT_RATE),
            0.5);
    add("melee-clash-" + std::to_string(variant), melee, 0.6);
  }
  add("sabre-clang-1", ring(0.6, 1100.0, 7.0), 0.6);
  // A charge: hooves drumming; a cheer: a swelling band of voices.
  for (int variant = 1; variant <= 2; ++variant)
  {
    Samples hooves;
    for (int beat = 0; beat < 8; ++beat)
    {
      const double at = beat * (0.11 + 0.01 * variant) + (beat % 2) * 0.04;
      mixInto(hooves, thump(0.12, 140.0, 60.0, 30.0), static_cast<std::size_t>(at * EFFECT_RATE));
    }
    add("cavalry-charge-" + std::to_string(variant), hooves, 0.7);
  }
  {
    Samples cheer = noiseBurst(noise, 1.0, 900.0, 0.0);
    for (std::size_t i = 0; i < cheer.size(); ++i)
    {
      const double t = static_cast<double>(i) / EFFECT_RATE;
      cheer[i] *= std::sin(PI * t) * (0.7 + 0.3 * std::sin(2.0 * PI * 7.0 * t));
    }
    add("melee-cheer-1", cheer, 0.6);
  }
  // The interface: a click, and short fanfares at the end of a battle.
  add("button-press", note(0.05, 1200.0, false, EFFECT_RATE), 0.5);
  {
    Samples rising;
    const double tones[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i)
    {
      mixInto(rising, note(i == 3 ? 0.4 : 0.15, tones[i], true, EFFECT_RATE),
              static_cast<std::size_t>(i * 0.15 * EFFECT_RATE));
    }
    add("victory", rising, 0.7);
    Samples falling;
    const double low[] = {392.0, 369.99, 349.23, 329.63};
    for (int i = 0; i < 4; ++i)
    {
      mixInto(falling, note(i == 3 ? 0.5 : 0.2, low[i], false, EFFECT_RATE),
              static_cast<std::size_t>(i * 0.2 * EFFECT_RATE));
    }
    add("defeat", falling, 0.7);
  }
  return effects;
}

// A melody of (frequency, beats) over a drum on every beat.
Samples tune(const std::vector<std::pair<double, double>>& melody, double beat, bool bright)
{
  Noise noise(7);
  Samples out;
  double at = 0.0;
  for (const auto& [frequency, beats] : melody)
  {
    if (frequency > 0.0)
    {
      mixInto(out, note(beats * beat * 0.95, frequency, bright, MUSIC_RATE),
              static_cast<std::size_t>(at * MUSIC_RATE), 0.5);
    }
    at += beats * beat;
  }
  for (double t = 0.0; t < at; t += beat)
  {
    mixInto(out, thump(0.15, 120.0, 55.0, 20.0, MUSIC_RATE), static_cast<std::size_t>(t * MUSIC_RATE), 0.35);
    mixInto(out, noiseBurst(noise, 0.05, 4000.0, 60.0, MUSIC_RATE),
            static_cast<std::size_t>((t + beat / 2) * MUSIC_RATE), 0.12);
  }
  normalise(out, 0.8);
  return out;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <bundle folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path bundle(argv[1]);
  const std::filesystem::path sounds = bundle / "art" / "sounds";
  const std::filesystem::path music = bundle / "music";
  std::filesystem::create_directories(sounds);
  std::filesystem::create_directories(music);

  std::string table = "{\n  \"sounds\": [\n";
  const std::vector<Effect> effects = makeEffects();
  for (std::size_t i = 0; i < effects.size(); ++i)
  {
    const Effect& effect = effects[i];
    if (!writeAudio((sounds / (effect.name + ".pcm")).string(), effect.samples, EFFECT_RATE,
                    SF_FORMAT_WAV | SF_FORMAT_PCM_16))
    {
      return 1;
    }
    char gain[32];
    std::snprintf(gain, sizeof gain, "%.2f", effect.gain);
    table += "    {\"name\": \"" + effect.name + "\", \"looping\": false, \"gain\": " + gain + "}" +
             (i + 1 < effects.size() ? ",\n" : "\n");
  }
  table += "  ]\n}\n";
  std::ofstream(sounds / "sounds.json") << table;

  // C major: a march in two phrases, a fanfare and a lament.
  const double C = 261.63, D = 293.66, E = 329.63, F = 349.23, G = 392.0, A = 440.0, Cc = 523.25;
  const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  const bool written =
      writeAudio((music / "march.mp3").string(),
                 tune({{G, 1},
                       {G, 1},
                       {Cc, 2},
                       {G, 1},
                       {E, 1},
                       {C, 2},
                       {D, 1},
                       {E, 1},
                       {F, 1},
                       {D, 1},
                       {C, 2},
                       {0, 2}},
                      0.25, true),
                 MUSIC_RATE, mp3) &&
      writeAudio((music / "drums.mp3").string(),
                 tune({{C, 0.5}, {0, 0.5}, {C, 0.5}, {0, 0.5}, {G, 1}, {E, 1}, {C, 2}, {0, 2}}, 0.25, false),
                 MUSIC_RATE, mp3) &&
      writeAudio((music / "victory.mp3").string(), tune({{C, 1}, {E, 1}, {G, 1}, {Cc, 3}}, 0.2, true),
                 MUSIC_RATE, mp3) &&
      writeAudio((music / "defeat.mp3").string(), tune({{A, 2}, {F, 2}, {E, 2}, {D, 4}}, 0.25, false),
                 MUSIC_RATE, mp3);
  if (!written)
  {
    return 1;
  }
  std::ofstream(music / "ingame.json") << "{\n  \"items\": [\"march\", \"drums\"]\n}\n";
  return 0;
}
