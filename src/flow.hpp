// How a step of the dialogue ended: a prompt, a quiz, a cycle of the main loop, the loop.
#pragma once

namespace quillomere {

enum class Flow {
  go_on,          // the next step follows
  leave,          // the learner took leave, or there is nothing to ask: an orderly end
  input_ended,    // the input ended before a line began
  output_failed,  // the console's output could no longer be written
};

}  // namespace quillomere
