/*
 * Steps the capture counter after a capture, holding at INT_MAX instead of overflowing; for
 * example, counter 10 and counter-taken 12 give 13.
 */
#include "display/capture/capturenaming.h"

#include <algorithm>
#include <climits>

namespace mirovex::capture {

int nextCounter(int counter, bool fromCounter, int used)
{
    if (fromCounter)
        return used < INT_MAX ? std::max(counter, used + 1) : counter;
    return counter < INT_MAX ? counter + 1 : counter;
}

} // namespace mirovex::capture
