// The calling thread's effective capabilities without the two that let the superuser pass by a
// folder's or file's permissions, for the life of the object: the thread then meets a folder it may
// not read as any user does. Nothing changes for a user who has neither.
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

class WithoutFileAccessOverride {
public:
    WithoutFileAccessOverride()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, kept_) != 0) return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, kept_, sizeof lowered);
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutFileAccessOverride()
    {
        if (lowered_) syscall(SYS_capset, &header_, kept_);
    }
    WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
    WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct kept_[2]{};
    int lowered_ = 0;
};
