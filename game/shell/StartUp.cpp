/*
 * Turns the start-up file, the settings and the machine's measures into the values the game begins
 * with. The document read by readStartUpFile can be handed to chooseDesignRatio, which picks the
 * record nearest a window shape, and followFrameShape repeats that pick for a live view. The
 * picked record's name then becomes a folder in the search paths that chooseArtSet builds.
 * Unusable input leads to defaults instead of a failure. Nothing is remembered between calls, but
 * chooseArtSet may write one setting back.
 */
#include "game/shell/StartUp.h"

#include "engine/device/GLView.h"

#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonMembers.h"

#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace core
{

namespace
{

constexpr const char* kStartUpReader = "AppDelegate";

// A member that is an integer from 1 to 1,000,000; none otherwise.
std::optional<int32_t> positiveMember(const rapidjson::Value& object, const char* name)
{
  const rapidjson::Value* member = z2d::utils::findJsonMember(object, name);
  // IsInt refuses 16.0 as well as a text. The lower bound keeps a zero out of the division in
  // chooseDesignRatio, and every whole number up to the upper bound fits a float exactly.
  if (member == nullptr || !member->IsInt() || member->GetInt() < 1 || member->GetInt() > 1000000)
  {
    return std::nullopt;
  }
  return member->GetInt();
}

// A text member read into the value, which keeps its default (with a warning) when the member is
// there but not a text.
void readTextMember(const rapidjson::Value& object, const char* name, std::string& value)
{
  const rapidjson::Value* member = z2d::utils::findJsonMember(object, name);
  if (member == nullptr)
  {
    return;
  }
  if (!member->IsString())
  {
    logger_log(LOG_LEVEL_WARNING, "AppDelegate: \"%s\" in data/start.json is not a text; \"%s\" is used",
               name, value.c_str());
    return;
  }
  // Passing the length keeps a text whole even when it contains a null character.
  value.assign(member->GetString(), member->GetStringLength());
}

// Parses a whole decimal number of the text; false for anything else.
bool parseDimension(const std::string& text, int32_t& value, std::string& message)
{
  if (text.empty())
  {
    message = "an empty number";
    return false;
  }
  // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // An end at the start means no digits were found; an end before the terminator means something
  // follows them, as the 'a' in "12a".
  if (end == text.c_str() || *end != '\0')
  {
    message = "'" + text + "' is not a number";
    return false;
  }
  // A long can be wider than 32 bits, so the range is tested before the cast. Negative numbers
  // pass here and are left to the caller's own minimum.
  if (errno == ERANGE || parsed > 1000000 || parsed < -1000000)
  {
    message = "'" + text + "' is out of range";
    return false;
  }
  value = static_cast<int32_t>(parsed);
  return true;
}

} // namespace

StartUpFile readStartUpFile()
{
  StartUpFile file;
  if (!z2d::utils::readJsonResource(file.document, "data/start.json", kStartUpReader))
  {
    return file;
  }
  // Set as soon as the JSON has been parsed, so it is true even when the top value is not an
  // object and the texts keep their defaults.
  file.read = true;
  if (!file.document.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "AppDelegate: data/start.json does not hold a JSON object");
    return file;
  }
  readTextMember(file.document, "modname", file.modName);
  readTextMember(file.document, "fixedLanguage", file.language);
  return file;
}

DesignRatio chooseDesignRatio(const rapidjson::Document* document, float viewRatio)
{
  std::vector<DesignRatio> records;
  if (document != nullptr)
  {
    const rapidjson::Value* list = z2d::utils::findJsonMember(*document, "designratios");
    if (z2d::utils::isJsonArray(list))
    {
      for (const rapidjson::Value& element : list->GetArray())
      {
        // Elements that are not objects are skipped without a warning, unlike incomplete records
        // below.
        if (!element.IsObject())
        {
          continue;
        }
        const auto rw = positiveMember(element, "rw");
        const auto rh = positiveMember(element, "rh");
        const auto pw = positiveMember(element, "pw");
        const auto ph = positiveMember(element, "ph");
        if (!rw || !rh || !pw || !ph)
        {
          logger_log(LOG_LEVEL_WARNING,
                     "AppDelegate: a design ratio of data/start.json lacks a positive whole \"rw\", \"rh\", "
                     "\"pw\" or \"ph\" and is passed over");
          continue;
        }
        DesignRatio record;
        record.aspectWidth = *rw;
        record.aspectHeight = *rh;
        // For "rw" 16 and "rh" 9 the ratio is about 1.778 and the name "16_9".
        record.ratio = static_cast<float>(*rw) / static_cast<float>(*rh);
        record.designWidth = static_cast<float>(*pw);
        record.designHeight = static_cast<float>(*ph);
        record.name = std::to_string(*rw) + "_" + std::to_string(*rh);
        records.push_back(std::move(record));
      }
    }
    if (records.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "Loaded 0 design ratios.");
    }
  }
  const DesignRatio* best = nullptr;
  float bestDistance = FLT_MAX;
  for (const DesignRatio& record : records)
  {
    // A view of 1920 x 1080 lies about 0.444 from a 4:3 record and 0 from a 16:9 one, so the
    // latter wins. A view ratio that is not a number fails every comparison and ends in the
    // default.
    const float distance = std::fabs(record.ratio - viewRatio);
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = &record;
    }
  }
  if (best == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Did not find a design ratio.");
    return DesignRatio{};
  }
  return *best;
}

