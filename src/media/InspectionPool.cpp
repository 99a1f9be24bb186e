#include "media/InspectionPool.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace tarnwick::media {

QThreadPool *inspectionPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // Header reads wait on storage more than on the processor; a few more threads than
        // cores hide a card's latency.
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() * 2, 4, 16));
        p->setExpiryTimeout(5000);
        return p;
    }();
    return pool;
}

} // namespace tarnwick::media
