// What the program asks the system about itself and its user: the executable's path, the host and
// login names, the monotonic tick, the heap in use, the locale's separators and the kernel release.

#include "platform/SystemInfo.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Answers questions about the process by asking Linux and glibc directly, one independent function
// per question and no state kept between calls. Nothing is cached, so a caller that needs a stable
// answer keeps its own copy. Where a string query fails, the result is an empty or default value
// and the reason is not passed on.
std::string ExecutablePath()
{
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        // readlink cuts a long path silently and adds no terminator, so a result that fills the
        // buffer may be incomplete: 4096 bytes read into 4096 are thrown away and asked for again
        // with 8192.
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::string ComputerName()
{
    char name[512] = {};
    // One byte is held back because a truncated host name need not be terminated; the zeroed array
    // then still ends the string.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

std::string UserName()
{
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buf(16384);
    // A return of 0 with a null result means the account has no entry. pw_name points into buf, so
    // it has to become a string before buf goes.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && pw.pw_name)
        return pw.pw_name;
    if (const char* env = getenv("USER"))
        return env;
    return {};
}

std::string AccountHomeFolder()
{
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buf(16384);
    // Asks for the real user id, where UserName asks for the effective one; the two can differ in
    // a set-user-id process.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && pw.pw_dir)
        return pw.pw_dir;
    return {};
}

long ProcessId()
{
    return static_cast<long>(getpid());
}

uint32_t TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Wraps to 0 after 2^32 ms, about 49.7 days. Measure a span by unsigned subtraction, which
    // stays right across one wrap; comparing two ticks with < does not.
    return static_cast<uint32_t>(ms);
}

uint64_t HeapBytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}

void LocaleSeparators(std::string& decimalSep, std::string& thousandSep)
{
    decimalSep = ".";
    thousandSep = "";
    // Read the user's numeric locale without changing the process locale.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return;
    const char* dp = nl_langinfo_l(RADIXCHAR, loc);
    const char* ts = nl_langinfo_l(THOUSEP, loc);
    if (dp && *dp)
        decimalSep = dp;
    if (ts)
        thousandSep = ts;
    // dp and ts point into data of loc, so both are copied out before it is freed.
    freelocale(loc);
}

std::string OsRelease()
{
    struct utsname u{};
    if (uname(&u) != 0)
        return {};
    std::string rel = u.release;
    // keep "major.minor"
    size_t first = rel.find('.');
    if (first == std::string::npos)
        return rel;
    // Stops at the first non-digit after the first dot: "6.1.0-13" gives second = 3 and "6.1". A
    // release that is just "6.1" gives npos, and substr then keeps it whole.
    size_t second = rel.find_first_not_of("0123456789", first + 1);
    return rel.substr(0, second);
}

}  // namespace platform
