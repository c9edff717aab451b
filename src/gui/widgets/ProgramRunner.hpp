#pragma once
// Starting an external program from the window program: the windows keep repainting
// while it waits but take no input (mouse, keys, closing) until it returns.
#include <chrono>
#include <filesystem>
#include <string>

#include "core/platform/Process.hpp"

namespace tq520 {

StartProgramResult Start_Program_Waiting(const std::filesystem::path& program,
                                         const std::string& parameter, bool hidden,
                                         std::chrono::milliseconds limit = kStartProgramLimit);

}  // namespace tq520
