#pragma once
// A RapidJSON writer that refuses numbers JSON cannot carry. The plain writer emits nothing for an
// infinity or NaN but has already written the key before it, which leaves a document that no reader
// accepts; this one logs the refusal, puts null in the number's place so the text stays whole, and
// remembers that the write failed so the caller can refuse to store it.

#include "game/core/log/Logger.h"

#include <cmath>
#include <cstdio>

namespace z2d::utils
{

template <typename BaseWriter> class CheckedJsonWriter : public BaseWriter
{
public:
  using BaseWriter::BaseWriter;

  bool Double(double value)
  {
    if (!std::isfinite(value))
    {
      char text[32];
      std::snprintf(text, sizeof text, "%g", value);
      logger_log(LOG_LEVEL_ERROR, "JSON writer: refused the number %s, which JSON cannot carry", text);
      failed_ = true;
      BaseWriter::Null();
      return false;
    }
    return BaseWriter::Double(value);
  }

  // True once any value was refused: the text must not be stored as a document.
  bool failed() const { return failed_; }

private:
  bool failed_ = false;
};

} // namespace z2d::utils
