/*
 * Runs Examine for a path on a probe thread, and TPathQuestion waits for or polls the result under
 * a time limit. Examine first waits on the test hook's condition, then resolves the path with
 * realpath and stats the result. Each failure becomes an errno value and its text. Answer flattens
 * the probe's nested optional, so both "no answer yet" and "no result" read as nullopt.
 */
#include "PathProbe.h"

#include "FileNames.h"
#include "Probe.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace qs::platform {

namespace {

// The stand-in for a mount that never answers, for tests.
struct TNeverAnswer
{
    std::mutex Lock;
    std::condition_variable Changed;
    QString Prefix;
};

TNeverAnswer &NeverAnswer()
{
    static auto *hook = new TNeverAnswer; // outlives the blocked questions
    return *hook;
}

TPathFacts Examine(const QString &path)
{
    {
        TNeverAnswer &hook = NeverAnswer();
        std::unique_lock lock(hook.Lock);
        // A question whose path starts with the hook's prefix sleeps here until the prefix is
        // changed or cleared.
        hook.Changed.wait(lock,
                          [&] { return hook.Prefix.isEmpty() || !path.startsWith(hook.Prefix); });
    }
    TPathFacts facts;
    const QByteArray bytes = EncodeFileName(path);
    // An empty encoding or an embedded NUL is reported as ENOENT without calling the system.
    if (bytes.isEmpty() || bytes.contains('\0')) {
        facts.Error = ENOENT;
        facts.Reason = QString::fromLocal8Bit(std::strerror(ENOENT));
        return facts;
    }
    char *resolved = ::realpath(bytes.constData(), nullptr);
    if (!resolved) {
        facts.Error = errno;
        facts.Reason = QString::fromLocal8Bit(std::strerror(facts.Error));
        return facts;
    }
    struct stat st
    {
    };
    const bool found = ::stat(resolved, &st) == 0;
    facts.Error = found ? 0 : errno;
    if (!found)
        facts.Reason = QString::fromLocal8Bit(std::strerror(facts.Error));
    // Canonical is kept whenever realpath succeeded, even if stat then fails.
    facts.Canonical = DecodeFileName(resolved);
    std::free(resolved);
    if (found) {
        facts.IsFolder = S_ISDIR(st.st_mode);
        facts.IsRegularFile = S_ISREG(st.st_mode);
        if (facts.IsRegularFile)
            facts.Size = st.st_size;
    }
    return facts;
}

} // namespace

struct TPathQuestion::TState
{
    std::shared_ptr<TProbe<std::optional<TPathFacts>>> Probe;
};

TPathQuestion::TPathQuestion(const QString &path) : TPathQuestion(path, kPathAnswerLimit) {}

TPathQuestion::TPathQuestion(const QString &path, std::chrono::milliseconds limit)
    : FState(std::make_shared<TState>()), FLimit(limit)
{
    FState->Probe = StartProbe<std::optional<TPathFacts>>(
        "path:" + EncodeFileName(path),
        [path]() -> std::optional<TPathFacts> { return Examine(path); });
}

TPathQuestion::~TPathQuestion() = default;

std::optional<TPathFacts> TPathQuestion::Answer(std::chrono::milliseconds wait) const
{
    const std::optional<std::optional<TPathFacts>> answer =
        AwaitProbe(FState->Probe, ProbeClock::now() + wait, FLimit);
    return answer ? *answer : std::nullopt;
}

bool TPathQuestion::OutOfTime() const
{
    // Without a probe, the question counts as out of time.
    return !FState->Probe || ProbeClock::now() >= FState->Probe->Started + FLimit;
}

std::optional<TPathFacts> AskAboutPath(const QString &path, std::chrono::milliseconds limit)
{
    return TPathQuestion(path, limit).Answer(limit);
}

void SetPathsThatNeverAnswerForTesting(const QString &prefix)
{
    TNeverAnswer &hook = NeverAnswer();
    {
        const std::lock_guard guard(hook.Lock);
        hook.Prefix = prefix;
    }
    // The notification comes after the lock is released, and every waiting Examine rechecks its
    // predicate against the new prefix.
    hook.Changed.notify_all();
}

} // namespace qs::platform
