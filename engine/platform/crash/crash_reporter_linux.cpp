#include "engine/platform/crash/crash_reporter.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t path_capacity = 4096;
constexpr std::size_t alternate_stack_size = 128 * 1024;
constexpr int max_frames = 64;

char g_application_name[128] = {};
char g_application_version[64] = {};

// Two path buffers: a new folder is written into the one not in use, then published.
char g_dump_paths[2][path_capacity] = {{'c', 'r', 'a', 's', 'h', '.', 'd', 'm', 'p', '\0'}};
std::atomic<int> g_dump_path_index{0};
bool g_folder_set = false;

alignas(16) char g_main_alternate_stack[alternate_stack_size];

std::atomic<int> g_handler_entered{0};

void copy_text(char* target, std::size_t capacity, const char* text)
{
    const std::size_t n = text != nullptr ? strnlen(text, capacity - 1) : 0;
    if (n > 0)
        std::memcpy(target, text, n);
    target[n] = '\0';
}

// Publishes folder + "crash.dmp" as the dump path.
bool publish_dump_path(const char* folder, std::size_t folder_length)
{
    const std::size_t name_length = std::strlen(crash_dump_file_name);
    if (folder_length >= path_capacity || name_length >= path_capacity - folder_length)
        return false;
    const int next = g_dump_path_index.load() == 0 ? 1 : 0;
    char* target = g_dump_paths[next];
    std::size_t at = 0;
    for (std::size_t i = 0; i < folder_length; ++i)
        target[at++] = folder[i];
    for (std::size_t i = 0; i < name_length; ++i)
        target[at++] = crash_dump_file_name[i];
    target[at] = '\0';
    g_dump_path_index.store(next);
    return true;
}

// ---- writing from the handler: async-signal-safe only (write, open, read, close, syscalls).

class signal_safe_writer
{
public:
    explicit signal_safe_writer(int fd) : m_fd(fd) {}

    void text(const char* s) { bytes(s, std::strlen(s)); }

    void bytes(const char* s, std::size_t n)
    {
        while (n > 0)
        {
            const ssize_t r = ::write(m_fd, s, n);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return;
            s += r;
            n -= static_cast<std::size_t>(r);
        }
    }

    void decimal(std::int64_t value)
    {
        char buffer[24];
        char* end = buffer + sizeof buffer;
        char* p = end;
        const bool negative = value < 0;
        std::uint64_t v =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        do
        {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negative)
            *--p = '-';
        bytes(p, static_cast<std::size_t>(end - p));
    }

    void hex(std::uintptr_t value)
    {
        char buffer[2 + 2 * sizeof value];
        buffer[0] = '0';
        buffer[1] = 'x';
        for (std::size_t i = 0; i < 2 * sizeof value; ++i)
        {
            const unsigned digit = (value >> (4 * (2 * sizeof value - 1 - i))) & 0xF;
            buffer[2 + i] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        }
        bytes(buffer, sizeof buffer);
    }

private:
    int m_fd;
};

const char* signal_name(int signal_number)
{
    switch (signal_number)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "unknown";
    }
}

void copy_file_into(const char* path, signal_safe_writer& out)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        out.text("(unreadable)\n");
        return;
    }
    char buffer[4096];
    for (;;)
    {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        out.bytes(buffer, static_cast<std::size_t>(r));
    }
    ::close(fd);
}

