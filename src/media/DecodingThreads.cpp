/*
 * Maps a picture height to a thread count, bounds inclusive: 1080 gives 6, 1081 gives 0.
 */
#include "media/DecodingThreads.h"

namespace tarnwick::media {

int decodingThreads(int outputLines)
{
    if (outputLines <= 0)
        return 0;
    if (outputLines <= 480)
        return 3;
    if (outputLines <= 1080)
        return 6;
    return 0;
}

} // namespace tarnwick::media
