/*
 * Joins paths by literal concatenation, so TARVEL_SOURCE_ROOT must be a string literal.
 */
#include "tests/support/SourcePaths.h"

namespace testsupport {
const char* fixturesDir() { return TARVEL_SOURCE_ROOT "/tests/fixtures"; }
const char* bundleDir() { return TARVEL_SOURCE_ROOT "/bundle"; }
} // namespace testsupport
