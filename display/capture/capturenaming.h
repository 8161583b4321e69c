// The capture counter: how it follows the numbers that captures take.
#pragma once

namespace mirovex::capture {

// The capture counter after a capture that took `used`: when the number
// came from the counter (not typed into the field), it moves past the
// number taken, files skipped included, and never back; a typed number
// leaves the counter's own order, one on.
int nextCounter(int counter, bool fromCounter, int used);

} // namespace mirovex::capture