void write_crash_dump(int signal_number, const siginfo_t* info)
{
    const char* path = g_dump_paths[g_dump_path_index.load()];
    // Owner-only: the memory map tells where everything is loaded.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    signal_safe_writer out(fd);
    out.text("application: ");
    out.text(g_application_name);
    out.text("\nversion: ");
    out.text(g_application_version);
    out.text("\nsignal: ");
    out.decimal(signal_number);
    out.text(" (");
    out.text(signal_name(signal_number));
    out.text(")\ncode: ");
    out.decimal(info != nullptr ? info->si_code : 0);
    out.text("\nfault address: ");
    out.hex(info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
    out.text("\nprocess: ");
    out.decimal(::getpid());

    char thread_name[17] = {};
    ::prctl(PR_GET_NAME, thread_name, 0, 0, 0);
    out.text("\nthread: ");
    out.text(thread_name);
    out.text(" (");
    out.decimal(static_cast<std::int64_t>(::syscall(SYS_gettid)));
    out.text(")\n\nbacktrace:\n");

    // Loaded ahead of time by the installation, so no allocation happens here.
    void* frames[max_frames];
    const int count = ::backtrace(frames, max_frames);
    ::backtrace_symbols_fd(frames, count, fd);

    out.text("\nmemory map:\n");
    copy_file_into("/proc/self/maps", out);
    ::close(fd);
}

void crash_signal_handler(int signal_number, siginfo_t* info, void*)
{
    if (g_handler_entered.exchange(1) == 0)
    {
        write_crash_dump(signal_number, info);
    }
    else
    {
        // Another thread is writing the dump; give it up to 5 s to end the process.
        for (int i = 0; i < 500; ++i)
        {
            timespec wait{0, 10'000'000};
            ::nanosleep(&wait, nullptr);
        }
    }
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    // The signal stays blocked until the handler returns; the default action then ends the process.
    ::raise(signal_number);
}

bool set_alternate_stack(char* stack, std::size_t size)
{
    stack_t s = {};
    s.ss_sp = stack;
    s.ss_size = size;
    s.ss_flags = 0;
    return ::sigaltstack(&s, nullptr) == 0;
}

// A thread's own alternate stack; switched off and freed when the thread ends.
struct thread_alternate_stack
{
    std::unique_ptr<char[]> memory;

    ~thread_alternate_stack()
    {
        if (!memory)
            return;
        stack_t s = {};
        s.ss_flags = SS_DISABLE;
        ::sigaltstack(&s, nullptr);
    }
};

thread_local thread_alternate_stack t_alternate_stack;

} // namespace

void crash_reporter_set_application(const char* name, const char* version)
{
    copy_text(g_application_name, sizeof g_application_name, name);
    copy_text(g_application_version, sizeof g_application_version, version);
}

const char* crash_reporter_application_name()
{
    return g_application_name;
}

const char* crash_reporter_application_version()
{
    return g_application_version;
}

bool crash_reporter_set_folder(const char* folder)
{
    const char* f = folder != nullptr ? folder : "";
    if (!publish_dump_path(f, std::strlen(f)))
        return false;
    g_folder_set = true;
    return true;
}

const char* crash_reporter_dump_path()
{
    return g_dump_paths[g_dump_path_index.load()];
}

bool crash_reporter_install(const char* application_name, const char* version)
{
    crash_reporter_set_application(application_name, version);
    if (!g_folder_set)
    {
        // The working folder as it is now, so a later change of folder does not move the dump.
        char folder[path_capacity];
        if (::getcwd(folder, sizeof folder - 1) != nullptr)
        {
            std::size_t n = std::strlen(folder);
            if (n == 0 || folder[n - 1] != '/')
                folder[n++] = '/';
            publish_dump_path(folder, n);
        }
    }

    // The first backtrace loads the unwinder; doing it now keeps the handler free of allocations.
    void* frames[4];
    (void)::backtrace(frames, 4);

    bool ok = set_alternate_stack(g_main_alternate_stack, sizeof g_main_alternate_stack);
    struct sigaction action = {};
    action.sa_sigaction = crash_signal_handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : crash_signals)
        ok = ::sigaction(signal_number, &action, nullptr) == 0 && ok;
    return ok;
}

bool crash_reporter_prepare_thread()
{
    if (t_alternate_stack.memory)
        return true;
    auto memory = std::make_unique<char[]>(alternate_stack_size);
    if (!set_alternate_stack(memory.get(), alternate_stack_size))
        return false;
    t_alternate_stack.memory = std::move(memory);
    return true;
}