std::optional<DesignRatio> followFrameShape(const rapidjson::Document* document, engine::GLView& view)
{
  const engine::Extent2F frame = view.readFrameSize();
  // Written as a negation so that a size that is not a number is refused too, along with a zero
  // height that would be divided by.
  if (!(frame.width > 0.0f && frame.height > 0.0f))
  {
    return std::nullopt;
  }
  DesignRatio chosen = chooseDesignRatio(document, frame.width / frame.height);
  const engine::Extent2F& design = view.readDesignResolution();
  // Exact comparison suits these values, since design sizes are whole numbers. Stopping here
  // spares the view a needless new assignment and tells the caller nothing changed.
  if (chosen.designWidth == design.width && chosen.designHeight == design.height)
  {
    return std::nullopt;
  }
  view.assignDesignResolution(chosen.designWidth, chosen.designHeight, engine::ResolutionPolicy::Contain);
  return chosen;
}

WindowSize readScreenResolution(const Config& config)
{
  const std::string text = config.getString("screen-res");
  const std::size_t x = text.find('x');
  if (x == std::string::npos)
  {
    return WindowSize{};
  }
  WindowSize size;
  std::string message;
  // "1280x720" splits at index 4 into "1280" and "720". With "1280x" the second piece is empty,
  // and with "1280x720x2" it is "720x2"; both are refused. The width may already be stored when
  // the height fails, so a fresh default is returned instead of the half-filled size.
  if (!parseDimension(text.substr(0, x), size.width, message) ||
      !parseDimension(text.substr(x + 1), size.height, message))
  {
    logger_log(LOG_LEVEL_WARNING, "Can't parse resolution config %s", message.c_str());
    return WindowSize{};
  }
  if (size.width < 480 || size.height < 320)
  {
    return WindowSize{};
  }
  return size;
}

ArtSet chooseArtSet(const DesignRatio& ratio, const ArtSetInputs& inputs, Config& config)
{
  ArtSet art;
  // Both sides must reach their limit: a viewport of 2560 x 1079 is not a large window.
  art.largeWindow = inputs.viewportWidth >= 1920.0f && inputs.viewportHeight >= 1080.0f;
  // Without an HD folder there is no HD art to prefer: HD mode would only draw the SD art at half size.
  const std::string sdFolder = inputs.artLayout ? "art/sd" : "sd";
  const std::string hdFolder = inputs.artLayout ? "art/hd" : "hd";
  const std::string resolution = config.getString("texture-res");
  if (resolution == "high")
  {
    art.hdMode = true;
  }
  else if (resolution == "standard")
  {
    art.hdMode = false;
  }
  else
  {
    art.hdMode = art.largeWindow;
    if (resolution != "auto")
    {
      // Only the stored setting changes. The local text keeps the unknown value, which therefore
      // still appears in the note at the end.
      config.setString("texture-res", "auto");
    }
  }
  if (!inputs.hdFolder)
  {
    art.hdMode = false;
  }
  art.notes.push_back("mem=" + std::to_string(inputs.physicalMemory >> 20));
  // The limit is 1920 MiB. This test comes after the setting has been read, so it overrules even
  // "high", and a memory size of 0 counts as low. The override flag follows the window alone,
  // whatever the setting asked for.
  if (inputs.physicalMemory < 2013265920ull)
  {
    art.hdMode = false;
    art.lowMemoryOverride = art.largeWindow;
    art.searchPaths = {sdFolder, hdFolder};
    art.contentScale = 1.0f;
  }
  else if (art.hdMode)
  {
    // Both folders are listed in either mode, so a file present in just one of them can still be
    // found; the order decides which wins. The content scale goes with the folder that comes
    // first.
    art.searchPaths = {hdFolder, sdFolder};
    art.contentScale = 2.0f;
  }
  else
  {
    art.searchPaths = {sdFolder, hdFolder};
    art.contentScale = 1.0f;
  }
  // Follows the window and not the art, so a large window on SD art has a general scale of 2 and a
  // content scale of 1.
  art.generalScale = art.largeWindow ? 2.0f : 1.0f;
  art.searchPaths.push_back("cs_" + ratio.name);
  if (ratio.name == "13_6")
  {
    // Placed after the ratio's own folder, so 16:9 files serve only where "cs_13_6" has none.
    art.searchPaths.push_back("cs_16_9");
  }
  art.searchPaths.push_back("cs");
  if (inputs.artLayout)
  {
    art.searchPaths.push_back("art");
  }
  const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  // Comparing floats exactly works because the general scale is assigned as either 2.0f or 1.0f.
  const auto scale = [](float value) { return std::string(value == 2.0f ? "2" : "1"); };
  art.notes.push_back("largeWindow=" + flag(art.largeWindow) + " resSetting=" + resolution +
                      " lowMemoryDefinitionOverride=" + flag(art.lowMemoryOverride) +
                      " hdMode=" + flag(art.hdMode) + " generalScale=" + scale(art.generalScale));
  return art;
}

uint64_t physicalMemoryBytes()
{
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0)
  {
    return 0;
  }
  // sysconf gives -1 on failure, which is refused above. Each factor is widened first, since the
  // product can exceed a 32-bit long.
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

} // namespace core
