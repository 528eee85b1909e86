/*
 * Starts the program under test as a child process and talks to it through pipes or a
 * pseudo-terminal. The Session constructor forks, wires the child's standard streams, and keeps
 * the parent's ends in input_, output_ and errors_. read_until and send then carry a dialogue, and
 * finish closes the input, drains output and errors, and reaps the child. Everything the program
 * printed collects in seen_, with consumed_ marking how far read_until has matched. run_measured
 * forks on its own with files in place of pipes and takes resource usage from wait4, while
 * run_program is a one-shot Session that sends all input and finishes.
 */
#include "process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quillomere::testing {
namespace {

// Turns a failed system call into an exception carrying the call's name, which fails the test that
// made the call.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Reads what is there; false at the end of the stream or after `timeout_ms` of silence.
bool read_some(int fd, std::string& into, int timeout_ms) {
  pollfd waiting{fd, POLLIN, 0};
  const int ready = ::poll(&waiting, 1, timeout_ms);
  // poll gives 0 on timeout and -1 on error; both count as silence and end the read.
  if (ready <= 0) return false;
  char buffer[4096];
  // One read takes at most 4096 bytes, so callers loop until they have what they need; 0 (end of
  // stream) and any error both return false.
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(got));
  return true;
}

winsize size_of(unsigned short columns) {
  winsize size{};
  size.ws_col = columns;
  // A width of 0 also reports 0 rows, so the terminal tells no size at all; any other width gets
  // 24 rows, e.g. 80 gives 80x24.
  size.ws_row = columns == 0 ? 0 : 24;
  return size;
}

// A pseudo-terminal in raw mode as the two ends of a pipe: [0] the program's side, [1] ours.
void open_terminal(unsigned short columns, int ends[2]) {
  int ours = -1;
  int theirs = -1;
  winsize size = size_of(columns);
  // openpty fills `ours` with the master end and `theirs` with the program's end, already set to
  // the given window size.
  check(::openpty(&ours, &theirs, nullptr, nullptr, &size) == 0, "openpty");
  termios mode{};
  check(::tcgetattr(theirs, &mode) == 0, "tcgetattr");
  ::cfmakeraw(&mode);
  // Raw mode is set on the program's end, which turns off echo, line editing and output
  // translation, so bytes pass through unchanged in both directions.
  check(::tcsetattr(theirs, TCSANOW, &mode) == 0, "tcsetattr");
  // Close-on-exec keeps both ends out of the executed program; the child gets its end only through
  // the dup2 onto its standard streams, which does not carry the flag.
  check(::fcntl(ours, F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(theirs, F_SETFD, FD_CLOEXEC) == 0, "fcntl");
  // Follows the pipe layout [read end, write end], so the constructor treats a terminal and a pipe
  // alike.
  ends[0] = theirs;
  ends[1] = ours;
}

}  // namespace

