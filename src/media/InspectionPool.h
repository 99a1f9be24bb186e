#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <type_traits>
#include <utility>

namespace tarnwick::media {

// The threads that read media headers and file attributes. Bounded so that a card of many
// files is read a few files at a time instead of all at once.
QThreadPool *inspectionPool();

// Runs work on the inspection threads; co_await the future to continue on the awaiting thread.
template <typename Work> auto runOnInspectionPool(Work work)
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    inspectionPool()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace tarnwick::media
