#pragma once
// How the local player ends his side's turn. The prompt flag asks the player to end it (the screen's
// layer shows its label while it is set); headless games keep only the flag.

namespace gameui
{

class EndTurnButton
{
public:
  EndTurnButton() = default;
  virtual ~EndTurnButton() = default;
  EndTurnButton(const EndTurnButton&) = delete;
  EndTurnButton& operator=(const EndTurnButton&) = delete;

  virtual void setPrompt(bool prompt) { prompt_ = prompt; }
  bool prompt() const { return prompt_; }

private:
  bool prompt_ = false;
};

} // namespace gameui
