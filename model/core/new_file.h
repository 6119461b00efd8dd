#pragma once
// Writing a file that nobody can redirect: whatever has the name already (a file, or a symbolic
// link planted there) is removed, never followed, and the file is created anew and exclusively,
// so a link that appears in between makes the write fail instead of writing through it.

#include <string>
#include <string_view>

namespace zivirare {

// Removes what `path` names (a link itself, not its target), creates `path` exclusively without
// following links, writes `contents` and closes it. False when any step fails; a file that was
// created but could not be written completely is removed again.
[[nodiscard]] bool writeNewFile(const std::string& path, std::string_view contents);

}  // namespace zivirare
