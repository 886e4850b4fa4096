// Catalogue look-ups the error log needs.
#pragma once

namespace morvel::core {

// The catalogue's name, "" for a handle that names none.
const char* catalogueName(int handle);

} // namespace morvel::core
