// Pieces the benchmark programs share: the folder's optima and model files, and a
// solve run in a child process so that a crash or a runaway solve is reported and the
// run goes on with the next model.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kavor.h"

namespace bench {

// Known optima of a folder, from its optima.tsv (name, then the optimum).
inline std::map<std::string, double> read_optima(const std::string &dir) {
  std::map<std::string, double> optima;
  std::ifstream in(dir + "/optima.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string name;
    double opt;
    if (s >> name >> opt) optima[name] = opt;  // the header line does not parse
  }
  return optima;
}

// The .mps files of a folder, sorted by name.
inline std::vector<std::string> model_files(const std::string &dir) {
  std::vector<std::string> files;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mps") == 0) files.push_back(name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// "code text" of a library error into a result's message.
template <class Result>
void copy_message(KXenv env, int code, Result *r) {
  char text[160] = "";
  if (KXgetErrorMessage(env, code, text) != 0) std::snprintf(text, sizeof text, "error %d", code);
  std::snprintf(r->message, sizeof r->message, "%d %s", code, text);
}

inline bool write_all(int fd, const void *data, size_t size) {
  const char *p = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t k = write(fd, p, size);
    if (k <= 0) return false;
    p += k;
    size -= static_cast<size_t>(k);
  }
  return true;
}

// Runs solve() in a child process and returns its result (a plain record with the
// fields message, readRc and seconds). A child that dies, gives no result, or runs far
// beyond the time limit (then it is killed) is reported in the result's message.
template <class Result, class Solve>
Result run_isolated(double timeLimit, Solve solve) {
  Result r;
  int fds[2];
  if (pipe(fds) != 0) {
    std::snprintf(r.message, sizeof r.message, "pipe failed");
    r.readRc = -1;
    return r;
  }
  std::fflush(stdout);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    std::snprintf(r.message, sizeof r.message, "fork failed");
    r.readRc = -1;
    return r;
  }
  if (pid == 0) {
    close(fds[0]);
    const Result child = solve();
    _exit(write_all(fds[1], &child, sizeof child) ? 0 : 1);
  }
  close(fds[1]);
  // Grace beyond the time limit before the child is killed.
  const double hardLimit = 2.0 * timeLimit + 60.0;
  int wstatus = 0;
  bool killed = false;
  for (;;) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!killed && elapsed > hardLimit) {
      kill(pid, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Result got;
  const ssize_t k = read(fds[0], &got, sizeof got);
  close(fds[0]);
  if (k == static_cast<ssize_t>(sizeof got)) return got;
  r.readRc = -1;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (killed)
    std::snprintf(r.message, sizeof r.message, "killed after %.0f s", r.seconds);
  else if (WIFSIGNALED(wstatus))
    std::snprintf(r.message, sizeof r.message, "solver process died of signal %d",
                  WTERMSIG(wstatus));
  else
    std::snprintf(r.message, sizeof r.message, "solver process gave no result");
  return r;
}

}  // namespace bench
