#pragma once

#include <functional>
#include <span>
#include <string>

namespace catalogue {

// Sorts vntArray in place, ascending by ordinal comparison of UTF-16 code
// units (the empty text first, a text before its longer continuations), by
// Shell's method with the gaps ..., 40, 13, 4, 1. Calls yield exactly once
// after every element it moves and never where nothing moves. Sorting
// NameList holds it (see NameListHold); a sort of NameList requested while it
// is held is deferred until the hold ends, and then runs with the same yield.
void ShellSort(std::span<std::u16string> vntArray, const std::function<void()>& yield);

} // namespace catalogue
