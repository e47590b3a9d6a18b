#!/usr/bin/env bash
# Fails when the program's code (src/) breaks the layering rules of CONTRIBUTING.md:
#
#  1. Only src/platform/ talks to Linux. Elsewhere an #include <...> names a
#     header of the C++ standard library, of Qt, zlib.h or the compiler's
#     cxxabi.h, never a system header (unistd.h, sys/*, fcntl.h, dirent.h,
#     dlfcn.h, signal.h and <csignal>, linux/*, ...), and no code calls a system
#     function (::open, ::stat, mkdtemp, ioctl, dlopen, syscall, ...).
#  2. A library uses only the libraries below it: each folder's includes of
#     another folder ("scan/ScanModel.h") and the qs_* libraries its
#     CMakeLists.txt links stay within its row of the graph below. A folder of
#     src/ without a row fails too, so a new library gets its place here.
#
# Tests, benchmarks and fuzz targets may call the system to build fixtures and
# are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each library may use (directly or through another): the graph of
# CONTRIBUTING.md, platform <- scan <- savedscan, scan <- compare, treemap <-
# widgets <- modes <- window, with translation and update beside them and app on its own.
declare -A uses=(
    [platform]=""
    [scan]="platform"
    [savedscan]="scan platform"
    [compare]="scan platform"
    [treemap]="scan platform"
    [translation]="platform"
    [update]="platform"
    [widgets]="treemap translation savedscan scan platform"
    [modes]="widgets treemap translation savedscan scan platform"
    [window]="modes widgets treemap translation update savedscan scan platform"
    [app]="compare savedscan scan platform"
)
# Libraries named by their target rather than their folder.
declare -A folder_of_target=([qs_desktop]=platform)

# Headers of the C++ standard library that say nothing about the system
# (<csignal> is left out: signals are set up by the platform layer).
std_headers="algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat
charconv chrono cinttypes climits clocale cmath compare complex concepts condition_variable
coroutine cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution format forward_list functional future initializer_list iomanip ios iosfwd
iostream istream iterator latch limits list locale map memory memory_resource mutex new numbers
numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
unordered_set utility valarray variant vector version"
other_headers="zlib.h cxxabi.h"
known_headers=$(echo $std_headers $other_headers)

# System functions no other code calls: every one in the global namespace
# ("::open("), and the ones no Qt or standard name shares also without it.
qualified_calls="getpriority|setpriority|gettid|mallopt|prctl|statfs|fstatfs|open|openat|openat2|close|read|write|pread|pwrite|lseek|stat|lstat|fstat|fstatat|statx|statvfs|fstatvfs|access|faccessat|mkdir|mkdirat|mkdtemp|mkstemp|mkostemp|rmdir|unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|readlink|readlinkat|chmod|fchmod|fchmodat|chown|fchown|lchown|truncate|ftruncate|fsync|fdatasync|flock|fcntl|ioctl|dup|dup2|dup3|pipe|pipe2|opendir|fdopendir|readdir|closedir|getdents64|mmap|munmap|mount|umount|umount2|fork|vfork|execv|execve|execvp|execl|execlp|waitpid|kill|raise|sigaction|signal|sigprocmask|pthread_sigmask|dlopen|dlsym|dlclose|dlerror|getuid|geteuid|getgid|getegid|getpid|getppid|setuid|setgid|isatty|sysconf|getrlimit|setrlimit|prlimit|syscall|poll|select|socket|connect|bind|listen|accept|realpath|getpwuid|getgrgid|umask|chdir|getcwd"
bare_calls="getpriority|setpriority|gettid|mallopt|prctl|statfs|fstatfs|inotify_init1|inotify_add_watch|copy_file_range|openat|openat2|pread|pwrite|lseek|lstat|fstat|fstatat|statx|statvfs|fstatvfs|faccessat|mkdirat|mkdtemp|mkstemp|mkostemp|rmdir|unlinkat|renameat|renameat2|linkat|symlinkat|readlinkat|fchmod|fchmodat|fchown|lchown|ftruncate|fsync|fdatasync|flock|fcntl|ioctl|dup2|dup3|pipe2|opendir|fdopendir|readdir|closedir|getdents64|mmap|munmap|umount2|vfork|execve|execvp|execlp|waitpid|sigaction|sigprocmask|pthread_sigmask|dlopen|dlsym|dlclose|dlerror|geteuid|getegid|getppid|setuid|setgid|isatty|getrlimit|setrlimit|prlimit|syscall|getpwuid|getgrgid|getcwd"

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

mapfile -t folders < <(find src -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
for folder in "${folders[@]}"; do
    if [[ ! -v uses[$folder] ]]; then
        fail "src/$folder/ has no place in the graph of scripts/check-layers.sh (and CONTRIBUTING.md)"
        continue
    fi
    allowed=" ${uses[$folder]} "
    mapfile -t files < <(git ls-files "src/$folder" | grep -E '\.(cpp|h)$' || true)
    [ ${#files[@]} -gt 0 ] || continue

    # 2. Includes of other libraries' headers.
    while IFS=: read -r file line dep; do
        [ "$dep" = "$folder" ] && continue
        if [[ "$allowed" != *" $dep "* ]]; then
            fail "$file:$line: src/$folder/ includes a header of src/$dep/, which it may not use"
        fi
    done < <(grep -HnoE '^\s*#\s*include\s*"[A-Za-z0-9_]+/' "${files[@]}" |
        sed -E 's/^([^:]*):([0-9]+):.*"([A-Za-z0-9_]+)\/$/\1:\2:\3/' || true)

    # 2. The libraries its CMakeLists.txt links.
    if [ -f "src/$folder/CMakeLists.txt" ]; then
        while read -r target; do
            dep=${folder_of_target[$target]:-${target#qs_}}
            [ "$dep" = "$folder" ] && continue
            if [[ "$allowed" != *" $dep "* ]]; then
                fail "src/$folder/CMakeLists.txt links $target (src/$dep/), which it may not use"
            fi
        done < <(awk '/target_link_libraries\(/ {on = 1} on {print} on && /\)/ {on = 0}' \
            "src/$folder/CMakeLists.txt" | grep -oE '\bqs_[a-z0-9_]+' | sort -u || true)
    fi

    [ "$folder" = platform ] && continue

    # 1. System headers.
    while IFS=: read -r file line header; do
        if [[ " $known_headers " == *" $header "* || "$header" == Q* ]]; then
            continue
        fi
        fail "$file:$line: <$header> is a system header; only src/platform/ may include it"
    done < <(grep -HnoE '^\s*#\s*include\s*<[^>]+>' "${files[@]}" |
        sed -E 's/^([^:]*):([0-9]+):.*<([^>]+)>$/\1:\2:\3/' || true)

    # 1. System calls, outside comments.
    while IFS=: read -r file line code; do
        fail "$file:$line: calls the system, which only src/platform/ may: $(echo $code)"
    done < <(grep -HnE "(^|[^A-Za-z0-9_])::($qualified_calls)\s*\(|(^|[^A-Za-z0-9_.>:])($bare_calls)\s*\(" \
        "${files[@]}" | grep -vE '^[^:]*:[0-9]+:\s*//' || true)
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures violation(s) of the layering rules (CONTRIBUTING.md, Layers)" >&2
    exit 1
fi
echo "check-layers: only src/platform/ calls the system, and every library uses only those below it"
