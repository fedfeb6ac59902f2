#pragma once

#include <functional>

namespace atualizador::views {

// The end of the process on the paths that the program handles itself.
namespace ProcessExit {
// Flushes the log, then ends the process at once with the code: the window is not closed first
// and other threads stop where they are.
void now(int code);
// Tests in the same process replace the end with a call that returns.
void setHandlerForTesting(std::function<void(int)> handler);
}  // namespace ProcessExit

}  // namespace atualizador::views
