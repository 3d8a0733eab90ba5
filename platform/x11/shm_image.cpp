// shm_image.cpp - MIT-SHM segments (see shm_image.h).
#include "platform/x11/shm_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace glintra::x11 {

bool ShmImage::Reserve(std::size_t bytes) {
    if (failed_) return false;
    if (data_ != nullptr && size_ >= bytes) return true;
    Release();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        failed_ = true;
        return false;
    }
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        failed_ = true;
        return false;
    }
    segment_ = xcb_generate_id(conn_);
    xcb_generic_error_t* error =
        xcb_request_check(conn_, xcb_shm_attach_checked(conn_, segment_, std::uint32_t(id), 0));
    // Marked for removal at once: the segment goes away with the last user,
    // also when the program is killed.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error);
        shmdt(at);
        failed_ = true;
        return false;
    }
    data_ = static_cast<std::uint8_t*>(at);
    size_ = bytes;
    return true;
}

void ShmImage::Release() {
    if (data_ == nullptr) return;
    xcb_shm_detach(conn_, segment_);
    shmdt(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace glintra::x11
