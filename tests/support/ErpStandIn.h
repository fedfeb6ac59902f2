#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace atualizador::testing {

// The stand-in ERP (tests/helpers/erp_standin.cpp): copied in place of the ERP's executable, it
// records how it was started in "<its own path>.ran" and ends.
std::filesystem::path erpStandIn();

// The record of the stand-in started as `exe` (lines cwd=, cmdline=, argc=, then one arg= per
// argument), once it has run; "" when it has not run within the time.
std::string erpStandInRecord(const std::filesystem::path& exe,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace atualizador::testing
