// Process start and wait on POSIX systems: posix_spawn, then waitpid without blocking.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "core/platform/Process.hpp"

extern char** environ;

namespace tq520::detail {

bool spawn_process(const std::filesystem::path& program, const std::string& parameter, bool,
                   SpawnedProcess& out) {
  const std::string path = program.string();
  std::vector<std::string> args = split_parameter(parameter);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The program gets the standard streams only, not this program's sockets and files.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  pid_t pid = 0;
  // posix_spawn reports a program that cannot be executed as an error here.
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  out.id = pid;
  return true;
}

bool process_has_ended(SpawnedProcess& p) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(static_cast<pid_t>(p.id), &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  // r < 0: already collected elsewhere; it is gone either way, its code unknown.
  if (r < 0) p.exitCode = -1;
  else if (WIFEXITED(status)) p.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) p.exitCode = 128 + WTERMSIG(status);
  return true;
}

void release_process(SpawnedProcess& p, bool ended) {
  if (ended) return;
  // Still running: collect its exit status whenever it ends, so no zombie remains.
  const pid_t pid = static_cast<pid_t>(p.id);
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace tq520::detail
