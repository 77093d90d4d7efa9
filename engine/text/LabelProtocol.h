// What every text node offers: its text can be set and read.
#pragma once

#include <string>

namespace engine
{

class LabelProtocol
{
public:
  virtual ~LabelProtocol() = default;
  virtual void assignText(const std::string& text) = 0;
  virtual const std::string& readText() const = 0;
};

} // namespace engine
