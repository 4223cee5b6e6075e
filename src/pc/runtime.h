// The run-time: the bounded heap, the command line, Val and the run-time error report; and
// through halt.h the chain of exit procedures and Halt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/halt.h"  // the run-time errors end in Halt
#include "pc/shortstring.h"

namespace pc {

// ---- Heap: a bounded arena, first fit, blocks rounded up to 8 bytes.
// Returns nullptr when no free block is large enough (never stops the program).
void* HeapAllocate(std::size_t size);
void HeapFree(void* block, std::size_t size);
std::size_t MaxAvail();  // the largest free block
std::size_t MemAvail();  // all free bytes
// Replaces the heap by an empty one of `bytes` (default 256 KiB); for tests.
void ResetHeap(std::size_t bytes = 256 * 1024);

// ---- Command line (ParamCount / ParamStr); arguments are cut to 255 characters.
void SetCommandLine(int argc, const char* const* argv);
int ParamCount();
String ParamStr(int index);  // 0 is the program name

// ---- Number conversion (the run-time's Val for a 32-bit integer): optional leading blanks,
// an optional "+" or "-", then decimal digits (magnitude at most 2147483647) or "$" and
// hexadecimal digits (any case) that fit in 32 bits, taken as two's complement; nothing may
// follow. Returns 0 with the value set, or the 1-based position of the offending character
// (the position after the sign or "$" when digits are missing; 1 for an empty text).
int Val(std::string_view text, std::int32_t& value);

// ---- Run-time errors: writes "Runtime error N: text" on the screen at the cursor (through
// the BIOS teletype) and halts with exit code N. 100 disk read error, 101 disk write error,
// 102 file not assigned, 103 file not open, 104 file not open for input, 105 file not open
// for output, 106 invalid numeric format, 160 device write fault, 161 device read fault,
// 162 hardware failure, 203 heap overflow.
[[noreturn]] void RunError(int code);
const char* RunErrorText(int code);

}  // namespace pc
