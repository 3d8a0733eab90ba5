// event_queue.h - the program's own event queue of the Win32 layer.
//
// Window procedures and PostCommand push events here; the event wait hands
// them out first, in the order they were raised, before it reads any further
// window message. Single-threaded: only the viewer's thread touches it.
#pragma once

#include <deque>

#include "viewer/events.h"

namespace glintra::win32 {

class EventQueue {
  public:
    void Push(const Event& event) { events_.push_back(event); }
    bool Pop(Event& event) {
        if (events_.empty()) return false;
        event = events_.front();
        events_.pop_front();
        return true;
    }

  private:
    std::deque<Event> events_;
};

}  // namespace glintra::win32
