/*
 * Implements the file and folder functions on POSIX and Linux calls, with failure told by the
 * result and often errno. A replacement runs through create, write, publish and sync_folder: the
 * bytes go to a locked sibling, are synced, and are then renamed over the target. The flock on
 * that sibling is what sweeps test, so a live writer's temporary stays and an abandoned one can
 * go. Tree walks read a folder's whole list before they go down, and do not follow links met below
 * their root. The temporary counter and the test settings are shared by the whole process.
 */
#include "engine/platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform
{

namespace
{

std::atomic<e_write_fault> g_write_fault{e_write_fault::none};
std::mutex g_write_fault_path_lock;
std::string g_write_fault_path;

// The fault set for tests, when it strikes the target.
e_write_fault write_fault_for(const std::string& target)
{
    // Read before the lock is taken, so a write with no fault set does not touch the mutex.
    const e_write_fault fault = g_write_fault.load();
    if (fault == e_write_fault::none)
        return fault;
    std::lock_guard<std::mutex> guard(g_write_fault_path_lock);
    if (!g_write_fault_path.empty() && target.find(g_write_fault_path) == std::string::npos)
        return e_write_fault::none;
    return fault;
}
std::atomic<write_hook> g_write_hook{nullptr};
// Numbers the temporaries of this process; the process id in the name keeps those of different
// processes apart.
std::atomic<std::uint32_t> g_temp_counter{0};

int open_retry(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
    {
        // O_CLOEXEC matters for the locks too: a flock belongs to the open file description, so a
        // descriptor inherited by a started program would keep it held after this process closed
        // its own.
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool write_all(int fd, const unsigned char* data, std::size_t n)
{
    while (n > 0)
    {
        // write may take fewer bytes than offered. If it takes 4096 of 10000, the next round
        // offers the remaining 5904 from there.
        const ssize_t w = ::write(fd, data, n);
        if (w < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // No progress counts as failure, otherwise the loop might not end.
        if (w == 0)
            return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool fsync_retry(int fd)
{
    int r;
    do
    {
        // Repeated for EINTR alone. After a real error such as EIO a second fsync can succeed
        // although data was lost, so that error must stand.
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".", so the result can be opened as a
// folder in each case.
std::string parent_folder(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::uint64_t seconds_of(const struct stat& st)
{
    // Times before 1970 become 0, as the cast would make them huge.
    return st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(st.st_mtim.tv_sec);
}

bool list_folder_impl(const char* path, bool follow_links,
                      const std::function<void(const folder_entry&)>& visit)
{
    DIR* dir = ::opendir(path);
    if (dir == nullptr)
        return false;
    const int dir_fd = ::dirfd(dir);
    bool ok = true;
    for (;;)
    {
        // readdir gives null both at the end and on an error; errno alone tells them apart. It is
        // cleared in each round because the calls below and the visitor may set it.
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr)
        {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        folder_entry entry;
        entry.name = d->d_name;
        struct stat st
        {
        };
        bool have_stat = ::fstatat(dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (have_stat && S_ISLNK(st.st_mode) && follow_links)
        {
            struct stat target
            {
            };
            // For a broken link this fails and st keeps the link's own data, which makes the entry
            // a file with the link's write time.
            if (::fstatat(dir_fd, d->d_name, &target, 0) == 0)
                st = target;
        }
        // An entry that cannot be examined, perhaps because it has just been deleted, is still
        // visited, as a file with time 0.
        if (have_stat)
        {
            entry.is_directory = S_ISDIR(st.st_mode);
            entry.modified = seconds_of(st);
        }
        visit(entry);
    }
    ::closedir(dir);
    return ok;
}

bool walk_files_impl(const std::string& folder, std::vector<std::string>& out, int depth)
{
    // Links are never followed, so the walk stays inside the tree; the depth bound guards the stack.
    if (depth > 256)
        return false;
    // Collected first, so that the folder is closed again before the walk goes down; otherwise
    // each level would hold a descriptor open.
    std::vector<folder_entry> entries;
    if (!list_folder_impl(folder.c_str(), false, [&](const folder_entry& e) { entries.push_back(e); }))
        return false;
    bool ok = true;
    for (const auto& e : entries)
    {
        std::string child = folder + "/" + e.name;
        // The call stands left of &&, so the remaining folders are still walked after one has
        // failed.
        if (e.is_directory)
            ok = walk_files_impl(child, out, depth + 1) && ok;
        else
            out.push_back(std::move(child));
    }
    return ok;
}

bool make_folder_chain(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const auto slash = path.find_last_of('/');
    // Makes the missing parents first: for "/h/x/y" with just "/h" present, this call makes
    // "/h/x". Its result can be dropped, since the mkdir below fails when the parent is not there.
    if (slash != std::string::npos && slash > 0)
        make_folder_chain(path.substr(0, slash));
    // EEXIST is accepted because another process may have made the folder after the stat above.
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace

file_reader::~file_reader()
{
    close();
}

bool file_reader::open(const char* path)
{
    close();
    // Non-blocking, so that a FIFO or device at the path cannot hold the caller (and the file lock)
    // in open(); only a regular file is kept, and it reads in blocking mode.
    const int fd = open_retry(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    // Checks the opened descriptor and not the path, so the answer holds for the very file that
    // will be read. Both kinds of failure end as -1.
    const int flags = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // The size at the moment of opening; it does not follow a file that grows later.
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

e_open_below file_reader::open_below(const char* base, std::string_view relative)
{
    close();
    int folder = open_retry(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return e_open_below::missing;
    // Asked after a failed open, to tell a link from a missing entry. The refusal itself comes
    // from O_NOFOLLOW, so a change between the two calls can alter the result code but not what
    // gets opened.
    const auto is_link = [](int at, const std::string& name)
    {
        struct stat st
        {
        };
        return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    };
    std::size_t start = 0;
    while (true)
    {
        // For "a/b.txt" the first round finds the slash at 1 and opens "a" as a folder; the second
        // starts at 2, finds no slash and opens "b.txt" as the file.
        const std::size_t slash = relative.find('/', start);
        const std::string name(relative.substr(
            start, slash == std::string_view::npos ? relative.size() - start : slash - start));
        // An empty name arises from "", "/b", "a//b" and "a/". Refusing ".." keeps the walk from
        // climbing above base.
        if (name.empty() || name == "." || name == "..")
        {
            ::close(folder);
            return e_open_below::missing;
        }
        if (slash == std::string_view::npos)
        {
            // Non-blocking, as open(): a FIFO at the path cannot hold the caller.
            int fd = -1;
            do
                fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            while (fd < 0 && errno == EINTR);
            // Must run before the folder is closed, as it looks the name up through that
            // descriptor.
            const bool link = fd < 0 && is_link(folder, name);
            ::close(folder);
            if (fd < 0)
                return link ? e_open_below::link : e_open_below::missing;
            struct stat st
            {
            };
            const int flags = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fcntl(fd, F_GETFL) : -1;
            if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            {
                ::close(fd);
                return e_open_below::missing;
            }
            fd_ = fd;
            size_ = static_cast<std::uint64_t>(st.st_size);
            return e_open_below::ok;
        }
        int next = -1;
        do
            next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        while (next < 0 && errno == EINTR);
        const bool link = next < 0 && is_link(folder, name);
        ::close(folder);
        if (next < 0)
            return link ? e_open_below::link : e_open_below::missing;
        // The next name is looked up from this descriptor, so swapping an already passed folder
        // for a link no longer redirects the walk.
        folder = next;
        start = slash + 1;
    }
}

std::size_t file_reader::read(void* out, std::size_t n)
{
    if (fd_ < 0)
        return 0;
    auto* p = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < n)
    {
        // One read may deliver less than asked before the end, so the loop goes on until n bytes,
        // the end or an error. Bytes read before an error still count.
        const ssize_t r = ::read(fd_, p + done, n - done);
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

void file_reader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // The reset makes a second close(), such as the destructor's, do nothing.
    fd_ = -1;
    size_ = 0;
}

bool file_readable(const char* path)
{
    file_reader f;
    return f.open(path);
}

bool path_exists(const char* path)
{
    struct stat st
    {
    };
    // lstat looks at the link itself, so a broken link exists here, whereas is_folder() follows
    // links.
    return ::lstat(path, &st) == 0;
}

bool is_folder(const char* path)
{
    struct stat st
    {
    };
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void set_write_fault_for_tests(e_write_fault fault)
{
    g_write_fault.store(fault);
}

void set_write_fault_path_for_tests(std::string_view part)
{
    std::lock_guard<std::mutex> guard(g_write_fault_path_lock);
    g_write_fault_path.assign(part);
}

void set_write_hook_for_tests(write_hook hook)
{
    g_write_hook.store(hook);
}

// ---- atomic_file_write

namespace
{

bool all_digits(std::string_view text)
{
    // Without this, a tail such as "12-.tmp" would pass with an empty number.
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The "<pid>-<n>.tmp" tail of a temporary's name.
bool is_temporary_tail(std::string_view tail)
{
    constexpr std::string_view suffix = ".tmp";
    if (!tail.ends_with(suffix))
        return false;
    tail.remove_suffix(suffix.size());
    // "41-7" splits into "41" and "7". A second dash, as in "4-1-7", leaves "1-7" as the last
    // part, which is not all digits.
    const auto dash = tail.find('-');
    return dash != std::string_view::npos && all_digits(tail.substr(0, dash)) &&
           all_digits(tail.substr(dash + 1));
}

// Removes the temporary at path when no writer holds its lock. The identity check after locking
// catches a name that was removed (and perhaps made again) between opening and locking.
bool remove_if_stale(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO of such a name from stalling the sweep; the regular-file test below
    // then leaves it alone.
    const int fd = open_retry(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat held
    {
    };
    struct stat named
    {
    };
    // The order counts: the lock is taken first, then the name is compared, and the unlink happens
    // with the lock still held. LOCK_NB turns a live writer's lock into a refusal instead of a
    // wait.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

std::uint32_t remove_stale_temporaries_in(const std::string& folder, std::string_view prefix, bool recurse,
                                          int depth)
{
    if (depth > 256)
        return 0;
    std::vector<folder_entry> entries;
    // The result is not needed: whatever was listed is swept, and an unreadable folder adds
    // nothing.
    list_folder_impl(folder.c_str(), false, [&](const folder_entry& e) { entries.push_back(e); });
    std::uint32_t removed = 0;
    for (const auto& e : entries)
    {
        const std::string child = folder + "/" + e.name;
        if (e.is_directory)
        {
            if (recurse)
                removed += remove_stale_temporaries_in(child, prefix, true, depth + 1);
            continue;
        }
        // With the prefix ".a.txt.", the name ".a.txt.41-7.tmp" leaves "41-7.tmp" and matches.
        // ".a.txt.bak.41-7.tmp" leaves "bak.41-7.tmp" and does not, as it belongs to the target
        // "a.txt.bak".
        const bool candidate = prefix.empty()
                                   ? is_write_temporary_name(e.name)
                                   : e.name.starts_with(prefix) &&
                                         is_temporary_tail(std::string_view(e.name).substr(prefix.size()));
        if (candidate && remove_if_stale(child))
            ++removed;
    }
    return removed;
}

// ".<name>." : what the temporaries of a target begin with.
std::string temporary_prefix(const std::string& target)
{
    const auto slash = target.find_last_of('/');
    return "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
}

} // namespace

bool is_write_temporary_name(std::string_view name)
{
    // ".<name>.<pid>-<n>.tmp" with a non-empty name.
    if (!name.starts_with('.') || !name.ends_with(".tmp"))
        return false;
    const std::string_view body = name.substr(0, name.size() - 4);
    const auto dot = body.find_last_of('.');
    // In ".a.txt.41-7.tmp" the last dot before the suffix is at 6 and the tail is "41-7.tmp". A
    // dot at 1, as in "..41-7.tmp", would mean an empty target name.
    return dot != std::string_view::npos && dot > 1 && is_temporary_tail(name.substr(dot + 1));
}

std::uint32_t remove_stale_temporaries(const char* folder)
{
    struct stat st
    {
    };
    if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return remove_stale_temporaries_in(root, {}, true, 0);
}

atomic_file_write::~atomic_file_write()
{
    // After publish() m_fd is -1, so the published file is not touched.
    discard();
}

void atomic_file_write::discard()
{
    if (m_fd >= 0)
    {
        // Unlinked while still locked, so no sweep can take the name in between.
        ::unlink(m_temp.c_str());
        ::close(m_fd);
    }
    m_fd = -1;
    m_appended = 0;
    m_written = false;
}

bool atomic_file_write::create(const char* path)
{
    // Lets one object be used again: a temporary not yet published is dropped first.
    discard();
    m_target = path;
    if (m_target.empty() || m_target.back() == '/')
        return false;
    const auto slash = m_target.find_last_of('/');
    m_folder = parent_folder(m_target);
    // The temporary lies in the target's own folder, which keeps the later rename within one
    // folder. For a bare name no "./" is put in front.
    const std::string prefix =
        (slash == std::string::npos ? std::string() : m_folder + "/") + temporary_prefix(m_target);

    for (int attempt = 0; attempt < 16; ++attempt)
    {
        m_temp =
            prefix + std::to_string(::getpid()) + "-" + std::to_string(g_temp_counter.fetch_add(1)) + ".tmp";
        // O_EXCL refuses a name that exists, links included. A leftover of an earlier process with
        // the same id can cause that, and the next counter value is tried.
        const int fd = open_retry(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // A sweep may have opened the fresh file before it was locked: then it is locked by the
        // sweep, or already gone, and this attempt takes the next name. Where the file system has no
        // flock, sweeps cannot lock either and leave every temporary alone.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Saved at once, since the fstat and lstat below may overwrite errno.
        const int lock_error = locked ? 0 : errno;
        struct stat held
        {
        };
        struct stat named
        {
        };
        const bool same = ::fstat(fd, &held) == 0 && ::lstat(m_temp.c_str(), &named) == 0 &&
                          named.st_dev == held.st_dev && named.st_ino == held.st_ino;
        if ((!locked && lock_error == EWOULDBLOCK) || !same)
        {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        break;
    }
    if (m_fd < 0)
        return false;

    // Keep the permissions of the file being replaced.
    struct stat old
    {
    };
    // fchmod ignores the umask, so the old mode is carried over exactly. A target that does not
    // exist yet gets 0666 less the umask.
    if (::stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool atomic_file_write::make_owner_only()
{
    // Belongs after create(), which may copy wider permissions from the old file, and before the
    // data is written.
    return m_fd >= 0 && ::fchmod(m_fd, S_IRUSR | S_IWUSR) == 0;
}

std::uint32_t atomic_file_write::remove_stale_siblings() const
{
    if (m_target.empty())
        return 0;
    // This object's own temporary survives the sweep: the sweep opens it anew, and flock conflicts
    // between two open file descriptions even in one process.
    return remove_stale_temporaries_in(m_folder, temporary_prefix(m_target), false, 0);
}

bool atomic_file_write::write(const void* data, std::size_t n, std::size_t piece_size)
{
    return append(data, n, piece_size) && finish();
}

bool atomic_file_write::append(const void* data, std::size_t n, std::size_t piece_size)
{
    // Once finish() has synced the file no bytes may follow, because publish() takes m_written to
    // mean that everything is on disk.
    if (m_fd < 0 || m_written)
        return false;
    // A piece size of 0 would never advance the loop below.
    if (piece_size == 0)
        piece_size = 4096;
    const e_write_fault fault = write_fault_for(m_target);
    const auto* bytes = static_cast<const unsigned char*>(data);
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < n)
    {
        // 10000 bytes in pieces of 4096 go out as 4096, 4096 and 1808.
        const std::size_t piece = n - done < piece_size ? n - done : piece_size;
        // m_appended counts across calls, so the fault strikes the first piece of the file and not
        // the first of each append. Half the piece is really written, which leaves a true partial
        // file to clean up.
        if (fault == e_write_fault::short_write && m_appended == 0)
        {
            write_all(m_fd, bytes, piece / 2);
            errno = EIO;
            ok = false;
            break;
        }
        ok = write_all(m_fd, bytes + done, piece);
        done += piece;
        m_appended += piece;
    }
    if (!ok)
    {
        // discard() calls unlink and close, which may change errno; the caller should see the
        // write's error.
        const int error = errno;
        discard();
        errno = error;
    }
    return ok;
}

bool atomic_file_write::finish()
{
    if (m_fd < 0 || m_written)
        return false;
    // Here the data is written but not synced, and the temporary is still locked.
    if (const write_hook hook = g_write_hook.load(); hook != nullptr)
        hook();
    if (!fsync_retry(m_fd))
    {
        const int error = errno;
        discard();
        errno = error;
        return false;
    }
    m_written = true;
    return true;
}

bool atomic_file_write::publish()
{
    // Refuses data that has not been synced: a crash after such a rename could leave the target's
    // name on incomplete contents.
    if (m_fd < 0 || !m_written)
        return false;
    const bool faulted = write_fault_for(m_target) == e_write_fault::before_rename;
    if (faulted)
        errno = EIO;
    // rename replaces the target in one step, so whoever opens the path gets either the whole old
    // file or the whole new one.
    if (faulted || ::rename(m_temp.c_str(), m_target.c_str()) != 0)
    {
        const int error = errno;
        discard();
        errno = error;
        return false;
    }
    // The name now belongs to the target; closing drops the lock. A close error cannot lose data here:
    // the bytes were synced before the rename.
    ::close(m_fd);
    // Marks the temporary as gone; otherwise the destructor would close the descriptor again and
    // unlink the old temporary name.
    m_fd = -1;
    m_written = false;
    return true;
}

void atomic_file_write::sync_folder() const
{
    // A folder that cannot be synced keeps the new file; only its durability across a crash is lost.
    const int dir_fd = open_retry(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir_fd >= 0)
    {
        fsync_retry(dir_fd);
        ::close(dir_fd);
    }
}

bool write_file_atomic(const char* path, const void* data, std::size_t n, std::size_t piece_size)
{
    atomic_file_write file;
    if (!file.create(path))
        return false;
    // Comes after create(), which sets the target and folder that the sweep works from.
    file.remove_stale_siblings();
    if (!file.write(data, n, piece_size) || !file.publish())
        return false;
    file.sync_folder();
    return true;
}

e_make_folder_result make_folder(const char* path)
{
    if (::mkdir(path, 0777) == 0)
        return e_make_folder_result::created;
    // EEXIST says that the name is taken, by a folder or by something else; is_folder() can tell
    // which.
    if (errno == EEXIST)
        return e_make_folder_result::already_exists;
    return e_make_folder_result::failed;
}

bool rename_path(const char* from, const char* to)
{
    return ::rename(from, to) == 0;
}

bool exchange_paths(const char* a, const char* b)
{
    // Both names exist throughout, so there is no moment at which either path is missing.
    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0;
}

bool sync_folder(const char* path)
{
    const int fd = open_retry(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    // Syncing a file does not cover its entry in the folder; new, renamed and removed names need
    // this sync of their own.
    const bool synced = fsync_retry(fd);
    ::close(fd);
    return synced;
}

bool folder_is_writable(const char* path)
{
    std::string probe(path);
    if (!probe.empty() && probe.back() != '/')
        probe += '/';
    struct stat st
    {
    };
    // An empty path stands for the current folder, and the probe's name then stays relative.
    if (::stat(probe.empty() ? "." : probe.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    probe += ".write_check";
    // Made afresh: a probe that a kill left behind goes first, and nothing the name might link to is
    // opened.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(probe.c_str()) == 0)
        fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // One byte is written because a full file system may still create an empty file and fail at
    // the first data.
    const bool written = ::write(fd, "1", 1) == 1;
    const int write_error = errno;
    ::close(fd);
    if (::unlink(probe.c_str()) != 0)
        return false;
    // Brings back the error of a failed write, which close and unlink may have replaced.
    errno = write_error;
    return written;
}

bool delete_file(const char* path)
{
    struct stat st
    {
    };
    // lstat does not follow links, so a link to a folder is deleted as a link and its target
    // stays.
    if (::lstat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path) == 0;
}

bool remove_empty_folder(const char* path)
{
    return ::rmdir(path) == 0;
}

bool delete_folder_tree(const char* path)
{
    struct stat st
    {
    };
    if (::lstat(path, &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path) == 0;
    std::vector<folder_entry> entries;
    // Listed completely before anything is deleted, since removing entries during a readdir loop
    // leaves open which ones it still reports.
    list_folder_impl(path, false, [&](const folder_entry& e) { entries.push_back(e); });
    const std::string folder = path;
    for (const auto& e : entries)
    {
        const std::string child = folder + "/" + e.name;
        if (e.is_directory)
            delete_folder_tree(child.c_str());
        else
            ::unlink(child.c_str());
    }
    // Failures on single entries are not collected above; rmdir refuses a folder that is not
    // empty, so whatever was left behind shows here, level by level.
    return ::rmdir(path) == 0;
}

bool list_folder(const char* path, const std::function<void(const folder_entry&)>& visit)
{
    return list_folder_impl(path, true, visit);
}

bool list_folder_no_follow(const char* path, const std::function<void(const folder_entry&)>& visit)
{
    return list_folder_impl(path, false, visit);
}

bool path_is_same_or_below(const char* path, const char* folder)
{
    namespace fs = std::filesystem;
    const auto normal = [](const char* text, std::error_code& ec)
    {
        fs::path x = fs::weakly_canonical(fs::absolute(text, ec), ec).lexically_normal();
        // A trailing slash leaves an empty last part, which would spoil the comparison: "/a/b/"
        // becomes "/a/b". The root has no name either and stays.
        if (!x.has_filename() && x != x.root_path())
            x = x.parent_path();
        return x;
    };
    std::error_code ec;
    const fs::path p = normal(path, ec);
    if (ec)
        return false;
    const fs::path f = normal(folder, ec);
    if (ec)
        return false;
    auto pi = p.begin();
    // Compared part by part, not as text: "/a/b/c" is below "/a/b", but "/a/bc" is not, although
    // its text begins the same way.
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
        if (pi == p.end() || *pi != *fi)
            return false;
    return true;
}

bool walk_files(const char* path, std::vector<std::string>& out)
{
    struct stat st
    {
    };
    // stat follows a link here, so the starting folder itself may be reached through one.
    if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return walk_files_impl(path, out, 0);
}

std::string default_user_data_base()
{
    std::string base;
    // Relative values of XDG_DATA_HOME are to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    {
        base = xdg;
    }
    else
    {
        std::string home;
        if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/')
        {
            home = h;
        }
        else
        {
            passwd pw{};
            passwd* found = nullptr;
            std::vector<char> buffer(16384);
            // The strings in pw lie in buffer, so the path is copied to home before the buffer
            // goes. An unknown user gives 0 with found still null, hence the separate test.
            if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
                home = found->pw_dir;
        }
        if (home.empty())
            return {};
        while (home.size() > 1 && home.back() == '/')
            home.pop_back();
        // A home of "/" gives "/.local/share" and not a path with two slashes.
        base = (home == "/" ? std::string() : home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

std::string default_user_data_folder()
{
    const std::string base = default_user_data_base();
    // Creates the base alone; the folder named in the result is left for the caller to make.
    if (base.empty() || !make_folder_chain(base))
        return {};
    return (base == "/" ? std::string() : base) + "/Marlinvale/";
}

folder_lock::~folder_lock()
{
    // Closing drops the lock. The file stays because, if it were removed, one process could hold
    // the lock on the old file while another locks a new one of the same name.
    if (m_fd >= 0)
        ::close(m_fd);
}

e_folder_lock_result folder_lock::take(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return e_folder_lock_result::failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == EWOULDBLOCK ? e_folder_lock_result::held_elsewhere : e_folder_lock_result::failed;
    }
    // The earlier lock is given up once the new one is held, so a failed take() leaves it in
    // place. Taking the same file again with this object reports held_elsewhere, as the second
    // open counts as another holder.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return e_folder_lock_result::taken;
}

std::string make_temp_folder(std::string_view prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    while (pattern.size() > 1 && pattern.back() == '/')
        pattern.pop_back();
    pattern += "/";
    pattern += prefix;
    pattern += "XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable copy with a terminating zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        return {};
    return buffer.data();
}

} // namespace platform
