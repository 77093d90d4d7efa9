// Turns the platform's game-controller connect and disconnect notifications into calls of two
// callables a client supplies. One process-wide instance, made on demand.
#pragma once

#include "platform/uikit/GameController.h"

#include <functional>
#include <mutex>

class GCControllerConnectionEventHandler
{
public:
  using Block = std::function<void(platform::uikit::GameController* controller)>;

  // Made on the first call and the first call after destroyInstance.
  static GCControllerConnectionEventHandler* getInstance();
  // Ends the observation and forgets the instance.
  static void destroyInstance();

  // Stores both callables, then observes both notifications (again, when called twice).
  void observerConnection(Block connection, Block disconnection);
  void onControllerConnected(void* controller);
  void onControllerDisconnected(void* controller);

  // Each read or replacement of a callable is one indivisible step.
  Block readConnectionBlock() const;
  Block readDisconnectionBlock() const;
  void assignConnectionBlock(Block block);
  void assignDisconnectionBlock(Block block);

  GCControllerConnectionEventHandler(const GCControllerConnectionEventHandler&) = delete;
  GCControllerConnectionEventHandler& operator=(const GCControllerConnectionEventHandler&) = delete;
  ~GCControllerConnectionEventHandler();

private:
  GCControllerConnectionEventHandler() = default;

  mutable std::mutex blockLock;
  Block _connectionBlock;
  Block _disconnectionBlock;
};
