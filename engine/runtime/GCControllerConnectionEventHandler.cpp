#include "engine/runtime/GCControllerConnectionEventHandler.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <new>

namespace
{

std::unique_ptr<GCControllerConnectionEventHandler>& sharedHandler()
{
  static std::unique_ptr<GCControllerConnectionEventHandler> handler;
  return handler;
}

} // namespace

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance()
{
  if (!sharedHandler())
  {
    sharedHandler().reset(new (std::nothrow) GCControllerConnectionEventHandler());
  }
  return sharedHandler().get();
}

void GCControllerConnectionEventHandler::destroyInstance()
{
  sharedHandler().reset();
}

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler()
{
  platform::foundation::NotificationCenter::defaultCenter().removeObserver(this);
  assignConnectionBlock(nullptr);
  assignDisconnectionBlock(nullptr);
}

void GCControllerConnectionEventHandler::observerConnection(Block connection, Block disconnection)
{
  assignConnectionBlock(std::move(connection));
  assignDisconnectionBlock(std::move(disconnection));
  auto& center = platform::foundation::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::uikit::kControllerDidConnectNotification,
                     [this](void* controller) { onControllerConnected(controller); });
  center.addObserver(this, platform::uikit::kControllerDidDisconnectNotification,
                     [this](void* controller) { onControllerDisconnected(controller); });
}

// An empty callable is skipped rather than called.
void GCControllerConnectionEventHandler::onControllerConnected(void* controller)
{
  if (Block block = readConnectionBlock())
  {
    block(static_cast<platform::uikit::GameController*>(controller));
  }
}

void GCControllerConnectionEventHandler::onControllerDisconnected(void* controller)
{
  if (Block block = readDisconnectionBlock())
  {
    block(static_cast<platform::uikit::GameController*>(controller));
  }
}

GCControllerConnectionEventHandler::Block GCControllerConnectionEventHandler::readConnectionBlock() const
{
  std::lock_guard<std::mutex> guard(blockLock);
  return _connectionBlock;
}

GCControllerConnectionEventHandler::Block GCControllerConnectionEventHandler::readDisconnectionBlock() const
{
  std::lock_guard<std::mutex> guard(blockLock);
  return _disconnectionBlock;
}

void GCControllerConnectionEventHandler::assignConnectionBlock(Block block)
{
  std::lock_guard<std::mutex> guard(blockLock);
  _connectionBlock = std::move(block);
}

void GCControllerConnectionEventHandler::assignDisconnectionBlock(Block block)
{
  std::lock_guard<std::mutex> guard(blockLock);
  _disconnectionBlock = std::move(block);
}
