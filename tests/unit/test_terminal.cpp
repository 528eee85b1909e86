/*
 * Checks that a Terminal made by terminal_on reports the width its pseudo-terminal currently
 * gives. A width of zero falls back to DEFAULT_COLUMNS, and a descriptor that is no terminal
 * yields no Terminal. The test passes because columns() rereads the size on each call rather than
 * keeping the value from creation.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal.hpp"

namespace quillomere {
namespace {

TEST(Terminal, TakesTheWidthTheTerminalTellsNowAndEightyWhereItTellsNone) {
  int master = -1;
  int slave = -1;
  // A zeroed winsize gives the new pty a width of 0, which must read as DEFAULT_COLUMNS.
  winsize size{};
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const std::unique_ptr<Terminal> terminal = terminal_on(slave);
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->columns(), DEFAULT_COLUMNS);
  size.ws_col = 57;
  // The resize goes through the master end after the Terminal exists, so reading 57 proves the
  // width is not cached.
  ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
  EXPECT_EQ(terminal->columns(), 57u);

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  // A pipe is not a terminal, so there is no Terminal and terminal_columns falls back to the
  // default.
  EXPECT_EQ(terminal_on(pipe_ends[1]), nullptr);
  EXPECT_EQ(terminal_columns(pipe_ends[1]), DEFAULT_COLUMNS);
  for (const int fd : {master, slave, pipe_ends[0], pipe_ends[1]}) ::close(fd);
}

}  // namespace
}  // namespace quillomere
