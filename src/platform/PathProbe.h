// What a path the user gave is (a folder, a file, nothing), asked without
// letting a mount that does not answer block the asker.
//
// The question runs on a thread of its own (see Probe.h); the asker waits at
// most a time limit, the same as for the drives, or polls while it goes on with
// its own work (the window lets its messages run meanwhile). A path that has not
// answered in time is reported as such; its question goes on in the background
// and a later question about the same path joins it instead of blocking again.
#pragma once

#include "Drives.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace qs::platform {

// How long a path may take to answer before it counts as not answering.
inline constexpr std::chrono::milliseconds kPathAnswerLimit = kDriveAnswerLimit;

struct TPathFacts
{
    int Error = 0;  // errno when the path cannot be resolved, else 0
    QString Reason; // the system's text for Error
    bool IsFolder = false;
    bool IsRegularFile = false;
    qint64 Size = -1;  // of a regular file
    QString Canonical; // absolute, every link, "." and ".." resolved; empty on error
};

// One question about a path (links followed), started at once.
class TPathQuestion
{
public:
    explicit TPathQuestion(const QString &path);
    ~TPathQuestion();
    TPathQuestion(const TPathQuestion &) = delete;
    TPathQuestion &operator=(const TPathQuestion &) = delete;

    // The answer once it has come, waiting for it at most `wait` (and never past
    // the time limit).
    std::optional<TPathFacts> Answer(std::chrono::milliseconds wait = {}) const;
    // True once the time limit has passed without an answer.
    bool OutOfTime() const;

private:
    struct TState;
    std::shared_ptr<TState> FState;
    std::chrono::milliseconds FLimit;

public:
    // Only for tests: the same with another time limit.
    TPathQuestion(const QString &path, std::chrono::milliseconds limit);
};

// Asks and waits for the answer at most `limit`; nullopt when none came.
std::optional<TPathFacts> AskAboutPath(const QString &path,
                                       std::chrono::milliseconds limit = kPathAnswerLimit);

// Only for tests: every later question about a path that starts with `prefix`
// blocks until the hook is cleared (empty prefix), as on a mount that never
// answers.
void SetPathsThatNeverAnswerForTesting(const QString &prefix);

} // namespace qs::platform
