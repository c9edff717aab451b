// Programs and processes on POSIX systems: posix_spawn, output into unlinked temporary
// files, /proc for the state of a process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "support/Programs.hpp"

extern char** environ;

namespace tq520::test {
namespace {

// An open temporary file that has no name any more.
int anonymous_file() {
  // mkstemp fills in the XXXXXX in place, so it needs this writable copy; unlinking at once leaves
  // the descriptor as the file's only hold, so the file vanishes when it is closed.
  std::string name = (std::filesystem::temp_directory_path() / "tq520-run-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

std::string read_from_start(int fd) {
  std::string bytes;
  // The child wrote through a duplicate that shares this descriptor's offset, which stands at the
  // end afterwards; reading starts over from byte 0, and a failed seek gives empty text.
  if (::lseek(fd, 0, SEEK_SET) != 0) return bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args) {
  ProgramRun run;
  const int out = anonymous_file(), err = anonymous_file();
  // Without both output files nothing is started: exitCode stays -1 and both texts stay empty.
  if (out < 0 || err < 0) {
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    return run;
  }
  const std::string path = program.string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  // argv wants non-const char*, so the arguments are copied into strings that live until the spawn
  // is done.
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input reads /dev/null, so a child that reads gets end of file at once instead of
  // waiting.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    int status = 0;
    // waitpid is repeated when a signal interrupts it; a child ended by a signal leaves exitCode
    // at -1.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  run.out = read_from_start(out);
  run.err = read_from_start(err);
  ::close(out);
  ::close(err);
  return run;
}

bool process_is_running(std::int64_t id) {
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string pid, comm, state;
  if (!(stat >> pid >> comm >> state)) return false;
  // The third field is the state letter, and Z and X mark a process that has ended.
  return state != "Z" && state != "X";
}

bool process_is_gone(std::int64_t id) {
  return !std::filesystem::exists("/proc/" + std::to_string(id));
}

void end_process(std::int64_t id) { ::kill(static_cast<pid_t>(id), SIGKILL); }

int end_processes_running(const std::filesystem::path& program) {
  std::error_code ec;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(program, ec);
  int ended = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    // exe links to the resolved program path, so wanted was made canonical to compare alike; a
    // link that cannot be read gives an empty path and is skipped.
    if (std::filesystem::read_symlink(entry.path() / "exe", gone) != wanted) continue;
    const auto id = static_cast<pid_t>(std::stol(name));
    ::kill(id, SIGKILL);
    ::waitpid(id, nullptr, WNOHANG);
    ++ended;
  }
  return ended;
}

// Neither Wine difference applies on POSIX, so both report none.
std::string text_metrics_differ() { return {}; }
std::string file_dialogs_unreachable() { return {}; }

}  // namespace tq520::test
