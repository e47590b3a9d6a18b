/*
 * Supplies the raw inputs (a file read through the platform layer, or a view of memory) and wraps
 * them in a source and a sink. TDecodingSource looks at the first two bytes to choose between
 * passing bytes through and inflating gzip. TFileSink writes straight to the file or through
 * deflate. Raw input is held in one buffer of kRawChunk bytes that is refilled only once it is
 * drained. Consumed counts raw bytes read, while FProduced counts decoded bytes and gives the
 * offsets in errors. A sink's Finish must come last: it flushes the compressor and commits the
 * file.
 */
#include "ByteStreams.h"

#include <cstring>
#include <zlib.h>

namespace qs::savedscan {

namespace {

// Size of the source's raw read buffer and of the sink's compressed output buffer.
constexpr size_t kRawChunk = 256 * 1024;
constexpr unsigned char kGzipMagic0 = 0x1F;
constexpr unsigned char kGzipMagic1 = 0x8B;

class TRawFile : public TRawInput
{
public:
    explicit TRawFile(const QString &path)
    {
        QString error;
        if (!FFile.Open(path, error))
            throw ESavedScanError(QStringLiteral("cannot open %1: %2").arg(path, error), -1,
                                  ESavedScanError::TKind::CannotOpen, error);
    }
    size_t ReadRaw(char *buffer, size_t capacity) override
    {
        // A negative count is a read failure and is thrown as CannotRead with the file's last
        // error; 0 is the end of the file.
        const qint64 n = FFile.Read(buffer, capacity);
        if (n < 0)
            throw ESavedScanError(QStringLiteral("cannot read the file: %1").arg(FFile.LastError()),
                                  -1, ESavedScanError::TKind::CannotRead, FFile.LastError());
        return static_cast<size_t>(n);
    }
    qint64 Total() const override { return FFile.Size(); }

private:
    qs::platform::TReadFile FFile;
};

class TRawMemory : public TRawInput
{
public:
    explicit TRawMemory(std::string_view data) : FData(data) {}
    size_t ReadRaw(char *buffer, size_t capacity) override
    {
        // FPos never passes FData.size(), so the subtraction cannot wrap; at the end it gives 0,
        // which callers take as the end of input.
        const size_t n = std::min(capacity, FData.size() - FPos);
        std::memcpy(buffer, FData.data() + FPos, n);
        FPos += n;
        return n;
    }
    qint64 Total() const override { return static_cast<qint64>(FData.size()); }

private:
    std::string_view FData;
    size_t FPos = 0;
};

} // namespace

std::unique_ptr<TRawInput> OpenRawFile(const QString &path)
{
    return std::make_unique<TRawFile>(path);
}

std::unique_ptr<TRawInput> RawMemory(std::string_view data)
{
    return std::make_unique<TRawMemory>(data);
}

// --- TDecodingSource ---------------------------------------------------------

struct TDecodingSource::Zlib
{
    z_stream z{};
    bool ready = false;
    ~Zlib()
    {
        if (ready)
            inflateEnd(&z);
    }
};

TDecodingSource::TDecodingSource(std::unique_ptr<TRawInput> input)
    : FInput(std::move(input)), FRaw(kRawChunk)
{
}

TDecodingSource::~TDecodingSource() = default;

// True while unread raw bytes remain. A refill starts again at position 0, only once the buffer is
// drained. A read of 0 marks the end of input for good, so later calls do not read again.
bool TDecodingSource::FillRaw()
{
    if (FRawPos < FRawEnd)
        return true;
    if (FRawEof)
        return false;
    FRawPos = 0;
    FRawEnd = FInput->ReadRaw(FRaw.data(), FRaw.size());
    FConsumed += static_cast<qint64>(FRawEnd);
    if (FRawEnd == 0)
        FRawEof = true;
    return FRawEnd > 0;
}

size_t TDecodingSource::Read(char *buffer, size_t capacity)
{
    if (!FStarted) {
        FStarted = true;
        // Two bytes are enough to tell; a file of one byte is not compressed.
        while (FRawEnd - FRawPos < 2 && !FRawEof) {
            // Appends after what is already held, so FRaw[0] and FRaw[1] are the input's first two
            // bytes even when the input hands them over one at a time.
            const size_t n = FInput->ReadRaw(FRaw.data() + FRawEnd, FRaw.size() - FRawEnd);
            FConsumed += static_cast<qint64>(n);
            FRawEnd += n;
            if (n == 0)
                FRawEof = true;
        }
        FGzip = FRawEnd >= 2 && static_cast<unsigned char>(FRaw[0]) == kGzipMagic0 &&
                static_cast<unsigned char>(FRaw[1]) == kGzipMagic1;
        if (FGzip) {
            FZ = std::make_unique<Zlib>();
            // 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a zlib
            // stream.
            if (inflateInit2(&FZ->z, 16 + MAX_WBITS) != Z_OK)
                throw ESavedScanError(QStringLiteral("cannot start decompressing"), -1);
            FZ->ready = true;
        }
    }
    if (FGzip)
        return Inflate(buffer, capacity);
    if (!FillRaw())
        return 0;
    const size_t n = std::min(capacity, FRawEnd - FRawPos);
    std::memcpy(buffer, FRaw.data() + FRawPos, n);
    FRawPos += n;
    return n;
}

size_t TDecodingSource::Inflate(char *buffer, size_t capacity)
{
    z_stream &z = FZ->z;
    z.next_out = reinterpret_cast<Bytef *>(buffer);
    z.avail_out = static_cast<uInt>(capacity);
    // Repeats until at least one byte comes out: avail_out stays at capacity while inflate only
    // consumes input, for example a header alone.
    while (z.avail_out == capacity) {
        if (FMemberDone) {
            // gzip allows several members back to back; anything else after
            // the end of the compressed data is damage.
            if (!FillRaw())
                return 0;
            // Only the first magic byte is checked here; a wrong second byte is left to inflate,
            // after the reset, to reject as damage.
            if (static_cast<unsigned char>(FRaw[FRawPos]) != kGzipMagic0)
                throw ESavedScanError(
                    QStringLiteral("data follows the end of the compressed stream"), FProduced);
            inflateReset(&z);
            FMemberDone = false;
        }
        // Input that ends inside an unfinished member is reported as Truncated rather than as
        // damage.
        if (!FillRaw())
            throw ESavedScanError(
                QStringLiteral("the compressed data ends early (the file is truncated)"), FProduced,
                ESavedScanError::TKind::Truncated);
        z.next_in = reinterpret_cast<Bytef *>(FRaw.data() + FRawPos);
        z.avail_in = static_cast<uInt>(FRawEnd - FRawPos);
        const int rc = inflate(&z, Z_NO_FLUSH);
        // inflate advanced next_in; what it did not take stays in FRaw for the next round, such as
        // the start of a following member.
        FRawPos = FRawEnd - z.avail_in;
        if (rc == Z_STREAM_END) {
            FMemberDone = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            const QString why =
                z.msg ? QString::fromLatin1(z.msg) : QStringLiteral("error %1").arg(rc);
            throw ESavedScanError(QStringLiteral("the compressed data is damaged (%1)").arg(why),
                                  FProduced + static_cast<qint64>(capacity - z.avail_out));
        }
    }
    const size_t n = capacity - z.avail_out;
    FProduced += static_cast<qint64>(n);
    return n;
}

// --- TFileSink ---------------------------------------------------------------

struct TFileSink::Zlib
{
    z_stream z{};
    bool ready = false;
    ~Zlib()
    {
        if (ready)
            deflateEnd(&z);
    }
};

TFileSink::TFileSink(const QString &path, bool gzip) : FGzip(gzip)
{
    QString error;
    if (!FFile.Open(path, error))
        throw ESavedScanError(QStringLiteral("cannot write %1: %2").arg(path, error), -1);
    if (FGzip) {
        // FOut receives compressed output between deflate and each write to the file.
        FOut.resize(kRawChunk);
        FZ = std::make_unique<Zlib>();
        // The fastest level: exports are large and written while a user waits,
        // and JSON shrinks well even so.
        if (deflateInit2(&FZ->z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw ESavedScanError(QStringLiteral("cannot start compressing"), -1);
        FZ->ready = true;
    }
}

TFileSink::~TFileSink() = default;

void TFileSink::WriteOut(const char *data, size_t size)
{
    QString error;
    if (!FFile.Write(data, size, error))
        throw ESavedScanError(QStringLiteral("cannot write the file: %1").arg(error), -1);
}

void TFileSink::Deflate(const char *data, size_t size, bool finish)
{
    z_stream &z = FZ->z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = static_cast<uInt>(size);
    // Each pass hands deflate the whole of FOut and writes what it produced. Without finish it
    // stops once all input is taken and FOut was not filled, so nothing is pending. With finish it
    // repeats until Z_STREAM_END, which emits the gzip trailer.
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(FOut.data());
        z.avail_out = static_cast<uInt>(FOut.size());
        const int rc = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR)
            throw ESavedScanError(QStringLiteral("compression failed"), -1);
        WriteOut(FOut.data(), FOut.size() - z.avail_out);
        if (finish ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
            return;
    }
}

void TFileSink::Write(const char *data, size_t size)
{
    if (FGzip)
        Deflate(data, size, false);
    else
        WriteOut(data, size);
}

void TFileSink::Finish()
{
    // Deflating nothing with finish flushes what deflate still holds and writes the trailer before
    // the file is committed.
    if (FGzip)
        Deflate(nullptr, 0, true);
    QString error;
    // The file is committed only here.
    if (!FFile.Commit(error))
        throw ESavedScanError(QStringLiteral("cannot write the file: %1").arg(error), -1);
}

} // namespace qs::savedscan
