#pragma once
// Starting an external program and waiting for it, without a shell.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace tq520 {

inline constexpr std::chrono::milliseconds kStartProgramLimit{150000};

// Runs program with the command-line text parameter (split at blanks; empty means no
// arguments), hidden or shown, and waits until it ends or limit has passed; a program
// still running then keeps running. pump is called about every 10 ms while waiting
// (the window program repaints there). A program that cannot be started returns at once.
void Start_Program(const std::filesystem::path& program, const std::string& parameter,
                   bool hidden, std::chrono::milliseconds limit = kStartProgramLimit,
                   const std::function<void()>& pump = {});

}  // namespace tq520
