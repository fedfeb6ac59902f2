#pragma once

#include <string>

namespace atualizador::util {

// The name that the log shows in its thread field. Threads that the program starts name
// themselves; any other thread shows "thread-<id>".
void setCurrentThreadName(const std::string& name);
const std::string& currentThreadName();

}  // namespace atualizador::util
