// peak_rss: runs a command and writes the peak resident memory of the command, in KiB, to a
// file, as `/usr/bin/time -f %M -o FILE` does where that program is missing.
//   peak_rss FILE COMMAND [ARGUMENT...]
// The exit status is the command's (or 127 when it cannot be started).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  constexpr int kCannotStart = 127;
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_rss FILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  pid_t child = fork();
  if (child < 0) {
    std::perror("peak_rss: fork");
    return kCannotStart;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("peak_rss: exec");
    _exit(kCannotStart);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0) {
    std::perror("peak_rss: wait");
    return kCannotStart;
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);  // ru_maxrss is in KiB on Linux
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr || std::fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(out) != 0) {
    std::perror("peak_rss: report");
    return kCannotStart;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
