#pragma once

#include <optional>
#include <string>

namespace atualizador::util {

// Named texts held by the process for its whole life. Unlike environment variables, a process that
// the program starts does not inherit them.
namespace ProcessProperties {
void set(const std::string& name, const std::string& value);
void clear(const std::string& name);
std::optional<std::string> get(const std::string& name);
}  // namespace ProcessProperties

}  // namespace atualizador::util
