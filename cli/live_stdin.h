#pragma once

#include <functional>

#include "decoder/decode_run.h"
#include "decoder/line_reader.h"

namespace orva {

// Whether standard input (fd) is a live feed, a receiver writing into a pipe,
// a socket or a terminal, whose lines are decoded as they arrive. A regular
// file or a device such as /dev/null is read as any log is.
bool IsLiveFeed(int fd);

// Decodes a live feed line by line. Whenever the reader is about to wait for
// more input, the lines decoded so far are written through to the side files
// and only then `show` puts their rows out, so that a row on the screen means
// its line is in the side files even if the run is killed. The side files go
// to the disk at most every few seconds while lines arrive, and once when the
// feed falls quiet. When `show` returns false (the reader of the rows has
// gone) the feed is read no further; SIGPIPE is ignored meanwhile, so that
// this shows as a failed write rather than ending the run unannounced.
void ReadLiveFeed(DecodeSession& session, LineReader& reader, const std::function<bool()>& show);

}  // namespace orva
