/*
 * Fills one weapon panel's stat views with a weapon's figures as texts, bars or icons. The
 * constructor pairs the layouts it finds under the node with the mod's stat list and fixes whether
 * the panel serves ranged or close combat. showRangedWeapon() and showCloseWeapon() then walk
 * those views and choose the display by stat type, with barValue() scaling the figures for bars. A
 * call of the wrong kind for the panel, or one without a spec, ends in hide(), and the next
 * successful show makes the node visible again. Title, overlay and node may each be null and are
 * tested before use.
 */
#include "game/gameui/WeaponStatsPanel.h"

#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/logic/CombatInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/StatTypeLists.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>

namespace gameui
{

namespace
{

using staticmodel::StatType;

std::string weaponPanelText(const char* text)
{
  return ::MessageCatalogue::translate(text);
}

std::string upperCaseOf(const std::string& text)
{
  std::string upper = text;
  for (char& c : upper)
  {
    // The cast to unsigned char is needed because toupper() is undefined for negative values,
    // which bytes above 127 become where char is signed.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

// Cuts the fraction off instead of rounding: 7.9 is shown as "7".
std::string wholeNumber(float value)
{
  return std::to_string(static_cast<int64_t>(value));
}

} // namespace

WeaponStatsPanel::WeaponStatsPanel(const staticmodel::Mod& mod, engine::Node* node, const art::Frames& frames,
                                   int32_t panelIndex, bool upperCase, bool close,
                                   wincontrollers::TooltipCollection* tooltips)
    : mod_(mod), upperCase_(upperCase), close_(close), root_(node), tooltips_(tooltips)
{
  // Without a node the panel has no title and no stat views, so the show methods and hide() run
  // but change nothing.
  if (node == nullptr)
  {
    return;
  }
  const std::vector<staticmodel::StatTypeEntry> entries = mod.statTypes().weaponStatTypes();
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    // The number in the layout's name is the entry's index in the mod's list, so "weaponStats2"
    // belongs to entry 2 even when layout 1 is absent. An entry without a layout gets no view, and
    // the close panel also leaves out entries not marked for close combat.
    engine::ui::Layout* layout = menuui::findNamedLayout(node, "weaponStats" + std::to_string(i));
    if (layout != nullptr && (!close || entries[i].close))
    {
      statViews_.emplace_back(layout, frames, mod.blockCapitalUnitStats(), 5, tooltips, entries[i]);
    }
  }
  // For panel 2 the name is "textWeapon2Title", or "textWeaponClose2Title" when it is the close
  // panel.
  title_ = menuui::findNamedText(node, fmt::format("textWeapon{}{}Title", close ? "Close" : "", panelIndex));
  outOfRangeOverlay_ = menuui::findNamedImageView(node, "weaponOutOfRangeOverlay");
}

// With a maximum of 20, a value of 8 gives 8 / 20 * 5 = 2 units. Nothing is clamped here: 30 would
// give 7.5. With precise statistics the value is returned unscaled.
float WeaponStatsPanel::barValue(float value, const char* maximumName) const
{
  if (mod_.showPreciseStats())
  {
    return value;
  }
  const float maximum = mod_.statMaximum(maximumName);
  // A maximum of 0 or less in the mod would give an endless or negative bar.
  return maximum > 0.0f ? value / maximum * 5.0f : 0.0f;
}

void WeaponStatsPanel::hide()
{
  if (title_ != nullptr)
  {
    title_->replaceText("");
  }
  for (StatView& view : statViews_)
  {
    view.hide();
  }
  if (root_ != nullptr)
  {
    root_->assignVisibility(!mod_.showAllWeaponsInGroup());
  }
}

engine::Vector2F WeaponStatsPanel::position() const
{
  return root_ != nullptr ? root_->readPosition() : engine::Vector2F(0.0f, 0.0f);
}

void WeaponStatsPanel::showRangedWeapon(const logic::RangedWeaponRef& entry)
{
  const staticmodel::RangedWeaponSpec* spec = entry.spec();
  const staticmodel::RangeEffectTable* attack = spec != nullptr ? spec->defaultAttack() : nullptr;
  // The default attack is required up front because the strength views below read their effects
  // from it without testing it again.
  if (spec == nullptr || close_ || attack == nullptr)
  {
    hide();
    return;
  }
  if (title_ != nullptr)
  {
    title_->replaceText(upperCase_ ? upperCaseOf(spec->displayName()) : spec->displayName());
  }
  const int32_t minRange = spec->minimumRange();
  const int32_t maxRange = spec->maximumRange();
  // The multiplier belongs to the unit's own weapon entry, not to the spec. The sign of the index
  // is tested before the cast, as a negative one would turn into a huge unsigned number. Without a
  // valid entry the factor is 1, so the moving rate equals the normal rate.
  const float moving =
      entry.component != nullptr && entry.index >= 0 &&
              static_cast<std::size_t>(entry.index) < entry.component->links.size()
          ? entry.component->links[static_cast<std::size_t>(entry.index)].moveAndShootMultiplier
          : 1.0f;
  for (StatView& view : statViews_)
  {
    switch (view.statType())
    {
    case StatType::Ammo:
    {
      const std::string tip = weaponPanelText("Available ammunition");
      // A negative ammunition level stands for unlimited; 0 is a real amount and is shown as "0".
      view.showTexts(weaponPanelText("Ammo"), tip,
                     spec->maxAmmoLevel() < 0 ? weaponPanelText("Unlimited")
                                              : std::to_string(spec->maxAmmoLevel()),
                     tip);
      break;
    }
    case StatType::AntiAircraftEffectiveness:
    {
      const std::string tip = weaponPanelText("Anti-aircraft effectiveness");
      view.showTexts(weaponPanelText("AA Effect"), tip,
                     spec->antiAircraftEffectiveness() < 1
                         ? std::string("None")
                         : std::to_string(spec->antiAircraftEffectiveness()),
                     tip);
      break;
    }
    case StatType::APFirepower:
      view.showBar(weaponPanelText("AP"), weaponPanelText("Armour Piercing"),
                   barValue(static_cast<float>(spec->armourPiercing()), "AP"), 5.0f);
      break;
    case StatType::DirectIndirect:
    {
      const bool indirect = spec->indirectFire() != staticmodel::RangedWeaponSpec::IndirectFire::None;
      view.showIcon(std::string("core-ingame/") +
                        (indirect ? "icon-indirectfire.png" : "icon-directfire.png"),
                    weaponPanelText(indirect ? "Indirect fire" : "Direct fire"));
      break;
    }
    case StatType::Range:
    {
      const std::string tip = weaponPanelText("Range");
      view.showTexts(tip, tip, std::to_string(minRange) + " - " + std::to_string(maxRange), tip);
      break;
    }
    case StatType::RateOfFire:
      // The mod chooses between the two rates as text, standing and moving, and a single bar for
      // the standing rate.
      if (mod_.showStatROFMoving())
      {
        const int32_t rate = spec->rateOfFire();
        // Rounded half away from zero.
        const int64_t movingRate = std::llround(static_cast<double>(moving) * rate);
        // A rate of 5 with a multiplier of 0.5 gives 2.5, which rounds to 3, so the text reads "5
        // / 3".
        view.showTexts(weaponPanelText("Rate of Fire"), "",
                       std::to_string(rate) + " / " + std::to_string(movingRate), "");
      }
      else
      {
        view.showBar(weaponPanelText("Rate of Fire"), "",
                     barValue(static_cast<float>(spec->rateOfFire()), "ROF"), 5.0f);
      }
      break;
    case StatType::Special:
    {
      std::string words;
      // Appends the translated word when the weapon has the trait, with a comma before every word
      // but the first: a bomber with blast reads "Bomber,Blast" before translation.
      const auto add = [&words](bool has, const char* word)
      {
        if (has)
        {
          words += (words.empty() ? "" : ",") + weaponPanelText(word);
        }
      };
      add(spec->isAirBomb(), "Bomber");
      add(spec->isRending(), "Rending");
      add(spec->isOrdnance(), "Ordnance");
      add(spec->isPrimary(), "Primary");
      add(spec->blast() != staticmodel::RangedWeaponSpec::Blast::None, "Blast");
      add(spec->isHeavyBeam(), "Heavy Beam");
      // A weapon with none of these traits hides the view instead of showing a title with nothing
      // beside it.
      if (words.empty())
      {
        view.hide();
      }
      else
      {
        view.showTexts(weaponPanelText("Special"), "", words, "");
      }
      break;
    }
    case StatType::StrengthArmoured:
    case StatType::StrengthSoft:
    case StatType::StrengthArmouredAndSoft:
      if (mod_.showStatStrengthRange())
      {
        // The combined strength view takes its numbers from the armoured effects, as the armoured
        // view does; only the soft view reads the soft ones.
        const bool armoured = view.statType() != StatType::StrengthSoft;
        const char* title = view.statType() == StatType::StrengthArmoured ? "Str vs Arm"
                            : view.statType() == StatType::StrengthSoft   ? "Str vs Soft"
                                                                          : "Strength";
        // The two numbers are the effects at minimum and maximum range, with fractions cut: 12.6
        // near and 7.2 far read "12 - 7".
        view.showTexts(weaponPanelText(title), "",
                       wholeNumber(attack->effectAtRange(minRange, armoured)) + " - " +
                           wholeNumber(attack->effectAtRange(maxRange, armoured)),
                       "");
      }
      else
      {
        // The bars use minimum range only, the first for soft and the second for armoured targets.
        // All three strength types get the same pair here.
        view.showBars(weaponPanelText("Strength"), "",
                      barValue(attack->effectAtRange(minRange, false), "Strength"),
                      barValue(attack->effectAtRange(minRange, true), "Strength"), 5.0f);
      }
      break;
    default:
      break;
    }
  }
  if (root_ != nullptr)
  {
    root_->assignVisibility(true);
  }
}

void WeaponStatsPanel::showCloseWeapon(const staticmodel::CloseWeaponSpec* spec, int32_t unitStrength,
                                       bool outOfReach)
{
  if (spec == nullptr || !close_)
  {
    hide();
    return;
  }
  if (title_ != nullptr)
  {
    // The player reads the weapon's display name, as in the unit panel's list; the file's name is
    // only the fallback for a weapon that has none.
    const std::string& name = spec->displayName().empty() ? spec->name() : spec->displayName();
    title_->replaceText(upperCase_ ? upperCaseOf(name) : name);
  }
  // Some close weapons have no strength of their own but take that of the unit wielding them,
  // which the caller passes in. The result is scaled once, as every strength view below shows the
  // same bar under a different title.
  const float strength =
      barValue(static_cast<float>(spec->hasUserStrength() ? unitStrength : spec->strength()), "Strength");
  for (StatView& view : statViews_)
  {
    switch (view.statType())
    {
    case StatType::StrengthArmouredAndSoft:
      view.showBar(weaponPanelText("Strength"), "", strength, 5.0f);
      break;
    case StatType::StrengthSoft:
      view.showBar(weaponPanelText("Str vs Soft"), "", strength, 5.0f);
      break;
    case StatType::StrengthArmoured:
      view.showBar(weaponPanelText("Str vs Arm"), "", strength, 5.0f);
      break;
    default:
      // Close combat has figures for strength only, so any other view is hidden and cannot keep an
      // older reading.
      view.hide();
      break;
    }
  }
  if (outOfRangeOverlay_ != nullptr)
  {
    outOfRangeOverlay_->assignVisibility(outOfReach ? !outOfRangeOverlay_->readVisibility() : false);
  }
  if (root_ != nullptr)
  {
    root_->assignVisibility(true);
  }
}

} // namespace gameui
