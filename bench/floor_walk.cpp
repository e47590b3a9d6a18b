// The floor of a scan on this machine: a plain parallel walker with no model.
//   qs_floor_walk FOLDER [THREADS]   (default 2 threads)
// Each thread takes the next folder from one shared stack, lists it with
// getdents64 into a large buffer, calls fstatat on every entry that is not a
// link, adds up the files and pushes the sub-folders (same file system only)
// for whichever thread is free. It counts what the program's scanner counts, so
// the ratio of the two wall times shows what the model and the bookkeeping cost.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Dirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

struct Work
{
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::string> stack; // folders not yet listed
    int busy = 0;                   // threads listing a folder now
    dev_t dev = 0;
    std::atomic<long long> files{0}, dirs{0}, bytes{0};
};

void ListFolder(Work &w, const std::string &path, std::vector<char> &buf,
                std::vector<std::string> &found, long long &files, long long &bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buf.data(), buf.size());
        if (n <= 0)
            break;
        for (long pos = 0; pos < n;) {
            const auto *d = reinterpret_cast<const Dirent64 *>(buf.data() + pos);
            pos += d->d_reclen;
            const char *name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (d->d_type == DT_LNK)
                continue;
            struct stat st
            {
            };
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
                continue;
            if (S_ISDIR(st.st_mode)) {
                if (st.st_dev == w.dev)
                    found.push_back(path.back() == '/' ? path + name : path + '/' + name);
            } else {
                ++files;
                bytes += st.st_size;
            }
        }
    }
    ::close(fd);
}

void Run(Work &w)
{
    std::vector<char> buf(256 * 1024);
    std::vector<std::string> found;
    long long files = 0, bytes = 0, dirs = 0;
    std::unique_lock guard(w.lock);
    for (;;) {
        w.wake.wait(guard, [&] { return !w.stack.empty() || w.busy == 0; });
        if (w.stack.empty())
            break; // nothing queued and nobody listing: the walk is over
        std::string path = std::move(w.stack.back());
        w.stack.pop_back();
        ++w.busy;
        guard.unlock();
        found.clear();
        ListFolder(w, path, buf, found, files, bytes);
        ++dirs;
        guard.lock();
        --w.busy;
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            w.stack.push_back(std::move(*it));
        if (found.size() > 1 || (w.busy == 0 && w.stack.empty()))
            w.wake.notify_all();
    }
    guard.unlock();
    w.files += files;
    w.bytes += bytes;
    w.dirs += dirs;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qs_floor_walk FOLDER [THREADS]\n");
        return 2;
    }
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    Work w;
    struct stat st
    {
    };
    if (::stat(argv[1], &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "not a folder: %s\n", argv[1]);
        return 1;
    }
    w.dev = st.st_dev;
    std::string root = argv[1];
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // The root itself may be a link: resolve it once, below it nothing is followed.
    if (char *real = ::realpath(root.c_str(), nullptr)) {
        root = real;
        std::free(real);
    }
    w.stack.push_back(root);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(Run, std::ref(w));
    Run(w);
    for (auto &t : pool)
        t.join();
    std::printf("files=%lld\nfolders=%lld\nbytes=%lld\n", w.files.load(), w.dirs.load(),
                w.bytes.load());
    return 0;
}
