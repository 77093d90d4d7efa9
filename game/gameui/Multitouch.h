#pragma once
// The pinch adapter: a pinch gesture recogniser on the application's key window whose every step
// zooms the battle map through the input handler, with the gesture's scale set back to 1 after each
// call so that each carries the change since the one before.

namespace gameui
{

class InputHandler;

class Multitouch
{
public:
  // Attaches to the Director's view; without one it logs "Multitouch: Missing UIWindow" and never
  // calls the input handler, which must outlive the adapter.
  explicit Multitouch(InputHandler& inputHandler);
  ~Multitouch();
  Multitouch(const Multitouch&) = delete;
  Multitouch& operator=(const Multitouch&) = delete;

  bool isAttached() const { return attached_; }

private:
  InputHandler& inputHandler_;
  bool attached_ = false;
};

} // namespace gameui
