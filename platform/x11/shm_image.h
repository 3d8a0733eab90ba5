// shm_image.h - a block of pixels shared with the X server (MIT-SHM).
//
// Reading a window's pixmap and putting a frame on the screen each move a
// whole picture; through a shared segment the server reads or writes it in
// place instead of sending it down the socket. ShmImage holds one segment,
// grown when a larger picture comes; where MIT-SHM is missing (or attaching
// fails, as for a server on another machine) Valid() is false and the
// callers send the pixels through the socket.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace glintra::x11 {

class ShmImage {
  public:
    explicit ShmImage(xcb_connection_t* conn) : conn_(conn) {}
    ~ShmImage() { Release(); }
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    // Makes the segment at least `bytes` large; false when shared memory
    // cannot be had (the segment is then released).
    bool Reserve(std::size_t bytes);
    bool Valid() const { return data_ != nullptr; }
    std::uint8_t* Data() const { return data_; }
    xcb_shm_seg_t Segment() const { return segment_; }

  private:
    void Release();

    xcb_connection_t* conn_;
    xcb_shm_seg_t segment_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool failed_ = false;
};

}  // namespace glintra::x11
