// Earlier name of the query registry that command texts are parsed against; kept so that code
// written against it still builds.
#pragma once

#include "game/scripting/QueryManager.h"

namespace scripting
{

using ParserContext = QueryManager;

} // namespace scripting
