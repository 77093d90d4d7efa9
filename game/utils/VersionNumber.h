// A major.minor.patch version, read from text such as "v1.2.3", printed in dotted form and ordered
// field by field.
#pragma once

#include <string>

namespace z2d::utils
{

class VersionNumber
{
public:
  VersionNumber() : VersionNumber(0, 0, 0) {}
  VersionNumber(int major, int minor, int patch) : major_(major), minor_(minor), patch_(patch) {}

  static VersionNumber fromString(const std::string& text);
  // The application's own version: "CFBundleShortVersionString" of the bundle's information
  // dictionary. A missing key logs "Required bundle property missing!" and gives 1.0.0; a bundle
  // without an information dictionary gives 1.0.0 silently.
  static VersionNumber appVersion();

  // Reads text into this version: an optional leading "v" or "V", then up to three "."-separated
  // decimal numbers. Never fails: a part that cannot be read stays 0, and an empty text is 1.0.0.
  void parse(const std::string& text);

  std::string toString() const;
  bool operator<(const VersionNumber& other) const;

  int major() const { return major_; }

private:
  int major_;
  int minor_;
  int patch_;
};

} // namespace z2d::utils
