// Background work started on a worker of a Qt thread pool.
//
// The pool makes what the starting thread wrote before the start visible to the
// work, through Qt's own locks. ThreadSanitizer cannot see those locks (Qt is
// not built with it) and takes every such hand-off for a race; here the start
// also passes an atomic release and acquire, which it does see, so what it
// reports about the work is a race in the work itself.
#pragma once

#include <functional>

class QThreadPool;

namespace qs::platform {

// Runs `work` on a worker of `pool` at a lower priority than the window's
// thread (LowerCurrentThreadPriority).
void StartOnWorker(QThreadPool &pool, std::function<void()> work);

} // namespace qs::platform
