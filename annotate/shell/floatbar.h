// The floating toolbar lives in annotate/toolbar; this name stays for the
// code that knew it here.
#pragma once

#include "annotate/toolbar/tfloat.h"
