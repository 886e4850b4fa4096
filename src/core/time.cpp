/*
 * Gives the time in seconds from one replaceable clock, which the time of day and the interval
 * timer share; sleeping does not use it.
 */
#include <morvel/core.h>

#include <cerrno>
#include <cmath>
#include <ctime>

namespace {

double wallClock()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double (*gClock)() = wallClock;
double gTestStart = 0.0;

} // namespace

void TqTimeSetClock(double (*clock)())
{
    gClock = clock ? clock : wallClock;
}

double TqTime()
{
    return gClock();
}

int TqGetTimeOfDay(TsTimeVal* tv)
{
    if (!tv)
        return 1;
    const double now = gClock();
    double whole = std::floor(now);
    long long micro = std::llround((now - whole) * 1e6);
    // Rounding can reach a full second: a fraction of 0.9999997 gives 1000000, which must carry
    // into the seconds.
    if (micro >= 1000000) {
        whole += 1.0;
        micro -= 1000000;
    }
    tv->tv_sec = static_cast<int64_t>(whole);
    tv->tv_usec = micro;
    return 0;
}

void TqTimeTstBeg()
{
    gTestStart = gClock();
}

double TqTimeTstEnd()
{
    return gClock() - gTestStart;
}

double TqTimeWallBeg()
{
    return gClock();
}

void Usleep(unsigned long microseconds)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(microseconds / 1000000);
    ts.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    // An interrupted nanosleep stores the remaining time in ts, so the loop sleeps just the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
