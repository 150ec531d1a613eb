/*
 * Runs orva-decode on stdout and stderr; its result is the exit status.
 */
#include <cstdio>

#include "app/decode_command.h"

int main(int argc, char** argv) {
  return orva::RunDecodeCommand(argc, argv, stdout, stderr);
}
