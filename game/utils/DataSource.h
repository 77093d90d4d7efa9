#pragma once
// The input of a streaming JSON read: a file by path, or a NUL-terminated text in memory,
// with the name under which messages report it.

#include <string>

namespace z2d::utils
{

struct DataSource
{
  // Empty for an in-memory text.
  std::string path;
  // Read only when the path is empty; not owned, must outlive the read.
  const char* text = nullptr;
  // Display name in messages.
  std::string name;

  // A file source. Pass the path as a std::string: a string literal selects the text form below.
  DataSource(const std::string& path, const std::string& name) : path(path), name(name) {}
  // An in-memory text source.
  DataSource(const char* text, const std::string& name) : text(text), name(name) {}
};

} // namespace z2d::utils
