/*
 * Passes calls from QML on to the review functions and keeps no state.
 */
#include "review/ReviewRules.h"

#include "model/Segment.h"
#include "review/ClipTimeFormat.h"
#include "review/TrimRules.h"

namespace tarnwick::review {

QString ReviewRules::formatTime(double seconds)
{
    return review::formatClipTime(seconds);
}

bool ReviewRules::isOutsideTrim(const MediaTime &time, const MediaTime &trimIn,
                                const MediaTime &trimOut)
{
    // The qualifier is needed: without it the name would find this method, which would call itself
    // without end.
    return review::isOutsideTrim(time, trimIn, trimOut);
}

bool ReviewRules::canResetTrim(const MediaTime &trimIn, const MediaTime &trimOut)
{
    return review::canResetTrim(trimIn, trimOut);
}

double ReviewRules::shownOutSeconds(const MediaTime &trimOut, const QList<Segment *> &segments)
{
    // The recorded length is made a MediaTime to match the trim point it may replace.
    return review::shownOutPoint(trimOut, MediaTime::fromSeconds(review::recordedSeconds(segments)))
        .seconds();
}

} // namespace tarnwick::review
