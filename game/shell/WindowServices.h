#pragma once
// The game's services as the window controllers take them: what a window factory over this game is
// given, so that the start menu, the save and load windows, the windows that start and end a game,
// the army windows and the online windows drive this game.

#include "game/shell/GameRoot.h"
#include "game/wincontrollers/WindowControllerFactory.h"

#include <cstdlib>

namespace core
{

// The music player and the frames may stay null (no music; no display scaling).
inline wincontrollers::ControllerServices
windowServicesOf(GameServices& game, sound::MusicPlayer* music = nullptr, const art::Frames* frames = nullptr)
{
  wincontrollers::ControllerServices services;
  services.session = &game.session;
  services.config = &game.config;
  services.timer = &game.timer;
  services.music = music;
  services.blueprints = &game.blueprints;
  services.sides = &game.sides;
  services.armySession = &game.armySession;
  // The army builder's windows.
  services.armySpecs = &game.armySpecs;
  services.localPlayers = &game.localPlayers;
  services.frames = frames;
  services.store = &game.store;
  services.players = &game.players;
  services.replay = &game.replaySystem;
  services.resources = &game.resources;
  services.achievements = &game.achievements;
  services.dataPacks = &game.dataPacks;
  // The unit-information window.
  services.combatInfo = &game.combatInfo;
  services.entityInfo = &game.entityInfo;
  // The news server is the one the player's environment names, if any: the program has no news server
  // of its own, so by default the start menu asks nothing.
  if (const char* news = std::getenv("TARVEL_NEWS_SERVER"))
  {
    services.newsServer = news;
  }
  // The same for the page of the publisher's other games.
  if (const char* page = std::getenv("TARVEL_MORE_GAMES_PAGE"))
  {
    services.moreGamesPage = page;
  }
  return services;
}

// The lobby, log-in and registration windows: the game's client, players and passwords, its script
// methods and frame animations, with the key names of the program's keyboard.
inline wincontrollers::MultiplayerServices multiplayerServicesOf(GameServices& game,
                                                                 const z2d::utils::KeyDescriptions& keyNames)
{
  return {game.client, game.passwords, game.netPlayers, game.queries, keyNames, game.frameSets};
}

} // namespace core