Session::Session(const std::filesystem::path& folder, const Redirection& redirection,
                 const std::vector<std::string>& command) {
  // execv takes non-const char pointers, hence the const_cast; argv points into `command`, which
  // stays alive until execv.
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Each array is [read end, write end]: the child gets in[0], out[1] and err[1], and the parent
  // keeps in[1], out[0] and err[0].
  int in[2], out[2], err[2];
  if (redirection.terminal_columns) {
    open_terminal(*redirection.terminal_columns, in);
    // Our side reads what the program writes through a descriptor of its own, so that
    // closing the input keeps the output.
    out[0] = ::fcntl(in[1], F_DUPFD_CLOEXEC, 0);
    // The program's end is duplicated too, so the closes after fork each close a descriptor of
    // their own and the slave is never closed twice.
    out[1] = ::fcntl(in[0], F_DUPFD_CLOEXEC, 0);
    check(out[0] >= 0 && out[1] >= 0, "dup");
  } else {
    check(::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0, "pipe");
    // Closing the read end before fork means the program's first write to standard output meets a
    // pipe with no reader; output_ stays -1, so finish reads nothing.
    if (redirection.output_reader_gone) {
      ::close(out[0]);
      out[0] = -1;
    }
  }
  // Standard error is always a pipe, even with a terminal, so error text never mixes with the
  // output the dialogue reads.
  check(::pipe2(err, O_CLOEXEC) == 0, "pipe");
  terminal_ = redirection.terminal_columns.has_value();
  pid_ = ::fork();
  check(pid_ >= 0, "fork");
  // In the child, a set input or output path replaces the pipe end; only descriptors 0 to 2
  // survive execv, because every other one here is close-on-exec.
  if (pid_ == 0) {
    ::dup2(redirection.input.empty() ? in[0] : ::open(redirection.input.c_str(), O_RDONLY), STDIN_FILENO);
    ::dup2(redirection.output.empty() ? out[1] : ::open(redirection.output.c_str(), O_WRONLY), STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // O_NONBLOCK is added to the flags already set on the child's standard input.
    if (redirection.nonblocking_input) ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    // Exit 126 means the child failed before exec and 127 means execv itself failed. SIGPIPE is
    // set explicitly because run_program ignores it in the test process, and an ignored signal
    // stays ignored across execv.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGPIPE, redirection.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // After the child's ends are closed above, the parent holds the only write end of the output
  // pipe other than the program's, so reading output_ sees end of stream once the program exits.
  input_ = in[1];
  output_ = out[0];
  errors_ = err[0];
}

// An unfinished session kills and reaps the program so it does not outlive the test; after finish,
// pid_ is -1 and this step is skipped.
Session::~Session() {
  if (input_ >= 0) ::close(input_);
  if (output_ >= 0) ::close(output_);
  if (errors_ >= 0) ::close(errors_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

const std::string& Session::read_until(std::string_view text) {
  std::size_t found = std::string::npos;
  // The search starts at consumed_, so text matched by an earlier call is not found again.
  while ((found = seen_.find(text, consumed_)) == std::string::npos) {
    // Each read waits up to 20 s; silence or end of output records a non-fatal failure and returns
    // what was printed, so the test goes on.
    if (!read_some(output_, seen_, 20000)) {
      ADD_FAILURE() << "the program stopped before printing \"" << text << "\"; it printed:\n" << seen_;
      return seen_;
    }
  }
  // consumed_ moves just past the match, not to the end of seen_, so text that arrived after the
  // match in the same read can still be found by the next call.
  consumed_ = found + text.size();
  return seen_;
}

void Session::send(std::string_view line) {
  while (!line.empty()) {
    // A write may be partial, so the loop drops the written prefix and writes the rest.
    const ssize_t written = ::write(input_, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EPIPE) return;  // it has stopped reading; what it printed tells why
    // Any other error, or a write of 0 bytes, throws.
    check(written > 0, "write to the program");
    line.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The signal goes to the child alone; the child reset SIGINT to its default before exec, so unless
// the program handles it, the program ends.
void Session::interrupt() { ::kill(pid_, SIGINT); }

void Session::resize(unsigned short columns) {
  const winsize size = size_of(columns);
  // Only a pseudo-terminal session can be resized; on a pipe session this throws.
  check(terminal_ && ::ioctl(input_, TIOCSWINSZ, &size) == 0, "resize the terminal");
}

void Session::close_output() {
  ::close(output_);
  // -1 tells finish and the destructor that the descriptor is already closed.
  output_ = -1;
}

Finished Session::finish() {
  ::close(input_);
  input_ = -1;
  Finished finished;
  // Skipped when close_output already closed the output.
  while (output_ >= 0 && read_some(output_, seen_, 20000)) {
  }
  // A program still reading from a pseudo-terminal takes its closing for the end of the input.
  if (terminal_) close_output();
  // Standard error is drained only after the output, into its own string.
  while (read_some(errors_, finished.errors, 20000)) {
  }
  finished.output = seen_;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Keeps the destructor from signalling a pid that has already been reaped.
  pid_ = -1;
  if (WIFEXITED(status)) finished.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.signal = WTERMSIG(status);
  return finished;
}

Usage run_measured(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                   const std::filesystem::path& output, std::size_t address_space_bytes,
                   const std::filesystem::path& errors) {
  const pid_t child = ::fork();
  check(child >= 0, "fork");
  if (child == 0) {
    // Standard input is /dev/null, so a program that reads gets end of file at once; standard
    // output is truncated into `output` with owner-only permissions.
    const int null = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || out < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(126);
    // With no errors path, standard error stays the test's own.
    if (!errors.empty()) {
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
    }
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    // RLIMIT_AS caps virtual address space for the child alone, so allocations beyond the cap fail
    // inside the program.
    if (address_space_bytes != 0) {
      const rlimit limit{address_space_bytes, address_space_bytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 both reaps the child and returns its rusage.
  check(::wait4(child, &status, 0, &usage) == child, "wait4");
  Usage result;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // On Linux, ru_maxrss is the peak resident set size in kilobytes.
  result.peak_kib = usage.ru_maxrss;
  return result;
}

Finished run_program(const std::filesystem::path& folder, std::string_view input, const Redirection& redirection) {
  Session session(folder, redirection);
  ::signal(SIGPIPE, SIG_IGN);  // the program may end before reading all of the input
  session.send(input);
  return session.finish();
}

}  // namespace quillomere::testing
