// A folder on a disk with no room left: a small tmpfs mounted for the test
// (the tests run as root) and filled to the last byte. A machine where it
// cannot be mounted fails the test that asks for it, saying why.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <fcntl.h>
#include <unistd.h>

namespace morvel::test {

class FullDisk {
public:
    FullDisk()
    {
        char folder[] = "/tmp/morvel-full-XXXXXX";
        if (!mkdtemp(folder)) {
            why_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        folder_ = folder;
        if (mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
            why_ = std::string("mounting a tmpfs needs root (CAP_SYS_ADMIN): ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        // Filled to the last byte: the write that fails says the disk is full.
        const int fd = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            why_ = std::string("filler: ") + std::strerror(errno);
            return;
        }
        static const char block[4096] = {};
        size_t written = 0;
        int fullAt = 0;
        for (size_t size = sizeof block; size >= 1 && written < kMaxFill;) {
            const ssize_t n = ::write(fd, block, size);
            if (n > 0) {
                written += size_t(n);
                continue;
            }
            fullAt = errno;
            if (fullAt != ENOSPC)
                break;
            size /= 2;
        }
        ::close(fd);
        if (fullAt != ENOSPC) {
            why_ = std::string("the tmpfs took ") + std::to_string(written) + " bytes and did not fill";
            return;
        }
        ready_ = true;
    }
    ~FullDisk()
    {
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);
        if (!folder_.empty())
            rmdir(folder_.c_str());
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Whether the folder is there and full; why not otherwise.
    bool ready() const { return ready_; }
    const std::string& why() const { return why_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

private:
    static constexpr size_t kMaxFill = size_t(1) << 20;
    std::string folder_, why_;
    bool mounted_ = false, ready_ = false;
};

}  // namespace morvel::test
