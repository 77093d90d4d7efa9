# Makes the battle overlay of the eras whose combat analysis is a text panel (space, fire teams) from
# the shared overlay: the same window without the modifier panels and their arrows, so that the battle
# screen builds the text panel on "combatAnalysisPanel" instead.
#   cmake -DINPUT=<map-overlay.csd> -DOUTPUT=<derived .csd> -P TextAnalysisOverlay.cmake
# Each removed node is one line of the source; a node that is not found fails the build, so that a
# reshaped source is noticed rather than leaving the panels in.
file(READ "${INPUT}" text)
foreach(name IN ITEMS panelAttacker panelDefender panelAttackerClose panelDefenderClose
                      spriteCombatAnalysisLeftArrow spriteCombatAnalysisRightArrow)
  string(REGEX MATCH "\n[ \t]*<AbstractNodeData Name=\"${name}\"[^\n]*" found "${text}")
  if(found STREQUAL "")
    message(FATAL_ERROR "${INPUT}: no node ${name} on a line of its own")
  endif()
  string(REPLACE "${found}" "" text "${text}")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
