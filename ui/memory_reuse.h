#pragma once

namespace orva {

// Keeps the window's large blocks of memory (the backing image that a resize
// makes anew at every step of a drag, the pane's text, a run's records) in the
// process for reuse instead of handing them back to the system at once: taking
// fresh pages from the system again costs more than drawing the window. Call
// before the application object exists.
void KeepLargeBlocksForReuse();

}  // namespace orva
