#!/usr/bin/env bash
# Compiler launcher of the fuzz build: warnings stay on but do not stop it. The gcc builds
# hold the tree to -Werror; clang's extra warnings must not keep the fuzzer from running.
exec "$@" -Wno-error
