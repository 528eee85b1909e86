// Runs the built programs as a learner or an author would: in a chosen working directory,
// with standard input and output on pipes or on a pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillomere::testing {

struct Finished {
  std::string output;    // everything written to standard output
  std::string errors;    // everything written to standard error
  int exit_status = -1;  // when it exited
  int signal = 0;        // when a signal ended it
};

// Files to take the place of the pipes: empty paths keep the pipes.
struct Redirection {
  std::filesystem::path input{};
  std::filesystem::path output{};
  bool ignore_sigpipe = false;      // as some shells and services start programs
  bool nonblocking_input = false;   // an input pipe left non-blocking by whoever started the program
  bool output_reader_gone = false;  // the output pipe's reader went away before the program started
  // When set, standard input and output are a pseudo-terminal this many columns wide (0:
  // one that tells no width), in raw mode: nothing is echoed and every byte comes back
  // as the program wrote it. Such a program ends only by itself.
  std::optional<unsigned short> terminal_columns{};
};

// How a command given by its arguments ended, and the most memory it held at once.
struct Usage {
  int exit_status = -1;  // when it exited
  int signal = 0;        // when a signal ended it
  long peak_kib = 0;     // its peak resident memory, as the operating system counts it
};

// Runs `arguments` in `folder` with no input, its standard output going to `output` and
// its standard error to `errors` (or the test's own when empty), within
// `address_space_bytes` of address space when that is not 0.
Usage run_measured(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                   const std::filesystem::path& output, std::size_t address_space_bytes = 0,
                   const std::filesystem::path& errors = {});

// Starts the program in `folder`, writes all of `input`, closes the input and waits.
Finished run_program(const std::filesystem::path& folder, std::string_view input, const Redirection& redirection = {});

// A program that is still running, for dialogues that react to what it printed.
class Session {
 public:
  // Starts `command`, a path and its arguments, in `folder`.
  explicit Session(const std::filesystem::path& folder, const Redirection& redirection = {},
                   const std::vector<std::string>& command = {QUILLOMERE_BINARY});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads until `text` appears after what earlier calls found; everything read so far comes back.
  // Fails the test, rather than hang, when the program ends or is silent for 20 s first.
  const std::string& read_until(std::string_view text);
  void send(std::string_view line);
  void interrupt();
  // Gives the pseudo-terminal a new width, as a resized window does.
  void resize(unsigned short columns);
  pid_t pid() const { return pid_; }
  // Stops reading the program's output, as a reader that went away.
  void close_output();
  // Closes the input, reads the rest of the output and waits for the program.
  Finished finish();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  bool terminal_ = false;
  std::string seen_;
  std::size_t consumed_ = 0;
};

}  // namespace quillomere::testing
