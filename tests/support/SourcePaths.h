#pragma once
// Where the source tree's test fixtures and bundle are. The paths are compiled into one small
// library rather than into every test's command line, so that the compiler cache serves a clone of
// the tree in another folder.
namespace testsupport {
const char* fixturesDir();
const char* bundleDir();
} // namespace testsupport
