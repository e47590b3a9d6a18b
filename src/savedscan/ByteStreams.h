// The byte sources and sinks behind ReadSavedScan and WriteSavedScan: files
// (through the platform layer) and memory, each plain or compressed with gzip.
#pragma once

#include "SavedScan.h"
#include "platform/StreamFiles.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qs::savedscan {

// Bytes that come from somewhere in raw pieces (a file, memory).
class TRawInput
{
public:
    virtual ~TRawInput() = default;
    virtual size_t ReadRaw(char *buffer, size_t capacity) = 0;
    virtual qint64 Total() const = 0;
};

// A source that recognises gzip by its magic number and then inflates; anything
// else passes through unchanged.
class TDecodingSource : public TByteSource
{
public:
    explicit TDecodingSource(std::unique_ptr<TRawInput> input);
    ~TDecodingSource() override;
    TDecodingSource(const TDecodingSource &) = delete;
    TDecodingSource &operator=(const TDecodingSource &) = delete;

    size_t Read(char *buffer, size_t capacity) override;
    qint64 Consumed() const override { return FConsumed; }
    qint64 Total() const override { return FInput->Total(); }

private:
    size_t Inflate(char *buffer, size_t capacity);
    bool FillRaw();

    std::unique_ptr<TRawInput> FInput;
    std::vector<char> FRaw;
    size_t FRawPos = 0;
    size_t FRawEnd = 0;
    bool FRawEof = false;
    qint64 FConsumed = 0;
    qint64 FProduced = 0;
    bool FStarted = false;
    bool FGzip = false;
    bool FMemberDone = false;
    struct Zlib;
    std::unique_ptr<Zlib> FZ;
};

std::unique_ptr<TRawInput> OpenRawFile(const QString &path);
std::unique_ptr<TRawInput> RawMemory(std::string_view data);

// A sink into a file (or the standard output), compressed with gzip on request.
class TFileSink : public TByteSink
{
public:
    TFileSink(const QString &path, bool gzip);
    ~TFileSink() override;
    TFileSink(const TFileSink &) = delete;
    TFileSink &operator=(const TFileSink &) = delete;

    void Write(const char *data, size_t size) override;
    void Finish() override;

private:
    void WriteOut(const char *data, size_t size);
    void Deflate(const char *data, size_t size, bool finish);

    qs::platform::TWriteFile FFile;
    bool FGzip;
    std::vector<char> FOut;
    struct Zlib;
    std::unique_ptr<Zlib> FZ;
};

// A sink into memory.
class TStringSink : public TByteSink
{
public:
    void Write(const char *data, size_t size) override { Data.append(data, size); }
    void Finish() override {}
    std::string Data;
};

} // namespace qs::savedscan
