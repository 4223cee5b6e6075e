// The print run: the label in hand sent to the printer a number of times with ESC/P codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace app {

// Where the bytes of a copy go, one printed line (or blank line) at a time. Put is false
// when the line could not be sent because the run was stopped meanwhile.
class CopySink {
 public:
  virtual bool Put(const std::uint8_t* bytes, std::size_t count) = 0;
  // A sink that collects bytes may offer room for the next `count` bytes, to be built there
  // and then taken with Taken(n), n <= count, instead of being built aside and Put.
  virtual std::uint8_t* Room(std::size_t /*count*/) { return nullptr; }
  virtual void Taken(std::size_t /*count*/) {}

 protected:
  ~CopySink() = default;
};

// The bytes of one copy of the label in hand, with the settings in force: each line with
// the reset (and `afterReset` right after it: the port's selection of the code page's table,
// which the reset undoes), the margin, its attribute codes and CR LF, "-" lines and the
// filler as LF CR. False when a line could not be sent: the copy is cut.
bool SendCopy(CopySink& sink, std::string_view afterReset = {});

// Prints count copies (0..999; nothing for 0 or less) and always ends with the command bar.
// Esc ends the run after the copy in progress; other keys typed meanwhile are kept, in order,
// for the readers that come after the run. The run ends when the printer has everything that
// was sent; a printer that did not take it all ends the program with the run-time's report.
// A printer that keeps the run waiting does not hold up an Esc for long: when the copy under
// way cannot be finished in time it is cut, and a notice says so before the command bar.
void PrintLabels(std::int16_t count);

}  // namespace app
