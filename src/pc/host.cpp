/*
 * Keeps one unowned host pointer; SetHost must supply it before CurrentHost dereferences it.
 */
#include "pc/host.h"

namespace pc {

namespace {
Host* currentHost = nullptr;
}

void SetHost(Host* host) { currentHost = host; }
Host& CurrentHost() { return *currentHost; }
bool HasHost() { return currentHost != nullptr; }

}  // namespace pc
