// platform.cpp - the defaults of Platform's clock (see platform.h).
#include "viewer/platform.h"

#include <chrono>
#include <ctime>

namespace glintra {

// Splits one reading of the system clock into local calendar fields and milliseconds; the
// millisecond counter runs on the separate steady clock.
ShotTime Platform::LocalTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    ShotTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    // The time_t above carries whole seconds only, so the fraction comes from the same reading.
    t.millisecond = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
}

std::int64_t Platform::ClockMs() {
    using namespace std::chrono;
    // The epoch is unspecified, so only differences between readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace glintra
