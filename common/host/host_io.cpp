// What the host seam keeps the same on every host.
#include "host/host_io.hpp"

namespace kit::host {
namespace {

bool started_without_stream[3];

}  // namespace

void note_started_without(int which)
{
    started_without_stream[which] = true;
}

bool started_without(int which)
{
    return which >= 0 && which <= 2 && started_without_stream[which];
}

}  // namespace kit::host
