// What the core's files share among themselves; nothing here is exported.
#pragma once

#include <string>

namespace morvel::core {

// Absolute, normalised form of the application home (see TqAppHome).
std::string appHome();

// White space trimmed off both ends.
std::string trim(const std::string& text);

// Case-insensitive comparison of ASCII words.
bool sameWord(const std::string& a, const std::string& b);

} // namespace morvel::core
