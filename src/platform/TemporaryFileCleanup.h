// Temporary files that must not outlive an interrupted program.
//
// A file being written under a temporary name (TWriteFile) is listed here while
// it exists. On SIGINT, SIGTERM or SIGHUP the listed files are removed and the
// signal then ends the program as it would have without us (same exit status as
// seen by the shell). A signal that the program ignores or handles itself is left
// alone: this only takes the place of the default action, never of a handler.
//
// The list is a fixed table of slots, so the signal handler needs no lock and no
// allocation: it only calls unlinkat with a folder descriptor and a name.
#pragma once

#include <QByteArrayView>
#include <csignal>

namespace qs::platform {

// Holds SIGINT, SIGTERM and SIGHUP back from the calling thread while it lives,
// and sets up their handlers: a temporary file made and remembered under this
// guard is removed by a signal that comes at any moment after it was made.
class TSignalsHeld
{
public:
    TSignalsHeld();
    ~TSignalsHeld();
    TSignalsHeld(const TSignalsHeld &) = delete;
    TSignalsHeld &operator=(const TSignalsHeld &) = delete;

private:
    sigset_t FOld;
};

// Lists the temporary file `name` in the folder `dirFd` (both must stay valid
// until it is forgotten). Returns a slot number, or -1 when the table is full (the
// file is then not removed on a signal, nothing else changes).
int RememberTemporaryFile(int dirFd, QByteArrayView name);

// Takes the file off the list; call before it is renamed, removed or its folder
// descriptor closed.
void ForgetTemporaryFile(int slot);

} // namespace qs::platform
