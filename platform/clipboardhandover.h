// On X a copied picture lives only as long as the program that copied it.
// When a clipboard manager runs, it can take the copy before we go: we ask
// it with SAVE_TARGETS and serve its requests from a private window until it
// says it is done or a bound passes (Qt's own hand-over runs only in a
// normal teardown and waits five seconds).
#pragma once

#include <QByteArray>

namespace mirovex::platform {

enum class HandOver { NoManager, Saved, TimedOut, Failed };

// Makes a private window the CLIPBOARD owner with `png` (image/png) and asks
// the manager to save it, waiting at most `timeoutMs`. Requests for other
// targets are refused. Nothing happens without a manager.
HandOver handClipboardToManager(const QByteArray& png, int timeoutMs = 1000);

} // namespace mirovex::platform
