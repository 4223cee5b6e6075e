/*
 * Holds messages in memory until WriteExitMessages prints them in the order added and empties the
 * list.
 */
#include "host/os/exit_messages.h"

#include <cstdio>
#include <vector>

namespace host {

namespace {
std::vector<std::string> messages;
}  // namespace

void AddExitMessage(std::string text) { messages.push_back(std::move(text)); }

void WriteExitMessages() {
  for (const std::string& text : messages) std::fprintf(stderr, "stikr: %s\n", text.c_str());
  std::fflush(stderr);
  messages.clear();
}

}  // namespace host
