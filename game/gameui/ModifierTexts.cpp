/*
 * Builds display texts by putting ready-made strings into translated printf-style patterns, so a
 * translation is scanned as plain text and not used as a printf format.
 */
#include "game/gameui/ModifierTexts.h"

#include "game/staticmodel/MessageCatalogue.h"

#include <cstdio>

namespace gameui
{

// Values are used in order whatever the placeholder's type, so a translation must keep that order;
// surplus values are ignored.
std::string fillPattern(const std::string& pattern, const std::vector<std::string>& values)
{
  static const char* const PLACEHOLDERS[] = {"%s", "%i", "%d", "%.0f"};
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < pattern.size())
  {
    if (pattern[i] != '%')
    {
      out += pattern[i++];
      continue;
    }
    // Consumes both signs at once, otherwise the second % of "%%d" would start a placeholder.
    if (pattern.compare(i, 2, "%%") == 0)
    {
      out += '%';
      i += 2;
      continue;
    }
    bool replaced = false;
    for (const char* placeholder : PLACEHOLDERS)
    {
      const std::string_view view(placeholder);
      if (pattern.compare(i, view.size(), view) == 0 && next < values.size())
      {
        out += values[next++];
        i += view.size();
        replaced = true;
        break;
      }
    }
    // An unknown placeholder, or one with no value left, stays in the text as written.
    if (!replaced)
    {
      out += pattern[i++];
    }
  }
  return out;
}

std::string attackSummaryText(int32_t attacks, float chance)
{
  const std::string first = attacks == 1 ? MessageCatalogue::translate("1 attack, with")
                                         : fillPattern(MessageCatalogue::translate("%i attacks, each with"),
                                                       {std::to_string(attacks)});
  char percent[64];
  // The chance is a fraction: 0.256 becomes "26", then "26% chance of success" in the untranslated
  // pattern.
  std::snprintf(percent, sizeof percent, "%.0f", static_cast<double>(chance * 100.0f));
  return first + "\n" + fillPattern(MessageCatalogue::translate("%.0f%% chance of success"), {percent});
}

} // namespace gameui
